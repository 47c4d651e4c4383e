#pragma once

#include <QByteArrayView>
#include <QString>

// Standard output for results and standard error for messages. Every write
// to standard output is checked, so a full disk or a closed pipe is an error
// and never a silently short result.
class CliOutput {
public:
    bool write(QByteArrayView bytes);
    // The text in UTF-8 and a line feed.
    bool line(const QString &text);
    // Flushes; false when any write has failed.
    bool finish();

    // "nummoteca-cli: " and the message, on standard error.
    static void error(const QString &message);
    // A text for the user (help, prompts' companions) on standard error, as it is.
    static void note(const QString &text);

private:
    bool m_failed = false;
};
