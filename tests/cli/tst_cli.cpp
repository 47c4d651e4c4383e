/*
 * Runs the built companion against a throwaway program folder and compares its output and exit
 * code with the program's own windows, with the storage and statistics code, or with literal text.
 * Before each test row init() makes a new folder with a password file and an archive of the
 * listCards() cards, and puts a file with the typed password beside it. run() places that folder
 * and that file in front of a test's arguments. Tests that need other cards overwrite the archive
 * before they start the companion. The windows run in this process, with their questions answered
 * by scripted dialogs.
 */
#include "CliRun.h"
#include "collection/frmStatistiche.h"
#include "editor/frmCartoline.h"
#include "reportcore/ArchiveStatistics.h"
#include "reportcore/CardSummary.h"
#include "reportcore/ExportFile.h"
#include "reports/frmExpCartoline.h"
#include "reports/frmInVendita.h"
#include "reports/frmTrovaCartoline.h"
#include "storage/ArchiveCatalogue.h"
#include "storage/PasswordFile.h"
#include "storage/ProcessFormats.h"
#include "storage/RewriteJournal.h"
#include "support/ExportTestArchive.h"
#include "support/RecordingShellOpener.h"
#include "support/ReportsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/StatsFixture.h"
#include "support/TestFiles.h"
#include "support/WithoutPermissionOverride.h"

#include <QAbstractBarSeries>
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace ReportsFixture;

namespace {

// Stored with a capital S, while init() writes "segreta 1" into the file handed to the companion.
// A run with that file passes only because the letters a-z are compared without regard to case.
const QString Password = QStringLiteral("Segreta 1");
const QString ArchiveName = QStringLiteral("Europa");

// Search options and the search window's edits for the same field.
const QList<std::pair<QString, QString>> CriterionEdits{
    {QStringLiteral("denominazione"), QStringLiteral("txtDenominazione")},
    {QStringLiteral("tipologia"), QStringLiteral("txtTipologia")},
    {QStringLiteral("paese"), QStringLiteral("txtPaese")},
    {QStringLiteral("serie"), QStringLiteral("txtSerie")},
    {QStringLiteral("fronte"), QStringLiteral("txtFronte")},
    {QStringLiteral("anno"), QStringLiteral("txtAnno")},
    {QStringLiteral("catalogo"), QStringLiteral("txtCatalogo")},
    {QStringLiteral("retro"), QStringLiteral("txtRetro")},
    {QStringLiteral("provenienza"), QStringLiteral("txtProvenienza")},
    {QStringLiteral("note"), QStringLiteral("txtNote")},
};

// Gives the object name of the window's edit for a search option. An option missing from the table
// gives a null string, and findChild() with a null name accepts any QLineEdit, so each option used
// in a criteria row must be listed above.
QString editFor(const QString &option)
{
    for (const auto &[o, edit] : CriterionEdits) {
        if (o == option)
            return edit;
    }
    return {};
}

// Cards for the lists: case folding, years as substrings, flags of every
// kind, two cards with the same line, and for each searchable field one card
// holding "qxz" in that field alone (short enough for the year).
QList<TScheda> listCards()
{
    // The literals hold accented letters such as the one in "Època", so they are decoded as UTF-8.
    const auto t = [](const char *s) { return QString::fromUtf8(s); };
    // The rows of searchGivesTheSearchWindowsLines_data() count on these values: "lire" finds both
    // 500 Lire cards and 1000 LIRE Verdi, "19" finds 1919 twice, 1990 and 2019, and "ALB" finds
    // Albania and albo. The for-sale test counts on the flags, and the read-only test on the "no"
    // flag for its exit code. A card added or changed here can alter all of those expectations.
    QList<TScheda> cards{
        card({{TScheda::Denominazione, t("500 Lire")},
              {TScheda::Tipologia, t("Biglietto di Stato")},
              {TScheda::Paese, t("Italia")},
              {TScheda::Anno, t("1919")},
              {TScheda::Serie, t("A1")},
              {TScheda::Valore, t("12,50")},
              {TScheda::Note, t("piega")}},
             true),
        card({{TScheda::Denominazione, t("1000 LIRE Verdi")},
              {TScheda::Tipologia, t("Biglietto di Banca")},
              {TScheda::Paese, t("Italia")},
              {TScheda::Anno, t("1990")},
              {TScheda::Valore, t("5,00")}}),
        card({{TScheda::Denominazione, t("10 lek")}, {TScheda::Paese, t("Albania")}, {TScheda::Anno, t("2019")}}, true),
        card(
            {{TScheda::Denominazione, t("Albo d'oro")}, {TScheda::Paese, t("albo")}, {TScheda::Tipologia, t("Època")}}),
        card({{TScheda::Denominazione, t("È nuova")}, {TScheda::Paese, t("Francia")}, {TScheda::Anno, t("2001")}},
             true),
        withFlag(card({{TScheda::Denominazione, t("Zeta senza flag")}}), ""),
        withFlag(card({{TScheda::Denominazione, t("Minuscolo")}}), "no"),
        card({{TScheda::Denominazione, t("500 Lire")},
              {TScheda::Tipologia, t("Biglietto di Stato")},
              {TScheda::Paese, t("Italia")},
              {TScheda::Anno, t("1919")},
              {TScheda::Serie, t("A1")},
              {TScheda::Valore, t("12,50")}},
             true),
    };
    // Adds one marker card for each searchable field. The field is found by matching the edit's
    // name with the control name in TScheda::Fields, and its position in that table is the Field
    // value. An edit name that stands in no entry would give a position past the last field, so
    // the names in CriterionEdits and in the table must agree.
    for (int i = 0; i < CriterionEdits.size(); ++i) {
        const auto field = TScheda::Field(
            std::find_if(TScheda::Fields.begin(), TScheda::Fields.end(),
                         [&](const FieldDef &f) { return QLatin1String(f.control) == CriterionEdits[i].second; })
            - TScheda::Fields.begin());
        TScheda c = card({{TScheda::Denominazione, QStringLiteral("Marca %1").arg(i)}});
        // When the field is the denomination itself, "Marca 0" gives way to "Qxz 0". The other
        // cards keep "Marca" and their index and carry the marker in their own field. The rows
        // named after the options rely on this: they expect the first word "Qxz" for option 0 and
        // "Marca" for the rest.
        c.setText(field, field == TScheda::Denominazione ? QStringLiteral("Qxz 0") : QStringLiteral("qxz"));
        cards.append(c);
    }
    return cards;
}

// Reads the display text of the window's records row by row, in model order, so that a comparison
// with the companion's lines covers the order as well. The window must own a list view of this
// name with a model set, since both are used straight away.
QStringList listedLines(QWidget &w)
{
    QStringList lines;
    QAbstractItemModel *model = w.findChild<QListView *>(QStringLiteral("lstRecords"))->model();
    for (int i = 0; i < model->rowCount(); ++i)
        lines << model->index(i, 0).data().toString();
    return lines;
}

// Cuts each line before its first space: "1000 LIRE Verdi" becomes "1000". That is enough to
// recognise the test cards while the expected values stay free of the summary line's layout.
QStringList firstWords(const QStringList &lines)
{
    QStringList words;
    for (const QString &line : lines)
        words << line.section(QLatin1Char(' '), 0, 0);
    return words;
}

using Criteria = QList<std::pair<QString, QString>>;

// A command line as the rows of a table write it.
QStringList args(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *a : list)
        result << QString::fromUtf8(a);
    return result;
}

// The bytes around the first one that could drive a terminal (a control
// character but the line feed, DEL, a C1 control in UTF-8); empty when none.
QByteArray firstControlIn(const QByteArray &bytes)
{
    // A C1 control takes two bytes in UTF-8, C2 and then 80 to 9F, so the loop looks one byte
    // ahead. At the last byte the look-ahead is 0, and a lone C2 there does not count. An accented
    // letter such as C3 A8 passes.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes[i]);
        const auto next = i + 1 < bytes.size() ? quint8(bytes[i + 1]) : 0;
        const bool c1 = b == 0xC2 && next >= 0x80 && next <= 0x9F;
        // The slice starts up to ten bytes before the hit and is at most 20 long: a hit at 3 gives
        // bytes 0 to 19, a hit at 50 gives 40 to 59. It includes the offending byte itself, so a
        // hit is never reported as empty and callers can go by isEmpty().
        if ((b < 0x20 && b != '\n') || b == 0x7F || c1)
            return bytes.mid(std::max<qsizetype>(0, i - 10), 20);
    }
    return {};
}

// The export window's three commands, as the companion's --format names them.
struct WindowExport {
    const char *button;
    // exportThroughWindow() answers this question with yes, so that the export goes ahead, and
    // openQuestion with no, so that the file is left alone afterwards.
    QString exportQuestion;
    QString openQuestion;
    bool choosesFile;   // else it writes Archivio_Banconote.xls into the program folder
    bool workbook;      // a zip package, compared part by part
    QByteArray header;  // a caption of the header row as the file holds it
};

// The xls and xlsx commands share these two texts. The CSV command words its questions
// differently, so those stand in windowExport().
const QString ExcelQuestion =
    QStringLiteral("L'esportazione dei dati in Excel pu\u00f2 richiedere diversi minuti a seconda del numero di schede "
                   "presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?");
const QString ExcelOpenQuestion =
    QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?");

// The entries are static, so the reference returned stays valid for the whole run. A format other
// than csv and xlsx falls to xls, the empty string included: that is how the rows without --format
// come to be compared with the window's xls file.
const WindowExport &windowExport(const QString &format)
{
    // In the xls file the last letter of the caption is the single byte E0, in the CSV file and
    // the workbook it is the UTF-8 pair C3 A0. Looking for the caption therefore checks the
    // encoding of each format as well.
    static const WindowExport xls{"cmdEsporta", ExcelQuestion, ExcelOpenQuestion, false, false, "Rarit\xE0"};
    static const WindowExport csv{
        "cmdEsportaCsv",
        QStringLiteral("L'esportazione dei dati in formato CSV pu\u00f2 richiedere diversi minuti a seconda del "
                       "numero di schede presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?"),
        QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file CSV?"),
        true,
        false,
        "Rarit\xC3\xA0"};
    static const WindowExport xlsx{"cmdEsportaExcel", ExcelQuestion, ExcelOpenQuestion, true, true, "Rarit\xC3\xA0"};
    if (format == QStringLiteral("csv"))
        return csv;
    return format == QStringLiteral("xlsx") ? xlsx : xls;
}

// A workbook's parts by name, with the creation time that the writer stamps
// in the document properties (to the second) blotted out: two workbooks of
// the same cells written a second apart compare equal, and nothing else may differ.
QMap<QString, QByteArray> workbookParts(const QByteArray &bytes)
{
    // Bytes that do not open as a zip package give an empty map. The export test still notices: it
    // first looks for the header caption in the worksheet of the window's file, and then compares
    // the part names of the two maps.
    QMap<QString, QByteArray> parts;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which still belongs to `bytes`. The data must
    // therefore stay in place until the package is closed below.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    // zip_open_from_source() takes the source over only when it succeeds. After a failed open it
    // is still ours and is freed here; after a successful one zip_discard() releases it, and
    // freeing it here too would release it twice.
    if (!zip && source)
        zip_source_free(source);
    zip_error_fini(&error);
    if (!zip)
        return parts;
    static const QRegularExpression time(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"));
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0)
            continue;
        // The buffer takes the part's unpacked size and starts uninitialised, which is fine
        // because a read of any other length replaces it as a whole. A part that cannot be opened
        // counts as a read of -1 and ends up with the same marker text.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, data.data(), st.size) : -1;
        if (file)
            zip_fclose(file);
        if (read != zip_int64_t(st.size))
            data = "(unreadable)";
        const QString name = QString::fromUtf8(st.name);
        // The blotting is limited to the part with the document properties. A time stamp that
        // turned up in another part would still make the two maps differ.
        if (name == QStringLiteral("docProps/core.xml"))
            data = QString::fromUtf8(data).replace(time, QStringLiteral("(time)")).toUtf8();
        parts.insert(name, data);
    }
    // Closes the package without trying to write anything back, which suits one opened read-only,
    // and frees the source with it.
    zip_discard(zip);
    return parts;
}

