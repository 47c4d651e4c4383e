#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Started with this argument, the executable is the writer that gets killed.
constexpr char WriterMode[] = "--append-and-rewrite";
constexpr int Kills = 60;

// "K<number>V<version>": the card's number and how often it was written over.
QString label(qint64 number, int version)
{
    return QStringLiteral("K%1V%2").arg(number).arg(version);
}

// A full card whose every text depends on its label, so that a torn write shows.
QByteArray cardFor(const QString &name)
{
    TScheda card;
    for (int i = 0; i < TScheda::FieldCount; ++i)
        card.setText(TScheda::Field(i), (name + u'.').repeated(TScheda::Fields[i].capacity / (name.size() + 1)));
    card.setText(TScheda::Denominazione, name);
    card.setForSale(name.endsWith(u'3'));
    return card.bytes();
}

struct Label {
    qint64 number = 0;
    int version = -1;
};

Label parse(const QString &name)
{
    const qsizetype v = name.indexOf(u'V');
    if (!name.startsWith(u'K') || v < 2)
        return {};
    return {name.mid(1, v - 1).toLongLong(), name.mid(v + 1).toInt()};
}

// Appends new cards and writes over old ones, one user action at a time as the
// editor does, until it is killed. After every action that reported success it
// prints "<number> <version>".
int runWriter(const QString &path, quint32 seed)
{
    QRandomGenerator random(seed);
    for (;;) {
        try {
            TArchivio archive;
            archive.OpenOrCreate(path);
            const qint64 count = archive.Count();
            Label written;
            if (count == 0 || random.bounded(2) == 0) {
                written = {count + 1, 0};
                if (archive.AppendCard(cardFor(label(written.number, 0))) != written.number)
                    return 4;
            } else {
                const qint64 number = 1 + random.bounded(int(count));
                const Label old = parse(TScheda(archive.ReadCard(number)).text(TScheda::Denominazione));
                written = {number, old.version + 1};
                archive.WriteCard(number, cardFor(label(number, written.version)));
            }
            archive.Close();
            std::printf("%lld %d\n", static_cast<long long>(written.number), written.version);
            std::fflush(stdout);
        } catch (const ArchiveAccessError &) {
            return 3;
        }
    }
}

}  // namespace

class tst_CrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesAndTearsNothing();
};

void tst_CrashSafety::killedWriterLosesAndTearsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Europa.nmt"));
    QHash<qint64, int> reported;  // card number -> latest version reported saved
    QRandomGenerator random(QRandomGenerator::global()->generate());

    for (int kill = 0; kill < Kills; ++kill) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(WriterMode), path, QString::number(random.generate())});
        QVERIFY(writer.waitForStarted());
        // A random moment once it has begun to write.
        QVERIFY(writer.waitForReadyRead(60000));
        QTest::qSleep(random.bounded(1, 40));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);  // killed, not ended by a failure

        const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                reported[parts[0].toLongLong()] = qMax(reported.value(parts[0].toLongLong(), -1), parts[1].toInt());
        }

        // Every card is whole and in its place; every card reported saved is there,
        // as written or as written over later.
        TArchivio archive;
        archive.OpenOrCreate(path);
        const qint64 count = archive.Count();
        for (qint64 n = 1; n <= count; ++n) {
            const QByteArray record = archive.ReadCard(n);
            const QString name = TScheda(record).text(TScheda::Denominazione);
            QVERIFY2(record == cardFor(name), qPrintable(QStringLiteral("card %1 torn").arg(archive.position())));
            const Label found = parse(name);
            QCOMPARE(found.number, archive.position());
            QVERIFY2(found.version >= reported.value(found.number, -1), qPrintable(name));
        }
        archive.Close();
        for (auto it = reported.cbegin(); it != reported.cend(); ++it)
            QVERIFY(it.key() <= count);
    }
    QVERIFY(reported.size() > 1);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], WriterMode) == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt());
    tst_CrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
