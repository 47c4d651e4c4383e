/*
 * Checks the one-line summaries of cards: how a line is built from the fields, which cards a
 * CardMatcher lists, how SummaryLines sorts, and how SummaryScan collects lines from an archive or
 * finds the cards behind one. Small tables fix single cases. Large random lists are held against
 * plain counterparts written here, referenceLess() for the order and plainList() for a whole scan.
 * Card numbers start at 1 in file order and travel with the lines through the sort, which is how a
 * sorted line still leads to its card.
 */
#include "reportcore/CardMatcher.h"
#include "reportcore/CardSummary.h"
#include "reportcore/SummaryLines.h"
#include "reportcore/SummaryScan.h"
#include "storage/Cp1252.h"
#include "storage/TArchivio.h"
#include "storage/TextRules.h"
#include "support/ReportsFixture.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

using namespace ReportsFixture;

// Lets a CardMatcher be a column of test data. The macro has to stand outside any namespace and
// before the first use of the type as a column.
Q_DECLARE_METATYPE(CardMatcher)

namespace {

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Lines as the lists hold them, from text.
SummaryLines linesOf(const QStringList &texts)
{
    // The lines are held as code page 1252 bytes, so a text comes back from textsOf() unchanged
    // only if all its characters exist in that code page.
    SummaryLines lines;
    for (const QString &t : texts)
        lines.append(Cp1252::encode(t));
    return lines;
}

QStringList textsOf(const SummaryLines &lines)
{
    QStringList texts;
    for (int i = 0; i < lines.size(); ++i)
        texts << lines.text(i);
    return texts;
}

// The list order written plainly: a-z taken as A-Z, everything else by its code.
bool referenceLess(const QString &a, const QString &b)
{
    // 'l' (108) becomes 'L' (76), while è and every other character outside a-z keep their code.
    // Using QChar::toUpper here would merge È and è, which the list keeps apart.
    auto fold = [](QChar c) { return (c >= u'a' && c <= u'z') ? char16_t(c.unicode() - 32) : c.unicode(); };
    // A line that is the beginning of another comes first. Two lines equal after folding are less
    // in neither direction, so a stable sort leaves them as they were.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](QChar x, QChar y) { return fold(x) < fold(y); });
}

// An archive large enough for every shortcut of the scans and the sort, full of
// equal lines, lines equal but for the case of a-z, and cards for sale.
QList<TScheda> crowdedCards(int count)
{
    const QStringList denominations = {"1000 Lire",
                                       "1000 LIRE",
                                       "1000 lire",
                                       "500 Lire",
                                       "10 Franchi",
                                       "",
                                       "1000 Lire Giuseppe Verdi - Banca d'Italia",
                                       "Œ 1",
                                       "5 Dollari"};
    const QStringList countries = {"Italia", "ITALIA", "Francia", "Città del Vaticano"};
    const QStringList values = {"10,00", "10,0", "", "1.250,00"};
    // The fixed seed gives the same choices on every run of a build.
    QRandomGenerator random(777);
    QList<TScheda> cards;
    for (int i = 0; i < count; ++i) {
        // Nine denominations, three years, four countries and four values give at most 432
        // different lines, so thousands of cards must repeat them. The note holds the card's
        // number; it isn't part of the line and tells cards with equal lines apart.
        cards << card({{TScheda::Denominazione, denominations[random.bounded(denominations.size())]},
                       {TScheda::Tipologia, QStringLiteral("Biglietto di Stato")},
                       {TScheda::Anno, QString::number(1940 + random.bounded(3))},
                       {TScheda::Paese, countries[random.bounded(countries.size())]},
                       {TScheda::Valore, values[random.bounded(values.size())]},
                       {TScheda::Note, QString::number(i + 1)}},
                      random.bounded(3) == 0);
    }
    return cards;
}

// The list written plainly: each card matched and its line built one after
// the other, then a stable sort in the list order.
QStringList plainList(const QList<TScheda> &cards, const CardMatcher &matcher)
{
    // Matching works on the record's bytes and the line is built from the same card. Stable
    // sorting keeps file order among lines that fold alike, and that is the order expected of the
    // real list.
    QStringList lines;
    for (const TScheda &c : cards) {
        if (matcher.matches(c.bytes().constData()))
            lines << CardSummary::line(c);
    }
    std::stable_sort(lines.begin(), lines.end(), referenceLess);
    return lines;
}

}  // namespace

