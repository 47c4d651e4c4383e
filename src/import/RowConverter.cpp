/*
 * Turns one CSV record into one card and describes in Italian what was lost or changed on the way.
 * convert() checks the number of columns, then takes the cells that have a field, puts them on one
 * trimmed line and sends them to forSale() or fieldText(). The value field passes through
 * amount(), which settles ambiguous separators by the convention of the whole column. That
 * convention is fetched once, on first need, and kept until setAmounts() is called again.
 * cellLimits() belongs to the step before: it tells the reader how much of a cell these checks
 * need.
 */
#include "import/RowConverter.h"

#include "import/ColumnMatcher.h"
#include "storage/Cp1252.h"
#include "storage/TextRules.h"
#include "storage/ValueText.h"

namespace {
QString quoted(const QString &text)
{
    return QStringLiteral("«%1»").arg(text);
}

// A cell quoted in a problem: long ones are shortened, so the list stays readable.
QString quotedCell(const QString &cell)
{
    constexpr qsizetype Shown = 40;
    // A cell of 41 characters is shown as its first 40 and an ellipsis.
    return quoted(cell.size() <= Shown ? cell : cell.left(Shown) + QStringLiteral("…"));
}

// A cell on one line and trimmed; most need neither, and share the cell's text.
QString trimmedLine(const QString &cell)
{
    const QString line = RowConverter::oneLine(cell);
    // The view only trims at the ends, so an equal size means nothing was removed and the string
    // can be shared without a copy.
    const QStringView text = TextRules::trimmedView(line);
    return text.size() == line.size() ? line : text.toString();
}

QString fieldLabel(TScheda::Field field)
{
    return quoted(ColumnMatcher::label(field));
}

// How an ambiguous amount was read, named by its own separator.
QString readingOf(QChar separator, AmountText::Convention convention)
{
    // The separator is the decimal one when it matches the convention: a point under DecimalPoint,
    // a comma under DecimalComma. So "1.234" read under DecimalComma gives false == true... that
    // is, the point and the convention disagree, and it is named as the thousands separator.
    const bool decimal = (separator == QLatin1Char('.')) == (convention == AmountText::Convention::DecimalPoint);
    if (separator == QLatin1Char('.'))
        return decimal ? QStringLiteral("con il punto decimale") : QStringLiteral("con il punto per le migliaia");
    return decimal ? QStringLiteral("con la virgola decimale") : QStringLiteral("con la virgola per le migliaia");
}
}  // namespace

QString ImportProblem::text() const
{
    return QStringLiteral("Riga %1: %2").arg(line).arg(reason);
}

RowConverter::RowConverter(const QList<int> &fieldOfColumn) : m_fieldOfColumn(fieldOfColumn)
{}

int RowConverter::cellLimit(int field)
{
    if (field < 0 || field >= TScheda::FieldCount)
        return 0;
    // A CR LF pair takes two characters and becomes one space, so a text may need twice its length
    // in the file. For a capacity of 10 the limit is 22: even 11 such pairs still leave 11
    // characters, one more than fits, and the overflow shows.
    return 2 * TScheda::Fields[field].capacity + 2;
}

QList<int> RowConverter::cellLimits() const
{
    QList<int> limits;
    for (const int field : m_fieldOfColumn)
        limits.append(cellLimit(field));
    return limits;
}

