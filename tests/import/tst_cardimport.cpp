/*
 * Tests the import of CSV files into a card archive, from raw bytes to cards on disk. A CsvSource
 * holds the bytes and tells their encoding and delimiter, a CsvReader goes through them record by
 * record, and a ColumnMatcher turns the header into one field number per column. A CardImport
 * takes source, delimiter and columns and appends the cards in batches, its step returning true
 * while there is more to do. The first tests look at single stages; the later ones run whole files
 * through importAll, or call step themselves to stop, fail or answer a question in between. The
 * tests of file permissions and size limits need Linux.
 */
#include "import/CardImport.h"
#include "import/ColumnMatcher.h"
#include "import/ColumnMemory.h"
#include "import/CsvReader.h"
#include "import/CsvSource.h"
#include "import/ImportedCards.h"
#include "import/RowConverter.h"
#include "reportcore/CsvExportFile.h"
#include "reportcore/ExportModel.h"
#include "storage/CardPhotos.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "storage/ValueText.h"
#include "support/ArchiveCards.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include "support/WithoutPermissionOverride.h"

#include <QDataStream>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using Field = TScheda::Field;

namespace {

// A record as "line: cell|cell|cell", a cell cut while read ending in "…".
QString describeCut(const CsvRecord &record)
{
    // Cut cells are marked through their indexes in a copy of the cells, so a text of exactly the
    // limit and one cut there can be told apart in the expected strings.
    QStringList cells = record.cells;
    for (const int c : record.cutCells)
        cells[c] += QStringLiteral("…");
    return QString::number(record.line) + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
}

QStringList readAll(const QByteArray &content, char delimiter, int cellLimit = CsvReader::DefaultCellLimit)
{
    const CsvSource source(content);
    CsvReader reader(source, delimiter);
    reader.setCellLimits({}, cellLimit);
    QStringList records;
    CsvRecord record;
    while (reader.next(record))
        records << describeCut(record);
    return records;
}

// The records as read keeping one column alone, its cells cut at `cellLimit`.
QStringList readColumn(const QByteArray &content, int column, int cellLimit)
{
    const CsvSource source(content);
    CsvReader reader(source, ',');
    // The list covers the columns up to the kept one, with 0 for those before it, and the second
    // argument gives 0 to those after: column 1 with limit 4 makes the list 0, 4.
    QList<int> limits(column + 1, 0);
    limits[column] = cellLimit;
    reader.setCellLimits(limits, 0);
    reader.keepOnlyColumn(column);
    QStringList records;
    CsvRecord record;
    while (reader.next(record))
        records << describeCut(record);
    return records;
}

QStringList problemTexts(const QList<ImportProblem> &problems)
{
    QStringList texts;
    for (const ImportProblem &p : problems)
        texts << p.text();
    return texts;
}

QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

// The same text in Windows-1252.
QByteArray cp1252(const char *utf8Text)
{
    // From U+00A0 to U+00FF a character has the same number in Windows-1252, so its low byte is
    // enough: à is U+00E0 and becomes the byte E0. The euro sign is the one exception handled, so
    // the texts passed in may hold no other character outside Latin-1.
    QByteArray bytes;
    for (QChar c : QString::fromUtf8(utf8Text))
        bytes += c == QChar(0x20AC) ? char(0x80) : char(c.unicode());
    return bytes;
}

const QByteArray Bom("\xEF\xBB\xBF");

// "Banconota n" for rows first to last, each with a value that does not read,
// so every row that goes in leaves one problem.
QByteArray banknoteRows(int first, int last)
{
    QByteArray content("Denominazione,Valore\n");
    for (int n = first; n <= last; ++n)
        content += "Banconota " + QByteArray::number(n) + ",abc\n";
    return content;
}

// Gives the cards that banknoteRows should lead to, in the form the tests compare: one name=text
// entry for each filled field. The value stays abc, because text that is no amount is imported as
// it stands.
QList<QStringList> banknoteCards(int first, int last)
{
    QList<QStringList> cards;
    for (int n = first; n <= last; ++n)
        cards << QStringList{QStringLiteral("Denominazione=Banconota %1").arg(n), QStringLiteral("Valore=abc")};
    return cards;
}

// The message names the field by its caption, Valore stimato, while the cards above use the field
// name Valore. The wording has to equal what ImportProblem::text() gives.
QString valueProblem(int line)
{
    return QStringLiteral("Riga %1: «abc» non è un importo per «Valore stimato»: il testo è importato com'è").arg(line);
}

QString leftOutProblem(int line, qint64 appended)
{
    return QStringLiteral("Riga %1: la scheda non è stata scritta nell'archivio: questa riga e le seguenti non sono "
                          "state importate (schede aggiunte: %2)")
        .arg(line)
        .arg(appended);
}

#ifdef Q_OS_LINUX
// What an import run elsewhere told.
struct ImportReport {
    bool failed = false;
    // No import can report -1, so an answer that never arrives makes the comparison fail instead
    // of passing for an import of no cards.
    qint64 appended = -1;
    int firstLineLeftOut = 0;
    QStringList problems;
};

// Imports the file in a child whose files may not grow past `room` bytes, as on
// a disk that fills meanwhile, and brings back what the import told.
ImportReport importUnderSizeLimit(const QByteArray &content, const QString &archive, int batchRows, qint64 room)
{
    // The limit holds for a whole process, and an ordinary process cannot raise a hard limit
    // again, so it is set in a child that ends afterwards. The report comes back through a pipe,
    // which the file size limit does not affect.
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit limit{rlim_t(room), rlim_t(room)};
        setrlimit(RLIMIT_FSIZE, &limit);
        const CsvSource source(content);
        CardImport job(source, ',', {TScheda::Denominazione, TScheda::Valore}, archive);
        ImportReport report;
        try {
            while (job.step(batchRows)) {
            }
        } catch (const ArchiveAccessError &) {
            // The failure ends the import: nothing after it may go on from a later row.
            report.failed = !job.step(batchRows);
        }
        report.appended = job.appended();
        report.firstLineLeftOut = job.firstLineLeftOut();
        for (const ImportProblem &problem : job.problems())
            report.problems << problem.text();
        QByteArray bytes;
        // The parent reads these four values in the same order and with the same types, so a
        // change here needs the same change at the end of the function.
        QDataStream(&bytes, QIODevice::WriteOnly)
            << report.failed << report.appended << report.firstLineLeftOut << report.problems;
        const bool sent = ::write(channel[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
        // _exit leaves at once, without running the exit handlers or flushing the output buffers
        // copied from the parent, and keeps the child from going on with the tests. Code 1 tells
        // the parent that the report is not whole.
        _exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent has just closed its own copy of the write end; while that stayed open, readAll
    // would never reach the end of the data.
    QFile answer;
    answer.open(channel[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // Reading comes before waitpid: a child whose report filled the pipe would wait for a reader,
    // and a parent already waiting for its end would never read.
    const QByteArray bytes = answer.readAll();
    int status = 0;
    waitpid(child, &status, 0);
    ImportReport report;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        QDataStream(bytes) >> report.failed >> report.appended >> report.firstLineLeftOut >> report.problems;
    return report;
}
#endif

}  // namespace

// importsCards and rowsRepeatingCards use this type as a column of their tables, which needs it
// known to Qt's meta-type system.
Q_DECLARE_METATYPE(QList<QStringList>)

class tst_CardImport : public QObject {
    Q_OBJECT

private slots:
    void init();

    void records_data();
    void records();
    void oneColumnAlone_data();
    void oneColumnAlone();
    void encoding_data();
    void encoding();
    void unusableFiles_data();
    void unusableFiles();
    void missingOrFolderIsUnreadable();
    void tooLargeIsNotRead();
    void delimiter_data();
    void delimiter();
    void longCellsAreCutWhileRead_data();
    void longCellsAreCutWhileRead();

    void headers_data();
    void headers();
    void fieldNamedTwiceGoesToTheFirstColumn();
    void rememberedColumns();
    void forSale_data();
    void forSale();
    void value_data();
    void value();
    void plainAmountsAsTheValueFieldWrites();
    void amountsReadAsTheirColumn_data();
    void amountsReadAsTheirColumn();

    void importsCards_data();
    void importsCards();
    void stopBetweenBatchesKeepsTheCardsAppended();
    void refusedArchiveKeepsEarlierBatches();
    void fullDiskKeepsWholeCardsAndSaysWhichRowsWentIn_data();
    void fullDiskKeepsWholeCardsAndSaysWhichRowsWentIn();
    void csvExportReadsBackAsTheSameCards();
    void rowsRepeatingCards_data();
    void rowsRepeatingCards();
    void undo_data();
    void undo();

private:
    // Lire is also the archive name that undo() and its photo path use, so the two have to change
    // together.
    QString archivePath() const { return m_dir->filePath(QStringLiteral("Lire.nmt")); }
    // Imports the whole file with the columns matched by their headers.
    std::unique_ptr<CardImport> importAll(const QByteArray &content, int batchRows);

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each row of each test, not just once per function. Replacing m_dir
// removes the former folder with its files, so each row starts without an archive or remembered
// columns.
void tst_CardImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Reads the header with a reader of its own just to match the columns. The job gets the whole
// source and passes over the header line itself, so the first row it imports is the one after it.
std::unique_ptr<CardImport> tst_CardImport::importAll(const QByteArray &content, int batchRows)
{
    const CsvSource source(content);
    const char delimiter = source.detectDelimiter();
    CsvReader reader(source, delimiter);
    CsvRecord header;
    reader.next(header);
    auto job = std::make_unique<CardImport>(source, delimiter, ColumnMatcher().match(header.cells), archivePath());
    while (job->step(batchRows)) {
    }
    return job;
}

// ---- reading the file ----

void tst_CardImport::records_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("comma, LF") << utf8("a,b\n1,2\n") << ',' << QStringList{"1: a|b", "2: 1|2"};
    QTest::newRow("CR LF, no final break")
        << utf8("a,b\r\n1,2\r\n3,4") << ',' << QStringList{"1: a|b", "2: 1|2", "3: 3|4"};
    // The empty line between the two carriage returns yields no record but is counted, hence 4 for
    // the last one.
    QTest::newRow("CR alone ends a line")
        << utf8("a,b\r1,2\r\r3,4\r") << ',' << QStringList{"1: a|b", "2: 1|2", "4: 3|4"};
    QTest::newRow("semicolon, decimal comma")
        << utf8("Valore;Note\n12,50;x\n") << ';' << QStringList{"1: Valore|Note", "2: 12,50|x"};
    QTest::newRow("tab, empty and spaced cells")
        << utf8("a\tb\tc\n 1 \t\tz y\n") << '\t' << QStringList{"1: a|b|c", "2: 1||z y"};
    QTest::newRow("quoted delimiter and quotes")
        << utf8("a,b\n\"x, y\",\"il \"\"Duca\"\"\"\n") << ',' << QStringList{"1: a|b", "2: x, y|il \"Duca\""};
    QTest::newRow("quoted line breaks count as lines")
        << utf8("a,b\n\"uno\r\ndue\",\"tre\nquattro\ncinque\"\n6,7\n") << ','
        << QStringList{"1: a|b", "2: uno\r\ndue|tre\nquattro\ncinque", "6: 6|7"};
    QTest::newRow("blank lines are skipped, not miscounted")
        << utf8("a\r\n\r\n\r\nb\n\nc") << ',' << QStringList{"1: a", "4: b", "6: c"};
    QTest::newRow("trailing delimiter is an empty cell") << utf8("a,b,\n") << ',' << QStringList{"1: a|b|"};
    QTest::newRow("a comma in a semicolon file is text")
        << utf8("a;b\n1,5;2\n") << ';' << QStringList{"1: a|b", "2: 1,5|2"};
    // Only the file's own byte-order mark is dropped.
    QTest::newRow("a mark opening a cell is its text")
        << Bom + utf8("a,b\n") + Bom + utf8("1,") + Bom + utf8("2\n") << ','
        << QStringList{"1: a|b", QStringLiteral("2: \uFEFF1|\uFEFF2")};
}

void tst_CardImport::records()
{
    QFETCH(QByteArray, content);
    QFETCH(char, delimiter);
    QFETCH(QStringList, expected);
    QCOMPARE(readAll(content, delimiter), expected);
}

void tst_CardImport::oneColumnAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("middle column") << utf8("a,b,c\n1,2,3\n") << QStringList{"1: b", "2: 2"};
    // A record too short for the column still gives a record, with an empty cell, so no line goes
    // missing.
    QTest::newRow("shorter record") << utf8("a,b\n1\n3,4\n") << QStringList{"1: b", "2: ", "3: 4"};
    QTest::newRow("line breaks in another column still counted")
        << utf8("a,b\n\"uno\ndue\",2\n3,4\n") << QStringList{"1: b", "2: 2", "4: 4"};
    // The limit of 4 cuts the kept cell to 1234; the longer cell before it leaves no mark, as it
    // is not kept.
    QTest::newRow("its cell cut, the others not looked at")
        << utf8("a,b\nlunghissimo,12345678\n") << QStringList{"1: b", "2: 1234…"};
}

// The reading that settles a column of amounts keeps that column alone.
void tst_CardImport::oneColumnAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QCOMPARE(readColumn(content, 1, 4), expected);
}

void tst_CardImport::encoding_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("encoding");

    QTest::newRow("UTF-8") << utf8("Rarità,Valore\n€,x\n") << QStringLiteral("UTF-8");
    QTest::newRow("UTF-8 with BOM") << Bom + utf8("Rarità,Valore\n€,x\n") << QStringLiteral("UTF-8 con BOM");
    // The byte E0 for à followed by a comma is not valid UTF-8, which sets this content apart from
    // that of the first row.
    QTest::newRow("Windows-1252") << cp1252("Rarità,Valore\n€,x\n") << QStringLiteral("Windows-1252");
}

void tst_CardImport::encoding()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, encoding);
    const CsvSource source(content);
    QVERIFY(source.isValid());
    QCOMPARE(source.encodingName(), encoding);
    QCOMPARE(readAll(content, ','), (QStringList{QStringLiteral("1: Rarità|Valore"), QStringLiteral("2: €|x")}));
}

