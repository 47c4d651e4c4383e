/*
 * Builds the Italian accessible names for fields and photos; a photo's name is put together from
 * the side and card phrases.
 */
#include "ui/AccessibleNames.h"

#include <QLabel>

namespace AccessibleNames {

QString fromCaption(const QString &caption)
{
    // A caption without a colon is kept whole, since section 0 is then the entire text: "Note:"
    // and "Note" both give "Note".
    return caption.section(QLatin1Char(':'), 0, 0).trimmed();
}

void nameByCaption(QLabel *caption, QWidget *field)
{
    caption->setBuddy(field);
    field->setAccessibleName(fromCaption(caption->text()));
}

QString side(CardOnScreen::PhotoSide side)
{
    return side == CardOnScreen::PhotoSide::Front ? QStringLiteral("fronte") : QStringLiteral("retro");
}

QString ofCard(const QString &cardNumber)
{
    return cardNumber.isEmpty() ? QStringLiteral("della nuova scheda")
                                : QStringLiteral("della scheda %1").arg(cardNumber);
}

QString photo(CardOnScreen::PhotoSide photoSide, const QString &cardNumber)
{
    return QStringLiteral("Foto del %1 %2").arg(side(photoSide), ofCard(cardNumber));
}

}  // namespace AccessibleNames
