#pragma once

#include <QDialog>

class PictureBox;

// The layout the viewer and the slideshow share: a maximised window with a
// centred panel `panContainer` holding the picture `imgFoto`, both the size of
// the screen less 60 x 90, the picture shown whole. A click on either closes it.
class FullScreenWindow : public QDialog {
    Q_OBJECT
public:
    explicit FullScreenWindow(QWidget *parent = nullptr);

    PictureBox *picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_panel;
    PictureBox *m_picture;
};