// A label that cannot be found gives a text that equals no figure, so the comparison fails with a
// readable value instead of following a null pointer.
QString labelText(const QWidget &window, const char *label)
{
    const auto *l = window.findChild<QLabel *>(QLatin1String(label));
    return l ? l->text() : QStringLiteral("no label");
}

// The bars of a chart of the statistics window as "label=count", largest or
// earliest first.
QStringList bars(const QWidget &window, const char *chart)
{
    // Exactly one series is expected, since the counts are read from the first set of the first
    // series. A missing view or another number of series gives a text that matches no list of
    // groups.
    const auto *view = window.findChild<QChartView *>(QLatin1String(chart));
    if (!view || view->chart()->series().size() != 1)
        return {QStringLiteral("no chart")};
    // The cast is not checked at run time: a chart handed to this function has to draw bars.
    const auto *series = static_cast<QAbstractBarSeries *>(view->chart()->series().first());
    QStringList names;
    // The labels live on the category axis and the counts in the bar set. The two are paired by
    // index further down, and a bar without a category gets an empty label.
    for (QAbstractAxis *axis : view->chart()->axes()) {
        if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
            names = categories->categories();
    }
    const QBarSet *set = series->barSets().first();
    QStringList shown;
    // A label may carry zero-width spaces, which do not show on screen but would make it differ
    // from the plain group text. They are taken out before the comparison.
    for (int i = 0; i < set->count(); ++i)
        shown << QStringLiteral("%1=%2").arg(names.value(i).remove(QChar(0x200B))).arg(set->at(i));
    // A horizontal bar chart draws its first category at the bottom. The top bar, which the reader
    // sees first, is thus the last in the set, and turning the list round puts it where stats
    // prints it. Vertical bars run from left to right and already have the right order.
    if (series->type() == QAbstractSeries::SeriesTypeHorizontalBar)
        std::reverse(shown.begin(), shown.end());
    return shown;
}

// Writes the groups in the same "label=count" form as bars() and listedGroups(), so that figures
// from the statistics, the charts and the companion can be compared as plain lists.
QStringList groupTexts(const QList<TextTally::Group> &groups)
{
    QStringList texts;
    for (const TextTally::Group &g : groups)
        texts << QStringLiteral("%1=%2").arg(g.label).arg(g.count);
    return texts;
}

// The groups that stats lists after its totals, one list per chart, as "label=count".
QList<QStringList> listedGroups(const QStringList &lines)
{
    // Lines before the first empty one are the totals and are passed over. An empty line then
    // opens a new list, and the extra step of the index jumps over the caption after it. So an
    // empty line, "Cards by country of issue:" and "  Italia: 1001" become one list holding
    // "Italia=1001".
    QList<QStringList> charts;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) {
            charts.append(QStringList());
            ++i;  // the chart's caption
        } else if (charts.isEmpty()) {
            continue;  // the totals
        } else if (lines[i].startsWith(QStringLiteral("  "))) {
            // The last ": " splits the label from the count, so a label with a colon of its own
            // stays whole. In "  Italia: 1001" it is found at 8: mid(2, 6) drops the two blanks of
            // the margin and gives "Italia", and mid(10) gives "1001".
            const qsizetype colon = lines[i].lastIndexOf(QStringLiteral(": "));
            charts.last() << lines[i].mid(2, colon - 2) + QLatin1Char('=') + lines[i].mid(colon + 2);
        } else {
            // A line of any other shape goes into the list as it is, so that the comparison fails
            // and shows it, where skipping it would hide a change in the output.
            charts.last() << QStringLiteral("unexpected line: ") + lines[i];
        }
    }
    return charts;
}

// Cards for the formats for scripts: a tab, a line break, a backslash and
// characters that could drive a terminal in their fields; cards 2 and 3 have
// the same summary line, and 2 alone is not for sale.
QList<TScheda> scriptCards()
{
    const TScheda lek = card({{TScheda::Denominazione, QStringLiteral("10 Lek")},
                              {TScheda::Tipologia, QStringLiteral("C:\\Banca")},
                              {TScheda::Paese, QStringLiteral("Albania")}});
    // Differs from card 2 in the sale flag alone. Their summary lines are the same text, so the
    // number that --numbers puts in front is what tells the two apart.
    TScheda lekForSale = lek;
    lekForSale.setForSale(true);
    return {card({{TScheda::Denominazione, QStringLiteral("500 Lire")},
                  {TScheda::Tipologia, QStringLiteral("Biglietto di Stato")},
                  {TScheda::Paese, QStringLiteral("Italia")},
                  {TScheda::Anno, QStringLiteral("1919")},
                  {TScheda::Serie, QStringLiteral("A\tB")},
                  {TScheda::Valore, QStringLiteral("12,50")},
                  {TScheda::Note, QStringLiteral("riga uno\r\nriga due")}},
                 true),
            lek, lekForSale, card({{TScheda::Denominazione, QStringLiteral("Zeta\x1b[2J\x7f")}}, true)};
}

// The summary line of a card of scriptCards() as a text line shows it.
QByteArray shownLine(int number)
{
    // The number counts from 1, as the companion's card numbers do, hence the step down for the
    // list index. The replacements are those of the text format: a tab shows as \x09 and an escape
    // as \e. The tsv rows expect \t and \x1b for the same characters, so this function does not
    // serve them.
    return CardSummary::line(scriptCards().at(number - 1))
        .replace(QLatin1Char('\t'), QStringLiteral("\\x09"))
        .replace(QChar(0x1b), QStringLiteral("\\e"))
        .replace(QChar(0x7f), QStringLiteral("\\x7f"))
        .toUtf8();
}

// What a row puts in place of a file before the companion runs.
enum class Prepared { Nothing, PipeAsPasswordFile, LinkAsPasswordFile, Pipe };

// The controlling side of a pseudo-terminal, to stand in for the user's terminal.
class PseudoTerminal {
public:
    ~PseudoTerminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool open()
    {
        // O_NOCTTY keeps the new terminal from becoming the test's own controlling terminal. The
        // other side can be opened by its device name only after grantpt() and unlockpt() have
        // both succeeded. If either fails the descriptor is kept, and the destructor closes it.
        m_fd = posix_openpt(O_RDWR | O_NOCTTY);
        return m_fd >= 0 && grantpt(m_fd) == 0 && unlockpt(m_fd) == 0;
    }
    // Needs the descriptor of a successful open(), since ptsname() looks the name up from it.
    QString device() const { return QString::fromLocal8Bit(ptsname(m_fd)); }
    bool type(const QByteArray &keys) const
    {
        // A write that takes only part of the keys counts as a failure, as the companion would
        // then wait for the rest of the line.
        return ::write(m_fd, keys.constData(), size_t(keys.size())) == keys.size();
    }
    // What the terminal would have shown so far.
    QByteArray shown() const
    {
        QByteArray out;
        // Reading would otherwise block as soon as the waiting output is used up. Without
        // blocking, the loop ends when read() has nothing more to give, and the bytes gathered
        // until then are the answer. The descriptor stays in this mode afterwards.
        if (fcntl(m_fd, F_SETFL, O_NONBLOCK) != 0)
            return "(unreadable terminal)";
        char buffer[256];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        return out;
    }

private:
    // Stays at -1 until open() succeeds in getting a terminal; the destructor goes by that.
    int m_fd = -1;
};

}  // namespace

// Makes the enum known to QVariant, so that it can be a column of a test table. The macro
// specialises a template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Prepared)

class tst_Cli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchGivesTheSearchWindowsLines_data();
    void searchGivesTheSearchWindowsLines();
    void forSaleGivesTheForSaleWindowsLines();
    void exportGivesTheExportWindowsBytes_data();
    void exportGivesTheExportWindowsBytes();
    void workbookNeverToATerminal();
    void statsGivesTheStatisticsWindowsFigures_data();
    void statsGivesTheStatisticsWindowsFigures();
    void showPrintsEveryFieldWithItsCaption();
    void listGivesTheOpenArchiveWindowsEntries();
    void formatsForScripts_data();
    void formatsForScripts();

    void check_data();
    void check();
    void readingCommandsOnAReadOnlyArchive_data();
    void readingCommandsOnAReadOnlyArchive();
    void controlCharactersEscaped_data();
    void controlCharactersEscaped();
    void unusualFiles_data();
    void unusualFiles();
    void backupThenRestoreBringsADeletedArchiveBack();
    void restoreRefusesWhatIsNoBackup();

    void exitCodes_data();
    void exitCodes();
    void password_data();
    void password();
    void passwordNeedsATerminalOrAFile();
    void passwordTypedAtTheTerminalIsNotEchoed();
    void folderFromTheEnvironment();
    void helpLanguage_data();
    void helpLanguage();

private:
    CliRun run(const QStringList &arguments, const QProcessEnvironment &env = cliEnvironment(),
               const std::function<void()> &childSetup = {});
    QString archivePath() const { return m_folder + ArchiveName + QStringLiteral(".nmt"); }
    QStringList windowSearch(const Criteria &criteria);
    // The file the export window writes for the archive through `format`'s command.
    void exportThroughWindow(const WindowExport &format, QByteArray &file);

    // Replaced in init() and dropped in cleanup(). Destroying a QTemporaryDir removes the folder
    // with everything in it, so no row sees the files of another.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends in a slash, so that file names can simply be appended.
    QString m_folder;                // the program folder
    QString m_passwordFile;          // outside it
    QByteArray m_passwordFileBytes;  // the folder's password file, made once (a verifier is slow to make)
    ScriptedDialogs m_dialogs;
    // Points at m_dialogs and at the current folder. init() sets both again for each row, and
    // windows made by the tests take their surroundings from here.
    AppContext m_context;
};

void tst_Cli::initTestCase()
{
    // The windows compared with show numbers as the program's main sets them up.
    ProcessFormats::apply();
    QTemporaryDir dir;
    const QString path = dir.filePath(PasswordFile::fileName());
    PasswordFile(path).store(Password);
    m_passwordFileBytes = TestFiles::read(path);
    // A failure in initTestCase() keeps the test functions from running, so a password file that
    // could not be made is reported once, here, and not as a wrong password in each test.
    QVERIFY(!m_passwordFileBytes.isEmpty());
}