void tst_CardImport::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("failure");

    // The failures go through the table as int, so the enumeration need not be registered as a
    // column type.
    const int empty = int(CsvSource::Failure::Empty);
    const int notText = int(CsvSource::Failure::NotText);
    QTest::newRow("no bytes") << QByteArray() << empty;
    QTest::newRow("a byte-order mark alone") << Bom << empty;
    QTest::newRow("blank lines only") << utf8(" \r\n\t\n") << empty;
    // The bytes hold NULs, so the length is taken from sizeof, less the terminator; a plain
    // conversion would stop at the first NUL.
    static const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
    QTest::newRow("a picture") << QByteArray(png, sizeof png - 1) << notText;
    // The literal is split after FE because the a behind it would be read as one more hexadecimal
    // digit. The length of 8 is given since every second byte of the text is a NUL.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                          "a\0,\0b\0",
                                          8)
                            << notText;
    QTest::newRow("control bytes without a NUL") << QByteArray(200, '\x01') + "a,b\n" << notText;
}

void tst_CardImport::unusableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, failure);
    const QString path = m_dir->filePath(QStringLiteral("file.csv"));
    TestFiles::write(path, content);
    QCOMPARE(int(CsvSource::load(path).failure()), failure);
}

void tst_CardImport::missingOrFolderIsUnreadable()
{
    QCOMPARE(CsvSource::load(m_dir->filePath(QStringLiteral("missing.csv"))).failure(), CsvSource::Failure::Unreadable);
    QCOMPARE(CsvSource::load(m_dir->path()).failure(), CsvSource::Failure::Unreadable);
#ifdef Q_OS_LINUX
    const QString path = m_dir->filePath(QStringLiteral("locked.csv"));
    TestFiles::write(path, "a,b\n1,2\n");
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // Permission bits do not hold root back, so the refusal is checked while this object is in
    // scope.
    WithoutPermissionOverride asUser;
    QCOMPARE(CsvSource::load(path).failure(), CsvSource::Failure::Unreadable);
#endif
}

