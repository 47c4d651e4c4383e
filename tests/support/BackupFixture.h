#pragma once

#include "storage/Crypt.h"
#include "storage/PasswordFile.h"
#include "storage/TScheda.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// A small collection in a program folder "Nummoteca/" of a temporary folder,
// so that whatever lands beside the program folder can be seen too.
class BackupFixture {
public:
    BackupFixture() : m_folder(m_root.path() + QStringLiteral("/Nummoteca/")) { QDir().mkpath(m_folder); }

    QString folder() const { return m_folder; }
    QString root() const { return m_root.path() + QLatin1Char('/'); }
    QString path(const QString &relative) const { return m_folder + relative; }

    // Bytes that no compression shrinks, like a JPEG's.
    static QByteArray noise(qsizetype size, quint32 seed)
    {
        QRandomGenerator random(seed);
        QByteArray bytes(size, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        return bytes;
    }
    // A password file as the program writes it; made once per password, as
    // making a verifier takes a while.
    static QByteArray passwordFile(const char *password)
    {
        static QMap<QByteArray, QByteArray> made;
        if (!made.contains(password)) {
            const QString verifier = Crypt::makeVerifier(Crypt::normalised(QString::fromUtf8(password)));
            made.insert(password, "[Accesso]\r\nValore=" + PasswordFile::toHex(verifier).toLatin1() + "\r\n");
        }
        return made.value(password);
    }
    static QByteArray cards(int count, char fill)
    {
        QByteArray bytes(count * TScheda::RecordSize, fill);
        for (int i = 0; i < bytes.size(); i += 97)
            bytes[i] = char(i);
        return bytes;
    }

    void put(const QString &relative, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        TestFiles::write(path(relative), bytes);
    }

    // Three archives (five cards and a partial record), photos, attachments
    // (some in sub-folders), the password file, and beside them files a
    // backup leaves out: links to a file and to a folder outside.
    void makeCollection() const
    {
        put(QStringLiteral("Europa.nmt"), cards(3, 'E') + QByteArray(100, 'x'));
        put(QStringLiteral("Lire.nmt"), cards(2, 'L'));
        put(QStringLiteral("Vuoto.nmt"), QByteArray());
        put(QStringLiteral("Foto_Banconote/Europa_Foto_A_1.jpg"), noise(200000, 1));
        put(QStringLiteral("Foto_Banconote/Europa_Foto_B_1.jpg"), noise(150000, 2));
        put(QStringLiteral("Foto_Banconote/Lire_Foto_A_2.jpg"), noise(90000, 3));
        put(QStringLiteral("Foto_Banconote/originali/scan1.tif"), noise(30000, 5));
        put(QStringLiteral("Documenti_Allegati/Certificato perizia.pdf"), noise(60000, 4));
        put(QStringLiteral("Documenti_Allegati/perizie/2024/Perizia Lire.pdf"), noise(20000, 6));
        put(QStringLiteral("unins000.dll"), passwordFile("NUMMOTECA"));
        put(QStringLiteral("Archivio_Banconote.xls"), "<html>export</html>");
        TestFiles::write(root() + QStringLiteral("segreto.txt"), "not part of the collection");
        QFile::link(root() + QStringLiteral("segreto.txt"), path(QStringLiteral("Foto_Banconote/Link_Foto_A_1.jpg")));
        QFile::link(root() + QStringLiteral("segreto.txt"), path(QStringLiteral("Foto_Banconote/originali/link.tif")));
        QDir().mkpath(root() + QStringLiteral("fuori"));
        TestFiles::write(root() + QStringLiteral("fuori/altrove.jpg"), "not part of the collection");
        QFile::link(root() + QStringLiteral("fuori"), path(QStringLiteral("Documenti_Allegati/perizie/fuori")));
    }

    // Every file of the program folder but the backups, by relative path.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(m_folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = file.mid(m_folder.size());
            if (!relative.startsWith(QLatin1String("Backup/")))
                files.insert(relative, QFileInfo(file).isSymLink() ? QByteArray("link") : TestFiles::read(file));
        }
        return files;
    }

    // The names in the Backup folder but its lock file, which always stays.
    QStringList backupFolder() const
    {
        const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QStringList names = QDir(path(QStringLiteral("Backup"))).entryList(everything, QDir::Name);
        names.removeOne(QStringLiteral(".lock"));
        return names;
    }

private:
    QTemporaryDir m_root;
    QString m_folder;
};
