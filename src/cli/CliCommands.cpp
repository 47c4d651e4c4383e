/*
 * Carries out the commands of the command line, from listing archives to restoring a backup. A
 * table at the end ties command names to functions, which take arguments, options and output from
 * a CommandContext. Those that work on one archive look the given name up in the program folder's
 * list and read the file inside readArchive, which turns access errors into messages. Failures
 * travel as a thrown CliFailure with an exit code, and the functions that print end through
 * finished, where output that could not be written becomes such a failure.
 */
#include "cli/CliCommands.h"

#include "backup/BackupStore.h"
#include "cli/ArchiveCheck.h"
#include "cli/CliFailure.h"
#include "cli/CliOutput.h"
#include "cli/ExitCode.h"
#include "cli/FileArgument.h"
#include "cli/RecordOutput.h"
#include "reportcore/ArchiveStatistics.h"
#include "reportcore/CardMatcher.h"
#include "reportcore/CsvExportFile.h"
#include "reportcore/ExportFile.h"
#include "reportcore/ExportModel.h"
#include "reportcore/SummaryLines.h"
#include "reportcore/SummaryScan.h"
#include "reportcore/XlsxExportFile.h"
#include "storage/ArchiveCatalogue.h"
#include "storage/ProcessFormats.h"
#include "storage/TArchivio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>

#include <array>
#include <vector>

#include <unistd.h>

using CliLanguage::text;

