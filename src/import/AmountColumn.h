#pragma once

#include "import/AmountText.h"
#include "import/CsvSource.h"

#include <QString>
#include <QStringView>

// How a column of amounts is written, told by those of its amounts that read
// only one way, so that an ambiguous "1.250" reads as the rest of the column.
class AmountColumn {
public:
    // Counts what the cell shows of the convention.
    void add(QStringView cell);

    // The convention most amounts of the column show; a decimal comma, as the
    // value field writes, when they show none or both alike.
    AmountText::Convention convention() const;
    // Why ambiguous amounts are read by convention(), as the problem list ends its line.
    QString why() const;

    // Reads the cells of `column` in every row after the header, each kept
    // to `cellLimit` characters.
    static AmountColumn scan(const CsvSource &source, char delimiter, int column, int cellLimit);

private:
    qint64 m_decimalComma = 0;
    qint64 m_decimalPoint = 0;
};
