#pragma once

#include <QLabel>

class QAbstractButton;

// A link text: dark blue at rest, orange while the mouse button is held down
// on it or on its icon; a click hands its target on through clicked().
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr QRgb RestColour = 0xFF00008B;
    static constexpr QRgb PressedColour = 0xFFFFA500;

    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

    // The icon beside the link reacts to the mouse like the text itself.
    void pairWith(QAbstractButton *icon);
    QColor colour() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setColour(QRgb rgb);
    void press();
    void release();
    void click();

    bool m_down = false;
};
