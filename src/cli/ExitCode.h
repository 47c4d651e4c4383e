#pragma once

// What the companion's exit status tells a script.
namespace ExitCode {
constexpr int Ok = 0;
constexpr int NotFound = 1;  // no such archive or card
constexpr int Problems = 1;  // check found something wrong
constexpr int Usage = 2;
constexpr int WrongPassword = 3;
constexpr int Failure = 4;  // a file could not be read or written
}  // namespace ExitCode
