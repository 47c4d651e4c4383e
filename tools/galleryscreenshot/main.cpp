// Renders the gallery on a sample collection with generated photos to a PNG file for the documentation.
// Usage: nmt_gallery_screenshot <output file> [<width>x<height>]   (run with QT_QPA_PLATFORM=offscreen)

#include "reportcore/GalleryModel.h"
#include "reports/frmGalleria.h"
#include "storage/CardPhotos.h"
#include "storage/ProcessFormats.h"
#include "storage/TScheda.h"
#include "ui/AppContext.h"
#include "ui/CardOnScreen.h"
#include "ui/MessageDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// One sample card. The colour is the base from which notePicture() derives all its shades;
// photographed decides whether writeSample() saves a picture for the card.
struct Note {
    const char *denomination;
    const char *year;
    const char *country;
    QRgb colour;
    bool forSale;
    bool photographed;
};

// A note's position, counted from 1, is its card number and names its photo, so inserting a row
// renumbers those after it. Numbers 6 and 11 have no photo, which puts cards without a picture in
// the grid as well.
const Note Notes[] = {
    {"1000 Lire Verdi", "1969", "Italia", 0xFF7E9F6A, false, true},
    {"500 Lire Aretusa", "1966", "Italia", 0xFF8F7BB0, true, true},
    {"10000 Lire Michelangelo", "1962", "Italia", 0xFFB08A5A, false, true},
    {"100 Franchi", "1939", "Francia", 0xFF6E8FB4, false, true},
    {"50 Marchi", "1960", "Germania", 0xFF6C9A9A, true, true},
    {"5 Lire Aquila", "1944", "Regno d'Italia", 0xFFB07A6A, false, false},
    {"2000 Lire Marconi", "1990", "Italia", 0xFF9A8A5C, false, true},
    {"20 Franchi", "1954", "Svizzera", 0xFF5F8FA6, true, true},
    {"1 Dollaro", "1957", "Stati Uniti d'America", 0xFF6F9A72, false, true},
    {"100 Lire Minerva", "1951", "Italia", 0xFFA77F9A, false, true},
    {"10 Scellini", "1962", "Austria", 0xFF8C7468, false, false},
    {"5000 Lire Bellini", "1985", "Italia", 0xFF7E87B8, true, true},
    {"50000 Lire Bernini", "1992", "Italia", 0xFFB36B78, false, true},
    {"1000 Pesetas", "1979", "Spagna", 0xFF6A8EA0, false, true},
    {"500 Drachme", "1983", "Grecia", 0xFF7DA46C, false, true},
};

