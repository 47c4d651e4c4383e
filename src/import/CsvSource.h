#pragma once

#include <QByteArray>
#include <QString>

// A spreadsheet saved as text, read whole: its bytes (without a byte-order
// mark), the encoding they are in and the delimiter that splits them best.
class CsvSource {
public:
    enum class Encoding { Utf8, Utf8Bom, Windows1252 };
    enum class Failure { None, Unreadable, Empty, NotText, TooLarge };

    // Files larger than this are refused rather than read into memory.
    static constexpr qint64 MaxBytes = qint64(256) << 20;
    static constexpr char Delimiters[] = {',', ';', '\t'};

    CsvSource() = default;
    // Builds a source from bytes already in memory (a file's whole content).
    explicit CsvSource(const QByteArray &content);

    // Reads the file; failure() tells why it could not be used.
    static CsvSource load(const QString &path);

    Failure failure() const { return m_failure; }
    bool isValid() const { return m_failure == Failure::None; }
    Encoding encoding() const { return m_encoding; }
    // The encoding as the window names it.
    QString encodingName() const;
    const QByteArray &bytes() const { return m_bytes; }
    QString decode(const char *data, qsizetype size) const;

    // The delimiter that gives the first lines the most consistent number of
    // columns outside quotes; a comma when none splits them.
    char detectDelimiter() const;

private:
    static CsvSource failed(Failure why);

    QByteArray m_bytes;
    Encoding m_encoding = Encoding::Utf8;
    Failure m_failure = Failure::Empty;
};
