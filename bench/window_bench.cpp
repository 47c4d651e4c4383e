// Times what a user waits for in the real windows, driven offscreen, against
// the same work done without them in the same run: from the click to the list
// shown with its count label, the recall into the editor, the editor's
// first / last / next card against reading one card and its two photos, and
// the export window against reading its grid.
//
//   QT_QPA_PLATFORM=offscreen window_bench [cards] [rounds]   (defaults: 100000, 7)

#include "ArchiveGenerator.h"
#include "Timing.h"
#include "editor/frmCartoline.h"
#include "reportcore/CardMatcher.h"
#include "reportcore/CardSummary.h"
#include "reportcore/ExportModel.h"
#include "reportcore/SummaryLines.h"
#include "reportcore/SummaryScan.h"
#include "reports/frmExpCartoline.h"
#include "reports/frmInVendita.h"
#include "reports/frmTrovaCartoline.h"
#include "storage/CardPhotos.h"
#include "storage/Cp1252.h"
#include "storage/MemoryReuse.h"
#include "storage/ProcessFormats.h"
#include "storage/TArchivio.h"
#include "support/ScriptedDialogs.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Builds a throwaway archive with photo files in a temporary folder, then works through a table of
// rows, each pairing an action in a window with the same work done bare. After a warm-up whose
// times are dropped, every round runs each row's window side and then its bare side, and the
// medians are divided and held against the row's limit. One editor lives through the whole run, so
// the card it shows carries over from row to row, while the list and export windows are made
// afresh for each measurement. A ratio over its limit is only marked in the table and leaves the
// exit code at 0.
constexpr QSize LargePhotoSize(7200, 3600);
// The editor's photo slot.
constexpr QSize SlotSize(366, 260);

using Timing::median;
using Timing::milliseconds;

// The result is null unless a descendant has both this type and this object name, and callers use
// it at once, so the strings passed must match the names set in the windows.
template <typename T>
T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QString::fromLatin1(name));
}

// The scan a list window runs, without the window.
void scanAlone(const QString &archive, const CardMatcher &matcher)
{
    SummaryLines lines;
    SummaryScan::collect(archive, matcher, lines);
    // Sorting belongs to the bare work too, so a list window is compared with gathering and
    // ordering the lines, not with gathering alone.
    lines.sort();
}

// A photo of a banknote as a collector's scanner gives it: 1600 x 800, JPEG
// (or as large as asked).
QByteArray scannedNote(int seed, QSize size = QSize(1600, 800))
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    // Everything below is drawn in 1600 x 800 coordinates; at 7200 x 3600 both factors are 4.5, so
    // the large photo shows the same picture.
    painter.scale(size.width() / 1600.0, size.height() / 800.0);
    QLinearGradient paper(0, 0, 1600, 800);
    // The seed moves both hues: seed 1 gives 37 and 53, seed 7 gives 259 and, past the full
    // circle, 371 % 360 = 11.
    paper.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 60, 230));
    paper.setColorAt(1, QColor::fromHsv(seed * 53 % 360, 90, 180));
    // A new QImage holds undefined pixels, so the fill has to cover all of it. The rectangle
    // passes through the scale as well, and what falls outside the image is clipped.
    painter.fillRect(picture.rect(), paper);
    painter.setPen(QPen(Qt::darkGray, 3));
    for (int i = 0; i < 60; ++i)
        painter.drawEllipse(QPoint(400 + i * 13, 400), 80 + i * 5, 60 + i * 3);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 90, QFont::Bold));
    painter.drawText(QRect(0, 0, 1600, 800), Qt::AlignCenter, QString::number(1000 * seed));
    // The painter has to finish with the image before it is encoded.
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 90);
    return jpeg;
}

QStringList photoPaths(const QString &programFolder, qint64 card)
{
    const QString number = QString::number(card);
    return {CardPhotos::frontPath(programFolder, QStringLiteral("Banconote"), number),
            CardPhotos::backPath(programFolder, QStringLiteral("Banconote"), number)};
}