// Qt Test calls this before each row of each test function, so a row may damage or delete anything
// in the folder without touching the next one.
void tst_Cli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The program folder lies one level down, so that password files, exports and pipes can be put
    // beside it. Inside it they could show up among its entries, which the read-only test compares
    // before and after.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("program")));
    m_folder = m_dir->filePath(QStringLiteral("program")) + QLatin1Char('/');
    TestFiles::write(m_folder + PasswordFile::fileName(), m_passwordFileBytes);
    m_passwordFile = m_dir->filePath(QStringLiteral("password.txt"));
    // Lies outside the program folder and holds the password as a user would type it, with a small
    // s and a line end.
    TestFiles::write(m_passwordFile, "segreta 1\n");
    QVERIFY(writeArchive(archivePath(), listCards()));
    m_dialogs.reset();
    m_context.programFolder = m_folder;
    m_context.dialogs = &m_dialogs;
}

void tst_Cli::cleanup()
{
    VERIFY_DIALOGS(m_dialogs);
    m_dir.reset();
}

CliRun tst_Cli::run(const QStringList &arguments, const QProcessEnvironment &env,
                    const std::function<void()> &childSetup)
{
    // The fixed options come first. One repeated in the arguments takes their place, which the row
    // "missing program folder" uses: it passes a second --folder and expects the message to name
    // that one. Tests that must leave out --folder or --password-file call runCli() themselves.
    return runCli(QStringList{QStringLiteral("--folder"), m_folder, QStringLiteral("--password-file"), m_passwordFile}
                      + arguments,
                  env, QProcess::ManagedInputChannel, childSetup);
}

QStringList tst_Cli::windowSearch(const Criteria &criteria)
{
    // The search window works on the editor, so the editor is made first. Locals are destroyed in
    // reverse order, which takes the window away while its editor still stands.
    frmCartoline editor(m_context);
    editor.setArchive(archivePath(), ArchiveName);
    frmTrovaCartoline window(m_context, editor, &editor);
    window.setCallerTag(QStringLiteral("cartoline"));
    window.show();
    // Edits without a criterion keep what the window put there when it opened, just as the
    // companion gets no option for them.
    for (const auto &[option, text] : criteria)
        window.findChild<QLineEdit *>(editFor(option))->setText(text);
    // The search is started by a click on the button, as a user would do it, so the window's own
    // handling of the fields is part of what the companion is measured against.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnCerca")), Qt::LeftButton);
    return listedLines(window);
}

// ---- the same results as the windows ----

void tst_Cli::searchGivesTheSearchWindowsLines_data()
{
    QTest::addColumn<Criteria>("criteria");
    QTest::addColumn<QStringList>("firstDenominations");  // of the lines, cut to their first word

    const auto c = [](const char *option, const QString &text) { return std::pair{QString::fromLatin1(option), text}; };
    // The empty list of words is not the expectation here: for this row the test compares the
    // number of lines with listCards() instead.
    QTest::newRow("no criteria: every card") << Criteria{} << QStringList{};
    QTest::newRow("a-z folded") << Criteria{c("denominazione", QStringLiteral("lire"))}
                                << QStringList{QStringLiteral("1000"), QStringLiteral("500"), QStringLiteral("500")};
    // "19" stands at the start of 1919 and 1990 and at the end of 2019. The result is ordered as
    // text and not by amount, which is why 1000 comes before 500.
    QTest::newRow("year as a substring") << Criteria{c("anno", QStringLiteral("19"))}
                                         << QStringList{QStringLiteral("10"), QStringLiteral("1000"),
                                                        QStringLiteral("500"), QStringLiteral("500")};
    // The archive holds a card of 1990, but the blank in front is part of the text looked for.
    // Trimming the criterion would wrongly bring that card back.
    QTest::newRow("leading space kept") << Criteria{c("anno", QStringLiteral(" 1990"))} << QStringList{};
    // The card with "Època" has the capital letter. Only a-z match in either case, so the small
    // accented letter must not find it.
    QTest::newRow("accents not folded") << Criteria{c("tipologia", QStringLiteral("\u00e8"))} << QStringList{};
    // Taken as text, three blanks would match no card at all. The criterion is left out instead,
    // and the country alone decides: "ALB" finds Albania and albo.
    QTest::newRow("blank criterion takes no part")
        << Criteria{c("tipologia", QStringLiteral("   ")), c("paese", QStringLiteral("ALB"))}
        << QStringList{QStringLiteral("10"), QStringLiteral("Albo")};
    // Three cards hold "lire", but "99" occurs only in the year 1990 among them, so the two cards
    // of 1919 drop out.
    QTest::newRow("criteria combine with and")
        << Criteria{c("denominazione", QStringLiteral("lire")), c("anno", QStringLiteral("99"))}
        << QStringList{QStringLiteral("1000")};
    // The first card's note is just "piega". With the check mark added nothing may match, and the
    // companion must still end with code 0 and an empty error stream, as for the other rows.
    QTest::newRow("outside the code page") << Criteria{c("note", QStringLiteral("piega \u2713"))} << QStringList{};
    // One row for each option, looking in capitals for the marker that the cards hold mostly in
    // small letters. Exactly one card may come back. An option wired to the wrong field would find
    // another marker card, which the comparison with the window's line shows.
    for (int i = 0; i < CriterionEdits.size(); ++i) {
        const QString option = CriterionEdits[i].first;
        QTest::newRow(qPrintable(QStringLiteral("the field of --") + option))
            << Criteria{{option, QStringLiteral("QXZ")}}
            << QStringList{i == 0 ? QStringLiteral("Qxz") : QStringLiteral("Marca")};
    }
}

void tst_Cli::searchGivesTheSearchWindowsLines()
{
    QFETCH(Criteria, criteria);
    QFETCH(QStringList, firstDenominations);

    QStringList arguments{QStringLiteral("search"), ArchiveName};
    for (const auto &[option, text] : criteria)
        arguments << QStringLiteral("--") + option << text;
    const CliRun cli = run(arguments);
    // The error stream is compared before the exit code, so that a run gone wrong shows its
    // message in the test log and not merely a number.
    QCOMPARE(cli.err, QByteArray());
    QCOMPARE(cli.exitCode, 0);
    const QStringList window = windowSearch(criteria);
    // Both lists are compared position by position, so order and repeated lines count too.
    QCOMPARE(cli.lines(), window);

    // Without criteria both sides could fall short in the same way and still agree, so the number
    // of lines is measured against the cards that were written.
    if (criteria.isEmpty()) {
        QCOMPARE(window.size(), listCards().size());
        return;
    }
    QCOMPARE(firstWords(window), firstDenominations);
}

void tst_Cli::forSaleGivesTheForSaleWindowsLines()
{
    const CliRun cli = run({QStringLiteral("for-sale"), ArchiveName});
    QCOMPARE(cli.exitCode, 0);

    frmCartoline editor(m_context);
    editor.setArchive(archivePath(), ArchiveName);
    frmInVendita window(m_context, editor, &editor);
    window.show();
    // The window's list is the reference for text and order. The literal words further down then
    // fix which cards are meant; in that order the accented È comes after Zeta.
    const QStringList expected = listedLines(window);
    QCOMPARE(cli.lines(), expected);
    // Every card but those marked "No"; "no" in lower case and an empty flag are listed.
    QCOMPARE(firstWords(expected),
             (QStringList{QStringLiteral("10"), QStringLiteral("500"), QStringLiteral("500"),
                          QStringLiteral("Minuscolo"), QStringLiteral("Zeta"), QStringLiteral("\u00c8")}));
}

