#include "ui/WindowBackground.h"

#include "ui/Palette.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <QtMath>

#include <algorithm>

namespace {

// Wide enough that painting the background copies runs of pixels.
constexpr int StripWidth = 64;

// The gradient drawn once at the window's height: painting it from a picture
// copies pixels, where the gradient itself is worked out again pixel by pixel
// behind every field that changes.
void paintGradient(QWidget *window)
{
    const int height = std::max(1, window->height());
    const qreal ratio = window->devicePixelRatioF();
    QImage strip(StripWidth, qCeil(height * ratio), QImage::Format_RGB32);
    strip.setDevicePixelRatio(ratio);
    {
        QPainter painter(&strip);
        QLinearGradient gradient(0, 0, 0, height);
        gradient.setColorAt(0, QColor(Palette::SteelBlue));
        gradient.setColorAt(1, Qt::white);
        painter.fillRect(QRectF(0, 0, StripWidth / ratio, height), gradient);
    }
    QPalette palette = window->palette();
    palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(strip)));
    window->setPalette(palette);
}

// Draws the gradient again when the window's height changes.
class GradientFollower : public QObject {
public:
    explicit GradientFollower(QWidget *window) : QObject(window), m_height(window->height())
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Resize && window->height() != m_height) {
            m_height = window->height();
            paintGradient(window);
        }
        return false;
    }

private:
    int m_height;
};

}  // namespace

namespace WindowBackground {

void apply(QWidget *window)
{
    paintGradient(window);
    new GradientFollower(window);
    window->setAutoFillBackground(true);
}

}  // namespace WindowBackground
