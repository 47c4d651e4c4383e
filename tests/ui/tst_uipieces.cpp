/*
 * Exercises the small interface controls and text helpers by showing real widgets, sending them
 * mouse, key and focus events, and comparing painted pixels, accessible names or returned strings
 * with expected values. Tests build their own widgets, and the two on the picture button share a
 * fixture that puts it after a focused edit. Tests that depend on focus wait until the window is
 * active, because the platform activates it asynchronously. Tests of message boxes start a timer
 * before the call, and its callback reads and closes the box while the call is still running.
 */
#include "storage/ProcessFormats.h"
#include "ui/Decoration.h"
#include "ui/ElidedLabel.h"
#include "ui/FieldHighlight.h"
#include "ui/MessageDialogs.h"
#include "ui/Palette.h"
#include "ui/PictureBox.h"
#include "ui/PictureButton.h"
#include "ui/StatusHints.h"
#include "ui/WindowBackground.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A new QImage has undefined pixels, so the fill is what makes the later colour checks dependable.
QImage filled(QSize size, Qt::GlobalColor color)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}
}  // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test: it fills the table for the slot of the same name, which then runs once per row.
class tst_UiPieces : public QObject {
    Q_OBJECT
private slots:
    void pictureShownWholeAndCentred_data();
    void pictureShownWholeAndCentred();
    void pictureKeptAtItsOwnSize();
    void pictureButtonClicksWithoutTakingFocus();
    void pictureButtonWorksFromTheKeyboard_data();
    void pictureButtonWorksFromTheKeyboard();
    void decorationsStayOutOfTheTree();
    void highlightFollowsFocus();
    void statusHints();
    void processFormats();
    void elidedLabelShowsTheBeginning();
    void longPathWrapsInsideTheBox();
    void boxReadsItsTextWithoutBreaks();
    void backgroundSpansTheWindowAtEveryHeight();
    void styleSheetNamesColours_data();
    void styleSheetNamesColours();
};

// The expected rectangles follow from fitting the picture into a box of 366 by 260 with its
// proportions kept, then halving the space left over.
void tst_UiPieces::pictureShownWholeAndCentred_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shown");

    QTest::newRow("same size") << QSize(366, 260) << QRect(0, 0, 366, 260);
    // The width decides: 366 / 2000 = 0.183, so the height is 1000 * 0.183 = 183. The space left
    // is 260 - 183 = 77, and half of it, rounded down, gives a top of 38.
    QTest::newRow("wide and large") << QSize(2000, 1000) << QRect(0, 38, 366, 183);
    // The height decides: 260 / 400 = 0.65 makes the width 65, and (366 - 65) / 2 rounds down to a
    // left of 150.
    QTest::newRow("tall") << QSize(100, 400) << QRect(150, 0, 65, 260);
    // Pictures smaller than the box grow too: 260 / 20 = 13 gives 260 by 260, with (366 - 260) / 2
    // = 53 on the left.
    QTest::newRow("small square is enlarged") << QSize(20, 20) << QRect(53, 0, 260, 260);
}

void tst_UiPieces::pictureShownWholeAndCentred()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, shown);

    // The white parent gives the area around the picture a known colour, so paint outside the
    // rectangle shows up as a wrong pixel.
    QWidget back;
    back.setStyleSheet(QStringLiteral("background: white"));
    back.resize(366, 260);
    auto *box = new PictureBox(&back);
    box->resize(366, 260);
    box->setPicture(filled(picture, Qt::red));
    QCOMPARE(box->pictureRect(), shown);

    // What is painted is the picture inside that rectangle and nothing outside it.
    const QImage painted = back.grab().toImage();
    QCOMPARE(painted.pixelColor(shown.center()), QColor(Qt::red));
    // A picture that touches the left edge has no outside pixel to look at there. The probe sits
    // two pixels out, so the pixel next to the edge, which scaling may blend, is not judged.
    if (shown.left() > 1)
        QCOMPARE(painted.pixelColor(shown.left() - 2, shown.center().y()), QColor(Qt::white));
    if (shown.top() > 1)
        QCOMPARE(painted.pixelColor(shown.center().x(), shown.top() - 2), QColor(Qt::white));
}

void tst_UiPieces::pictureKeptAtItsOwnSize()
{
    PictureBox box;
    box.resize(366, 260);
    QImage source = filled(QSize(2000, 1000), Qt::blue);
    box.setPicture(source);
    source.fill(Qt::green);  // the control holds its own copy
    // The box is much smaller than the picture, yet the stored picture keeps its full size;
    // scaling concerns only what is shown.
    QCOMPARE(box.picture().size(), QSize(2000, 1000));
    QCOMPARE(box.picture().pixelColor(0, 0), QColor(Qt::blue));
}

