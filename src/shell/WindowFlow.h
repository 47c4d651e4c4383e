#pragma once

#include "editor/frmCartoline.h"
#include "ui/AppContext.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Camera;
class QWidget;
class frmApriCatalogo;
class frmAvvio;
class frmCambiaPassword;
class frmCreaCatalogo;
class frmGalleria;
class frmPassword;

// The six long-lived windows and every hand-over between them; the working
// windows the editor asks for are opened here, modally, one instance per use.
class WindowFlow : public QObject {
    Q_OBJECT
public:
    explicit WindowFlow(const AppContext &context, QObject *parent = nullptr);
    ~WindowFlow() override;

    // Shows the login window.
    void start();

    frmPassword *login() const { return m_login.get(); }
    frmAvvio *launcher() const { return m_launcher.get(); }
    frmCambiaPassword *changePassword() const { return m_change.get(); }
    frmApriCatalogo *openArchive() const { return m_open.get(); }
    frmCartoline *editor() const { return m_editor.get(); }
    frmCreaCatalogo *createArchive() const { return m_create.get(); }

    // Makes the camera of each webcam window; the system's default camera unless replaced.
    using CameraFactory = std::function<std::unique_ptr<Camera>()>;
    void setCameraFactory(CameraFactory factory) { m_cameraFactory = std::move(factory); }

signals:
    // The user ended the application; every window is hidden.
    void finished();

private:
    void wireLongLived();
    void wireEditor();
    void handOver(QWidget *from, QWidget *to);
    void returnToLogin();
    void openEditor(const QString &path, const QString &name);
    void end();

    void openSearch();
    void openForSale();
    void openExport();
    void openAttachments();
    void openEditorHelp();
    void openSlideshow();
    void openZoom(frmCartoline::PhotoSide side);
    void openWebcam(frmCartoline::PhotoSide side);
    void openCardPrint();
    void openCardPreview();
    void openStatistics();
    void openGallery();

    AppContext m_context;
    bool m_ending = false;
    bool m_loggedIn = false;
    CameraFactory m_cameraFactory;
    // Created in this order at start-up, the main window first.
    std::unique_ptr<frmPassword> m_login;
    std::unique_ptr<frmAvvio> m_launcher;
    std::unique_ptr<frmCambiaPassword> m_change;
    std::unique_ptr<frmApriCatalogo> m_open;
    std::unique_ptr<frmCartoline> m_editor;
    std::unique_ptr<frmCreaCatalogo> m_create;
    // Modeless: at most one, closed with the editor.
    QPointer<frmGalleria> m_gallery;
};
