#pragma once

#include "storage/TScheda.h"

#include <QImage>
#include <QString>

#include <functional>

class QObject;

// The card on screen in the record editor, as the windows of the layers
// above it read and change it: they get this, never the editor itself.
class CardOnScreen {
public:
    enum class PhotoSide { Front, Back };  // imgFoto, imgFoto02

    // The open archive: lblFile and lblNome, trimmed.
    virtual QString archivePath() const = 0;
    virtual QString archiveName() const = 0;
    // The card's number in the archive (lblPosizione, trimmed); empty for a new card.
    virtual QString cardNumber() const = 0;

    // As the controls hold it now (untrimmed), saved or not: one of the
    // twenty edits or one of the six attachment labels (File01 .. Desc03).
    virtual QString fieldText(TScheda::Field field) const = 0;

    // The pictures of the two photo slots. A picture set here has no file
    // behind it: saving the card encodes it once.
    virtual QImage photo(PhotoSide side) const = 0;
    virtual void setPhoto(PhotoSide side, const QImage &picture) = 0;

    // Writes a card into the controls as showing a card does (fields, flag,
    // attachment labels, number) and loads its photos.
    virtual void showRecord(const TScheda &card, qint64 number) = 0;

    // Calls `changed`, while `receiver` lives, each time the card number on
    // screen changes (another card, a new one, an emptied editor).
    virtual void watchCardNumber(QObject *receiver, std::function<void()> changed) = 0;

protected:
    ~CardOnScreen() = default;  // never owned through this interface
};
