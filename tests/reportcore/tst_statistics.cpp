/*
 * Checks the figures that ArchiveStatistics draws from an archive: card counts, sums in cents, and
 * groups by country, condition and decade. Small tables fix single readings such as a value, a
 * year or a printed amount, either directly or by handing records to add(). The scan tests go
 * through a file on disk and compare the result with known sums or with TextReading, which works
 * the same figures out card by card from decoded text. knownCards() and splitArchive() supply the
 * records for both sides. init() gives every test a fresh folder, so a test starts with no archive
 * until it, or the scan, creates one.
 */
#include "reportcore/ArchiveStatistics.h"
#include "reportcore/CardBlocks.h"
#include "storage/Cp1252.h"
#include "storage/TArchivio.h"
#include "storage/ValueText.h"
#include "support/StatsFixture.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using Group = TextTally::Group;
using StatsFixture::card;
using StatsFixture::withRaw;

// Found by QCOMPARE's list comparison for the group that differs.
char *toString(const TextTally::Group &g)
{
    // The text has to outlive the temporary byte array, so it is duplicated on the heap. Qt Test
    // releases the result with delete[], which is what qstrdup's allocation needs.
    return qstrdup(QStringLiteral("%1=%2").arg(g.label).arg(g.count).toUtf8().constData());
}

namespace {

// The value as it was read before the scan took it from the bytes: the
// decoded text through the value field's own reading, rounded to cents.
std::optional<ArchiveStatistics::Cents> centsOfTheText(QByteArrayView text)
{
    // The comma is passed as the decimal sign, so "12,50" reads as 12.5, while a text that is no
    // number ends in nullopt and not in zero.
    const std::optional<double> value = ValueText::toNumber(Cp1252::decode(text), QLatin1Char(','));
    if (!value)
        return std::nullopt;
    // RoundTo decides the cents; the outer round only takes off what multiplying a binary fraction
    // leaves behind. "12,346" becomes 12.35, then a number next to 1235, then exactly 1235, where
    // a bare cast could cut it to 1234.
    const long double cents = std::round(static_cast<long double>(ValueText::RoundTo(*value, 2)) * 100);
    // Written as a negated less-than so that NaN is refused too: every ordered comparison with NaN
    // is false. Infinity and amounts at or beyond the limit, of either sign, take the same way
    // out.
    if (!(std::fabs(cents) < ArchiveStatistics::ValueLimitCents))
        return std::nullopt;
    return static_cast<ArchiveStatistics::Cents>(cents);
}

// The figures worked out card by card on the decoded text, as the scan did
// before it read the bytes on two threads: what the scan must still give.
class TextReading {
public:
    // All the work is done here in one pass over the records; afterwards the fields hold the
    // finished counts, and only the grouping is left to byDecade() and Tally::groups().
    explicit TextReading(const QByteArray &file)
    {
        // The condition asks for a whole record, so a tail shorter than RecordSize is never read
        // as a card, and a file shorter than one record gives no cards at all.
        for (qsizetype at = 0; at + TScheda::RecordSize <= file.size(); at += TScheda::RecordSize) {
            const TScheda c(file.mid(at, TScheda::RecordSize));
            const char *record = c.bytes().constData();
            // For sale means "not No": an empty or odd flag counts as for sale, which is why the
            // comparison is with Flag::No and not with a yes.
            const bool forSale = c.forSale() != TScheda::Flag::No;
            ++cards;
            forSaleCards += forSale ? 1 : 0;
            const QByteArrayView value = TScheda::fieldBytes(record, TScheda::Valore);
            const std::optional<ArchiveStatistics::Cents> read = centsOfTheText(value);
            // An empty value counts as empty only, and the next line excludes it from the
            // unreadable ones, so no card is counted in both. Neither kind stops the card from
            // being counted or grouped.
            emptyValues += value.isEmpty() ? 1 : 0;
            unreadableValues += !value.isEmpty() && !read ? 1 : 0;
            // A value that gives no amount adds zero, so the sums cover just the readable values
            // while the two counters above tell how many were left out.
            total += read.value_or(0);
            totalForSale += forSale ? read.value_or(0) : 0;
            countries.add(c.text(TScheda::Paese));
            conditions.add(c.text(TScheda::Stato));
            // The year is read as the scan reads it: where the cards go is what is checked.
            if (const std::optional<int> d = ArchiveStatistics::decade(TScheda::fieldBytes(record, TScheda::Anno)))
                ++decades[*d];
            else
                ++unknownYears;
        }
    }

