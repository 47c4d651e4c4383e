#include "cli/NummotecaCli.h"

#include "backup/BackupStore.h"

#include "cli/CliCommands.h"
#include "cli/CliFailure.h"
#include "cli/CliLanguage.h"
#include "cli/CliOutput.h"
#include "cli/ExitCode.h"
#include "cli/PasswordInput.h"
#include "cli/RecordOutput.h"
#include "reportcore/CardMatcher.h"
#include "storage/PasswordFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

using CliLanguage::text;

namespace {

const QString FolderOption = QStringLiteral("folder");
const QString PasswordFileOption = QStringLiteral("password-file");
const QString HelpOption = QStringLiteral("help");
const QString VersionOption = QStringLiteral("version");
const QString FolderVariable = QStringLiteral("NUMMOTECA_HOME");

QString usageLine()
{
    return text("Uso: nummoteca-cli [opzioni] COMANDO [argomenti]",
                "Usage: nummoteca-cli [options] COMMAND [arguments]");
}

[[noreturn]] void usageError(const QString &message)
{
    throw CliFailure{ExitCode::Usage,
                     message + QLatin1Char('\n') + usageLine() + QLatin1Char('\n')
                         + text("Per l'aiuto: nummoteca-cli --help", "For help: nummoteca-cli --help")};
}

constexpr int HelpWidth = 80;
constexpr int HelpColumn = 28;

// The words of `text` in lines of at most HelpWidth characters, the first
// starting at column `start`, the others after `indent` spaces; ends with a line feed.
QString wrapped(const QString &text, int start, int indent)
{
    QString out;
    int used = start;
    bool lineEmpty = true;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lineEmpty && used + 1 + word.size() > HelpWidth) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            used = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += QLatin1Char(' ');
            ++used;
        }
        out += word;
        used += word.size();
        lineEmpty = false;
    }
    return out + QLatin1Char('\n');
}

QString paragraph(const QString &text)
{
    return wrapped(text, 0, 0);
}

// Two columns: the left one indented, the right one from a fixed column on.
QString row(const QString &left, const QString &right)
{
    QString out = QStringLiteral("  ") + left;
    out += out.size() < HelpColumn ? QString(HelpColumn - out.size(), QLatin1Char(' '))
                                   : QLatin1Char('\n') + QString(HelpColumn, QLatin1Char(' '));
    return out + wrapped(right, HelpColumn, HelpColumn);
}

// Hides from the option parser the arguments that are negative numbers
// ("show Europa -1"), which it would take for options; shown() gives them back.
constexpr QChar Hidden(0xE000);

QStringList negativesHidden(const QStringList &arguments, const QStringList &valueOptions)
{
    static const QRegularExpression negative(QStringLiteral("^-[0-9]"));
    QStringList hidden;
    bool optionValue = false;  // the argument is the value of the option before it
    bool positionalOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (i > 0 && !optionValue && !positionalOnly && negative.match(argument).hasMatch()) {
            hidden << Hidden + argument;
            continue;
        }
        hidden << argument;
        if (optionValue) {
            optionValue = false;
            continue;
        }
        positionalOnly = positionalOnly || argument == QStringLiteral("--");
        optionValue =
            !positionalOnly && argument.startsWith(QStringLiteral("--")) && valueOptions.contains(argument.mid(2));
    }
    return hidden;
}

QStringList shown(QStringList arguments)
{
    for (QString &argument : arguments) {
        if (argument.startsWith(Hidden))
            argument.remove(0, 1);
    }
    return arguments;
}

}  // namespace

NummotecaCli::NummotecaCli(QStringList arguments) : m_arguments(std::move(arguments))
{
    m_valueOptions = {FolderOption, PasswordFileOption, CliCommands::OutOption, CliCommands::FormatOption};
    for (TScheda::Field field : CardMatcher::SearchFields)
        m_valueOptions << CliCommands::criterionOption(field);
    for (const QString &option : m_valueOptions)
        m_parser.addOption({option, QString(), QStringLiteral("VALUE")});
    m_parser.addOption({CliCommands::NumbersOption, QString()});
    m_parser.addOption({{QStringLiteral("h"), HelpOption}, QString()});
    m_parser.addOption({VersionOption, QString()});
}