namespace {

// An archive of the program folder, as the open-archive window lists it.
struct Archive {
    QString file;   // full path
    QString entry;  // "Lire.nmt"
    QString name;   // "Lire", which the photo files are named after
};

// Returns the failure instead of throwing it, so that the `throw` stays visible at the call. The
// name comes from the user or the disk and is escaped before it goes into the message.
CliFailure noSuchArchive(const QString &name)
{
    return {ExitCode::NotFound, text("l'archivio %1 non esiste nella cartella del programma (vedere il comando list)",
                                     "there is no archive %1 in the program folder (see the list command)")
                                    .arg(CliOutput::escaped(name))};
}

// The archive the user named, with or without ".nmt", among the folder's
// archives only: a name can never lead out of the program folder.
Archive resolveArchive(const QString &programFolder, const QString &given)
{
    // A name that is empty or not plain is wrong usage, told apart from a well-formed name that no
    // archive has, which is NotFound.
    if (given.isEmpty() || !ArchiveCatalogue::isPlainName(given))
        throw CliFailure{ExitCode::Usage, text("nome di archivio non valido: %1 (si indica il nome, senza cartelle)",
                                               "not a valid archive name: %1 (give the name, without folders)")
                                              .arg(CliOutput::escaped(given))};
    const QStringList entries = ArchiveCatalogue::list(programFolder);
    QString found;
    for (const QString &entry : entries) {
        // The name as given, or with the extension added, ends the search at once: "Lire" and
        // "Lire.nmt" both find "Lire.nmt".
        if (entry == given || entry == given + ArchiveCatalogue::Extension) {
            found = entry;
            break;
        }
        // A looser match that ignores how the entry spells its extension. It is only remembered,
        // because an exact match may follow: with "Lire.NMT" listed before "Lire.nmt", the name
        // "Lire" still gives the second. Of several loose matches the first is kept.
        if (found.isEmpty() && entry.chopped(ArchiveCatalogue::Extension.size()) == given)
            found = entry;
    }
    if (found.isEmpty())
        throw noSuchArchive(given);
    // The path is joined without a separator, so programFolder has to end with one. The name loses
    // as many characters as the extension has, however they are spelled.
    return {programFolder + found, found, found.chopped(ArchiveCatalogue::Extension.size())};
}

// Calls first() on the arguments, so the command's entry in the table has to ask for at least one.
Archive archiveArgument(const CommandContext &c)
{
    return resolveArchive(c.programFolder, c.arguments.first());
}

// Turns an access error into the message for the user. Every branch throws, which is what the
// noreturn promises.
[[noreturn]] void unreadable(const Archive &archive, const ArchiveAccessError &error)
{
    const QString entry = CliOutput::escaped(archive.entry);
    switch (error.cause()) {
    // The name was in the folder's list a moment ago, so the file went away in between; the user
    // gets the same answer as for a name that was never there.
    case ArchiveAccessError::Cause::Missing: throw noSuchArchive(archive.entry);
    // This cause has its own message because the user can put it right, and the journal's name
    // shows which file is meant.
    case ArchiveAccessError::Cause::PendingRewrite:
        throw CliFailure{ExitCode::Failure,
                         text("l'archivio %1 ha un salvataggio rimasto a metà (%2), che questo comando non completa "
                              "perché legge soltanto: aprire l'archivio una volta in Nummoteca, con il permesso di "
                              "scriverlo, e il salvataggio sarà completato",
                              "the archive %1 has a save left half done (%2), which this command does not complete "
                              "since it only reads: open the archive once in Nummoteca, with the right to write it, "
                              "and the save will be completed")
                             .arg(entry, CliOutput::escaped(error.journal()))};
    // The remaining causes share one message that names the archive.
    default:
        throw CliFailure{ExitCode::Failure,
                         text("impossibile leggere l'archivio %1", "cannot read the archive %1").arg(entry)};
    }
}

// Runs a read of the archive, whose failures become the companion's messages.
// Every read opens the archive read-only: a command that only reads never
// creates, completes or changes an archive.
template <typename Read>
void readArchive(const Archive &archive, Read &&read)
{
    try {
        read();
    } catch (const ArchiveAccessError &error) {
        // unreadable always throws, so a caller goes on after readArchive only when the read went
        // through. Exceptions of other types pass unchanged.
        unreadable(archive, error);
    }
}

// The line calls in this code do not look at a result, so output that failed has to be caught
// here. Without this call a command could end with Ok after losing its output.
int finished(CliOutput &out)
{
    if (!out.finish())
        throw CliFailure{ExitCode::Failure,
                         text("impossibile scrivere sullo standard output", "cannot write to standard output")};
    return ExitCode::Ok;
}

RecordOutput::Format recordFormat(const CommandContext &c)
{
    return RecordOutput::format(c.parser.value(CliCommands::FormatOption));
}

// The same for record output, which is ended through its own finish so that the format can be
// closed properly.
int finished(RecordOutput &records)
{
    if (!records.finish())
        throw CliFailure{ExitCode::Failure,
                         text("impossibile scrivere sullo standard output", "cannot write to standard output")};
    return ExitCode::Ok;
}

// Gives the field's fixed name from the table, not its caption, so the column names of records do
// not depend on the language of the messages.
QString fieldName(TScheda::Field field)
{
    return QString::fromLatin1(TScheda::field(field).name);
}

// Sorts the lines as the windows do and gives the card number of each row;
// `numbers` are those of the lines in the order they were added.
std::vector<qint64> sortWithNumbers(SummaryLines &lines, const std::vector<qint64> &numbers)
{
    // The card numbers of all lines with the same bytes, and how many of them have been handed
    // out.
    struct Numbers {
        std::vector<qint64> inFileOrder;
        size_t next = 0;
    };
    // Sorting moves the lines but not `numbers`, so the numbers are filed under the line's content
    // first. Lines B, A, B with numbers 1, 2, 3 give B: 1, 3 and A: 2; after the sort the rows A,
    // B, B take 2, 1, 3. The lines must still be in the order they were added, with one number for
    // each.
    QHash<QByteArray, Numbers> byLine;
    for (int row = 0; row < lines.size(); ++row)
        byLine[lines.bytes(row).toByteArray()].inFileOrder.push_back(numbers[size_t(row)]);
    // The map's keys are copies of the bytes, so they still hold when the sort rearranges the
    // lines.
    lines.sort();
    // Equal lines keep the order they were added in: each row takes the next number of its line.
    std::vector<qint64> sorted;
    sorted.reserve(size_t(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        Numbers &same = byLine[lines.bytes(row).toByteArray()];
        sorted.push_back(same.inFileOrder[same.next++]);
    }
    return sorted;
}

// The fields of a summary line, in its order, which the records of search and for-sale carry whole.
constexpr std::array SummaryFields{TScheda::Denominazione, TScheda::Tipologia, TScheda::Anno,
                                   TScheda::Paese,         TScheda::Serie,     TScheda::Valore};

// The common body of search and for-sale, which differ only in the matcher. A first pass collects
// the matching summary lines; the record formats then read the matching cards again by number, to
// get the fields one by one and not as a joined line.
int printLines(const CommandContext &c, const CardMatcher &matcher)
{
    const Archive archive = archiveArgument(c);
    const RecordOutput::Format format = recordFormat(c);
    // The record formats have the number as a column of their own, so they need it whether or not
    // the option is set.
    const bool withNumbers = format != RecordOutput::Format::Text || c.parser.isSet(CliCommands::NumbersOption);
    SummaryLines lines;
    std::vector<qint64> numbers;
    readArchive(archive, [&] {
        SummaryScan::collect(archive.file, matcher, lines, ArchiveOpening::ForReading,
                             withNumbers ? &numbers : nullptr);
    });
    // Without numbers there is nothing to keep in step with the lines, and a plain sort will do.
    if (!withNumbers) {
        lines.sort();
        for (int row = 0; row < lines.size(); ++row)
            c.out.line(lines.text(row));
        return finished(c.out);
    }
    const std::vector<qint64> sorted = sortWithNumbers(lines, numbers);
    if (format == RecordOutput::Format::Text) {
        // The number is put in first: digits cannot form a placeholder, so a "%1" in a card's text
        // is printed as it stands.
        for (int row = 0; row < lines.size(); ++row)
            c.out.line(QStringLiteral("%1: %2").arg(sorted[size_t(row)]).arg(lines.text(row)));
        return finished(c.out);
    }
    QStringList fields{QStringLiteral("Numero")};
    for (TScheda::Field field : SummaryFields)
        fields << fieldName(field);
    // The cards are gathered before any record is written, so an archive that fails during this
    // second read gives an error and not half a listing.
    QList<QList<QJsonValue>> cards;
    readArchive(archive, [&] {
        TArchivio file;
        file.OpenForReading(archive.file);
        TScheda card;
        for (const qint64 number : sorted) {
            card.assign(file.ReadCard(number));
            // JSON numbers are doubles, which hold whole numbers exactly up to 2 to the 53rd
            // power. The number comes first because "Numero" is the first column.
            QList<QJsonValue> values{double(number)};
            for (TScheda::Field field : SummaryFields)
                values << card.text(field);
            cards.append(values);
        }
        file.Close();
    });
    RecordOutput records(c.out, format, fields);
    for (const QList<QJsonValue> &values : cards)
        records.add(values);
    return finished(records);
}

// Works from the folder's list alone and opens no archive, so one that cannot be read is listed as
// well.
int list(const CommandContext &c)
{
    const QStringList entries = ArchiveCatalogue::list(c.programFolder);
    const RecordOutput::Format format = recordFormat(c);
    if (format == RecordOutput::Format::Text) {
        for (const QString &entry : entries)
            c.out.line(entry);
        return finished(c.out);
    }
    RecordOutput records(c.out, format, {QStringLiteral("Archivio")});
    for (const QString &entry : entries)
        records.add({entry});
    return finished(records);
}

// The caption a field is shown with, followed by its value.
QString labelled(const QString &caption, const QString &value)
{
    // A caption that ends in a colon or a euro sign (0x20AC) gets only a space: "Serie" becomes
    // "Serie: A1", while "Valore €" becomes "Valore € 10".
    const bool hasColon = caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0x20AC));
    return caption + (hasColon ? QStringLiteral(" ") : QStringLiteral(": ")) + value;
}