    // QMap runs through its keys in ascending order, so the decades come out by time and not by
    // size. Key 1960 is labelled "1960-1969". Unknown years come last whatever their number, and
    // have no group when there are none.
    QList<Group> byDecade() const
    {
        QList<Group> result;
        for (auto d = decades.cbegin(); d != decades.cend(); ++d)
            result.append({QStringLiteral("%1-%2").arg(d.key()).arg(d.key() + 9), d.value()});
        if (unknownYears > 0)
            result.append({QStringLiteral("Sconosciuto"), unknownYears});
        return result;
    }

    // Counts in two stages: add() keeps every exact spelling apart, and groups() later joins those
    // that differ only in case. The separate counts are needed because the label of a group is its
    // most used spelling.
    struct Tally {
        struct Spelling {
            qint64 count = 0;
            qint64 firstSeen = 0;
        };
        QHash<QString, Spelling> spellings;

        void add(const QString &text)
        {
            // A new spelling takes the number of spellings known before it as its rank: 0 for the
            // first, 1 for the second. The size is read before the insertion, so ranks follow the
            // order of first appearance without gaps.
            auto s = spellings.find(text);
            if (s == spellings.end())
                s = spellings.insert(text, {0, spellings.size()});
            ++s->count;
        }

        // Builds the list to be shown: spellings joined by case folding, sorted by count, and cut
        // to ShownGroups with the remainder summed. QHash has no fixed iteration order, so each
        // choice below needs a tie-break that doesn't depend on it.
        QList<Group> groups() const
        {
            const QString empty = QStringLiteral("Non indicato");
            struct Folded {
                Group group;
                Spelling shown;
            };
            QHash<QString, Folded> folded;
            for (auto s = spellings.cbegin(); s != spellings.cend(); ++s) {
                // The empty text gets its label before folding, so that cards without a text share
                // a group with cards that spell out "non indicato" in any case.
                const QString spelling = s.key().isEmpty() ? empty : s.key();
                Folded &f = folded[spelling.toCaseFolded()];
                f.group.count += s->count;
                // A null label marks a group that has no spelling yet. After that a spelling takes
                // over the label if more cards use it, or if equally many do and it was seen
                // earlier. With Italia 1, ITALIA 2 and italia 1 the label is "ITALIA" and the
                // count 4; with Francia 1 and FRANCIA 1 the earlier one stays.
                if (f.group.label.isNull() || s->count > f.shown.count
                    || (s->count == f.shown.count && s->firstSeen < f.shown.firstSeen)) {
                    f.group.label = spelling;
                    f.shown = *s;
                }
            }
            QList<Group> result;
            for (const Folded &f : std::as_const(folded))
                result.append(f.group);
            // Largest group first, then by label ignoring case, then by exact label. The last step
            // leaves no two different labels unordered, so the result is the same whatever order
            // the hash delivered.
            std::sort(result.begin(), result.end(), [](const Group &a, const Group &b) {
                if (a.count != b.count)
                    return a.count > b.count;
                const int byLabel = a.label.compare(b.label, Qt::CaseInsensitive);
                return byLabel != 0 ? byLabel < 0 : a.label < b.label;
            });
            // The surplus is summed before resize() drops it. "Altri" is appended after the sort
            // and so stands last even when it outnumbers groups above it; the list then has
            // ShownGroups + 1 entries.
            if (result.size() > ArchiveStatistics::ShownGroups) {
                Group rest{QStringLiteral("Altri"), 0};
                for (qsizetype i = ArchiveStatistics::ShownGroups; i < result.size(); ++i)
                    rest.count += result[i].count;
                result.resize(ArchiveStatistics::ShownGroups);
                result.append(rest);
            }
            return result;
        }
    };