// Hands the file back through a parameter because QVERIFY can only be used in a function that
// returns nothing. A failed check leaves this function alone, not the test that called it, so the
// caller has to ask whether the test has failed.
void tst_Cli::exportThroughWindow(const WindowExport &format, QByteArray &file)
{
    // A folder apart from the program folder. The xls command writes under a fixed name into the
    // folder of its context, and this keeps that file away from the archive and from the
    // companion's run.
    const QString folder = m_dir->filePath(QStringLiteral("window")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    // Dialogs of its own, and not m_dialogs, so that the questions of this one export can be
    // checked here, before the companion is started.
    ScriptedDialogs dialogs;
    RecordingShellOpener shell;
    const AppContext context{folder, &dialogs, &shell};
    const QString path =
        format.choosesFile ? folder + QStringLiteral("chosen") : context.path(QLatin1String(ExportFile::FileName));
    frmExpCartoline window(context, archivePath(), nullptr);
    window.show();
    // The script follows the order of the window: the question whether to export, then the choice
    // of a file for csv and xlsx, and last the offer to open the result. The xls command asks for
    // no file, so none may be scripted for it.
    dialogs.expectQuestion(format.exportQuestion, true);
    if (format.choosesFile)
        dialogs.expectSaveFile(path);
    dialogs.expectQuestion(format.openQuestion, false);
    auto *button = window.findChild<QAbstractButton *>(QLatin1String(format.button));
    QVERIFY(button);
    // click() runs the whole export before it returns, which is why the file can be read just
    // below.
    button->click();
    VERIFY_DIALOGS(dialogs);
    file = TestFiles::read(path);
}

void tst_Cli::exportGivesTheExportWindowsBytes_data()
{
    QTest::addColumn<QString>("format");  // empty: no --format
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("empty");
    QTest::newRow("standard output") << QString() << false << false;
    QTest::newRow("--out") << QString() << true << false;
    QTest::newRow("empty archive, --out") << QString() << true << true;
    // Goes by the same expectation as the rows without --format, so naming the default must change
    // nothing in the bytes.
    QTest::newRow("xls named, --out") << QStringLiteral("xls") << true << false;
    QTest::newRow("csv, standard output") << QStringLiteral("csv") << false << false;
    QTest::newRow("csv, --out") << QStringLiteral("csv") << true << false;
    QTest::newRow("csv, empty archive") << QStringLiteral("csv") << true << true;
    QTest::newRow("xlsx, standard output") << QStringLiteral("xlsx") << false << false;
    QTest::newRow("xlsx, --out") << QStringLiteral("xlsx") << true << false;
    QTest::newRow("xlsx, empty archive") << QStringLiteral("xlsx") << true << true;
}

void tst_Cli::exportGivesTheExportWindowsBytes()
{
    QFETCH(QString, format);
    QFETCH(bool, toFile);
    QFETCH(bool, empty);
    // The cards hold text that a format has to treat with care: & and < > in markup, a euro sign
    // and accented letters for the encoding, "=1+1", which a spreadsheet could take for a formula,
    // and an amount with a point and a comma. An empty field and cards with fewer texts are among
    // them.
    writeTestArchive(
        archivePath(),
        empty ? QList<TestCard>{}
              : QList<TestCard>{
                  {{QStringLiteral("1000 Lire"), QStringLiteral("Biglietto & C."), QStringLiteral("Italia")}, true},
                  {{QStringLiteral("5 \u20ac"), QString(), QStringLiteral("Rep\u00fabblica <b>")}, false},
                  {{QStringLiteral("=1+1"), QStringLiteral("1.250,00")}, true},
              });
    const WindowExport &window = windowExport(format);
    QByteArray expected;
    exportThroughWindow(window, expected);
    // The checks inside exportThroughWindow() return from that function alone. Without this the
    // test would go on and compare the companion with an empty file.
    if (QTest::currentTestFailed())
        return;
    // A workbook is a compressed package, so a caption could not be found in its raw bytes. For
    // that format the search goes through the unpacked worksheet.
    const QByteArray content =
        window.workbook ? workbookParts(expected).value(QStringLiteral("xl/worksheets/sheet1.xml")) : expected;
    QVERIFY(content.contains(window.header));
    // Looks at the reference before the companion is measured against it: a file with cards must
    // show the first one, and an empty archive must not. Otherwise two exports that are wrong in
    // the same way would pass.
    QCOMPARE(content.contains("1000 Lire"), !empty);

    const QString outFile = m_dir->filePath(QStringLiteral("cli"));
    QStringList arguments{QStringLiteral("export"), ArchiveName};
    if (!format.isEmpty())
        arguments << QStringLiteral("--format") << format;
    if (toFile)
        arguments << QStringLiteral("--out") << outFile;
    const CliRun cli = run(arguments);
    QCOMPARE(cli.err, QByteArray());
    QCOMPARE(cli.exitCode, 0);
    const QByteArray written = toFile ? TestFiles::read(outFile) : cli.out;
    if (toFile)
        QCOMPARE(cli.out, QByteArray());
    // The xls and csv files must match byte for byte. A workbook carries its creation time, so it
    // is compared part by part with that time blotted out.
    if (!window.workbook) {
        QCOMPARE(written, expected);
        return;
    }
    const QMap<QString, QByteArray> parts = workbookParts(written);
    const QMap<QString, QByteArray> expectedParts = workbookParts(expected);
    // The names are compared first because the loop walks the expected parts only: a part that
    // just the companion's file has would go unnoticed there.
    QCOMPARE(parts.keys(), expectedParts.keys());
    for (auto part = expectedParts.cbegin(); part != expectedParts.cend(); ++part)
        QCOMPARE(parts.value(part.key()), part.value());
}

void tst_Cli::workbookNeverToATerminal()
{
    PseudoTerminal terminal;
    QVERIFY(terminal.open());

    // runCli() always collects standard output through a pipe, so this run is set up by hand to
    // give the companion a terminal as its output.
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.setStandardOutputFile(terminal.device());
    process.start(QStringLiteral(NUMMOTECA_CLI),
                  {QStringLiteral("--folder"), m_folder, QStringLiteral("--password-file"), m_passwordFile,
                   QStringLiteral("export"), ArchiveName, QStringLiteral("--format"), QStringLiteral("xlsx")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardError(),
             QByteArray("nummoteca-cli: the xlsx format is not written to a terminal: give --out FILE or redirect "
                        "standard output to a file\n"));

    // The exit code and the message do not show whether part of the package was written before the
    // refusal. The terminal itself must have received nothing.
    QCOMPARE(terminal.shown(), QByteArray());
}

void tst_Cli::statsGivesTheStatisticsWindowsFigures_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("expected");

    // Each empty string is the gap in front of one chart's groups, and the captions are put in
    // after the gaps. The groups serve both languages because the labels are the same in each,
    // down to "Sconosciuto" and "Non indicato".
    const QStringList groups{
        QString(),
        QStringLiteral("  Italia: 1001"),
        QStringLiteral("  Francia: 1"),
        QStringLiteral("  Per\u00f9: 1"),
        QString(),
        QStringLiteral("  1960-1969: 1001"),
        QStringLiteral("  2000-2009: 1"),
        QStringLiteral("  Sconosciuto: 1"),
        QString(),
        QStringLiteral("  FDS: 1001"),
        QStringLiteral("  BB: 1"),
        QStringLiteral("  Non indicato: 1"),
    };
    // Puts a caption after each gap. For the first chart the gap is found at 0, so the caption
    // goes in at 1. The next search starts at that caption and finds the second gap at 5, moved on
    // by one from 4. Going on from `at` keeps the search from finding the same gap again.
    const auto withCaptions = [](QStringList lines, const QStringList &captions) {
        for (int chart = 0, at = 0; chart < captions.size(); ++chart) {
            at = int(lines.indexOf(QString(), at)) + 1;
            lines.insert(at, captions[chart]);
        }
        return lines;
    };
    const QStringList english{QStringLiteral("Cards by country of issue:"), QStringLiteral("Cards by decade of issue:"),
                              QStringLiteral("Cards by state of conservation:")};
    const QStringList italian{QStringLiteral("Schede per paese di emissione:"),
                              QStringLiteral("Schede per decennio di emissione:"),
                              QStringLiteral("Schede per stato di conservazione:")};
    // The words are English but the numbers keep the Italian form, with a point for thousands and
    // a comma for decimals, as in the Italian row.
    QTest::newRow("in English")
        << false << QStringLiteral("C.UTF-8")
        << QStringList{QStringLiteral("Cards in the archive: 1.003"), QStringLiteral("Cards for sale: 2"),
                       QStringLiteral("Estimated value in total: \u20ac 1.512,50"),
                       QStringLiteral("Estimated value for sale: \u20ac 12,50"),
                       QStringLiteral("Empty estimated values: 1; not readable as a number: 1. They count as 0,00 in "
                                      "the totals.")}
               + withCaptions(groups, english);
    QTest::newRow("in Italian")
        << false << QStringLiteral("it_IT.UTF-8")
        << QStringList{QStringLiteral("Schede in archivio: 1.003"), QStringLiteral("Schede in vendita: 2"),
                       QStringLiteral("Valore stimato totale: \u20ac 1.512,50"),
                       QStringLiteral("Valore stimato in vendita: \u20ac 12,50"),
                       QStringLiteral("Valori stimati vuoti: 1; non leggibili come numero: 1. Nei totali contano "
                                      "come 0,00.")}
               + withCaptions(groups, italian);
    // There is no line about missing values here, since no card lacks one. The three captions are
    // still printed, each with nothing below it.
    QTest::newRow("empty archive") << true << QStringLiteral("C.UTF-8")
                                   << QStringList{QStringLiteral("Cards in the archive: 0"),
                                                  QStringLiteral("Cards for sale: 0"),
                                                  QStringLiteral("Estimated value in total: \u20ac 0,00"),
                                                  QStringLiteral("Estimated value for sale: \u20ac 0,00")}
                                          + withCaptions({QString(), QString(), QString()}, english);
}

void tst_Cli::statsGivesTheStatisticsWindowsFigures()
{
    QFETCH(bool, empty);
    QFETCH(QString, lang);
    QFETCH(QStringList, expected);

    QList<TScheda> cards;
    if (!empty) {
        // A thousand cards at 1,50 make 1.500,00, and the card at 12,50 brings the total to
        // 1.512,50. With the three cards below there are 1.003, enough for the point that
        // separates thousands to appear in a count.
        for (int i = 0; i < 1000; ++i)
            cards << StatsFixture::card(QStringLiteral("Italia"), QStringLiteral("1969"), QStringLiteral("1,50"),
                                        QStringLiteral("FDS"));
        // "ITALIA" joins the thousand cards of "Italia" to make 1001, and 1961 joins 1969 in the
        // same decade. The French card has no year, value or condition and feeds the groups for
        // what is not known; being for sale it raises that count to 2 but adds nothing to the
        // 12,50. The value "abc" is the one not readable as a number.
        cards << StatsFixture::card(QStringLiteral("ITALIA"), QStringLiteral("1961"), QStringLiteral("12,50"),
                                    QStringLiteral("BB"), true)
              << StatsFixture::card(QStringLiteral("Francia"), QString(), QString(), QString(), true)
              << StatsFixture::card(QStringLiteral("Per\u00f9"), QStringLiteral("2001"), QStringLiteral("abc"),
                                    QStringLiteral("FDS"));
    }
    QVERIFY(StatsFixture::writeArchive(archivePath(), cards));

    const CliRun cli = run({QStringLiteral("stats"), ArchiveName}, cliEnvironment(lang));
    QCOMPARE(cli.err, QByteArray());
    QCOMPARE(cli.exitCode, 0);
    const QStringList lines = cli.lines();
    QCOMPARE(lines, expected);

    // The totals as the window shows them, in either language ...
    frmStatistiche window(m_context, archivePath(), ArchiveName);
    window.show();
    const char *figures[] = {"lblSchede", "lblInVendita", "lblValoreTotale", "lblValoreInVendita"};
    // The first four lines and the four labels come in the same order. A label holds the bare
    // figure, a line has its caption in front, so what follows the first ": " is compared.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(lines[i].section(QStringLiteral(": "), 1), labelText(window, figures[i]));
    const QString missing = labelText(window, "lblSenzaValore");
    // The fifth line is either the sentence on missing values or the gap before the first chart.
    // It must be empty exactly when the window's label is, in both languages.
    QCOMPARE(lines[4].isEmpty(), missing.isEmpty());
    // The window words this sentence in Italian, so the text itself can be compared only when the
    // companion speaks Italian too.
    if (lang.startsWith(QStringLiteral("it")))
        QCOMPARE(lines[4], missing);
    // ... and the groups as ArchiveStatistics gives them and the charts draw them.
    const ArchiveStatistics statistics = ArchiveStatistics::scan(archivePath());
    const QList<QStringList> listed = listedGroups(lines);
    // Checked before the lists are taken by index, since a shorter result would be read past its
    // end.
    QCOMPARE(listed.size(), 3);
    QCOMPARE(listed[0], groupTexts(statistics.byCountry()));
    QCOMPARE(listed[1], groupTexts(statistics.byDecade()));
    QCOMPARE(listed[2], groupTexts(statistics.byCondition()));
    // The statistics and the charts are each compared with the companion's lines, so all three
    // have to agree on labels, counts and order.
    QCOMPARE(listed[0], bars(window, "chtPaesi"));
    QCOMPARE(listed[1], bars(window, "chtDecenni"));
    QCOMPARE(listed[2], bars(window, "chtStati"));
}

void tst_Cli::showPrintsEveryFieldWithItsCaption()
{
    TScheda c = card({{TScheda::Denominazione, QStringLiteral("500 Lire")},
                      {TScheda::Anno, QStringLiteral("1919")},
                      {TScheda::Valore, QStringLiteral("12,50")},
                      {TScheda::Rarita, QStringLiteral("R2")},
                      {TScheda::File01, QStringLiteral("certificato.pdf")},
                      {TScheda::Desc01, QStringLiteral("Certificato di autenticit\u00e0")}},
                     true);
    // A first card stands in front, so that number 2 really has to pick the second record and not
    // merely the only one.
    QVERIFY(writeArchive(archivePath(), {named("Prima"), c}));
    const CliRun cli = run({QStringLiteral("show"), ArchiveName + QStringLiteral(".nmt"), QStringLiteral("2")});
    QCOMPARE(cli.exitCode, 0);
    const QStringList lines = cli.lines();
    // An empty field still gets its line with the caption, as "Tipologia: " shows below. The
    // number of lines is therefore the number of fields, whatever the card holds.
    QCOMPARE(lines.size(), TScheda::FieldCount);
    QCOMPARE(lines.first(), QStringLiteral("Denominazione banconota: 500 Lire"));
    QVERIFY(lines.contains(QStringLiteral("Anno di emissione: 1919")));
    QVERIFY(cli.out.contains("Valore stimato: \xE2\x82\xAC 12,50\n"));  // UTF-8
    QVERIFY(lines.contains(QStringLiteral("Rarit\u00e0: R2")));
    QVERIFY(lines.contains(QStringLiteral("Tipologia: ")));
    QVERIFY(lines.contains(QStringLiteral("In vendita: S\u00ec")));
    QVERIFY(lines.contains(QStringLiteral("Allegato 1: certificato.pdf")));
    QVERIFY(lines.contains(QStringLiteral("Descrizione allegato 1: Certificato di autenticit\u00e0")));
}

void tst_Cli::formatsForScripts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");  // standard output, whole

    // search and for-sale share this header in the tsv format. It is printed even when no card is
    // found, so a script can count on the columns.
    const QByteArray summaryHeader = "Numero\tDenominazione\tTipologia\tAnno\tPaese\tSerie\tValore\n";
    QTest::newRow("list, tsv") << args({"list", "--format", "tsv"}) << QByteArray("Archivio\nEuropa.nmt\n");
    QTest::newRow("list, json") << args({"list", "--format", "json"})
                                << QByteArray("[{\"Archivio\":\"Europa.nmt\"}]\n");
    QTest::newRow("list, text named") << args({"list", "--format", "text"}) << QByteArray("Europa.nmt\n");
    // The lines are ordered by their text, while the numbers keep the place in the archive, hence
    // 2, 3, 1, 4. Such a number can be handed to show.
    QTest::newRow("search, numbers") << args({"search", "Europa", "--numbers"})
                                     << "2: " + shownLine(2) + "\n3: " + shownLine(3) + "\n1: " + shownLine(1)
                                            + "\n4: " + shownLine(4) + "\n";
    // The option stands before the command here, which must work as well. Card 2 is not for sale
    // and is missing, although its line is the same as that of card 3.
    QTest::newRow("for-sale, numbers") << args({"--numbers", "for-sale", "Europa"})
                                       << "3: " + shownLine(3) + "\n1: " + shownLine(1) + "\n4: " + shownLine(4) + "\n";
    // The letter "a" occurs in Albania and Italia, while card 4 has no country. A backslash in a
    // field is doubled and a tab becomes \t, so that real tabs do nothing but separate columns and
    // the original text can be recovered.
    QTest::newRow("search, tsv") << args({"search", "Europa", "--paese", "a", "--format", "tsv"})
                                 << summaryHeader
                                        + "2\t10 Lek\tC:\\\\Banca\t\tAlbania\t\t\n"
                                          "3\t10 Lek\tC:\\\\Banca\t\tAlbania\t\t\n"
                                          "1\t500 Lire\tBiglietto di Stato\t1919\tItalia\tA\\tB\t12,50\n";
    // Adding --numbers changes nothing in this format, which has the number as its first column
    // anyway.
    QTest::newRow("search, tsv, control characters")
        << args({"search", "Europa", "--denominazione", "zeta", "--format", "tsv", "--numbers"})
        << summaryHeader + "4\tZeta\\x1b[2J\\x7f\t\t\t\t\t\n";
    QTest::newRow("search, tsv, nothing found")
        << args({"search", "Europa", "--paese", "Francia", "--format", "tsv"}) << summaryHeader;
    // The names come in alphabetical order, as QJsonObject keeps them, and the number is written
    // without quotes. In the raw string literals a backslash stands for itself, so what is read
    // here is the escaping as JSON has it.
    QTest::newRow("for-sale, json")
        << args({"for-sale", "Europa", "--format", "json"})
        << QByteArray(R"([{"Anno":"","Denominazione":"10 Lek","Numero":3,"Paese":"Albania","Serie":"",)"
                      R"("Tipologia":"C:\\Banca","Valore":""},{"Anno":"1919","Denominazione":"500 Lire","Numero":1,)"
                      R"("Paese":"Italia","Serie":"A\tB","Tipologia":"Biglietto di Stato","Valore":"12,50"},)"
                      R"({"Anno":"","Denominazione":"Zeta\u001b[2J\u007f","Numero":4,"Paese":"","Serie":"",)"
                      R"("Tipologia":"","Valore":""}])"
                      "\n");
    // An empty result is still an array, so that the output can be parsed like any other.
    QTest::newRow("search, json, nothing found")
        << args({"search", "Europa", "--paese", "Francia", "--format", "json"}) << QByteArray("[]\n");
    // The line break in the note is written as \r\n in visible characters, which keeps the record
    // on one line. The columns have an order of their own here, unlike the sorted names in JSON,
    // and empty fields keep their tabs.
    QTest::newRow("show, tsv")
        << args({"show", "Europa", "1", "--format", "tsv"})
        << QByteArray("Numero\tDenominazione\tTipologia\tPaese\tSerie\tFronte\tAnno\tValore\tDimensioni\tCarta\t"
                      "Rarita\tDisegnatore\tSicurezza\tCatalogo\tPeriodo\tRetro\tProvenienza\tData\tStato\tLuogo\t"
                      "Note\tInVendita\tFile01\tFile02\tFile03\tDesc01\tDesc02\tDesc03\n"
                      "1\t500 Lire\tBiglietto di Stato\tItalia\tA\\tB\t\t1919\t12,50\t\t\t\t\t\t\t\t\t\t\t\t\t"
                      "riga uno\\r\\nriga due\tS\xC3\xAC\t\t\t\t\t\t\n");
    QTest::newRow("show, json")
        << args({"show", "Europa", "1", "--format", "json"})
        << QByteArray(R"([{"Anno":"1919","Carta":"","Catalogo":"","Data":"","Denominazione":"500 Lire",)"
                      R"("Desc01":"","Desc02":"","Desc03":"","Dimensioni":"","Disegnatore":"","File01":"",)"
                      R"("File02":"","File03":"","Fronte":"","InVendita":"Sì","Luogo":"",)"
                      R"("Note":"riga uno\r\nriga due","Numero":1,"Paese":"Italia","Periodo":"","Provenienza":"",)"
                      R"("Rarita":"","Retro":"","Serie":"A\tB","Sicurezza":"","Stato":"",)"
                      R"("Tipologia":"Biglietto di Stato","Valore":"12,50"}])"
                      "\n");
}

void tst_Cli::formatsForScripts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    QVERIFY(writeArchive(archivePath(), scriptCards()));

    const CliRun cli = run(arguments);
    QCOMPARE(cli.err, QByteArray());
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(cli.out, expected);
    // The comparison above fixes the bytes. This asks Qt's parser as well, so that a mistake in
    // the literal cannot pass for valid JSON.
    if (arguments.contains(QStringLiteral("json"))) {
        QJsonParseError error;
        QJsonDocument::fromJson(cli.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }
}

void tst_Cli::backupThenRestoreBringsADeletedArchiveBack()
{
    const QByteArray archive = TestFiles::read(archivePath());
    const CliRun made = run({QStringLiteral("backup")});
    QCOMPARE(made.exitCode, 0);
    // backup prints one line, the path of the file it made, and this test passes it on to restore
    // just as a script would.
    QCOMPARE(made.lines().size(), 1);
    const QString zip = made.lines().first();
    QVERIFY2(QFileInfo(zip).fileName().startsWith(QLatin1String("Nummoteca-")), qPrintable(zip));
    QCOMPARE(QFileInfo(zip).absolutePath() + QLatin1Char('/'), m_folder + QStringLiteral("Backup/"));

    // The archive is deleted so that restore has something to bring back: with the file still in
    // place, a restore that did nothing would look the same.
    QVERIFY(QFile::remove(archivePath()));
    const CliRun restored = run({QStringLiteral("restore"), zip});
    QCOMPARE(restored.exitCode, 0);
    QCOMPARE(TestFiles::read(archivePath()), archive);
    // The state before the restore was backed up first, and is named.
    QCOMPARE(restored.lines().size(), 1);
    QVERIFY(QFileInfo::exists(restored.lines().first()));
    // The second backup follows the first at once. It must still get a name of its own, since the
    // first is the very file being restored from.
    QVERIFY(restored.lines().first() != zip);

    // Both are listed, newest first, the one before the restore naming the backup restored.
    const CliRun listed = run({QStringLiteral("backups")});
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.lines(), (QStringList{restored.lines().first(), zip}));
    const CliRun records = run({QStringLiteral("backups"), QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(records.exitCode, 0);
    const QJsonArray backups = QJsonDocument::fromJson(records.out).array();
    // Output that is no JSON array gives an empty array, which this check reports before the
    // entries are taken by index.
    QCOMPARE(backups.size(), 2);
    // This field holds the bare file name of the backup restored, while Percorso holds the whole
    // path. For the backup made by hand it is empty.
    QCOMPARE(backups[0].toObject().value(QStringLiteral("PrimaDelRipristinoDi")).toString(), QFileInfo(zip).fileName());
    QCOMPARE(backups[1].toObject().value(QStringLiteral("PrimaDelRipristinoDi")).toString(), QString());
    QCOMPARE(backups[1].toObject().value(QStringLiteral("Percorso")).toString(), zip);
    QCOMPARE(backups[1].toObject().value(QStringLiteral("Archivi")).toInt(), 1);
}

void tst_Cli::restoreRefusesWhatIsNoBackup()
{
    const QString notAZip = m_dir->filePath(QStringLiteral("note.zip"));
    // The name ends in .zip but the content does not fit, so the refusal must come from looking
    // into the file.
    TestFiles::write(notAZip, "not a zip");
    const QByteArray archive = TestFiles::read(archivePath());
    const CliRun cli = run({QStringLiteral("restore"), notAZip});
    QCOMPARE(cli.exitCode, 4);
    QVERIFY(!cli.err.isEmpty());
    // The refusal has to come before anything changes. Empty output means that no backup made
    // beforehand was announced, and the archive must keep its bytes.
    QVERIFY(cli.out.isEmpty());
    QCOMPARE(TestFiles::read(archivePath()), archive);
}

void tst_Cli::listGivesTheOpenArchiveWindowsEntries()
{
    // Two of these are archives and belong in the list. The text file, the archive in the
    // sub-folder and the link to an archive, made below, must all be left out.
    for (const char *name : {"lire.nmt", "Asia.nmt", "note.txt"})
        TestFiles::write(m_folder + QLatin1String(name), QByteArray());
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("sub")));
    TestFiles::write(m_folder + QStringLiteral("sub/Sotto.nmt"), QByteArray());
    QVERIFY(QFile::link(archivePath(), m_folder + QStringLiteral("Collegamento.nmt")));

    const CliRun cli = run({QStringLiteral("list")});
    QCOMPARE(cli.exitCode, 0);
    // The list is compared with the catalogue's own answer and then with literal names, so that a
    // mistake both share would still show.
    QCOMPARE(cli.lines(), ArchiveCatalogue::list(m_folder));
    QCOMPARE(cli.lines(),
             (QStringList{QStringLiteral("Asia.nmt"), QStringLiteral("Europa.nmt"), QStringLiteral("lire.nmt")}));
}

