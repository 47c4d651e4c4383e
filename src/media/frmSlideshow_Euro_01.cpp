/*
 * Steps through an archive on a timer and shows the front photo of one card after another. The
 * timer clicks a hidden button, whose handler opens the archive, moves the position on and closes
 * the archive again before the photo is loaded. The position lives as text in the hidden label
 * lblPosizione: the number of the last card shown, or 0 before the first. Since the archive is
 * opened anew at each step, cards added or removed meanwhile are taken into account.
 */
#include "media/frmSlideshow_Euro_01.h"

#include "storage/CardPhotos.h"
#include "storage/PictureFile.h"
#include "storage/TArchivio.h"
#include "storage/TextRules.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"
#include "ui/PictureBox.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTimer>

namespace {
QImage placeholderPicture()
{
    QImage picture(QStringLiteral(":/pictures/slideshow-wait.png"));
    // Without the resource a plain white picture stands in, so that the window has something to
    // show.
    if (picture.isNull()) {
        picture = QImage(677, 184, QImage::Format_RGB32);
        picture.fill(Qt::white);
    }
    return picture;
}
}  // namespace

frmSlideshow_Euro_01::frmSlideshow_Euro_01(const AppContext &context, const QString &archivePath,
                                           const QString &archiveName, QWidget *parent)
    : FullScreenWindow(parent), m_context(context), m_archivePath(archivePath), m_archiveName(archiveName),
      lblPosizione(new QLabel(this)), cmdAvanti(new QPushButton(this)), imgBianco(new PictureBox(this)),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmSlideshow_Euro_01"));
    setWindowTitle(QStringLiteral(" Slide Show Banconote"));

    lblPosizione->setObjectName(QStringLiteral("lblPosizione"));
    lblPosizione->hide();
    cmdAvanti->setObjectName(QStringLiteral("cmdAvanti"));
    cmdAvanti->hide();
    imgBianco->setObjectName(QStringLiteral("imgBianco"));
    imgBianco->setPicture(placeholderPicture());
    imgBianco->hide();
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(StepInterval);

    connect(m_timer, &QTimer::timeout, cmdAvanti, &QAbstractButton::click);
    connect(cmdAvanti, &QAbstractButton::clicked, this, &frmSlideshow_Euro_01::cmdAvantiClick);
}

void frmSlideshow_Euro_01::showEvent(QShowEvent *event)
{
    FullScreenWindow::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. It must not put the placeholder back or restart the interval.
    if (event->spontaneous())
        return;
    picture()->setPicture(imgBianco->picture());
    picture()->setAccessibleName(QStringLiteral("Slide show delle banconote"));
    m_timer->start();
}

void frmSlideshow_Euro_01::cmdAvantiClick()
{
    // A step that falls due while a message of the previous one is open waits for the next.
    if (m_stepping)
        return;
    // The flag is reset on every way out, early returns included.
    QScopedValueRollback stepping(m_stepping, true);
    qint64 shown = 0;
    try {
        TArchivio archive;
        archive.OpenOrCreate(TextRules::trimmed(m_archivePath));
        if (TextRules::trimmed(lblPosizione->text()).isEmpty())
            lblPosizione->setText(QStringLiteral("0"));
        const qint64 position = TextRules::trimmed(lblPosizione->text()).toLongLong();
        const qint64 count = archive.Count();
        if (count == 0) {
            archive.Close();
            endEmpty();
            return;
        }
        // With 3 cards, positions 0, 1 and 2 show cards 1, 2 and 3. The step at position 3 only
        // sets 0, so the last photo stays for a second interval before card 1 returns. A position
        // beyond a shrunken archive starts over the same way.
        if (position < count) {
            archive.ReadCard(position + 1);
            shown = position + 1;
            lblPosizione->setText(QString::number(shown));
        } else {
            lblPosizione->setText(QStringLiteral("0"));
        }
        archive.Close();
    } catch (const ArchiveAccessError &) {
        // The timer keeps running, so a later step tries again; a card whose reading failed has
        // not moved the position.
        m_context.dialogs->notice(this, Dialogs::Icon::Error, ArchiveAccessError::message());
        return;
    }
    if (shown > 0)
        showFrontPhoto(shown);
}

void frmSlideshow_Euro_01::endEmpty()
{
    lblPosizione->clear();
    // Stopped before the notice, so that no step falls due while it is open.
    m_timer->stop();
    m_context.dialogs->notice(this, Dialogs::Icon::Information,
                              QStringLiteral("L'archivio non contiene nessuna scheda."));
    reject();
}

void frmSlideshow_Euro_01::showFrontPhoto(qint64 card)
{
    picture()->setAccessibleName(AccessibleNames::photo(CardOnScreen::PhotoSide::Front, QString::number(card)));
    const QString path = CardPhotos::frontPath(m_context.programFolder, m_archiveName, QString::number(card));
    if (!QDir().mkpath(CardPhotos::folder(m_context.programFolder))) {
        picture()->setPicture(imgBianco->picture());
        return;
    }
    const PictureFile::ReadResult result = PictureFile::read(path);
    // Any other status leaves the previous picture on the screen.
    if (result.status == PictureFile::ReadStatus::Read)
        picture()->setPicture(result.photo.picture());
    else if (result.status == PictureFile::ReadStatus::Unreadable)
        picture()->setPicture(imgBianco->picture());
}