    qint64 cards = 0;
    qint64 forSaleCards = 0;
    ArchiveStatistics::Cents total = 0;
    ArchiveStatistics::Cents totalForSale = 0;
    qint64 emptyValues = 0;
    qint64 unreadableValues = 0;
    Tally countries;
    Tally conditions;
    // Keyed by the first year of the decade. byDecade() relies on the map being sorted.
    QMap<int, qint64> decades;
    qint64 unknownYears = 0;
};

// Records are joined with nothing between them, the same layout that TextReading steps through in
// strides of RecordSize.
QByteArray fileOf(const QList<TScheda> &cards)
{
    QByteArray file;
    for (const TScheda &c : cards)
        file += c.bytes();
    return file;
}

// Cards of the known sums, some of them for sale.
QList<TScheda> knownCards()
{
    // The cards cover rounding (0,125), an empty value, an unreadable one (1.250,00), a year that
    // is none (19?), and country and condition in two cases. knownSums() holds figures worked out
    // from exactly these six, so a change here has to be carried over there.
    return {
        card(QStringLiteral("Italia"), QStringLiteral("1969"), QStringLiteral("12,50"), QStringLiteral("FDS"), true),
        card(QStringLiteral("Francia"), QStringLiteral("1975"), QStringLiteral("1250"), QStringLiteral("SPL"), false),
        card(QStringLiteral("italia"), QStringLiteral("1961"), QStringLiteral("0,125"), QStringLiteral("FDS"), true),
        card(QStringLiteral("Svizzera"), QStringLiteral("2001"), QString(), QStringLiteral("BB"), false),
        card(QStringLiteral("Italia"), QStringLiteral("19?"), QStringLiteral("1.250,00"), QStringLiteral("fds"), true),
        // The for-sale list takes every card whose flag is not "No", an empty one too.
        withRaw(card(QStringLiteral("Francia"), QString(), QStringLiteral("99,99"), QString()), TScheda::InVendita, {}),
    };
}

// An archive large enough to be scanned in two halves at once, its groups
// straddling the halves: the spellings of a country on both sides, with the
// label won across them; a tie between the halves, where the first half's
// spelling must win; and case variants first seen, in equal numbers, in the
// second half. Values of every shape, numbers or not, and raw flags.
QByteArray splitArchive()
{
    // The count is odd, so the halves differ by one: with N cards worth a second thread there are
    // 2N + 3, of which the first half has N + 1 and the second N + 2.
    const int count = 2 * int(CardBlocks::CardsWorthASecondThread) + 3;
    const int half = count / 2;
    QStringList countries = {QStringLiteral("Italia"),
                             QStringLiteral("ITALIA"),
                             QStringLiteral("italia"),
                             QStringLiteral("Città del Vaticano"),
                             QStringLiteral("CITTÀ DEL VATICANO"),
                             QStringLiteral("Šibenik"),
                             QStringLiteral("šIBENIK"),
                             QString(),
                             QStringLiteral("non indicato")};
    // The nine spellings above fold to four groups; these eighteen names bring the list past the
    // number of groups shown, so that "Altri" has something to sum.
    for (int k = 1; k <= 18; ++k)
        countries << QStringLiteral("Paese %1").arg(k);
    const QStringList states = {QStringLiteral("FDS"),
                                QStringLiteral("fds"),
                                QStringLiteral("Splendido (SPL)"),
                                QStringLiteral("SPLENDIDO (spl)"),
                                QString(),
                                QStringLiteral("Œuvre"),
                                QStringLiteral("œUVRE")};
    const QList<QByteArray> values = {"12,50", "12",    ",5",      "5,",           ",", "-5,5",     "+3",
                                      "0,125", "0,015", "1,5E2",   "999999999999", "",  "1.250,00", "dodici",
                                      "-",     "1e13",  "\x80 12", "0,00"};
    const QList<QByteArray> years = {"1969", "1900", "5", "0", "", "19?", "987", "0987", "2024", "-500"};
    // "\xEC" is ì in code page 1252. The other flags differ from "No" by case, by being empty or
    // by a missing accent, and both readings have to sort them the same way.
    const QList<QByteArray> flags = {"S\xEC", "No", "", "no", "Si"};

    QByteArray file;
    // A fixed start value makes every run build the same archive, so a failure can be repeated.
    quint32 r = 20261216;
    // A linear congruential generator, wrapping at 32 bits as unsigned arithmetic does. The low
    // bits of such a generator repeat after short periods, so eight of them are shifted out before
    // the remainder is taken. The list must not be empty, or the remainder would divide by zero.
    const auto pick = [&r](qsizetype size) {
        r = r * 1664525u + 1013904223u;
        return (r >> 8) % quint32(size);
    };
    for (int i = 0; i < count; ++i) {
        // The name is drawn even where a rule below replaces it, which keeps the later draws in
        // step. The rules run from general to special, and the last that applies wins.
        QString country = countries[pick(countries.size())];
        // About a third of the first half says "Francia" and about half of the second says
        // "FRANCIA", so the label can only be settled once the counts of both halves are put
        // together.
        if (i < half)
            country = i % 3 == 0 ? QStringLiteral("Francia") : country;
        else
            country = i % 2 == 0 ? QStringLiteral("FRANCIA") : country;
        // Large enough to be shown, not summed into "Altri".
        if (i >= 100 && i < 500)
            country = QStringLiteral("Spagna");
        // Matches the 400 cards of "Spagna" in the first half with 400 of "SPAGNA", a tie that the
        // earlier spelling wins. This range and the next need a second half of at least 1200
        // cards; a much smaller CardsWorthASecondThread would cut them short.
        if (i >= half + 100 && i < half + 500)
            country = QStringLiteral("SPAGNA");
        // 600 cards, 300 of each spelling, none in the first half. The one at position half + 600
        // is seen first and gives the label: "UNGHERIA" if that position is even, "Ungheria" if it
        // is odd.
        if (i >= half + 600 && i < half + 1200)
            country = i % 2 == 0 ? QStringLiteral("UNGHERIA") : QStringLiteral("Ungheria");
        // The year and value stay empty here and are then written as raw bytes along with the
        // flag. The draws come in a fixed order, so adding one changes every card after it.
        TScheda c = card(country, {}, {}, states[pick(states.size())]);
        c = withRaw(c, TScheda::Valore, values[pick(values.size())]);
        c = withRaw(c, TScheda::Anno, years[pick(years.size())]);
        c = withRaw(c, TScheda::InVendita, flags[pick(flags.size())]);
        file += c.bytes();
    }
    return file;
}

}  // namespace

