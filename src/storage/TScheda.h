#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>

// One field of the card record: a length byte followed by `capacity` bytes.
struct FieldDef {
    const char *name;
    int offset;
    int capacity;
    const char *control;  // objectName of the editor control that shows it
    const char *caption;  // UTF-8; empty for the hidden attachment labels
    int size() const { return capacity + 1; }
};

// The card record: 27 counted Windows-1252 strings, 3555 bytes.
// An instance is a record buffer: writing a text leaves the bytes after it
// as they were, so a buffer that is reused keeps what earlier cards left there.
class TScheda {
public:
    enum Field : int {
        Denominazione,
        Tipologia,
        Paese,
        Serie,
        Fronte,
        Anno,
        Valore,
        Dimensioni,
        Carta,
        Rarita,
        Disegnatore,
        Sicurezza,
        Catalogo,
        Periodo,
        Retro,
        Provenienza,
        Data,
        Stato,
        Luogo,
        Note,
        InVendita,
        File01,
        File02,
        File03,
        Desc01,
        Desc02,
        Desc03,
        FieldCount
    };
    static constexpr int TextFieldCount = 20;  // the editor's edits: Denominazione .. Note
    static constexpr int RecordSize = 3555;

    static constexpr std::array<FieldDef, FieldCount> Fields{{
        {"Denominazione", 0, 120, "txtDenominazione", "Denominazione banconota:"},
        {"Tipologia", 121, 50, "txtTipologia", "Tipologia:"},
        {"Paese", 172, 50, "txtPaese", "Paese di emissione:"},
        {"Serie", 223, 50, "txtSerie", "Serie:"},
        {"Fronte", 274, 250, "txtFronte", "Descrizione fronte:"},
        {"Anno", 525, 4, "txtAnno", "Anno di emissione:"},
        {"Valore", 530, 12, "txtValore", "Valore stimato: €"},
        {"Dimensioni", 543, 50, "txtDimensioni", "Dimensioni:"},
        {"Carta", 594, 120, "txtCarta", "Carta e colori:"},
        {"Rarita", 715, 50, "txtRarita", "Rarità:"},
        {"Disegnatore", 766, 50, "txtDisegnatore", "Disegnatore:"},
        {"Sicurezza", 817, 250, "txtSicurezza", "Caratteristiche di sicurezza:"},
        {"Catalogo", 1068, 120, "txtCatalogo", "Catalogo:"},
        {"Periodo", 1189, 120, "txtPeriodo", "Periodo di circolazione:"},
        {"Retro", 1310, 250, "txtRetro", "Descrizione retro:"},
        {"Provenienza", 1561, 120, "txtProvenienza", "Provenienza:"},
        {"Data", 1682, 10, "txtData", "Data acquisizione:"},
        {"Stato", 1693, 50, "txtStato", "Stato di conservazione:"},
        {"Luogo", 1744, 50, "txtLuogo", "Luogo di conservazione:"},
        {"Note", 1795, 250, "txtNote", "Note:"},
        {"InVendita", 2046, 2, "chkInVendita", "In vendita"},
        {"File01", 2049, 250, "lblFile01", ""},
        {"File02", 2300, 250, "lblFile02", ""},
        {"File03", 2551, 250, "lblFile03", ""},
        {"Desc01", 2802, 250, "lblDesc01", ""},
        {"Desc02", 3053, 250, "lblDesc02", ""},
        {"Desc03", 3304, 250, "lblDesc03", ""},
    }};

    static const FieldDef &field(Field f) { return Fields[f]; }
    static QString caption(Field f) { return QString::fromUtf8(Fields[f].caption); }

    // Whether the for-sale flag reads "Sì", "No" or anything else.
    enum class Flag { Yes, No, Other };

    TScheda();
    explicit TScheda(const QByteArray &record);  // a short record is padded with zeros

    const QByteArray &bytes() const { return m_bytes; }
    // Replaces the whole buffer (a record read from the archive).
    void assign(const QByteArray &record);

    // Pack: trimmed, Windows-1252 with best fit, cut at the capacity;
    // the bytes after the text keep what they held.
    void setText(Field f, QStringView text);
    void setForSale(bool forSale);

    // Unpack: the first L bytes (L clamped to the capacity), decoded and trimmed.
    QString text(Field f) const;
    // The same text as Windows-1252 bytes, straight from a 3555-byte record,
    // for the scans that match and list cards without unpacking them.
    static QByteArrayView fieldBytes(const char *record, Field f);
    Flag forSale() const;

private:
    QByteArray m_bytes;
};

namespace detail {
constexpr bool fieldTableIsContiguous()
{
    int offset = 0;
    for (const FieldDef &f : TScheda::Fields) {
        if (f.offset != offset)
            return false;
        offset += f.capacity + 1;
    }
    return offset == TScheda::RecordSize;
}
}  // namespace detail
static_assert(detail::fieldTableIsContiguous(), "the fields must tile the 3555-byte record");