namespace {
// A picture button after an edit that has the focus, in an active window.
struct EditBesideButton {
    // The window becomes the parent of both controls when shown() puts them into its layout, and
    // deletes them when the fixture goes out of scope.
    QWidget window;
    QLineEdit *edit = new QLineEdit;
    PictureButton *button =
        new PictureButton(QStringLiteral(":/icons/save.svg"), QSize(37, 39), QStringLiteral("Salva"));

    // Call it once, before using the controls. It returns a bool for the test to check, since
    // QVERIFY expands to a plain return and cannot stand in a function that has a result.
    bool shown()
    {
        auto *layout = new QVBoxLayout(&window);
        // The edit goes in before the button, which makes the button the next stop for Tab.
        layout->addWidget(edit);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        // Focus is set once the window is active, because QApplication::focusWidget() reports a
        // widget only in the active window.
        edit->setFocus();
        return true;
    }
};
}  // namespace

void tst_UiPieces::pictureButtonClicksWithoutTakingFocus()
{
    EditBesideButton f;
    QVERIFY(f.shown());
    QLineEdit *edit = f.edit;
    PictureButton *button = f.button;

    // The spy has to exist before the click, as it records only signals emitted after it was
    // connected.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(clicked.count(), 1);
    // The edit had the focus before the click and must still have it, so the user can go on
    // typing.
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(button->size(), QSize(37, 39));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
}

void tst_UiPieces::pictureButtonWorksFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    // Keys travel through the table as int and are cast back to Qt::Key by the test. Return and
    // the keypad's Enter are different codes in Qt, hence a row for each.
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
}

void tst_UiPieces::pictureButtonWorksFromTheKeyboard()
{
    QFETCH(int, key);
    EditBesideButton f;
    QVERIFY(f.shown());
    QLineEdit *edit = f.edit;
    PictureButton *button = f.button;
    // Taken while the edit has the focus, as the reference for the comparison after Tab.
    const QImage unfocused = button->grab().toImage();

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button);
    // The focus shows: the picture is drawn otherwise than without it.
    QVERIFY(button->grab().toImage() != unfocused);

    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(button, Qt::Key(key));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QStringLiteral("Salva"));
}

// A decoration is drawn as before but a screen reader never meets it, also
// when the container's interface was made before the decoration came.
void tst_UiPieces::decorationsStayOutOfTheTree()
{
    QDialog window;
    window.setWindowTitle(QStringLiteral("Finestra"));
    auto *button = new QPushButton(QStringLiteral("Chiudi"), &window);
    auto *logo = new QLabel(&window);
    logo->setPixmap(QPixmap(QStringLiteral(":/pictures/login-logo.png")));
    // Asking now creates the window's interface while the logo still counts as a child, so the
    // test covers a decoration hidden afterwards. The count of 2 is the button and the logo.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(made->childCount(), 2);
    Decoration::hide(logo);
    // This one is hidden before the window's interface is asked for again, the opposite order to
    // the logo.
    auto *line = new QFrame(&window);
    Decoration::hide(line);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(shown->role(), QAccessible::Dialog);
    QCOMPARE(shown->text(QAccessible::Name), QStringLiteral("Finestra"));
    QCOMPARE(shown->childCount(), 1);
    QCOMPARE(shown->child(0)->object(), button);
    // Looking up a child by number and looking up its number must agree; a hidden decoration
    // answers -1 instead of shifting the others.
    QCOMPARE(shown->indexOfChild(shown->child(0)), 0);
    QCOMPARE(shown->indexOfChild(QAccessible::queryAccessibleInterface(logo)), -1);
    // Hidden concerns accessibility alone: the widget itself stays visible.
    QVERIFY(logo->isVisible());
    QVERIFY(Decoration::isHidden(logo));
    QVERIFY(!Decoration::isHidden(button));
}

void tst_UiPieces::highlightFollowsFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit;
    auto *second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    FieldHighlight::apply(first);
    FieldHighlight::apply(second);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Reads one pixel at half height: x = 0 falls on the border and x = 2 on the fill inside it.
    // Setting the alpha bits makes the comparison depend on red, green and blue only.
    auto pixel = [](QLineEdit *e, int x) { return e->grab().toImage().pixel(x, e->height() / 2) | 0xFF000000; };
    first->setFocus();
    QCOMPARE(pixel(first, 2), FieldHighlight::FocusFill);
    QCOMPARE(pixel(first, 0), FieldHighlight::Border);
    QCOMPARE(pixel(second, 2), FieldHighlight::Fill);
    QCOMPARE(pixel(second, 0), FieldHighlight::Border);

    // Moving the focus must change both fields: the first returns to the plain fill as the second
    // takes the focus fill.
    second->setFocus();
    QCOMPARE(pixel(first, 2), FieldHighlight::Fill);
    QCOMPARE(pixel(second, 2), FieldHighlight::FocusFill);
}

