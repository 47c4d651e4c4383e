/*
 * A dialog that edits copies of the card's three attachment names and descriptions. showFor sets
 * the caller tag, fills the slots from the editor, then runs the dialog until it closes. Browsing
 * puts a name in a slot and copies the file straight away, whereas names and descriptions reach
 * the editor when the user applies them. The editor's own Save is still needed to put them in the
 * archive.
 */
#include "editor/frmAllegaCartella.h"

#include "editor/frmCartoline.h"
#include "storage/TScheda.h"
#include "storage/TextRules.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"
#include "ui/FieldHighlight.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"
#include "ui/TMisc.h"
#include "ui/WindowBackground.h"

#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include <memory>

namespace {
constexpr QSize ClientSize(634, 534);
constexpr QRect BannerPlace(12, 10, 610, 78);
constexpr int SlotLeft = 12;
constexpr int SlotTop = 96;
constexpr QSize SlotSize(610, 124);
// Slot tops fall at 96, 226 and 356. The last slot ends at 356 + 124 = 480, which leaves 10 pixels
// above the buttons at 490, so a fourth slot would need a taller window.
constexpr int SlotPitch = 130;

// showFor stores this tag and btnApplicaClick compares against it, so both must use the same text.
const char EditorTag[] = "cartoline";

const QString DialogCaption = QStringLiteral("Selezionare il file da allegare:");
// "*" and not "*.*": on this platform many files have no extension.
const QString AllFiles = QStringLiteral("Tutti i file (*)");
const QString OverwriteQuestion =
    QString::fromUtf8("Attenzione: nella cartella dei documenti allegati è presente un file con lo stesso nome.\r\n\r\n"
                      "Si vuole sovrascrivere il file esistente?");
const QString BannerText =
    QStringLiteral("Scegliere i file da allegare alla scheda con il pulsante Sfoglia. "
                   "Fare poi clic su Applica e chiudi e, nella scheda, sul pulsante Salva per conservare le modifiche. "
                   "Premere Apri per aprire un file allegato.");

// The role selectors match the dynamic property set on the slot frames and captions. A new widget
// without that property gets none of their styling.
constexpr char Style[] = R"(
QFrame[role="slot"] { background: white; border: 1px solid @PaleBlue; border-radius: 8px; }
QLabel[role="caption"] { color: @DeepBlue; background: transparent; border: none; }
QLineEdit[readOnly="true"] { color: #808080; background: #F4F6F8; border: 1px solid @MutedBorder;
                             border-radius: 3px; padding: 0 4px; }
QPushButton { color: @DarkSlate; border: 1px solid @SkyBlue; border-radius: 6px; padding: 4px 10px;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 @ButtonShade); }
QPushButton:hover { background: @HoverFill; }
QPushButton:pressed { background: @PressedFill; }
QPushButton:disabled { color: @MutedText; background: @MutedFill; border-color: @MutedBorder; }
QToolButton { border: none; background: transparent; }
QToolButton:hover { background: @HoverFill; border-radius: 4px; }
QToolButton:pressed { background: @PressedFill; border-radius: 4px; }
)";

// "1°", "2°", "3°": the slot's number as the captions write it.
QString ordinal(int n)
{
    // n counts from 0, so ordinal(0) gives "1°".
    return QString::number(n + 1) + QChar(0x00B0);
}

// Object names count from 01: numbered("txtFile", 0) gives "txtFile01". The zero is fixed text, so
// the names keep two digits up to n = 8.
QString numbered(const char *name, int n)
{
    return QString::fromLatin1(name) + QStringLiteral("0%1").arg(n + 1);
}

QLabel *caption(const QString &text, const QRect &place, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("caption"));
    label->setFont(QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));
    label->setGeometry(place);
    return label;
}

QPushButton *button(const QString &name, const QString &text, const char *icon, const QRect &place, QWidget *parent)
{
    auto *b = new QPushButton(SharedIcons::named(icon), text, parent);
    b->setObjectName(name);
    b->setIconSize(QSize(18, 18));
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    // Enter in a description must not browse or close.
    b->setAutoDefault(false);
    b->setGeometry(place);
    return b;
}

QLineEdit *edit(const QString &name, const QRect &place, QWidget *parent)
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    line->setGeometry(place);
    return line;
}
}  // namespace

