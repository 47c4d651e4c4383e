/*
 * Makes a label act as a link whose text colour shows its state. Mouse events on the text and the
 * signals of a paired icon run the same press, release and click steps, and only the click step
 * emits clicked().
 */
#include "ui/LinkLabel.h"

#include <QAbstractButton>
#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(14);
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setColour(RestColour);
}

void LinkLabel::pairWith(QAbstractButton *icon)
{
    connect(icon, &QAbstractButton::pressed, this, &LinkLabel::press);
    connect(icon, &QAbstractButton::released, this, &LinkLabel::release);
    connect(icon, &QAbstractButton::clicked, this, &LinkLabel::click);
}

QColor LinkLabel::colour() const
{
    return palette().color(QPalette::WindowText);
}

void LinkLabel::setColour(QRgb rgb)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(rgb));
    setPalette(p);
}

void LinkLabel::press()
{
    setColour(PressedColour);
}

void LinkLabel::release()
{
    setColour(RestColour);
}

void LinkLabel::click()
{
    setColour(RestColour);
    emit clicked();
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    m_down = true;
    press();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts only after a left press on this label.
    if (event->button() != Qt::LeftButton || !m_down)
        return QLabel::mouseReleaseEvent(event);
    m_down = false;
    // The colour returns to rest wherever the button is let go, but only a release over the label
    // is a click. State is reset first, so slots of clicked() find the link at rest.
    release();
    if (rect().contains(event->position().toPoint()))
        click();
}