// Qt Test calls each private slot as a test, runs it once per row of the matching _data slot, and
// calls init() before every such run.
class tst_Statistics : public QObject {
    Q_OBJECT
private slots:
    void init();

    void valueShapes_data();
    void valueShapes();
    void valueAsTheTextReading();
    void knownSums();
    void emptyArchive();
    void unreachableArchive();
    void readingOnlyCreatesNothing();
    void sameFiguresAsTheTextReading_data();
    void sameFiguresAsTheTextReading();

    void groupsTopAndOthers_data();
    void groupsTopAndOthers();
    void groupsIgnoreCase();
    void decade_data();
    void decade();
    void decadesInOrder();
    void formatAmount_data();
    void formatAmount();

private:
    // Only a name inside the current test's folder; asking for it creates nothing.
    QString archivePath() const { return m_dir->filePath(QStringLiteral("Banconote.nmt")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Statistics::init()
{
    // Assigning the new folder destroys the previous QTemporaryDir, which removes the files that
    // the last run left.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_Statistics::valueShapes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("kind");  // amount, empty, unreadable
    // The rows are written with LL because the type streamed in must be the column's own, and
    // qint64 is long long.
    QTest::addColumn<qint64>("cents");

    // Every shape the value field reads, as it rounds them.
    QTest::newRow("two decimals") << QByteArray("12,50") << "amount" << 1250LL;
    QTest::newRow("whole") << QByteArray("12") << "amount" << 1200LL;
    QTest::newRow("one decimal") << QByteArray("12,5") << "amount" << 1250LL;
    QTest::newRow("leading zeros") << QByteArray("0012,5") << "amount" << 1250LL;
    QTest::newRow("no whole part") << QByteArray(",5") << "amount" << 50LL;
    QTest::newRow("trailing comma") << QByteArray("5,") << "amount" << 500LL;
    QTest::newRow("lone comma") << QByteArray(",") << "amount" << 0LL;
    QTest::newRow("rounds up") << QByteArray("12,346") << "amount" << 1235LL;
    // 0.125 has an exact binary form, so it is a true half and goes up to 13 cents.
    QTest::newRow("exact half up") << QByteArray("0,125") << "amount" << 13LL;
    // The double nearest to 0.015 lies slightly below it, so the value rounds to 1 cent and not to
    // 2. The scan has to agree with this, although decimal arithmetic on the digits would give 2.
    QTest::newRow("double below the half") << QByteArray("0,015") << "amount" << 1LL;
    QTest::newRow("rounds to zero") << QByteArray("0,004") << "amount" << 0LL;
    // The largest number that twelve digits can write: 99,999,999,999,900 cents, still under the
    // limit.
    QTest::newRow("twelve nines") << QByteArray("999999999999") << "amount" << 99999999999900LL;
    QTest::newRow("leading blanks") << QByteArray("  7,1") << "amount" << 710LL;
    QTest::newRow("negative") << QByteArray("-5,5") << "amount" << -550LL;
    QTest::newRow("plus sign") << QByteArray("+3") << "amount" << 300LL;
    QTest::newRow("exponent") << QByteArray("1,5E2") << "amount" << 15000LL;
    // Equals 0,125 and so rounds to 13 cents like the plain form.
    QTest::newRow("negative exponent") << QByteArray("125e-3") << "amount" << 13LL;
    QTest::newRow("zero") << QByteArray("0,00") << "amount" << 0LL;
    // Nothing written.
    QTest::newRow("empty") << QByteArray("") << "empty" << 0LL;
    QTest::newRow("blanks only") << QByteArray("   ") << "empty" << 0LL;
    // Texts the field turns into "0,00".
    QTest::newRow("thousands and decimal comma") << QByteArray("1.250,00") << "unreadable" << 0LL;
    // The full stop is no decimal sign here, so "12.5" is neither 12,50 nor 125.
    QTest::newRow("full stop") << QByteArray("12.5") << "unreadable" << 0LL;
    QTest::newRow("two commas") << QByteArray("1,2,3") << "unreadable" << 0LL;
    QTest::newRow("letters") << QByteArray("dodici") << "unreadable" << 0LL;
    QTest::newRow("euro sign") << QByteArray("\x80 12") << "unreadable" << 0LL;
    QTest::newRow("sign alone") << QByteArray("-") << "unreadable" << 0LL;
    QTest::newRow("tab inside") << QByteArray("1\t2") << "unreadable" << 0LL;
    QTest::newRow("overflowing exponent") << QByteArray("1e999") << "unreadable" << 0LL;
    // 1e13 is a proper number, but its 10^15 cents reach beyond ValueLimitCents, so it counts as
    // unreadable.
    QTest::newRow("beyond any banknote") << QByteArray("1e13") << "unreadable" << 0LL;
}

// Puts the stored bytes on a card for sale and adds a second card, not for sale, worth 1,00. The
// total must then be the amount plus 100 cents and the for-sale sum the amount alone, which tells
// the two sums apart.
void tst_Statistics::valueShapes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, kind);
    QFETCH(qint64, cents);

    ArchiveStatistics s;
    const TScheda c = StatsFixture::withRaw(card(QStringLiteral("Italia"), QStringLiteral("1960"), {}, {}, true),
                                            TScheda::Valore, stored);
    s.add(c.bytes().constData());
    // A second card of known value: the sums add up, whatever the first held.
    s.add(card(QStringLiteral("Italia"), QStringLiteral("1960"), QStringLiteral("1,00"), {}).bytes().constData());

    QCOMPARE(s.cards(), 2);
    QCOMPARE(qint64(s.totalValue()), cents + 100);
    QCOMPARE(qint64(s.valueForSale()), cents);
    // An empty value and an unreadable one both add zero to the sums, so these two counters are
    // what separates them.
    QCOMPARE(s.emptyValues(), kind == QLatin1String("empty") ? 1 : 0);
    QCOMPARE(s.unreadableValues(), kind == QLatin1String("unreadable") ? 1 : 0);
    if (kind == QLatin1String("amount")) {
        // The very amount the value field shows for the text, thousands aside.
        const QString shown = ValueText::normalised(Cp1252::decode(stored), QLatin1Char(','));
        QCOMPARE(ArchiveStatistics::formatAmount(cents).remove(QLatin1Char('.')), shown);
    }
}

void tst_Statistics::valueAsTheTextReading()
{
    // Every text of up to three characters from those a number is written
    // with, then longer ones at random up to the field's twelve and past them.
    const QByteArray alphabet("0123456789,-+eE. x");
    QList<QByteArray> texts = {QByteArray()};
    // Each round appends each of the 18 characters to each text of the round before. The list
    // grows from 1 to 19, 343 and 6175, where the limit of 6000 ends it after three rounds. The
    // inner loop goes by index up to a fixed end, since appending may move the list's storage.
    for (qsizetype from = 0; texts.size() < 6000;) {
        const qsizetype to = texts.size();
        for (qsizetype i = from; i < to; ++i) {
            for (char c : alphabet)
                texts << texts[i] + c;
        }
        from = to;
    }
    quint32 r = 7;
    for (int i = 0; i < 100000; ++i) {
        r = r * 1664525u + 1013904223u;
        QByteArray text;
        // The top four bits give n from 0 to 15, and the loop runs n + 1 times, so the texts have
        // 1 to 16 characters.
        for (int n = int(r >> 28); n >= 0; --n) {
            r = r * 1664525u + 1013904223u;
            // Mostly digits, so that long numbers come up too.
            const int which = int(r >> 24);
            // Of the 256 possible numbers 160 give a digit, 20 a comma and 76 any character of the
            // alphabet. For example 137 gives '7', 170 a comma, and 190 the alphabet's character
            // at 190 % 18 = 10, again a comma.
            text += which < 160 ? char('0' + which % 10) : which < 180 ? ',' : alphabet[which % alphabet.size()];
        }
        texts << text;
    }
    for (const QByteArray &text : std::as_const(texts)) {
        const std::optional<ArchiveStatistics::Cents> read = ArchiveStatistics::valueCents(text);
        const std::optional<ArchiveStatistics::Cents> expected = centsOfTheText(text);
        // Compares the optionals themselves, so "no amount" and an amount of zero count as
        // different. The first text that differs ends the test and is named in the message.
        if (read != expected)
            QFAIL(qPrintable(QStringLiteral("value text \"%1\"").arg(QLatin1String(text))));
    }
}

void tst_Statistics::knownSums()
{
    QVERIFY(StatsFixture::writeArchive(archivePath(), knownCards()));
    // Bytes of an incomplete last record are not a card.
    QFile tail(archivePath());
    QVERIFY(tail.open(QIODevice::Append));
    QCOMPARE(tail.write(QByteArray(100, 'x')), 100);
    // Closing writes out what QFile still buffers; the scan opens the file on its own and would
    // otherwise miss the tail.
    tail.close();

    const ArchiveStatistics s = ArchiveStatistics::scan(archivePath());
    QCOMPARE(s.cards(), 6);
    // Three cards carry the flag and the fourth is the one whose flag is empty.
    QCOMPARE(s.cardsForSale(), 4);
    // 12,50 + 1250,00 + 0,13 + 99,99 = 1362,62, with 0,125 rounded to 0,13 before it is added. For
    // sale the 1250,00 drops out, which leaves 112,62; the card with "1.250,00" is for sale but
    // adds nothing.
    QCOMPARE(ArchiveStatistics::formatAmount(s.totalValue()), QStringLiteral("1.362,62"));
    QCOMPARE(ArchiveStatistics::formatAmount(s.valueForSale()), QStringLiteral("112,62"));
    QCOMPARE(s.emptyValues(), 1);
    QCOMPARE(s.unreadableValues(), 1);
    QCOMPARE(
        s.byCountry(),
        (QList<Group>{{QStringLiteral("Italia"), 3}, {QStringLiteral("Francia"), 2}, {QStringLiteral("Svizzera"), 1}}));
    // 1969 and 1961 share a decade; "19?" and the empty year are the two unknown ones, listed last
    // despite being as many as the first group.
    QCOMPARE(s.byDecade(), (QList<Group>{{QStringLiteral("1960-1969"), 2},
                                         {QStringLiteral("1970-1979"), 1},
                                         {QStringLiteral("2000-2009"), 1},
                                         {QStringLiteral("Sconosciuto"), 2}}));
    // "fds" joins the two "FDS". The three groups of one card each are then in order of label.
    QCOMPARE(s.byCondition(), (QList<Group>{{QStringLiteral("FDS"), 3},
                                            {QStringLiteral("BB"), 1},
                                            {QStringLiteral("Non indicato"), 1},
                                            {QStringLiteral("SPL"), 1}}));
}

void tst_Statistics::emptyArchive()
{
    // Without a second argument the scan creates a missing archive, unlike the ForReading scan in
    // readingOnlyCreatesNothing().
    const ArchiveStatistics s = ArchiveStatistics::scan(archivePath());
    // A missing archive is created empty, as every window opens it.
    QVERIFY(QFile::exists(archivePath()));
    QCOMPARE(QFile(archivePath()).size(), 0);
    QCOMPARE(s.cards(), 0);
    QCOMPARE(s.cardsForSale(), 0);
    QCOMPARE(ArchiveStatistics::formatAmount(s.totalValue()), QStringLiteral("0,00"));
    QCOMPARE(ArchiveStatistics::formatAmount(s.valueForSale()), QStringLiteral("0,00"));
    QCOMPARE(s.emptyValues() + s.unreadableValues(), 0);
    QVERIFY(s.byCountry().isEmpty());
    QVERIFY(s.byDecade().isEmpty());
    QVERIFY(s.byCondition().isEmpty());
}

void tst_Statistics::unreachableArchive()
{
    // A folder where the archive should be cannot be opened as one.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Banconote.nmt")));
    // The failure must come out as an exception; figures of zero would look like an empty archive.
    QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, ArchiveStatistics::scan(archivePath()));
}

