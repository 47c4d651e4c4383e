#pragma once

#include "storage/TScheda.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <initializer_list>
#include <utility>

// Cards and archive files for the list tests.
namespace ReportsFixture {

using Fields = std::initializer_list<std::pair<TScheda::Field, QString>>;

inline TScheda card(Fields fields, bool forSale = false)
{
    TScheda c;
    for (const auto &[field, text] : fields)
        c.setText(field, text);
    c.setForSale(forSale);
    return c;
}

// A card whose summary line starts with `denomination`, the other line fields fixed.
inline TScheda named(const QString &denomination, bool forSale = false)
{
    return card({{TScheda::Denominazione, denomination},
                 {TScheda::Tipologia, QStringLiteral("Biglietto di Stato")},
                 {TScheda::Anno, QStringLiteral("1951")},
                 {TScheda::Paese, QStringLiteral("Italia")},
                 {TScheda::Serie, QStringLiteral("AB 123456")},
                 {TScheda::Valore, QStringLiteral("10,00")}},
                forSale);
}

// The raw flag bytes (length byte and text) of a card, for flags the editor never writes.
inline TScheda withFlag(TScheda c, const QByteArray &text)
{
    QByteArray bytes = c.bytes();
    const FieldDef &f = TScheda::field(TScheda::InVendita);
    bytes[f.offset] = char(text.size());
    bytes.replace(f.offset + 1, text.size(), text);
    c.assign(bytes);
    return c;
}

inline bool writeArchive(const QString &path, const QList<TScheda> &cards)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const TScheda &c : cards) {
        if (file.write(c.bytes()) != TScheda::RecordSize)
            return false;
    }
    return true;
}

}  // namespace ReportsFixture