void tst_UiPieces::statusHints()
{
    QWidget window;
    window.resize(400, 300);
    auto *background = new QFrame(&window);
    // The background ends at y = 250 and the hint line starts at 260, so the line itself lies
    // outside the watched area.
    background->setGeometry(0, 0, 400, 250);
    auto *hinted = new QLabel(QStringLiteral("comando"), background);
    hinted->setGeometry(10, 10, 100, 30);
    auto *other = new QLabel(QStringLiteral("altro"), background);
    other->setGeometry(10, 60, 100, 30);
    auto *line = new QLabel(QStringLiteral("iniziale"), &window);
    line->setGeometry(0, 260, 400, 30);
    // Declared after the window, so it is destroyed before the window and the label it writes to.
    StatusHints hints(line);
    hints.setHint(hinted, QStringLiteral("Un suggerimento."));
    hints.addBackground(background);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseMove(hinted, QPoint(5, 5));
    QCOMPARE(line->text(), QStringLiteral("Un suggerimento."));
    // A control without a hint leaves the line as it was; only the bare background clears it.
    QTest::mouseMove(other, QPoint(5, 5));
    QCOMPARE(line->text(), QStringLiteral("Un suggerimento."));
    QTest::mouseMove(background, QPoint(300, 200));
    QCOMPARE(line->text(), QString());
    // The same control again, now with an empty line: it neither clears nor restores a hint.
    QTest::mouseMove(other, QPoint(5, 5));
    QCOMPARE(line->text(), QString());
    QTest::mouseMove(hinted, QPoint(50, 5));
    QCOMPARE(line->text(), QStringLiteral("Un suggerimento."));

    // A control that goes away takes its hint with it.
    delete hinted;
    // The point (20, 20) lay inside the deleted label, which covered x 10 to 109 and y 10 to 39.
    // The background now receives the move there and clears the line.
    QTest::mouseMove(background, QPoint(20, 20));
    QCOMPARE(line->text(), QString());
}

void tst_UiPieces::processFormats()
{
    ProcessFormats::apply();
    QCOMPARE(ProcessFormats::decimalPoint(), QLatin1Char(','));
    // A default-constructed QLocale takes the process-wide default, so this checks what code that
    // never names a locale will print.
    QCOMPARE(QLocale().toString(12.5, 'f', 2), QStringLiteral("12,50"));
    // Day 7 and month 3 differ and have one digit each, so a swapped order or a lost leading zero
    // would show.
    QCOMPARE(ProcessFormats::shortDate(QDate(2024, 3, 7)), QStringLiteral("07/03/2024"));
}

void tst_UiPieces::elidedLabelShowsTheBeginning()
{
    ElidedLabel label(QStringLiteral("Banconote"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(200, 22);
    QCOMPARE(label.shownText(), QStringLiteral("Banconote"));

    const QString name =
        QStringLiteral("Banconote del Regno d'Italia e delle colonie, dal 1861 al 1946, serie complete");
    label.setText(name);
    const QString shown = label.shownText();
    QCOMPARE(label.text(), name);  // the whole name stays the label's state
    QVERIFY(shown.endsWith(QChar(0x2026)));
    // Without its last character, the ellipsis, the shown text must be the start of the name;
    // cutting in the middle or at the front would fail here.
    QVERIFY(name.startsWith(shown.chopped(1)));
    // Rules out a label that shows little more than the ellipsis.
    QVERIFY(shown.size() > 10);
    QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= label.contentsRect().width());
}

// A path has no blanks to wrap at; the real box must still keep it inside.
void tst_UiPieces::longPathWrapsInsideTheBox()
{
    const QString path =
        QStringLiteral("/home/collezionista/Nummoteca/") + QString(200, QLatin1Char('x')) + QStringLiteral(".nmt");
    const QString text =
        QStringLiteral("Attenzione: impossibile creare l'archivio di banconote \"%1\": motivo.").arg(path);
    QSize boxSize;
    QString shownText;
    // The callback has to be queued before the box opens, because the call below returns only
    // after the box closes. It runs in the box's own event loop, copies what the test needs and
    // accepts the box to let the call return.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxSize = box->size();
            shownText = box->text();
            box->accept();
        }
    });
    MessageDialogs().plain(nullptr, text);
    // A default QSize is invalid, so this fails when the callback never found a message box.
    QVERIFY(boxSize.isValid());
    // The width the path, 234 characters long, would need unbroken. A box narrower than half of
    // that can hold it only on three lines or more.
    const int oneLine = QFontMetrics(QApplication::font()).horizontalAdvance(path);
    QVERIFY2(boxSize.width() < oneLine / 2, qPrintable(QString::number(boxSize.width())));
    // Only zero-width break points were added: the text reads the same.
    shownText.remove(QChar(0x200B));
    QCOMPARE(shownText, text);
}

