/*
 * Drives the card editor through simulated keys, pastes, mouse moves and focus changes, then
 * compares what its fields, fills and hint line show. The tests reach a control by its record
 * field or by its object name, act on it and read the widget back. An editor is built afresh for
 * every test and data row, so no widget state carries over; the clipboard is shared, and paste
 * tests set it just before use. Focus matters throughout, because the value field rewrites its
 * text when it is left and the fills depend on which field has the focus.
 */
#include "EditorFixture.h"
#include "storage/ProcessFormats.h"
#include "ui/ElidedLabel.h"
#include "ui/FieldHighlight.h"

#include <QApplication>
#include <QClipboard>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

// Qt Test finds the private slots through the meta-object, which is why Q_OBJECT is needed. A slot
// ending in _data fills a table for the slot of the same name without the suffix, and that one
// then runs once per row.
class tst_EditorEntry : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the formats are in place before any editor
    // is built.
    void initTestCase() { ProcessFormats::apply(); }
    void enterRingVisitsEveryFieldInReadingOrder();
    void enterInValueShowsNormalisedValue();
    void valueKeyFilter_data();
    void valueKeyFilter();
    void valueRefusesPastCapacity();
    void valuePastedTextNormalisedOnLeaving();
    void valuePasteKeepsWhatFits_data();
    void valuePasteKeepsWhatFits();
    void valueNormalisedPastCapacityDoesNotGrow();
    void maximumLengthsFollowTheRecord();
    void highlightFollowsTheFocus();
    void highlightOnEveryField();
    void windowAsCreated();
    void typicalTextsFit_data();
    void typicalTextsFit();
    void longArchiveNameShowsItsBeginning();
    void hints_data();
    void hints();
    void hintTable_data();
    void hintTable();
    void initialTextStaysUntilAHintOrBackground();
};

void tst_EditorEntry::enterRingVisitsEveryFieldInReadingOrder()
{
    EditorFixture f;
    QList<QWidget *> expected;
    // Casting the index works because the text fields are numbered from 0 without gaps, in record
    // order. Other loops here rely on the same numbering.
    for (int i = 0; i < TScheda::TextFieldCount; ++i)
        expected << f.field(TScheda::Field(i));

    // The record order is the order in which the screen reads.
    QList<QWidget *> onScreen = expected;
    // Pairs compare y first and x second, so a field at x 300, y 40 comes before one at x 10, y
    // 80. Mapping to the editor gives fields with different parents common coordinates. Fields
    // meant as one row must share the same y exactly, since a difference of one pixel would decide
    // their order.
    auto place = [&f](QWidget *w) {
        const QPoint p = w->mapTo(f.editor.get(), QPoint(0, 0));
        return std::make_pair(p.y(), p.x());
    };
    std::stable_sort(onScreen.begin(), onScreen.end(),
                     [&place](QWidget *a, QWidget *b) { return place(a) < place(b); });
    QCOMPARE(onScreen, expected);

    // The ring below starts from whichever widget has the focus, so it must already be in the
    // first field.
    QCOMPARE(QApplication::focusWidget(), expected.first());
    QList<QWidget *> visited;
    // Each key goes to the widget that has the focus at that moment, so a field that fails to pass
    // it on shows up as a repeated entry.
    for (int i = 0; i < TScheda::TextFieldCount; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited << QApplication::focusWidget();
    }
    // After one press per field the focus has gone full circle: second field to last, then the
    // first again. mid(1) returns a new list, so the append leaves expected unchanged.
    QCOMPARE(visited, expected.mid(1) << expected.first());

    f.field(TScheda::Anno)->setFocus();
    QTest::keyClick(f.field(TScheda::Anno), Qt::Key_Enter);  // the keypad's Enter too
    QCOMPARE(QApplication::focusWidget(), f.field(TScheda::Valore));
}

