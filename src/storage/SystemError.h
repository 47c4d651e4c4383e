#pragma once

#include <QString>

// The reason the system gives for a failed file operation, in Italian: the
// system's own texts follow the machine's language, the program's do not.
namespace SystemError {
// `error` is an errno value; the text is a sentence without a final stop.
QString reason(int error);
}  // namespace SystemError
