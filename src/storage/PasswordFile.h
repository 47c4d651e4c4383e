#pragma once

#include <QString>

#include <stdexcept>

// The password file "unins000.dll" of the program folder: an INI file whose
// key "Valore" of section "Accesso" holds the password's verifier as
// upper-case hexadecimal digits. Read afresh from the disk on every check (no
// cache), written whole at once through the checked routine.
class PasswordFile {
public:
    // The stored value cannot be read, or the file cannot be written.
    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static QString fileName() { return QStringLiteral("unins000.dll"); }

    explicit PasswordFile(QString path);

    // Whether the typed text (folded and trimmed here) is the stored password.
    // A missing file, section or key never matches. Throws Failure when the
    // value is not hexadecimal or not a verifier.
    bool accepts(const QString &typed) const;
    // Stores the typed text (folded and trimmed here) as the new password.
    // Throws Failure when the file cannot be written.
    void store(const QString &typed) const;

    // The value of the key as it stands in the file; empty when absent.
    // Throws Failure when the file is there but cannot be read, and when a
    // link, a folder, a pipe, a device or a file of over 64 KiB is in its place.
    QString rawValue() const;

    // The INI text itself: the key's value in a file's content (empty when
    // absent), and the content with the key set to a new value, every other
    // line kept as it was.
    static QString valueIn(const QByteArray &content);
    static QByteArray withValue(const QByteArray &content, const QString &value);

    // Hexadecimal digits of a text of code units 0-255, two upper-case digits each.
    static QString toHex(const QString &text);
    // The inverse; a trailing odd digit is ignored. Throws Failure on a pair
    // that is not two hexadecimal digits.
    static QString fromHex(const QString &digits);

private:
    QString m_path;
};
