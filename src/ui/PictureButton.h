#pragma once

#include <QAbstractButton>

// A command shown as a clickable picture with a hand cursor. It never takes
// the keyboard focus, so clicking it leaves the focus where the user was typing.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    // `picture` is a resource path (SVG or bitmap); a missing one shows nothing.
    PictureButton(const QString &picture, const QSize &size, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_size;
};
