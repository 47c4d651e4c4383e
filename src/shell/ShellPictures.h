#pragma once

#include <QPixmap>
#include <QString>

// The fixed pictures of the about and credits windows, drawn once when shown,
// and the words on each, which a screen reader reads instead.
namespace ShellPictures {
QPixmap userCard();  // about window: what the program is
QString userCardText();
QPixmap licenceCard();  // about window: the licence in brief
QString licenceCardText();
QPixmap creditsCard();  // credits window
QString creditsCardText();
}  // namespace ShellPictures
