// Renders the statistics window on a sample collection to a PNG file for the documentation.
// Usage: nmt_stats_screenshot <output file> [<width>x<height>]   (run with QT_QPA_PLATFORM=offscreen)

#include "collection/frmStatistiche.h"
#include "storage/ProcessFormats.h"
#include "storage/TScheda.h"
#include "ui/AppContext.h"
#include "ui/MessageDialogs.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Weights are relative to the sum of their table, not percentages: Italia has 160 of 443, about 36
// percent of the draws.
struct Weighted {
    const char *text;
    int weight;
};

// The collection of an Italian collector: mostly Italy and its neighbours,
// mostly the last century.
const Weighted Countries[] = {{"Italia", 160},
                              {"Regno d'Italia", 70},
                              {"Francia", 38},
                              {"Germania", 30},
                              {"Svizzera", 24},
                              {"Città del Vaticano", 20},
                              {"San Marino", 16},
                              {"Austria", 14},
                              {"Spagna", 12},
                              {"Regno Unito", 10},
                              {"Stati Uniti d'America", 9},
                              {"Grecia", 8},
                              {"Jugoslavia", 7},
                              {"Albania", 6},
                              {"Somalia italiana", 5},
                              {"Eritrea", 4},
                              {"Giappone", 3},
                              {"Brasile", 3},
                              {"Egitto", 2},
                              {"Argentina", 2}};
// The empty text yields a card without a year, 9 of 431 draws, or roughly nine cards in the
// sample.
const Weighted Decades[] = {{"1870", 3},  {"1880", 5},  {"1890", 8},  {"1900", 12}, {"1910", 22},
                            {"1920", 30}, {"1930", 34}, {"1940", 58}, {"1950", 44}, {"1960", 50},
                            {"1970", 66}, {"1980", 52}, {"1990", 38}, {"", 9}};
const Weighted States[] = {{"Fior di stampa (FDS)", 70}, {"Quasi fior di stampa (qFDS)", 64},
                           {"Splendido (SPL)", 120},     {"Bellissimo (BB)", 96},
                           {"Molto bello (MB)", 58},     {"Bello (B)", 23}};

// Pseudo-random numbers from a fixed start value, so every run draws the same collection. Adding,
// removing or reordering a draw changes all the values after it.
class Sequence {
public:
    // Returns 0 to n - 1; n must be positive. The multiplication wraps modulo 2^64, which is well
    // defined for unsigned types. The shift keeps the top 31 bits, because the low bits of such a
    // generator repeat after short periods.
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(n));
    }
    // Draws a position below the total weight and walks the table, subtracting weights until the
    // position falls inside an entry. In Decades, 9 becomes 6 after 1870 and 1 after 1880, which
    // is below 8, so 1890 is returned.
    template <std::size_t N>
    const char *pick(const Weighted (&table)[N])
    {
        int total = 0;
        for (const Weighted &w : table)
            total += w.weight;
        int at = below(total);
        for (const Weighted &w : table) {
            if (at < w.weight)
                return w.text;
            at -= w.weight;
        }
        // With positive weights the loop always returns first, since the position is below their
        // sum; this only gives the function a return on every path.
        return table[0].text;
    }

private:
    quint64 m_state = 20261216;
};

// Writes 451 records back to back with no header. Returns false if the file cannot be opened or a
// record is not written whole; closing is left to the QFile destructor.
bool writeSample(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    Sequence s;
    for (int i = 0; i < 451; ++i) {
        TScheda card;
        card.setText(TScheda::Denominazione, QStringLiteral("Banconota %1").arg(i + 1));
        card.setText(TScheda::Paese, QString::fromUtf8(s.pick(Countries)));
        const QString decade = QString::fromLatin1(s.pick(Decades));
        // Adds 0 to 9 to the decade, so 1940 and 7 give 1947. An empty decade leaves the year
        // empty and uses up no draw.
        card.setText(TScheda::Anno, decade.isEmpty() ? QString() : QString::number(decade.toInt() + s.below(10)));
        // A few cards still carry the value as typed elsewhere, which the field cannot read.
        const QString value =
            i % 97 == 13 ? QStringLiteral("1.200,00")
                         : QStringLiteral("%1,%2").arg(5 + s.below(180)).arg(s.below(2) * 50, 2, 10, QLatin1Char('0'));
        // Empties the value of eight cards, at i = 7, 68, 129 and so on up to 434. Ordinary values
        // run from 5,00 to 184,50, with the cents padded to two digits.
        card.setText(TScheda::Valore, i % 61 == 7 ? QString() : value);
        card.setText(TScheda::Stato, QString::fromUtf8(s.pick(States)));
        // True for about one card in five.
        card.setForSale(s.below(5) == 0);
        if (file.write(card.bytes()) != TScheda::RecordSize)
            return false;
    }
    return true;
}
}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProcessFormats::apply();
    if (argc < 2) {
        std::fprintf(stderr, "usage: nmt_stats_screenshot <output file>\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("Europa.nmt"));
    if (!writeSample(archive))
        return 1;
    // Declared before the context and the window, so the pointer stored in the context stays valid
    // for as long as the window exists.
    MessageDialogs dialogs;
    const AppContext context{folder.path() + QLatin1Char('/'), &dialogs, nullptr};
    frmStatistiche window(context, archive, QStringLiteral("Europa"));
    // A size such as 1400x900 splits into two numbers. Text that does not split into exactly two
    // parts, or no argument, gives 1180 by 780.
    const QStringList size = argc > 2 ? QString::fromLatin1(argv[2]).split(QLatin1Char('x')) : QStringList();
    window.resize(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(1180, 780));
    window.show();
    QApplication::processEvents();
    // QPixmap picks the image format from the file name's suffix, so the output argument needs one
    // that Qt can write.
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
