#include "CliOutput.h"

#include <cstdio>

bool CliOutput::write(QByteArrayView bytes)
{
    if (!m_failed && !bytes.isEmpty())
        m_failed = std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size());
    return !m_failed;
}

bool CliOutput::line(const QString &text)
{
    return write(text.toUtf8()) && write("\n");
}

bool CliOutput::finish()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        m_failed = true;
    return !m_failed;
}

void CliOutput::error(const QString &message)
{
    note(QStringLiteral("nummoteca-cli: ") + message + QLatin1Char('\n'));
}

void CliOutput::note(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
