#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

struct Command;

// The command line of the companion: options, help, the program folder and
// the password check, then the one command asked for.
class NummotecaCli {
public:
    // `arguments` as QCoreApplication gives them, the program's own path first.
    explicit NummotecaCli(QStringList arguments);
    // Runs the command line; the exit code.
    int run();

    static QString helpText();

private:
    // The command asked for, with the arguments and options it takes; throws CliFailure.
    const Command &command() const;
    QString programFolder() const;
    void checkPassword(const QString &programFolder) const;

    QStringList m_arguments;
    QStringList m_valueOptions;  // the options that take a value
    QCommandLineParser m_parser;
};
