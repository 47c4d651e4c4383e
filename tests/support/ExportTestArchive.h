#pragma once

#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// A card given as its first 20 texts and the for-sale flag; the attachment
// fields hold texts that the export must leave out.
struct TestCard {
    QStringList texts;  // Denominazione .. Note
    bool forSale = false;

    TScheda record() const
    {
        TScheda card;
        for (int f = 0; f < TScheda::TextFieldCount; ++f)
            card.setText(TScheda::Field(f), f < texts.size() ? texts[f] : QString());
        card.setForSale(forSale);
        card.setText(TScheda::File01, QStringLiteral("certificato.pdf"));
        card.setText(TScheda::Desc01, QStringLiteral("Certificato di autenticit\u00e0"));
        return card;
    }
};

inline void writeTestArchive(const QString &path, const QList<TestCard> &cards)
{
    QFile::remove(path);
    TArchivio archive;
    archive.OpenOrCreate(path);
    for (const TestCard &card : cards)
        archive.AppendCard(card.record().bytes());
    archive.Close();
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
