#pragma once

#include "import/AmountColumn.h"
#include "import/CsvReader.h"
#include "storage/TScheda.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// Something in a row of the file that did not go into the card as it stood.
struct ImportProblem {
    int line;
    QString reason;
    // "Riga 12: ..." as the window lists it.
    QString text() const;
};

// Turns a record of the file into a card by the rules the editor saves with:
// texts trimmed, in Windows-1252, cut at their field's capacity; the value as
// the value field writes it; the for-sale flag as Sì or No.
class RowConverter {
public:
    // The field each column fills (ColumnMatcher::Ignored for none);
    // the header has as many columns.
    explicit RowConverter(const QList<int> &fieldOfColumn);

    // How the value column is written, for its ambiguous amounts: read
    // through `read` when the first one is met, since most files have none.
    void setAmounts(std::function<AmountColumn()> read)
    {
        m_readAmounts = std::move(read);
        m_amounts.reset();
    }
    // The characters of a cell worth reading for a field (ColumnMatcher::Ignored
    // for none): enough to tell whether its text, each line break made a
    // space, overflows the field.
    static int cellLimit(int field);
    // The reader's limit for each column.
    QList<int> cellLimits() const;

    // Makes the record's card in `card`, with what it changed on the way
    // added to `problems`; false for a row with no data for any field. The
    // card is made over whatever it held, so that one serves every row.
    bool convert(const CsvRecord &record, TScheda &card, QList<ImportProblem> &problems) const;

    // A cell on one line: each line break becomes a space (card fields are one line).
    static QString oneLine(const QString &cell);
    // Sì/No, yes/no, true/false, 1/0 in any case; an empty cell is No.
    static std::optional<bool> forSale(QStringView cell);
    // The value as the value field writes it, read as AmountText reads it; an
    // ambiguous amount by `convention`; an empty cell stays empty. Nothing when
    // the cell is not an amount.
    static std::optional<QString> value(QStringView cell,
                                        AmountText::Convention convention = AmountText::Convention::DecimalComma);

private:
    void checkColumns(const CsvRecord &record, QList<ImportProblem> &problems) const;
    QString fieldText(TScheda::Field field, const QString &cell, bool cut, int line,
                      QList<ImportProblem> &problems) const;
    QString amount(const QString &cell, int line, QList<ImportProblem> &problems) const;

    const AmountColumn &amounts() const;

    QList<int> m_fieldOfColumn;
    std::function<AmountColumn()> m_readAmounts;
    // Read by the first convert() that needs it: one converter is used by one
    // thread at a time.
    mutable std::optional<AmountColumn> m_amounts;
};