void tst_CardImport::tooLargeIsNotRead()
{
    // Sparse: nothing of it is ever on disk or in memory.
    QFile file(m_dir->filePath(QStringLiteral("large.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The smallest size that must be refused: one byte more than MaxBytes.
    QVERIFY(file.resize(CsvSource::MaxBytes + 1));
    file.close();
    QCOMPARE(CsvSource::load(file.fileName()).failure(), CsvSource::Failure::TooLarge);
}

void tst_CardImport::delimiter_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<char>("delimiter");

    QTest::newRow("comma") << utf8("Paese,Anno,Valore\nItalia,1970,\"12,50\"\nFrancia,1980,3\n") << ',';
    // The data lines hold one comma and two semicolons each, so the commas of the amounts must not
    // win.
    QTest::newRow("semicolon with decimal commas")
        << utf8("Paese;Anno;Valore\nItalia;1970;12,50\nFrancia;1980;3,5\n") << ';';
    QTest::newRow("tab") << utf8("Paese\tAnno\nItalia, Roma\t1970\n") << '\t';
    // The second line has two semicolons and one comma, but the semicolons are quoted and must not
    // count.
    QTest::newRow("semicolons inside quotes") << utf8("Paese,Note\nItalia,\"a;b;c\"\nSpagna,\"d;e\"\n") << ',';
    QTest::newRow("one column") << utf8("Paese\nItalia\n") << ',';
}

void tst_CardImport::delimiter()
{
    QFETCH(QByteArray, content);
    QFETCH(char, delimiter);
    QCOMPARE(CsvSource(content).detectDelimiter(), delimiter);
}

void tst_CardImport::longCellsAreCutWhileRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("within the limit") << utf8("abc,  de  \n") << 5 << QStringList{"1: abc|de"};
    // The blanks at the front are dropped before counting, so five letters are kept rather than
    // five blanks.
    QTest::newRow("leading blanks do not count")
        << utf8("\"          abcdefgh\"\n") << 5 << QStringList{QStringLiteral("1: abcde…")};
    // The five characters kept are abc and two blanks. What falls past them is blank too, so
    // nothing of the text is lost and the cell is not marked as cut.
    QTest::newRow("only blanks past the cut") << utf8("\"abc                    \"\n") << 5 << QStringList{"1: abc  "};
    // The limit counts characters, not bytes: eight à take 16 bytes in UTF-8, and five letters are
    // kept, not two and a half.
    QTest::newRow("letters of two bytes") << utf8("àààààààà\n") << 5 << QStringList{QStringLiteral("1: ààààà…")};
    // The emoji takes two UTF-16 units, and with abcd before it just one is left of the five. Half
    // a character must not be kept, so the cell ends after the fourth.
    QTest::newRow("a character of two halves at the cut")
        << utf8("abcd😀e\n") << 5 << QStringList{QStringLiteral("1: abcd…")};
    QTest::newRow("Windows-1252") << cp1252("èèèèèèè\n") << 3 << QStringList{QStringLiteral("1: èèè…")};
    QTest::newRow("line breaks past the cut still count")
        << utf8("\"a\nb\nc\nd\",x\ny\n") << 1 << QStringList{QStringLiteral("1: a…|x"), "5: y"};
    QTest::newRow("ten megabytes") << utf8("a,") + QByteArray(10 << 20, 'x') + utf8(",b\n") << 4
                                   << QStringList{QStringLiteral("1: a|xxxx…|b")};
}

void tst_CardImport::longCellsAreCutWhileRead()
{
    QFETCH(QByteArray, content);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QCOMPARE(readAll(content, ',', limit), expected);
}

// ---- columns and cells ----

void tst_CardImport::headers_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("field");

    QTest::newRow("field name") << QStringLiteral("Denominazione") << int(TScheda::Denominazione);
    QTest::newRow("caption with its colon")
        << QStringLiteral("Denominazione banconota:") << int(TScheda::Denominazione);
    QTest::newRow("case and spaces") << QStringLiteral("  PAESE DI EMISSIONE ") << int(TScheda::Paese);
    QTest::newRow("accent dropped") << QStringLiteral("Rarita") << int(TScheda::Rarita);
    QTest::newRow("accent kept, upper case") << QStringLiteral("RARITÀ") << int(TScheda::Rarita);
    QTest::newRow("caption with the euro sign") << QStringLiteral("Valore stimato: €") << int(TScheda::Valore);
    QTest::newRow("caption without it") << QStringLiteral("valore stimato") << int(TScheda::Valore);
    QTest::newRow("flag caption") << QStringLiteral("In vendita") << int(TScheda::InVendita);
    QTest::newRow("flag name") << QStringLiteral("InVendita") << int(TScheda::InVendita);
    QTest::newRow("last edit") << QStringLiteral("Note") << int(TScheda::Note);
    QTest::newRow("attachment") << QStringLiteral("File01") << ColumnMatcher::Ignored;

    // The words collectors use, in either language, however written.
    const QList<std::pair<Field, QStringList>> usual{
        {TScheda::Paese, {"Country", "NATION", "Issuer", "Nazione"}},
        {TScheda::Denominazione, {"Denomination", "Face value", "face-value", "Taglio"}},
        {TScheda::Anno, {"Year", "Date of issue", "Anno"}},
        {TScheda::Stato, {"Grade", "Condition", "Conservazione"}},
        {TScheda::Valore, {"Value", "Price", "Estimate", "Price (EUR)", "Value $", "Prezzo €", "Stima"}},
        {TScheda::Catalogo, {"Catalog", "Catalogue", "Catalog number", "Pick", "Pick #", "Cat. no."}},
        {TScheda::Serie, {"Serial", "Serial number", "Serial No."}},
        {TScheda::Note, {"Notes", "Comments", "Osservazioni"}},
        {TScheda::Fronte, {"Obverse", "Front"}},
        {TScheda::Retro, {"Reverse", "Back"}},
        {TScheda::Disegnatore, {"Signature", "Designer", "Firme"}},
        {TScheda::Dimensioni, {"Size", "Dimensions", "Misure"}},
        {TScheda::Rarita, {"Rarity", "Grado di rarità"}},
        {TScheda::Provenienza, {"Provenance", "Source", "Bought from", "Acquistato da"}},
        {TScheda::Data, {"Date bought", "Acquired", "Data d'acquisto"}},
        {TScheda::Luogo, {"Location", "Storage", "Collocazione"}},
        {TScheda::InVendita, {"For sale", "FOR_SALE", "Vendita"}},
    };
    // Each name becomes a row of its own and is its own label, so a failure tells which word did
    // not match.
    for (const auto &[field, names] : usual) {
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name << int(field);
    }
    // A currency is dropped from Price (EUR) above, which still names the value; next to Year it
    // makes the header unknown instead of Anno.
    QTest::newRow("a currency code names only the value") << QStringLiteral("Year EUR") << ColumnMatcher::Ignored;
    QTest::newRow("unknown") << QStringLiteral("Colore") << ColumnMatcher::Ignored;
    QTest::newRow("empty") << QString() << ColumnMatcher::Ignored;
}

