/*
 * Runs the webcam dialog: a live picture on the left, a captured still on the right, and buttons
 * to save the still or hand it to the card editor. Frames are announced by the camera on its own
 * thread and reach showFrame() through a queued connection. Capturing copies the live box into the
 * still box, and saving and importing work from that still. The hidden label lblMemory holds the
 * caller's tag, which decides the side of the card the photo goes to, so setCallerTag() has to be
 * called before an import. The editor is held by reference and must outlive the dialog.
 */
#include "media/frmWebCam.h"

#include "media/Camera.h"
#include "storage/TextRules.h"
#include "ui/AccessibleNames.h"
#include "ui/CardOnScreen.h"
#include "ui/Palette.h"
#include "ui/PictureBox.h"
#include "ui/SavePictureDialog.h"
#include "ui/WindowBackground.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
// The two panels are 374 wide with their borders. The left one spans 24 to 398 and the right one
// starts at 807 - 24 - 366 - 8 = 409, which leaves 11 between them. A change to either size moves
// the right panel and the buttons below it.
constexpr QSize ClientSize(807, 405);
constexpr QSize PictureSize(366, 274);
constexpr int PanelTop = 16;

QImage designPicture(const char *resource)
{
    QImage picture(QString::fromLatin1(resource));
    // A resource that fails to load gives a grey picture of the panel's size, so the boxes and the
    // still are not left without an image.
    if (picture.isNull()) {
        picture = QImage(PictureSize, QImage::Format_RGB32);
        picture.fill(Qt::lightGray);
    }
    return picture;
}
}  // namespace

// The window hints give a title bar without a close button. Escape still rejects a QDialog without
// passing through btnCloseClick(), which is why the destructor switches the camera off too.
frmWebCam::frmWebCam(const AppContext &context, std::unique_ptr<Camera> camera, CardOnScreen &editor, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_context(context),
      m_camera(std::move(camera)), m_editor(editor)
{
    setObjectName(QStringLiteral("frmWebCam"));
    setWindowTitle(QStringLiteral(" Cattura foto con webcam"));
    setFixedSize(ClientSize);
    WindowBackground::apply(this);
    // Found among the window's controls like any other; m_camera still deletes it,
    // and a deleted child leaves its parent's list.
    m_camera->setObjectName(QStringLiteral("camCamera"));
    m_camera->setParent(this);

    const QImage webcam = designPicture(":/pictures/webcam-placeholder.png");
    imgCamera = addPicturePanel("panCamera", "imgCamera", 24, webcam);
    imgTarget = addPicturePanel("panTarget", "imgTarget", ClientSize.width() - 24 - PictureSize.width() - 8,
                                designPicture(":/pictures/photo-camera-placeholder.png"));
    imgCamera->setAccessibleName(QStringLiteral("Immagine dal vivo della webcam"));
    imgTarget->setAccessibleName(QStringLiteral("Foto catturata"));
    imgBianco = new PictureBox(this);
    imgBianco->setObjectName(QStringLiteral("imgBianco"));
    // Kept hidden as the blank that replaces the still after a failed save.
    imgBianco->setPicture(webcam);
    imgBianco->hide();
    lblMemory = new QLabel(this);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();

    // Under the live picture: on and off. Under the still: its three uses.
    auto *left = new QWidget(this);
    // The button rows start at 16 + 274 + 20 = 310 and end at 380, inside the window height of
    // 405.
    left->setGeometry(24, PanelTop + PictureSize.height() + 20, PictureSize.width() + 8, 70);
    QPushButton *btnAccendi = addButton(left, "btnAccendi", QStringLiteral("Accendi webcam"));
    QPushButton *btnSpegni = addButton(left, "btnSpegni", QStringLiteral("Spegni webcam"));
    btnAccendi->setGeometry(0, 0, left->width(), 30);
    btnSpegni->setGeometry(0, 36, left->width(), 30);

    auto *right = new QWidget(this);
    right->setGeometry(ClientSize.width() - 24 - PictureSize.width() - 8, PanelTop + PictureSize.height() + 20,
                       PictureSize.width() + 8, 70);
    // Two columns with a gap of 6: (374 - 6) / 2 = 184, so the second starts at 190 and ends at
    // 374.
    const int half = (right->width() - 6) / 2;
    QPushButton *btnCattura = addButton(right, "btnCattura", QStringLiteral("Cattura foto"));
    QPushButton *btnSalvaFotogramma = addButton(right, "btnSalvaFotogramma", QStringLiteral("Salva foto su disco"));
    QPushButton *btnImportaFoto = addButton(right, "btnImportaFoto", QStringLiteral("Importa foto in scheda"));
    QPushButton *btnClose = addButton(right, "btnClose", QStringLiteral("Annulla"));
    btnCattura->setGeometry(0, 0, half, 30);
    btnSalvaFotogramma->setGeometry(half + 6, 0, half, 30);
    btnImportaFoto->setGeometry(0, 36, half, 30);
    btnClose->setGeometry(half + 6, 36, half, 30);

    connect(btnAccendi, &QAbstractButton::clicked, m_camera.get(), &Camera::switchOn);
    connect(btnSpegni, &QAbstractButton::clicked, m_camera.get(), &Camera::switchOff);
    connect(btnCattura, &QAbstractButton::clicked, this, &frmWebCam::btnCatturaClick);
    connect(btnSalvaFotogramma, &QAbstractButton::clicked, this, &frmWebCam::btnSalvaFotogrammaClick);
    connect(btnImportaFoto, &QAbstractButton::clicked, this, &frmWebCam::btnImportaFotoClick);
    connect(btnClose, &QAbstractButton::clicked, this, &frmWebCam::btnCloseClick);
    // Raised on the camera's thread: the frame is taken here, on the user-interface thread.
    connect(m_camera.get(), &Camera::frameReady, this, &frmWebCam::showFrame, Qt::QueuedConnection);
}

frmWebCam::~frmWebCam()
{
    // Disconnected first, so that frames still coming in while the camera stops are no longer
    // announced to this window. The camera, a member, is then deleted before the QWidget base
    // deletes its remaining children.
    m_camera->disconnect(this);
    m_camera->switchOff();
}

QPushButton *frmWebCam::addButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

PictureBox *frmWebCam::addPicturePanel(const char *panel, const char *picture, int left, const QImage &placeholder)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QString::fromLatin1(panel));
    // The frame is 8 larger than the picture each way, which leaves the 4 of white and border that
    // the box is set in by.
    frame->setGeometry(left, PanelTop, PictureSize.width() + 8, PictureSize.height() + 8);
    frame->setStyleSheet(
        Palette::styleSheet("QFrame { background: white; border: 1px solid @PaleBlue; border-radius: 4px; }"));
    auto *box = new PictureBox(frame);
    box->setObjectName(QString::fromLatin1(picture));
    box->setGeometry(4, 4, PictureSize.width(), PictureSize.height());
    box->setPicture(placeholder);
    return box;
}