void tst_EditorEntry::enterInValueShowsNormalisedValue()
{
    EditorFixture f;
    QLineEdit *value = f.field(TScheda::Valore);
    value->setFocus();
    value->selectAll();
    // 0,125 is an exact tie in binary too, so the result tells rounding away from zero, 0,13, from
    // rounding to even, 0,12.
    QTest::keyClicks(value, QStringLiteral("0,125"));
    QTest::keyClick(value, Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget(), f.field(TScheda::Dimensioni));
    QCOMPARE(value->text(), QStringLiteral("0,13"));

    // This time the focus is moved by code, not by Enter. The text is normalised by leaving the
    // field, whatever the way, and an empty text becomes zero.
    value->setFocus();
    value->clear();
    f.field(TScheda::Note)->setFocus();
    QCOMPARE(value->text(), QStringLiteral("0,00"));
}

// A refused character is dropped and the typing goes on after it. The full stop is not turned into
// a comma, so "1.5" ends as "15" and not as "1,5".
void tst_EditorEntry::valueKeyFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("digits and comma") << "12,5"
                                      << "12,5";
    QTest::newRow("letters") << "1a2b"
                             << "12";
    QTest::newRow("full stop") << "1.5"
                               << "15";
    QTest::newRow("minus sign") << "-7"
                                << "7";
    QTest::newRow("spaces") << "1 000"
                            << "1000";
}

// The field is cleared first because a new card shows 0,00 there and the typed keys would join it.
// The text is compared while the field still has the focus, before normalising can change it.
void tst_EditorEntry::valueKeyFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    EditorFixture f;
    QLineEdit *value = f.field(TScheda::Valore);
    value->setFocus();
    value->clear();
    QTest::keyClicks(value, typed);
    QCOMPARE(value->text(), kept);
}

// Follows one text through a series of keys, so each step depends on the cursor position the
// previous one left.
void tst_EditorEntry::valueRefusesPastCapacity()
{
    EditorFixture f;
    QLineEdit *value = f.field(TScheda::Valore);
    value->setFocus();
    value->setText(QStringLiteral("12,5"));
    value->setCursorPosition(4);

    // Editing keys still work; moving keys other than left and right do not.
    QTest::keyClick(value, Qt::Key_Backspace);
    QCOMPARE(value->text(), QStringLiteral("12,"));
    // The cursor steps back over the comma, so Delete takes the comma away and leaves "12" with
    // the cursor at its end.
    QTest::keyClick(value, Qt::Key_Left);
    QTest::keyClick(value, Qt::Key_Delete);
    QCOMPARE(value->text(), QStringLiteral("12"));
    // Home is ignored, so the 9 lands after the 12. Had the cursor moved, the text would be "912".
    QTest::keyClick(value, Qt::Key_Home);
    QTest::keyClicks(value, QStringLiteral("9"));
    QCOMPARE(value->text(), QStringLiteral("129"));

    // The paste shortcut counts as a refused key. A call to paste() does insert, as the paste
    // tests show.
    QApplication::clipboard()->setText(QStringLiteral("77"));
    QTest::keyClick(value, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(value->text(), QStringLiteral("129"));

    value->clear();
    // Thirteen digits are typed and twelve stay: the limit is 12 characters, and the key that
    // would pass it is dropped.
    QTest::keyClicks(value, QStringLiteral("1234567890123"));
    QCOMPARE(value->text(), QStringLiteral("123456789012"));
}

// A paste does not go through the key filter, so letters get in and stay while the field has the
// focus. On leaving, a text that is not a number becomes 0,00.
void tst_EditorEntry::valuePastedTextNormalisedOnLeaving()
{
    EditorFixture f;
    QLineEdit *value = f.field(TScheda::Valore);
    value->setFocus();
    value->clear();
    QApplication::clipboard()->setText(QStringLiteral("dodici"));
    value->paste();  // what the context menu's paste does
    QCOMPARE(value->text(), QStringLiteral("dodici"));
    f.field(TScheda::Note)->setFocus();
    QCOMPARE(value->text(), QStringLiteral("0,00"));

    // A stored text is shown as it stands until the field is left.
    f.editor->showRecord(fixtureCard(4), 4);
    QCOMPARE(value->text(), QStringLiteral("4,50"));
    // 4,50 is already in normal form and cannot show whether showRecord normalises. A stored "7"
    // can: it would otherwise appear as 7,00.
    TScheda odd = fixtureCard(4);
    odd.setText(TScheda::Valore, QStringLiteral("7"));
    f.editor->showRecord(odd, 4);
    QCOMPARE(value->text(), QStringLiteral("7"));
}

// The room for a paste is 12 less the characters that stay once the selection is gone. In the
// middle row, "12,5" leaves room for 8, so 34567890 goes in after "12" and the result is
// "1234567890,5". With "0,00" selected, all 12 are free.
void tst_EditorEntry::valuePasteKeepsWhatFits_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");  // -1: the whole text selected
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");

    QTest::newRow("into an empty field") << "" << 0 << "12345678901234567"
                                         << "123456789012";
    QTest::newRow("over the selected text") << "0,00" << -1 << "9876543210,123"
                                            << "9876543210,1";
    QTest::newRow("in the middle") << "12,5" << 2 << "3456789012345"
                                   << "1234567890,5";
    QTest::newRow("no room left") << "123456789012" << 12 << "3"
                                  << "123456789012";
    QTest::newRow("short paste") << "1" << 1 << "2,5"
                                 << "12,5";
}