void tst_CardImport::headers()
{
    QFETCH(QString, header);
    QFETCH(int, field);
    QCOMPARE(ColumnMatcher().fieldFor(header), field);
}

void tst_CardImport::fieldNamedTwiceGoesToTheFirstColumn()
{
    ColumnMatcher matcher;
    matcher.addName(QStringLiteral("Anno emissione"), TScheda::Anno);
    // The result has one entry for each column, in file order. The added name claims Anno at
    // column 2, so the plain Anno after it is ignored, although it is the field's own name; Paese
    // at column 0 likewise keeps its caption out at column 4.
    QCOMPARE(matcher.match({"Paese", "Colore", "anno emissione", "Anno", "Paese di emissione:"}),
             (QList<int>{TScheda::Paese, ColumnMatcher::Ignored, TScheda::Anno, ColumnMatcher::Ignored,
                         ColumnMatcher::Ignored}));
}

void tst_CardImport::rememberedColumns()
{
    const ColumnMemory memory(m_dir->path() + QLatin1Char('/'));
    const QStringList headers{"Country", "Colore", "Year"};
    const QList<int> chosen{TScheda::Note, ColumnMatcher::Ignored, TScheda::Anno};
    QVERIFY(!memory.recall(headers));
    QVERIFY(memory.remember(headers, chosen));
    QVERIFY(QFile::exists(m_dir->filePath(QLatin1String(ColumnMemory::FileName))));
    // The same headers however written are offered the choice; others are not.
    QCOMPARE(memory.recall({"COUNTRY", "colore ", "year:"}), chosen);
    QVERIFY(!memory.recall({"Country", "Year"}));
    QVERIFY(!memory.recall({"Country", "Colore", "Year", "Note"}));

    // The newest choice for the headers wins; the sets used longest ago go.
    QVERIFY(memory.remember(headers, {TScheda::Paese, TScheda::Note, TScheda::Anno}));
    QCOMPARE(memory.recall(headers), (QList<int>{TScheda::Paese, TScheda::Note, TScheda::Anno}));
    // These sets and the one for headers make exactly Kept, so nothing is dropped yet. The next
    // one is too many and pushes out headers, the oldest; the recall in between does not count as
    // a use that would save it.
    for (int i = 1; i < ColumnMemory::Kept; ++i)
        QVERIFY(memory.remember({QString::number(i)}, {TScheda::Note}));
    QVERIFY(memory.recall(headers));
    QVERIFY(memory.remember({QStringLiteral("one more")}, {TScheda::Note}));
    QVERIFY(!memory.recall(headers));

    // A file spoilt by hand offers nothing, and a field named twice fills one column.
    const QString path = m_dir->filePath(QLatin1String(ColumnMemory::FileName));
    // The memory object stays the same while the file changes under it, so recall has to read the
    // file anew.
    TestFiles::write(path, "{\"columns\": [");
    QVERIFY(!memory.recall({QStringLiteral("one more")}));
    TestFiles::write(path, R"({"columns": [{"headers": ["a", "b", "c"], "fields": ["Note", "Note", "Colore"]}]})");
    QCOMPARE(memory.recall({"A", "B", "C"}),
             (QList<int>{TScheda::Note, ColumnMatcher::Ignored, ColumnMatcher::Ignored}));
}

void tst_CardImport::forSale_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("expected");  // 1 yes, 0 no, -1 not a flag

    for (const char *yes : {"Sì", "SI", "si", "yes", "Yes", "TRUE", "1", " sì "})
        QTest::newRow(yes) << QString::fromUtf8(yes) << 1;
    // An empty cell counts as a plain no. Having no text for a label, its row is named empty.
    for (const char *no : {"No", "NO", "no", "false", "0", ""})
        QTest::newRow(no[0] ? no : "empty") << QString::fromUtf8(no) << 0;
    for (const char *other : {"forse", "2", "x", "S"})
        QTest::newRow(other) << QString::fromUtf8(other) << -1;
}

void tst_CardImport::forSale()
{
    QFETCH(QString, cell);
    QFETCH(int, expected);
    const std::optional<bool> flag = RowConverter::forSale(cell);
    QCOMPARE(flag ? int(*flag) : -1, expected);
}

void tst_CardImport::value_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("convention");    // for ambiguous amounts
    QTest::addColumn<QString>("expected");  // "-" when the cell is no amount

    const int comma = int(AmountText::Convention::DecimalComma);
    const int point = int(AmountText::Convention::DecimalPoint);
    // The text comes by value because replace changes it in place; the ordinary blanks of the
    // literal become the kind of blank under test.
    const auto blanks = [](QString text, QChar blank) { return text.replace(QLatin1Char(' '), blank); };
    QTest::newRow("field's own form") << QStringLiteral("12,50") << comma << QStringLiteral("12,50");
    QTest::newRow("whole number") << QStringLiteral("12") << comma << QStringLiteral("12,00");
    QTest::newRow("one decimal") << QStringLiteral("0012,5") << comma << QStringLiteral("12,50");
    // Three digits follow the comma, but with a mere zero before it the cell cannot be a group of
    // thousands: it is 0.125 even under the decimal-point convention, and rounds to 0,13.
    QTest::newRow("rounded") << QStringLiteral("0,125") << point << QStringLiteral("0,13");
    QTest::newRow("decimal point") << QStringLiteral("12.5") << comma << QStringLiteral("12,50");
    QTest::newRow("decimal point, two decimals") << QStringLiteral("12.50") << comma << QStringLiteral("12,50");
    // Thousands would leave at most three digits before the point, so this is a decimal point
    // although commas are the convention here.
    QTest::newRow("four digits before a decimal point")
        << QStringLiteral("1250.000") << comma << QStringLiteral("1250,00");
    QTest::newRow("empty stays empty") << QStringLiteral("  ") << comma << QString();
    QTest::newRow("exponent, as the value field reads it")
        << QStringLiteral("1,5E3") << comma << QStringLiteral("1500,00");

    // The convention passed here is the opposite of what the cell shows: with both separators
    // present, the last one is the decimal one and the convention must not matter.
    QTest::newRow("thousands with points") << QStringLiteral("1.250,00") << point << QStringLiteral("1250,00");
    QTest::newRow("thousands with commas") << QStringLiteral("1,250.00") << comma << QStringLiteral("1250,00");
    QTest::newRow("millions with points") << QStringLiteral("1.250.000") << point << QStringLiteral("1250000,00");
    QTest::newRow("millions with commas") << QStringLiteral("1,250,000.5") << comma << QStringLiteral("1250000,50");
    QTest::newRow("thousands with a blank") << QStringLiteral("1 250,00") << comma << QStringLiteral("1250,00");
    QTest::newRow("non-breaking space") << blanks(QStringLiteral("1 250,00"), QChar(0x00A0)) << comma
                                        << QStringLiteral("1250,00");
    QTest::newRow("narrow non-breaking space")
        << blanks(QStringLiteral("1 250.00 €"), QChar(0x202F)) << comma << QStringLiteral("1250,00");
    QTest::newRow("apostrophes") << QStringLiteral("CHF 1'250.50") << comma << QStringLiteral("1250,50");
    QTest::newRow("blanks without decimals") << QStringLiteral("12 345 678") << comma << QStringLiteral("12345678,00");

    QTest::newRow("euro sign before") << QStringLiteral("€ 1.250") << comma << QStringLiteral("1250,00");
    QTest::newRow("euro sign after, no blank") << QStringLiteral("12,50€") << comma << QStringLiteral("12,50");
    QTest::newRow("EUR before") << QStringLiteral("EUR 1.250,00") << comma << QStringLiteral("1250,00");
    QTest::newRow("eur after, lower case") << QStringLiteral("1250 eur") << comma << QStringLiteral("1250,00");
    QTest::newRow("the word euro") << QStringLiteral("1.250 euro") << comma << QStringLiteral("1250,00");
    QTest::newRow("dollar sign") << QStringLiteral("$45.00") << comma << QStringLiteral("45,00");
    QTest::newRow("USD after") << QStringLiteral("45 USD") << comma << QStringLiteral("45,00");
    QTest::newRow("pound sign") << QStringLiteral("£3.5") << comma << QStringLiteral("3,50");
    QTest::newRow("minus before the sign") << QStringLiteral("-€ 12,5") << comma << QStringLiteral("-12,50");
    QTest::newRow("minus after the sign") << QStringLiteral("€ -12,5") << comma << QStringLiteral("-12,50");

    // One separator followed by three digits can be read either way, and here the convention
    // decides: 1.250 is 1250,00 with a decimal comma and 1,25 with a decimal point.
    QTest::newRow("ambiguous point, decimal comma") << QStringLiteral("1.250") << comma << QStringLiteral("1250,00");
    QTest::newRow("ambiguous point, decimal point") << QStringLiteral("1.250") << point << QStringLiteral("1,25");
    QTest::newRow("ambiguous comma, decimal comma") << QStringLiteral("1,250") << comma << QStringLiteral("1,25");
    QTest::newRow("ambiguous comma, decimal point") << QStringLiteral("$1,250") << point << QStringLiteral("1250,00");

    // Cells from here on must be refused rather than read in part: 12 50 has a group of two
    // digits, and 1.250,00,5 a second decimal comma.
    QTest::newRow("words") << QStringLiteral("circa dieci") << comma << QStringLiteral("-");
    QTest::newRow("blank inside a group") << QStringLiteral("12 50") << comma << QStringLiteral("-");
    QTest::newRow("groups of two") << QStringLiteral("1.25.000") << comma << QStringLiteral("-");
    QTest::newRow("two decimal commas") << QStringLiteral("1.250,00,5") << comma << QStringLiteral("-");
    QTest::newRow("sign alone") << QStringLiteral("€") << comma << QStringLiteral("-");
    QTest::newRow("two currencies") << QStringLiteral("$ €12") << comma << QStringLiteral("-");
    QTest::newRow("a code inside a word") << QStringLiteral("EURO12X") << comma << QStringLiteral("-");
}

