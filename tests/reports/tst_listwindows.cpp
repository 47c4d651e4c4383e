/*
 * Drives two list windows, one of cards for sale and one that searches the archive by criteria,
 * the way a user would: the tests write an archive to a temporary folder, open a window, click or
 * type, then read back the list, the editor, the dialogs or a PDF. Every test runs between init,
 * which builds a blank editor on an empty folder, and cleanup, which checks the scripted dialogs.
 * Cards must be written before the for-sale window opens or the search is run. Expected dialogs
 * must be queued before the click that raises them, because a click returns after its handler has
 * finished.
 */
#include "CatalogueOptions.h"
#include "PdfText.h"
#include "editor/frmCartoline.h"
#include "reportcore/CardSummary.h"
#include "reports/SummaryListPanel.h"
#include "reports/frmInVendita.h"
#include "reports/frmTrovaCartoline.h"
#include "storage/CardPhotos.h"
#include "storage/Cp1252.h"
#include "storage/TArchivio.h"
#include "support/ReportsFixture.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace ReportsFixture;

using Criteria = QList<std::pair<const char *, QString>>;

namespace {

const QString ArchiveName = QStringLiteral("Europa");
const QString EmptyListMessage = QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce.");
// The windows' clock: a print carries this moment, not the computer's.
const QDateTime PrintedAt(QDate(2031, 11, 28), QTime(21, 47, 3));

// In list order; "lire" occurs in rows 0, 2 and 4, "marchi" only in row 3.
QList<TScheda> forSaleCards()
{
    // The cards are written out of order so that the rows prove the sorting. "Scartata" keeps the
    // flag that named gives by default, which the for-sale window leaves out, so seven cards make
    // six rows.
    return {named("500 lire", true),  named("È nuova", true),   named("10 Lire", true),    named("Scartata"),
            named("50 Marchi", true), named("1000 LIRE", true), named("100 Franchi", true)};
}

QListView *listOf(QWidget &w)
{
    return w.findChild<QListView *>(QStringLiteral("lstRecords"));
}

// Gives -1 when nothing is selected, which lets a test tell "no selection" from row 0.
int selectedRow(QWidget &w)
{
    const QModelIndexList rows = listOf(w)->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The point is in viewport coordinates and depends on the view's layout, so tests that click on
// rows wait for the window to be exposed first.
QPoint rowCentre(QWidget &w, int row)
{
    QListView *view = listOf(w);
    return view->visualRect(view->model()->index(row, 0)).center();
}

// An item view takes its mouse events on the viewport, so the click goes there and not to the view
// itself.
void clickRow(QWidget &w, int row)
{
    QTest::mouseClick(listOf(w)->viewport(), Qt::LeftButton, {}, rowCentre(w, row));
}

void doubleClickRow(QWidget &w, int row)
{
    QTest::mouseDClick(listOf(w)->viewport(), Qt::LeftButton, {}, rowCentre(w, row));
}

// Replaces the whole find text and then clicks, so pressing twice with the same text is a "find
// next" and pressing with another text is a new find.
void pressTrova(QWidget &w, const QString &text)
{
    w.findChild<QLineEdit *>(QStringLiteral("txtTrova"))->setText(text);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnTrova")), Qt::LeftButton);
}

// Reads the model from top to bottom, so comparing the result checks the order of the lines as
// well as their content.
QStringList listedLines(QWidget &w)
{
    QStringList lines;
    QAbstractItemModel *model = listOf(w)->model();
    for (int i = 0; i < model->rowCount(); ++i)
        lines << model->index(i, 0).data().toString();
    return lines;
}

}  // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// _data table, so rows share no files, editor or queued dialogs.
class tst_ListWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void forSaleListsEveryCardNotMarkedNoInOrder();
    void forSaleArchiveFailureEndsSilently();

    void find_data();
    void find();
    void findOnEmptyListShowsMessage();
    void enterInFindEditMovesToTrova();

    void recallWritesTheCardIntoTheEditor();
    void recallFlag_data();
    void recallFlag();
    void recallLoadsPhotosOrPlaceholders();
    void recallOfEqualLinesLoadsTheLaterCard();
    void enterOnTheListRecalls();
    void recallWithoutEditorCallerTagLoadsNothing();
    void doubleClickOnEmptyListClosesTheWindow();
    void recallArchiveFailureClosesSilently();