// A paste too long for the field keeps its beginning, like the other fields' limit.
void tst_EditorEntry::valuePasteKeepsWhatFits()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, after);

    EditorFixture f;
    QLineEdit *value = f.field(TScheda::Valore);
    value->setFocus();
    value->setText(before);
    if (cursor < 0)
        value->selectAll();
    else
        value->setCursorPosition(cursor);
    QApplication::clipboard()->setText(pasted);
    value->paste();  // what the context menu's paste does
    // The field still has the focus, so this is the text as cut, before it is normalised:
    // "9876543210,1" and not "9876543210,10".
    QCOMPARE(value->text(), after);
}

// The limit holds for what is typed or pasted, not for what normalising writes. "1234567890,5" has
// 12 characters and becomes "1234567890,50", which has 13. That longer text is kept whole, takes
// no further characters and can still be shortened.
void tst_EditorEntry::valueNormalisedPastCapacityDoesNotGrow()
{
    EditorFixture f;
    QLineEdit *value = f.field(TScheda::Valore);
    value->setFocus();
    value->clear();
    QTest::keyClicks(value, QStringLiteral("1234567890,5"));
    f.field(TScheda::Note)->setFocus();
    QCOMPARE(value->text(), QStringLiteral("1234567890,50"));

    value->setFocus();
    // The cursor is moved by a direct call, because the field ignores the End key.
    value->end(false);
    QTest::keyClicks(value, QStringLiteral("7"));
    QCOMPARE(value->text(), QStringLiteral("1234567890,50"));
    QTest::keyClick(value, Qt::Key_Backspace);
    QCOMPARE(value->text(), QStringLiteral("1234567890,5"));
}

// Compares the limit of each widget with the capacity of its place in the record, so that a change
// to one without the other is noticed.
void tst_EditorEntry::maximumLengthsFollowTheRecord()
{
    EditorFixture f;
    for (int i = 0; i < TScheda::TextFieldCount; ++i) {
        if (i == TScheda::Valore)
            continue;  // limited by the value field itself, see valueRefusesPastCapacity
        QLineEdit *field = f.field(TScheda::Field(i));
        QCOMPARE(field->maxLength(), TScheda::Fields[i].capacity);
    }
    // One field is also typed into, to see the limit at work: the year holds four characters, so
    // the last two of "196912" are dropped.
    QLineEdit *year = f.field(TScheda::Anno);
    year->setFocus();
    QTest::keyClicks(year, QStringLiteral("196912"));
    QCOMPARE(year->text(), QStringLiteral("1969"));
}