void tst_CardImport::value()
{
    QFETCH(QString, cell);
    QFETCH(int, convention);
    QFETCH(QString, expected);
    QCOMPARE(RowConverter::value(cell, AmountText::Convention(convention)).value_or(QStringLiteral("-")), expected);
}

// The usual cells take a shorter way than the general rules; what they give
// must be what the value field itself writes for the same number.
void tst_CardImport::plainAmountsAsTheValueFieldWrites()
{
    // The whole parts run from one digit to ten, some with leading zeros. No fraction has three
    // digits, so none of the cells built here is ambiguous and the default convention of value()
    // plays no part.
    const QStringList wholes{"0", "00", "7", "007", "12", "999", "1250", "123456789", "0123456789", "1234567890"};
    const QStringList fractions{"", "0", "00", "5", "05", "50", "99"};
    int compared = 0;
    for (const QString &sign : {QString(), QStringLiteral("-")}) {
        for (const QString &whole : wholes) {
            for (const QString &fraction : fractions) {
                for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
                    // Without a fraction there is no separator to vary, so the second pass would
                    // repeat the first.
                    if (fraction.isEmpty() && separator == QLatin1Char('.'))
                        continue;
                    const QString number =
                        sign + whole + (fraction.isEmpty() ? QString() : QStringLiteral(",") + fraction);
                    const QString cell = QString(number).replace(QLatin1Char(','), separator);
                    // The cell may have a decimal point, while the value field gets the same
                    // number with a comma: -1250.5 and -1250,5 must both come out as -1250,50.
                    QCOMPARE(RowConverter::value(cell).value_or(QStringLiteral("-")),
                             ValueText::normalised(number, QLatin1Char(',')));
                    ++compared;
                }
            }
        }
    }
    // Per sign and whole part there are six fractions with two separators and one case without a
    // fraction, 13 in all. The count shows that the loops left nothing out.
    QCOMPARE(compared, 2 * 10 * 13);
}

void tst_CardImport::amountsReadAsTheirColumn_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("problems");

    const auto read = [](int line, const char *cell, const char *value, const char *how, const char *why) {
        return QStringLiteral("Riga %1: «%2» per «Valore stimato» è importato come %3, letto con %4 %5")
            .arg(line)
            .arg(QString::fromUtf8(cell), QString::fromUtf8(value), QString::fromUtf8(how), QString::fromUtf8(why));
    };
    const char *same = "come gli altri importi della colonna";
    // 1.250,00 settles that this column uses the point for thousands, so 1.250 is 1250. Just the
    // ambiguous amount is reported, since the other two read one way in any column.
    QTest::newRow("Italian column") << QStringList{"1.250,00", "1.250", "12,5"}
                                    << QStringList{"1250,00", "1250,00", "12,50"}
                                    << QStringList{read(3, "1.250", "1250,00", "il punto per le migliaia", same)};
    // The ambiguous amount comes before the ones that decide it.
    QTest::newRow("English column") << QStringList{"1,250", "€ 1,250.00", "3.50", "1.250"}
                                    << QStringList{"1250,00", "1250,00", "3,50", "1,25"}
                                    << QStringList{read(2, "1,250", "1250,00", "la virgola per le migliaia", same),
                                                   read(5, "1.250", "1,25", "il punto decimale", same)};
    // 1.250 becomes 1250 and 2,500 becomes 2,50: with nothing to go by, the comma is taken as the
    // decimal one for both. 300 has no separator and is not reported.
    QTest::newRow("nothing decides")
        << QStringList{"1.250", "2,500", "300"} << QStringList{"1250,00", "2,50", "300,00"}
        << QStringList{read(2, "1.250", "1250,00", "il punto per le migliaia",
                            "perché gli altri importi della colonna non indicano il separatore decimale"),
                       read(3, "2,500", "2,50", "la virgola decimale",
                            "perché gli altri importi della colonna non indicano il separatore decimale")};
    // Two amounts show a decimal point and one a decimal comma, so 4,000 follows the majority and
    // is 4000. The outvoted 3,5 still reads as 3,50, as it allows no other reading.
    QTest::newRow("most decide") << QStringList{"$1.50", "2.25", "3,5", "4,000"}
                                 << QStringList{"1,50", "2,25", "3,50", "4000,00"}
                                 << QStringList{read(5, "4,000", "4000,00", "la virgola per le migliaia",
                                                     "come la maggior parte degli altri importi della colonna")};
    QTest::newRow("not an amount is kept as it is")
        << QStringList{"circa 1.000", "1.000,00"} << QStringList{"circa 1.000", "1000,00"}
        << QStringList{QStringLiteral("Riga 2: «circa 1.000» non è un importo per «Valore stimato»: il testo è "
                                      "importato com'è")};
}

void tst_CardImport::amountsReadAsTheirColumn()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, values);
    QFETCH(QStringList, problems);
    QByteArray content("Denominazione;Valore\n");
    QList<QStringList> cards;
    for (int i = 0; i < cells.size(); ++i) {
        content += "Banconota " + QByteArray::number(i) + ';' + cells[i].toUtf8() + '\n';
        cards << QStringList{QStringLiteral("Denominazione=Banconota %1").arg(i), "Valore=" + values[i]};
    }
    // Batches of one: a batch decides nothing, the whole column does.
    const auto job = importAll(content, 1);
    QCOMPARE(problemTexts(job->problems()), problems);
    QCOMPARE(cardsIn(archivePath()), cards);
}

// ---- whole files into an archive ----

