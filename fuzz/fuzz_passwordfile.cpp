// The password file: the stored value is found in any file as a plain INI
// reading finds it, setting it keeps every other line, and the hexadecimal
// conversion agrees with a digit-by-digit one.

#include "FuzzReference.h"
#include "storage/PasswordFile.h"

#include <QList>

#include <cstdint>
#include <optional>

namespace {
using namespace FuzzReference;

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Pairs of digits to characters; nothing when a pair is not two digits.
std::optional<QString> referenceFromHex(const QString &digits)
{
    QString text;
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        const int high = digitValue(digits[i]);
        const int low = digitValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        text += QChar(char16_t(high * 16 + low));
    }
    return text;
}

QByteArray lineEndless(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The lines that hold something, without their line ends.
QList<QByteArray> filledLines(const QByteArray &content)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : content.split('\n')) {
        if (!lineEndless(line).isEmpty())
            lines.append(lineEndless(line));
    }
    return lines;
}

// Where the file keeps the password, read line by line: the line of the first
// [Accesso] section and that of its Valore key (-1 when missing).
struct Found {
    qsizetype section = -1;
    qsizetype key = -1;
};

Found referenceFind(const QList<QByteArray> &lines)
{
    Found found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lineEndless(lines[i]).trimmed();
        if (line.size() >= 2 && line.startsWith('[') && line.endsWith(']')) {
            if (found.section >= 0)
                return found;
            if (line.mid(1, line.size() - 2).trimmed().toLower() == "accesso")
                found.section = i;
            continue;
        }
        const qsizetype equals = lineEndless(lines[i]).indexOf('=');
        if (found.section >= 0 && equals > 0 && lineEndless(lines[i]).left(equals).trimmed().toLower() == "valore") {
            found.key = i;
            return found;
        }
    }
    return found;
}

QString referenceValue(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    const Found found = referenceFind(lines);
    if (found.key < 0)
        return {};
    const QByteArray line = lineEndless(lines[found.key]);
    QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return QString::fromUtf8(value);
}

// The lines that hold something once the key is set: the key line replaced,
// or added under the section, or a new section at the end.
QList<QByteArray> referenceWritten(const QByteArray &content, const QByteArray &value)
{
    QList<QByteArray> lines = content.split('\n');
    const Found found = referenceFind(lines);
    const QByteArray keyLine = "Valore=" + value;
    if (found.key >= 0) {
        lines[found.key] = keyLine;
    } else if (found.section >= 0) {
        lines.insert(found.section + 1, keyLine);
    } else {
        lines.append("[Accesso]");
        lines.append(keyLine);
    }
    return filledLines(lines.join('\n'));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString value = PasswordFile::valueIn(content);
    check(value == referenceValue(content), "value in the file");

    // Setting a value of hexadecimal digits: found again, every other line kept.
    const QString digits = PasswordFile::toHex(QString::fromLatin1(content.left(40)));
    const QByteArray written = PasswordFile::withValue(content, digits);
    check(PasswordFile::valueIn(written) == digits, "the value set is the value read");
    check(PasswordFile::withValue(written, digits) == written, "setting the same value again changes nothing");
    check(filledLines(written) == referenceWritten(content, digits.toLatin1()), "only the key's own line changes");

    const QString hex = QString::fromLatin1(content);
    const std::optional<QString> expected = referenceFromHex(hex);
    try {
        const QString text = PasswordFile::fromHex(hex);
        check(expected && *expected == text, "hexadecimal read");
        check(PasswordFile::fromHex(PasswordFile::toHex(text)) == text, "hexadecimal round trip");
    } catch (const PasswordFile::Failure &) {
        check(!expected, "hexadecimal refused");
    }
    return 0;
}
