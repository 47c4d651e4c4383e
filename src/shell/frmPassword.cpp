/*
 * Asks for the password and reports the outcome by signals, leaving it to the receivers to open
 * other windows or end the program. Typing enables or disables "OK", and both that button and
 * Enter lead to cmdOKClick, which compares the text with the password file and emits accepted() on
 * a match. "Cambia password" and "Esci" are passed on directly as signals. After a password
 * change, returnFromChange makes the field ready again.
 */
#include "shell/frmPassword.h"

#include "storage/PasswordFile.h"
#include "storage/TextRules.h"
#include "ui/Dialogs.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"
#include "ui/ShellLook.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString WrongPassword = QStringLiteral("Attenzione: password errata.");
// Shown when the password file cannot be used, as distinct from a password that does not match.
const QString ReadError = QStringLiteral(
    "Attenzione: si è verificato un errore durante la procedura di lettura della password. Si consiglia di "
    "reinstallare il software.");
}  // namespace

frmPassword::frmPassword(const AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmPassword"));
    ShellLook::makePasswordWindow(this, QStringLiteral(" Nummoteca - Autenticazione"), QSize(500, 270));
    buildLayout();
}

void frmPassword::buildLayout()
{
    auto *logo = ShellLook::picture(QStringLiteral(":/pictures/login-logo.png"), this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->move(28, 34);

    auto *heading = new QLabel(QStringLiteral("Accesso a Nummoteca"), this);
    heading->setFont(ShellLook::font(QStringLiteral("Arial"), 16, true));
    heading->setStyleSheet(Palette::styleSheet("color: @DarkSlate;"));
    heading->setGeometry(150, 26, 320, 32);

    auto *lblRigo05 = new QLabel(QStringLiteral("Immetti la password e premi OK."), this);
    lblRigo05->setObjectName(QStringLiteral("lblRigo05"));
    lblRigo05->setFont(ShellLook::font(QStringLiteral("Verdana"), 10));
    lblRigo05->setGeometry(150, 62, 320, 24);

    txtPassword = ShellLook::passwordField(QStringLiteral("txtPassword"), this);
    txtPassword->setGeometry(150, 98, 318, 38);
    // No caption stands beside it: the directions above say what it is for.
    txtPassword->setAccessibleName(QStringLiteral("Password"));
    ShellLook::addFocusRectangle(txtPassword, QStringLiteral("effPassword"));

    ShellLook::separator(QRect(20, 190, 460, 2), this);

    auto *btnCambiaPassword = ShellLook::button(QStringLiteral("btnCambiaPassword"), QStringLiteral("Cambia password"),
                                                SharedIcons::path("key"), this);
    btnCambiaPassword->setFont(ShellLook::font(QStringLiteral("Verdana"), 10, true));
    btnCambiaPassword->setGeometry(20, 208, 206, 40);

    cmdOK = ShellLook::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), SharedIcons::path("ok"), this);
    cmdOK->setGeometry(262, 208, 100, 40);
    // The field starts empty and textChanged has not fired yet, so the disabled state must be set
    // by hand here. From then on txtPasswordChange keeps it up to date.
    cmdOK->setEnabled(false);

    auto *cmdEsci =
        ShellLook::button(QStringLiteral("cmdEsci"), QStringLiteral("Esci"), SharedIcons::path("exit"), this);
    cmdEsci->setGeometry(372, 208, 108, 40);

    connect(txtPassword, &QLineEdit::textChanged, this, &frmPassword::txtPasswordChange);
    // Enter in the field does not pass through the "OK" button, so its disabled state gives no
    // protection there. txtPasswordEnter therefore repeats the test for blanks.
    connect(txtPassword, &QLineEdit::returnPressed, this, &frmPassword::txtPasswordEnter);
    connect(cmdOK, &QPushButton::clicked, this, &frmPassword::cmdOKClick);
    connect(btnCambiaPassword, &QPushButton::clicked, this, &frmPassword::changePasswordRequested);
    connect(cmdEsci, &QPushButton::clicked, this, &frmPassword::exitRequested);
}

void frmPassword::returnFromChange()
{
    // Clearing a field that held text also fires textChanged, which disables "OK" again.
    txtPassword->clear();
    txtPassword->setFocus();
}

void frmPassword::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred once; afterwards it comes back where it was.
    if (!m_placed) {
        ShellLook::centre(this);
        m_placed = true;
    }
    txtPassword->setFocus();
}

void frmPassword::closeEvent(QCloseEvent *event)
{
    // The window asks for no close button; where a window manager draws one
    // anyway, it does what "Esci" does rather than nothing.
    event->ignore();
    // The close event is ignored, so the window stays until the receiver of this signal acts.
    emit exitRequested();
}

void frmPassword::txtPasswordChange()
{
    // Trimming serves only to tell whether anything but blanks was typed. The password itself is
    // compared untrimmed in cmdOKClick, so blanks around it reach the comparison.
    cmdOK->setEnabled(!TextRules::trimmed(txtPassword->text()).isEmpty());
}

void frmPassword::txtPasswordEnter()
{
    if (!TextRules::trimmed(txtPassword->text()).isEmpty())
        cmdOKClick();
}

void frmPassword::cmdOKClick()
{
    bool matches = false;
    try {
        // The file is consulted anew at each attempt, so a password changed in the meantime counts
        // at once.
        matches = PasswordFile(m_context.path(PasswordFile::fileName())).accepts(txtPassword->text());
    } catch (const PasswordFile::Failure &) {
        // A read failure says nothing about the typed password, so the text stays in the field and
        // another attempt can be made.
        m_context.dialogs->plain(this, ReadError);
        return;
    }
    if (!matches) {
        m_context.dialogs->plain(this, WrongPassword);
        // A wrong password is removed, which disables "OK" until something new is typed.
        txtPassword->clear();
        txtPassword->setFocus();
        return;
    }
    emit accepted();
}