// Prints one card whole. The number is checked before the archive is looked up, so with both wrong
// the user hears about the number.
int show(const CommandContext &c)
{
    const QString numberText = c.arguments.at(1);
    bool ok = false;
    const qint64 number = numberText.toLongLong(&ok);
    // toLongLong reports text that is no number and values too large for 64 bits through `ok`. It
    // would accept "+5", which is refused here, as are 0 and negative numbers, since cards count
    // from 1.
    if (!ok || number < 1 || numberText.startsWith(QLatin1Char('+')))
        throw CliFailure{
            ExitCode::Usage,
            text("numero di scheda non valido: %1", "not a valid card number: %1").arg(CliOutput::escaped(numberText))};
    const Archive archive = archiveArgument(c);
    TScheda card;
    // Kept outside the lambda because the check for a missing card comes after the archive is
    // closed and needs the count for its message.
    qint64 count = 0;
    readArchive(archive, [&] {
        TArchivio file;
        file.OpenForReading(archive.file);
        count = file.Count();
        // A number past the end must not reach ReadCard; `card` then stays empty and is not
        // printed, since the check below throws.
        if (number <= count)
            card.assign(file.ReadCard(number));
        file.Close();
    });
    if (number > count)
        throw CliFailure{ExitCode::NotFound, text("l'archivio %1 contiene %2 schede: la scheda %3 non esiste",
                                                  "the archive %1 holds %2 cards: there is no card %3")
                                                 .arg(CliOutput::escaped(archive.entry))
                                                 .arg(count)
                                                 .arg(number)};
    // Records carry every field in the table's order under its fixed name, where the text form
    // below uses captions and pairs up the attachments.
    if (const RecordOutput::Format format = recordFormat(c); format != RecordOutput::Format::Text) {
        QStringList fields{QStringLiteral("Numero")};
        QList<QJsonValue> values{double(number)};
        for (int f = 0; f < TScheda::FieldCount; ++f) {
            fields << fieldName(TScheda::Field(f));
            values << card.text(TScheda::Field(f));
        }
        RecordOutput records(c.out, format, fields);
        records.add(values);
        return finished(records);
    }
    // Runs up to and including InVendita. The attachment fields are left to the loop below, so a
    // field added to the enum before InVendita shows up here by itself.
    for (int f = 0; f <= TScheda::InVendita; ++f)
        c.out.line(labelled(TScheda::caption(TScheda::Field(f)), card.text(TScheda::Field(f))));
    // Puts each attachment next to its description. It counts on File01 and Desc01 each being
    // followed by the fields of the other two slots; slot 1 is shown as "Allegato 2" and reads
    // File01 + 1 and Desc01 + 1.
    for (int slot = 0; slot < 3; ++slot) {
        const QString n = QString::number(slot + 1);
        c.out.line(labelled(QStringLiteral("Allegato ") + n, card.text(TScheda::Field(TScheda::File01 + slot))));
        c.out.line(
            labelled(QStringLiteral("Descrizione allegato ") + n, card.text(TScheda::Field(TScheda::Desc01 + slot))));
    }
    return finished(c.out);
}

