#pragma once

#include <QString>
#include <QStringView>

#include <stdexcept>

// The password is never kept in a reversible form: the file holds an Argon2id
// verifier, so reading the file does not give the password away.
namespace Crypt {

// Raised when a stored value is not a verifier this program can check.
class UnreadableVerifier : public std::runtime_error {
public:
    UnreadableVerifier() : std::runtime_error("unreadable password verifier") {}
};

// The form in which a password is stored and compared: a-z folded to A-Z, then trimmed.
QString normalised(QStringView typed);

// A fresh verifier (random salt) of an already normalised password.
QString makeVerifier(const QString &password);

// Whether the verifier was made from this normalised password. An empty
// verifier or an empty password never match; a verifier of another form, or
// one whose cost exceeds what makeVerifier writes, raises UnreadableVerifier.
bool verify(const QString &verifier, const QString &password);

}  // namespace Crypt