QString NummotecaCli::helpText()
{
    QString help = usageLine() + QStringLiteral("\n\n");
    help +=
        paragraph(text("Il compagno a riga di comando di Nummoteca: legge gli archivi della cartella del programma.",
                       "The command-line companion of Nummoteca: reads the archives of the program folder."));
    help += text("\nComandi:\n", "\nCommands:\n");
    for (const Command &c : CliCommands::all())
        help += row(QString::fromLatin1(c.name) + QLatin1Char(' ') + c.arguments.text(), c.help.text());
    help += QLatin1Char('\n');
    help += paragraph(text("ARCHIVIO è il nome dell'archivio come lo elenca la finestra di apertura degli archivi "
                           "(Lire.nmt), con o senza .nmt.",
                           "ARCHIVE is the archive's name as the open-archive window lists it (Lire.nmt), "
                           "with or without .nmt."));
    help += text("\nOpzioni:\n", "\nOptions:\n");
    help += row(QStringLiteral("--folder DIR"),
                text("la cartella del programma (altrimenti $NUMMOTECA_HOME, poi la cartella di nummoteca-cli)",
                     "the program folder (else $NUMMOTECA_HOME, then the folder of nummoteca-cli)"));
    help += row(QStringLiteral("--password-file FILE"),
                text("legge la password dalla prima riga di FILE invece che dal terminale",
                     "reads the password from the first line of FILE instead of the terminal"));
    help += row(QStringLiteral("--out FILE"), text("export: scrive FILE invece dello standard output",
                                                   "export: writes FILE instead of standard output"));
    help += row(text("--format FORMATO", "--format FORMAT"),
                text("export: xls (predefinito), csv o xlsx, i file dei tre pulsanti della finestra di "
                     "esportazione; xlsx mai sul terminale",
                     "export: xls (the default), csv or xlsx, the files of the export window's three buttons; "
                     "xlsx never to a terminal"));
    help += row(QString(), text("list, show, search, for-sale, backups: text (predefinito), tsv o json, per gli script",
                                "list, show, search, for-sale, backups: text (the default), tsv or json, for scripts"));
    help += row(QStringLiteral("--numbers"), text("search, for-sale: il numero di scheda all'inizio di ogni riga "
                                                  "(\"12: ...\"), da dare a show",
                                                  "search, for-sale: the card number at the start of each line "
                                                  "(\"12: ...\"), to give to show"));
    help += row(QStringLiteral("-h, --help"), text("mostra questo aiuto", "shows this help"));
    help += row(QStringLiteral("--version"), text("mostra la versione", "shows the version"));
    help += QLatin1Char('\n');
    help += paragraph(text("Criteri di search, come nella finestra di ricerca: ogni criterio non vuoto deve comparire "
                           "nel suo campo, le lettere a-z senza distinzione tra maiuscole e minuscole; un criterio "
                           "ripetuto deve valere ogni volta.",
                           "Criteria of search, as in the search window: every criterion that is not blank must "
                           "occur in its field, letters a-z in either case; a criterion given twice must hold both "
                           "times."));
    for (TScheda::Field field : CardMatcher::SearchFields) {
        QString caption = TScheda::caption(field);
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        help += row(QStringLiteral("--") + CliCommands::criterionOption(field) + text(" TESTO", " TEXT"), caption);
    }
    help += QLatin1Char('\n');
    help += paragraph(text("La password è quella dell'applicazione e si chiede prima di ogni comando. search e "
                           "for-sale scrivono le righe di riepilogo delle finestre, in UTF-8 e nello stesso ordine.",
                           "The password is the application's, asked before every command. search and for-sale "
                           "write the windows' summary lines, in UTF-8 and in the same order."));
    help += QLatin1Char('\n');
    help += paragraph(text("Con --format tsv la prima riga nomina i campi e ogni riga seguente è un record, i campi "
                           "separati da una tabulazione; tabulazione, a capo, ritorno carrello e barra rovesciata "
                           "dentro un campo si scrivono \\t, \\n, \\r e \\\\, gli altri caratteri di controllo "
                           "\\xNN. Con --format json esce un array JSON di oggetti, una chiave per campo, in UTF-8. "
                           "show, search e for-sale danno Numero, il numero della scheda, e i campi dell'archivio "
                           "(Denominazione, Paese, ...): search e for-sale quelli della riga di riepilogo, interi; "
                           "list dà Archivio; backups Percorso, Data, Archivi, Schede, Byte e PrimaDelRipristinoDi.",
                           "With --format tsv the first line names the fields and every line after it is a record, "
                           "the fields separated by a tab; a tab, line feed, carriage return or backslash inside a "
                           "field is written \\t, \\n, \\r or \\\\, other control characters \\xNN. With "
                           "--format json out comes a JSON array of objects, one key a field, in UTF-8. show, search "
                           "and for-sale give Numero, the card's number, and the archive's fields (Denominazione, "
                           "Paese, ...): search and for-sale those of the summary line, whole; list gives Archivio; "
                           "backups Percorso, Data, Archivi, Schede, Byte and PrimaDelRipristinoDi."));
    help += QLatin1Char('\n');
    // A no-break space keeps an amount's sign and figure on one line.
    help += paragraph(text("stats scrive i numeri e gli importi come la finestra delle statistiche (1.234, "
                           "€\u00a01.234,56) e poi i gruppi dei grafici, uno per riga rientrata (\"Italia: 12\"), "
                           "nel loro ordine.",
                           "stats writes numbers and amounts as the statistics window does (1.234, €\u00a01.234,56), "
                           "then the groups of its charts, one an indented line (\"Italia: 12\"), in their order; the "
                           "groups' names stay Italian, as the archives' words do."));
    help += text("\nCodici d'uscita:\n", "\nExit codes:\n");
    help += row(QStringLiteral("0"), text("fatto", "done"));
    help += row(QStringLiteral("1"),
                text("archivio o scheda inesistente, cartella del programma inesistente o senza il file della "
                     "password, o check ha trovato problemi",
                     "no such archive or card, no program folder or none with a password file, or check found "
                     "problems"));
    help += row(QStringLiteral("2"), text("uso errato", "wrong usage"));
    help += row(QStringLiteral("3"), text("password errata", "wrong password"));
    help += row(QStringLiteral("4"), text("un file non si può leggere o scrivere", "a file cannot be read or written"));
    help += QLatin1Char('\n');
    help += paragraph(text("L'aiuto e i messaggi sono in italiano quando LC_ALL, LC_MESSAGES o LANG (il primo che è "
                           "impostato) comincia con \"it\", altrimenti in inglese.",
                           "Help and messages are in Italian when LC_ALL, LC_MESSAGES or LANG (the first one set) "
                           "begins with \"it\", else in English."));
    return help;
}