    void searchStartsOnCriteria();
    void search_data();
    void search();
    void searchCreatesMissingArchive();
    void searchArchiveFailureShowsPlainBox();
    void criteriaEnterRingAndHighlight();
    void waitLabelShownWhenCercaIsPressed();
    void closingEmptiesTheList();
    void printGoesThroughThePrintDialog_data();
    void printGoesThroughThePrintDialog();
    void cancelledPrintDialogPrintsNothing();
    void printFailureShowsItsOwnText();
    void catalogueOfTheListedCards_data();
    void catalogueOfTheListedCards();
    void catalogueOfAnEmptyListShowsMessage();
    void cancelledCatalogueWritesNothing_data();
    void cancelledCatalogueWritesNothing();

private:
    // QVERIFY returns from the function it stands in, so a failed write is recorded here but the
    // calling test goes on to its next statement.
    void writeCards(const QList<TScheda> &cards) { QVERIFY(writeArchive(m_archive, cards)); }
    std::unique_ptr<frmInVendita> openForSale();
    // With the default tag a double click loads the card into the editor;
    // recallWithoutEditorCallerTagLoadsNothing passes another tag to get the opposite.
    std::unique_ptr<frmTrovaCartoline> openSearch(const QString &tag = QStringLiteral("cartoline"));
    void runSearch(frmTrovaCartoline &w, const Criteria &criteria = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    // The context holds a plain pointer to this object, so it has to outlive the windows and the
    // editor that show dialogs through the context.
    ScriptedDialogs m_dialogs;
    AppContext m_context;
    // The windows are given this editor and write recalled cards into it. Tests keep their windows
    // in local variables, so these are destroyed before cleanup resets the editor.
    std::unique_ptr<frmCartoline> m_editor;
    QString m_archive;
    // The pictures a cleared editor shows, kept so that a recall without photos can be compared
    // with them.
    QImage m_placeholderFront;
    QImage m_placeholderBack;
};

// The context is filled in before the editor is built from it, and the archive is set before the
// editor is cleared. No archive file exists yet: a test that needs cards calls writeCards.
void tst_ListWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs.reset();
    // QTemporaryDir::path() has no trailing slash, so one is added here.
    m_context.programFolder = m_dir->path() + QLatin1Char('/');
    m_context.dialogs = &m_dialogs;
    m_context.clock = [] { return PrintedAt; };
    m_archive = m_context.path(ArchiveName + QStringLiteral(".nmt"));
    m_editor = std::make_unique<frmCartoline>(m_context);
    m_editor->setArchive(m_archive, ArchiveName);
    m_editor->ClearEditor();
    // Taken straight after ClearEditor, before any card has been loaded, so these are the
    // placeholders and not photos.
    m_placeholderFront = m_editor->photo(frmCartoline::PhotoSide::Front);
    m_placeholderBack = m_editor->photo(frmCartoline::PhotoSide::Back);
}

// Tests such as findOnEmptyListShowsMessage only queue the message they expect and leave its
// checking to this function. The editor is released before the folder that holds its archive.
void tst_ListWindows::cleanup()
{
    VERIFY_DIALOGS(m_dialogs);
    m_editor.reset();
    m_dir.reset();
}

// The list is already filled when this returns: forSaleListsEveryCardNotMarkedNoInOrder reads it
// without waiting for events.
std::unique_ptr<frmInVendita> tst_ListWindows::openForSale()
{
    auto w = std::make_unique<frmInVendita>(m_context, *m_editor, m_editor.get());
    w->show();
    return w;
}

// The tag is set before the window is shown. Unlike the for-sale window, this one opens on its
// criteria, and the list stays empty until runSearch presses "Cerca".
std::unique_ptr<frmTrovaCartoline> tst_ListWindows::openSearch(const QString &tag)
{
    auto w = std::make_unique<frmTrovaCartoline>(m_context, *m_editor, m_editor.get());
    w->setCallerTag(tag);
    w->show();
    return w;
}

// Each criterion pairs the object name of an edit with its text. Edits that are not named are left
// alone, so a second run in the same window does not clear what the first one typed.
void tst_ListWindows::runSearch(frmTrovaCartoline &w, const Criteria &criteria)
{
    for (const auto &[name, text] : criteria)
        w.findChild<QLineEdit *>(QLatin1String(name))->setText(text);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnCerca")), Qt::LeftButton);
}

// ---- the for-sale list ----

void tst_ListWindows::forSaleListsEveryCardNotMarkedNoInOrder()
{
    // Only the exact text "No" keeps a card out. An empty flag and a lower-case "no" both count as
    // for sale, so four of these five cards are listed.
    writeCards({named("500 Lire", true), withFlag(named("Senza flag"), ""), named("Non in vendita"),
                withFlag(named("Minuscolo"), "no"), named("10 Lire", true)});
    auto w = openForSale();
    QCOMPARE(w->windowTitle(), QStringLiteral(" Riepilogo banconote in vendita"));
    // The expected lines come from cards with the default flag, although the listed ones carry
    // other flags, so this also shows that the flag does not alter the summary line.
    QStringList expected;
    for (const char *d : {"10 Lire", "500 Lire", "Minuscolo", "Senza flag"})
        expected << CardSummary::line(named(QString::fromUtf8(d)));
    QCOMPARE(listedLines(*w), expected);
    QCOMPARE(selectedRow(*w), -1);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblRigo03"))->text(),
             QStringLiteral("Fare doppio clic sulla voce in elenco per richiamare la scheda"));
    // The count of cards found belongs to the search window; this one must not have the label at
    // all.
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("lblTrovate")));
}

void tst_ListWindows::forSaleArchiveFailureEndsSilently()
{
    // The folder does not exist, so the archive can be neither opened nor created. A missing file
    // in an existing folder is a different case, covered by searchCreatesMissingArchive.
    m_editor->setArchive(m_context.path(QStringLiteral("missing-folder/Europa.nmt")), ArchiveName);
    auto w = openForSale();
    QVERIFY(w->isVisible());
    QCOMPARE(listOf(*w)->model()->rowCount(), 0);
    // The search window shows a message box for the same failure; this window must open empty and
    // say nothing.
    QVERIFY(m_dialogs.shown().isEmpty());
}

// ---- find ----

