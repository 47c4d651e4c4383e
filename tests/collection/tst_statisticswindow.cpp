/*
 * Drives the statistics window through real widgets and compares what it shows and saves with
 * expected texts, bar lists and files. A typical test writes an archive of cards into a temporary
 * folder, opens the window on it, then reads labels and charts by object name or clicks a save
 * button. Dialogs are scripted: a test queues the expected file choices, questions and notices
 * before the step that raises them. The folder, the script and the context are renewed before each
 * test row, so archives and saved pictures never carry over.
 */
#include "collection/BarChart.h"
#include "collection/frmStatistiche.h"
#include "storage/ProcessFormats.h"
#include "storage/TArchivio.h"
#include "support/ScriptedDialogs.h"
#include "support/StatsFixture.h"
#include "support/TestFiles.h"
#include "ui/AppContext.h"

#include <QAbstractBarSeries>
#include <QAbstractButton>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using StatsFixture::card;

namespace {
// The bars of a chart as "label=count", in reading order (top to bottom, left to right).
QStringList bars(const QWidget &window, const char *chart)
{
    // Expects one series holding at least one bar set, since the first set is read unchecked
    // below. An empty chart still passes this test and gives an empty list, which emptyArchive()
    // tells apart from the "no chart" result.
    const auto *view = window.findChild<QChartView *>(QLatin1String(chart));
    if (!view || view->chart()->series().size() != 1)
        return {QStringLiteral("no chart")};
    const auto *series = static_cast<QAbstractBarSeries *>(view->chart()->series().first());
    const auto axes = view->chart()->axes();
    QStringList names;
    for (QAbstractAxis *axis : axes) {
        if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
            names = categories->categories();
    }
    // Counts and names are paired by index. value() gives an empty string past the end, so a bar
    // without a category shows as "=5" rather than crashing. arg() prints the count with six
    // significant digits: 1001 stays "1001", but a million would come out as "1e+06".
    const QBarSet *set = series->barSets().first();
    QStringList shown;
    for (int i = 0; i < set->count(); ++i)
        shown << QStringLiteral("%1=%2").arg(names.value(i)).arg(set->at(i));
    // A horizontal bar chart draws its first category at the bottom, so the list is turned round
    // to start with the top bar.
    if (series->type() == QAbstractSeries::SeriesTypeHorizontalBar)
        std::reverse(shown.begin(), shown.end());
    return shown;
}

// A missing label yields a text that no expected value matches, so the comparison fails with a
// readable message instead of dereferencing null.
QString text(const QWidget &window, const char *label)
{
    const auto *l = window.findChild<QLabel *>(QLatin1String(label));
    return l ? l->text() : QStringLiteral("no label");
}

// The whole notice is compared, line breaks included, so this must match the window's wording
// exactly. %1 takes the bare file name; arg() returns a filled copy and leaves this template
// unchanged.
const QString SaveFailure = QString::fromUtf8(
    "Attenzione: non è stato possibile salvare l'immagine nel file \"%1\".\r\n\r\n"
    "Accertarsi di possedere i privilegi di scrittura nella cartella scelta e che il disco non sia pieno.");
}  // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data supplies the rows
// for the slot of the same name, and init() and cleanup() surround every row rather than every
// function.
class tst_StatisticsWindow : public QObject {
    Q_OBJECT
private slots:
    // Called once before the first init(), so it has taken effect by the time any window is built.
    void initTestCase() { ProcessFormats::apply(); }
    void init();
    void cleanup();

    void showsTheFigures();
    void emptyArchive();
    void labelsStandWhole_data();
    void labelsStandWhole();
    void groupReadingLikeAnotherKeepsItsBar();
    void unreachableArchiveClosesWithTheMessage();
    void savesEachChartAsPng_data();
    void savesEachChartAsPng();
    void replacesOnlyAfterYes_data();
    void replacesOnlyAfterYes();
    void failedSaveIsReported_data();
    void failedSaveIsReported();

private:
    QString archivePath() const { return m_dir->filePath(QStringLiteral("Europa.nmt")); }
    QString outPath(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<frmStatistiche> openWindow();
    void click(QWidget &window, const char *button);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared before m_context, which keeps a pointer to it, so it is destroyed after the
    // context.
    ScriptedDialogs m_dialogs;
    AppContext m_context;
};

// Assigning the new folder deletes the previous one with its contents. That is possible because
// windows are local to their tests and are gone by now. The context is rebuilt because its path
// must follow the new folder; it ends in a slash, unlike QTemporaryDir::path().
void tst_StatisticsWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs.reset();
    m_context = AppContext{m_dir->path() + QLatin1Char('/'), &m_dialogs, nullptr};
}

