/*
 * Shows the credits as one large picture, with a web link, a button for the components window and
 * the close button laid over or below it. Everything is set up in the constructor, and the two
 * actions read the window's own m_context when clicked.
 */
#include "shell/frmSplash.h"

#include "shell/Maker.h"
#include "shell/ShellPictures.h"
#include "shell/frmComponenti.h"
#include "ui/LinkLabel.h"
#include "ui/SharedIcons.h"
#include "ui/TMisc.h"

#include <QLabel>
#include <QPushButton>

frmSplash::frmSplash(const AppContext &context, QWidget *parent)
    : FixedDialog(QStringLiteral(" Nummoteca - ") + Maker::copyright(), QSize(540, 420), parent), m_context(context)
{
    setObjectName(QStringLiteral("frmSplash"));

    auto *imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(ShellPictures::creditsCard());
    imgLogo->setGeometry(20, 20, 500, 300);
    imgLogo->setAccessibleName(ShellPictures::creditsCardText());

    LinkLabel *lnkWeb = addLink(QStringLiteral("imgWeb"), SharedIcons::path("website"), QStringLiteral("Sito web"),
                                Maker::website(), 368, 330);
    connect(lnkWeb, &LinkLabel::clicked, this, [this] { TMisc::Open(m_context, Maker::website()); });

    // Created after imgLogo, so it is stacked above it. The card reaches to x 520 and y 320, and
    // the button ends at 512 and 312, just inside.
    QPushButton *btnComponenti = ShellLook::button(QStringLiteral("btnComponenti"), QStringLiteral("Componenti"),
                                                   SharedIcons::path("info"), this);
    // On the card's free corner: the row below belongs to the link and "Chiudi".
    btnComponenti->setGeometry(352, 276, 160, 36);
    // The components window lives on the stack: exec() blocks until it is closed, and it is then
    // destroyed before this window, its parent.
    connect(btnComponenti, &QPushButton::clicked, this, [this] {
        frmComponenti components(m_context, this);
        components.exec();
    });

    // The window opens on "Chiudi", not on the web picture before it.
    addCloseButton(QRect(400, 364, 120, 40))->setFocus();
}