void tst_ListWindows::find_data()
{
    // Each step is a find text to press "Trova" with, or "#n" for the user
    // selecting row n; after it, the selected row.
    QTest::addColumn<QStringList>("steps");
    // Holds one row number per step, because find reads both lists with the same index.
    QTest::addColumn<QList<int>>("selected");
    // Rows: 0 "10 Lire", 1 "100 Franchi", 2 "1000 LIRE", 3 "50 Marchi", 4 "500 lire", 5 "È nuova".
    QTest::newRow("find, find next, wrap") << QStringList{"lire", "lire", "lire", "lire"} << QList<int>{0, 2, 4, 0};
    // If "LIRE" counted as a changed text, the find would start again and land on row 0; going on
    // to row 2 shows it is taken as the same one.
    QTest::newRow("a-z case change is the same find") << QStringList{"lire", "LIRE"} << QList<int>{0, 2};
    // The second "lire" goes from row 0 to row 2. "marchi" is new, so it starts from the top and
    // finds row 3. "lire" then differs from the text before it and starts from the top again,
    // giving row 0 and not row 4.
    QTest::newRow("changed text starts again from the first line")
        << QStringList{"lire", "lire", "marchi", "lire"} << QList<int>{0, 2, 3, 0};
    // The search resumes from the selection, not from the last match: after row 0 the user picks
    // row 3, and the next "lire" is in row 4. Resuming from the last match would give row 2.
    QTest::newRow("find next goes on after a hand-selected line")
        << QStringList{"lire", "#3", "lire"} << QList<int>{0, 3, 4};
    QTest::newRow("new find tests the first line first") << QStringList{"#4", "10 lire"} << QList<int>{4, 0};
    // Only row 3 holds "marchi", so the second press runs to the end, wraps round and comes back
    // to the line it started from.
    QTest::newRow("match only in the selected line keeps it") << QStringList{"marchi", "marchi"} << QList<int>{3, 3};
    // The text changes to one that no line holds, so the find covers the whole list and row 3,
    // picked by hand, stays selected.
    QTest::newRow("no match keeps the selection") << QStringList{"lire", "#3", "dracme"} << QList<int>{0, 3, 3};
    // No line holds "dracme", yet row 0 ends up selected because nothing was selected before. The
    // previous case shows that an existing selection is kept instead.
    QTest::newRow("first press selects the first line") << QStringList{"dracme"} << QList<int>{0};
    QTest::newRow("empty text changes nothing") << QStringList{"#2", ""} << QList<int>{2, 2};
    QTest::newRow("spaces are part of the text") << QStringList{"0 lire", " 10 lire"} << QList<int>{0, 0};
    QTest::newRow("only A-Z fold: è is not È") << QStringList{"È", "è"} << QList<int>{5, 5};
    // Row 3 is picked first so that landing on row 0 can only come from a match: a failed find
    // would have left row 3 selected.
    QTest::newRow("the euro sign of the value") << QStringList{"#3", "\u20ac 10,00"} << QList<int>{3, 0};
    // Every line holds an "o"; "ő", which the code page lacks, must not turn into one.
    QTest::newRow("character outside the code page") << QStringList{"#3", "ő"} << QList<int>{3, 3};
}

// Plays the steps against a single window, so the remembered find text and the selection carry
// over from one step to the next.
void tst_ListWindows::find()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, selected);
    writeCards(forSaleCards());
    auto w = openForSale();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Confirms the row count that the table's row numbers rely on before any step is played.
    QCOMPARE(listOf(*w)->model()->rowCount(), 6);
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i].startsWith(QLatin1Char('#')))
            clickRow(*w, steps[i].mid(1).toInt());
        else
            pressTrova(*w, steps[i]);
        // Checked after every step, with the step's index and the actual row in the message, since
        // a wrong row would also throw off the steps after it.
        QVERIFY2(selectedRow(*w) == selected[i],
                 qPrintable(QStringLiteral("step %1: row %2").arg(i).arg(selectedRow(*w))));
    }
}

void tst_ListWindows::findOnEmptyListShowsMessage()
{
    // The archive does hold a card, but one marked "No", so it is the list that is empty and not
    // the file.
    writeCards({named("Non in vendita")});
    auto w = openForSale();
    m_dialogs.expectPlain(EmptyListMessage);
    pressTrova(*w, QStringLiteral("lire"));
    QVERIFY(w->isVisible());
}

void tst_ListWindows::enterInFindEditMovesToTrova()
{
    auto w = openForSale();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *txtTrova = w->findChild<QLineEdit *>(QStringLiteral("txtTrova"));
    auto *btnTrova = w->findChild<QPushButton *>(QStringLiteral("btnTrova"));
    QCOMPARE(QApplication::focusWidget(), txtTrova);
    // The list is empty, so a find run by Enter would show its message.
    QTest::keyClick(txtTrova, Qt::Key_Return);
    // The first Enter only moves the focus. The message is queued after this point, so a find run
    // too early would already have been caught by the check on shown dialogs.
    QCOMPARE(QApplication::focusWidget(), btnTrova);
    QVERIFY(m_dialogs.shown().isEmpty());
    m_dialogs.expectPlain(EmptyListMessage);
    QTest::keyClick(btnTrova, Qt::Key_Return);
}

// ---- recall ----

