#pragma once

#include <QByteArrayView>
#include <QString>

// Standard output for results and standard error for messages. Every write
// to standard output is checked, so a full disk or a closed pipe is an error
// and never a silently short result. Text lines and messages reach the
// terminal with their control characters escaped: a name or a field could
// otherwise move the cursor, recolour or retitle the terminal.
class CliOutput {
public:
    // The bytes as they are (an export file).
    bool write(QByteArrayView bytes);
    // The text, escaped, in UTF-8 and a line feed.
    bool line(const QString &text);
    // Flushes; false when any write has failed.
    bool finish();

    // The text with every control character (C0, DEL and C1) written as an
    // escape: "\e" for ESC, "\xNN" for the others. A backslash stays as it is.
    static QString escaped(const QString &text);

    // "nummoteca-cli: " and the message, on standard error, escaped but for
    // its line breaks.
    static void error(const QString &message);
    // A text for the user (help, prompts' companions) on standard error, as it is.
    static void note(const QString &text);

private:
    bool m_failed = false;
};