// Each _data slot feeds the test of the same name, one run per row.
class tst_SummaryLines : public QObject {
    Q_OBJECT
private slots:
    void summaryLine_data();
    void summaryLine();
    void summaryLineReadsFieldsAsUnpackingDoes();

    void searchMatching_data();
    void searchMatching();
    void forSaleMatching_data();
    void forSaleMatching();

    void order_data();
    void order();
    void orderFollowsCharacterCodes_data();
    void orderFollowsCharacterCodes();

    void largeListSortsAsAPlainStableSort_data();
    void largeListSortsAsAPlainStableSort();

    void recallDeliversEveryEqualLineInFileOrder();
    void recallWithoutLineOnlyOpensTheArchive();

    void largeArchiveListsMatchAPlainScan_data();
    void largeArchiveListsMatchAPlainScan();
    void largeArchiveRecallDeliversEveryEqualLine();
};

void tst_SummaryLines::summaryLine_data()
{
    QTest::addColumn<TScheda>("card");
    QTest::addColumn<QString>("line");

    // The pieces have widths 28, 24, 4, 24 and 20, and the value takes what it needs. "1000 Lire"
    // has 9 characters and so gets 19 blanks.
    QTest::newRow("each piece filled to its width")
        << card({{TScheda::Denominazione, "1000 Lire"},
                 {TScheda::Tipologia, "Biglietto di banca"},
                 {TScheda::Anno, "1969"},
                 {TScheda::Paese, "Italia"},
                 {TScheda::Serie, "AB 123456 C"},
                 {TScheda::Valore, "12,50"},
                 {TScheda::Note, "not part of the line"}})
        << "1000 Lire" + spaces(19) + "  Tipo: Biglietto di banca" + spaces(6) + "  Anno: 1969  Paese: Italia"
               + spaces(18) + "  Serie: AB 123456 C" + spaces(9) + "  Valore: \u20ac 12,50";
    // The type is cut after 24 characters, the last of them a blank, hence three blanks before
    // "Anno". The series keeps 20 of its 21 characters, while the value at the end is never cut.
    QTest::newRow("long fields cut, the value whole")
        << card({{TScheda::Denominazione, "500000 Lire Vincenzo Bellini - Banca d'Italia"},
                 {TScheda::Tipologia, "Banconota commemorativa del centenario"},
                 {TScheda::Anno, "1997"},
                 {TScheda::Paese, "Repubblica Socialista Federale di Jugoslavia"},
                 {TScheda::Serie, "XA 000123456789012345 Z"},
                 {TScheda::Valore, "123456789,00"}})
        << "500000 Lire Vincenzo Bellini  Tipo: Banconota commemorativa   Anno: 1997"
           "  Paese: Repubblica Socialista Fe  Serie: XA 00012345678901234  Valore: \u20ac 123456789,00";
    // Labels and padding stay even without any text, so that lines remain aligned in a list.
    QTest::newRow("empty fields are all spaces")
        << TScheda()
        << spaces(28) + "  Tipo: " + spaces(24) + "  Anno: " + spaces(4) + "  Paese: " + spaces(24)
               + "  Serie: " + spaces(20) + "  Valore: \u20ac ";
    // "Città" takes five places: widths count characters, as a count of UTF-8 bytes would pad
    // these lines too little.
    QTest::newRow("accented letters count as one character")
        << card({{TScheda::Denominazione, "1000 Lire Città"},
                 {TScheda::Tipologia, "Rarità"},
                 {TScheda::Anno, "1939"},
                 {TScheda::Paese, "Città del Vaticano"},
                 {TScheda::Serie, "Œ 12"},
                 {TScheda::Valore, "0,50"}})
        << "1000 Lire Città" + spaces(13) + "  Tipo: Rarità" + spaces(18) + "  Anno: 1939  Paese: Città del Vaticano"
               + spaces(6) + "  Serie: Œ 12" + spaces(16) + "  Valore: \u20ac 0,50";
}

void tst_SummaryLines::summaryLine()
{
    QFETCH(TScheda, card);
    QFETCH(QString, line);
    const QString built = CardSummary::line(card);
    QCOMPARE(built, line);
    // The value's label starts at 134 for every card: 28 + 8 + 24 + 8 + 4 + 9 + 24 + 9 + 20,
    // pieces and labels in turn. It is 12 characters long, so the value starts at 146.
    QCOMPARE(built.mid(134, 12), QStringLiteral("  Valore: \u20ac "));
    QCOMPARE(built.size(), 146 + card.text(TScheda::Valore).size());
}

