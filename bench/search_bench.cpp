// Times the summary lists on large archives against reading the archive file
// alone and against SQLite doing the same work on the same cards, all in the
// same process, and measures the memory the list of every card takes.
//
//   search_bench [cards ...] [--rounds N] [--no-sqlite]
//
// Defaults: 100000 and 300000 cards, 7 rounds. With two sizes or more the
// growth of each case from the first size to the last is printed too.

#include "ArchiveGenerator.h"
#include "Timing.h"
#include "reportcore/CardBlocks.h"
#include "reportcore/CardMatcher.h"
#include "reportcore/CardSummary.h"
#include "reportcore/SummaryLines.h"
#include "reportcore/SummaryScan.h"
#include "reports/SummaryListModel.h"
#include "storage/Cp1252.h"
#include "storage/MemoryReuse.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The order must follow TScheda::Field: load() creates the columns from this list and fills them
// by field number, so the name at index f labels the text of field f. LineSql and the WHERE
// clauses then use these names.
const char *const Columns[] = {"denominazione", "tipologia",  "paese",     "serie",       "fronte",      "anno",
                               "valore",        "dimensioni", "carta",     "rarita",      "disegnatore", "sicurezza",
                               "catalogo",      "periodo",    "retro",     "provenienza", "data",        "stato",
                               "luogo",         "note",       "invendita", "file01",      "file02",      "file03",
                               "desc01",        "desc02",     "desc03"};
// This catches a field added or removed, but not two names swapped, which would put texts under
// the wrong column without an error.
static_assert(std::size(Columns) == TScheda::FieldCount);

// The summary line built by SQL: each piece filled with spaces and cut, the value whole.
const char *const LineSql = "substr(denominazione || '                            ', 1, 28) || '  Tipo: ' || "
                            "substr(tipologia || '                        ', 1, 24) || '  Anno: ' || "
                            "substr(anno || '    ', 1, 4) || '  Paese: ' || "
                            "substr(paese || '                        ', 1, 24) || '  Serie: ' || "
                            "substr(serie || '                    ', 1, 20) || '  Valore: \u20ac ' || valore";

// Returns the number that follows key in the process status. The key includes its colon: for
// "VmRSS:" a line "VmRSS:   2048 kB" is cut after the key, trimmed to "2048 kB" and split at the
// space, giving 2048. The result is -1 when the file cannot be opened, as on systems without
// /proc, or when no line starts with the key.
qint64 statusKilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of zero, so the content is taken in one readAll() instead of
    // by size.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Owns one SQLite connection. Failures to open, to prepare or in exec() become std::runtime_error,
