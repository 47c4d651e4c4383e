#include "frmSplash.h"

#include "LinkLabel.h"
#include "Maker.h"
#include "PictureButton.h"
#include "ShellPictures.h"
#include "TMisc.h"

#include <QLabel>

frmSplash::frmSplash(const AppContext &context, QWidget *parent)
    : FixedDialog(QStringLiteral(" Nummoteca - ") + Maker::copyright(), QSize(540, 420), parent), m_context(context)
{
    setObjectName(QStringLiteral("frmSplash"));

    auto *imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(ShellPictures::creditsCard());
    imgLogo->setGeometry(20, 20, 500, 300);

    auto *imgWeb = new PictureButton(QStringLiteral(":/icons/website.svg"), QSize(32, 32), this);
    imgWeb->setObjectName(QStringLiteral("imgWeb"));
    imgWeb->move(20, 368);
    auto *lnkWeb = new LinkLabel(Maker::website(), this);
    lnkWeb->setObjectName(QStringLiteral("lnkWeb"));
    lnkWeb->setGeometry(58, 368, 330, 32);
    lnkWeb->pairWith(imgWeb);
    connect(lnkWeb, &LinkLabel::clicked, this, [this] { TMisc::Open(m_context, Maker::website()); });

    addCloseButton(QRect(400, 364, 120, 40));
}