void tst_StatisticsWindow::cleanup()
{
    // Checked here rather than in the tests, so that even a test which expects no dialog has its
    // script verified.
    VERIFY_DIALOGS(m_dialogs);
}

// Any archive the test needs must be written before this call. The window is shown because
// isVisible() on a child is false while its window is hidden, which would make the visibility
// checks meaningless.
std::unique_ptr<frmStatistiche> tst_StatisticsWindow::openWindow()
{
    auto window = std::make_unique<frmStatistiche>(m_context, archivePath(), QStringLiteral("Europa"));
    window->show();
    return window;
}

// click() runs the button's handler before returning, dialogs included, so their answers must be
// queued beforehand. A missing button marks the test as failed but returns only from this helper;
// the calling test carries on.
void tst_StatisticsWindow::click(QWidget &window, const char *button)
{
    auto *b = window.findChild<QAbstractButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

// Expected figures, worked out: 250 of the 1000 equal cards are for sale, plus the SPL one, giving
// 251. The total is 1000 x 1,25 + 12,50 = 1.262,50 and the part for sale 250 x 1,25 + 12,50 =
// 325,00. "1.250,00", with its thousands dot, counts as unreadable and adds nothing, like the
// empty value.
void tst_StatisticsWindow::showsTheFigures()
{
    QList<TScheda> cards;
    for (int i = 0; i < 1000; ++i)
        cards << card(QStringLiteral("Italia"), QStringLiteral("1969"), QStringLiteral("1,25"), QStringLiteral("FDS"),
                      i % 4 == 0);
    cards << card(QStringLiteral("ITALIA"), QStringLiteral("1975"), QStringLiteral("0012,5"), QStringLiteral("SPL"),
                  true)
          << card(QStringLiteral("Francia"), QStringLiteral("1901"), QStringLiteral("1.250,00"), QStringLiteral("BB"))
          << card(QStringLiteral("Francia"), QString(), QString(), QStringLiteral("BB"));
    QVERIFY(StatsFixture::writeArchive(archivePath(), cards));

    const auto window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral(" Statistiche - Europa"));
    QCOMPARE(text(*window, "lblSchede"), QStringLiteral("1.003"));
    QCOMPARE(text(*window, "lblInVendita"), QStringLiteral("251"));
    QCOMPARE(text(*window, "lblValoreTotale"), QString::fromUtf8("€ 1.262,50"));
    QCOMPARE(text(*window, "lblValoreInVendita"), QString::fromUtf8("€ 325,00"));
    QVERIFY(window->findChild<QLabel *>(QStringLiteral("lblSenzaValore"))->isVisible());
    QCOMPARE(text(*window, "lblSenzaValore"),
             QStringLiteral("Valori stimati vuoti: 1; non leggibili come numero: 1. Nei totali contano come 0,00."));
    // "ITALIA" joins "Italia", so case does not split a country. Countries and states run from the
    // largest count down, while decades run in time order with the undated cards last.
    QCOMPARE(bars(*window, "chtPaesi"), (QStringList{QStringLiteral("Italia=1001"), QStringLiteral("Francia=2")}));
    QCOMPARE(bars(*window, "chtDecenni"),
             (QStringList{QStringLiteral("1900-1909=1"), QStringLiteral("1960-1969=1000"),
                          QStringLiteral("1970-1979=1"), QStringLiteral("Sconosciuto=1")}));
    QCOMPARE(bars(*window, "chtStati"),
             (QStringList{QStringLiteral("FDS=1000"), QStringLiteral("BB=2"), QStringLiteral("SPL=1")}));
}

