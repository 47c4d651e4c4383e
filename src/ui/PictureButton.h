#pragma once

#include <QAbstractButton>

// A command shown as a clickable picture with a hand cursor. Tab reaches it
// and Space or Enter runs it; a click leaves the focus where the user was
// typing.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    // `picture` is a resource path (SVG or bitmap); a missing one shows nothing.
    // `name` is what a screen reader calls the command.
    PictureButton(const QString &picture, const QSize &size, const QString &name, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QSize m_size;
};