// which main() catches to end the run.
class Database {
public:
    explicit Database(const QString &path)
    {
        // sqlite3_open takes the file name in UTF-8 and creates the file if it does not exist.
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open the SQLite database");
        // The whole database fits in SQLite's own cache: the reference is at its fastest.
        exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-524288;");
    }
    // sqlite3_close refuses to close while a statement is still alive, which is why load() and
    // rows() finalize theirs before they return.
    ~Database() { sqlite3_close(m_db); }

    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "SQLite: %s\n", error);
            // The message is allocated by SQLite, so it goes back through sqlite3_free once
            // printed.
            sqlite3_free(error);
            throw std::runtime_error("SQLite statement failed");
        }
    }

    // Copies every card of the archive into a new table, so that both sides work on the same
    // texts. One prepared insert serves all cards inside a single transaction.
    void load(const QString &archivePath)
    {
        // The card number is the primary key, which lets the recall query return its cards in
        // archive order.
        QByteArray create = "CREATE TABLE cards (n INTEGER PRIMARY KEY";
        QByteArray insert = "INSERT INTO cards VALUES (?";
        for (const char *c : Columns) {
            create += QByteArray(", ") + c + " TEXT";
            // One placeholder per field joins the one for n: with 27 fields the statement takes 28
            // parameters.
            insert += ", ?";
        }
        exec(create + ")");
        // Without an explicit transaction SQLite would commit after each inserted card.
        exec("BEGIN");
        // The table must already exist here, because preparing an insert into an unknown table
        // fails.
        sqlite3_stmt *stmt = prepare(insert + ")");
        TArchivio archive;
        archive.OpenOrCreate(archivePath);
        CardBlocks::forEachCard(archive, 1, archive.Count(), [stmt](const char *record, qint64 number) {
            const TScheda card(QByteArray(record, TScheda::RecordSize));
            sqlite3_bind_int64(stmt, 1, number);
            for (int f = 0; f < TScheda::FieldCount; ++f) {
                const QByteArray text = card.text(TScheda::Field(f)).toUtf8();
                // SQLite numbers parameters from 1 and the first is the card number, so field 0
                // goes to parameter 2. SQLITE_TRANSIENT makes SQLite take its own copy, needed
                // because text is destroyed at the end of each pass, before the statement runs.
                sqlite3_bind_text(stmt, f + 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(stmt) != SQLITE_DONE)
                throw std::runtime_error("SQLite insert failed");
            // A statement must be reset before it can be bound and run again. The old values stay
            // bound until the next card overwrites every one of them.
            sqlite3_reset(stmt);
        });
        archive.Close();
        sqlite3_finalize(stmt);
        exec("COMMIT");
    }

    // Runs a query and reads the first `columns` columns of every row as text;
    // returns the first column of each row.
    QStringList rows(const QByteArray &sql, const QList<QByteArray> &parameters, int columns)
    {
        sqlite3_stmt *stmt = prepare(sql);
        for (int i = 0; i < parameters.size(); ++i)
            sqlite3_bind_text(stmt, i + 1, parameters[i].constData(), int(parameters[i].size()), SQLITE_TRANSIENT);
        QStringList result;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Columns after the first are converted and dropped on purpose: the recall case asks
            // for the whole row, so SQLite also pays for unpacking each field.
            for (int c = 0; c < columns; ++c) {
                const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                       sqlite3_column_bytes(stmt, c));
                if (c == 0)
                    result.append(text);
            }
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    // The caller owns the returned statement and must finalize it.
    sqlite3_stmt *prepare(const QByteArray &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "SQLite: %s\n", sqlite3_errmsg(m_db));
            throw std::runtime_error("SQLite prepare failed");
        }
        return stmt;
    }

    sqlite3 *m_db = nullptr;
};

// What the windows do: scan, sort, hand the lines to the list model.
int ourList(const QString &archive, const CardMatcher &matcher, SummaryListModel &model)
{
    // The lines are local and handed over with std::move, so they must not be used after
    // setLines(). The count comes from the model, which makes its own work part of the measured
    // time.
    SummaryLines lines;
    SummaryScan::collect(archive, matcher, lines);
    lines.sort();
    model.setLines(std::move(lines));
    return model.rowCount();
}

using Timing::median;
using Timing::milliseconds;

// Times are medians over the rounds; lines is the count from the last round.
struct CaseFigures {
    double oursMs;
    double sqliteMs;  // 0 without SQLite
    int lines;
};

// Figures for one archive size, kept so that main() can compare the first size with the last. The
// cases are keyed by their printed name, and the map's sorting keeps (a) to (d) in order.
struct SizeFigures {
    int cards;
    double readMs;
    double scanMs = 0;  // (b) in two parts
    double sortMs = 0;
    std::map<std::string, CaseFigures> cases;
};