void tst_ListWindows::recallWritesTheCardIntoTheEditor()
{
    // Each field gets its own text, built from the field's name, so a value that lands in the
    // wrong field shows up. The flag, the year and the value keep what named gave them, as do the
    // fields before Fronte.
    TScheda full = named("20 Lire", true);
    for (int f = TScheda::Fronte; f < TScheda::FieldCount; ++f) {
        if (f != TScheda::InVendita && f != TScheda::Anno && f != TScheda::Valore)
            full.setText(TScheda::Field(f),
                         QStringLiteral("%1 di prova è").arg(QLatin1String(TScheda::Fields[f].name)));
    }
    // The full card is second both in the file and in the sorted list, so row 1 must come back as
    // card number 2.
    writeCards({named("10 Lire", true), full, named("50 Lire", true)});
    auto w = openForSale();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(listOf(*w)->model()->index(1, 0).data().toString(), CardSummary::line(full));

    doubleClickRow(*w, 1);
    QVERIFY(!w->isVisible());
    // The for-sale flag is a tick in the editor and not a text, so it is left out here and checked
    // through forSale().
    for (int f = 0; f < TScheda::FieldCount; ++f) {
        if (f != TScheda::InVendita)
            QCOMPARE(m_editor->fieldText(TScheda::Field(f)), full.text(TScheda::Field(f)));
    }
    QVERIFY(m_editor->forSale());
    QCOMPARE(m_editor->cardNumber(), QStringLiteral("2"));
    QCOMPARE(m_editor->archivePath(), m_archive);
    QCOMPARE(m_editor->archiveName(), ArchiveName);
}

// Only an exact "Sì" or "No" changes the tick. With any other content the tick keeps the state
// left by the card shown before, which is why the table has a "before" column.
void tst_ListWindows::recallFlag_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<bool>("after");
    // The flag is given as the bytes stored in the archive, so the accented letter has to be
    // encoded in the code page.
    QTest::newRow("Sì ticks") << false << Cp1252::encode(u"Sì") << true;
    QTest::newRow("No clears") << true << QByteArray("No") << false;
    QTest::newRow("empty leaves it ticked") << true << QByteArray() << true;
    QTest::newRow("empty leaves it clear") << false << QByteArray() << false;
    QTest::newRow("no leaves it ticked") << true << QByteArray("no") << true;
}

void tst_ListWindows::recallFlag()
{
    QFETCH(bool, before);
    QFETCH(QByteArray, flag);
    QFETCH(bool, after);
    // The search window is used for this test because the for-sale list would leave out the card
    // marked "No".
    writeCards({withFlag(named("10 Lire"), flag)});
    // Puts the tick in its starting state by showing another card, numbered 7. Card number 1
    // afterwards proves that the recall really replaced it.
    m_editor->showRecord(withFlag(named("Prima"), before ? Cp1252::encode(u"Sì") : QByteArray("No")), 7);
    QCOMPARE(m_editor->forSale(), before);

    auto w = openSearch();
    runSearch(*w);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    doubleClickRow(*w, 0);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_editor->fieldText(TScheda::Denominazione), QStringLiteral("10 Lire"));
    QCOMPARE(m_editor->cardNumber(), QStringLiteral("1"));
    QCOMPARE(m_editor->forSale(), after);
}

void tst_ListWindows::recallLoadsPhotosOrPlaceholders()
{
    writeCards({named("Con foto", true), named("Senza retro", true)});
    // Saving an image does not create missing folders, so the photo folder has to be made first.
    QVERIFY(QDir().mkpath(CardPhotos::folder(m_context.programFolder)));
    // The two sides have different sizes, 200 by 100 and 120 by 80, so comparing sizes is enough
    // to notice swapped photos.
    QImage front(200, 100, QImage::Format_RGB32);
    front.fill(Qt::red);
    QImage back(120, 80, QImage::Format_RGB32);
    back.fill(Qt::blue);
    QVERIFY(front.save(CardPhotos::frontPath(m_context.programFolder, ArchiveName, "1")));
    QVERIFY(back.save(CardPhotos::backPath(m_context.programFolder, ArchiveName, "1")));
    QVERIFY(front.save(CardPhotos::frontPath(m_context.programFolder, ArchiveName, "2")));

    auto w = openForSale();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    doubleClickRow(*w, 0);  // "Con foto", card 1
    QCOMPARE(m_editor->cardNumber(), QStringLiteral("1"));
    QCOMPARE(m_editor->photo(frmCartoline::PhotoSide::Front).size(), front.size());
    QCOMPARE(m_editor->photo(frmCartoline::PhotoSide::Back).size(), back.size());

    // A recall closes its window, so the second card needs a new one. The editor is the same and
    // still shows the photos of card 1, which the placeholders must replace.
    w = openForSale();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    doubleClickRow(*w, 1);  // "Senza retro", card 2: both slots fall back
    QCOMPARE(m_editor->cardNumber(), QStringLiteral("2"));
    QCOMPARE(m_editor->photo(frmCartoline::PhotoSide::Front), m_placeholderFront);
    QCOMPARE(m_editor->photo(frmCartoline::PhotoSide::Back), m_placeholderBack);
}

// The list line is all that separates one row from another here. Cards 1 and 3 give the same line,
// and double-clicking the upper of the two rows still loads card 3.
void tst_ListWindows::recallOfEqualLinesLoadsTheLaterCard()
{
    TScheda earlier = named("1000 Lire", true);
    earlier.setText(TScheda::Note, u"la prima");
    TScheda later = named("1000 Lire", true);
    later.setText(TScheda::Note, u"la seconda");
    writeCards({earlier, named("Altra", true), later, named("Ultima", true)});
    auto w = openForSale();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Makes sure the two lines really are equal, with the differing notes not showing in them;
    // otherwise the rest would prove nothing.
    QCOMPARE(listOf(*w)->model()->index(0, 0).data(), listOf(*w)->model()->index(1, 0).data());
    doubleClickRow(*w, 0);
    QCOMPARE(m_editor->cardNumber(), QStringLiteral("3"));
    QCOMPARE(m_editor->fieldText(TScheda::Note), QStringLiteral("la seconda"));
}

