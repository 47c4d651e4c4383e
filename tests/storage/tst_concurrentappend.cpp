#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

// Started with this argument, the executable is an appender instead of the test.
constexpr char AppendMode[] = "--append-cards";
constexpr int Writers = 4;
constexpr int CardsPerWriter = 500;

QString label(int writer, int card)
{
    return QStringLiteral("W%1-%2").arg(writer).arg(card, 3, 10, QLatin1Char('0'));
}

// A full card whose every text depends on its label, so that a torn or mixed write shows.
QByteArray cardFor(const QString &name)
{
    TScheda card;
    for (int i = 0; i < TScheda::FieldCount; ++i) {
        const auto f = TScheda::Field(i);
        card.setText(
            f,
            (name + u' ').repeated(TScheda::Fields[i].capacity / (name.size() + 1)).left(TScheda::Fields[i].capacity));
    }
    card.setText(TScheda::Denominazione, name);
    card.setForSale(name.endsWith(u'7'));
    return card.bytes();
}

// Appends its cards one user action at a time, as the editor does. It says "ready" and waits
// for a line on stdin first, so that all writers are up before any appends.
// Prints "<label> <number>" for every card so that the test can check the numbers it got.
int runAppender(const QString &path, int writer)
{
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    for (int i = 0; i < CardsPerWriter; ++i) {
        const QString name = label(writer, i);
        try {
            TArchivio archive;
            archive.OpenOrCreate(path);
            const qint64 number = archive.AppendCard(cardFor(name));
            archive.Close();
            std::printf("%s %lld\n", qPrintable(name), static_cast<long long>(number));
        } catch (const ArchiveAccessError &) {
            return 3;
        }
    }
    return 0;
}

}  // namespace

class tst_ConcurrentAppend : public QObject {
    Q_OBJECT

private slots:
    void fourProcessesAppendAtOnce();

private:
    void appendTogether();
};

void tst_ConcurrentAppend::fourProcessesAppendAtOnce()
{
    // A lost race shows only now and then; a few rounds make a missing lock hard to miss.
    for (int round = 0; round < 3 && !QTest::currentTestFailed(); ++round)
        appendTogether();
}

void tst_ConcurrentAppend::appendTogether()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Europa.nmt"));
    {
        // A partial record left by a crash: the first append must write over it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(1000, 'x')), 1000);
    }

    QProcess writers[Writers];
    for (int w = 0; w < Writers; ++w) {
        writers[w].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writers[w].start(QCoreApplication::applicationFilePath(),
                         {QString::fromLatin1(AppendMode), path, QString::number(w)});
        QVERIFY(writers[w].waitForStarted());
    }
    // All are running before any may begin: none appends until it reads this line.
    for (QProcess &writer : writers) {
        while (!writer.canReadLine())
            QVERIFY(writer.waitForReadyRead(60000));
        QCOMPARE(writer.readLine(), QByteArray("ready\n"));
    }
    // Written through at once: a QProcess only sends buffered input while someone waits on it.
    for (QProcess &writer : writers) {
        writer.write("go\n");
        QVERIFY(writer.waitForBytesWritten(60000));
    }
    QHash<QString, qint64> numbers;
    for (int w = 0; w < Writers; ++w) {
        QVERIFY(writers[w].waitForFinished(600000));
        QCOMPARE(writers[w].exitStatus(), QProcess::NormalExit);
        QCOMPARE(writers[w].exitCode(), 0);
        const QList<QByteArray> lines = writers[w].readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                numbers.insert(QString::fromLatin1(parts[0]), parts[1].toLongLong());
        }
    }
    QCOMPARE(numbers.size(), Writers * CardsPerWriter);

    TArchivio archive;
    archive.OpenOrCreate(path);
    QCOMPARE(QFile(path).size(), Writers * CardsPerWriter * qint64(TScheda::RecordSize));
    QSet<QString> seen;
    int lastOf[Writers] = {-1, -1, -1, -1};
    for (qint64 n = 1; n <= archive.Count(); ++n) {
        const QByteArray record = archive.ReadCard(n);
        const QString name = TScheda(record).text(TScheda::Denominazione);
        QCOMPARE(record, cardFor(name));  // intact, not torn or mixed
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
        QCOMPARE(numbers.value(name), archive.position());  // the number the writer was given
        // Each writer's cards keep the order it appended them in.
        const int writer = name.mid(1, 1).toInt();
        const int card = name.mid(3).toInt();
        QCOMPARE(card, lastOf[writer] + 1);
        lastOf[writer] = card;
    }
    archive.Close();
    QCOMPARE(seen.size(), Writers * CardsPerWriter);
}

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], AppendMode) == 0) {
        QCoreApplication app(argc, argv);
        return runAppender(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    tst_ConcurrentAppend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrentappend.moc"