int search(const CommandContext &c)
{
    QList<CardMatcher::Criterion> criteria;
    for (TScheda::Field field : CardMatcher::SearchFields) {
        // values returns each occurrence of the option, so one given twice adds two criteria for
        // the same field, and one not given adds none.
        for (const QString &value : c.parser.values(CliCommands::criterionOption(field)))
            criteria.append({field, value});
    }
    return printLines(c, CardMatcher::search(criteria));
}

// Takes no criteria: the matcher alone decides which cards count as for sale.
int forSale(const CommandContext &c)
{
    return printLines(c, CardMatcher::forSale());
}

// The files of the export window's three commands, written by the same code.
struct ExportFormat {
    const char *name;
    // Writes the whole file at `path` and returns false when it could not.
    bool (*write)(const QString &path, const ExportModel &grid);
    // Streams the same bytes; null for a format written only as a whole file.
    bool (*writeTo)(const ExportFile::Sink &sink, const ExportModel &grid);
    bool binary;  // a workbook: on a terminal it would be noise that can drive it
};

// The order matters: exportFormat falls back on the first entry when no format is given, and
// exportFormats lists the names in this order. A null in the third place sends output without
// --out through a scratch file.
const std::array ExportFormats{
    ExportFormat{"xls", ExportFile::write, ExportFile::writeTo, false},
    ExportFormat{"csv", CsvExportFile::write, nullptr, false},
    ExportFormat{"xlsx", XlsxExportFile::write, nullptr, true},
};

// The reference points into the constant table, so it stays valid as long as the program runs.
const ExportFormat &exportFormat(const CommandContext &c)
{
    const QString name = c.parser.value(CliCommands::FormatOption);
    for (const ExportFormat &format : ExportFormats) {
        if (name == QLatin1String(format.name))
            return format;
    }
    return ExportFormats.front();  // no --format; a wrong one was refused as wrong usage
}

// The message promises that an earlier file is untouched, so a write function put into the table
// must keep the old file when it fails.
CliFailure cannotWrite(const QString &path)
{
    return {ExitCode::Failure, text("impossibile scrivere il file %1: il file precedente, se c'era, è rimasto com'era",
                                    "cannot write the file %1: an earlier file, if any, is left as it was")
                                   .arg(CliOutput::escaped(QDir::toNativeSeparators(path)))};
}