// ---- check ----

void tst_Cli::check_data()
{
    // Tells check() what to spoil before the companion runs; an empty text leaves the archive and
    // the folder in order.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("report");

    const QString cards = QStringLiteral("Cards: 3");
    QTest::newRow("clean") << QString() << 0 << QStringList{cards, QStringLiteral("No problems found.")};
    // 90 bytes are less than one record, so the count stays at three cards and the rest is
    // reported as lying after the last whole one.
    QTest::newRow("trailing bytes")
        << QStringLiteral("trailing") << 1
        << QStringList{cards, QStringLiteral("Trailing bytes: 90 after the last whole card (no card reads them)"),
                       QStringLiteral("The archive has problems.")};
    // 200 is far above the 120 bytes of Denominazione, while 251 is just one above the 250 of
    // Desc03, so the second also tries the edge of the rule. Both are in one card and each has to
    // get its own line.
    QTest::newRow("length byte above capacity")
        << QStringLiteral("length") << 1
        << QStringList{cards, QStringLiteral("Card 2, field Denominazione: length 200 above the capacity of 120 bytes"),
                       QStringLiteral("Card 2, field Desc03: length 251 above the capacity of 250 bytes"),
                       QStringLiteral("The archive has problems.")};
    QTest::newRow("flag neither yes nor no")
        << QStringLiteral("flag") << 1
        << QStringList{cards,
                       QStringLiteral("Card 3: the InVendita field reads neither \"S\u00ec\" nor \"No\" (\"no\")"),
                       QStringLiteral("The archive has problems.")};
    QTest::newRow("photo of a card that does not exist")
        << QStringLiteral("photo") << 1
        << QStringList{cards, QStringLiteral("Photo of a card that does not exist: Foto_Banconote/Europa_Foto_B_4.jpg"),
                       QStringLiteral("The archive has problems.")};
    const QString blocked = QStringLiteral("Europa.nmt-journal is not a regular file (a link, a folder or the like): "
                                           "the cards can be read but no change can be saved until it is removed or "
                                           "moved away by hand");
    // A link and a folder in the journal's place get the same report. The cards are still counted,
    // since such an obstacle stands in the way of saving and not of reading.
    const QStringList blockedReport{cards, blocked, QStringLiteral("The archive has problems.")};
    QTest::newRow("journal that is a link") << QStringLiteral("journal link") << 1 << blockedReport;
    QTest::newRow("journal that is a folder") << QStringLiteral("journal folder") << 1 << blockedReport;
}