void tst_SummaryLines::summaryLineReadsFieldsAsUnpackingDoes()
{
    // Blanks and control characters around a stored text, and a length byte
    // beyond the capacity, which the program never writes but a file may hold.
    QByteArray bytes(TScheda::RecordSize, '\0');
    // Writes a field as the record stores it, a length byte followed by the text, without going
    // through setText(). The text may run past the field; the replaced span is as long as the
    // text, so the record keeps its size.
    auto put = [&bytes](TScheda::Field f, quint8 length, const QByteArray &text) {
        const int offset = TScheda::field(f).offset;
        bytes[offset] = char(length);
        bytes.replace(offset + 1, text.size(), text);
    };
    // Length 14 takes in everything but the last blank: a tab, two blanks, nine characters of
    // text, a blank and \x01. The line has to show just "1000 Lire".
    put(TScheda::Denominazione, 14, QByteArray("\t  1000 Lire \x01 "));
    // A length of 200 claims far more than the field has, and the extra fives spill into the bytes
    // behind it. The year's place in the line must still show "1990".
    put(TScheda::Anno, 200, QByteArray("19905555555"));
    // All seven bytes belong to the text; the blank in front and the line break behind must not
    // reach the line.
    put(TScheda::Valore, 7, QByteArray(" 3,00\r\n"));
    const QString line = CardSummary::line(TScheda(bytes));
    QVERIFY2(line.startsWith("1000 Lire" + spaces(19) + "  Tipo: "), qPrintable(line));
    // The year stands at 28 + 8 + 24 + 8 = 68.
    QCOMPARE(line.mid(68, 4), QStringLiteral("1990"));
    QVERIFY(line.endsWith(QStringLiteral("\u20ac 3,00")));
}

// Each row pairs criteria with one card. A criterion is looked for anywhere in its field with a-z
// equal to A-Z, and all criteria that aren't blank must be found.
void tst_SummaryLines::searchMatching_data()
{
    QTest::addColumn<QList<CardMatcher::Criterion>>("criteria");
    QTest::addColumn<TScheda>("card");
    QTest::addColumn<bool>("listed");

    using C = QList<CardMatcher::Criterion>;
    const TScheda albania = card({{TScheda::Paese, "Albania"}});
    const TScheda albo = card({{TScheda::Paese, "albo d'oro"}});
    QTest::newRow("upper criterion finds mixed case") << C{{TScheda::Paese, "ALB"}} << albania << true;
    QTest::newRow("upper criterion finds lower case") << C{{TScheda::Paese, "ALB"}} << albo << true;
    QTest::newRow("lower criterion finds upper case")
        << C{{TScheda::Denominazione, "lire"}} << card({{TScheda::Denominazione, "1000 LIRE"}}) << true;
    // Only a-z and A-Z are taken as equal; accented letters have to match exactly, as the next row
    // shows.
    QTest::newRow("È does not find è") << C{{TScheda::Fronte, "È"}}
                                       << card({{TScheda::Fronte, "Effigie di una donna è al centro"}}) << false;
    QTest::newRow("è finds è") << C{{TScheda::Fronte, "è"}} << card({{TScheda::Fronte, "donna è al centro"}}) << true;
    QTest::newRow("year as substring: 1919") << C{{TScheda::Anno, "19"}} << card({{TScheda::Anno, "1919"}}) << true;
    QTest::newRow("year as substring: 1990") << C{{TScheda::Anno, "19"}} << card({{TScheda::Anno, "1990"}}) << true;
    QTest::newRow("year as substring: 2019") << C{{TScheda::Anno, "19"}} << card({{TScheda::Anno, "2019"}}) << true;
    QTest::newRow("year as substring: 1880") << C{{TScheda::Anno, "19"}} << card({{TScheda::Anno, "1880"}}) << false;
    // The blank isn't trimmed off: " 1990" would need a blank before the year in the stored field.
    QTest::newRow("leading space is part of the criterion")
        << C{{TScheda::Anno, " 1990"}} << card({{TScheda::Anno, "1990"}}) << false;
    QTest::newRow("inner space is part of the criterion")
        << C{{TScheda::Catalogo, "Pick 12"}} << card({{TScheda::Catalogo, "Gigante 4; Pick 12a"}}) << true;
    // A criterion of blanks is left out; taken literally, its three blanks would be missing from
    // "Biglietto" and hide the card.
    QTest::newRow("blank criterion takes no part")
        << C{{TScheda::Tipologia, "   "}, {TScheda::Denominazione, "Lire"}}
        << card({{TScheda::Denominazione, "50 lire"}, {TScheda::Tipologia, "Biglietto"}}) << true;
    // With no criterion left nothing can fail, so even an empty card is listed.
    QTest::newRow("all criteria blank list every card")
        << C{{TScheda::Denominazione, ""}, {TScheda::Note, " \t "}} << TScheda() << true;
    // "lire" is found but "aquila" isn't, and one miss is enough to leave the card out.
    QTest::newRow("every criterion must occur")
        << C{{TScheda::Denominazione, "lire"}, {TScheda::Retro, "aquila"}}
        << card({{TScheda::Denominazione, "1000 Lire"}, {TScheda::Retro, "Colosseo"}}) << false;
    QTest::newRow("all criteria occur") << C{{TScheda::Denominazione, "lire"},
                                             {TScheda::Retro, "aquila"},
                                             {TScheda::Provenienza, "asta"},
                                             {TScheda::Note, "FIRMA"},
                                             {TScheda::Serie, "ab"}}
                                        << card({{TScheda::Denominazione, "1000 Lire"},
                                                 {TScheda::Retro, "Un'aquila"},
                                                 {TScheda::Provenienza, "Asta di Roma"},
                                                 {TScheda::Note, "firma Carli"},
                                                 {TScheda::Serie, "AB 1"}})
                                        << true;
    QTest::newRow("criterion longer than the field")
        << C{{TScheda::Anno, "19900"}} << card({{TScheda::Anno, "1990"}}) << false;
    // "ő" is stored as "o" (the code page has no ő), so "Pengő" never occurs in a card.
    QTest::newRow("character outside the code page never occurs")
        << C{{TScheda::Denominazione, "Pengő"}} << card({{TScheda::Denominazione, "100 Pengő"}}) << false;
}