void tst_CardImport::importsCards_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QStringList>>("cards");
    QTest::addColumn<QStringList>("problems");

    // Fields that end up empty have no entry, so the second card lacks Rarita, and InVendita
    // appears just for cards on sale.
    const QList<QStringList> twoCards{
        {"Denominazione=1000 Lire", "Paese=Italia", "Anno=1969", "Valore=12,50", "Rarita=Comune", "InVendita=Sì"},
        {"Denominazione=50 Franchi", "Paese=Francia", "Anno=1976", "Valore=3,00"},
    };
    const char *header =
        "Denominazione banconota,Paese di emissione,Anno di emissione,Valore stimato,Rarità,In vendita\n";
    const char *rows = "1000 Lire,Italia,1969,\"12,50\",Comune,Sì\n50 Franchi,Francia,1976,3,,No\n";
    QTest::newRow("comma, UTF-8") << utf8(header) + utf8(rows) << twoCards << QStringList();
    QTest::newRow("comma, UTF-8 with BOM, CR LF")
        << Bom + QByteArray(utf8(header) + utf8(rows)).replace("\n", "\r\n") << twoCards << QStringList();
    QTest::newRow("comma, Windows-1252") << cp1252(header) + cp1252(rows) << twoCards << QStringList();
    QTest::newRow("semicolon") << utf8("Denominazione;Paese;Anno;Valore;Rarita;InVendita\n"
                                       "1000 Lire;Italia;1969;12,5;Comune;yes\n50 Franchi;Francia;1976;3;;false\n")
                               << twoCards << QStringList();
    QTest::newRow("tab, header in another order")
        << utf8("In vendita\tValore stimato: €\tRarità:\tAnno\tPaese\tDenominazione\n"
                "1\t12.50\tComune\t1969\tItalia\t1000 Lire\n0\t3\t\t1976\tFrancia\t50 Franchi\n")
        << twoCards << QStringList();

    // The line break inside the note becomes a single blank, CR LF counting as one break, and this
    // is not reported as a problem.
    QTest::newRow("quoted commas, quotes and line breaks")
        << utf8("Denominazione,Note,Paese\n"
                "\"100 Lire, \"\"Minerva\"\"\",\"prima riga\r\nseconda riga\",Italia\n"
                "Dollaro,ok,USA\n")
        << QList<QStringList>{{"Denominazione=100 Lire, \"Minerva\"", "Paese=Italia", "Note=prima riga seconda riga"},
                              {"Denominazione=Dollaro", "Paese=USA", "Note=ok"}}
        << QStringList();

    QTest::newRow("unknown column is left out") << utf8("Colore,Denominazione\nrosso,1000 Lire\n")
                                                << QList<QStringList>{{"Denominazione=1000 Lire"}} << QStringList();

    // Ten characters more than the field takes. The year 19690 is one too long as well and becomes
    // 1969.
    const QString longName = QString(130, QLatin1Char('x'));
    QTest::newRow("over-long text is cut and reported")
        << utf8("Denominazione,Anno\n") + longName.toUtf8() + ",19690\n"
        << QList<QStringList>{{"Denominazione=" + longName.left(120), "Anno=1969"}}
        << QStringList{
               QStringLiteral("Riga 2: il testo di «Denominazione banconota» supera i 120 caratteri del campo ed è "
                              "stato tagliato"),
               QStringLiteral("Riga 2: il testo di «Anno di emissione» supera i 4 caratteri del campo ed è stato "
                              "tagliato")};

    // A cut made while reading must lead to the same single message as a cell that is a little too
    // long.
    QTest::newRow("a cell far past its field is cut while read")
        << utf8("Denominazione,Anno\n") + QByteArray(100000, 'x') + ",1969\n"
        << QList<QStringList>{{"Denominazione=" + longName.left(120), "Anno=1969"}}
        << QStringList{QStringLiteral("Riga 2: il testo di «Denominazione banconota» supera i 120 caratteri del "
                                      "campo ed è stato tagliato")};

    QTest::newRow("characters the archive lacks")
        << utf8("Denominazione,Paese\n1 Złoty,Polska\n")
        << QList<QStringList>{{"Denominazione=1 Zloty", "Paese=Polska"}}
        << QStringList{QStringLiteral("Riga 2: in «Denominazione banconota» i caratteri che l'archivio non può "
                                      "contenere sono stati sostituiti")};

    QTest::newRow("for-sale and value that do not read")
        << utf8("Denominazione,In vendita,Valore\n1000 Lire,forse,\"circa 1.250\"\n")
        << QList<QStringList>{{"Denominazione=1000 Lire", "Valore=circa 1.250"}}
        << QStringList{QStringLiteral("Riga 2: «forse» non vale Sì o No per «In vendita»: la scheda è importata "
                                      "come non in vendita"),
                       QStringLiteral("Riga 2: «circa 1.250» non è un importo per «Valore stimato»: il testo è "
                                      "importato com'è")};

    QTest::newRow("more and fewer columns than the header")
        << utf8("Denominazione,Paese\n1000 Lire,Italia,extra\n50 Franchi\n10 Marchi,Germania,\n")
        << QList<QStringList>{{"Denominazione=1000 Lire", "Paese=Italia"},
                              {"Denominazione=50 Franchi"},
                              {"Denominazione=10 Marchi", "Paese=Germania"}}
        << QStringList{QStringLiteral("Riga 2: la riga ha 3 colonne e l'intestazione 2: le colonne in più sono "
                                      "ignorate"),
                       QStringLiteral("Riga 3: la riga ha 1 colonne e l'intestazione 2: i campi delle colonne "
                                      "mancanti restano vuoti")};

    QTest::newRow("rows without data are not cards")
        << utf8("Colore,Denominazione\n,\nrosso,\n\n1000 Lire\n") << QList<QStringList>{}
        << QStringList{QStringLiteral("Riga 2: la riga non ha dati per i campi della scheda e non è stata importata"),
                       QStringLiteral("Riga 3: la riga non ha dati per i campi della scheda e non è stata importata"),
                       QStringLiteral("Riga 5: la riga non ha dati per i campi della scheda e non è stata importata")};

    QTest::newRow("header only") << utf8("Denominazione,Paese\n") << QList<QStringList>{} << QStringList();
}

void tst_CardImport::importsCards()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QStringList>, cards);
    QFETCH(QStringList, problems);

    // Two cards already there stay as they are, before the new ones.
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    TScheda existing;
    existing.setText(TScheda::Denominazione, u"Esistente");
    existing.setForSale(false);
    archive.AppendCards(existing.bytes() + existing.bytes());
    archive.Close();

    const auto job = importAll(content, 2);
    QVERIFY(job->finished());
    QCOMPARE(job->appended(), qint64(cards.size()));
    QCOMPARE(problemTexts(job->problems()), problems);
    QCOMPARE(cardsIn(archivePath()),
             QList<QStringList>({{"Denominazione=Esistente"}, {"Denominazione=Esistente"}}) + cards);
}

void tst_CardImport::stopBetweenBatchesKeepsTheCardsAppended()
{
    QByteArray content("Denominazione,Anno\n");
    for (int n = 1; n <= 25; ++n)
        content += "Banconota " + QByteArray::number(n) + ",19" + QByteArray::number(10 + n) + "\n";
    const CsvSource source(content);
    CardImport job(source, ',', {TScheda::Denominazione, TScheda::Anno}, archivePath());

    QVERIFY(job.step(10));
    QVERIFY(job.step(10));
    QCOMPARE(job.appended(), qint64(20));
    // Twenty rows and the header line; the total of 26 counts the header too.
    QCOMPARE(job.linesRead(), 21);
    QCOMPARE(job.totalLines(), 26);
    // The window stops here: the twenty cards stay, in the file's order.
    const QList<QStringList> cards = cardsIn(archivePath());
    QCOMPARE(cards.size(), 20);
    QCOMPARE(cards.first(), (QStringList{"Denominazione=Banconota 1", "Anno=1911"}));
    QCOMPARE(cards.last(), (QStringList{"Denominazione=Banconota 20", "Anno=1930"}));

    // The last batch finds just five rows, and step returns false in the same call that appends
    // them.
    QVERIFY(!job.step(10));
    QVERIFY(job.finished());
    QCOMPARE(job.linesRead(), job.totalLines());
    QCOMPARE(cardsIn(archivePath()).size(), 25);
}