const Command &NummotecaCli::command() const
{
    const QStringList positional = shown(m_parser.positionalArguments());
    if (positional.isEmpty())
        usageError(text("manca il comando", "no command given"));
    const Command *command = CliCommands::find(positional.first());
    if (!command)
        usageError(text("comando sconosciuto: %1", "unknown command: %1").arg(CliOutput::escaped(positional.first())));
    if (positional.size() - 1 != command->argumentCount)
        usageError(text("%1 vuole: %2", "%1 takes: %2")
                       .arg(QLatin1String(command->name),
                            (QLatin1String(command->name) + QLatin1Char(' ') + command->arguments.text()).trimmed()));
    if (!(command->takes & Command::OutFile) && m_parser.isSet(CliCommands::OutOption))
        usageError(text("--out vale solo per export", "--out is for export only"));
    if (m_parser.isSet(CliCommands::OutOption) && m_parser.value(CliCommands::OutOption).isEmpty())
        usageError(text("--out vuole il nome di un file", "--out needs a file name"));
    if (m_parser.isSet(CliCommands::FormatOption)) {
        const QString format = m_parser.value(CliCommands::FormatOption);
        if (command->takes & Command::Format) {
            const QStringList formats = CliCommands::exportFormats();
            if (!formats.contains(format))
                usageError(text("formato di esportazione sconosciuto: %1 (i formati sono %2)",
                                "unknown export format: %1 (the formats are %2)")
                               .arg(CliOutput::escaped(format), formats.join(QStringLiteral(", "))));
        } else if (command->takes & Command::Records) {
            const QStringList formats = RecordOutput::formatNames();
            if (!formats.contains(format))
                usageError(text("formato sconosciuto: %1 (i formati di %2 sono %3)",
                                "unknown format: %1 (the formats of %2 are %3)")
                               .arg(CliOutput::escaped(format), QLatin1String(command->name),
                                    formats.join(QStringLiteral(", "))));
        } else {
            usageError(text("--format vale solo per list, show, search, for-sale, backups ed export",
                            "--format is for list, show, search, for-sale, backups and export only"));
        }
    }
    if (!(command->takes & Command::Numbers) && m_parser.isSet(CliCommands::NumbersOption))
        usageError(text("--numbers vale solo per search e for-sale", "--numbers is for search and for-sale only"));
    if (!(command->takes & Command::SearchCriteria)) {
        for (TScheda::Field field : CardMatcher::SearchFields) {
            const QString option = CliCommands::criterionOption(field);
            if (m_parser.isSet(option))
                usageError(text("--%1 vale solo per search", "--%1 is for search only").arg(option));
        }
    }
    return *command;
}