QString RowConverter::oneLine(const QString &cell)
{
    if (!cell.contains(QLatin1Char('\r')) && !cell.contains(QLatin1Char('\n')))
        return cell;
    QString text = cell;
    // The pair goes first; replacing CR and LF singly before it would leave two spaces for one
    // line break.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

std::optional<bool> RowConverter::forSale(QStringView cell)
{
    // The archive's own words, as an export writes them, need no folding.
    if (cell == QStringLiteral("Sì"))
        return true;
    if (cell == QLatin1String("No"))
        return false;
    const QString k = ColumnMatcher::key(cell.toString());
    // A cell that folds to an empty key counts as No, like an empty cell.
    if (k.isEmpty() || k == QLatin1String("no") || k == QLatin1String("false") || k == QLatin1String("0"))
        return false;
    if (k == QLatin1String("si") || k == QLatin1String("yes") || k == QLatin1String("true") || k == QLatin1String("1"))
        return true;
    // Nothing, rather than false, lets convert() tell an unknown word from a plain No and report
    // it.
    return std::nullopt;
}

std::optional<QString> RowConverter::value(QStringView cell, AmountText::Convention convention)
{
    const AmountText::Reading reading = AmountText::read(cell);
    switch (reading.kind) {
    // An empty string is a valid result here, distinct from the nullopt of a cell that is not an
    // amount.
    case AmountText::Reading::Kind::Empty: return QString();
    case AmountText::Reading::Kind::NotAmount: return std::nullopt;
    case AmountText::Reading::Kind::Amount:
    case AmountText::Reading::Kind::Ambiguous: break;
    }
    return reading.valueBy(convention);
}

bool RowConverter::convert(const CsvRecord &record, TScheda &card, QList<ImportProblem> &problems) const
{
    // Problems are held back until the row proves to have data. A row without any reports just
    // that, and its column count is not mentioned as well.
    QList<ImportProblem> found;
    checkColumns(record, found);
    card.assign(QByteArray());
    card.setForSale(false);
    bool anyData = false;
    // The shorter of the two lengths keeps both indexes in range: a short row leaves its last
    // fields empty, a long one has its extra cells passed over.
    const qsizetype columns = std::min(record.cells.size(), m_fieldOfColumn.size());
    for (qsizetype c = 0; c < columns; ++c) {
        const int f = m_fieldOfColumn[c];
        if (f == ColumnMatcher::Ignored)
            continue;
        const QString cell = trimmedLine(record.cells[c]);
        // Skipped before setText(), so when two columns fill the same field an empty cell does not
        // wipe what the earlier column gave.
        if (cell.isEmpty())
            continue;
        anyData = true;
        const auto field = TScheda::Field(f);
        const bool cut = record.wasCut(c);
        if (field == TScheda::InVendita) {
            // A cut cell holds just the start of its text, so it is reported as unknown even when
            // that start reads like a Yes or No.
            const std::optional<bool> flag = cut ? std::nullopt : forSale(cell);
            if (!flag)
                found.append({record.line, QStringLiteral("%1 non vale Sì o No per %2: la scheda è importata "
                                                          "come non in vendita")
                                               .arg(quotedCell(cell), fieldLabel(field))});
            card.setForSale(flag.value_or(false));
            continue;
        }
        card.setText(field, fieldText(field, cell, cut, record.line, found));
    }
    if (!anyData) {
        problems.append({record.line, QStringLiteral("la riga non ha dati per i campi della scheda e non è "
                                                     "stata importata")});
        return false;
    }
    problems.append(found);
    return true;
}

void RowConverter::checkColumns(const CsvRecord &record, QList<ImportProblem> &problems) const
{
    const qsizetype header = m_fieldOfColumn.size();
    const qsizetype cells = record.cells.size();
    if (cells < header) {
        problems.append({record.line, QStringLiteral("la riga ha %1 colonne e l'intestazione %2: i campi delle "
                                                     "colonne mancanti restano vuoti")
                                          .arg(cells)
                                          .arg(header)});
        return;
    }
    // Empty cells after the last column (a trailing delimiter) lose nothing.
    for (qsizetype c = header; c < cells; ++c) {
        // A cut cell counts as content even when the part that was kept is blank. One such cell is
        // enough, since the message gives the totals for the row.
        if (record.wasCut(c) || !TextRules::trimmed(record.cells[c]).isEmpty()) {
            problems.append({record.line, QStringLiteral("la riga ha %1 colonne e l'intestazione %2: le colonne in "
                                                         "più sono ignorate")
                                              .arg(cells)
                                              .arg(header)});
            return;
        }
    }
}

// Gives the text to store for an uncut value cell. A clear amount is stored in the form AmountText
// gives it, and a text that is no amount is kept as it stands with a problem. An ambiguous one is
// converted by the column's convention, and the problem names the result and the reason so that
// the user can check it.
QString RowConverter::amount(const QString &cell, int line, QList<ImportProblem> &problems) const
{
    const AmountText::Reading reading = AmountText::read(cell);
    switch (reading.kind) {
    case AmountText::Reading::Kind::Empty:
    case AmountText::Reading::Kind::Amount: return reading.value;
    case AmountText::Reading::Kind::NotAmount:
        problems.append({line, QStringLiteral("%1 non è un importo per %2: il testo è importato com'è")
                                   .arg(quotedCell(cell), fieldLabel(TScheda::Valore))});
        return cell;
    case AmountText::Reading::Kind::Ambiguous: break;
    }
    const AmountText::Convention convention = amounts().convention();
    const QString value = reading.valueBy(convention);
    problems.append({line, QStringLiteral("%1 per %2 è importato come %3, letto %4 %5")
                               .arg(quotedCell(cell), fieldLabel(TScheda::Valore), value,
                                    readingOf(reading.separator, convention), amounts().why())});
    return value;
}

const AmountColumn &RowConverter::amounts() const
{
    // With no reader set, a default AmountColumn decides. The result is stored either way, so
    // later rows of the same file are read by the same convention.
    if (!m_amounts)
        m_amounts = m_readAmounts ? m_readAmounts() : AmountColumn();
    return *m_amounts;
}

QString RowConverter::fieldText(TScheda::Field field, const QString &cell, bool cut, int line,
                                QList<ImportProblem> &problems) const
{
    // A cut value is never read as an amount: "1234567" cut after four digits would pass as 1234,
    // a different number.
    const QString text = field == TScheda::Valore && !cut ? amount(cell, line, problems) : cell;
    if (field == TScheda::Valore && cut)
        problems.append({line, QStringLiteral("%1 non è un importo per %2: il testo è importato com'è")
                                   .arg(quotedCell(cell), fieldLabel(field))});
    // The checks from here on only report; the text goes back to convert() as it is.
    if (!Cp1252::holds(text))
        problems.append({line, QStringLiteral("in %1 i caratteri che l'archivio non può contenere sono "
                                              "stati sostituiti")
                                   .arg(fieldLabel(field))});
    const int capacity = TScheda::Fields[field].capacity;
    // The length in characters is tested first, so that short texts need no encoding; for longer
    // ones the encoded size decides. A cut cell has already lost text and is reported without
    // measuring.
    if (cut || (text.size() > capacity && Cp1252::encode(text).size() > capacity))
        problems.append({line, QStringLiteral("il testo di %1 supera i %2 caratteri del campo ed è stato "
                                              "tagliato")
                                   .arg(fieldLabel(field))
                                   .arg(capacity)});
    return text;
}
