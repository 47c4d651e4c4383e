#pragma once

#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QList>
#include <QStringList>

// The cards of an archive as "Field=text" for every field that is not empty,
// and the for-sale flag when it is not "No": a card compares in one line.
inline QStringList describeCard(const TScheda &card)
{
    QStringList fields;
    for (int f = 0; f < TScheda::FieldCount; ++f) {
        const QString text = card.text(TScheda::Field(f));
        if (f == TScheda::InVendita ? text != QLatin1String("No") : !text.isEmpty())
            fields << QLatin1String(TScheda::Fields[f].name) + QLatin1Char('=') + text;
    }
    return fields;
}

inline QList<QStringList> cardsIn(const QString &archivePath)
{
    QList<QStringList> cards;
    TArchivio archive;
    archive.OpenOrCreate(archivePath);
    for (qint64 n = 1; n <= archive.Count(); ++n)
        cards << describeCard(TScheda(archive.ReadCard(n)));
    archive.Close();
    return cards;
}
