/*
 * Paints the cards of the about and credits windows and builds the matching texts. Each card
 * starts from blankCard(), which gives the framed gradient background, and then gets its icon and
 * words at fixed pixel positions. Picture and text draw on the same constants and helpers, so a
 * wording changed there changes in both. The layout does not adapt: a longer text has to fit the
 * box it is given.
 */
#include "shell/ShellPictures.h"

#include "shell/Maker.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"
#include "ui/ShellLook.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ShellPictures {
namespace {
// The outline is inset by 1 pixel on each side because the 1.5 pixel pen reaches 0.75 beyond the
// path, which would otherwise be cut at the edge. Outside the rounded corners the pixmap stays
// transparent.
QPixmap blankCard(const QSize &size, const QColor &top, const QColor &bottom)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(pixmap.rect()).adjusted(1, 1, -1, -1), 10, 10);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(Palette::SkyBlue), 1.5));
    p.drawPath(path);
    return pixmap;
}

void drawText(QPainter &p, const QRect &box, const QFont &font, const QColor &colour, const QString &text,
              int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap)
{
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, flags, text);
}

// Reads the version at each call, so it must be set on the application before a card is drawn;
// with none set the line ends in 1.0.
QString versionLine()
{
    return QStringLiteral("Nummoteca, versione %1")
        .arg(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("1.0")
                                                              : QCoreApplication::applicationVersion());
}

const QString UserLine = QStringLiteral("Il catalogo personale della tua collezione di banconote e cartamoneta.");
const QString LicenceNotice =
    QStringLiteral("Nummoteca è software libero: puoi copiarlo, ridistribuirlo e modificarlo secondo la GNU "
                   "General Public License, versione 3 o successiva. È fornito senza alcuna garanzia. Il testo "
                   "della licenza è nel file LICENSE della cartella del programma.");
const QString CreditsTitle = QStringLiteral("Nummoteca");
const QString CreditsLine = QStringLiteral("Archivio della tua collezione di banconote");

QStringList credits()
{
    return {
        QStringLiteral("Progetto e sviluppo: il gruppo di lavoro di Nummoteca"),
        QStringLiteral("Interfaccia grafica: Qt 6"),
        QStringLiteral("Protezione della password: libsodium (Argon2id)"),
        QStringLiteral("Icone: Tabler Icons, licenza MIT"),
        Maker::copyright(),
    };
}
}  // namespace

QPixmap userCard()
{
    QPixmap pixmap = blankCard(QSize(460, 84), Qt::white, QColor(0xE8, 0xF1, 0xFA));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred in height: 14 above, 56 of icon and 14 below make the card's 84.
    p.drawPixmap(16, 14, SharedIcons::named("euro").pixmap(56, 56));
    drawText(p, QRect(86, 10, 360, 30), ShellLook::font(QStringLiteral("Verdana"), 12, true), Palette::DarkSlate,
             versionLine());
    drawText(p, QRect(86, 40, 360, 36), ShellLook::font(QStringLiteral("Verdana"), 9), Palette::DarkSlate, UserLine);
    return pixmap;
}

QString userCardText()
{
    return versionLine() + QStringLiteral(". ") + UserLine;
}

QPixmap licenceCard()
{
    QPixmap pixmap = blankCard(QSize(460, 92), Qt::white, QColor(Palette::IceBlue));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred in height again: 22 + 48 + 22 = 92.
    p.drawPixmap(16, 22, SharedIcons::named("info").pixmap(48, 48));
    drawText(p, QRect(78, 6, 370, 80), ShellLook::font(QStringLiteral("Verdana"), 8), Palette::DarkSlate,
             LicenceNotice);
    return pixmap;
}

QString licenceCardText()
{
    return LicenceNotice;
}

QPixmap creditsCard()
{
    QPixmap pixmap = blankCard(QSize(500, 300), QColor(Palette::IceBlue), Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Needed for the icon below, which is scaled to 110 by 110 whatever its own size.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRect(24, 24, 110, 110), QPixmap(QStringLiteral(":/pictures/app-icon.png")));
    drawText(p, QRect(150, 30, 330, 44), ShellLook::font(QStringLiteral("Arial"), 24, true), Palette::SteelBlue,
             CreditsTitle);
    drawText(p, QRect(150, 74, 330, 56), ShellLook::font(QStringLiteral("Verdana"), 10), Palette::DarkSlate,
             CreditsLine);
    p.setPen(QColor(Palette::LineBlue));
    p.drawLine(24, 150, 476, 150);
    // Rows are 22 high and start every 24 pixels. The five credits begin at 162, 186, 210, 234 and
    // 258, so the last ends at 280 of 300; a sixth would run to 304 and needs a taller card.
    int top = 162;
    for (const QString &line : credits()) {
        drawText(p, QRect(24, top, 452, 22), ShellLook::font(QStringLiteral("Verdana"), 10), Palette::DarkSlate, line);
        top += 24;
    }
    return pixmap;
}
// Title, line and credits are joined by the same ". ", so the whole is read as a run of separate
// sentences.
QString creditsCardText()
{
    return QStringList{CreditsTitle, CreditsLine, credits().join(QStringLiteral(". "))}.join(QStringLiteral(". "));
}
}  // namespace ShellPictures
