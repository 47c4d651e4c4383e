#pragma once

#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QAbstractTableModel>
#include <QAnyStringView>
#include <QByteArray>
#include <QHash>
#include <array>
#include <optional>
#include <vector>

// One column of the export grid and, from the second on, of the export file.
struct ExportColumn {
    const char *name;    // colNum, colDenominazione, ...
    const char *header;  // UTF-8
    int gridWidth;
    bool editable;
    int fileWidth;  // width of the file's header cell; 0 for the row number
};

// The export grid's content: the first 21 fields of every card, kept as their
// trimmed Windows-1252 bytes in large shared chunks (no string per cell), and
// the cells changed in the grid held apart, so the archive's text stays as read.
class ExportModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int FieldColumns = TScheda::InVendita + 1;  // Denominazione .. InVendita
    static constexpr int ColumnCount = FieldColumns + 1;         // plus the row number
    static const std::array<ExportColumn, ColumnCount> Columns;

    // The column with that name (colTipologia ...), or -1.
    static int columnNamed(QAnyStringView name);

    explicit ExportModel(QObject *parent = nullptr);

    // Reads every card of the archive into the grid, replacing what it held.
    // An archive-access failure stops the reading and propagates; the cards
    // read until then stay in the grid.
    void fill(const QString &archivePath, ArchiveOpening opening = ArchiveOpening::OrCreate);

    // The cell as the export file writes it: Windows-1252, trimmed.
    QByteArray cellCp1252(int row, int column) const;
    // The cell as the Unicode formats write it: trimmed, and an edited cell
    // without the code page's stand-ins.
    QString cellTrimmed(int row, int column) const;
    // cellTrimmed(row, column).toUtf8() appended to `utf8`; an unedited cell
    // goes from its bytes to UTF-8 without a string between.
    void appendCellUtf8(int row, int column, QByteArray &utf8) const;
    // An unedited cell's stored bytes (Windows-1252, trimmed), without a copy;
    // nothing for an edited cell or the row number.
    std::optional<QByteArrayView> uneditedBytes(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Bytes held for the cards' texts (for the benchmark's memory report).
    qint64 textBytes() const;

private:
    struct Row {
        quint32 chunk;
        quint32 offset;
        std::array<quint8, FieldColumns> lengths;
    };

    void appendRecord(const char *record);
    QByteArrayView storedBytes(int row, int column) const;
    QString cellText(int row, int column) const;
    static qint64 editKey(int row, int column) { return qint64(row) * ColumnCount + column; }

    std::vector<QByteArray> m_chunks;
    std::vector<Row> m_rows;
    QHash<qint64, QString> m_edits;
};