// The --out of an export names a file to write, in a folder that is there.
void requireFileName(const CommandContext &c, const ExportFormat &format, const QString &path)
{
    // The option as typed is tested, since a final separator is what shows that a folder was
    // meant.
    const QString given = c.parser.value(CliCommands::OutOption);
    if (given.endsWith(QLatin1Char('/')) || given.endsWith(QDir::separator())) {
        // The message suggests a name made from the archive's: `--out /tmp/` with Lire.nmt and the
        // xls format proposes /tmp/Lire.xls. The extension is cut first, so that it does not
        // become Lire.nmt.xls.
        QString archive = c.arguments.first();
        if (archive.endsWith(ArchiveCatalogue::Extension))
            archive.chop(ArchiveCatalogue::Extension.size());
        const QString shown = CliOutput::escaped(given);
        // Both values go into one arg call, which fills the placeholders in a single pass, so a
        // percent sign in a path is not taken for a placeholder.
        throw CliFailure{ExitCode::Usage,
                         text("--out indica una cartella (%1): serve il nome di un file, per esempio "
                              "%1%2",
                              "--out names a folder (%1): it takes a file's name, such as %1%2")
                             .arg(shown, CliOutput::escaped(archive) + QLatin1Char('.') + QLatin1String(format.name))};
    }
    FileArgument::requireRegular(path);
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is not created. Its absence is a Failure and not a Usage error, because the
    // option itself is well formed.
    if (!QFileInfo(folder).isDir())
        throw CliFailure{ExitCode::Failure, text("impossibile scrivere il file %1: la cartella %2 non esiste",
                                                 "cannot write the file %1: the folder %2 does not exist")
                                                .arg(CliOutput::escaped(QDir::toNativeSeparators(path)),
                                                     CliOutput::escaped(QDir::toNativeSeparators(folder)))};
}

// The formats that only write whole files reach standard output through a
// scratch file written exactly as --out writes it.
int copyToOutput(const CommandContext &c, const ExportFormat &format, const ExportModel &grid)
{
    // The folder and the file in it are removed when this object goes out of scope, also when one
    // of the throws below is taken.
    const QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("export.") + QLatin1String(format.name));
    // isValid is asked first, so that nothing is written when the folder could not be made. The
    // message names the system's temporary folder, where space or rights may be lacking.
    if (!scratch.isValid() || !format.write(path, grid))
        throw CliFailure{ExitCode::Failure, text("impossibile scrivere l'esportazione in un file temporaneo (in %1)",
                                                 "cannot write the export to a temporary file (in %1)")
                                                .arg(CliOutput::escaped(QDir::toNativeSeparators(QDir::tempPath())))};
    QFile file(path);
    const bool readBack = file.open(QIODevice::ReadOnly);
    // 1 << 20 is 1,048,576 bytes: the copy holds one block at a time, whatever the size of the
    // export.
    constexpr qint64 Block = 1 << 20;
    // An empty read ends the loop both at the end of the file and after a read error; file.error()
    // tells the two apart afterwards.
    for (QByteArray block; readBack && !(block = file.read(Block)).isEmpty();) {
        // With the output gone there is no use in reading on; the check in finished follows below.
        if (!c.out.write(block))
            break;
    }
    if (!readBack || file.error() != QFileDevice::NoError)
        throw CliFailure{ExitCode::Failure, text("impossibile rileggere l'esportazione dal file temporaneo",
                                                 "cannot read the export back from the temporary file")};
    return finished(c.out);
}

// Settles first where the export goes, then reads the archive into a grid, then writes it in one
// of three ways: to the file named by --out, streamed to standard output, or through a scratch
// file.
int exportArchive(const CommandContext &c)
{
    const ExportFormat &format = exportFormat(c);
    const bool toFile = c.parser.isSet(CliCommands::OutOption);
    // A relative --out is taken from the folder the user is in, not from the program folder.
    const QString path = toFile ? QDir::current().absoluteFilePath(c.parser.value(CliCommands::OutOption)) : QString();
    // Refused before the archive is read, which may take minutes.
    if (toFile)
        requireFileName(c, format, path);
    else if (format.binary && isatty(STDOUT_FILENO))
        throw CliFailure{ExitCode::Usage,
                         text("il formato %1 non si scrive sul terminale: indicare --out FILE o redirigere lo "
                              "standard output in un file",
                              "the %1 format is not written to a terminal: give --out FILE or redirect standard "
                              "output to a file")
                             .arg(QLatin1String(format.name))};
    const Archive archive = archiveArgument(c);
    ExportModel grid;
    // The grid is filled before the first byte is written, so an archive that cannot be read
    // leaves no partial export and does not touch the file at `path`.
    readArchive(archive, [&] { grid.fill(archive.file, ArchiveOpening::ForReading); });
    if (toFile) {
        if (!format.write(path, grid))
            throw cannotWrite(path);
        // Nothing has been printed in this case, so there is no output to finish.
        return ExitCode::Ok;
    }
    // Null in the table means that the format has no streaming form.
    if (!format.writeTo)
        return copyToOutput(c, format, grid);
    // Passes the pieces on as they are made. The sink returns what the output's write returned,
    // and finished checks the output as a whole.
    format.writeTo([&c](QByteArrayView piece) { return c.out.write(piece); }, grid);
    return finished(c.out);
}

