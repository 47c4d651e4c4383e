#pragma once

#include "cli/CliLanguage.h"
#include "storage/TScheda.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <span>

class CliOutput;

// What a command runs with; the password has been checked before.
struct CommandContext {
    QString programFolder;  // with a trailing separator
    QStringList arguments;  // those after the command's name
    const QCommandLineParser &parser;
    CliOutput &out;
};

// One command of the companion. Adding one is a row of the table in
// CliCommands.cpp and the function it runs.
struct Command {
    // Format: the export's formats; Records: text, tsv or json; Numbers: --numbers.
    enum Takes { Nothing = 0, SearchCriteria = 1, OutFile = 2, Format = 4, Records = 8, Numbers = 16 };

    const char *name;
    CliLanguage::Text arguments;  // as the help writes them
    int argumentCount;
    int takes;  // the options of its own, beyond the common ones
    CliLanguage::Text help;
    int (*run)(const CommandContext &context);  // the exit code; throws CliFailure
};

namespace CliCommands {
std::span<const Command> all();
const Command *find(const QString &name);

// The option that gives a search criterion: the field's name in lower case ("paese").
QString criterionOption(TScheda::Field field);
// The option that names the export's output file.
inline const QString OutOption = QStringLiteral("out");
// The option that chooses the format: the export's file, whose formats
// exportFormats() names (the first one is the default), or the records of a
// listing command (see RecordOutput).
inline const QString FormatOption = QStringLiteral("format");
QStringList exportFormats();
// The option that puts the card number before each line of search and for-sale.
inline const QString NumbersOption = QStringLiteral("numbers");
}  // namespace CliCommands