void tst_SummaryLines::searchMatching()
{
    QFETCH(QList<CardMatcher::Criterion>, criteria);
    QFETCH(TScheda, card);
    QFETCH(bool, listed);
    // The matcher takes the raw record, the same form in which a scan meets the cards in a file.
    QCOMPARE(CardMatcher::search(criteria).matches(card.bytes().constData()), listed);
}

// Only the exact bytes "No" keep a card off the list; other cases, a lone "N" and an empty flag
// all leave it on.
void tst_SummaryLines::forSaleMatching_data()
{
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<bool>("listed");
    QTest::newRow("Sì") << Cp1252::encode(u"Sì") << true;
    QTest::newRow("No") << QByteArray("No") << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("no") << QByteArray("no") << true;
    QTest::newRow("NO") << QByteArray("NO") << true;
    QTest::newRow("N") << QByteArray("N") << true;
    QTest::newRow("tab and N") << QByteArray("\tN") << true;
    // The field holds two characters: a longer length byte reads as "No".
    QTest::newRow("No. clamped to No") << QByteArray("No.") << false;
}

void tst_SummaryLines::forSaleMatching()
{
    QFETCH(QByteArray, flag);
    QFETCH(bool, listed);
    // The flag is put in as given bytes, since rows such as "\tN" are no regular yes or no.
    const TScheda c = withFlag(named("5 Lire"), flag);
    QCOMPARE(CardMatcher::forSale().matches(c.bytes().constData()), listed);
}