// With ForReading a missing archive is an error, and the failed attempt must not leave an empty
// file behind.
void tst_Statistics::readingOnlyCreatesNothing()
{
    QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, ArchiveStatistics::scan(archivePath(), ArchiveOpening::ForReading));
    QVERIFY(!QFile::exists(archivePath()));
}

void tst_Statistics::sameFiguresAsTheTextReading_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("no card") << QByteArray();
    QTest::newRow("only part of a card") << QByteArray(100, 'x');
    QTest::newRow("known sums and a partial card") << fileOf(knownCards()) + QByteArray(100, 'x');
    QList<TScheda> spellings;
    // The blank after \xe0 and \xc0 ends the escape. A hexadecimal digit or a letter from a to f
    // standing there would be taken into it.
    for (const char *text : {"Italia", "ITALIA", "Francia", "italia", "ITALIA", "FRANCIA", "", "NON INDICATO",
                             "Citt\xe0 del Vaticano", "CITT\xc0 DEL VATICANO", "Citt\xe0 del Vaticano", "Belgio"})
        spellings << withRaw(TScheda(), TScheda::Paese, text);
    QTest::newRow("case variants") << fileOf(spellings);
    // The tail is one byte short of a card, the longest one that must still be left out.
    QTest::newRow("two halves and a partial card") << splitArchive() + QByteArray(TScheda::RecordSize - 1, '7');
}

