/*
 * Builds the launcher and sorts its commands into two kinds. Creating, opening and exiting are
 * only announced as signals, for the owner of the windows to act on, while help, about, credits,
 * backups and the web site are handled here. Widgets are placed at fixed coordinates on the panel.
 * The two work areas share addWorkArea, which ties a picture and a button to one signal.
 */
#include "shell/frmAvvio.h"

#include "collection/frmCopieSicurezza.h"
#include "shell/HelpTopics.h"
#include "shell/Maker.h"
#include "shell/frmGuida.h"
#include "shell/frmInfo.h"
#include "shell/frmSplash.h"
#include "ui/Decoration.h"
#include "ui/Palette.h"
#include "ui/PictureButton.h"
#include "ui/SharedIcons.h"
#include "ui/TMisc.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>

frmAvvio::frmAvvio(const AppContext &context, QWidget *parent)
    : PanelWindow(QStringLiteral(" Nummoteca"), QSize(995, 692), parent), m_context(context)
{
    setObjectName(QStringLiteral("frmAvvio"));
    buildLayout();
}

void frmAvvio::buildLayout()
{
    QWidget *p = panel();

    auto *title = ShellLook::picture(QStringLiteral(":/pictures/launcher-title.png"), p);
    // Centred from the picture's own width: one 595 wide on a 995 wide panel starts at (995 - 595)
    // / 2 = 200.
    title->move((p->width() - title->width()) / 2, 24);
    auto *subtitle = ShellLook::picture(QStringLiteral(":/pictures/launcher-subtitle.png"), p);
    subtitle->move((p->width() - subtitle->width()) / 2, 104);

    auto *imgInfo =
        new PictureButton(SharedIcons::path("info"), QSize(44, 44), QStringLiteral("Informazioni su Nummoteca"), p);
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setToolTip(QStringLiteral("Informazioni su Nummoteca"));
    imgInfo->move(16, 16);
    auto *imgGuida = new PictureButton(SharedIcons::path("help"), QSize(44, 44), QStringLiteral("Guida"), p);
    imgGuida->setObjectName(QStringLiteral("imgGuida"));
    imgGuida->setToolTip(QStringLiteral("Guida"));
    // 60 is the 44 wide picture plus a margin of 16, matching the info picture at the left.
    imgGuida->move(p->width() - 60, 16);
    auto *imgCopie =
        new PictureButton(SharedIcons::path("backups"), QSize(44, 44), QStringLiteral("Copie di sicurezza"), p);
    imgCopie->setObjectName(QStringLiteral("imgCopie"));
    imgCopie->setToolTip(QStringLiteral("Copie di sicurezza"));
    // A further 52 to the left: 44 for this picture and a gap of 8 before the help picture.
    imgCopie->move(p->width() - 112, 16);

    // The cards are 360 wide and lie symmetrically in 995: the first covers 112 to 472, the second
    // 523 to 883, which leaves 112 on the right as well.
    QPushButton *btnApp01 = addWorkArea(112, QStringLiteral("01"), QStringLiteral(":/pictures/create-archive.png"),
                                        QStringLiteral("Crea nuovo archivio"), SharedIcons::path("create-archive"),
                                        &frmAvvio::createRequested);
    addWorkArea(523, QStringLiteral("02"), QStringLiteral(":/pictures/open-archive.png"),
                QStringLiteral("Apri archivio esistente"), SharedIcons::path("open-archive"), &frmAvvio::openRequested);

    auto *imgSito = new PictureButton(QStringLiteral(":/pictures/website-strip.png"), QSize(995, 40),
                                      QStringLiteral("Sito web"), p);
    imgSito->setObjectName(QStringLiteral("imgSito"));
    imgSito->setToolTip(Maker::website());
    imgSito->move(0, 580);

    auto *imgCopyright =
        new PictureButton(SharedIcons::path("copyright"), QSize(44, 44), QStringLiteral("Riconoscimenti"), p);
    imgCopyright->setObjectName(QStringLiteral("imgCopyright"));
    imgCopyright->setToolTip(QStringLiteral("Riconoscimenti"));
    imgCopyright->move(16, p->height() - 60);
    auto *imgEsci = new PictureButton(SharedIcons::path("exit"), QSize(44, 44), QStringLiteral("Esci da Nummoteca"), p);
    imgEsci->setObjectName(QStringLiteral("imgEsci"));
    imgEsci->setToolTip(QStringLiteral("Esci da Nummoteca"));
    imgEsci->move(p->width() - 60, p->height() - 60);

    connect(imgInfo, &QAbstractButton::clicked, this, &frmAvvio::imgInfoClick);
    connect(imgGuida, &QAbstractButton::clicked, this, &frmAvvio::imgGuidaClick);
    connect(imgCopie, &QAbstractButton::clicked, this, &frmAvvio::imgCopieClick);
    connect(imgSito, &QAbstractButton::clicked, this, &frmAvvio::imgSitoClick);
    connect(imgCopyright, &QAbstractButton::clicked, this, &frmAvvio::imgCopyrightClick);
    // Signal connected to signal: the picture does not close the window itself, it makes the same
    // request as the title bar.
    connect(imgEsci, &QAbstractButton::clicked, this, &frmAvvio::exitRequested);
    // The launcher opens on its first command, not on the small pictures above it.
    btnApp01->setFocus();
}

