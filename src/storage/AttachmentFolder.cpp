#include "AttachmentFolder.h"

#include "CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 BlockSize = 1 << 20;

bool hasDrive(QStringView name)
{
    return name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter();
}

bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}
}  // namespace

AttachmentFolder::AttachmentFolder(const QString &programFolder)
    : m_path(programFolder + QStringLiteral("Documenti_Allegati/"))
{
}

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
