#pragma once

#include "reportcore/Report.h"
#include "storage/TScheda.h"

#include <QImage>

#include <array>

// The printed card "Scheda Banconota": one A4 portrait page with the archive
// name, the denomination on a royal-blue bar, the front photo and the
// captioned boxes of nineteen fields.
namespace CardSheet {
// One captioned field box, in millimetres from the printable area's corner.
struct FieldBox {
    TScheda::Field field;  // its value text box is named after the field's editor control
    double left;
    double top;
    double width;
    const char *caption;
};

inline constexpr std::array<FieldBox, 19> Boxes{{
    {TScheda::Tipologia, 1, 139, 93, "TIPOLOGIA"},
    {TScheda::Paese, 96, 139, 93, "PAESE EMISSIONE"},
    {TScheda::Anno, 1, 153, 44, "ANNO EMISSIONE"},
    {TScheda::Serie, 47, 153, 47, "SERIE"},
    {TScheda::Dimensioni, 96, 153, 93, "DIMENSIONI"},
    {TScheda::Carta, 1, 167, 93, "CARTA E COLORI"},
    {TScheda::Rarita, 96, 167, 93, "RARITA'"},
    {TScheda::Valore, 1, 181, 44, "VALORE STIMATO"},
    {TScheda::Fronte, 47, 181, 142, "DESCRIZIONE FRONTE"},
    {TScheda::Disegnatore, 1, 195, 93, "DISEGNATORE"},
    {TScheda::Sicurezza, 96, 195, 93, "CARATTERISTICHE DI SICUREZZA"},
    {TScheda::Catalogo, 1, 209, 93, "CATALOGO"},
    {TScheda::Periodo, 96, 209, 93, "PERIODO DI CIRCOLAZIONE"},
    {TScheda::Retro, 1, 223, 188, "DESCRIZIONE RETRO"},
    {TScheda::Provenienza, 1, 237, 142, "PROVENIENZA"},
    {TScheda::Data, 145, 237, 44, "DATA ACQUISIZIONE"},
    {TScheda::Stato, 1, 251, 59, "STATO CONSERVAZIONE"},
    {TScheda::Luogo, 62, 251, 127, "LUOGO CONSERVAZIONE"},
    {TScheda::Note, 1, 265, 188, "NOTE"},
}};

// Parts of a field box, relative to its top-left corner.
inline constexpr double CaptionHeight = 4.8;
inline constexpr double ValueTop = 5;  // the framed value area
inline constexpr double ValueHeight = 6;
inline constexpr double ValueInsetLeft = 1;
inline constexpr double ValueInsetTop = 1.4;
inline constexpr double ValueTextHeight = 4;

inline const QRectF PhotoBox{1, 16, 188, 121};

// The value text box's name: the editor control it is filled from.
QString valueName(TScheda::Field field);

// What the sheet prints of a card: the archive's name and the twenty field
// texts as the editor shows them, saved or not (filling trims them).
struct Card {
    QString archiveName;
    std::array<QString, TScheda::TextFieldCount> fields;  // by TScheda::Field
};

// The layout as designed, not yet filled.
Report layout();
// Fills it from the card and the photo.
void fill(Report &report, const Card &card, const QImage &photo);
Report filled(const Card &card, const QImage &photo);
}  // namespace CardSheet
