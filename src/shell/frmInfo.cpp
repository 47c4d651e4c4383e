/*
 * Builds the about window once, in its constructor: a logo and title at the top, two cards drawn
 * as pictures, then a mail link and the close button. The cards come from ShellPictures together
 * with their wording, which is set as accessible name. There is no later state to update.
 */
#include "shell/frmInfo.h"

#include "shell/Maker.h"
#include "shell/ShellPictures.h"
#include "ui/Decoration.h"
#include "ui/LinkLabel.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"
#include "ui/TMisc.h"

#include <QLabel>
#include <QPushButton>

frmInfo::frmInfo(const AppContext &context, QWidget *parent)
    : FixedDialog(QStringLiteral(" Informazioni su Nummoteca"), QSize(500, 440), parent), m_context(context)
{
    setObjectName(QStringLiteral("frmInfo"));

    auto *imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(QPixmap(QStringLiteral(":/pictures/login-logo.png")));
    imgLogo->setGeometry(20, 16, 96, 96);
    // The logo is handled as decoration and gets no accessible name, unlike the two cards below,
    // which carry information.
    Decoration::hide(imgLogo);

    auto *lblTitolo = new QLabel(QStringLiteral("Nummoteca: il catalogo della tua collezione"), this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(ShellLook::font(QStringLiteral("Arial"), 12, true));
    lblTitolo->setStyleSheet(Palette::styleSheet("color: @Crimson;"));
    // The title may wrap within its 350 pixels, and the height of 48 leaves room for a second
    // line.
    lblTitolo->setWordWrap(true);
    lblTitolo->setGeometry(130, 40, 350, 48);

    auto *imgUtente = new QLabel(this);
    imgUtente->setObjectName(QStringLiteral("imgUtente"));
    imgUtente->setPixmap(ShellPictures::userCard());
    imgUtente->setGeometry(20, 124, 460, 84);
    // The card is a pixmap, so a screen reader cannot read the words drawn in it. Picture and text
    // are separate calls and must keep saying the same thing.
    imgUtente->setAccessibleName(ShellPictures::userCardText());

    auto *imgWarning = new QLabel(this);
    imgWarning->setObjectName(QStringLiteral("imgWarning"));
    imgWarning->setPixmap(ShellPictures::licenceCard());
    imgWarning->setGeometry(20, 220, 460, 92);
    imgWarning->setAccessibleName(ShellPictures::licenceCardText());

    LinkLabel *lnkWeb = addLink(QStringLiteral("imgEmail"), SharedIcons::path("mail"),
                                QStringLiteral("Scrivi un messaggio di posta elettronica"), Maker::email(), 330, 420);
    // The "mailto:" prefix makes the address a URL that the desktop gives to the mail program. The
    // lambda reads the member m_context, which lives as long as the window, and not the
    // constructor's reference parameter.
    connect(lnkWeb, &LinkLabel::clicked, this,
            [this] { TMisc::Open(m_context, QStringLiteral("mailto:") + Maker::email()); });

    QPushButton *btnChiudi = addCloseButton(QRect(360, 384, 120, 40));
    btnChiudi->setFont(ShellLook::font(QStringLiteral("Verdana"), 12));
    // The window opens on "Chiudi", not on the mail picture before it.
    btnChiudi->setFocus();
}