// No archive is written first: opening the window must create the file and show zeros.
void tst_StatisticsWindow::emptyArchive()
{
    const auto window = openWindow();
    QVERIFY(QFile::exists(archivePath()));
    QCOMPARE(text(*window, "lblSchede"), QStringLiteral("0"));
    QCOMPARE(text(*window, "lblInVendita"), QStringLiteral("0"));
    QCOMPARE(text(*window, "lblValoreTotale"), QString::fromUtf8("€ 0,00"));
    QCOMPARE(text(*window, "lblValoreInVendita"), QString::fromUtf8("€ 0,00"));
    QVERIFY(!window->findChild<QLabel *>(QStringLiteral("lblSenzaValore"))->isVisible());
    // A sentence in place of bare axes.
    QVERIFY(window->findChild<QLabel *>(QStringLiteral("lblNessunaScheda"))->isVisible());
    QCOMPARE(text(*window, "lblNessunaScheda"), QStringLiteral("Nessuna scheda in archivio."));
    for (const char *chart : {"chtPaesi", "chtDecenni", "chtStati"}) {
        QVERIFY(!window->findChild<QWidget *>(QLatin1String(chart))->isVisible());
        QCOMPARE(bars(*window, chart), QStringList());
    }
}

void tst_StatisticsWindow::labelsStandWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("largest window") << QSize(1180, 780);
    QTest::newRow("1024 x 768 screen") << QSize(984, 668);
}

// At the sizes the window opens at, no label is cut or left out; where one
// is shortened, its bar's description still gives it whole.
void tst_StatisticsWindow::labelsStandWhole()
{
    QFETCH(QSize, size);
    const QStringList countries{QStringLiteral("Italia"),
                                QStringLiteral("Regno d'Italia"),
                                QStringLiteral("Francia"),
                                QStringLiteral("Germania"),
                                QStringLiteral("Svizzera"),
                                QString::fromUtf8("Città del Vaticano"),
                                QStringLiteral("San Marino"),
                                QStringLiteral("Austria"),
                                QStringLiteral("Spagna"),
                                QStringLiteral("Regno Unito"),
                                QStringLiteral("Stati Uniti d'America"),
                                QStringLiteral("Grecia"),
                                QStringLiteral("Jugoslavia"),
                                QStringLiteral("Albania"),
                                QStringLiteral("Somalia italiana"),
                                QStringLiteral("Eritrea")};
    const QStringList states{QStringLiteral("Fior di stampa (FDS)"), QStringLiteral("Quasi fior di stampa (qFDS)"),
                             QStringLiteral("Splendido (SPL)"),      QStringLiteral("Bellissimo (BB)"),
                             QStringLiteral("Molto bello (MB)"),     QStringLiteral("Bello (B)")};
    QList<TScheda> cards;
    // 240 cards spread evenly: 15 for each of 16 countries, 40 for each of 6 states and 16 for
    // each of 15 decade groups. The years run from 1870 to 2000 in tens, and every fifteenth card
    // has none, which adds the "Sconosciuto" group.
    for (int i = 0; i < 15 * 16; ++i)
        cards << card(countries[i % countries.size()], i % 15 == 14 ? QString() : QString::number(1870 + 10 * (i % 15)),
                      QStringLiteral("1"), states[i % states.size()]);
    QVERIFY(StatsFixture::writeArchive(archivePath(), cards));

    const auto window = openWindow();
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (const char *name : {"chtPaesi", "chtDecenni", "chtStati"}) {
        const auto *view = window->findChild<QChartView *>(QLatin1String(name));
        // The chart is laid out as events are processed, so the plot area is polled instead of
        // read once.
        QTRY_VERIFY(view->chart()->plotArea().isValid());
        QStringList categories;
        for (QAbstractAxis *axis : view->chart()->axes()) {
            if (auto *names = qobject_cast<QBarCategoryAxis *>(axis))
                categories = names->categories();
        }
        // Six is the number of states, the smallest group count here. It also keeps an empty
        // category list from passing the label check below.
        QVERIFY(categories.size() >= 6);
        QStringList missing = categories;
        // The lambda is called afresh at each poll, for up to two seconds, and starts again from
        // the full list. It writes to the outer variable so that the failure message can name the
        // labels still lacking.
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                missing = categories;
                for (const QGraphicsItem *item : view->scene()->items()) {
                    // The cast gives null for items other than text items. Hidden labels are not
                    // counted, so one the axis leaves out stays in the missing list.
                    const auto *label = qgraphicsitem_cast<const QGraphicsTextItem *>(item);
                    if (label && label->isVisible())
                        missing.removeOne(label->toPlainText());
                }
                return missing.isEmpty();
            }(),
            qPrintable(QStringLiteral("%1 at %2 x %3 lacks %4")
                           .arg(QLatin1String(name))
                           .arg(size.width())
                           .arg(size.height())
                           .arg(missing.join(QStringLiteral(", ")))),
            2000);
        // Each bar reads as its group, whole or in the short form, as the description gives it.
        QStringList forms;
        // The description reads like "1870-1879: 16 schede; 1880-1889: 16 schede"; the part before
        // the colon is the full group name.
        for (const QString &bar : view->accessibleDescription().split(QStringLiteral("; "))) {
            const QString group = bar.section(QStringLiteral(": "), 0, 0);
            forms << group << BarChart::shortLabel(group);
        }
        for (const QString &category : categories)
            QVERIFY2(forms.contains(category), qPrintable(category));
    }
    const QString decades = window->findChild<QChartView *>(QStringLiteral("chtDecenni"))->accessibleDescription();
    QVERIFY2(decades.startsWith(QStringLiteral("1870-1879: 16 schede; 1880-1889: 16 schede")), qPrintable(decades));
    QVERIFY2(decades.endsWith(QStringLiteral("Sconosciuto: 16 schede")), qPrintable(decades));
}

