#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>

// The video camera of the webcam window. Implementations deliver frames on a
// thread of their own; the window takes the latest one on the user-interface
// thread. Until the window has taken a frame no further notice is raised, so
// a slow screen never builds up a backlog of frames.
class Camera : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts frame delivery from the default capture device; does nothing
    // while on, or when there is no device.
    virtual void switchOn() = 0;
    // Stops frame delivery; does nothing while off.
    virtual void switchOff() = 0;
    virtual bool isOn() const = 0;

    // The latest frame delivered (null before the first); any thread.
    QImage takeFrame();

signals:
    // A new frame waits to be taken. Raised on the camera's thread.
    void frameReady();

protected:
    // For implementations, on the camera's thread.
    void publishFrame(const QImage &frame);

private:
    QMutex m_mutex;
    QImage m_frame;
    bool m_waiting = false;
};
