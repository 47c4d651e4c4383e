#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The field the user chose for each column of a file, remembered in a small
// file of the program folder by the file's headers (compared as the column
// matcher compares them), so that the next file with the same headers is
// offered the same choice. Never in an archive.
class ColumnMemory {
public:
    static constexpr char FileName[] = "Importazione_Colonne.json";
    // Header sets kept; the one used longest ago goes first.
    static constexpr int Kept = 50;

    explicit ColumnMemory(const QString &programFolder);

    // The fields last chosen for these headers (ColumnMatcher::Ignored for a
    // column left out), one per header; nothing when none were.
    std::optional<QList<int>> recall(const QStringList &headers) const;
    // False when the file could not be written; the choice is then not kept.
    bool remember(const QStringList &headers, const QList<int> &fields) const;

private:
    struct Entry {
        QStringList headers;
        QList<int> fields;
    };
    QList<Entry> read() const;
    static QStringList keys(const QStringList &headers);

    QString m_path;
};