// Seventeen countries: "Altri" with 5 cards, then "Paese 01" to "Paese 16". The first fifteen
// places go to "Altri" and "Paese 01" to "Paese 14", so "Paese 15" and "Paese 16" make up the sum
// bar of 2, also called "Altri".
void tst_StatisticsWindow::groupReadingLikeAnotherKeepsItsBar()
{
    // A country typed "Altri" with most cards, and sixteen more with one each.
    QList<TScheda> cards;
    for (int i = 0; i < 5; ++i)
        cards << card(QStringLiteral("Altri"), QStringLiteral("1990"), QStringLiteral("1"), QStringLiteral("FDS"));
    for (int k = 1; k <= 16; ++k)
        cards << card(QStringLiteral("Paese %1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("1990"),
                      QStringLiteral("1"), QStringLiteral("FDS"));
    QVERIFY(StatsFixture::writeArchive(archivePath(), cards));

    const auto window = openWindow();
    QStringList shown = bars(*window, "chtPaesi");
    // Each bar keeps a name of its own, which reads the same.
    for (QString &bar : shown)
        bar.remove(QChar(0x200B));
    QCOMPARE(shown.size(), 16);
    QCOMPARE(shown.first(), QStringLiteral("Altri=5"));
    QCOMPARE(shown[14], QStringLiteral("Paese 14=1"));
    // The two countries past the fifteenth, summed under their own bar.
    QCOMPARE(shown.last(), QStringLiteral("Altri=2"));
}

void tst_StatisticsWindow::unreachableArchiveClosesWithTheMessage()
{
    // A folder under the archive's own name cannot be opened as a file, which brings about the
    // access error.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Europa.nmt")));
    m_dialogs.expectNotice(Dialogs::Icon::Error, ArchiveAccessError::message());
    frmStatistiche window(m_context, archivePath(), QStringLiteral("Europa"));
    // If the window stays open, exec() returns 42 and the comparison fails. The window is also the
    // timer's context, so the timer lapses when the window is destroyed.
    QTimer::singleShot(10000, &window, [&window] { window.done(42); });  // never hangs the test
    QCOMPARE(window.exec(), int(QDialog::Rejected));
}

void tst_StatisticsWindow::savesEachChartAsPng_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("offered");
    QTest::newRow("countries") << "btnSalvaPaesi"
                               << "chtPaesi"
                               << "Schede per paese.png";
    QTest::newRow("decades") << "btnSalvaDecenni"
                             << "chtDecenni"
                             << "Schede per decennio.png";
    QTest::newRow("states") << "btnSalvaStati"
                            << "chtStati"
                            << "Schede per stato di conservazione.png";
}