void tst_ListWindows::enterOnTheListRecalls()
{
    writeCards({named("10 Lire", true), named("20 Lire", true)});
    auto w = openForSale();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    clickRow(*w, 1);
    // Keys go to the view itself, unlike mouse events, which go to its viewport.
    QTest::keyClick(listOf(*w), Qt::Key_Return);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_editor->cardNumber(), QStringLiteral("2"));
    QCOMPARE(m_editor->fieldText(TScheda::Denominazione), QStringLiteral("20 Lire"));
}

void tst_ListWindows::recallWithoutEditorCallerTagLoadsNothing()
{
    writeCards({named("10 Lire")});
    // With a tag other than the editor's, the double click still closes the window but leaves the
    // editor as ClearEditor left it.
    auto w = openSearch(QStringLiteral("lblMemory"));
    runSearch(*w);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    doubleClickRow(*w, 0);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_editor->cardNumber(), QString());
    QCOMPARE(m_editor->fieldText(TScheda::Denominazione), QString());

    // The tag is read trimmed.
    w = openSearch(QStringLiteral(" cartoline "));
    runSearch(*w);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    doubleClickRow(*w, 0);
    QCOMPARE(m_editor->cardNumber(), QStringLiteral("1"));
}

void tst_ListWindows::doubleClickOnEmptyListClosesTheWindow()
{
    writeCards({named("Non in vendita")});
    m_editor->showRecord(named("Sullo schermo"), 1);
    auto w = openForSale();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // There is no row whose rectangle could be used, so the click goes to a fixed point in the
    // empty viewport.
    QTest::mouseDClick(listOf(*w)->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!w->isVisible());
    // The card that was on screen before must survive, name and number alike.
    QCOMPARE(m_editor->fieldText(TScheda::Denominazione), QStringLiteral("Sullo schermo"));
    QCOMPARE(m_editor->cardNumber(), QStringLiteral("1"));
}

void tst_ListWindows::recallArchiveFailureClosesSilently()
{
    writeCards({named("10 Lire", true)});
    auto w = openForSale();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The archive is changed after the list has been filled. The recall reads the editor's archive
    // again at the double click, so it fails even though the line is still listed.
    m_editor->setArchive(m_context.path(QStringLiteral("missing-folder/Europa.nmt")), ArchiveName);
    doubleClickRow(*w, 0);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_editor->cardNumber(), QString());
    QVERIFY(m_dialogs.shown().isEmpty());
}

// ---- the search window ----

void tst_ListWindows::searchStartsOnCriteria()
{
    auto w = openSearch();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(w->windowTitle(), QStringLiteral(" Trova banconote in archivio"));
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("panAvvio"))->isVisible());
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("panContainer"))->isVisible());
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("lblAttendere"))->isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtDenominazione"));
    // The criteria read their captions beside them; the year's differs from the editor's.
    QStringList captions;
    // The captions are compared in the order in which the edits are found in the panel, which is
    // also the order that Enter follows in criteriaEnterRingAndHighlight.
    for (QLineEdit *edit : w->findChild<QWidget *>(QStringLiteral("panAvvio"))->findChildren<QLineEdit *>()) {
        for (QLabel *label : w->findChildren<QLabel *>()) {
            if (label->buddy() == edit)
                captions << edit->objectName() + QLatin1Char('=') + label->text();
        }
    }
    QCOMPARE(captions, (QStringList{"txtDenominazione=Denominazione banconota:", "txtTipologia=Tipologia:",
                                    "txtPaese=Paese di emissione:", "txtSerie=Serie:", "txtFronte=Descrizione fronte:",
                                    "txtAnno=Anno emissione:", "txtCatalogo=Catalogo:", "txtRetro=Descrizione retro:",
                                    "txtProvenienza=Provenienza:", "txtNote=Note:"}));
}

void tst_ListWindows::search_data()
{
    QTest::addColumn<Criteria>("criteria");
    QTest::addColumn<QStringList>("listed");  // denominations, in list order
    using C = Criteria;
    QTest::newRow("all blank: every card") << C{} << QStringList{"1 Lira", "10 Lire", "100 Dollari", "50 Lire"};
    QTest::newRow("one hit") << C{{"txtDenominazione", "dollari"}} << QStringList{"100 Dollari"};
    // Three spaces count as no criterion. "LIRE" ignores case but must match as a whole, so "1
    // Lira" is not listed.
    QTest::newRow("blank criteria ignored")
        << C{{"txtTipologia", "   "}, {"txtDenominazione", "LIRE"}} << QStringList{"10 Lire", "50 Lire"};
    // The year matches anywhere in its text: 1990 and 1919 begin with "19" and 2019 ends with it,
    // while 1880 does not contain it.
    QTest::newRow("year substring") << C{{"txtAnno", "19"}} << QStringList{"1 Lira", "10 Lire", "100 Dollari"};
    // "1 Lira" has the year 1990, but the leading space is part of the criterion, so nothing is
    // found.
    QTest::newRow("year with leading space") << C{{"txtAnno", " 1990"}} << QStringList{};
    // A card must meet every criterion. "19" leaves out "50 Lire" of 1880, "firma" leaves out "1
    // Lira" and "100 Dollari", and only "10 Lire" remains, which also has "Pick" in its catalogue
    // field.
    QTest::newRow("criteria combine") << C{{"txtAnno", "19"}, {"txtNote", "firma"}, {"txtCatalogo", "pick"}}
                                      << QStringList{"10 Lire"};
    QTest::newRow("every criterion reaches its field")
        << C{{"txtPaese", "ital"},   {"txtSerie", "x"},          {"txtFronte", "volta"},
             {"txtRetro", "aquila"}, {"txtProvenienza", "asta"}, {"txtTipologia", "stato"}}
        << QStringList{"1 Lira"};
}

