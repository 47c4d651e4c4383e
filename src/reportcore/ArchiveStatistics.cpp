/*
 * Gathers an archive's money, country, condition and decade figures straight from the record
 * bytes. scan() opens the file, lets CardBlocks feed the records to add(), possibly as two halves
 * into two objects, and merges them with addAll(). add() relies on valueCents() and decade(),
 * whose empty results send a card to the unreadable or unknown-year count instead of stopping the
 * scan. The grouping methods turn the counters into labelled groups, and formatAmount() turns a
 * sum of cents into text.
 */
#include "reportcore/ArchiveStatistics.h"

#include "reportcore/CardBlocks.h"
#include "storage/Cp1252.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "storage/ValueText.h"

#include <cmath>
#include <exception>

namespace {

QString others()
{
    return QStringLiteral("Altri");
}

QString notGiven()
{
    return QStringLiteral("Non indicato");
}

// The shape nearly every value has, digits with at most two decimals after a
// comma, read straight from the bytes. The general reading goes through the
// double nearest to N/100 and rounds it to cents: for N below 2^51 that double
// times 100 lies within a quarter of N, so the rounding gives N back, and the
// thirteen characters taken here keep N below 10^15.
std::optional<ArchiveStatistics::Cents> plainCents(QByteArrayView text)
{
    // Thirteen digits without a comma give at most 10^15 - 100 cents, still below ValueLimitCents,
    // so this route needs no limit check of its own.
    if (text.isEmpty() || text.size() > 13)
        return std::nullopt;
    qsizetype i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+')
        ++i;
    const auto isDigit = [&](qsizetype at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    qint64 cents = 0;
    int digits = 0;
    for (; isDigit(i); ++i, ++digits)
        cents = cents * 10 + (text[i] - '0');
    int decimals = 0;
    const bool comma = i < text.size() && text[i] == ',';
    if (comma) {
        for (++i; isDigit(i) && decimals < 2; ++i, ++decimals)
            cents = cents * 10 + (text[i] - '0');
    }
    // An exponent, a third decimal or anything else: the general reading.
    if (i != text.size() || (digits == 0 && !comma))
        return std::nullopt;
    // Scales to cents whatever decimals were typed: "12" was read as 12 and becomes 1200, "3,5"
    // was read as 35 and becomes 350, "3,50" already is 350.
    for (; decimals < 2; ++decimals)
        cents *= 10;
    return negative ? -cents : cents;
}

}  // namespace

ArchiveStatistics ArchiveStatistics::scan(const QString &archivePath, ArchiveOpening opening)
{
    TArchivio archive;
    archive.Open(archivePath, opening);
    ArchiveStatistics front;
    ArchiveStatistics back;
    const std::exception_ptr backFailure = CardBlocks::scanInHalves(
        archivePath, opening, archive, front, back,
        [](TArchivio &a, qint64 first, qint64 last, ArchiveStatistics &into) {
            CardBlocks::forEachCard(a, first, last, [&into](const char *record, qint64) { into.add(record); });
        });
    // The back half's failure arrives as a value, so the archive is closed before it is thrown
    // again and no partial figures are returned.
    archive.Close();
    if (backFailure)
        std::rethrow_exception(backFailure);
    front.addAll(back);
    return front;
}

void ArchiveStatistics::addAll(const ArchiveStatistics &later)
{
    m_cards += later.m_cards;
    m_forSale += later.m_forSale;
    m_total += later.m_total;
    m_totalForSale += later.m_totalForSale;
    m_emptyValues += later.m_emptyValues;
    m_unreadableValues += later.m_unreadableValues;
    m_countries.addAll(later.m_countries);
    m_conditions.addAll(later.m_conditions);
    for (size_t i = 0; i < m_decades.size(); ++i)
        m_decades[i] += later.m_decades[i];
    m_unknownYears += later.m_unknownYears;
}

void ArchiveStatistics::add(const char *record)
{
    ++m_cards;
    const bool forSale = m_forSaleRule.matches(record);
    if (forSale)
        ++m_forSale;

    const QByteArrayView value = TScheda::fieldBytes(record, TScheda::Valore);
    // Each card takes exactly one of three ways: empty, summed or unreadable. So cards() less the
    // two failure counts is the number of cards in totalValue().
    if (value.isEmpty()) {
        ++m_emptyValues;
    } else if (const std::optional<Cents> cents = valueCents(value)) {
        m_total += *cents;
        if (forSale)
            m_totalForSale += *cents;
    } else {
        ++m_unreadableValues;
    }

    m_countries.add(TScheda::fieldBytes(record, TScheda::Paese));
    m_conditions.add(TScheda::fieldBytes(record, TScheda::Stato));
    // decade() yields multiples of 10 from 0 to 9990, so the index stays within the 1000 slots:
    // 1969 gives 1960 and slot 196.
    if (const std::optional<int> d = decade(TScheda::fieldBytes(record, TScheda::Anno)))
        ++m_decades[size_t(*d / 10)];
    else
        ++m_unknownYears;
}

QList<TextTally::Group> ArchiveStatistics::byCountry() const
{
    return m_countries.groups(ShownGroups, others(), notGiven());
}

QList<TextTally::Group> ArchiveStatistics::byCondition() const
{
    return m_conditions.groups(ShownGroups, others(), notGiven());
}

QList<TextTally::Group> ArchiveStatistics::byDecade() const
{
    QList<TextTally::Group> result;
    // Decades without cards are left out, so neighbouring groups can lie many years apart.
    for (size_t i = 0; i < m_decades.size(); ++i) {
        const int d = int(i) * 10;
        if (m_decades[i] > 0)
            result.append({QStringLiteral("%1-%2").arg(d).arg(d + 9), m_decades[i]});
    }
    if (m_unknownYears > 0)
        result.append({QStringLiteral("Sconosciuto"), m_unknownYears});
    return result;
}

std::optional<ArchiveStatistics::Cents> ArchiveStatistics::valueCents(QByteArrayView text)
{
    if (const std::optional<Cents> plain = plainCents(text))
        return plain;
    const std::optional<double> value = ValueText::toNumber(Cp1252::decode(text), QLatin1Char(','));
    if (!value)
        return std::nullopt;
    // The amount the field shows, rounded to cents as it rounds.
    const long double cents = std::round(static_cast<long double>(ValueText::RoundTo(*value, 2)) * 100);
    // The negated "less than" also refuses a NaN, for which the comparison is false, so the cast
    // below gets only finite amounts in range.
    if (!(std::fabs(cents) < ValueLimitCents))
        return std::nullopt;
    return static_cast<Cents>(cents);
}

std::optional<int> ArchiveStatistics::decade(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    int year = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        year = year * 10 + (c - '0');
    }
    if (year == 0)
        return std::nullopt;
    return year / 10 * 10;
}

QString ArchiveStatistics::formatAmount(Cents cents)
{
    const bool negative = cents < 0;
    // Negating in the unsigned type is defined even for the most negative amount, whose magnitude
    // the signed type cannot hold.
    unsigned __int128 rest = negative ? -static_cast<unsigned __int128>(cents) : static_cast<unsigned __int128>(cents);
    const int fraction = int(rest % 100);
    rest /= 100;
    QString whole;
    int digits = 0;
    // Builds the whole part from its last digit leftwards: 123456789 cents leave 1234567 here,
    // shown as "1.234.567". The body runs at least once, so 5 cents still get their zero: "0,05".
    do {
        if (digits > 0 && digits % 3 == 0)
            whole.prepend(QLatin1Char('.'));
        whole.prepend(QLatin1Char(char('0' + int(rest % 10))));
        rest /= 10;
        ++digits;
    } while (rest > 0);
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',')
           + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}