// A note's face, drawn: its colour, a frame, guilloche bands, a portrait
// oval and its denomination, so that the grid looks like a real collection.
QImage notePicture(const Note &note, int index)
{
    QImage image(960, 480, QImage::Format_RGB32);
    const QColor base = QColor::fromRgb(note.colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient paper(0, 0, 960, 480);
    paper.setColorAt(0, base.lighter(165));
    paper.setColorAt(1, base.lighter(125));
    // Covers the whole image, whose pixels are undefined until now.
    p.fillRect(image.rect(), paper);
    p.setPen(QPen(base.darker(140), 10));
    p.drawRect(image.rect().adjusted(18, 18, -18, -18));
    p.setPen(QPen(base.darker(120), 1.2));
    // Fourteen curves, each shifted a little in phase. The product of sine and cosine stays within
    // 1, so y stays between 370 and 430, below the oval that ends near 360. The index shifts the
    // phase too, so cards differ.
    for (int k = 0; k < 14; ++k) {
        QPainterPath wave;
        for (int x = 40; x <= 920; x += 4) {
            const double y = 400 + 30 * std::sin(x / 23.0 + k * 0.45 + index) * std::cos(x / 71.0 - k * 0.2);
            // The first point starts the path; without moveTo the curve would begin with a line
            // from the origin.
            x == 40 ? wave.moveTo(x, y) : wave.lineTo(x, y);
        }
        p.drawPath(wave);
    }
    // The brush is set only after the waves are drawn: drawPath() fills with the current brush,
    // and the open curves would turn into solid shapes.
    p.setBrush(base.lighter(110));
    p.setPen(QPen(base.darker(150), 3));
    p.drawEllipse(QRect(600, 70, 250, 290));
    p.setPen(base.darker(220));
    QFont font(QStringLiteral("DejaVu Serif"), 46, QFont::Bold);
    p.setFont(font);
    // Keeps the first two words, so "1000 Lire Verdi" prints as "1000 Lire".
    p.drawText(QRect(60, 60, 520, 140), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(note.denomination).section(QLatin1Char(' '), 0, 1));
    font.setPointSize(26);
    // The painter holds its own copy of the font, so the smaller size takes effect only when the
    // font is set again.
    p.setFont(font);
    p.drawText(QRect(60, 200, 520, 80), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(note.country));
    p.drawText(QRect(60, 280, 520, 60), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(note.year));
    return image;
}

// Writes the records back to back, in the order of Notes, and saves the photos under the matching
// card numbers. It returns false at the first failure. The file is closed on return, so its data
// is out before the gallery opens it.
bool writeSample(const QString &programFolder, const QString &archive)
{
    QFile file(archive);
    // The photo folder is made first because saving an image does not create missing folders.
    if (!file.open(QIODevice::WriteOnly) || !QDir().mkpath(CardPhotos::folder(programFolder)))
        return false;
    int number = 0;
    for (const Note &note : Notes) {
        ++number;
        TScheda card;
        card.setText(TScheda::Denominazione, QString::fromUtf8(note.denomination));
        card.setText(TScheda::Anno, QString::fromLatin1(note.year));
        card.setText(TScheda::Paese, QString::fromUtf8(note.country));
        card.setForSale(note.forSale);
        // A record of any other length would shift the start of those after it, so a short write
        // ends the run.
        if (file.write(card.bytes()) != TScheda::RecordSize)
            return false;
        if (note.photographed
            && !notePicture(note, number)
                    .save(CardPhotos::frontPath(programFolder, QStringLiteral("Europa"), QString::number(number)),
                          "JPG", 92))
            return false;
    }
    return true;
}

// The editor as the gallery sees it, showing the second card.
class SampleEditor final : public CardOnScreen {
public:
    explicit SampleEditor(QString archive) : m_archive(std::move(archive)) {}
    QString archivePath() const override { return m_archive; }
    // The same name as in the photo paths of writeSample() and in the archive's file name; the
    // three have to change together.
    QString archiveName() const override { return QStringLiteral("Europa"); }
    QString cardNumber() const override { return QStringLiteral("2"); }
    QString fieldText(TScheda::Field) const override { return {}; }
    QImage photo(PhotoSide) const override { return {}; }
    // Changes asked for by the gallery are dropped, so the editor stays on its card.
    void setPhoto(PhotoSide, const QImage &) override {}
    void showRecord(const TScheda &, qint64) override {}
    // The callback is not kept, since the card number here never changes.
    void watchCardNumber(QObject *, std::function<void()>) override {}

private:
    QString m_archive;
};

}  // namespace

int main(int argc, char *argv[])
{
    // The thumbnails go to a cache of the tool's own, never the user's.
    QTemporaryDir cache;
    // Set before the application exists, so that cache paths looked up later already lead to the
    // temporary folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QApplication app(argc, argv);
    ProcessFormats::apply();
    // Checked after QApplication is made, which takes the options it knows, such as -platform, out
    // of argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: nmt_gallery_screenshot <output file>\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString programFolder = folder.path() + QLatin1Char('/');
    const QString archive = folder.filePath(QStringLiteral("Europa.nmt"));
    if (!writeSample(programFolder, archive))
        return 1;
    MessageDialogs dialogs;
    const AppContext context{programFolder, &dialogs, nullptr};
    SampleEditor editor(archive);
    frmGalleria window(context, editor);
    // "1200x800" splits into two parts and gives 1200 by 800; without the argument, or with
    // another number of parts, the window is 1000 by 680.
    const QStringList size = argc > 2 ? QString::fromLatin1(argv[2]).split(QLatin1Char('x')) : QStringList();
    window.resize(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(1000, 680));
    window.show();
    window.showCards();
    // Every thumbnail in before the picture is taken.
    QElapsedTimer waited;
    waited.start();
    const auto view = window.findChild<QListView *>(QStringLiteral("lstGalleria"));
    // A negative status marks a photo still on its way. One such row is enough to keep waiting,
    // while a list without rows counts as complete.
    const auto arrived = [&] {
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            if (view->model()->index(row, 0).data(GalleryModel::PhotoStatusRole).toInt() < 0)
                return false;
        }
        return true;
    };
    // Processing events lets results reach the model and the view. After ten seconds the picture
    // is taken with whatever has arrived.
    while (!arrived() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more round, so that updates caused by the last arrivals are handled before the grab.
    QApplication::processEvents();
    // The format follows from the suffix of the output file's name; a failed save gives exit code
    // 1.
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
