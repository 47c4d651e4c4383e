#pragma once

#include <QString>

struct AppContext;

// The one way a file path or an address reaches the desktop's open action.
class TMisc {
public:
    // The outcome is not examined: a target that does not open has no visible effect.
    static void Open(const AppContext &context, const QString &sCommand);
};
