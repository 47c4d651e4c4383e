/*
 * Starts the companion as a child process, waits for it and hands back its exit code and both
 * output streams as raw bytes. The environment holds just PATH and the language, so the tester's
 * own settings cannot leak in. A run that does not start or end normally keeps exit code -1 and
 * says why in err.
 */
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

// One run of the built nummoteca-cli, with a clean environment: no display,
// no NUMMOTECA_HOME, the language given.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QStringList lines() const
    {
        QStringList result = QString::fromUtf8(out).split(QLatin1Char('\n'));
        // Text ending in a line feed splits into a last empty piece; without this, "a\n" would
        // count as two lines.
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
};

inline QProcessEnvironment cliEnvironment(const QString &lang = QStringLiteral("C.UTF-8"))
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("LANG"), lang);
    return env;
}

// `childSetup` runs in the child before the companion starts.
inline CliRun runCli(const QStringList &arguments, const QProcessEnvironment &env = cliEnvironment(),
                     QProcess::InputChannelMode input = QProcess::ManagedInputChannel,
                     const std::function<void()> &childSetup = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setInputChannelMode(input);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(QStringLiteral(NUMMOTECA_CLI), arguments);
    CliRun run;
    if (!process.waitForStarted()) {
        run.err = "the companion did not start";
        return run;
    }
    // Standard input ends here, so a companion reading it meets end of file instead of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        run.err = "the companion did not end normally";
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