// Front and back photos for the cards the editor rows visit.
void writePhotos(const QString &programFolder, const QList<qint64> &cards, QSize size = QSize(1600, 800))
{
    // Succeeds also when the folder is already there, as on the second call from main.
    QDir().mkpath(CardPhotos::folder(programFolder));
    for (qint64 n : cards) {
        for (const QString &path : photoPaths(programFolder, n)) {
            QFile file(path);
            // Seeds run from 1 to 7: card 3 gets 4 and shows 4000, card 100000 gets 6 and shows
            // 6000. A card's front and back are the same picture.
            if (!file.open(QIODevice::WriteOnly) || file.write(scannedNote(int(n % 7) + 1, size)) <= 0)
                std::fprintf(stderr, "window_bench: cannot write %s\n", qPrintable(path));
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();  // as the application does
    // Qt picks its platform when the application object is built, so this has to come first; it
    // also replaces a value set outside.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProcessFormats::apply();
    // atoi gives 0 for text that is no number, so "abc" means 2 cards here and one round below;
    // with at least one round the medians have a value to work on.
    const int cards = argc > 1 ? std::max(2, atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 7;

    // Deletes the archive and the photos when main returns; being declared before the editor, it
    // goes after it.
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("Banconote.nmt"));
    if (!ArchiveGenerator::generateArchive(archive, cards, 20261215)) {
        std::fprintf(stderr, "window_bench: cannot write the archive\n");
        return 1;
    }
    std::printf("archive: %d cards, %.1f MB\n", cards, QFile(archive).size() / 1048576.0);

    ScriptedDialogs dialogs;
    AppContext context;
    context.programFolder = folder.path() + QLatin1Char('/');
    writePhotos(context.programFolder, {1, 2, qint64(cards)});
    // The card after the second has photos as a high-resolution scan gives them.
    const qint64 largePhotosCard = 3;
    // Comes after the ordinary photos: in an archive of three cards, card 3 is also the last one
    // and ends up with the large files.
    writePhotos(context.programFolder, {largePhotosCard}, LargePhotoSize);
    context.dialogs = &dialogs;
    frmCartoline editor(context);
    editor.setArchive(archive, QStringLiteral("Banconote"));
    editor.ClearEditor();
    editor.show();
    // Lets the editor finish showing itself before any clock starts.
    QApplication::processEvents();

    const CardMatcher everyCard = CardMatcher::search({});
    // These must stay the same texts as in the three-criteria row below, or the two sides would
    // look for different cards.
    const CardMatcher threeCriteria = CardMatcher::search({{TScheda::Denominazione, QStringLiteral("LIRE")},
                                                           {TScheda::Paese, QStringLiteral("ital")},
                                                           {TScheda::Note, QStringLiteral("Firma")}});

    // Building the window and typing the criteria stay outside the clock, which covers the click
    // and the events that follow it.
    auto search = [&](const QString &denomination, const QString &country, const QString &notes) {
        frmTrovaCartoline w(context, editor, &editor);
        w.show();
        QApplication::processEvents();
        child<QLineEdit>(w, "txtDenominazione")->setText(denomination);
        child<QLineEdit>(w, "txtPaese")->setText(country);
        child<QLineEdit>(w, "txtNote")->setText(notes);
        QLabel *count = child<QLabel>(w, "lblTrovate");
        const double ms = milliseconds([&] {
            QTest::mouseClick(child<QPushButton>(w, "btnCerca"), Qt::LeftButton);
            QApplication::processEvents();  // laid out and painted
        });
        if (!count->isVisible() || count->text().isEmpty())
            std::fprintf(stderr, "window_bench: the count label is not shown\n");
        return ms;
    };

    // The line of a card near the end, recalled from the search list.
    const qint64 recalled = std::max<qint64>(1, cards - 10);
    // With 100000 cards the one recalled is 99990; with eleven or fewer it is card 1. The bare
    // recall takes these bytes as they are, the window side decodes them to find the row.
    QByteArray recallLine;
    {
        TArchivio a;
        a.OpenOrCreate(archive);
        recallLine = CardSummary::lineBytes(TScheda(a.ReadCard(recalled)));
        a.Close();
    }
    auto recallThroughWindow = [&] {
        frmTrovaCartoline w(context, editor, &editor);
        w.setCallerTag(QStringLiteral("cartoline"));  // opened from the editor: the card reaches it
        w.show();
        QTest::mouseClick(child<QPushButton>(w, "btnCerca"), Qt::LeftButton);
        QApplication::processEvents();
        QListView *list = child<QListView>(w, "lstRecords");
        const QString wanted = Cp1252::decode(recallLine);
        int row = 0;
        // Takes the first row with this text and goes no further than the last one, so the index
        // stays valid in a list that has rows.
        while (row < list->model()->rowCount() - 1 && list->model()->index(row, 0).data().toString() != wanted)
            ++row;
        const QModelIndex index = list->model()->index(row, 0);
        // The double click below needs the row inside the viewport, so scrolling and its events
        // come before visualRect is asked.
        list->scrollTo(index);
        list->setCurrentIndex(index);
        QApplication::processEvents();
        return milliseconds([&] {
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            QApplication::processEvents();
        });
    };

    // The step starts from whatever card the editor shows, so the caller has to bring it to the
    // right one first.
    auto editorStep = [&](const char *button) {
        return milliseconds([&] {
            QTest::mouseClick(child<QWidget>(editor, button), Qt::LeftButton);
            QApplication::processEvents();
        });
    };
    // What showing a card costs at least: the card read and unpacked, its two
    // photo files read and decoded one after the other, plainly with Qt.
    auto readOneCard = [&](qint64 n) {
        TArchivio a;
        a.OpenOrCreate(archive);
        TScheda card(a.ReadCard(n));
        // The texts are dropped; asking for each field is what puts the unpacking on this side's
        // bill.
        for (int f = 0; f < TScheda::FieldCount; ++f)
            card.text(TScheda::Field(f));
        a.Close();
        const QString number = QString::number(n);
        for (const QString &path : {CardPhotos::frontPath(context.programFolder, QStringLiteral("Banconote"), number),
                                    CardPhotos::backPath(context.programFolder, QStringLiteral("Banconote"), number)}) {
            if (QImage(path).isNull())
                std::fprintf(stderr, "window_bench: %s does not load\n", qPrintable(path));
        }
    };
    // What showing large photos costs at least: each decoded plainly at the slot's size.
    auto decodeLargePhotosScaled = [&] {
        for (const QString &path : photoPaths(context.programFolder, largePhotosCard)) {
            QImageReader reader(path);
            // Has to be set before read. The size comes from the file without decoding the
            // picture, and 7200 x 3600 fitted into 366 x 260 gives 366 x 183.
            reader.setScaledSize(reader.size().scaled(SlotSize, Qt::KeepAspectRatio));
            if (reader.read().isNull())
                std::fprintf(stderr, "window_bench: %s does not load\n", qPrintable(path));
        }
    };
    auto exportWindow = [&] {
        // The window lives inside the timed block, so building and destroying it both count.
        return milliseconds([&] {
            frmExpCartoline w(context, archive, &editor);
            w.show();
            QApplication::processEvents();
        });
    };
    auto exportGridAlone = [&] {
        ExportModel model;
        model.fill(archive);
    };

    // The window side returns its own time, so that it can prepare off the clock; the bare side is
    // timed whole by the loop in main.
    struct Timed {
        const char *name;
        std::function<double()> window;
        std::function<void()> alone;
        double limit;
        std::vector<double> windowMs = {};
        std::vector<double> aloneMs = {};
    };
    // The order matters in the warm-up, which has no preparing steps: first, next and next again
    // bring the editor to cards 1, 2 and 3.
    std::vector<Timed> rows = {
        {"search, no criteria", [&] { return search({}, {}, {}); }, [&] { scanAlone(archive, everyCard); }, 1.5},
        {"search, 3 criteria", [&] { return search("LIRE", "ital", "Firma"); },
         [&] { scanAlone(archive, threeCriteria); }, 1.5},
        {"for-sale list",
         [&] {
             return milliseconds([&] {
                 frmInVendita w(context, editor, &editor);
                 w.show();
                 QApplication::processEvents();
             });
         },
         [&] { scanAlone(archive, CardMatcher::forSale()); }, 1.5},
        {"recall near the end", recallThroughWindow,
         [&] { SummaryScan::recall(archive, recallLine, [](const TScheda &, qint64) {}); }, 1.5},
        {"editor: last card", [&] { return editorStep("cmdUltimo"); }, [&] { readOneCard(cards); }, 2.0},
        {"editor: first card", [&] { return editorStep("cmdPrimo"); }, [&] { readOneCard(1); }, 2.0},
        {"editor: next card", [&] { return editorStep("cmdAvanti"); }, [&] { readOneCard(2); }, 2.0},
        {"editor: next, 7200x3600", [&] { return editorStep("cmdAvanti"); }, decodeLargePhotosScaled, 1.5},
        {"export window", exportWindow, exportGridAlone, 1.5},
    };

    for (Timed &t : rows) {  // warm-up
        t.window();
        t.alone();
    }
    // Rounds are the outer loop, so a slow spell of the machine is spread over the rows instead of
    // falling on one.
    for (int r = 0; r < rounds; ++r) {
        for (Timed &t : rows) {
            // Next from the first card each round, and to the large photos from the second.
            if (QString::fromLatin1(t.name) == QLatin1String("editor: next card"))
                editorStep("cmdPrimo");
            if (QString::fromLatin1(t.name) == QLatin1String("editor: next, 7200x3600")) {
                // Their times are ignored: the editor goes to card 1, then 2, and the timed click
                // below opens card 3.
                editorStep("cmdPrimo");
                editorStep("cmdAvanti");
            }
            t.windowMs.push_back(t.window());
            t.aloneMs.push_back(milliseconds(t.alone));
        }
    }

    std::printf("\nmedians of %d rounds         window ms   alone ms   window/alone   target\n", rounds);
    for (const Timed &t : rows) {
        const double w = median(t.windowMs);
        const double a = median(t.aloneMs);
        // The limit is checked on the unrounded ratio: 1.504 against 1.5 prints as 1.50 and is
        // still marked over.
        std::printf("%-26s %10.2f %10.2f %14.2f   <= %.1f%s\n", t.name, w, a, w / a, t.limit,
                    w / a <= t.limit ? "" : "  (over)");
    }
    std::printf("\n(editor rows against reading and unpacking the card and decoding its two 1600 x 800 photos;\n"
                " the 7200 x 3600 row against decoding its two photos at the slot's size, one after the other)\n");
    return 0;
}
