#pragma once

#include <QString>

// The maker's details, settings of the build.
namespace Maker {
QString website();
QString email();
QString copyright();
}  // namespace Maker
