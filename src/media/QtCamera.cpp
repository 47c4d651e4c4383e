/*
 * Feeds frames from the default video input to the Camera base class. The first switchOn() that
 * finds a device builds the camera, sink and session, which later calls reuse. The sink calls
 * convert() directly, and publishFrame() carries the image on.
 */
#include "media/QtCamera.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

QtCamera::QtCamera(QObject *parent) : Camera(parent)
{}

QtCamera::~QtCamera()
{
    // Frames are disconnected before the members go, because convert() uses this object.
    if (m_sink)
        m_sink->disconnect(this);
    switchOff();
}

bool QtCamera::connectDevice()
{
    if (m_camera)
        return true;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // Nothing is built without a device, so the next switchOn() looks for one again.
    if (device.isNull())
        return false;
    m_camera = std::make_unique<QCamera>(device);
    m_sink = std::make_unique<QVideoSink>();
    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    // The sink may report frames on the capture thread: convert them there.
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, &QtCamera::convert, Qt::DirectConnection);
    return true;
}

void QtCamera::switchOn()
{
    if (m_on || !connectDevice())
        return;
    m_camera->start();
    m_on = true;
}

void QtCamera::switchOff()
{
    if (!m_on)
        return;
    m_camera->stop();
    m_on = false;
}

void QtCamera::convert(const QVideoFrame &frame)
{
    // Drops a frame that arrives after switchOff().
    if (m_on)
        publishFrame(frame.toImage());
}
