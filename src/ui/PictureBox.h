#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// A picture kept at its own pixel size and shown whole: scaled with its
// proportions kept (small pictures enlarged) and centred in the control.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // The control keeps its own copy: later changes to the source do not reach it.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

    // Where the picture appears inside the control.
    QRect pictureRect() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    QPixmap m_scaled;  // the picture at pictureRect's size, made when needed
};
