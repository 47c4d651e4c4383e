#pragma once

#include "reportcore/CardMatcher.h"
#include "reportcore/TextTally.h"
#include "storage/TArchivio.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The figures of a whole archive, gathered in one scan of its bytes (a large
// archive in two halves at once): cards, cards for sale, their estimated
// value, and the cards by country, by the decade of their year and by state
// of conservation.
class ArchiveStatistics {
public:
    // Amounts in euro cents, summed exactly whatever the number of cards.
    using Cents = __int128;
    // Values from 10^13 euro up (only an exponent writes them in the field's
    // twelve characters) are no estimate of a banknote and count as
    // unreadable; below it every cent is exact in a double.
    static constexpr qint64 ValueLimitCents = 1'000'000'000'000'000;
    // Countries and states shown one by one; the rest make one group "Altri".
    static constexpr int ShownGroups = 15;

    // Opens the archive (creating a missing file, unless only for reading),
    // reads every card in large blocks and closes it. An archive-access failure
    // throws ArchiveAccessError. The figures are those of adding every card in
    // file order.
    static ArchiveStatistics scan(const QString &archivePath, ArchiveOpening opening = ArchiveOpening::OrCreate);

    // Counts one 3555-byte record.
    void add(const char *record);

    qint64 cards() const { return m_cards; }
    qint64 cardsForSale() const { return m_forSale; }
    // Cards whose value is empty or not a number count as zero in both sums.
    Cents totalValue() const { return m_total; }
    Cents valueForSale() const { return m_totalForSale; }
    qint64 emptyValues() const { return m_emptyValues; }
    qint64 unreadableValues() const { return m_unreadableValues; }

    QList<TextTally::Group> byCountry() const;
    // Decades in order ("1960-1969"), then the cards without a year ("Sconosciuto").
    QList<TextTally::Group> byDecade() const;
    QList<TextTally::Group> byCondition() const;

    // The value field's text as it reads it, rounded to cents; nothing for a
    // text that is no number (or beyond the largest value). `text` is trimmed.
    static std::optional<Cents> valueCents(QByteArrayView text);
    // The year of issue's decade (1960 for "1969"); nothing unless the text is
    // a year of one to four digits after 0.
    static std::optional<int> decade(QByteArrayView text);
    // "1.234.567,89": a decimal comma and a full stop between thousands.
    static QString formatAmount(Cents cents);

private:
    // Adds the figures of the cards `later` counted, as if they came after ours.
    void addAll(const ArchiveStatistics &later);

    CardMatcher m_forSaleRule = CardMatcher::forSale();
    qint64 m_cards = 0;
    qint64 m_forSale = 0;
    Cents m_total = 0;
    Cents m_totalForSale = 0;
    qint64 m_emptyValues = 0;
    qint64 m_unreadableValues = 0;
    TextTally m_countries;
    TextTally m_conditions;
    // Cards by decade, indexed by year / 10: a year has at most four digits.
    std::array<qint64, 1000> m_decades{};
    qint64 m_unknownYears = 0;
};
