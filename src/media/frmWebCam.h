#pragma once

#include "ui/AppContext.h"

#include <QDialog>

#include <memory>

class Camera;
class PictureBox;
class QLabel;
class QPushButton;
class CardOnScreen;

// Takes a still with the camera and imports it into the editor's photo slot
// that the caller tag names ("foto01" front, "foto02" back).
class frmWebCam : public QDialog {
    Q_OBJECT
public:
    frmWebCam(const AppContext &context, std::unique_ptr<Camera> camera, CardOnScreen &editor,
              QWidget *parent = nullptr);
    ~frmWebCam() override;

    // lblMemory.
    void setCallerTag(const QString &tag);

private:
    QPushButton *addButton(QWidget *parent, const char *name, const QString &text);
    PictureBox *addPicturePanel(const char *panel, const char *picture, int left, const QImage &placeholder);
    void showFrame();
    void btnCatturaClick();
    void btnSalvaFotogrammaClick();
    void btnImportaFotoClick();
    void btnCloseClick();

    AppContext m_context;
    std::unique_ptr<Camera> m_camera;
    CardOnScreen &m_editor;
    QLabel *lblMemory;
    PictureBox *imgCamera;
    PictureBox *imgTarget;
    PictureBox *imgBianco;
};