// Amounts as the statistics window shows them.
QString euro(ArchiveStatistics::Cents cents)
{
    return QStringLiteral("€ ") + ArchiveStatistics::formatAmount(cents);
}

// Prints a blank line, the caption and the groups in the order they are given. With no groups the
// caption stands alone.
void printGroups(CliOutput &out, const QString &caption, const QList<TextTally::Group> &groups)
{
    out.line(QString());
    out.line(caption + QLatin1Char(':'));
    // Counts as the charts label their bars.
    for (const TextTally::Group &g : groups)
        out.line(QStringLiteral("  ") + g.label + QStringLiteral(": ") + QString::number(g.count));
}

int stats(const CommandContext &c)
{
    const Archive archive = archiveArgument(c);
    ArchiveStatistics s;
    // The scan is finished before anything is printed, so a failed read gives only the error
    // message.
    readArchive(archive, [&] { s = ArchiveStatistics::scan(archive.file, ArchiveOpening::ForReading); });
    // The window's number formats, whatever the language of the captions.
    ProcessFormats::apply();
    // A default QLocale takes the default in force when it is built, so it has to come after
    // apply; built earlier it could miss the formats set there.
    const QLocale figures;
    c.out.line(text("Schede in archivio: %1", "Cards in the archive: %1").arg(figures.toString(s.cards())));
    c.out.line(text("Schede in vendita: %1", "Cards for sale: %1").arg(figures.toString(s.cardsForSale())));
    c.out.line(text("Valore stimato totale: %1", "Estimated value in total: %1").arg(euro(s.totalValue())));
    c.out.line(text("Valore stimato in vendita: %1", "Estimated value for sale: %1").arg(euro(s.valueForSale())));
    // Shown as soon as either count is above zero, because such cards add nothing to the totals
    // printed above and the reader should know it.
    if (s.emptyValues() > 0 || s.unreadableValues() > 0)
        c.out.line(text("Valori stimati vuoti: %1; non leggibili come numero: %2. Nei totali contano come 0,00.",
                        "Empty estimated values: %1; not readable as a number: %2. They count as 0,00 in the "
                        "totals.")
                       .arg(figures.toString(s.emptyValues()), figures.toString(s.unreadableValues())));
    printGroups(c.out, text("Schede per paese di emissione", "Cards by country of issue"), s.byCountry());
    printGroups(c.out, text("Schede per decennio di emissione", "Cards by decade of issue"), s.byDecade());
    printGroups(c.out, text("Schede per stato di conservazione", "Cards by state of conservation"), s.byCondition());
    return finished(c.out);
}

