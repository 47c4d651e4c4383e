#pragma once

#include <QPixmap>

// The fixed pictures of the about and credits windows, drawn once when shown.
namespace ShellPictures {
QPixmap userCard();     // about window: what the program is
QPixmap warningCard();  // about window: the copyright warning
QPixmap creditsCard();  // credits window
}  // namespace ShellPictures