void tst_CardImport::refusedArchiveKeepsEarlierBatches()
{
#ifdef Q_OS_LINUX
    const CsvSource source(banknoteRows(1, 9));
    CardImport job(source, ',', {TScheda::Denominazione, TScheda::Valore}, archivePath());
    QVERIFY(job.step(3));
    const QByteArray before = TestFiles::read(archivePath());
    // The archive is nothing but cards of a fixed size, so its length tells how many there are.
    QCOMPARE(before.size(), 3 * TScheda::RecordSize);

    // The failure has to come between two batches, once the first cards are on disk, for the test
    // to tell what is kept.
    QVERIFY(QFile::setPermissions(archivePath(), QFileDevice::ReadOwner));
    {
        WithoutPermissionOverride asUser;
        QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, job.step(3));
    }
    QCOMPARE(job.appended(), qint64(3));
    // The rows whose cards went in are reported, then the first row left out.
    QCOMPARE(problemTexts(job.problems()),
             (QStringList{valueProblem(2), valueProblem(3), valueProblem(4), leftOutProblem(5, 3)}));
    QCOMPARE(job.firstLineLeftOut(), 5);
    QCOMPARE(TestFiles::read(archivePath()), before);

    // The import is over: with the archive writable again it does not go on
    // past the rows left out.
    QVERIFY(QFile::setPermissions(archivePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(!job.step(3));
    QCOMPARE(TestFiles::read(archivePath()), before);
#else
    QSKIP("needs Linux permissions");
#endif
}

void tst_CardImport::fullDiskKeepsWholeCardsAndSaysWhichRowsWentIn_data()
{
    QTest::addColumn<int>("torn");     // bytes of a card a crash left half written
    QTest::addColumn<int>("fitting");  // whole cards the disk takes
    QTest::addColumn<int>("partial");  // bytes of the next card it takes too

    // Seven rows in batches of three: lines 2-4, 5-7 and 8.
    QTest::newRow("first row, part of its card fits") << 0 << 0 << 3169;
    QTest::newRow("first row, not a byte fits") << 0 << 0 << 0;
    // The limit lies inside the torn card: 2000 bytes were left there, and 1000 may be written
    // past the last whole card.
    QTest::newRow("first row, over a torn card") << 2000 << 0 << 1000;
    QTest::newRow("mid-batch") << 0 << 4 << 1000;
    // The first batch fits exactly and the second cannot write a byte, so the failure comes at the
    // start of a batch.
    QTest::newRow("a batch ends where the disk does") << 0 << 3 << 0;
    // One byte short of the seventh card, which is alone in its batch.
    QTest::newRow("last row") << 0 << 6 << TScheda::RecordSize - 1;
}

void tst_CardImport::fullDiskKeepsWholeCardsAndSaysWhichRowsWentIn()
{
#ifdef Q_OS_LINUX
    QFETCH(int, torn);
    QFETCH(int, fitting);
    QFETCH(int, partial);
    constexpr int Rows = 7;
    constexpr qint64 Record = TScheda::RecordSize;

    // Two cards already there, their unused bytes not zero, as the editor leaves them.
    QByteArray existing;
    // An import that rewrote the earlier cards from their texts could clear these bytes, and the
    // byte comparison below would then fail.
    for (const char16_t *name : {u"Esistente 1", u"Esistente 2"}) {
        QByteArray bytes(Record, '\x5A');
        TScheda card(bytes);
        card.setText(TScheda::Denominazione, QString::fromUtf16(name));
        existing += card.bytes();
    }
    TestFiles::write(archivePath(), existing + QByteArray(torn, '\x77'));
    const QList<QStringList> existingCards = cardsIn(archivePath());

    // The torn bytes are left out of the sum, so the room counts from the end of the last whole
    // card. With four cards fitting, the limit is six records and 1000 bytes.
    const ImportReport report =
        importUnderSizeLimit(banknoteRows(1, Rows), archivePath(), 3, existing.size() + fitting * Record + partial);
    QVERIFY(report.failed);
    const QByteArray after = TestFiles::read(archivePath());
    // Neither the torn card nor the part that still fitted may stay behind, or the next cards
    // would no longer start at a multiple of the record size.
    QCOMPARE(after.size() % Record, 0);
    QCOMPARE(report.appended, (after.size() - existing.size()) / Record);
    QCOMPARE(report.appended, qint64(fitting));
    QCOMPARE(after.left(existing.size()), existing);
    QCOMPARE(cardsIn(archivePath()), existingCards + banknoteCards(1, fitting));

    // Each row that went in keeps its problem; the first row left out is named.
    const int leftOut = fitting + 2;
    QStringList problems;
    for (int line = 2; line < leftOut; ++line)
        problems << valueProblem(line);
    problems << leftOutProblem(leftOut, fitting);
    QCOMPARE(report.problems, problems);
    QCOMPARE(report.firstLineLeftOut, leftOut);

    // Room again: the rows from the one named on go in after the others, none twice.
    const auto rest = importAll(banknoteRows(leftOut - 1, Rows), 3);
    // The second file began at Banconota leftOut - 1, the one on the line named before, and its
    // cards have to make up the seven.
    QVERIFY(rest->finished());
    QCOMPARE(rest->appended(), qint64(Rows - fitting));
    QCOMPARE(cardsIn(archivePath()), existingCards + banknoteCards(1, Rows));
#else
    QSKIP("needs Linux resource limits");
#endif
}

void tst_CardImport::csvExportReadsBackAsTheSameCards()
{
    // Cards as the editor saves them, every field filled, with the characters
    // a CSV file must quote and those beyond ASCII.
    const QString source = m_dir->filePath(QStringLiteral("Origine.nmt"));
    TArchivio archive;
    archive.OpenOrCreate(source);
    for (int i = 0; i < 3; ++i) {
        TScheda card;
        // Cutting to the capacity here keeps the import from having to report a cut later, which
        // the check for no problems would not allow.
        for (int f = 0; f < TScheda::TextFieldCount; ++f) {
            const QString text =
                QStringLiteral("%1 \"%2\", città; € %3").arg(QLatin1String(TScheda::Fields[f].name)).arg(i).arg(f);
            card.setText(Field(f), text.left(TScheda::Fields[f].capacity));
        }
        // The year and the value replace the text of the loop, since that filler in the value
        // would be reported as no amount. 1250,01 is already in the form the import writes, so it
        // comes back unchanged.
        card.setText(TScheda::Anno, QStringLiteral("19%1").arg(60 + i));
        card.setText(TScheda::Valore, QStringLiteral("1250,%1").arg(i, 2, 10, QLatin1Char('0')));
        card.setForSale(i != 1);
        archive.AppendCard(card.bytes());
    }
    archive.Close();

    ExportModel grid;
    grid.fill(source);
    const QString csv = m_dir->filePath(QStringLiteral("Archivio_Banconote.csv"));
    QVERIFY(CsvExportFile::write(csv, grid));
    const auto job = importAll(TestFiles::read(csv), 2);
    QVERIFY(job->finished());
    QCOMPARE(problemTexts(job->problems()), QStringList());
    QCOMPARE(job->appended(), qint64(3));
    QCOMPARE(cardsIn(archivePath()), cardsIn(source));
}

void tst_CardImport::rowsRepeatingCards_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QList<QStringList>>("cards");  // after the two there before
    QTest::addColumn<QStringList>("problems");

    const QStringList lire{"Denominazione=1000 Lire", "Paese=Italia"};
    const QStringList lireForSale{"Denominazione=1000 Lire", "Paese=Italia", "InVendita=Sì"};
    const QStringList franchi{"Denominazione=50 Franchi", "Paese=Francia"};
    const QStringList marchi{"Denominazione=10 Marchi", "Paese=Germania"};
    QTest::newRow("skipped") << int(CardImport::Repeats::Skip) << QList<QStringList>{lireForSale, marchi, marchi}
                             << QStringList{QStringLiteral("Riga 2: la riga è uguale alla scheda 1 già presente "
                                                           "nell'archivio e non è stata importata"),
                                            QStringLiteral("Riga 4: la riga è uguale alla scheda 2 già presente "
                                                           "nell'archivio e non è stata importata")};
    QTest::newRow("kept") << int(CardImport::Repeats::Keep)
                          << QList<QStringList>{lire, lireForSale, franchi, marchi, marchi}
                          << QStringList{QStringLiteral("Riga 4: «x» non vale Sì o No per «In vendita»: la scheda è "
                                                        "importata come non in vendita")};
}

