#pragma once

#include "storage/TScheda.h"
#include "support/ReportsFixture.h"

#include <QByteArray>
#include <QString>

// Cards and archive files for the statistics tests.
namespace StatsFixture {

// A card with the four fields the statistics read.
inline TScheda card(const QString &country, const QString &year, const QString &value, const QString &state,
                    bool forSale = false)
{
    TScheda c;
    c.setText(TScheda::Denominazione, QStringLiteral("1000 Lire"));
    c.setText(TScheda::Paese, country);
    c.setText(TScheda::Anno, year);
    c.setText(TScheda::Valore, value);
    c.setText(TScheda::Stato, state);
    c.setForSale(forSale);
    return c;
}

// A field's raw bytes (length byte and text), for texts the editor never writes.
inline TScheda withRaw(TScheda c, TScheda::Field field, const QByteArray &text)
{
    QByteArray bytes = c.bytes();
    const FieldDef &f = TScheda::field(field);
    bytes[f.offset] = char(text.size());
    bytes.replace(f.offset + 1, text.size(), text);
    c.assign(bytes);
    return c;
}

// Archive files as the list tests write them.
using ReportsFixture::writeArchive;

}  // namespace StatsFixture
