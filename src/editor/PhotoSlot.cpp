/*
 * Keeps one photo and the widget that displays it in step. Files chosen, dropped or pasted go
 * through loadFile, and image data from a drop or the clipboard goes straight to setPhoto, which
 * stores the photo and hands the view its shown form. Drags arrive through an event filter on the
 * view, pasting through a shortcut bound to it.
 */
#include "editor/PhotoSlot.h"

#include "storage/PictureFile.h"
#include "ui/Dialogs.h"
#include "ui/PictureBox.h"
#include "ui/SavePictureDialog.h"
#include "ui/WaitCursor.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QShortcut>

namespace {

const QString OpenCaption = QStringLiteral("Selezionare un file di immagine in formato Jpeg o Bitmap.");
const QString OpenFilter = QStringLiteral("Immagine JPEG (*.jpg *.jpeg);;Immagine Bitmap (*.bmp)");

// The one local file a drag or the clipboard carries; empty for anything else.
QString singleLocalFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    return data->urls().constFirst().toLocalFile();
}

bool carriesPicture(const QMimeData *data)
{
    return data && (data->hasImage() || !singleLocalFile(data).isEmpty());
}

}  // namespace

// The view is the QObject parent, so the slot is destroyed with it. The placeholder box must
// already hold its picture, because showPlaceholder reads it here.
PhotoSlot::PhotoSlot(const AppContext &context, PictureBox *view, const PictureBox *placeholder, QWidget *window)
    : QObject(view), m_context(context), m_view(view), m_placeholder(placeholder), m_window(window)
{
    m_view->setAcceptDrops(true);
    // Tab reaches it as well, so that a picture can be pasted without the mouse.
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->installEventFilter(this);
    // WidgetShortcut limits Ctrl+V to the moment this view has the focus, so two slots in one
    // window do not compete for the key and text fields keep their own paste.
    auto *pasteKey = new QShortcut(QKeySequence::Paste, m_view, nullptr, nullptr, Qt::WidgetShortcut);
    connect(pasteKey, &QShortcut::activated, this, &PhotoSlot::paste);
    showPlaceholder();
}

void PhotoSlot::setPhoto(const Photo &photo)
{
    m_photo = photo;
    m_view->setPicture(photo.shown());
}

void PhotoSlot::showPlaceholder()
{
    setPhoto(m_placeholder->picture());
}

void PhotoSlot::load()
{
    const QString path = m_context.dialogs->openFileName(m_window, OpenCaption, QString(), OpenFilter);
    if (!path.isEmpty())
        loadFile(path);
}

QSize PhotoSlot::shownSize() const
{
    // Logical size times the screen's pixel ratio: a 366 x 260 view at ratio 2 asks for 732 x 520
    // pixels.
    return m_view->size() * m_view->devicePixelRatioF();
}

void PhotoSlot::loadFile(const QString &path)
{
    const WaitCursor busy;
    const PictureFile::ReadResult result = PictureFile::read(path, PictureFile::Links::Follow, shownSize());
    // An unreadable file replaces the photo with the placeholder, while an unknown format or a
    // picture that cannot be decoded leaves the previous photo in place.
    switch (result.status) {
    case PictureFile::ReadStatus::Read: setPhoto(result.photo); break;
    case PictureFile::ReadStatus::Unreadable: showPlaceholder(); break;
    case PictureFile::ReadStatus::UnknownFormat:
    case PictureFile::ReadStatus::Undecodable: break;
    }
}

void PhotoSlot::writeToFile()
{
    if (SavePictureDialog::run(m_context, m_window, m_photo) == SavePictureDialog::Outcome::Failed)
        showPlaceholder();
}

void PhotoSlot::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    // A copied file is tried before image data, so when the clipboard offers both the file is
    // loaded.
    const QString file = singleLocalFile(data);
    if (!file.isEmpty()) {
        loadFile(file);
        return;
    }
    const QImage picture = QGuiApplication::clipboard()->image();
    if (!picture.isNull())
        setPhoto(picture);
}

bool PhotoSlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    if (event->type() == QEvent::DragEnter) {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (carriesPicture(drag->mimeData()))
            drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = singleLocalFile(drop->mimeData());
        if (!file.isEmpty())
            loadFile(file);
        else if (const QImage picture = qvariant_cast<QImage>(drop->mimeData()->imageData()); !picture.isNull())
            setPhoto(picture);
        drop->acceptProposedAction();
        return true;
    }
    return false;
}
