#pragma once

#include "media/Camera.h"

#include <atomic>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// The system's default video input through Qt Multimedia.
class QtCamera final : public Camera {
    Q_OBJECT
public:
    explicit QtCamera(QObject *parent = nullptr);
    ~QtCamera() override;

    void switchOn() override;
    void switchOff() override;
    bool isOn() const override { return m_on; }

private:
    bool connectDevice();
    void convert(const QVideoFrame &frame);

    // The session goes first: it refers to the camera and the sink.
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::atomic<bool> m_on = false;  // read on the capture thread
};