// Memory of the list of every card, before SQLite's cache grows the process.
void printMemory(const QString &archive, const CardMatcher &everyCard)
{
    SummaryListModel model;
    ourList(archive, everyCard, model);  // warms the page cache
    // The first list is dropped and an equal one built again, so the growth measured between the
    // two readings leaves out what only a first run allocates.
    model.clear();
    const qint64 before = statusKilobytes("VmRSS:");
    ourList(archive, everyCard, model);
    const qint64 after = statusKilobytes("VmRSS:");
    qint64 utf16 = 0;
    // Each stored byte counts as one character of two bytes: a line of 120 bytes would take 240 as
    // UTF-16.
    for (int i = 0; i < model.lines().size(); ++i)
        utf16 += model.lines().bytes(i).size() * 2;
    std::printf("list of every card held: %d lines, their text as UTF-16 %.1f MB\n", model.rowCount(),
                utf16 / 1048576.0);
    std::printf("  held by the list:        %.1f MB = %.2f x the UTF-16 text\n",
                model.lines().memoryBytes() / 1048576.0, model.lines().memoryBytes() / double(utf16));
    // The status figures are in kilobytes: a growth of 2048 prints as 2.0 MB, and is multiplied
    // back to 2097152 bytes for the ratio to the text.
    std::printf("  process RSS growth:      %.1f MB = %.2f x the UTF-16 text\n", (after - before) / 1024.0,
                (after - before) * 1024.0 / double(utf16));
    std::printf("  process RSS now %.1f MB, peak (VmHWM) %.1f MB\n", after / 1024.0,
                statusKilobytes("VmHWM:") / 1024.0);
}

