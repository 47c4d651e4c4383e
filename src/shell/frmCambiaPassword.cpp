/*
 * Replaces the password in three steps: the old one is checked, the new one is compared with its
 * confirmation, and then it is stored. The OK button is enabled only while all three fields hold
 * text, and cmdOKClick turns the outcome of changePassword into messages. The window does not hide
 * itself: closeStep empties the fields and emits closed, and the receiver takes over from there.
 * The fields are emptied on each show as well.
 */
#include "shell/frmCambiaPassword.h"

#include "storage/PasswordFile.h"
#include "storage/TextRules.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"
#include "ui/ShellLook.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString OldWrong = QStringLiteral("Attenzione: vecchia password errata.");
const QString NotConfirmed = QStringLiteral(
    "Attenzione: la nuova password non è stata confermata correttamente. E' necessario reinserire entrambi i "
    "valori.");
const QString Changed = QStringLiteral("Modifica della password completata con successo.");
const QString ChangeError = QStringLiteral(
    "Attenzione: si è verificato un errore durante la procedura di modifica della password. Si consiglia di "
    "reinstallare il software.");

// A field that is empty after trimming counts as not filled in, so blanks alone do not enable OK.
bool blank(const QLineEdit *field)
{
    return TextRules::trimmed(field->text()).isEmpty();
}
}  // namespace

frmCambiaPassword::frmCambiaPassword(const AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmCambiaPassword"));
    ShellLook::makePasswordWindow(this, QStringLiteral(" Cambia password"), QSize(440, 380));
    buildLayout();
}

// Adds a caption with its password field 26 below it, so a row at 24 has its field from 50 to 88.
// The rows follow at steps of 82: 24, 106, 188.
QLineEdit *frmCambiaPassword::addField(const QString &name, const QString &caption, int top)
{
    auto *label = new QLabel(caption, this);
    label->setFont(ShellLook::font(QStringLiteral("Verdana"), 10, true));
    label->setStyleSheet(Palette::styleSheet("color: @DarkSlate;"));
    label->setGeometry(40, top, 360, 22);
    QLineEdit *field = ShellLook::passwordField(name, this);
    field->setGeometry(40, top + 26, 360, 38);
    AccessibleNames::nameByCaption(label, field);
    // Replaces the three-letter prefix: txtPasswordOld gets the rectangle effPasswordOld. Names
    // passed in need a prefix of that length.
    ShellLook::addFocusRectangle(field, QStringLiteral("eff") + name.mid(3));
    // textChanged also fires when code clears a field, so OK is disabled again without further
    // calls.
    connect(field, &QLineEdit::textChanged, this, &frmCambiaPassword::fieldsChange);
    return field;
}

void frmCambiaPassword::buildLayout()
{
    txtPasswordOld = addField(QStringLiteral("txtPasswordOld"), QStringLiteral("Vecchia password:"), 24);
    txtPasswordNew = addField(QStringLiteral("txtPasswordNew"), QStringLiteral("Nuova password:"), 106);
    txtConferma = addField(QStringLiteral("txtConferma"), QStringLiteral("Conferma nuova password:"), 188);

    // Enter moves round the three fields and never confirms.
    connect(txtPasswordOld, &QLineEdit::returnPressed, txtPasswordNew, qOverload<>(&QWidget::setFocus));
    // qOverload picks setFocus() without arguments; QWidget has a second one that takes a focus
    // reason.
    connect(txtPasswordNew, &QLineEdit::returnPressed, txtConferma, qOverload<>(&QWidget::setFocus));
    connect(txtConferma, &QLineEdit::returnPressed, txtPasswordOld, qOverload<>(&QWidget::setFocus));

    ShellLook::separator(QRect(20, 296, 400, 2), this);

    cmdOK = ShellLook::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), SharedIcons::path("ok"), this);
    cmdOK->setGeometry(188, 316, 110, 40);
    // The fields start empty, and fieldsChange runs only on a change, so the first state is set by
    // hand.
    cmdOK->setEnabled(false);
    auto *cmdEsci =
        ShellLook::button(QStringLiteral("cmdEsci"), QStringLiteral("Chiudi"), SharedIcons::path("close"), this);
    cmdEsci->setGeometry(308, 316, 112, 40);

    connect(cmdOK, &QPushButton::clicked, this, &frmCambiaPassword::cmdOKClick);
    connect(cmdEsci, &QPushButton::clicked, this, &frmCambiaPassword::closeStep);
}

void frmCambiaPassword::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    txtPasswordOld->clear();
    txtPasswordNew->clear();
    txtConferma->clear();
    // Centred once, so that a position the user has moved the window to is kept at later shows.
    if (!m_placed) {
        ShellLook::centre(this);
        m_placed = true;
    }
    txtPasswordOld->setFocus();
}

void frmCambiaPassword::closeEvent(QCloseEvent *event)
{
    // The window asks for no close button; where a window manager draws one
    // anyway, it does what "Chiudi" does rather than nothing.
    event->ignore();
    // The close is refused, so close() does not hide this window; that is left to whoever receives
    // closed.
    closeStep();
}

void frmCambiaPassword::fieldsChange()
{
    cmdOK->setEnabled(!blank(txtPasswordOld) && !blank(txtPasswordNew) && !blank(txtConferma));
}

void frmCambiaPassword::cmdOKClick()
{
    // False means the user has already been told what was wrong, while a failure arrives as an
    // exception. Keeping them apart gives one message for each case.
    bool changed = false;
    try {
        changed = changePassword();
    } catch (const std::exception &) {
        // An unreadable stored value, a file that cannot be written, no memory to hash.
        m_context.dialogs->plain(this, ChangeError);
        // The window stays open with the fields as they were, so the user can try again.
        return;
    }
    if (!changed)
        return;
    m_context.dialogs->plain(this, Changed);
    closeStep();
}

// Returns true once the password is stored and false after a refusal it has reported itself;
// exceptions from the file pass through to cmdOKClick. The old password is checked first, so a
// wrong one is reported even when the new ones differ too.
bool frmCambiaPassword::changePassword()
{
    const PasswordFile file(m_context.path(PasswordFile::fileName()));
    if (!file.accepts(txtPasswordOld->text())) {
        m_context.dialogs->plain(this, OldWrong);
        // Only the wrong field is emptied; the new password and its confirmation need not be typed
        // again.
        txtPasswordOld->clear();
        txtPasswordOld->setFocus();
        return false;
    }
    // Compared as typed: letter case counts here, although the stored form ignores it.
    if (TextRules::trimmed(txtPasswordNew->text()) != TextRules::trimmed(txtConferma->text())) {
        m_context.dialogs->plain(this, NotConfirmed);
        // The old password was accepted and stays, but both new entries go, since either could
        // hold the typing error.
        txtPasswordNew->clear();
        txtConferma->clear();
        txtPasswordNew->setFocus();
        return false;
    }
    file.store(txtPasswordNew->text());
    return true;
}

// Shared by "Chiudi", the title bar and a successful change. The fields are emptied before the
// signal, so no password remains in a window that is kept for later use.
void frmCambiaPassword::closeStep()
{
    txtPasswordOld->clear();
    txtPasswordNew->clear();
    txtConferma->clear();
    emit closed();
}