void tst_SummaryLines::order_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("sorted");
    // By plain character code "franchi" and "lire" would come after "Marchi", as lower case
    // letters have higher codes than capitals.
    QTest::newRow("a-z sort as A-Z") << QStringList{"lire", "Dollari", "Marchi", "franchi"}
                                     << QStringList{"Dollari", "franchi", "lire", "Marchi"};
    // Folding to upper case puts the letters before [ \ ] ^ _ `.
    QTest::newRow("letters before underscore") << QStringList{"_a", "a_", "z"} << QStringList{"a_", "z", "_a"};
    // The blank has a lower code than any digit, so "1 Lira" comes before "10 Lire": the second
    // character decides.
    QTest::newRow("digits and space before letters")
        << QStringList{"Lire 1", "10 Lire", "1 Lira", " Lire"} << QStringList{" Lire", "1 Lira", "10 Lire", "Lire 1"};
    // By the character code, not the byte: é is U+00E9, € U+20AC (0x80 in the file), Œ U+0152 (0x8C).
    QTest::newRow("code order, not code page order")
        << QStringList{"x\u20ac", "x\u0152", "xé", "xÿ", "xZ"} << QStringList{"xZ", "xé", "xÿ", "x\u0152", "x\u20ac"};
    // È (U+00C8) and è (U+00E8) are two different characters to the sort and both come after every
    // form of E.
    QTest::newRow("accented capitals are not folded")
        << QStringList{"È", "è", "E", "e"} << QStringList{"E", "e", "È", "è"};
    QTest::newRow("equal and empty lines")
        << QStringList{"b", "", "a", "", "b", "a"} << QStringList{"", "", "a", "a", "b", "b"};
    // Folded, "ab 12" is the beginning of the other two and comes first although it is in lower
    // case; "AB 12,5" precedes "AB 12,50" for the same reason.
    QTest::newRow("a line before its own continuation")
        << QStringList{"AB 12,50", "AB 12,5", "ab 12"} << QStringList{"ab 12", "AB 12,5", "AB 12,50"};
}

void tst_SummaryLines::order()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, sorted);
    SummaryLines lines = linesOf(input);
    // Each line's place in the input, carried through the sort.
    std::vector<qint64> places(size_t(input.size()));
    // Numbers the lines from 0, one number per line. sort() rearranges them along with the lines,
    // so afterwards places[i] tells where line i stood in the input.
    std::iota(places.begin(), places.end(), 0);
    lines.sort(places);
    QStringList got = textsOf(lines);
    QCOMPARE(got.size(), sorted.size());
    // Lines equal but for the case of a-z may stand either way round.
    for (int i = 0; i < got.size(); ++i) {
        // A row's expected order fixes one of several valid ones, so a differing line passes if it
        // equals the expected one after folding.
        if (got[i] != sorted[i])
            QVERIFY2(TextRules::foldAZ(got[i]) == TextRules::foldAZ(sorted[i]), qPrintable(got.join(" | ")));
        // The number must still point to the very text it started with; without this a sort that
        // moved lines and numbers differently would go unnoticed.
        QCOMPARE(input[int(places[size_t(i)])], got[i]);
        // Identical lines must keep their input order, which shows only in their numbers.
        if (i > 0 && got[i] == got[i - 1])
            QVERIFY(places[size_t(i)] > places[size_t(i - 1)]);
    }
}

void tst_SummaryLines::orderFollowsCharacterCodes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("longestTail");
    QTest::newRow("short lines, one thread") << 2000 << 12;
    // Enough lines for two sorted halves and their merge; tails long enough
    // that whole eight-byte words are weighed and skipped.
    QTest::newRow("long lines, two halves merged") << 20000 << 40;
}

void tst_SummaryLines::orderFollowsCharacterCodes()
{
    QFETCH(int, count);
    QFETCH(int, longestTail);
    // Long shared prefixes and every kind of character, so the full compare
    // past the first bytes is exercised, not only the first letters.
    const QString alphabet = QStringLiteral("aAbBzZ09 _[`{~'éÉèÈàÀùìòçñÑüÜœŒšŠž€„‰™ÿ\u00a0");
    // The fixed seed repeats the same lines on every run.
    QRandomGenerator random(4242);
    QStringList input;
    for (int i = 0; i < count; ++i) {
        // Takes 0 to 9 characters of the shared beginning, 9 being the whole of it. The tail then
        // adds up to longestTail - 1 more, so the longest line has 48 characters in the second
        // row.
        QString line = QStringLiteral("1000 Lire").left(random.bounded(10));
        const int length = random.bounded(longestTail);
        for (int k = 0; k < length; ++k)
            line += alphabet[random.bounded(alphabet.size())];
        input << line;
    }
    SummaryLines lines = linesOf(input);
    lines.sort();
    QCOMPARE(lines.size(), input.size());
    const QStringList got = textsOf(lines);
    // Comparing neighbours is enough: if no line is less than the one before it, the whole list is
    // in order.
    for (int i = 1; i < got.size(); ++i)
        QVERIFY2(!referenceLess(got[i], got[i - 1]), qPrintable(got[i - 1] + " > " + got[i]));
}

