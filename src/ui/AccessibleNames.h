#pragma once

#include "ui/CardOnScreen.h"

#include <QString>

class QLabel;
class QWidget;

// The names a screen reader reads where no caption or text already gives one.
namespace AccessibleNames {
// A caption as the user knows it: its text before the colon.
QString fromCaption(const QString &caption);
// `field` is named by its caption label, which also becomes the label of the
// field (its buddy), so that a screen reader relates the two.
void nameByCaption(QLabel *caption, QWidget *field);

// "fronte" or "retro".
QString side(CardOnScreen::PhotoSide side);
// "della scheda 3", or "della nuova scheda" for a card not yet in the archive.
QString ofCard(const QString &cardNumber);
// "Foto del fronte della scheda 3".
QString photo(CardOnScreen::PhotoSide side, const QString &cardNumber);
}  // namespace AccessibleNames
