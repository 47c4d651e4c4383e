/*
 * Tallies the amounts of a column that read only one way and settles by majority how the ambiguous
 * ones are read; scan() fills the tally from a file.
 */
#include "import/AmountColumn.h"

#include "import/CsvReader.h"

void AmountColumn::add(QStringView cell)
{
    // An ambiguous "1.250" or a bare "300" leaves writtenIn empty, which equals neither
    // convention, so it has no vote.
    const AmountText::Reading reading = AmountText::read(cell);
    if (reading.writtenIn == AmountText::Convention::DecimalComma)
        ++m_decimalComma;
    else if (reading.writtenIn == AmountText::Convention::DecimalPoint)
        ++m_decimalPoint;
}

AmountText::Convention AmountColumn::convention() const
{
    return m_decimalPoint > m_decimalComma ? AmountText::Convention::DecimalPoint
                                           : AmountText::Convention::DecimalComma;
}

QString AmountColumn::why() const
{
    // Also catches 0 against 0, so the next test means exactly one count is zero.
    if (m_decimalComma == m_decimalPoint)
        return QStringLiteral("perché gli altri importi della colonna non indicano il separatore decimale");
    if (m_decimalComma == 0 || m_decimalPoint == 0)
        return QStringLiteral("come gli altri importi della colonna");
    return QStringLiteral("come la maggior parte degli altri importi della colonna");
}

AmountColumn AmountColumn::scan(const CsvSource &source, char delimiter, int column, int cellLimit)
{
    AmountColumn amounts;
    CsvReader reader(source, delimiter);
    QList<int> limits(column + 1, 0);
    limits[column] = cellLimit;
    reader.setCellLimits(limits, 0);
    reader.keepOnlyColumn(column);
    CsvRecord record;
    // Drops the header; with no record at all both counts stay zero, which convention() answers
    // with a decimal comma.
    if (!reader.next(record))
        return amounts;
    while (reader.next(record)) {
        if (!record.cells.isEmpty())
            amounts.add(record.cells.front());
    }
    return amounts;
}