// Reads a single pixel just inside the left border, halfway down. The alpha byte is forced to 255
// so that the result can be compared with an opaque colour whatever alpha the grabbed image
// carries.
static QRgb fillOf(QLineEdit *field)
{
    return field->grab().toImage().pixel(2, field->height() / 2) | 0xFF000000;
}

// The focus is given once by code and once by a real click. Both fields are read each time, so
// losing the focus is checked as well as gaining it.
void tst_EditorEntry::highlightFollowsTheFocus()
{
    EditorFixture f;
    QLineEdit *first = f.field(TScheda::Serie);
    QLineEdit *second = f.field(TScheda::Luogo);
    first->setFocus();
    QCOMPARE(fillOf(first), FieldHighlight::FocusFill);
    QCOMPARE(fillOf(second), FieldHighlight::Fill);

    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), second);
    QCOMPARE(fillOf(first), FieldHighlight::Fill);
    QCOMPARE(fillOf(second), FieldHighlight::FocusFill);
}

// The fill at the field's four inner corners, clear of its text; 0 when they differ.
static QRgb cornersOf(QLineEdit *field)
{
    const QImage image = field->grab().toImage();
    // The points lie one pixel inside the outer edge: a field 100 wide has columns 0 to 99, and
    // columns 1 and 98 are read.
    const int right = field->width() - 2;
    const int bottom = field->height() - 2;
    // Forcing the alpha byte also means that a real fill is never 0, which keeps 0 free as the
    // sign that the corners differ.
    const QRgb fill = image.pixel(1, 1) | 0xFF000000;
    for (const QPoint p : {QPoint(right, 1), QPoint(1, bottom), QPoint(right, bottom)})
        if ((image.pixel(p) | 0xFF000000) != fill)
            return 0;
    return fill;
}

// Reads the outermost left pixel, halfway down. The tests expect the same colour there with and
// without the focus.
static QRgb borderOf(QLineEdit *field)
{
    return field->grab().toImage().pixel(0, field->height() / 2) | 0xFF000000;
}

void tst_EditorEntry::highlightOnEveryField()
{
    EditorFixture f;
    // The focus is parked on a button so that the first text field, too, can be read without it.
    f.editor->findChild<QWidget *>(QStringLiteral("btnFocus"))->setFocus();
    for (int i = 0; i < TScheda::TextFieldCount; ++i) {
        QLineEdit *field = f.field(TScheda::Field(i));
        QCOMPARE(cornersOf(field), FieldHighlight::Fill);
        QCOMPARE(borderOf(field), FieldHighlight::Border);
        field->setFocus();
        QCOMPARE(cornersOf(field), FieldHighlight::FocusFill);
        QCOMPARE(borderOf(field), FieldHighlight::Border);
    }
    // The loop reads a field before and after it gains the focus. This reads Note after the focus
    // has been there and gone.
    f.field(TScheda::Denominazione)->setFocus();
    QCOMPARE(cornersOf(f.field(TScheda::Note)), FieldHighlight::Fill);
}

// Builds the editor without the fixture, to see what the constructor alone sets up before any
// show() call. The dialogs object is declared first because the context points to it, and so it
// outlives the editor.
void tst_EditorEntry::windowAsCreated()
{
    ScriptedDialogs dialogs;
    AppContext context;
    context.dialogs = &dialogs;
    frmCartoline editor(context);
    QCOMPARE(editor.windowTitle(), QStringLiteral(" Nummoteca - Archivio Banconote"));
    // Only the one flag is tested, as the state may hold others with it.
    QVERIFY(editor.windowState() & Qt::WindowMaximized);
    QCOMPARE(editor.findChild<QLabel *>(QStringLiteral("panInfo"))->text(),
             QStringLiteral("Pronto per archiviare una nuova scheda..."));
}

