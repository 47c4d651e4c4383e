#include "PasswordFile.h"

#include "Crypt.h"
#include "TextRules.h"

#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Accesso");
const QString kKey = QStringLiteral("Valore");

int hexDigit(QChar c)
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
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw Failure("the password file cannot be written");
}

QString PasswordFile::toHex(const QString &text)
{
    QString digits;
    digits.reserve(text.size() * 2);
    for (QChar c : text)
        digits += QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return digits;
}

QString PasswordFile::fromHex(const QString &digits)
{
    QString text;
    const qsizetype pairs = digits.size() / 2;
    text.reserve(pairs);
    for (qsizetype i = 0; i < pairs; ++i) {
        const int high = hexDigit(digits[2 * i]);
        const int low = hexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            throw Failure("the stored password is not hexadecimal");
        text += QChar(char16_t(high * 16 + low));
    }
    return text;
}