void tst_StatisticsWindow::savesEachChartAsPng()
{
    QFETCH(QString, button);
    QFETCH(QString, chart);
    QFETCH(QString, offered);
    QVERIFY(StatsFixture::writeArchive(archivePath(), {card(QStringLiteral("Italia"), QStringLiteral("1969"),
                                                            QStringLiteral("5"), QStringLiteral("FDS"))}));
    const auto window = openWindow();

    const QString path = outPath(QStringLiteral("grafico.png"));
    m_dialogs.expectSaveFile(path);
    // The temporary byte array lives until the end of this statement, which covers the whole
    // click.
    click(*window, button.toLatin1().constData());

    QCOMPARE(m_dialogs.fileDialogs().last().offered, offered);
    QCOMPARE(m_dialogs.fileDialogs().last().filter, QStringLiteral("Immagine Png (*.png)"));
    QImageReader reader(path);
    // The format must be asked for before read(): once the image has been read, format() returns
    // an empty array.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage saved = reader.read();
    QVERIFY2(!saved.isNull(), qPrintable(reader.errorString()));
    const QWidget *view = window->findChild<QWidget *>(chart);
    // The picture is in device pixels: at a ratio of 2, a 400 x 300 view gives 800 x 600.
    QCOMPARE(saved.size(), view->size() * view->devicePixelRatioF());
    // The chart is drawn, not an empty picture: its bar is steel blue.
    bool steelBlue = false;
    // Every second pixel in both directions is enough to hit a filled bar, and the search stops at
    // the first exact match.
    for (int y = 0; y < saved.height() && !steelBlue; y += 2) {
        for (int x = 0; x < saved.width() && !steelBlue; x += 2)
            steelBlue = saved.pixelColor(x, y) == QColor(0x46, 0x82, 0xB4);
    }
    QVERIFY(steelBlue);
}

void tst_StatisticsWindow::replacesOnlyAfterYes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes replaces") << true;
    QTest::newRow("no keeps the file") << false;
}

// The archive is empty here, so the chart is hidden, yet saving it must still produce a PNG. The
// old content is plain text, which cannot be mistaken for a picture.
void tst_StatisticsWindow::replacesOnlyAfterYes()
{
    QFETCH(bool, yes);
    const auto window = openWindow();
    const QString path = outPath(QStringLiteral("grafico.png"));
    TestFiles::write(path, "older");
    m_dialogs.expectSaveFile(path).expectQuestion(
        QString::fromUtf8("Il file \"grafico.png\" esiste già.\r\n\r\nSi vuole sostituirlo?"), yes);
    click(*window, "btnSalvaPaesi");
    if (yes)
        QCOMPARE(QImageReader(path).format(), QByteArray("png"));
    else
        QCOMPARE(TestFiles::read(path), QByteArray("older"));
}

void tst_StatisticsWindow::failedSaveIsReported_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("link to another file") << "link";
}

void tst_StatisticsWindow::failedSaveIsReported()
{
    QFETCH(QString, where);
    const auto window = openWindow();
    const QString target = outPath(QStringLiteral("altro.png"));
    // The folder "cartella" is never created, so writing must fail. As no file exists at that
    // path, no question about replacing it is expected.
    QString path = outPath(QStringLiteral("cartella/grafico.png"));
    if (where == QLatin1String("link")) {
        TestFiles::write(target, "kept");
        path = outPath(QStringLiteral("grafico.png"));
        QVERIFY(QFile::link(target, path));
        // The link names a file that exists: the user agrees to replace it.
        m_dialogs.expectSaveFile(path).expectQuestion(
            QString::fromUtf8("Il file \"grafico.png\" esiste già.\r\n\r\nSi vuole sostituirlo?"), true);
    } else {
        m_dialogs.expectSaveFile(path);
    }
    m_dialogs.expectNotice(Dialogs::Icon::Error, SaveFailure.arg(QStringLiteral("grafico.png")));
    click(*window, "btnSalvaDecenni");
    // For the link, the file it points to must keep its content, so the save may not write through
    // the link. For the missing folder, nothing may appear at the path.
    if (where == QLatin1String("link"))
        QCOMPARE(TestFiles::read(target), QByteArray("kept"));
    else
        QVERIFY(!QFile::exists(path));
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(tst_StatisticsWindow)
#include "tst_statisticswindow.moc"