void tst_CardImport::rowsRepeatingCards()
{
    QFETCH(int, repeats);
    QFETCH(QList<QStringList>, cards);
    QFETCH(QStringList, problems);
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    for (const auto &[name, country] : {std::pair{u"1000 Lire", u"Italia"}, std::pair{u"50 Franchi", u"Francia"}}) {
        TScheda card;
        card.setText(TScheda::Denominazione, name);
        card.setText(TScheda::Paese, country);
        card.setForSale(false);
        archive.AppendCard(card.bytes());
    }
    archive.Close();
    const QList<QStringList> before = cardsIn(archivePath());

    // A row that differs only in the flag is another card; blanks and an
    // unreadable flag are as the card would be saved; rows repeated within the
    // file are not asked about.
    const CsvSource source(utf8("Denominazione,Paese,In vendita\n1000 Lire,Italia,No\n1000 Lire,Italia,Sì\n"
                                " 50 Franchi , Francia ,x\n10 Marchi,Germania,\n10 Marchi,Germania,\n"));
    CardImport job(source, ',', {TScheda::Denominazione, TScheda::Paese, TScheda::InVendita}, archivePath());
    job.setRepeats(CardImport::Repeats::Ask);
    QVERIFY(job.step(10));
    QVERIFY(job.asking());
    QCOMPARE(job.firstRepeatLine(), 2);
    QCOMPARE(job.firstRepeatedCard(), qint64(1));
    QCOMPARE(job.appended(), qint64(0));
    QCOMPARE(cardsIn(archivePath()), before);

    // The answer is given through the same setter, and the next step takes up the rows held back.
    // A batch of ten covers the five rows, so this one call ends the import.
    job.setRepeats(CardImport::Repeats(repeats));
    QVERIFY(!job.step(10));
    QVERIFY(!job.asking());
    QVERIFY(job.finished());
    QCOMPARE(problemTexts(job.problems()), problems);
    QCOMPARE(cardsIn(archivePath()), before + cards);
}

void tst_CardImport::undo_data()
{
    QTest::addColumn<QString>("since");  // what happens after the import
    QTest::addColumn<int>("outcome");
    QTest::addColumn<qint64>("card");

    // Two cards before, three imported: cards 3 to 5.
    QTest::newRow("nothing") << "" << int(ImportedCards::Undo::Done) << qint64(0);
    QTest::newRow("a photo of an earlier card") << "photo 2" << int(ImportedCards::Undo::Done) << qint64(0);
    QTest::newRow("an imported card saved unchanged") << "resave 4" << int(ImportedCards::Undo::Done) << qint64(0);
    QTest::newRow("a card appended since") << "append" << int(ImportedCards::Undo::AddedSince) << qint64(0);
    // The other card goes in between the imported ones, so they are no longer one run at the end,
    // and the outcome differs from that of a card added after the import.
    QTest::newRow("a card appended between batches")
        << "append between" << int(ImportedCards::Undo::AddedDuring) << qint64(0);
    QTest::newRow("a photo of an imported card") << "photo 4" << int(ImportedCards::Undo::HasPhoto) << qint64(4);
    QTest::newRow("an imported card changed") << "change 5" << int(ImportedCards::Undo::CardChanged) << qint64(5);
    // Four of the five cards are left, so card 5, the last one imported, is gone.
    QTest::newRow("the archive cut short") << "cut" << int(ImportedCards::Undo::ArchiveChanged) << qint64(0);
}

void tst_CardImport::undo()
{
    QFETCH(QString, since);
    QFETCH(int, outcome);
    QFETCH(qint64, card);
    const QString folder = m_dir->path() + QLatin1Char('/');
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    TScheda existing;
    existing.setText(TScheda::Denominazione, u"Esistente");
    archive.AppendCards(existing.bytes() + existing.bytes());
    archive.Close();
    // An undo that reports Done has to give back these bytes exactly; equal card texts would not
    // be enough.
    const QByteArray before = TestFiles::read(archivePath());

    // Opens the archive through an object of its own and closes it before the import goes on.
    const auto appendOne = [&] {
        TArchivio other;
        other.OpenOrCreate(archivePath());
        other.AppendCard(existing.bytes());
        other.Close();
    };
    const CsvSource source(banknoteRows(1, 3));
    CardImport job(source, ',', {TScheda::Denominazione, TScheda::Valore}, archivePath());
    QVERIFY(job.step(2));
    if (since == QLatin1String("append between"))
        appendOne();
    QVERIFY(!job.step(2));
    QCOMPARE(job.imported().count(), qint64(3));

    // In the rows that name a card, the word before the blank says what to do and the one after it
    // gives the card number: photo 4 makes a photo for card 4. For the other rows, the branches
    // that read what[1] are not entered.
    const QStringList what = since.split(QLatin1Char(' '));
    if (since == QLatin1String("append"))
        appendOne();
    if (what[0] == QLatin1String("photo")) {
        QVERIFY(QDir().mkpath(CardPhotos::folder(folder)));
        TestFiles::write(CardPhotos::backPath(folder, QStringLiteral("Lire"), what[1]), "jpeg");
    }
    if (what[0] == QLatin1String("resave") || what[0] == QLatin1String("change")) {
        TArchivio editor;
        editor.OpenOrCreate(archivePath());
        // The editor's buffer keeps what earlier cards left after each text.
        TScheda shown(QByteArray(TScheda::RecordSize, '\x5A'));
        shown.assign(editor.ReadCard(what[1].toLongLong()));
        QByteArray bytes = shown.bytes();
        // The Note field is empty, so this byte lies in the unused space after its text. The
        // stored record now differs while its texts do not, and resave must still count as
        // unchanged: undo may not compare the cards byte for byte.
        bytes[TScheda::Fields[TScheda::Note].offset + 10] = '\x5A';
        shown.assign(bytes);
        if (what[0] == QLatin1String("change"))
            shown.setText(TScheda::Note, u"rivista");
        editor.WriteCard(what[1].toLongLong(), shown.bytes());
        editor.Close();
    }
    if (since == QLatin1String("cut"))
        QVERIFY(QFile::resize(archivePath(), 4 * TScheda::RecordSize));
    // Taken after the changes and before undo, so that a refused undo can be shown to leave the
    // file as it found it.
    const QByteArray after = TestFiles::read(archivePath());

    const ImportedCards::Outcome undone = job.imported().undo(folder, QStringLiteral("Lire"));
    QCOMPARE(int(undone.undo), outcome);
    QCOMPARE(undone.card, card);
    QCOMPARE(TestFiles::read(archivePath()), outcome == int(ImportedCards::Undo::Done) ? before : after);
}

// A core application without any window is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_CardImport)
#include "tst_cardimport.moc"
