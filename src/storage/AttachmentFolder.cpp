#include "storage/AttachmentFolder.h"

#include "storage/CheckedFile.h"
#include "storage/Cp1252.h"
#include "storage/TScheda.h"
#include "storage/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 BlockSize = 1 << 20;

bool hasDrive(QStringView name)
{
    return name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter();
}

// The longest name (in bytes of the file system's encoding) a file may have.
constexpr qsizetype NameMax = 255;
// A suffix longer than this is part of the name rather than an extension.
constexpr qsizetype ExtensionMax = 16;

// A stand-in the code page gives that a file name cannot hold.
bool unfitForNames(QStringView standIn)
{
    return standIn == u"?" || standIn == u"/" || standIn == u"\\";
}

QString heldCharacters(QStringView name)
{
    QString held;
    held.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const qsizetype length =
            name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView character = name.sliced(i, length);
        const QString standIn = Cp1252::storedForm(character);
        held += standIn != character && unfitForNames(standIn) ? QStringLiteral("_") : standIn;
        i += length - 1;
    }
    return held;
}

bool fits(const QString &name)
{
    return name.size() <= TScheda::field(TScheda::File01).capacity && QFile::encodeName(name).size() <= NameMax;
}

// `base` cut until `base + tail` fits; a name that a cut leaves ending in a
// blank loses it, as the card would, so that copy and card keep one name.
QString fitted(QString base, const QString &tail)
{
    while (!base.isEmpty() && !fits(base + tail))
        base.chop(1);
    if (tail.isEmpty())
        base = TextRules::trimmed(base);
    return base + tail;
}

qsizetype extensionStart(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.size() - dot <= ExtensionMax ? dot : name.size();
}

bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}
}  // namespace

AttachmentFolder::AttachmentFolder(const QString &programFolder)
    : m_path(programFolder + QStringLiteral("Documenti_Allegati/"))
{}

bool AttachmentFolder::create() const
{
    return QDir().mkpath(m_path);
}

bool AttachmentFolder::isPlainName(QStringView name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !hasDrive(name);
}

QString AttachmentFolder::fileFor(const QString &name) const
{
    if (!isPlainName(name))
        return {};
    const QString file = m_path + name;
    const QFileInfo info(file);
    if (!info.isSymLink())
        return file;
    // The folder itself may be a link (moved to another disk): compare where
    // both really lie. A dangling link leads nowhere and is refused too.
    const QString target = info.canonicalFilePath();
    const QString folder = QFileInfo(m_path).canonicalFilePath();
    if (target.isEmpty() || folder.isEmpty() || !target.startsWith(folder + QLatin1Char('/')))
        return {};
    return file;
}

QString AttachmentFolder::storableName(QStringView fileName)
{
    const QString held = heldCharacters(TextRules::trimmed(fileName));
    if (fits(held))
        return held;
    const qsizetype dot = extensionStart(held);
    return fitted(held.left(dot), held.mid(dot));
}

QString AttachmentFolder::nameForCopy(const QString &fileName) const
{
    const QString trimmed = TextRules::trimmed(fileName);
    const QString name = storableName(trimmed);
    if (name == trimmed)
        return name;
    const qsizetype dot = extensionStart(name);
    QString candidate = name;
    for (int n = 2; taken(m_path + candidate); ++n)
        candidate = fitted(name.left(dot), QStringLiteral(" (%1)").arg(n) + name.mid(dot));
    return candidate;
}

bool AttachmentFolder::copyIn(const QString &source, const QString &name) const
{
    const QString target = fileFor(name);
    if (target.isEmpty())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    if (sameFile(source, target))
        return true;
    CheckedFile out(target);
    if (!out.open())
        return false;
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), BlockSize);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!out.write(QByteArrayView(block.constData(), n)))
            return false;
    }
    return out.commit();
}