// Runs everything for one archive size: generate, measure memory, load SQLite, time the cases,
// split case (b), and check (a) line by line. It throws if the archive cannot be written or the
// two sides disagree on (a).
SizeFigures runSize(const QString &folder, int cards, int rounds, bool withSqlite)
{
    const QString archive = folder + QStringLiteral("/Banconote.nmt");
    double took = milliseconds([&] {
        if (!ArchiveGenerator::generateArchive(archive, cards, 20261215))
            throw std::runtime_error("cannot write the archive");
    });
    std::printf("\n=== archive: %d cards, %.1f MB, generated in %.0f ms\n", cards, QFile(archive).size() / 1048576.0,
                took);

    // These criteria must match searchSql and searchParameters below in field and text, or the
    // final comparison fails.
    const QList<CardMatcher::Criterion> criteria = {{TScheda::Denominazione, QStringLiteral("LIRE")},
                                                    {TScheda::Paese, QStringLiteral("ital")},
                                                    {TScheda::Note, QStringLiteral("Firma")}};
    const CardMatcher threeCriteria = CardMatcher::search(criteria);
    const CardMatcher everyCard = CardMatcher::search({});
    const CardMatcher forSale = CardMatcher::forSale();
    printMemory(archive, everyCard);

    std::unique_ptr<Database> db;
    if (withSqlite) {
        // A database left in the folder would make CREATE TABLE fail.
        QFile::remove(folder + QStringLiteral("/Banconote.sqlite"));
        db = std::make_unique<Database>(folder + QStringLiteral("/Banconote.sqlite"));
        took = milliseconds([&] { db->load(archive); });
        std::printf("SQLite loaded in %.0f ms\n", took);
    }

    const QByteArray select = QByteArray("SELECT ") + LineSql + " AS line FROM cards";
    // NOCASE folds only the ASCII letters, and lines that fold alike may come in any order.
    const QByteArray order = " ORDER BY line COLLATE NOCASE";
    const QByteArray searchSql = select
                                 + " WHERE denominazione LIKE '%' || ?1 || '%' AND paese LIKE '%' || ?2 || '%'"
                                   " AND note LIKE '%' || ?3 || '%'"
                                 + order;
    const QList<QByteArray> searchParameters = {"LIRE", "ital", "Firma"};
    const QByteArray allSql = select + order;
    // Anything but exactly "No" counts as for sale, an empty text included.
    const QByteArray forSaleSql = select + " WHERE invendita <> 'No'" + order;

    // A line near the end of the file, recalled as a double-click would.
    QByteArray recallLine;
    {
        TArchivio a;
        a.OpenOrCreate(archive);
        // With 100000 cards this is card 99990; with 10 or fewer, the lower bound gives card 1.
        const TScheda card(a.ReadCard(std::max<qint64>(1, a.Count() - 10)));
        a.Close();
        recallLine = CardSummary::lineBytes(card);
    }
    // SQLite has to build the line of each card to compare it, as no stored column holds it.
    const QByteArray recallSql = QByteArray("SELECT * FROM cards WHERE ") + LineSql + " = ?1 ORDER BY n";
    // The line is held in Windows-1252 while LineSql yields UTF-8, so it is converted first;
    // otherwise the euro sign alone would prevent a match.
    const QList<QByteArray> recallParameters = {Cp1252::decode(recallLine).toUtf8()};

    // One row of the results table. Both functions return the number of lines or cards found, so
    // the counts can be compared. They capture locals of runSize() by reference, and sqlite uses
    // db, so it may be called only when db is set.
    struct Case {
        const char *name;
        std::function<int()> ours;
        std::function<int()> sqlite;
        std::vector<double> oursMs = {};
        std::vector<double> sqliteMs = {};
        int oursCount = 0;
        int sqliteCount = 0;
    };
    // Cases (a) to (c) share this model, each run replacing the lines of the one before.
    SummaryListModel model;
    std::vector<Case> cases = {
        {"(a) search, 3 criteria", [&] { return ourList(archive, threeCriteria, model); },
         [&] { return int(db->rows(searchSql, searchParameters, 1).size()); }},
        {"(b) search, no criteria", [&] { return ourList(archive, everyCard, model); },
         [&] { return int(db->rows(allSql, {}, 1).size()); }},
        {"(c) for-sale list", [&] { return ourList(archive, forSale, model); },
         [&] { return int(db->rows(forSaleSql, {}, 1).size()); }},
        {"(d) recall near the end",
         [&] {
             int found = 0;
             SummaryScan::recall(archive, recallLine, [&](const TScheda &card, qint64) {
                 for (int f = 0; f < TScheda::FieldCount; ++f)
                     card.text(TScheda::Field(f));  // as the editor unpacks the card
                 // Several cards can share one summary line, so the count may exceed one, just as
                 // the SQL query may return several rows.
                 ++found;
             });
             return found;
         },
         [&] { return int(db->rows(recallSql, recallParameters, TScheda::FieldCount + 1).size()); }},
    };

    // What any full scan pays at least: the archive's bytes read in large blocks.
    auto readAlone = [&] {
        TArchivio a;
        a.OpenOrCreate(archive);
        // An empty block marks the end of the archive.
        while (!a.ReadBlock(288).isEmpty()) {
        }
        a.Close();
    };
    // This unmeasured read and the warm-up runs below keep the cost of first access out of the
    // rounds.
    readAlone();
    for (Case &c : cases) {  // one warm-up each
        c.ours();
        if (db)
            c.sqlite();
    }
    // Interleaved rounds, so a busy spell of the machine weighs on every figure alike.
    std::vector<double> readMs;
    for (int r = 0; r < rounds; ++r) {
        readMs.push_back(milliseconds(readAlone));
        for (Case &c : cases) {
            c.oursMs.push_back(milliseconds([&] { c.oursCount = c.ours(); }));
            if (db)
                c.sqliteMs.push_back(milliseconds([&] { c.sqliteCount = c.sqlite(); }));
        }
    }

    // The scan and sort times stay 0 until the split further down fills them in.
    SizeFigures figures{cards, median(readMs), 0, 0, {}};
    std::printf("\nmedians of %d rounds          lines   ours ms   read ms  ours/read   SQLite ms  ours/SQLite\n",
                rounds);
    for (const Case &c : cases) {
        const double ours = median(c.oursMs);
        const double theirs = db ? median(c.sqliteMs) : 0.0;
        figures.cases[c.name] = {ours, theirs, c.oursCount};
        // The ratio shows the cost above plain reading: 50 ms against a read of 20 ms prints 2.50.
        std::printf("%-26s %8d %9.1f %9.1f %10.2f", c.name, c.oursCount, ours, figures.readMs, ours / figures.readMs);
        // Differing counts are only flagged here and do not stop the run.
        if (db)
            std::printf(" %11.1f %12.2f%s", theirs, ours / theirs,
                        c.oursCount == c.sqliteCount ? "" : "   (different number of lines!)");
        std::printf("\n");
    }

    // Where (b) goes: the scan that builds the lines, and their sort.
    std::vector<double> scanMs;
    std::vector<double> sortMs;
    for (int r = 0; r < rounds; ++r) {
        // The lines are collected afresh in each round, since sorting a list already in order
        // would not measure the same work. Filling the model is left out, so the two parts need
        // not add up to the time of (b).
        SummaryLines lines;
        scanMs.push_back(milliseconds([&] { SummaryScan::collect(archive, everyCard, lines); }));
        sortMs.push_back(milliseconds([&] { lines.sort(); }));
    }
    figures.scanMs = median(scanMs);
    figures.sortMs = median(sortMs);
    std::printf("(b) split: scan %.1f ms, sort %.1f ms\n", figures.scanMs, figures.sortMs);

    if (db) {
        // The same lines, whatever the order of the equal-folding ones.
        ourList(archive, threeCriteria, model);
        QStringList ours;
        for (int i = 0; i < model.rowCount(); ++i)
            ours << model.lines().text(i);
        QStringList theirs = db->rows(searchSql, searchParameters, 1);
        // Both lists are put in the same plain string order. Repeated lines stay in, so a line
        // found twice on one side and once on the other still counts as a difference.
        ours.sort();
        theirs.sort();
        std::printf("(a) gives the same lines as SQLite: %s\n", ours == theirs ? "yes" : "NO");
        if (ours != theirs)
            throw std::runtime_error("different lines from SQLite");
    }
    // Every size uses the same folder and file names, so both files are removed before the next
    // size begins.
    QFile::remove(archive);
    QFile::remove(folder + QStringLiteral("/Banconote.sqlite"));
    return figures;
}

}  // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();  // as the application does
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    int rounds = 7;
    bool withSqlite = true;
    const QStringList arguments = app.arguments().mid(1);
    // A round count below 1 is raised to 1, so each median has at least one sample. Arguments that
    // match neither option are taken as archive sizes, also at least 1.
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--rounds") && i + 1 < arguments.size())
            rounds = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--no-sqlite"))
            withSqlite = false;
        else
            sizes.push_back(std::max(1, arguments[i].toInt()));
    }
    if (sizes.empty())
        sizes = {100000, 300000};

    QTemporaryDir folder;
    std::vector<SizeFigures> results;
    try {
        // Sizes run in the order given, and the growth table compares the first with the last, not
        // the smallest with the largest.
        for (int cards : sizes)
            results.push_back(runSize(folder.path(), cards, rounds, withSqlite));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "search_bench: %s\n", e.what());
        // Returning, rather than calling exit(), lets the QTemporaryDir destructor remove the
        // folder and what is left in it.
        return 1;
    }

    if (results.size() >= 2) {
        const SizeFigures &from = results.front();
        const SizeFigures &to = results.back();
        // From 100000 to 300000 cards this prints 3.00 x, the yardstick for the lines below: a
        // case near 3.00 grows in step with the archive, and a higher figure means it grows
        // faster.
        std::printf("\ngrowth %d -> %d cards (%.2f x the cards)\n", from.cards, to.cards,
                    double(to.cards) / from.cards);
        std::printf("  %-26s %6.2f x\n", "reading the archive alone", to.readMs / from.readMs);
        // at() relies on both sizes having run the same case names, which holds because runSize()
        // fills in the same four each time.
        for (const auto &[name, figures] : from.cases)
            std::printf("  %-26s %6.2f x\n", name.c_str(), to.cases.at(name).oursMs / figures.oursMs);
        std::printf("  %-26s %6.2f x\n", "(b) its scan", to.scanMs / from.scanMs);
        std::printf("  %-26s %6.2f x\n", "(b) its sort", to.sortMs / from.sortMs);
    }
    return 0;
}