void tst_ListWindows::search()
{
    QFETCH(Criteria, criteria);
    QFETCH(QStringList, listed);
    writeCards({card({{TScheda::Denominazione, "50 Lire"}, {TScheda::Anno, "1880"}, {TScheda::Note, "firma Carli"}}),
                card({{TScheda::Denominazione, "1 Lira"},
                      {TScheda::Anno, "1990"},
                      {TScheda::Paese, "Italia"},
                      {TScheda::Serie, "X 1"},
                      {TScheda::Fronte, "Volta"},
                      {TScheda::Retro, "Aquila"},
                      {TScheda::Provenienza, "Asta"},
                      {TScheda::Tipologia, "Stato"}}),
                card({{TScheda::Denominazione, "100 Dollari"}, {TScheda::Anno, "2019"}, {TScheda::Catalogo, "Pick 4"}}),
                card({{TScheda::Denominazione, "10 Lire"},
                      {TScheda::Anno, "1919"},
                      {TScheda::Note, "Firma"},
                      {TScheda::Catalogo, "Pick 12"}})});
    auto w = openSearch();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    runSearch(*w, criteria);
    QStringList denominations;
    // The denomination fills the first 28 characters of a summary line, padded with spaces, so
    // cutting and trimming gives it back.
    for (const QString &line : listedLines(*w))
        denominations << line.left(28).trimmed();
    QCOMPARE(denominations, listed);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblTrovate"))->text(),
             QStringLiteral("Il presente riepilogo contiene %1 schede.").arg(listed.size()));
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("panContainer"))->isVisible());
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("panAvvio"))->isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtTrova"));
}

void tst_ListWindows::searchCreatesMissingArchive()
{
    QVERIFY(!QFileInfo::exists(m_archive));
    auto w = openSearch();
    runSearch(*w);
    QVERIFY(QFileInfo::exists(m_archive));
    // The search creates the file with no bytes in it, and an empty file reads as an archive
    // without cards.
    QCOMPARE(QFileInfo(m_archive).size(), 0);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblTrovate"))->text(),
             QStringLiteral("Il presente riepilogo contiene 0 schede."));
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("panContainer"))->isVisible());
}

void tst_ListWindows::searchArchiveFailureShowsPlainBox()
{
    m_editor->setArchive(m_context.path(QStringLiteral("missing-folder/Europa.nmt")), ArchiveName);
    auto w = openSearch();
    m_dialogs.expectPlain(QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                                         "Accertarsi di possedere i privilegi di scrittura nella cartella di "
                                         "installazione del programma."));
    runSearch(*w, {{"txtDenominazione", "lire"}});
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("panAvvio"))->isVisible());
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("panContainer"))->isVisible());

    // "Cerca" can be pressed again once the archive can be reached.
    m_editor->setArchive(m_archive, ArchiveName);
    // The earlier "lire" is still in its edit, since runSearch only writes the fields it is given;
    // "1000 Lire" matches it.
    writeCards({named("1000 Lire")});
    runSearch(*w);
    QCOMPARE(listOf(*w)->model()->rowCount(), 1);
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("panContainer"))->isVisible());
}

void tst_ListWindows::criteriaEnterRingAndHighlight()
{
    auto w = openSearch();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The first edit is repeated at the end so that the last pass checks that Enter in "txtNote"
    // leads back to the start.
    const QList<std::pair<QString, QString>> ring = {
        {"txtDenominazione", "effCampo01"}, {"txtTipologia", "effCampo02"},    {"txtPaese", "effCampo09"},
        {"txtSerie", "effCampo10"},         {"txtFronte", "effCampo05"},       {"txtAnno", "effCampo06"},
        {"txtCatalogo", "effCampo07"},      {"txtRetro", "effCampo08"},        {"txtProvenienza", "effCampo03"},
        {"txtNote", "effCampo04"},          {"txtDenominazione", "effCampo01"}};
    for (int i = 0; i < ring.size(); ++i) {
        QWidget *focused = QApplication::focusWidget();
        QCOMPARE(focused->objectName(), ring[i].first);
        for (QFrame *frame : w->findChildren<QFrame *>(QRegularExpression(QStringLiteral("^effCampo")))) {
            // Checks all the frames on each pass, so the highlight of the edit just left must be
            // gone as well.
            QVERIFY2(frame->isVisible() == (frame->objectName() == ring[i].second),
                     qPrintable(frame->objectName() + " with the focus in " + ring[i].first));
        }
        QTest::keyClick(focused, Qt::Key_Return);
    }
    // Eleven presses of Enter must not have started a search: the list is empty and the criteria
    // are still showing.
    QCOMPARE(listOf(*w)->model()->rowCount(), 0);
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("panAvvio"))->isVisible());
}