// The editor is held by reference and must outlive the dialog. The attachments folder is derived
// from the program folder once, here.
frmAllegaCartella::frmAllegaCartella(const AppContext &context, frmCartoline &editor, QWidget *parent)
    : QDialog(parent), m_context(context), m_editor(editor), m_folder(context.programFolder)
{
    setObjectName(QStringLiteral("frmAllegaCartella"));
    setWindowTitle(QStringLiteral(" Allega file"));
    // CustomizeWindowHint with just the title hint leaves out the close button. The user leaves
    // through the two buttons at the bottom or with Esc, which QDialog treats as reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ClientSize);
    WindowBackground::apply(this);
    setStyleSheet(Palette::styleSheet(Style));

    auto *imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(QPixmap(QStringLiteral(":/pictures/attach-banner.png")));
    imgLogo->setGeometry(BannerPlace);
    imgLogo->setAccessibleName(QStringLiteral("Istruzioni"));
    imgLogo->setAccessibleDescription(BannerText);

    for (int n = 0; n < SlotCount; ++n)
        buildSlot(n);
    buildButtons();

    // The label starts with its own name as text, which is not the editor's tag. Until
    // setCallerTag runs, "Applica e chiudi" therefore does nothing.
    m_lblMemory = new QLabel(QStringLiteral("lblMemory"), this);
    m_lblMemory->setObjectName(QStringLiteral("lblMemory"));
    m_lblMemory->hide();
}

QFrame *frmAllegaCartella::buildSlot(int n)
{
    auto *box = new QFrame(this);
    box->setObjectName(numbered("shpAllegato", n));
    box->setProperty("role", QStringLiteral("slot"));
    box->setGeometry(QRect(QPoint(SlotLeft, SlotTop + n * SlotPitch), SlotSize));

    Slot &slot = m_slots[n];
    // Adding n to File01, and to Desc01 below, relies on the three names and the three
    // descriptions each being consecutive in the field enumeration.
    QLabel *fileCaption = caption(slotCaption(TScheda::Field(TScheda::File01 + n)), QRect(14, 8, 318, 16), box);
    slot.txtFile = edit(numbered("txtFile", n), QRect(14, 26, 318, 28), box);
    slot.txtFile->setReadOnly(true);
    AccessibleNames::nameByCaption(fileCaption, slot.txtFile);
    // The slot's buttons have the same texts in every slot: the description tells them apart.
    const QString attached = QStringLiteral("%1 file allegato").arg(ordinal(n));

    auto *eraser = new QToolButton(box);
    eraser->setObjectName(numbered("imgCancella", n));
    eraser->setIcon(SharedIcons::named("eraser"));
    eraser->setIconSize(QSize(18, 18));
    eraser->setAutoRaise(true);
    eraser->setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click leaves the focus where it was.
    eraser->setFocusPolicy(Qt::TabFocus);
    eraser->setAccessibleName(QStringLiteral("Cancella ") + attached);
    eraser->setGeometry(338, 29, 22, 22);

    QPushButton *sfoglia =
        button(numbered("btnSfoglia", n), QStringLiteral("Sfoglia..."), "folder", QRect(368, 25, 118, 30), box);
    slot.btnApri = button(numbered("btnApri", n), QStringLiteral("Apri"), "file", QRect(494, 25, 102, 30), box);
    // The name starts empty, so there is nothing to open yet. From here on txtFileChange sets the
    // state whenever the name's text changes.
    slot.btnApri->setEnabled(false);
    sfoglia->setAccessibleDescription(attached);
    slot.btnApri->setAccessibleDescription(attached);

    QLabel *descCaption = caption(slotCaption(TScheda::Field(TScheda::Desc01 + n)), QRect(14, 62, 582, 16), box);
    slot.txtDesc = edit(numbered("txtDesc", n), QRect(14, 80, 582, 28), box);
    AccessibleNames::nameByCaption(descCaption, slot.txtDesc);
    slot.txtDesc->setMaxLength(TScheda::field(TScheda::Field(TScheda::Desc01 + n)).capacity);
    FieldHighlight::apply(slot.txtDesc);

    // This connection has to exist before takeSlotsFromEditor fills the name, or a card that
    // already has an attachment would show its open button disabled.
    connect(slot.txtFile, &QLineEdit::textChanged, this, [this, n] { txtFileChange(n); });
    connect(sfoglia, &QAbstractButton::clicked, this, [this, n] { btnSfogliaClick(n); });
    connect(slot.btnApri, &QAbstractButton::clicked, this, [this, n] { btnApriClick(n); });
    connect(eraser, &QAbstractButton::clicked, this, [this, n] { imgCancellaClick(n); });
    return box;
}

void frmAllegaCartella::buildButtons()
{
    QPushButton *btnApplica =
        button(QStringLiteral("btnApplica"), QStringLiteral("Applica e chiudi"), "ok", QRect(316, 490, 180, 34), this);
    QPushButton *btnAnnulla =
        button(QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), "cancel", QRect(504, 490, 118, 34), this);
    connect(btnApplica, &QAbstractButton::clicked, this, &frmAllegaCartella::btnApplicaClick);
    connect(btnAnnulla, &QAbstractButton::clicked, this, &QDialog::reject);
}

