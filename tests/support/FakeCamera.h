#pragma once

#include "media/Camera.h"

#include <atomic>
#include <thread>

// A camera for tests: frames come when the test hands them over, each
// delivered from a thread of its own as a capture device does.
class FakeCamera final : public Camera {
public:
    explicit FakeCamera(bool devicePresent = true) : m_device(devicePresent) {}

    void switchOn() override { m_on = m_device; }
    void switchOff() override { m_on = false; }
    bool isOn() const override { return m_on; }

    // One frame, published on another thread; nothing while the camera is off.
    void deliver(const QImage &frame)
    {
        std::thread device([this, frame] {
            if (m_on)
                publishFrame(frame);
        });
        device.join();
    }

private:
    bool m_device;
    std::atomic<bool> m_on = false;
};