void tst_Cli::check()
{
    QFETCH(QString, damage);
    QFETCH(int, exitCode);
    QFETCH(QStringList, report);

    QByteArray archive;
    // The archive is put together as plain records of equal size, one after the other, so that
    // single bytes can be spoiled at a known place.
    for (const char *name : {"Uno", "Due", "Tre"})
        archive += named(QString::fromLatin1(name), true).bytes();
    const FieldDef &denominazione = TScheda::field(TScheda::Denominazione);
    const FieldDef &desc03 = TScheda::field(TScheda::Desc03);
    if (damage == QStringLiteral("trailing"))
        archive += QByteArray(90, 'x');
    if (damage == QStringLiteral("length")) {
        // The first byte of a field holds the length of its text. The first card takes up
        // RecordSize bytes, so adding the field's offset to RecordSize reaches the same field in
        // the second card.
        archive[TScheda::RecordSize + denominazione.offset] = char(200);
        archive[TScheda::RecordSize + desc03.offset] = char(251);
    }
    // Keeps the first two records and puts in a new third one, whose flag reads "no" in small
    // letters. The size stays that of three whole cards, so nothing else is reported.
    if (damage == QStringLiteral("flag"))
        archive = archive.first(2 * TScheda::RecordSize) + withFlag(named(QStringLiteral("Tre")), "no").bytes();
    TestFiles::write(archivePath(), archive);

    // Photos of the three cards, of another archive and one no card is named with, all in order.
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Foto_Banconote")));
    QStringList photos{QStringLiteral("Altro_Foto_A_9.jpg"), QStringLiteral("Europa_Foto_A_007.jpg"),
                       QStringLiteral("Europa_Foto_B_x.jpg")};
    for (int n = 1; n <= 3; ++n)
        photos << QStringLiteral("Europa_Foto_A_%1.jpg").arg(n) << QStringLiteral("Europa_Foto_B_%1.jpg").arg(n);
    // The archive has three cards, so number 4 is the first that belongs to none.
    if (damage == QStringLiteral("photo"))
        photos << QStringLiteral("Europa_Foto_B_4.jpg");
    for (const QString &photo : photos)
        TestFiles::write(m_folder + QStringLiteral("Foto_Banconote/") + photo, "jpeg");
    const QString journal = RewriteJournal::pathFor(archivePath());
    // The link leads to a regular file that exists. What makes it an obstacle is that it is a
    // link, not that it leads nowhere.
    if (damage == QStringLiteral("journal link"))
        QVERIFY(QFile::link(m_passwordFile, journal));
    if (damage == QStringLiteral("journal folder"))
        QVERIFY(QDir().mkdir(journal));

    const CliRun cli = run({QStringLiteral("check"), ArchiveName});
    QCOMPARE(cli.err, QByteArray());
    QCOMPARE(cli.lines(), report);
    QCOMPARE(cli.exitCode, exitCode);
    QCOMPARE(TestFiles::read(archivePath()), archive);  // only read
    // The report tells the user to remove the obstacle by hand, so the companion must have left it
    // where it was and as it was.
    QCOMPARE(QFileInfo(journal).isSymLink(), damage == QStringLiteral("journal link"));
    QCOMPARE(QFileInfo(journal).isDir(), damage == QStringLiteral("journal folder"));
}

// ---- reading only, a clean terminal, files that are no files ----

void tst_Cli::readingCommandsOnAReadOnlyArchive_data()
{
    QTest::addColumn<QStringList>("arguments");  // "@out" stands for a file outside the program folder
    // When set, a journal is left beside the archive as if a save had stopped halfway. The same
    // commands that succeed in the rows above must then refuse, whichever format they write.
    QTest::addColumn<bool>("saveCutShort");

    QTest::newRow("show") << args({"show", "Europa", "2"}) << false;
    QTest::newRow("search") << args({"search", "Europa", "--paese", "italia"}) << false;
    QTest::newRow("for-sale") << args({"for-sale", "Europa"}) << false;
    QTest::newRow("export") << args({"export", "Europa"}) << false;
    QTest::newRow("export --out") << args({"export", "Europa", "--out", "@out"}) << false;
    QTest::newRow("export csv") << args({"export", "Europa", "--format", "csv"}) << false;
    QTest::newRow("export csv --out") << args({"export", "Europa", "--format", "csv", "--out", "@out"}) << false;
    QTest::newRow("stats") << args({"stats", "Europa"}) << false;
    QTest::newRow("check") << args({"check", "Europa"}) << false;
    QTest::newRow("show, a save cut short") << args({"show", "Europa", "2"}) << true;
    QTest::newRow("check, a save cut short") << args({"check", "Europa"}) << true;
    QTest::newRow("stats, a save cut short") << args({"stats", "Europa"}) << true;
    QTest::newRow("export xlsx, a save cut short") << args({"export", "Europa", "--format", "xlsx"}) << true;
}

void tst_Cli::readingCommandsOnAReadOnlyArchive()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, saveCutShort);

    // The archive as the commands read it while it may be written.
    const auto withOut = [&](const QString &name) {
        // Works on a copy, so that the arguments keep their "@out" for the second run. That run
        // writes under another name, and the two exports can be compared side by side.
        return QStringList(arguments).replaceInStrings(QStringLiteral("@out"), m_dir->filePath(name));
    };
    const CliRun writable = run(withOut(QStringLiteral("writable.xls")));
    // Code 1 is allowed because of check: the listCards() archive has a card with the flag "no",
    // which check reports as a problem. This run comes before the journal is written, so it shows
    // the archive in its ordinary state.
    QVERIFY(writable.exitCode == 0 || writable.exitCode == 1);

    const QString journal = RewriteJournal::pathFor(archivePath());
    if (saveCutShort) {
        QFile archive(archivePath());
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // The journal is tied to the identity of this very file, which is taken from an open
        // handle. It holds a new card "Nuova" while the archive still has its old bytes, the state
        // between the two halves of a save.
        const RewriteJournal::Rewrite cutShort{RewriteJournal::identityOf(archive.handle()), 2,
                                               named(QStringLiteral("Nuova")).bytes()};
        QVERIFY(RewriteJournal::write(archivePath(), cutShort));
    }
    const QByteArray archiveBefore = TestFiles::read(archivePath());
    const QByteArray journalBefore = TestFiles::read(journal);
    // Hidden and system entries are listed too, so that a temporary file or a lock left behind by
    // the companion would show up.
    const QStringList entriesBefore = QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    // Comes after the journal has been made and the bytes have been read, so that the preparation
    // is not hindered by it.
    QVERIFY(QFile::setPermissions(archivePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The companion runs without root's pass over file permissions, where the tests run as root.
    {
        QProcess probe;
        probe.setChildProcessModifier(WithoutPermissionOverride::forProgramsStartedHere);
        // ": >>" opens the file for appending and adds nothing, so the probe leaves the bytes as
        // they are. The path is handed over as $1, after a "sh" that fills $0, so blanks or quotes
        // in it cannot upset the command.
        probe.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral(": >> \"$1\""), QStringLiteral("sh"), archivePath()});
        QVERIFY(probe.waitForFinished(60000));
        // Code 0 means that the file can be written in spite of its permissions, even with the
        // same child setup as the companion. The row would then prove nothing and is skipped.
        if (probe.exitCode() == 0)
            QSKIP("this user may write read-only files");
    }

    const CliRun readOnly = run(withOut(QStringLiteral("read-only.xls")), cliEnvironment(),
                                WithoutPermissionOverride::forProgramsStartedHere);
    // Finishing a half-done save means writing to the archive, which is not possible here. The
    // companion has to say so and name the journal rather than print cards that may be out of
    // date. Without a journal, the read-only run must match the writable one in code, messages,
    // output and exported file.
    if (saveCutShort) {
        QCOMPARE(readOnly.exitCode, 4);
        QVERIFY2(readOnly.err.contains("has a save left half done (Europa.nmt-journal)"), readOnly.err.constData());
        QCOMPARE(readOnly.out, QByteArray());
    } else {
        QCOMPARE(readOnly.err, writable.err);
        QCOMPARE(readOnly.exitCode, writable.exitCode);
        QCOMPARE(readOnly.out, writable.out);
        QCOMPARE(TestFiles::read(m_dir->filePath(QStringLiteral("read-only.xls"))),
                 TestFiles::read(m_dir->filePath(QStringLiteral("writable.xls"))));
    }
    // Holds for both kinds of row: whether the command succeeded or refused, the archive, the
    // journal and the list of entries are as they were.
    QCOMPARE(TestFiles::read(archivePath()), archiveBefore);
    QCOMPARE(TestFiles::read(journal), journalBefore);
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), entriesBefore);
}

void tst_Cli::controlCharactersEscaped_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("shown");  // on standard output, or standard error for a failure

    // An escape followed by [2J clears the screen of a terminal, so a file name holding it must be
    // shown in visible characters.
    QTest::newRow("list: an archive's name") << QStringList{QStringLiteral("list")} << QByteArray("Eu\\e[2Jropa.nmt");
    // An escape followed by ]0; changes the title of a terminal window, up to the closing 07. Both
    // ends have to be made visible.
    QTest::newRow("show: a field") << QStringList{QStringLiteral("show"), ArchiveName, QStringLiteral("1")}
                                   << QByteArray("Lira \\e]0;titolo\\x07 di prova");
    // Covers a tab, DEL and a C1 control in one field. The last \e is typed text, a backslash and
    // a letter, and is printed as it stands: the text format does not double backslashes as tsv
    // does.
    QTest::newRow("show: every kind of control")
        << QStringList{QStringLiteral("show"), ArchiveName, QStringLiteral("1")}
        << QByteArray("Note: a\\x09b\\x7fc\\x81d \\e fine");
    QTest::newRow("search: a summary line")
        << QStringList{QStringLiteral("search"), ArchiveName, QStringLiteral("--denominazione"), QStringLiteral("lira")}
        << QByteArray("Lira \\e]0;titolo\\x07 di prova");
    // The name comes from the command line this time and belongs to no archive, yet the message
    // repeats it and must escape it too.
    QTest::newRow("message: a name given")
        << QStringList{QStringLiteral("show"), QStringLiteral("Asia\x1b[2J"), QStringLiteral("1")}
        << QByteArray("there is no archive Asia\\e[2J");
    QTest::newRow("message: an archive's name")
        << QStringList{QStringLiteral("show"), QStringLiteral("Eu\x1b[2Jropa"), QStringLiteral("9")}
        << QByteArray("the archive Eu\\e[2Jropa.nmt holds 1 cards: there is no card 9");
}