// The names belong to line edits and to labels; the test chooses how to measure from the class of
// the widget it finds.
void tst_EditorEntry::typicalTextsFit_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("six-digit card number") << "lblPosizione"
                                           << "100000";
    QTest::newRow("type") << "txtTipologia"
                          << "Biglietto di Stato";
    QTest::newRow("country") << "txtPaese"
                             << "Regno d'Italia";
    QTest::newRow("series") << "txtSerie"
                            << "AB 123456 C";
    QTest::newRow("value") << "txtValore"
                           << "125000,00";
    QTest::newRow("year") << "txtAnno"
                          << "1969";
    QTest::newRow("date") << "txtData"
                          << "25/12/2024";
    QTest::newRow("archive name") << "lblNome"
                                  << "Banconote del Regno d'Italia";
}

// Measured with the fonts this machine substitutes for the design's.
void tst_EditorEntry::typicalTextsFit()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    EditorFixture f;
    QWidget *widget = f.child(control);
    const int needed = widget->fontMetrics().horizontalAdvance(text);
    int room = 0;
    // The style decides how much of a line edit its frame takes. The option must therefore carry
    // the edit's state and frame width before the contents rectangle is asked for; an edit without
    // a frame passes 0.
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(text);
        QStyleOptionFrame panel;
        panel.initFrom(edit);
        panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit);
        const QMargins margins = edit->textMargins();
        // With contents 120 wide and text margins of 3 and 3, the text has 120 - 6 - 4 = 110
        // pixels.
        room = contents.width() - margins.left() - margins.right() - 2 * 2;  // the edit's own margin of 2 on each side
    } else {
        // A control that is not a line edit must be a label. QVERIFY leaves the test when the cast
        // gives null, so the pointer is not used then.
        auto *label = qobject_cast<QLabel *>(widget);
        QVERIFY(label);
        label->setText(text);
        room = label->contentsRect().width() - 2 * 4;  // its border and a little air
    }
    // An exact fit passes. The message gives both widths because the result depends on the fonts
    // of the machine.
    QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 needs %2 pixels, has %3").arg(text).arg(needed).arg(room)));
}

// The editor must keep the whole name while the label draws a shortened one, so the two are read
// separately.
void tst_EditorEntry::longArchiveNameShowsItsBeginning()
{
    EditorFixture f;
    const QString name = QStringLiteral("Banconote del Regno d'Italia, delle sue colonie e dei territori occupati "
                                        "dal 1861 al 1946");
    f.editor->setArchive(f.archivePath(), name);
    auto *label = f.child<ElidedLabel>(QStringLiteral("lblNome"));
    QCOMPARE(f.editor->archiveName(), name);
    const QString shown = label->shownText();
    // The label ends with the single ellipsis character, not three full stops. Chopping one
    // character therefore leaves just the part taken from the name, which must be its beginning.
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(name.startsWith(shown.chopped(1)));
}