void tst_Statistics::sameFiguresAsTheTextReading()
{
    QFETCH(QByteArray, file);
    TestFiles::write(archivePath(), file);

    // ForReading throws on a missing file, so the bytes are written first, even for the row
    // without cards. Both readings then start from the same bytes.
    const ArchiveStatistics s = ArchiveStatistics::scan(archivePath(), ArchiveOpening::ForReading);
    const TextReading expected(file);
    QCOMPARE(s.cards(), expected.cards);
    QCOMPARE(s.cardsForSale(), expected.forSaleCards);
    QCOMPARE(ArchiveStatistics::formatAmount(s.totalValue()), ArchiveStatistics::formatAmount(expected.total));
    QCOMPARE(ArchiveStatistics::formatAmount(s.valueForSale()), ArchiveStatistics::formatAmount(expected.totalForSale));
    QCOMPARE(s.emptyValues(), expected.emptyValues);
    QCOMPARE(s.unreadableValues(), expected.unreadableValues);
    QCOMPARE(s.byCountry(), expected.countries.groups());
    QCOMPARE(s.byCondition(), expected.conditions.groups());
    QCOMPARE(s.byDecade(), expected.byDecade());
}

void tst_Statistics::groupsTopAndOthers_data()
{
    QTest::addColumn<int>("countries");
    QTest::addColumn<int>("groups");
    QTest::addColumn<qint64>("others");  // cards in "Altri"; -1 for no such group

    QTest::newRow("one") << 1 << 1 << -1LL;
    QTest::newRow("fifteen, all shown") << 15 << 15 << -1LL;
    // Countries have 16 down to 1 cards; fifteen groups are shown and the country with one card is
    // left for "Altri".
    QTest::newRow("sixteen, the last in Altri") << 16 << 16 << 1LL;
    // The groups shown have 20 down to 6 cards, and the rest adds up to 5 + 4 + 3 + 2 + 1 = 15.
    QTest::newRow("twenty, five in Altri") << 20 << 16 << 15LL;  // countries 5 to 1 cards each
}

