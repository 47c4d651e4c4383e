#pragma once

#include "storage/TScheda.h"

#include <QList>
#include <QString>
#include <QStringList>

// What is wrong with an archive file and the photos named after it: bytes
// after the last whole card, length bytes above their field's capacity,
// for-sale flags that read neither "Sì" nor "No", photo files of card
// numbers the archive does not have, and a journal path taken by something
// other than a file (which stops every save over a card). Only reads;
// nothing is repaired.
class ArchiveCheck {
public:
    struct LongField {
        qint64 card;
        TScheda::Field field;
        int length;
    };
    struct OddFlag {
        qint64 card;
        QString text;  // as the card reads it
    };

    // Throws ArchiveAccessError when the archive cannot be read.
    static ArchiveCheck run(const QString &programFolder, const QString &archiveFile, const QString &archiveName);

    bool clean() const;

    qint64 cards = 0;
    qint64 trailingBytes = 0;
    QList<LongField> longFields;
    QList<OddFlag> oddFlags;
    QStringList strayPhotos;  // file names in the photo folder, sorted
    QString blockedJournal;   // the journal's file name when it is no regular file

private:
    void checkCard(const char *record, qint64 number);
    void findStrayPhotos(const QString &programFolder, const QString &archiveName);
};