// Stores the tag for btnImportaFotoClick(), which reads it back from the label. For the two known
// tags the still also gets a name with the side and the card number, taken from the editor at this
// moment; another tag leaves the general name.
void frmWebCam::setCallerTag(const QString &tag)
{
    lblMemory->setText(tag);
    // The still is named after the photo it will become.
    const QString trimmed = TextRules::trimmed(tag);
    if (trimmed == QLatin1String("foto01") || trimmed == QLatin1String("foto02")) {
        const auto side =
            trimmed == QLatin1String("foto01") ? CardOnScreen::PhotoSide::Front : CardOnScreen::PhotoSide::Back;
        imgTarget->setAccessibleName(
            QStringLiteral("Foto catturata per il %1 %2")
                .arg(AccessibleNames::side(side), AccessibleNames::ofCard(m_editor.cardNumber())));
    }
}

void frmWebCam::showFrame()
{
    // Taken even when it is not shown, so that the camera notifies again.
    const QImage frame = m_camera->takeFrame();
    // A notice queued before the camera was switched off can arrive afterwards; its frame is taken
    // but not shown. The last live picture therefore stays in the box.
    if (m_camera->isOn() && !frame.isNull())
        imgCamera->setPicture(frame);
}

void frmWebCam::btnCatturaClick()
{
    // Copies whatever the live box holds, so a still can also be taken from the last frame after
    // the camera is off.
    imgTarget->setPicture(imgCamera->picture());
}

void frmWebCam::btnSalvaFotogrammaClick()
{
    // Only a failed save blanks the still; after any other outcome it stays and can be saved again
    // or imported.
    if (SavePictureDialog::run(m_context, this, imgTarget->picture()) == SavePictureDialog::Outcome::Failed)
        imgTarget->setPicture(imgBianco->picture());
}

void frmWebCam::btnImportaFotoClick()
{
    // The camera stops before the editor receives the photo, so it does not go on delivering
    // frames while the picture is handled.
    m_camera->switchOff();
    const QString tag = TextRules::trimmed(lblMemory->text());
    // The tag picks the side: foto01 the front, foto02 the back. With another tag no photo is
    // passed on, and the dialog still closes as accepted.
    if (tag == QLatin1String("foto01"))
        m_editor.setPhoto(CardOnScreen::PhotoSide::Front, imgTarget->picture());
    else if (tag == QLatin1String("foto02"))
        m_editor.setPhoto(CardOnScreen::PhotoSide::Back, imgTarget->picture());
    accept();
}

void frmWebCam::btnCloseClick()
{
    // Switched off at once, since the dialog object may live on after it closes.
    m_camera->switchOff();
    reject();
}