void tst_SummaryLines::largeListSortsAsAPlainStableSort_data()
{
    // Each line is one piece of every list, joined; few pieces give many
    // equal lines and lines equal but for the case of a-z.
    QTest::addColumn<QList<QStringList>>("pieces");
    const QStringList denominations = {"",      "1000 Lire", "1000 LIRE", "1000 lire", "1000 Lirè", "1000 LirÈ",
                                       "Città", "CITTÀ",     "100 Pengo", "\u20ac 5",  "Œ 1"};
    // Padded to 28 characters as in a real line. leftJustified() doesn't cut, and all of these are
    // shorter than that.
    QStringList fitted;
    for (const QString &d : denominations)
        fitted << d.leftJustified(28);
    // 11 × 4 × 5 = 220 different lines, so in a list of 200000 each comes up around 900 times.
    QTest::newRow("fields filled to their width")
        << QList<QStringList>{fitted,
                              {"  Tipo: "},
                              QStringList{"", "Biglietto", "biglietto", "Biglietto di Stato"},
                              {"  Valore: \u20ac "},
                              QStringList{"", "10,00", "10,0", "1.250,00", "10,00 "}};
    // Lines alike for far longer than a round of the sort's weights, told
    // apart near their end.
    const QString shared = QStringLiteral("500000 Lire Vincenzo Bellini  Tipo: Banconota commemorativa   Anno: 1997");
    // The shared text has 72 characters. Its lower-case form is equal to it after folding, and the
    // third choice stops at 64, so that lines also part in the middle of the "Anno" label.
    QTest::newRow("long shared beginnings") << QList<QStringList>{{shared, shared.toLower(), shared.left(64)},
                                                                  {"", "a", "A", "é", "É", "_", "€", "ÿ", "\u00a0"},
                                                                  {"", "0", "Z", "z", "Ž", "ž", "~"}};
    // Includes the wholly empty line and a control character, whose code lies below the blank.
    QTest::newRow("short and empty lines")
        << QList<QStringList>{{"", "a", "A", "Œ", "œ", " "}, {"", "b", "B", "\u0001", "0"}, {"", "c", "‰"}};
}

void tst_SummaryLines::largeListSortsAsAPlainStableSort()
{
    QFETCH(QList<QStringList>, pieces);
    // Lines split between two cores and ranges sorted by their bytes, far
    // past what the cache holds.
    constexpr int Count = 200000;
    // Fixed as well, so a wrong order can be reproduced.
    QRandomGenerator random(1969);
    QStringList input;
    for (int i = 0; i < Count; ++i) {
        QString line;
        for (const QStringList &choices : pieces)
            line += choices[random.bounded(choices.size())];
        input << line;
    }
    SummaryLines lines = linesOf(input);
    lines.sort();
    // The input is sorted in place and becomes the expected list. Comparing it exactly means that
    // lines differing only in the case of a-z must also keep their input order, which order()
    // doesn't ask for.
    std::stable_sort(input.begin(), input.end(), referenceLess);
    QCOMPARE(textsOf(lines), input);
}

void tst_SummaryLines::recallDeliversEveryEqualLineInFileOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Europa.nmt");
    // The twins differ only in the note, which the line doesn't show, so one line stands for both
    // cards. "1000 Lire B" merely begins like them and must not be delivered.
    TScheda twin1 = named("1000 Lire");
    twin1.setText(TScheda::Note, u"first twin");
    TScheda twin2 = named("1000 Lire");
    twin2.setText(TScheda::Note, u"second twin");
    QVERIFY(writeArchive(path, {named("500 Lire"), twin1, named("50 Franchi"), twin2, named("1000 Lire B")}));

    QList<std::pair<qint64, QString>> delivered;
    // The list trims its lines: a padded line finds the same cards.
    SummaryScan::recall(path, "  " + CardSummary::lineBytes(twin1) + " ", [&](const TScheda &c, qint64 n) {
        delivered.append({n, c.text(TScheda::Note)});
    });
    // Numbers count from 1 over all the cards in the file, not over those found: the twins are the
    // second and the fourth.
    QCOMPARE(delivered, (QList<std::pair<qint64, QString>>{{2, "first twin"}, {4, "second twin"}}));
}