void tst_UiPieces::styleSheetNamesColours_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("written");
    QTest::newRow("none") << QStringLiteral("color: white;") << QStringLiteral("color: white;");
    QTest::newRow("one") << QStringLiteral("color: @DarkSlate;") << QStringLiteral("color: #1f3b57;");
    // The three names all begin with Muted, so a replacement that stopped at a shared start would
    // give wrong colours.
    QTest::newRow("several, names sharing a start")
        << QStringLiteral("#a { color: @MutedText; background: @MutedFill; border: 1px solid @MutedBorder; }")
        << QStringLiteral("#a { color: #8a9aa9; background: #eef2f5; border: 1px solid #c9d6e0; }");
    // No semicolon or blank follows the name: the end of the text has to end it as well.
    QTest::newRow("at the very end") << QStringLiteral("border-color:@Crimson")
                                     << QStringLiteral("border-color:#dc143c");
}

void tst_UiPieces::styleSheetNamesColours()
{
    QFETCH(QString, sheet);
    QFETCH(QString, written);
    QCOMPARE(Palette::styleSheet(sheet.toLatin1().constData()), written);
}

// The box adds zero-width breaks for the eye; a screen reader gets the text as written.
void tst_UiPieces::boxReadsItsTextWithoutBreaks()
{
    const QString text = QStringLiteral("Attenzione: impossibile aprire \"/home/collezionista/Nummoteca/")
                         + QString(60, QLatin1Char('x')) + QStringLiteral(".nmt\".");
    QString description;
    QStringList labels;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(box);
            // The accessible data is copied inside the callback, while the box and its children
            // are still open.
            description = read->text(QAccessible::Description);
            for (int i = 0; i < read->childCount(); ++i) {
                // Buttons and other children are passed over, so the list holds just the texts a
                // screen reader would read out.
                if (read->child(i)->role() == QAccessible::StaticText)
                    labels << read->child(i)->text(QAccessible::Name);
            }
            box->accept();
        }
    });
    MessageDialogs().notice(nullptr, Dialogs::Icon::Warning, text);
    QCOMPARE(description, text);
    // Any static text may match; on failure the message lists all those found, separated by bars.
    QVERIFY2(labels.contains(text), qPrintable(labels.join(QLatin1Char('|'))));
}

void tst_UiPieces::backgroundSpansTheWindowAtEveryHeight()
{
    QWidget window;
    WindowBackground::apply(&window);
    const QColor steelBlue = Palette::SteelBlue;
    // Allows 3 levels per channel, since a sampled row need not fall exactly on the ideal point.
    // At height 120, even a channel running from 0 to 255 changes by only about 2 per row.
    auto near = [](QColor actual, QColor expected) {
        return qAbs(actual.red() - expected.red()) <= 3 && qAbs(actual.green() - expected.green()) <= 3
               && qAbs(actual.blue() - expected.blue()) <= 3;
    };
    // Halfway down, a gradient from steel blue to white has the average of the two in each
    // channel.
    const QColor middle((steelBlue.red() + 255) / 2, (steelBlue.green() + 255) / 2, (steelBlue.blue() + 255) / 2);
    window.show();
    // Growing from 200 to 500 and then shrinking to 120 catches a background that keeps the extent
    // of an earlier size.
    for (const int height : {200, 500, 120}) {
        window.resize(300, height);
        // Lets pending resize and paint events through before the window is grabbed.
        QApplication::processEvents();
        const QImage picture = window.grab().toImage();
        QVERIFY2(near(picture.pixelColor(150, 0), steelBlue), qPrintable(QString::number(height)));
        // The three probes use different columns, 150, 290 and 10, so the colours must also hold
        // near both sides.
        QVERIFY2(near(picture.pixelColor(290, height / 2), middle), qPrintable(QString::number(height)));
        QVERIFY2(near(picture.pixelColor(10, height - 1), Qt::white), qPrintable(QString::number(height)));
    }
}

// Creates the QApplication the widgets need and runs the class. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_UiPieces)
#include "tst_uipieces.moc"