void tst_ListWindows::waitLabelShownWhenCercaIsPressed()
{
    auto w = openSearch();
    auto *cerca = w->findChild<QPushButton *>(QStringLiteral("btnCerca"));
    auto *wait = w->findChild<QLabel *>(QStringLiteral("lblAttendere"));
    QCOMPARE(wait->text(), QStringLiteral("Ricerca schede in corso. Attendere..."));
    // Press and release are sent apart because the label appears on the press, while the search
    // runs on the release; a single click would skip the state in between.
    QTest::mousePress(cerca, Qt::LeftButton);
    QVERIFY(wait->isVisible());
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("panAvvio"))->isVisible());
    QTest::mouseRelease(cerca, Qt::LeftButton);
    QVERIFY(w->findChild<QWidget *>(QStringLiteral("panContainer"))->isVisible());
}

void tst_ListWindows::closingEmptiesTheList()
{
    writeCards({named("10 Lire"), named("20 Lire")});
    auto w = openSearch();
    runSearch(*w);
    QCOMPARE(listOf(*w)->model()->rowCount(), 2);
    // Closing only hides the window, which the test still owns, so the list can be examined
    // afterwards.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnChiudi")), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(listOf(*w)->model()->rowCount(), 0);
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("lblAttendere"))->isVisible());
}

void tst_ListWindows::printGoesThroughThePrintDialog_data()
{
    QTest::addColumn<bool>("search");
    QTest::addColumn<QString>("title");
    QTest::newRow("search window") << true << QStringLiteral("Riepilogo banconote in archivio");
    QTest::newRow("for-sale window") << false << QStringLiteral("Riepilogo banconote in vendita");
}

void tst_ListWindows::printGoesThroughThePrintDialog()
{
    QFETCH(bool, search);
    QFETCH(QString, title);
    writeCards({named("Zloty", true), named("Dracma", true), named("Lira", true)});
    // Held as a plain QDialog so that both windows go through the same steps. The search has to
    // run before the move, while the window's own type is still known.
    std::unique_ptr<QDialog> w;
    if (search) {
        auto s = openSearch();
        runSearch(*s, {{"txtPaese", QStringLiteral("italia")}});
        w = std::move(s);
    } else {
        w = openForSale();
    }
    const QString pdf = m_context.path(QStringLiteral("riepilogo.pdf"));
    m_dialogs.expectPrintDialog(pdf);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnStampa")), Qt::LeftButton);
    QVERIFY(w->isVisible());
    const PdfText::Document doc = PdfText::read(pdf);
    QVERIFY(doc.ok);
    QCOMPARE(doc.pages, 1);
    QCOMPARE(doc.textIn(QRectF(2, 1, 273, 5)), title);
    // The list's own order, line under line.
    const QStringList lines = listedLines(*w);
    QCOMPARE(lines.size(), 3);
    // Line i starts at 8 + i * 3.39, so the three lines start at 8, 11.39 and 14.78. The listed
    // line is padded into columns, and simplified() reduces those gaps to single spaces to match
    // the text read from the page.
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(doc.textIn(QRectF(3, 8 + i * 3.39, 273, 3.39)), lines[i].simplified());
    // Three lines end at 8 + 10.17 = 18.17, and the closing note's strip starts 4.65 further down,
    // at 22.82. Its date and time come from the context's clock, so they can be written out here.
    QCOMPARE(doc.textIn(QRectF(3, 8 + 3 * 3.39 + 2.65 + 2, 272, 5)),
             QStringLiteral("Stampa eseguita in data 28/11/2031 alle ore 21:47:03"));
}

void tst_ListWindows::cancelledPrintDialogPrintsNothing()
{
    writeCards({named("10 Lire", true)});
    auto w = openForSale();
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
    // An empty path stands for the user cancelling the dialog.
    m_dialogs.expectPrintDialog(QString());
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnStampa")), Qt::LeftButton);
    QVERIFY(w->isVisible());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
    // The one dialog shown is the print dialog itself, so cancelling brings up no message.
    QCOMPARE(m_dialogs.shown().size(), 1);
}

void tst_ListWindows::printFailureShowsItsOwnText()
{
    writeCards({named("10 Lire", true)});
    auto w = openForSale();
    const QString pdf = m_context.path(QStringLiteral("cartella-assente/riepilogo.pdf"));
    // The expectations are chained in the order in which they appear: the dialog accepts the path,
    // then writing fails because its folder does not exist.
    m_dialogs.expectPrintDialog(pdf).expectPlain(
        QStringLiteral("Impossibile scrivere il file PDF \"%1\".").arg(QDir::toNativeSeparators(pdf)));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnStampa")), Qt::LeftButton);
    QVERIFY(w->isVisible());
    QCOMPARE(listOf(*w)->model()->rowCount(), 1);
}

void tst_ListWindows::catalogueOfTheListedCards_data()
{
    QTest::addColumn<bool>("search");
    QTest::addColumn<QStringList>("listed");  // in list order
    QTest::addColumn<QList<int>>("numbers");  // their card numbers
    QTest::addColumn<QString>("left");        // the card that is not listed
    // "r" occurs in every name but "Zloty".
    QTest::newRow("search window") << true << QStringList{"Dracma", "Lira", "Marco"} << QList<int>{2, 3, 4}
                                   << QStringLiteral("Zloty");
    // "Marco" is not for sale. "Zloty" is last in the list but first in the archive, so its number
    // 1 shows that numbers come from the file and not from the row.
    QTest::newRow("for-sale window") << false << QStringList{"Dracma", "Lira", "Zloty"} << QList<int>{2, 3, 1}
                                     << QStringLiteral("Marco");
}