QString NummotecaCli::programFolder() const
{
    QString folder = m_parser.value(FolderOption);
    if (folder.isEmpty())
        folder = qEnvironmentVariable(qPrintable(FolderVariable));
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    const QFileInfo info(folder);
    const QString shown = CliOutput::escaped(QDir::toNativeSeparators(folder));
    if (!info.exists())
        throw CliFailure{
            ExitCode::NotFound,
            text("la cartella del programma %1 non esiste", "the program folder %1 does not exist").arg(shown)};
    if (!info.isDir())
        throw CliFailure{ExitCode::Usage,
                         text("il percorso %1 non è una cartella", "the path %1 is not a folder").arg(shown)};
    // Clean, so that no path built on it or shown holds "//".
    return QDir::cleanPath(info.absoluteFilePath()) + QLatin1Char('/');
}

void NummotecaCli::checkPassword(const QString &programFolder) const
{
    // Without it no password can be right: say so before asking for one.
    const QFileInfo passwordFile(programFolder + PasswordFile::fileName());
    if (!passwordFile.exists() && !passwordFile.isSymLink())
        throw CliFailure{
            ExitCode::NotFound,
            text("la cartella %1 non contiene il file della password (%2): non è la cartella di "
                 "Nummoteca, o il programma non vi è mai stato installato",
                 "the folder %1 holds no password file (%2): it is not the folder of Nummoteca, or the "
                 "program was never installed there")
                .arg(CliOutput::escaped(QDir::toNativeSeparators(programFolder.chopped(1))), PasswordFile::fileName())};
    const QString typed = m_parser.isSet(PasswordFileOption)
                              ? PasswordInput::fromFile(m_parser.value(PasswordFileOption))
                              : PasswordInput::fromTerminal();
    bool accepted = false;
    try {
        accepted = PasswordFile(programFolder + PasswordFile::fileName()).accepts(typed);
    } catch (const PasswordFile::Failure &) {
        throw CliFailure{ExitCode::Failure, text("impossibile leggere la password dal file della password",
                                                 "cannot read the password from the password file")};
    }
    if (!accepted)
        throw CliFailure{ExitCode::WrongPassword, text("password errata", "wrong password")};
}

int NummotecaCli::run()
{
    try {
        if (!m_parser.parse(negativesHidden(m_arguments, m_valueOptions)))
            usageError(m_parser.errorText());
        // Help and version need nothing else, whatever else the line holds.
        if (m_parser.isSet(HelpOption)) {
            CliOutput out;
            out.write(helpText().toUtf8());
            return out.finish() ? ExitCode::Ok : ExitCode::Failure;
        }
        if (m_parser.isSet(VersionOption)) {
            CliOutput out;
            out.line(QStringLiteral("nummoteca-cli " NUMMOTECA_VERSION));
            return out.finish() ? ExitCode::Ok : ExitCode::Failure;
        }
        const Command &command = this->command();
        const QString folder = programFolder();
        // Before the password file is read: a restore may have been replacing it.
        const InterruptedRestore restore = BackupStore(folder).finishInterruptedRestore();
        if (!restore.text.isEmpty())
            CliOutput::error(restore.text);
        checkPassword(folder);
        CliOutput out;
        const CommandContext context{folder, shown(m_parser.positionalArguments()).mid(1), m_parser, out};
        return command.run(context);
    } catch (const CliFailure &failure) {
        CliOutput::error(failure.message);
        return failure.exitCode;
    } catch (const std::exception &failure) {
        // What no command expects (such as memory running out) still ends with a reason and a code.
        CliOutput::error(QString::fromLocal8Bit(failure.what()));
        return ExitCode::Failure;
    }
}