// Prints the card count, one line for each finding and a closing verdict. The verdict comes from
// clean, so a new kind of finding has to be added there as well as here.
void reportCheck(CliOutput &out, const ArchiveCheck &check)
{
    out.line(text("Schede: %1", "Cards: %1").arg(check.cards));
    if (check.trailingBytes > 0)
        out.line(text("Byte in coda: %1 dopo l'ultima scheda intera (nessuna scheda li legge)",
                      "Trailing bytes: %1 after the last whole card (no card reads them)")
                     .arg(check.trailingBytes));
    // The card, the field's fixed name, the length found and the capacity, both in bytes, so that
    // the record can be looked up in the file.
    for (const ArchiveCheck::LongField &f : check.longFields)
        out.line(text("Scheda %1, campo %2: lunghezza %3 oltre la capacità di %4 byte",
                      "Card %1, field %2: length %3 above the capacity of %4 bytes")
                     .arg(f.card)
                     .arg(QLatin1String(TScheda::field(f.field).name))
                     .arg(f.length)
                     .arg(TScheda::field(f.field).capacity));
    // The card's own text goes in last, so a placeholder in it is not filled by a later arg.
    for (const ArchiveCheck::OddFlag &f : check.oddFlags)
        out.line(text("Scheda %1: il campo InVendita non dice né \"Sì\" né \"No\" (\"%2\")",
                      "Card %1: the InVendita field reads neither \"Sì\" nor \"No\" (\"%2\")")
                     .arg(f.card)
                     .arg(f.text));
    // The check stores bare file names; the folder is put in front for display only.
    for (const QString &photo : check.strayPhotos)
        out.line(text("Foto di una scheda che non esiste: %1", "Photo of a card that does not exist: %1")
                     .arg(QStringLiteral("Foto_Banconote/") + photo));
    // The last finding is about saving: the cards themselves were read without trouble, which is
    // why the message says what still works.
    if (!check.blockedJournal.isEmpty())
        out.line(text("Il file %1 non è un file normale (un collegamento, una cartella o altro): le schede si leggono "
                      "ma nessuna modifica si può salvare finché non lo si elimina o sposta a mano",
                      "%1 is not a regular file (a link, a folder or the like): the cards can be read but no change "
                      "can be saved until it is removed or moved away by hand")
                     .arg(check.blockedJournal));
    out.line(check.clean() ? text("Nessun problema trovato.", "No problems found.")
                           : text("L'archivio ha dei problemi.", "The archive has problems."));
}

int check(const CommandContext &c)
{
    const Archive archive = archiveArgument(c);
    ArchiveCheck result;
    readArchive(archive, [&] { result = ArchiveCheck::run(c.programFolder, archive.file, archive.name); });
    reportCheck(c.out, result);
    // Called for its throw when the output fails. The Ok it returns is dropped, since the exit
    // code depends on what the check found.
    finished(c.out);
    // Findings have an exit code of their own, so a script can tell an archive with problems from
    // one that could not be read, which ends in a CliFailure.
    return result.clean() ? ExitCode::Ok : ExitCode::Problems;
}

// What a backup or a restore reports: the backup it wrote, or why it failed
// (the backup's own message, in Italian like the application's).
int backupOutcome(const CommandContext &c, const BackupResult &result)
{
    // A backup or restore reports failure in its result and not by an exception; here it becomes
    // the CliFailure that the other commands throw.
    if (!result.ok)
        throw CliFailure{ExitCode::Failure, result.error};
    // After a restore this is the backup of the state before it, the one to give to restore to go
    // back again.
    c.out.line(QDir::toNativeSeparators(result.path));
    return finished(c.out);
}

// Works on the whole collection, so it takes no archive name.
int backup(const CommandContext &c)
{
    return backupOutcome(c, BackupStore(c.programFolder).create());
}

int backups(const CommandContext &c)
{
    // The order of the list is kept in both the text and the record output.
    const QList<BackupInfo> found = BackupStore(c.programFolder).list();
    const RecordOutput::Format format = recordFormat(c);
    if (format == RecordOutput::Format::Text) {
        for (const BackupInfo &backup : found)
            c.out.line(QDir::toNativeSeparators(backup.path));
        return finished(c.out);
    }
    // These names and the values added below must stay in the same order and number. Counts and
    // sizes are passed as doubles, as JSON holds them.
    RecordOutput records(c.out, format,
                         {QStringLiteral("Percorso"), QStringLiteral("Data"), QStringLiteral("Archivi"),
                          QStringLiteral("Schede"), QStringLiteral("Byte"), QStringLiteral("PrimaDelRipristinoDi")});
    for (const BackupInfo &backup : found)
        records.add({QDir::toNativeSeparators(backup.path), backup.created.toString(Qt::ISODate), backup.archives,
                     double(backup.cards), double(backup.bytes), backup.restoredFrom});
    return finished(records);
}

int restore(const CommandContext &c)
{
    // A relative name is taken from the user's current folder, so a backup in Backup/ has to be
    // given with a path that leads there.
    const QString zip = QDir::current().absoluteFilePath(c.arguments.first());
    FileArgument::requireRegular(zip);
    BackupStore store(c.programFolder);
    // Said before the restore begins, and through error and not c.out, which carries just the name
    // of the new backup. No day means there is nothing to announce.
    if (const std::optional<QDate> day = store.passwordChangedBy(zip))
        CliOutput::error(
            QStringLiteral("la password tornerà quella in uso il %1").arg(day->toString(QStringLiteral("dd/MM/yyyy"))));
    return backupOutcome(c, store.restore(zip));
}

