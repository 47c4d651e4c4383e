#pragma once

#include <QString>

// Hands a file path or a web/mail address to the desktop's open action,
// without looking at the outcome.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual void open(const QString &target) = 0;
};

class DesktopShellOpener final : public ShellOpener {
public:
    void open(const QString &target) override;
};
