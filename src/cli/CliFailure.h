#pragma once

#include <QString>

// Ends a command with an exit code and a message for standard error.
struct CliFailure {
    int exitCode;
    QString message;
};
