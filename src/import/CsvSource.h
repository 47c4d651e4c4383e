#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// A spreadsheet saved as text, read whole: its bytes (without a byte-order
// mark), the encoding they are in and the delimiter that splits them best.
class CsvSource {
public:
    enum class Encoding { Utf8, Utf8Bom, Windows1252 };
    enum class Failure { None, Unreadable, Empty, NotText, TooLarge, Stopped };
    // Told the bytes read so far and the file's size; false stops the reading.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Files larger than this are refused rather than read into memory.
    static constexpr qint64 MaxBytes = qint64(256) << 20;
    static constexpr char Delimiters[] = {',', ';', '\t'};

    CsvSource() = default;
    // Builds a source from bytes already in memory (a file's whole content).
    explicit CsvSource(const QByteArray &content);

    // Reads the file; failure() tells why it could not be used.
    static CsvSource load(const QString &path, const Progress &progress = {});

    Failure failure() const { return m_failure; }
    bool isValid() const { return m_failure == Failure::None; }
    Encoding encoding() const { return m_encoding; }
    // What the bytes looked like before anyone chose otherwise.
    Encoding detectedEncoding() const { return m_detected; }
    // The user's choice: UTF-8 (with the mark if the file had one) or Windows-1252.
    void setEncoding(Encoding encoding);
    // The encoding as the window names it.
    QString encodingName() const { return name(m_encoding); }
    static QString name(Encoding encoding);
    const QByteArray &bytes() const { return m_bytes; }
    QString decode(const char *data, qsizetype size) const;

    // The delimiter that gives the first lines the most consistent number of
    // columns outside quotes; a comma when none splits them.
    char detectDelimiter() const;

private:
    static CsvSource failed(Failure why);

    QByteArray m_bytes;
    Encoding m_encoding = Encoding::Utf8;
    Encoding m_detected = Encoding::Utf8;
    Failure m_failure = Failure::Empty;
};