// Static because the editor also needs these captions when it names attachment fields in a
// question. The ordinal comes from the distance to the first field of the group: File02 - File01 =
// 1 gives "2°". Other fields yield an empty string.
QString frmAllegaCartella::slotCaption(TScheda::Field field)
{
    if (field >= TScheda::File01 && field <= TScheda::File03)
        return QString::fromUtf8("Nome %1 file allegato:").arg(ordinal(field - TScheda::File01));
    if (field >= TScheda::Desc01 && field <= TScheda::Desc03)
        return QString::fromUtf8("Descrizione %1 file allegato:").arg(ordinal(field - TScheda::Desc01));
    return {};
}

void frmAllegaCartella::showFor(const AppContext &context, frmCartoline &editor)
{
    // exec blocks until the dialog closes, and the unique_ptr then deletes it, although the editor
    // is also its parent. Each call thus starts with a new window and new slot values.
    const auto window = std::make_unique<frmAllegaCartella>(context, editor, &editor);
    window->setCallerTag(QString::fromLatin1(EditorTag));
    window->takeSlotsFromEditor();
    window->exec();
}

void frmAllegaCartella::setCallerTag(const QString &tag)
{
    m_lblMemory->setText(tag);
}

QString frmAllegaCartella::callerTag() const
{
    return m_lblMemory->text();
}

// Reads the editor's current labels, not the archive, so attachments applied earlier but not yet
// saved appear again when the dialog is reopened.
void frmAllegaCartella::takeSlotsFromEditor()
{
    for (int n = 0; n < SlotCount; ++n) {
        m_slots[n].txtFile->setText(TextRules::trimmed(m_editor.fieldText(TScheda::Field(TScheda::File01 + n))));
        m_slots[n].txtDesc->setText(TextRules::trimmed(m_editor.fieldText(TScheda::Field(TScheda::Desc01 + n))));
    }
}

QString frmAllegaCartella::slotName(int n) const
{
    return TextRules::trimmed(m_slots[n].txtFile->text());
}

void frmAllegaCartella::txtFileChange(int n)
{
    m_slots[n].btnApri->setEnabled(!slotName(n).isEmpty());
}

void frmAllegaCartella::btnSfogliaClick(int n)
{
    const QString chosen = m_context.dialogs->openFileName(this, DialogCaption, QString(), AllFiles);
    // Cancelling the file dialog leaves the slot as it was.
    if (chosen.isEmpty())
        return;
    // The copy gets the very name the card will store: a name the card
    // cannot hold is changed before copying, never after.
    const QString chosenName = TextRules::trimmed(QFileInfo(chosen).fileName());
    const QString name = m_folder.nameForCopy(chosenName);
    // The name goes into the slot before the copy is attempted. If the user then declines to
    // overwrite, the slot refers to the file already in the folder.
    m_slots[n].txtFile->setText(name);

    // From here a failure ends the command without a message; the slot keeps the name.
    if (!m_folder.create())
        return;
    const QString target = m_folder.fileFor(name);
    if (target.isEmpty())
        return;
    // A changed name was made unique, so only the user's own name can meet a copy.
    if (name == chosenName && QFileInfo::exists(target) && !m_context.dialogs->question(this, OverwriteQuestion))
        return;
    m_folder.copyIn(chosen, name);
}

void frmAllegaCartella::btnApriClick(int n)
{
    // The shell is told the plain path; its outcome is not looked at.
    const QString target = m_folder.fileFor(slotName(n));
    // An empty path means there is nothing to open, and the click is ignored.
    if (!target.isEmpty())
        TMisc::Open(m_context, target);
}

// Empties the name alone. The description stays, and so does the file already copied into the
// folder. Clearing the text also disables the slot's open button through txtFileChange.
void frmAllegaCartella::imgCancellaClick(int n)
{
    m_slots[n].txtFile->clear();
}

void frmAllegaCartella::btnApplicaClick()
{
    // Any other tag leaves the dialog open and the editor untouched.
    if (TextRules::trimmed(m_lblMemory->text()) != QLatin1String(EditorTag))
        return;
    // The values land in the editor's hidden labels. All three slots are written, empty ones
    // included, which is how a cleared attachment is removed from the card at the next save.
    for (int n = 0; n < SlotCount; ++n) {
        m_editor.setAttachmentText(TScheda::Field(TScheda::File01 + n), slotName(n));
        m_editor.setAttachmentText(TScheda::Field(TScheda::Desc01 + n), TextRules::trimmed(m_slots[n].txtDesc->text()));
    }
    accept();
}

void frmAllegaCartella::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the dialog where the user moved it.
    if (event->spontaneous())
        return;
    // Puts the middle of the dialog on the middle of the usable screen area. On a 1920 x 1080 area
    // the centre is (959, 539) and the dialog's own is (316, 266), so it moves to (643, 273).
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
