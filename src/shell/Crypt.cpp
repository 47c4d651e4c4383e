/*
 * Turns passwords into Argon2 verifiers through libsodium and checks typed passwords against them.
 * Neither makeVerifier() nor verify() calls normalised(), so callers must give both the password
 * in the same form.
 */
#include "Crypt.h"

#include "TextRules.h"

#include <sodium.h>

#include <QByteArray>

namespace {
void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
}  // namespace

namespace Crypt {

QString normalised(QStringView typed)
{
    return TextRules::trimmed(TextRules::foldAZ(typed));
}

// Each call draws a new salt, so equal passwords give different texts and have to be compared
// through verify().
QString makeVerifier(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("not enough memory to protect the password");
    return QString::fromLatin1(out);
}

bool verify(const QString &verifier, const QString &password)
{
    // An empty verifier or password simply does not match; a malformed verifier throws instead,
    // which keeps damaged data apart from a wrong password.
    if (verifier.isEmpty() || password.isEmpty())
        return false;
    ensureSodium();
    const QByteArray stored = verifier.toLatin1();
    // The library reads a NUL-terminated string of at most STRBYTES bytes.
    if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES) || stored.contains('\0')
        || !stored.startsWith(crypto_pwhash_argon2id_STRPREFIX)
        || crypto_pwhash_argon2id_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_MEMLIMIT_INTERACTIVE)
               < 0)
        throw UnreadableVerifier();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

}  // namespace Crypt