void tst_Cli::controlCharactersEscaped()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, shown);

    // The note's literal is split after \x7f because a hex escape swallows all the hex digits that
    // follow, and the "c" would become part of it.
    const TScheda steering = card({{TScheda::Denominazione, QStringLiteral("Lira \x1b]0;titolo\x07 di prova")},
                                   {TScheda::Note, QStringLiteral("a\tb\x7f"
                                                                  "c\u0081d \\e fine")}});
    QVERIFY(writeArchive(archivePath(), {steering}));
    // The copy bears the awkward name, while the original stays for the rows that use ArchiveName.
    // Both hold the one card, as the message about card 9 expects.
    QVERIFY(QFile::copy(archivePath(), m_folder + QStringLiteral("Eu\x1b[2Jropa.nmt")));

    const CliRun cli = run(arguments);
    const QByteArray &where = cli.exitCode == 0 ? cli.out : cli.err;
    QVERIFY2(where.contains(shown), where.constData());
    // Both streams are searched, whatever the exit code. On failure the bytes are printed as hex,
    // so that the test's own output does not send them to a terminal.
    QVERIFY2(firstControlIn(cli.out).isEmpty(), firstControlIn(cli.out).toHex().constData());
    QVERIFY2(firstControlIn(cli.err).isEmpty(), firstControlIn(cli.err).toHex().constData());
}

void tst_Cli::unusualFiles_data()
{
    QTest::addColumn<Prepared>("prepared");
    // "@program" stands for the program folder, "@password" for the password
    // file given, "@pipe" for a pipe and "@dir" for a folder, both outside it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Rows that are about something else start from this valid folder and password file, so that
    // the one odd path is the only reason for a refusal.
    const QStringList common = args({"--folder", "@program", "--password-file", "@password"});
    const QString unreadable = QStringLiteral("cannot read the password from the password file");
    const QString notAFile = QStringLiteral("is not a regular file (but a folder, a pipe or a device)");
    // The exit code depends on where the odd file stands: 4 when it takes the place of the
    // folder's own password file, 2 when the user named it on the command line.
    QTest::newRow("the folder's password file is a pipe")
        << Prepared::PipeAsPasswordFile << common + args({"list"}) << 4 << unreadable;
    QTest::newRow("the folder's password file is a link")
        << Prepared::LinkAsPasswordFile << common + args({"list"}) << 4 << unreadable;
    // Opening a pipe that nobody writes to would wait without end. The companion has to look at
    // the kind of file first, or the run would end in runCli()'s timeout.
    QTest::newRow("--password-file is a pipe")
        << Prepared::Pipe << args({"--folder", "@program", "--password-file", "@pipe", "list"}) << 2 << notAFile;
    // This device never comes to an end, so reading it whole for a password would not finish.
    QTest::newRow("--password-file is a device")
        << Prepared::Nothing << args({"--folder", "@program", "--password-file", "/dev/zero", "list"}) << 2
        << QStringLiteral("/dev/zero ") + notAFile;
    QTest::newRow("--password-file is a folder")
        << Prepared::Nothing << args({"--folder", "@program", "--password-file", "@dir", "list"}) << 2 << notAFile;
    QTest::newRow("restore from a pipe") << Prepared::Pipe << common + args({"restore", "@pipe"}) << 2 << notAFile;
    QTest::newRow("--folder is a file") << Prepared::Nothing
                                        << args({"--folder", "@password", "--password-file", "@password", "list"}) << 2
                                        << QStringLiteral("is not a folder");
    QTest::newRow("--out is a folder") << Prepared::Nothing << common + args({"export", "Europa", "--out", "@dir"}) << 2
                                       << notAFile;
    QTest::newRow("--out is a pipe") << Prepared::Pipe
                                     << common + args({"export", "Europa", "--format", "csv", "--out", "@pipe"}) << 2
                                     << notAFile;
    // An empty name is a mistake in the command line itself, so the usage text follows the
    // message, unlike in the rows about a path of the wrong kind.
    QTest::newRow("--out without a name") << Prepared::Nothing << common + args({"export", "Europa", "--out", ""}) << 2
                                          << QStringLiteral("--out needs a file name\nUsage: nummoteca-cli");
}

void tst_Cli::unusualFiles()
{
    QFETCH(Prepared, prepared);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const QString pipe = m_dir->filePath(QStringLiteral("pipe"));
    const QString passwordFile = m_folder + PasswordFile::fileName();
    switch (prepared) {
    case Prepared::Nothing: break;
    case Prepared::Pipe: QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0); break;
    case Prepared::PipeAsPasswordFile:
        // The real password file has to go first, because mkfifo() fails when the name is already
        // taken.
        QVERIFY(QFile::remove(passwordFile));
        QCOMPARE(mkfifo(QFile::encodeName(passwordFile).constData(), 0600), 0);
        break;
    case Prepared::LinkAsPasswordFile:
        // The file is moved out and linked back, so the right content can be reached through the
        // link. It is the link alone that must cause the refusal.
        QVERIFY(QFile::rename(passwordFile, m_dir->filePath(PasswordFile::fileName())));
        QVERIFY(QFile::link(m_dir->filePath(PasswordFile::fileName()), passwordFile));
        break;
    }
    arguments.replaceInStrings(QStringLiteral("@program"), m_folder);
    arguments.replaceInStrings(QStringLiteral("@password"), m_passwordFile);
    arguments.replaceInStrings(QStringLiteral("@pipe"), pipe);
    arguments.replaceInStrings(QStringLiteral("@dir"), m_dir->path());

    // Calls runCli() and not run(), since the rows bring their own --folder and --password-file.
    const CliRun cli = runCli(arguments);
    QCOMPARE(cli.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(cli.err).contains(message), cli.err.constData());
    QCOMPARE(cli.out, QByteArray());
}

// ---- exit codes, password, folder, help ----

void tst_Cli::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    // In these rows 1 stands for something that is not there, 2 for a command line that cannot be
    // used and 4 for a file that cannot be written. Code 3, for a wrong password, has its rows in
    // password_data().
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("list") << args({"list"}) << 0 << QString();
    QTest::newRow("name with .nmt") << args({"for-sale", "Europa.nmt"}) << 0 << QString();
    QTest::newRow("name without .nmt") << args({"show", "Europa", "1"}) << 0 << QString();
    QTest::newRow("no command") << args({}) << 2 << QStringLiteral("no command given");
    QTest::newRow("unknown command") << args({"remove", "Europa"}) << 2 << QStringLiteral("unknown command: remove");
    QTest::newRow("missing argument") << args({"show", "Europa"}) << 2 << QStringLiteral("show takes: show ARCHIVE N");
    QTest::newRow("extra argument") << args({"list", "Europa"}) << 2 << QStringLiteral("list takes: list");
    QTest::newRow("card zero") << args({"show", "Europa", "0"}) << 2 << QStringLiteral("not a valid card number: 0");
    QTest::newRow("card in words") << args({"show", "Europa", "tre"}) << 2
                                   << QStringLiteral("not a valid card number: tre");
    // 99 is a sound number that this archive of 18 cards does not reach, hence 1. The zero above
    // is no card number in any archive, hence 2.
    QTest::newRow("card past the last") << args({"show", "Europa", "99"}) << 1 << QStringLiteral("there is no card 99");
    QTest::newRow("unknown archive") << args({"for-sale", "Asia"}) << 1 << QStringLiteral("there is no archive Asia");
    QTest::newRow("archive in a sub-folder")
        << args({"search", "Sotto"}) << 1 << QStringLiteral("there is no archive Sotto");
    // The link leads to a good archive, but list does not show links, and the commands must agree
    // with it.
    QTest::newRow("link to an archive") << args({"check", "Collegamento"}) << 1
                                        << QStringLiteral("there is no archive Collegamento");
    QTest::newRow("parent folder") << args({"check", ".."}) << 2 << QStringLiteral("not a valid archive name: ..");
    // The path leads back to the archive that exists in the program folder. It is refused for its
    // form, before anybody looks whether the file is there.
    QTest::newRow("path out of the folder")
        << args({"export", "../program/Europa"}) << 2 << QStringLiteral("not a valid archive name");
    QTest::newRow("path into a sub-folder")
        << args({"export", "sub/Sotto.nmt"}) << 2 << QStringLiteral("not a valid archive name");
    QTest::newRow("--out outside export")
        << args({"list", "--out", "x.xls"}) << 2 << QStringLiteral("--out is for export only");
    QTest::newRow("criterion outside search")
        << args({"for-sale", "Europa", "--paese", "Italia"}) << 2 << QStringLiteral("--paese is for search only");
    QTest::newRow("unknown option") << args({"search", "Europa", "--valore", "5"}) << 2 << QStringLiteral("'valore'");
    QTest::newRow("option without its value") << args({"export", "Europa", "--out"}) << 2 << QStringLiteral("'--out'");
    // The message names the folder that is missing and not just the file, so the user can see
    // which of the two to put right.
    QTest::newRow("export into a missing folder")
        << args({"export", "Europa", "--out", "/nonexistent/dir/x.xls"}) << 4
        << QStringLiteral("cannot write the file /nonexistent/dir/x.xls: the folder /nonexistent/dir does not exist");
    // The slash at the end marks a folder, whether it exists or not, so this is a mistake in the
    // command and not a failed write. The name proposed is made from the archive and the format:
    // Europa.nmt and csv give Europa.csv.
    QTest::newRow("--out names a folder")
        << args({"export", "Europa.nmt", "--format", "csv", "--out", "/nonexistent/"}) << 2
        << QStringLiteral("--out names a folder (/nonexistent/): it takes a file's "
                          "name, such as /nonexistent/Europa.csv");
    QTest::newRow("unknown format") << args({"export", "Europa", "--format", "ods"}) << 2
                                    << QStringLiteral("unknown export format: ods (the formats are xls, csv, xlsx)\n"
                                                      "Usage: nummoteca-cli");
    QTest::newRow("format in capitals") << args({"export", "Europa", "--format", "CSV"}) << 2
                                        << QStringLiteral("unknown export format: CSV");
    QTest::newRow("export's format for a listing")
        << args({"for-sale", "Europa", "--format", "csv"}) << 2
        << QStringLiteral("unknown format: csv (the formats of for-sale are text, tsv, json)\nUsage: nummoteca-cli");
    QTest::newRow("--format where there is none") << args({"stats", "Europa", "--format", "json"}) << 2
                                                  << QStringLiteral("--format is for list, show, search, for-sale, "
                                                                    "backups and export only");
    QTest::newRow("--numbers outside the lists") << args({"show", "Europa", "1", "--numbers"}) << 2
                                                 << QStringLiteral("--numbers is for search and for-sale only");
    // A minus sign makes the argument look like an option. It must still be taken as the card
    // number and refused as such, and the next row checks that with real options after it.
    QTest::newRow("negative card number")
        << args({"show", "Europa", "-1"}) << 2 << QStringLiteral("not a valid card number: -1");
    QTest::newRow("negative card number, options after")
        << args({"show", "Europa", "-12", "--format", "json"}) << 2 << QStringLiteral("not a valid card number: -12");
    // Here the minus belongs to the criterion. No year contains "-1", so no card is found, but the
    // tsv format still prints its header, and that satisfies the check for some output on success.
    QTest::newRow("negative criterion") << args({"search", "Europa", "--anno", "-1", "--format", "tsv"}) << 0
                                        << QString();
    QTest::newRow("export of a missing archive") << args({"export", "Asia", "--format", "xlsx", "--out", "x.xlsx"}) << 1
                                                 << QStringLiteral("there is no archive Asia");
    QTest::newRow("stats of a missing archive")
        << args({"stats", "Asia"}) << 1 << QStringLiteral("there is no archive Asia");
    QTest::newRow("stats without an archive") << args({"stats"}) << 2 << QStringLiteral("stats takes: stats ARCHIVE");
    QTest::newRow("missing program folder")
        << args({"list", "--folder", "/nonexistent/nummoteca"}) << 1
        << QStringLiteral("the program folder /nonexistent/nummoteca does not exist");
}

