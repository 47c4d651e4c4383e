#include "cli/CliOutput.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>

bool CliOutput::write(QByteArrayView bytes)
{
    if (!m_failed && !bytes.isEmpty())
        m_failed = std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size());
    return !m_failed;
}

bool CliOutput::line(const QString &text)
{
    return write(escaped(text).toUtf8()) && write("\n");
}

bool CliOutput::finish()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        m_failed = true;
    return !m_failed;
}

namespace {
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}
}  // namespace

QString CliOutput::escaped(const QString &text)
{
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QChar(0x1B))
            out += QStringLiteral("\\e");
        else if (isControl(c))
            out += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void CliOutput::error(const QString &message)
{
    // Messages of other layers (backups) end their lines as the windows do.
    QStringList lines = QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = escaped(line);
    note(QStringLiteral("nummoteca-cli: ") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void CliOutput::note(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
