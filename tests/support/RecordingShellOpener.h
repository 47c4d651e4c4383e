#pragma once

#include "ui/ShellOpener.h"

#include <QStringList>

// Records what would have been handed to the desktop.
class RecordingShellOpener final : public ShellOpener {
public:
    void open(const QString &target) override { targets << target; }
    QStringList targets;
};