void tst_Cli::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // The sub-folder and the link are there for each row, so the ones that ask for "Sotto" and
    // "Collegamento" are refused although the files exist.
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("sub")));
    TestFiles::write(m_folder + QStringLiteral("sub/Sotto.nmt"), QByteArray());
    QVERIFY(QFile::link(archivePath(), m_folder + QStringLiteral("Collegamento.nmt")));

    const CliRun cli = run(arguments);
    QCOMPARE(cli.exitCode, exitCode);
    // A successful row has no message to look for. It must print something and leave the error
    // stream empty.
    if (exitCode == 0) {
        QCOMPARE(cli.err, QByteArray());
        QVERIFY(!cli.out.isEmpty());
        return;
    }
    QVERIFY2(QString::fromUtf8(cli.err).contains(message), cli.err.constData());
    // The program's name in front tells a reader of a longer script where the message comes from,
    // and the empty output below means that a failed command passes no partial data on.
    QVERIFY(cli.err.startsWith("nummoteca-cli: "));
    QCOMPARE(cli.out, QByteArray());
}

void tst_Cli::password_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    const QStringList forSale{QStringLiteral("for-sale"), ArchiveName};
    QTest::newRow("a-z in another case") << QByteArray("sEGRETA 1\n") << forSale << 0;
    // The blanks around the password and the CR of a Windows line end are dropped, and what
    // follows the first line is ignored.
    QTest::newRow("blanks and CR LF, first line only") << QByteArray("  Segreta 1 \r\nsecond line\n") << forSale << 0;
    QTest::newRow("no line end") << QByteArray("Segreta 1") << forSale << 0;
    QTest::newRow("wrong") << QByteArray("Segreta 2\n") << forSale << 3;
    // The first line is empty and counts as the password given; the right one below it is not
    // looked for.
    QTest::newRow("on the second line") << QByteArray("\nSegreta 1\n") << forSale << 3;
    QTest::newRow("empty") << QByteArray() << forSale << 3;
    // The archive does not exist either, yet the code is 3 and not 1. The password is checked
    // first, so that without it nobody learns which archives there are.
    QTest::newRow("wrong, before a missing archive is told")
        << QByteArray("Segreta 2\n") << QStringList{QStringLiteral("show"), QStringLiteral("Asia"), QStringLiteral("1")}
        << 3;
    QTest::newRow("wrong, before the archives are listed")
        << QByteArray("Segreta 2\n") << QStringList{QStringLiteral("list")} << 3;
}

void tst_Cli::password()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    // Takes the place of the good file that init() wrote, under the same name, so run() picks it
    // up.
    TestFiles::write(m_passwordFile, file);
    const CliRun cli = run(arguments);
    QCOMPARE(cli.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(cli.err, QByteArray());
        return;
    }
    // The whole error stream is compared, so the message must be the same for a wrong, an empty
    // and a misplaced password and give no further hint.
    QCOMPARE(cli.err, QByteArray("nummoteca-cli: wrong password\n"));
    QCOMPARE(cli.out, QByteArray());
}

void tst_Cli::passwordNeedsATerminalOrAFile()
{
    // No terminal: standard input is a closed pipe.
    CliRun cli = runCli({QStringLiteral("--folder"), m_folder, QStringLiteral("list")});
    // With no terminal to ask at and no file named, the companion must not wait: it ends as for a
    // wrong command line and points to the option that helps.
    QCOMPARE(cli.exitCode, 2);
    QVERIFY(cli.err.contains("--password-file FILE"));
    QCOMPARE(cli.out, QByteArray());

    cli = runCli({QStringLiteral("--folder"), m_folder, QStringLiteral("--password-file"),
                  m_dir->filePath(QStringLiteral("missing.txt")), QStringLiteral("list")});
    // A file that was named but cannot be read is a failure of the file, so the code differs from
    // the case above where none was named.
    QCOMPARE(cli.exitCode, 4);
    QVERIFY(cli.err.contains("cannot read the password file"));

    // A folder without a password file lets nobody in, as the login window does, and says why.
    QVERIFY(QFile::remove(m_folder + PasswordFile::fileName()));
    for (const QString &lang : {QStringLiteral("C.UTF-8"), QStringLiteral("it_IT.UTF-8")}) {
        cli = run({QStringLiteral("list")}, cliEnvironment(lang));
        QCOMPARE(cli.exitCode, 1);
        // m_folder ends in a slash and the message names the folder without one, which is why the
        // expected text goes through QDir::cleanPath().
        QCOMPARE(QString::fromUtf8(cli.err),
                 lang.startsWith(QLatin1String("it"))
                     ? QStringLiteral("nummoteca-cli: la cartella %1 non contiene il file della password "
                                      "(unins000.dll): non è la cartella di Nummoteca, o il programma non vi è mai "
                                      "stato installato\n")
                           .arg(QDir::cleanPath(m_folder))
                     : QStringLiteral("nummoteca-cli: the folder %1 holds no password file (unins000.dll): it is not "
                                      "the folder of Nummoteca, or the program was never installed there\n")
                           .arg(QDir::cleanPath(m_folder)));
        QCOMPARE(cli.out, QByteArray());
    }
    // Not even a terminal is asked for the password.
    cli = runCli({QStringLiteral("--folder"), m_folder, QStringLiteral("list")});
    // The same arguments gave code 2 at the start of this test, when the folder still had its
    // password file. The folder is therefore looked at before the question of how to get the
    // password comes up.
    QCOMPARE(cli.exitCode, 1);
}

void tst_Cli::passwordTypedAtTheTerminalIsNotEchoed()
{
    PseudoTerminal terminal;
    QVERIFY(terminal.open());

    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    // The terminal takes the place of standard input, which runCli() cannot arrange, so the
    // process is started by hand. Output and errors still come through pipes and can be read apart
    // from what the terminal shows.
    process.setStandardInputFile(terminal.device());
    process.start(QStringLiteral(NUMMOTECA_CLI), {QStringLiteral("--folder"), m_folder, QStringLiteral("list")});
    QVERIFY(process.waitForStarted());
    // Typed only once the prompt shows: echo is off from then on.
    QByteArray prompt;
    // The macro evaluates this again and again until it holds or the time is up. Reading empties
    // the buffer, so the pieces are added up: a prompt that arrives in two parts is still
    // recognised.
    QTRY_VERIFY((prompt += process.readAllStandardError()).contains("Password: "));
    const QByteArray typed = "segreta 1\n";
    QVERIFY(terminal.type(typed));
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("Europa.nmt\n"));

    // Keys typed while echo is on come back on the controlling side of the terminal, so whatever
    // was echoed can be read there once the process has ended.
    const QByteArray echoed = terminal.shown();
    QVERIFY2(!echoed.contains("segreta"), echoed.constData());
}

void tst_Cli::folderFromTheEnvironment()
{
    QProcessEnvironment env = cliEnvironment();
    env.insert(QStringLiteral("NUMMOTECA_HOME"), m_folder);
    const CliRun fromEnvironment =
        runCli({QStringLiteral("--password-file"), m_passwordFile, QStringLiteral("list")}, env);
    QCOMPARE(fromEnvironment.exitCode, 0);
    QCOMPARE(fromEnvironment.lines(), QStringList{QStringLiteral("Europa.nmt")});

    // --folder comes first.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("other")));
    const QString other = m_dir->filePath(QStringLiteral("other"));
    // This folder has the password file but no archive. An empty list with code 0 thus shows that
    // the option was used, since the folder in the environment would have given Europa.nmt.
    TestFiles::write(other + QLatin1Char('/') + PasswordFile::fileName(), m_passwordFileBytes);
    const CliRun fromOption = runCli(
        {QStringLiteral("--folder"), other, QStringLiteral("--password-file"), m_passwordFile, QStringLiteral("list")},
        env);
    QCOMPARE(fromOption.exitCode, 0);
    QCOMPARE(fromOption.out, QByteArray());
}

void tst_Cli::helpLanguage_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("firstLine");

    const QString italian = QStringLiteral("Uso: nummoteca-cli [opzioni] COMANDO [argomenti]");
    const QString english = QStringLiteral("Usage: nummoteca-cli [options] COMMAND [arguments]");
    QTest::newRow("LANG it") << QStringList{QStringLiteral("LANG=it_IT.UTF-8")} << italian;
    QTest::newRow("LANG en") << QStringList{QStringLiteral("LANG=en_GB.UTF-8")} << english;
    // LC_MESSAGES outranks LANG, and LC_ALL outranks both, as is usual for locales. The Swiss
    // variant also checks that the language decides and not the country.
    QTest::newRow("LC_MESSAGES before LANG")
        << QStringList{QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_MESSAGES=it_CH.UTF-8")} << italian;
    QTest::newRow("LC_ALL before both") << QStringList{QStringLiteral("LANG=it_IT.UTF-8"),
                                                       QStringLiteral("LC_ALL=C.UTF-8")}
                                        << english;
}

void tst_Cli::helpLanguage()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, firstLine);

    // Starts from nothing, without cliEnvironment(), because that would set LANG itself. The
    // variables of the row alone decide the language.
    QProcessEnvironment env;
    for (const QString &v : variables)
        env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    // Help needs neither a password nor a program folder.
    const CliRun cli = runCli({QStringLiteral("--help")}, env);
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(cli.lines().first(), firstLine);
    // These pieces do not depend on the language, so one list serves both the Italian and the
    // English rows.
    for (const char *shown :
         {"--paese", "--out FILE", "--format", "xlsx", "--password-file FILE", "for-sale", "stats ", "  4 "})
        QVERIFY2(cli.out.contains(shown), shown);
    // The lines are decoded from UTF-8 first, so the limit counts characters: an accented letter
    // takes two bytes but one column.
    for (const QString &line : cli.lines())
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

// This form of the macro sets up a QApplication, without which the windows that the companion is
// compared with could not be made.
QTEST_MAIN(tst_Cli)
#include "tst_cli.moc"