using T = CliLanguage::Text;

// An entry holds the name, the argument text in both languages, the number of arguments, the
// option flags, the help text and the function. Number and flags must fit what the function reads:
// show uses arguments.at(1) and has 2, and functions that call recordFormat have Records. export
// has Format because it picks from its own table of formats.
const std::array Commands{
    Command{"list", T{"", ""}, 0, Command::Records,
            T{"Elenca gli archivi della cartella del programma.", "Lists the archives of the program folder."}, list},
    Command{"show", T{"ARCHIVIO N", "ARCHIVE N"}, 2, Command::Records,
            T{"Mostra ogni campo della scheda numero N.", "Shows every field of card number N."}, show},
    Command{"search", T{"ARCHIVIO [criteri]", "ARCHIVE [criteria]"}, 1,
            Command::SearchCriteria | Command::Records | Command::Numbers,
            T{"Elenca le schede che soddisfano tutti i criteri, come la finestra di ricerca.",
              "Lists the cards that meet every criterion, as the search window does."},
            search},
    Command{"for-sale", T{"ARCHIVIO", "ARCHIVE"}, 1, Command::Records | Command::Numbers,
            T{"Elenca le schede in vendita, come il riepilogo delle banconote in vendita.",
              "Lists the cards for sale, as the for-sale summary does."},
            forSale},
    Command{"export", T{"ARCHIVIO [--format FORMATO] [--out FILE]", "ARCHIVE [--format FORMAT] [--out FILE]"}, 1,
            Command::OutFile | Command::Format,
            T{"Scrive l'esportazione, gli stessi byte della finestra di esportazione (senza --out sullo "
              "standard output).",
              "Writes the export, the same bytes as the export window (to standard output without --out)."},
            exportArchive},
    Command{"stats", T{"ARCHIVIO", "ARCHIVE"}, 1, Command::Nothing,
            T{"Scrive le cifre della finestra delle statistiche: schede, schede in vendita, valore stimato e "
              "schede per paese, decennio e stato di conservazione.",
              "Prints the figures of the statistics window: cards, cards for sale, estimated value and cards "
              "by country, decade and state of conservation."},
            stats},
    Command{"check", T{"ARCHIVIO", "ARCHIVE"}, 1, Command::Nothing,
            T{"Controlla il file dell'archivio e le sue foto; codice d'uscita 0 solo se è tutto in ordine.",
              "Checks the archive file and its photos; exit code 0 only when all is well."},
            check},
    Command{"backup", T{"", ""}, 0, Command::Nothing,
            T{"Fa una copia di sicurezza della collezione in Backup/ e ne scrive il nome.",
              "Backs the collection up into Backup/ and prints the backup's name."},
            backup},
    Command{
        "backups", T{"", ""}, 0, Command::Records,
        T{"Elenca le copie di sicurezza di Backup/, dalla più recente.", "Lists the backups in Backup/, newest first."},
        backups},
    Command{"restore", T{"FILE", "FILE"}, 1, Command::Nothing,
            T{"Riporta la collezione allo stato della copia FILE, dopo averne fatta una dello stato "
              "attuale (di cui scrive il nome).",
              "Brings the collection back to the backup FILE, after backing up the current state "
              "(whose name it prints)."},
            restore},
};

}  // namespace

namespace CliCommands {

// A view of the constant table, not a copy; it stays valid for the whole run.
std::span<const Command> all()
{
    return Commands;
}

// Matches the whole name, with case: "List" does not find "list". The pointer leads into the
// table, so the caller must not delete it; null means there is no such command.
const Command *find(const QString &name)
{
    for (const Command &c : Commands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

// Built from the same table that exportFormat searches, so a format added there appears here as
// well. The default comes first.
QStringList exportFormats()
{
    QStringList names;
    for (const ExportFormat &format : ExportFormats)
        names << QLatin1String(format.name);
    return names;
}

// The field's fixed name in lower case, so a field named InVendita would give "invendita". search
// reads its options under this name, so a parser that declares them has to take the name from here
// too.
QString criterionOption(TScheda::Field field)
{
    return QString::fromLatin1(TScheda::field(field).name).toLower();
}

}  // namespace CliCommands
