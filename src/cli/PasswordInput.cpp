#include "cli/PasswordInput.h"

#include "cli/CliFailure.h"
#include "cli/CliLanguage.h"
#include "cli/CliOutput.h"
#include "cli/ExitCode.h"
#include "cli/FileArgument.h"
#include "storage/RegularFile.h"

#include <QByteArray>
#include <QFile>

#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

// Longer lines are cut: no password of this program comes near it.
constexpr int MaxLine = 4096;

// The terminal's settings while echo is off, for the signal handler to put back.
struct termios g_saved;

void restoreAndRaise(int signal)
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Turns echo off for its lifetime; an interrupt meanwhile gives the terminal
// its echo back before the program ends.
class EchoOff {
public:
    EchoOff()
    {
        m_saved = tcgetattr(STDIN_FILENO, &g_saved) == 0;
        if (!m_saved)
            return;
        struct sigaction restoring {};
        restoring.sa_handler = restoreAndRaise;
        sigemptyset(&restoring.sa_mask);
        for (int i = 0; i < SignalCount; ++i)
            sigaction(Signals[i], &restoring, &m_previous[i]);
        struct termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (!m_saved)
            return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        for (int i = 0; i < SignalCount; ++i)
            sigaction(Signals[i], &m_previous[i], nullptr);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

    bool active() const { return m_active; }

private:
    static constexpr int SignalCount = 4;
    static constexpr int Signals[SignalCount] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction m_previous[SignalCount] {};
    bool m_saved = false;
    bool m_active = false;
};

// The bytes read are wiped before the buffer is given back.
QString decodedAndWiped(QByteArray &line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const QString text = QString::fromUtf8(line);
    line.fill('\0');
    return text;
}

[[noreturn]] void fail(int exitCode, const char *it, const char *en)
{
    throw CliFailure{exitCode, CliLanguage::text(it, en)};
}

}  // namespace

namespace PasswordInput {

QString fromTerminal()
{
    if (!isatty(STDIN_FILENO))
        fail(ExitCode::Usage, "la password si legge dal terminale: senza terminale indicarla con --password-file FILE",
             "the password is read from the terminal: without one, give it with --password-file FILE");
    QByteArray line;
    {
        const EchoOff quiet;
        if (!quiet.active())
            fail(ExitCode::Failure, "impossibile nascondere la password sul terminale",
                 "cannot hide the password on the terminal");
        // Only now: what is typed after the prompt is never echoed.
        CliOutput::note(QStringLiteral("Password: "));
        char c = 0;
        while (line.size() < MaxLine) {
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            line.append(c);
        }
        c = 0;
    }
    return decodedAndWiped(line);
}

QString fromFile(const QString &path)
{
    FileArgument::requireRegular(path);
    QFile file(path);
    // Never waiting on the opening: a pipe put there meanwhile is refused too.
    if (!RegularFile::open(file, QIODevice::ReadOnly, RegularFile::LastLink::Followed))
        throw CliFailure{ExitCode::Failure, CliLanguage::text("impossibile leggere il file della password %1",
                                                              "cannot read the password file %1")
                                                .arg(CliOutput::escaped(path))};
    QByteArray line = file.readLine(MaxLine);
    return decodedAndWiped(line);
}

}  // namespace PasswordInput
