#pragma once

#include "storage/TScheda.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Which card field each column of a file fills, read from the columns'
// headers: a header names a field by its name (Denominazione ... InVendita)
// or by its caption, with case, accents, blanks and punctuation ignored.
class ColumnMatcher {
public:
    // A column no field takes.
    static constexpr int Ignored = -1;
    // The fields a file can fill: the editor's twenty edits and the for-sale
    // flag. The attachment fields name files a spreadsheet cannot bring along.
    static constexpr int ImportableFields = TScheda::InVendita + 1;

    // Knows every importable field by its name, its editor caption and its export column title.
    ColumnMatcher();

    // One more header that names the field (such as another window's column title).
    void addName(const QString &header, TScheda::Field field);

    // The field the header names, or Ignored.
    int fieldFor(const QString &header) const;
    // The field of every column; a field named twice goes to the first column only.
    QList<int> match(const QStringList &headers) const;

    // The field as the window lists it: its caption without the colon.
    static QString label(TScheda::Field field);
    // What is left of a header to compare: letters and digits, accents removed, folded.
    static QString key(const QString &header);

private:
    QHash<QString, int> m_fields;
};