void tst_SummaryLines::recallWithoutLineOnlyOpensTheArchive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Nuovo.nmt");
    int delivered = 0;
    // With no line wanted the callback must not run, yet the missing archive is still created,
    // empty.
    SummaryScan::recall(path, std::nullopt, [&](const TScheda &, qint64) { ++delivered; });
    QCOMPARE(delivered, 0);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
}

void tst_SummaryLines::largeArchiveListsMatchAPlainScan_data()
{
    QTest::addColumn<CardMatcher>("matcher");
    // No criteria at all means that every card is listed.
    QTest::newRow("every card") << CardMatcher::search({});
    // "lire" also finds "LIRE" and "Lire", and "ital" finds both spellings of Italia; a card needs
    // both to be listed.
    QTest::newRow("two criteria") << CardMatcher::search({{TScheda::Denominazione, "lire"}, {TScheda::Paese, "ital"}});
    QTest::newRow("for sale") << CardMatcher::forSale();
    // None of the denominations contains this word, so the scan has to end with empty lists.
    QTest::newRow("no card") << CardMatcher::search({{TScheda::Denominazione, "Sterline"}});
}

void tst_SummaryLines::largeArchiveListsMatchAPlainScan()
{
    QFETCH(CardMatcher, matcher);
    QTemporaryDir dir;
    const QString path = dir.filePath("Grande.nmt");
    const QList<TScheda> cards = crowdedCards(9001);
    QVERIFY(writeArchive(path, cards));

    SummaryLines lines;
    std::vector<qint64> numbers;
    // Fills lines and numbers side by side, one number for each line. They have to be sorted
    // together in the next step, or the numbers would no longer belong to their lines.
    SummaryScan::collect(path, matcher, lines, ArchiveOpening::OrCreate, &numbers);
    lines.sort(numbers);
    // Exactly the same lines in the same order, equal ones included, each of
    // them carrying its card's own number, equal lines in file order.
    const QStringList texts = textsOf(lines);
    QCOMPARE(texts, plainList(cards, matcher));
    QCOMPARE(numbers.size(), size_t(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        // Numbers start at 1 and the list of cards at 0, hence the subtraction. Building the line
        // again from that card proves that the pair stayed together.
        QCOMPARE(CardSummary::line(cards[int(numbers[size_t(i)]) - 1]), texts[i]);
        if (i > 0 && texts[i] == texts[i - 1])
            QVERIFY(numbers[size_t(i)] > numbers[size_t(i - 1)]);
    }
}

// Asks for the line of the last card and expects every card with an equal line, wherever it stands
// in the file.
void tst_SummaryLines::largeArchiveRecallDeliversEveryEqualLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Grande.nmt");
    QList<TScheda> cards = crowdedCards(9001);
    // Has to happen before the archive is written and the wanted line is built, as both must see
    // the same card. The new text is one that many other cards have.
    cards.last().setText(TScheda::Denominazione, u"1000 Lire");
    QVERIFY(writeArchive(path, cards));
    const QByteArray wanted = CardSummary::lineBytes(cards.last());

    QList<qint64> expected;
    // Finds the expected numbers by building and comparing the line of each card in turn, without
    // the archive file.
    for (int i = 0; i < cards.size(); ++i) {
        if (CardSummary::lineBytes(cards[i]) == wanted)
            expected << i + 1;
    }
    // These two checks guard the test data: without several equal lines, one of them in the first
    // half, the order across the halves would not be tested.
    QVERIFY(expected.size() > 2);
    QVERIFY(expected.first() <= cards.size() / 2);  // equal lines in both halves of the file

    QList<qint64> delivered;
    SummaryScan::recall(path, wanted, [&](const TScheda &c, qint64 n) {
        // A failed comparison returns from the lambda only, not from the test. The card's number
        // is then missing from the list, so the comparison at the end fails as well.
        QCOMPARE(c.bytes(), cards[n - 1].bytes());
        delivered << n;
    });
    // Every equal card in file order, so the last of the file is shown last.
    QCOMPARE(delivered, expected);
    // The line was taken from the last card, so its number, 9001, must close the list.
    QCOMPARE(delivered.last(), qint64(cards.size()));
}

// No window is opened, so a QCoreApplication is enough. The include that follows brings in the
// meta-object code for the class declared in this source file.
QTEST_GUILESS_MAIN(tst_SummaryLines)
#include "tst_summarylines.moc"