void tst_Statistics::groupsTopAndOthers()
{
    QFETCH(int, countries);
    QFETCH(int, groups);
    QFETCH(qint64, others);

    // Country k has k cards; they arrive in mixed order.
    ArchiveStatistics s;
    // Country k gets a card in each round from k down to 1, so k cards in all. With three
    // countries the order is 3, then 2, 3, then 1, 2, 3.
    for (int round = countries; round >= 1; --round) {
        for (int k = 1; k <= countries; ++k) {
            if (k >= round)
                s.add(card(QStringLiteral("Paese %1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("1990"),
                           QStringLiteral("1"), {})
                          .bytes()
                          .constData());
        }
    }
    const QList<Group> shown = s.byCountry();
    QCOMPARE(shown.size(), groups);
    // Most cards first.
    QCOMPARE(shown.first(), (Group{QStringLiteral("Paese %1").arg(countries, 2, 10, QLatin1Char('0')), countries}));
    // Counts must fall strictly, as no two countries have equally many cards. The bound leaves
    // "Altri" out: with twenty countries it holds 15 cards and follows a group of 6.
    for (int i = 1; i < std::min<int>(shown.size(), ArchiveStatistics::ShownGroups); ++i)
        QVERIFY(shown[i - 1].count > shown[i].count);
    if (others < 0) {
        QVERIFY(shown.last().label != QLatin1String("Altri"));
    } else {
        QCOMPARE(shown.last(), (Group{QStringLiteral("Altri"), others}));
    }
    qint64 total = 0;
    for (const Group &g : shown)
        total += g.count;
    // Summing the surplus must lose no card: twenty countries make 210 cards, in the groups shown
    // and "Altri" together.
    QCOMPARE(total, s.cards());
}

void tst_Statistics::groupsIgnoreCase()
{
    TextTally tally;
    for (const char *text : {"Italia", "ITALIA", "Francia", "italia", "ITALIA", "FRANCIA", "", "NON INDICATO",
                             "Citt\xe0 del Vaticano", "CITT\xc0 DEL VATICANO", "Citt\xe0 del Vaticano", "Belgio"})
        tally.add(QByteArrayView(text));
    const QList<Group> expected = {
        // The spelling most cards use; among equals the first seen.
        {QStringLiteral("ITALIA"), 4},
        {QString::fromUtf8("Città del Vaticano"), 3},
        {QStringLiteral("Francia"), 2},
        // Cards without a text, and one that spells out the same.
        {QStringLiteral("Non indicato"), 2},
        {QStringLiteral("Belgio"), 1},
    };
    // A limit of 15 is more than the five groups, so there is no "Altri". With a limit of 2 the
    // last three are summed: 2 + 2 + 1 = 5.
    QCOMPARE(tally.groups(15, QStringLiteral("Altri"), QStringLiteral("Non indicato")), expected);
    // Grouping again gives the same groups.
    QCOMPARE(tally.groups(2, QStringLiteral("Altri"), QStringLiteral("Non indicato")),
             (QList<Group>{expected[0], expected[1], {QStringLiteral("Altri"), 5}}));
}

void tst_Statistics::decade_data()
{
    QTest::addColumn<QByteArray>("year");
    QTest::addColumn<int>("decade");  // -1: unknown

    QTest::newRow("end of a decade") << QByteArray("1969") << 1960;
    QTest::newRow("start of a decade") << QByteArray("1900") << 1900;
    QTest::newRow("this century") << QByteArray("2024") << 2020;
    // Decade 0 is a real result, so the rows mark an unknown year with -1.
    QTest::newRow("short year") << QByteArray("5") << 0;
    QTest::newRow("three digits") << QByteArray("987") << 980;
    QTest::newRow("leading zero") << QByteArray("0987") << 980;
    QTest::newRow("year zero") << QByteArray("0") << -1;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("question mark") << QByteArray("19?") << -1;
    QTest::newRow("letters") << QByteArray("XIX") << -1;
    QTest::newRow("sign") << QByteArray("-500") << -1;
    QTest::newRow("inner blank") << QByteArray("19 6") << -1;
}

void tst_Statistics::decade()
{
    QFETCH(QByteArray, year);
    QFETCH(int, decade);
    QCOMPARE(ArchiveStatistics::decade(year).value_or(-1), decade);
}

// 850 must come before 1920, which holds for numbers but not for texts. The empty year and "abcd"
// form the last group.
void tst_Statistics::decadesInOrder()
{
    ArchiveStatistics s;
    for (const char *year : {"1989", "", "1920", "1981", "abcd", "850"})
        s.add(StatsFixture::withRaw(TScheda(), TScheda::Anno, year).bytes().constData());
    QCOMPARE(s.byDecade(), (QList<Group>{{QStringLiteral("850-859"), 1},
                                         {QStringLiteral("1920-1929"), 1},
                                         {QStringLiteral("1980-1989"), 2},
                                         {QStringLiteral("Sconosciuto"), 2}}));
}

void tst_Statistics::formatAmount_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("shown");

    QTest::newRow("zero") << 0LL << "0,00";
    // The cents always take two digits, so 5 is "0,05" and not "0,5".
    QTest::newRow("cents only") << 5LL << "0,05";
    QTest::newRow("below a thousand") << 99999LL << "999,99";
    QTest::newRow("a thousand") << 100000LL << "1.000,00";
    QTest::newRow("millions") << 123456789LL << "1.234.567,89";
    QTest::newRow("negative") << -123456LL << "-1.234,56";
    // Checks that the formatting works on whole numbers: a double can't hold all nineteen digits
    // of 9223372036854775807.
    QTest::newRow("largest 64-bit") << std::numeric_limits<qint64>::max() << "92.233.720.368.547.758,07";
}

void tst_Statistics::formatAmount()
{
    QFETCH(qint64, cents);
    QFETCH(QString, shown);
    QCOMPARE(ArchiveStatistics::formatAmount(cents), shown);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_Statistics)
#include "tst_statistics.moc"
