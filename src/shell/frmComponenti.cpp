#include "shell/frmComponenti.h"

#include "ui/Palette.h"
#include "ui/TMisc.h"

#include <QFile>
#include <QPushButton>
#include <QTextBrowser>

frmComponenti::frmComponenti(const AppContext &context, QWidget *parent)
    : FixedDialog(QStringLiteral(" Componenti di Nummoteca"), QSize(640, 540), parent), m_context(context)
{
    setObjectName(QStringLiteral("frmComponenti"));

    auto *txtComponenti = new QTextBrowser(this);
    txtComponenti->setObjectName(QStringLiteral("txtComponenti"));
    txtComponenti->setAccessibleName(QStringLiteral("Licenza e componenti di Nummoteca"));
    // Addresses go to the desktop like every other link of the program.
    txtComponenti->setOpenLinks(false);
    connect(txtComponenti, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { TMisc::Open(m_context, url.toString()); });
    txtComponenti->setMarkdown(notices());
    txtComponenti->setStyleSheet(Palette::styleSheet(
        "QTextBrowser { background: #ffffff; color: @DarkSlate; border: 1px solid @SkyBlue; padding: 6px; }"));
    txtComponenti->setGeometry(20, 20, 600, 438);
    // Tab goes on to "Chiudi" rather than round the links, or the keyboard could not leave the text.
    txtComponenti->setTabChangesFocus(true);
    txtComponenti->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                           | Qt::TextSelectableByKeyboard);
    txtComponenti->setFocus();

    addCloseButton(QRect(500, 474, 120, 40));
}

QString frmComponenti::notices()
{
    QFile file(QStringLiteral(":/THIRD-PARTY.md"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}
