/*
 * Turns a typed password into a stored Argon2id verifier and checks later entries against it,
 * using libsodium. Callers pass text through normalised() before both makeVerifier() and verify(),
 * since neither folds nor trims by itself. verify() vets the stored text for form and cost before
 * the costly hash runs, and throws instead of returning false when the text is unfit.
 */
#include "storage/Crypt.h"

#include "storage/TextRules.h"

#include <sodium.h>

#include <QByteArray>
#include <QList>

namespace {
void ensureSodium()
{
    // Runs once, on first use; a failure is remembered, so later calls throw too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Whether the cost written in a verifier ("$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$...")
// is at most what this program writes: a crafted file could otherwise demand
// gigabytes of memory or a check that never ends.
bool withinWrittenCost(const QByteArray &verifier)
{
    // The leading '$' makes the first part empty, so a well-formed verifier has six parts, with
    // the costs at index 3.
    const QList<QByteArray> parts = verifier.split('$');
    if (parts.size() != 6)
        return false;
    const QList<QByteArray> costs = parts[3].split(',');
    if (costs.size() != 3 || !costs[0].startsWith("m=") || !costs[1].startsWith("t=") || !costs[2].startsWith("p="))
        return false;
    bool okM = false, okT = false, okP = false;
    const qulonglong kib = costs[0].mid(2).toULongLong(&okM);
    const qulonglong passes = costs[1].mid(2).toULongLong(&okT);
    const qulonglong lanes = costs[2].mid(2).toULongLong(&okP);
    // The library's limit is in bytes and the verifier's in KiB, hence the division: 64 MiB
    // becomes 65536.
    return okM && okT && okP && kib <= crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024
           && passes <= crypto_pwhash_OPSLIMIT_INTERACTIVE && lanes == 1;
}
}  // namespace

namespace Crypt {

QString normalised(QStringView typed)
{
    return TextRules::trimmed(TextRules::foldAZ(typed));
}

QString makeVerifier(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("not enough memory to protect the password");
    // The result is NUL-terminated ASCII, so Latin-1 carries it unchanged, here and back in
    // verify().
    return QString::fromLatin1(out);
}

bool verify(const QString &verifier, const QString &password)
{
    if (verifier.isEmpty() || password.isEmpty())
        return false;
    ensureSodium();
    // The length and NUL tests come first because the library calls take a bare pointer. The
    // rehash query gives -1 for text it cannot parse and 1 for a valid verifier of another cost,
    // so a cheaper one is still accepted.
    const QByteArray stored = verifier.toLatin1();
    // The library reads a NUL-terminated string of at most STRBYTES bytes.
    if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES) || stored.contains('\0')
        || !stored.startsWith(crypto_pwhash_argon2id_STRPREFIX)
        || crypto_pwhash_argon2id_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_MEMLIMIT_INTERACTIVE)
               < 0
        || !withinWrittenCost(stored))
        throw UnreadableVerifier();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

}  // namespace Crypt