// The hint line depends on the whole path, not only on its last control. A command puts in its
// hint, background empties the line, and a field or the card number leaves it alone. For
// cmdStampa, shpSfondo, cmdFile, txtCarta the line goes from the print hint to empty, then to the
// file hint, which stays.
void tst_EditorEntry::hints_data()
{
    QTest::addColumn<QStringList>("path");  // controls the mouse moves over, in order
    QTest::addColumn<QString>("shown");

    const QString load = QStringLiteral("Carica una foto esistente.");
    QTest::newRow("command") << QStringList{"cmdSalva"} << "Salva la scheda in archivio.";
    QTest::newRow("command, then a field keeps it")
        << QStringList{"cmdPrimo", "txtNote"} << "Visualizza la prima scheda in archivio.";
    QTest::newRow("command, then its group empties it") << QStringList{"cmdNuovo", "shpPulsanti01"} << "";
    QTest::newRow("field after a command keeps it")
        << QStringList{"cmdTrova", "txtDenominazione"} << "Trova schede in archivio.";
    QTest::newRow("field after background and command keeps it")
        << QStringList{"cmdStampa", "shpSfondo", "cmdFile", "txtCarta"} << "Allega file alla scheda corrente.";
    QTest::newRow("front load button") << QStringList{"btnCaricaFoto"} << load;
    QTest::newRow("back load button") << QStringList{"btnCaricaFoto02"} << load;
    QTest::newRow("photo slot is background") << QStringList{"btnZoomFoto", "imgFoto02"} << "";
    QTest::newRow("archive name is background") << QStringList{"cmdEsci", "lblNome"} << "";
    QTest::newRow("card number keeps it")
        << QStringList{"cmdAvanti", "lblPosizione"} << "Visualizza la scheda successiva in archivio.";
    QTest::newRow("check box") << QStringList{
        "chkInVendita"} << QString::fromUtf8("Spunta questa casella per annotare che la banconota è in vendita.");
    QTest::newRow("status bar is background") << QStringList{"cmdGuida", "shpInfo"} << "";
}

// All moves of a row go to the same editor, since each may build on the text left by the one
// before.
void tst_EditorEntry::hints()
{
    QFETCH(QStringList, path);
    QFETCH(QString, shown);

    EditorFixture f;
    for (const QString &name : path) {
        QWidget *w = f.child<QWidget>(name);
        // A corner of the control, clear of whatever it holds.
        QTest::mouseMove(w, QPoint(2, 2));
    }
    QCOMPARE(f.child<QLabel>(QStringLiteral("panInfo"))->text(), shown);
}

namespace {
// What moving onto a control does to the hint line: put in its own hint, clear it, or leave the
// text that was there.
enum class Effect { Shows, Empties, Keeps };
// Serves as the known text that is on the line before a control that should empty or keep it is
// tried.
const QString SaveHint = QStringLiteral("Salva la scheda in archivio.");
}  // namespace
// A type used as a test data column must be a metatype. The macro has to stand outside the
// namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(Effect)

void tst_EditorEntry::hintTable_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<QString>("hint");

    const struct {
        const char *control;
        const char *hint;
    } hinted[] = {
        {"cmdNuovo", "Prepara la schermata per l'inserimento di una nuova scheda."},
        {"cmdSalva", "Salva la scheda in archivio."},
        {"cmdTrova", "Trova schede in archivio."},
        {"cmdCercaDisponibili", "Visualizza il riepilogo delle banconote in vendita."},
        {"cmdFile", "Allega file alla scheda corrente."},
        {"cmdAnteprima", "Visualizza l'anteprima di stampa della scheda corrente."},
        {"cmdStampa", "Stampa la scheda corrente."},
        {"cmdPrimo", "Visualizza la prima scheda in archivio."},
        {"cmdIndietro", "Visualizza la scheda precedente in archivio."},
        {"cmdAvanti", "Visualizza la scheda successiva in archivio."},
        {"cmdUltimo", "Visualizza l'ultima scheda in archivio."},
        {"cmdEsporta", "Esporta l'archivio in un file di Excel."},
        {"cmdSlideShow", "Esegui lo slide show delle banconote in archivio."},
        {"cmdStatistiche", "Visualizza le statistiche dell'archivio."},
        {"cmdGalleria", "Mostra le foto delle schede dell'archivio in una griglia."},
        {"cmdGuida", "Visualizza la pagina della guida sensibile al contesto."},
        {"cmdEsci", "Esci da questa schermata."},
        {"btnCaricaFoto", "Carica una foto esistente."},
        {"btnCaricaFoto02", "Carica una foto esistente."},
        {"btnAcquisisciFoto", "Acquisisci la foto da WebCam."},
        {"btnAcquisisciFoto02", "Acquisisci la foto da WebCam."},
        {"btnSalvaFoto", "Salva la foto su disco."},
        {"btnSalvaFoto02", "Salva la foto su disco."},
        {"btnCancFoto", "Cancella la foto."},
        {"btnCancFoto02", "Cancella la foto."},
        {"btnZoomFoto", "Visualizza la foto nelle sue dimensioni reali."},
        {"btnZoomFoto02", "Visualizza la foto nelle sue dimensioni reali."},
        {"chkInVendita", "Spunta questa casella per annotare che la banconota è in vendita."},
    };
    // The hints are converted as UTF-8 because one of them contains an accented letter; the
    // control names are plain ASCII.
    for (const auto &row : hinted)
        QTest::newRow(row.control) << QString::fromLatin1(row.control) << Effect::Shows << QString::fromUtf8(row.hint);

    for (const char *background : {"frmCartoline", "panContainer", "shpContainer", "shpPulsanti01", "shpPulsanti02",
                                   "shpPulsanti03", "shpPulsanti04", "shpPulsanti05", "shpPulsanti06", "shpSezione01",
                                   "shpInfo", "shpSfondo", "imgFoto", "imgFoto02", "lblNome"})
        QTest::newRow(background) << QString::fromLatin1(background) << Effect::Empties << QString();

    // The text field names come from the record's own table, so a field added there gets a row
    // here without further work.
    QStringList neutral{u"lblPosizione"_qs, u"icoInVendita"_qs, u"shpFoto"_qs, u"shpFoto02"_qs};
    for (int i = 0; i < TScheda::TextFieldCount; ++i)
        neutral << QString::fromLatin1(TScheda::Fields[i].control);
    for (const QString &control : neutral)
        QTest::newRow(qPrintable(control)) << control << Effect::Keeps << SaveHint;
}

