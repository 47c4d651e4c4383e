/*
 * Keeps the password as a verifier, written in hexadecimal under one key of an INI file. store()
 * normalises the typed text, has Crypt make a verifier and writes its hex form; accepts() reads
 * that back, decodes it and lets Crypt compare. Both normalise the typed text the same way, and
 * must go on doing so, or a stored password would stop matching.
 */
#include "PasswordFile.h"

#include "Crypt.h"
#include "TextRules.h"

#include <QSettings>

#include <algorithm>

namespace {
const QString kSection = QStringLiteral("Accesso");
const QString kKey = QStringLiteral("Valore");

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

QString settingsKey()
{
    return kSection + QLatin1Char('/') + kKey;
}
}  // namespace

PasswordFile::PasswordFile(QString path) : m_path(std::move(path)) {}

QString PasswordFile::rawValue() const
{
    const QSettings ini(m_path, QSettings::IniFormat);
    const QVariant value = ini.value(settingsKey());
    // An unquoted comma makes QSettings read a list; keep the text as written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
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
    QSettings ini(m_path, QSettings::IniFormat);
    ini.setValue(settingsKey(), value);
    // setValue() alone may leave the change in memory; sync() writes it out, so that status() can
    // tell of a failed write.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw Failure("the password file cannot be written");
}

QString PasswordFile::toHex(const QString &text)
{
    return QString::fromLatin1(text.toLatin1().toHex().toUpper());
}

QString PasswordFile::fromHex(const QString &digits)
{
    // An odd last digit is dropped before the check: "4A7" becomes "4A", which decodes to "J". An
    // empty text passes and gives an empty result.
    const QString pairs = digits.left(digits.size() - digits.size() % 2);
    // QByteArray::fromHex skips what is not a digit; a stored value must not.
    if (!std::all_of(pairs.begin(), pairs.end(), isHexDigit))
        throw Failure("the stored password is not hexadecimal");
    return QString::fromLatin1(QByteArray::fromHex(pairs.toLatin1()));
}
