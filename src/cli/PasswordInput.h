#pragma once

#include <QString>

// Where the companion takes the password from. Neither way echoes, keeps or
// logs it. Both throw CliFailure when no password can be had.
namespace PasswordInput {
// One line typed at the terminal without echo, after a prompt on standard
// error. Refused when standard input is not a terminal.
QString fromTerminal();
// The first line of the file, without its line end.
QString fromFile(const QString &path);
}  // namespace PasswordInput