// The starting text has to differ from the expected one wherever the control should change it, or
// a control that did nothing would pass. The starting control is also never the target: shpInfo is
// not among the hinted rows, nor cmdSalva among the others.
void tst_EditorEntry::hintTable()
{
    QFETCH(QString, control);
    QFETCH(Effect, effect);
    QFETCH(QString, hint);

    EditorFixture f;
    QLabel *panInfo = f.child<QLabel>(QStringLiteral("panInfo"));
    // Start from an empty line for a hint, from a known hint otherwise.
    QTest::mouseMove(f.child<QWidget>(effect == Effect::Shows ? u"shpInfo"_qs : u"cmdSalva"_qs), QPoint(2, 2));
    // Checks the starting text itself, so that a wrong start is not taken for a fault of the
    // target.
    QCOMPARE(panInfo->text(), effect == Effect::Shows ? QString() : SaveHint);

    // The window cannot be found among its own children, so its row uses the editor directly.
    QWidget *target = control == u"frmCartoline"_qs ? f.editor.get() : f.child<QWidget>(control);
    // A corner of the control, clear of whatever it holds.
    QTest::mouseMove(target, QPoint(1, 1));
    QCOMPARE(panInfo->text(), hint);
}

// One editor takes all the moves, so the opening text has to survive the three neutral controls in
// a row. The background comes last because it wipes that text for good.
void tst_EditorEntry::initialTextStaysUntilAHintOrBackground()
{
    EditorFixture f;
    QLabel *panInfo = f.child<QLabel>(QStringLiteral("panInfo"));
    const QString initial = QStringLiteral("Pronto per archiviare una nuova scheda...");
    for (const char *neutral : {"txtDenominazione", "lblPosizione", "txtNote"}) {
        QTest::mouseMove(f.child<QWidget>(QString::fromLatin1(neutral)), QPoint(2, 2));
        QCOMPARE(panInfo->text(), initial);
    }
    QTest::mouseMove(f.child<QWidget>(QStringLiteral("shpSfondo")), QPoint(2, 2));
    QCOMPARE(panInfo->text(), QString());
}

// QTEST_MAIN creates the application object that widgets need. The moc file is included because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_EditorEntry)
#include "tst_editorentry.moc"
