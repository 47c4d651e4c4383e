#pragma once

#include "media/FullScreenWindow.h"
#include "ui/AppContext.h"

class PictureBox;
class QAbstractButton;
class QLabel;
class QTimer;

// The slideshow of the front photos of an archive, in card order, one every
// six seconds, starting again after the last card; a click closes it.
class frmSlideshow_Euro_01 : public FullScreenWindow {
    Q_OBJECT
public:
    static constexpr int StepInterval = 6000;  // ms

    // The archive as the editor names it: lblFile and lblNome.
    frmSlideshow_Euro_01(const AppContext &context, const QString &archivePath, const QString &archiveName,
                         QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdAvantiClick();
    void showFrontPhoto(qint64 card);
    void endEmpty();

    AppContext m_context;
    QString m_archivePath;
    QString m_archiveName;
    QLabel *lblPosizione;
    QAbstractButton *cmdAvanti;
    PictureBox *imgBianco;
    QTimer *m_timer;
    bool m_stepping = false;
};