// Builds one card with its picture and button and returns the button, so the caller can focus it.
// The request is a pointer to one of this class's signals, and the suffix completes the object
// names, so "01" gives imgApp01 and btnApp01.
QPushButton *frmAvvio::addWorkArea(int left, const QString &suffix, const QString &picture, const QString &caption,
                                   const QString &icon, void (frmAvvio::*request)())
{
    // The card is a sibling of the picture and button, not their parent. It must be created first,
    // because later siblings are stacked above it, and its style sheet, which has no selector,
    // would spread its border and background to children.
    auto *card = new QWidget(panel());
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(Palette::styleSheet("background: rgba(255, 255, 255, 200); border: 1px solid @SkyBlue; "
                                            "border-radius: 14px;"));
    card->setGeometry(left, 164, 360, 390);
    Decoration::hide(card);

    // The picture is the button's command once more: for the keyboard and a
    // screen reader the button alone stands for it.
    auto *img = new PictureButton(picture, QSize(256, 256), caption, panel());
    img->setObjectName(QStringLiteral("imgApp") + suffix);
    // Centred in the card: (360 - 256) / 2 = 52. The button below uses (360 - 300) / 2 = 30.
    img->move(left + 52, 186);
    img->setFocusPolicy(Qt::NoFocus);
    Decoration::hide(img);
    QPushButton *btn = ShellLook::button(QStringLiteral("btnApp") + suffix, caption, icon, panel());
    btn->setFont(ShellLook::font(QStringLiteral("Verdana"), 13, true));
    btn->setIconSize(QSize(26, 26));
    // The picture ends at 186 + 256 = 442 and the button covers 470 to 526, so 28 remain above it
    // and 28 below it to the card's end at 554.
    btn->setGeometry(left + 30, 470, 300, 56);

    connect(img, &QAbstractButton::clicked, this, request);
    connect(btn, &QAbstractButton::clicked, this, request);
    return btn;
}

// Accepting lets the window go, then the exit is requested. Since this runs on closing by code
// too, a receiver that answers the exit picture by calling close() here gets the signal a second
// time.
void frmAvvio::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit exitRequested();
}

void frmAvvio::imgGuidaClick()
{
    frmGuida::showTopic(m_context, this, HelpTopics::overview());
}

void frmAvvio::imgInfoClick()
{
    // The window has a parent, but the unique_ptr deletes it as soon as exec() returns; otherwise
    // a closed window would stay with the launcher at each use.
    const auto window = std::make_unique<frmInfo>(m_context, this);
    window->exec();
}

void frmAvvio::imgCopyrightClick()
{
    const auto window = std::make_unique<frmSplash>(m_context, this);
    window->exec();
}

void frmAvvio::imgCopieClick()
{
    const auto window = std::make_unique<frmCopieSicurezza>(m_context, this);
    // With the backups window as context and as help parent, the connection ends with it and the
    // topic opens over it while it is modal.
    connect(window.get(), &frmCopieSicurezza::helpRequested, window.get(),
            [this, shown = window.get()] { frmGuida::showTopic(m_context, shown, HelpTopics::backupsWindow()); });
    window->exec();
}

void frmAvvio::imgSitoClick()
{
    TMisc::Open(m_context, Maker::website());
}
