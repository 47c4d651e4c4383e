#include "storage/PasswordFile.h"

#include "storage/CheckedFile.h"
#include "storage/Crypt.h"
#include "storage/RegularFile.h"
#include "storage/TextRules.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {
constexpr QByteArrayView Section = "Accesso";
constexpr QByteArrayView Key = "Valore";

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    line = line.trimmed();
    if (line.size() < 2 || !line.startsWith('[') || !line.endsWith(']'))
        return std::nullopt;
    return line.sliced(1, line.size() - 2).trimmed();
}

bool isKeyLine(QByteArrayView line, QByteArrayView key)
{
    const qsizetype equals = line.indexOf('=');
    return equals > 0 && sameName(line.first(equals).trimmed(), key);
}

// Where the lines of the password's section lie: the header line and the key
// line (-1 when missing).
struct Place {
    qsizetype section = -1;
    qsizetype key = -1;
};

// A line without the carriage return of a CR LF line end.
QByteArrayView bare(QByteArrayView line)
{
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// The lines are the file's text between line feeds, kept as they are, so that
// a rewrite changes nothing but the key's own line.
Place find(const QList<QByteArray> &lines)
{
    Place place;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(bare(lines[i]))) {
            if (inSection)
                break;
            inSection = sameName(*name, Section) && place.section < 0;
            if (inSection)
                place.section = i;
        } else if (inSection && isKeyLine(bare(lines[i]), Key)) {
            place.key = i;
            break;
        }
    }
    return place;
}

// Far more than any password file holds; a longer one is not ours, and
// reading it whole would cost time and memory at every login.
constexpr qint64 MaxContent = 64 * 1024;

// The whole file; empty when there is none. Throws when something is there
// that is not a password file to read: a link, a folder, a pipe, a device, a
// file that cannot be read or is too long.
QByteArray readContent(const QString &path)
{
    QFile file(path);
    if (!RegularFile::open(file, QIODevice::ReadOnly)) {
        const QFileInfo there(path);
        if (!there.exists() && !there.isSymLink())
            return {};
        throw PasswordFile::Failure("the password file cannot be read");
    }
    QByteArray content = file.read(MaxContent + 1);
    if (file.error() != QFileDevice::NoError || content.size() > MaxContent)
        throw PasswordFile::Failure("the password file cannot be read");
    return content;
}
}  // namespace

PasswordFile::PasswordFile(QString path) : m_path(std::move(path))
{}

QString PasswordFile::rawValue() const
{
    return valueIn(readContent(m_path));
}

bool PasswordFile::accepts(const QString &typed) const
{
    const QString verifier = TextRules::trimmed(fromHex(rawValue()));
    try {
        return Crypt::verify(verifier, Crypt::normalised(typed));
    } catch (const Crypt::UnreadableVerifier &e) {
        throw Failure(e.what());
    }
}

void PasswordFile::store(const QString &typed) const
{
    const QString value = toHex(Crypt::makeVerifier(Crypt::normalised(typed)));
    if (!CheckedFile::replace(m_path, withValue(readContent(m_path), value)))
        throw Failure("the password file cannot be written");
}

QString PasswordFile::valueIn(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    const Place place = find(lines);
    if (place.key < 0)
        return {};
    const QByteArrayView line = bare(lines[place.key]);
    QByteArrayView value = line.sliced(line.indexOf('=') + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.sliced(1, value.size() - 2);
    return QString::fromUtf8(value);
}

QByteArray PasswordFile::withValue(const QByteArray &content, const QString &value)
{
    QList<QByteArray> lines = content.split('\n');
    // A line keeps its own line end; a new one ends as its neighbour or the file's lines do.
    const auto keyLine = [&value](const QByteArray &endingLike) {
        return Key.toByteArray() + '=' + value.toUtf8() + (endingLike.endsWith('\r') ? "\r" : "");
    };
    const Place place = find(lines);
    if (place.key >= 0) {
        lines[place.key] = keyLine(lines[place.key]);
    } else if (place.section >= 0) {
        lines.insert(place.section + 1, keyLine(lines[place.section]));
    } else {
        const QByteArray cr = content.contains("\r\n") ? "\r" : "";
        // The section goes at the end, after an empty line when the file holds others.
        if (lines.last().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines.append(cr);
        lines.append('[' + Section.toByteArray() + ']' + cr);
        lines.append(keyLine(cr));
        lines.append(QByteArray());
    }
    return lines.join('\n');
}

QString PasswordFile::toHex(const QString &text)
{
    return QString::fromLatin1(text.toLatin1().toHex().toUpper());
}

QString PasswordFile::fromHex(const QString &digits)
{
    const QString pairs = digits.left(digits.size() - digits.size() % 2);
    // QByteArray::fromHex skips what is not a digit; a stored value must not.
    if (!std::all_of(pairs.begin(), pairs.end(), isHexDigit))
        throw Failure("the stored password is not hexadecimal");
    return QString::fromLatin1(QByteArray::fromHex(pairs.toLatin1()));
}