void tst_ListWindows::catalogueOfTheListedCards()
{
    QFETCH(bool, search);
    QFETCH(QStringList, listed);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, left);
    writeCards({named("Zloty", true), named("Dracma", true), named("Lira", true), named("Marco")});
    std::unique_ptr<QDialog> w;
    if (search) {
        auto s = openSearch();
        runSearch(*s, {{"txtDenominazione", QStringLiteral("r")}});
        w = std::move(s);
    } else {
        w = openForSale();
    }
    // Beside "Stampa", before it, overlapping nothing of the row.
    auto *catalogue = w->findChild<QPushButton *>(QStringLiteral("btnStampaCatalogo"));
    QCOMPARE(catalogue->text(), QStringLiteral("Stampa catalogo"));
    const QRect stampa = w->findChild<QPushButton *>(QStringLiteral("btnStampa"))->geometry();
    QVERIFY(catalogue->geometry().right() < stampa.left());
    QVERIFY(!catalogue->geometry().intersects(w->findChild<QLabel *>(QStringLiteral("lblRigo03"))->geometry()));

    const QString pdf = m_context.path(QStringLiteral("catalogo.pdf"));
    m_dialogs.expectPrintDialog(pdf);
    // The answer to the options window has to be arranged before the click, which does not return
    // until the catalogue is finished.
    answerCatalogueOptions(2);
    QTest::mouseClick(catalogue, Qt::LeftButton);
    QVERIFY(w->isVisible());
    const PdfText::Document doc = PdfText::read(pdf);
    QVERIFY(doc.ok);
    // One opening page with the number of cards, then two pages for three cards at two a page.
    QCOMPARE(doc.pages, 3);
    QVERIFY(doc.textIn(QRectF(0, 0, 190, 277)).contains(QStringLiteral("Numero di schede: 3")));
    // Two cards a page in the list's order, each with its own card's number.
    for (int i = 0; i < listed.size(); ++i) {
        // Takes the first word equal to the denomination, and the checks below require that one to
        // be the card's heading.
        const auto heading = std::find_if(doc.words.begin(), doc.words.end(),
                                          [&](const PdfText::Word &word) { return word.text == listed[i]; });
        QVERIFY(heading != doc.words.end());
        // Pages count from 0 and the opening page is 0, so cards 0 and 1 are on page 1 and card 2
        // is on page 2.
        QCOMPARE(heading->page, 1 + i / 2);
        QCOMPARE(doc.textIn(QRectF(0, heading->box.top() - 1, 190, 6), heading->page),
                 QStringLiteral("%1 Scheda n. %2").arg(listed[i]).arg(numbers[i]));
    }
    for (const PdfText::Word &word : doc.words)
        QVERIFY(word.text != left);
}

void tst_ListWindows::catalogueOfAnEmptyListShowsMessage()
{
    writeCards({named("10 Lire")});
    auto w = openForSale();
    m_dialogs.expectPlain(QStringLiteral("Stampa non applicabile: la lista non contiene nessuna voce."));
    // No options or print dialog has been prepared, so the message must come before either of
    // them.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnStampaCatalogo")), Qt::LeftButton);
    QVERIFY(w->isVisible());
}

void tst_ListWindows::cancelledCatalogueWritesNothing_data()
{
    QTest::addColumn<bool>("atProgress");
    QTest::newRow("options window") << false;
    QTest::newRow("progress window") << true;
}

void tst_ListWindows::cancelledCatalogueWritesNothing()
{
    QFETCH(bool, atProgress);
    QList<TScheda> cards;
    // Twelve cards at two a page make six pages of cards, which leaves drawing still to do when
    // the progress window is cancelled.
    for (int i = 0; i < 12; ++i)
        cards << named(QStringLiteral("Lira %1").arg(i), true);
    writeCards(cards);
    auto w = openForSale();
    // Hidden files are included so that a temporary file left behind by the cancelled print would
    // be noticed too.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    QTimer canceller;
    bool cancelled = false;
    if (atProgress) {
        m_dialogs.expectPrintDialog(m_context.path(QStringLiteral("catalogo.pdf")));
        // "Annulla" as soon as the progress window shows, pages still to draw.
        canceller.setInterval(0);
        // A timer with interval 0 fires whenever events are processed, so this runs while the
        // click on the catalogue button has not yet returned. It keeps trying until the progress
        // window is visible and unfinished, then stops itself after one click.
        connect(&canceller, &QTimer::timeout, [&] {
            auto *progress = w->findChild<QProgressDialog *>(QStringLiteral("frmAvanzamento"));
            if (progress && progress->isVisible() && progress->value() < progress->maximum()) {
                QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
                cancelled = true;
                canceller.stop();
            }
        });
        canceller.start();
    }
    // Answering 0 cancels the options window, and no print dialog is queued for that case because
    // none may follow.
    answerCatalogueOptions(atProgress ? 2 : 0);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnStampaCatalogo")), Qt::LeftButton);
    // Guards against a print that finished before the timer could cancel it, and against a
    // progress window turning up in the other case.
    QCOMPARE(cancelled, atProgress);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), before);
}

// Supplies a main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ListWindows)
#include "tst_listwindows.moc"
