#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

class CliOutput;

// Records for scripts, in the format that --format names: tab-separated
// values (a first line of field names, then one record a line) or a JSON
// array of objects named by field. Neither can drive a terminal: every
// control character comes out escaped.
class RecordOutput {
public:
    enum class Format { Text, Tsv, Json };

    // The names --format takes for the listing commands, the first the default.
    static QStringList formatNames();
    // The format of a name formatNames() holds.
    static Format format(const QString &name);

    // Writes the line of field names of a TSV at once.
    RecordOutput(CliOutput &out, Format format, QStringList fields);

    // One record: a string or a number for each field, in their order.
    void add(const QList<QJsonValue> &values);
    // Writes what is still held (the whole JSON array); false when any write failed.
    bool finish();

    // A field of a TSV line: tab, line feed, carriage return and backslash as
    // \t, \n, \r and \\; other control characters as \xNN (\x1b for ESC).
    static QString tsvField(const QString &text);
    // The JSON text with DEL and the C1 controls, which a JSON writer leaves as
    // they are, written as \u escapes too.
    static QByteArray withoutRawControls(const QByteArray &json);

private:
    void tsvLine(const QStringList &fields);

    CliOutput &m_out;
    Format m_format;
    QStringList m_fields;
    QJsonArray m_records;
    bool m_failed = false;
};
