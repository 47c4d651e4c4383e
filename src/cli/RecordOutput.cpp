/*
 * Turns records into tab-separated lines or a JSON array and passes the bytes to a CliOutput. TSV
 * lines go out as records are added, while JSON records gather in m_records until finish() writes
 * them as one array, so JSON output needs that final call. A failed write is remembered in
 * m_failed and reported by finish().
 */
#include "cli/RecordOutput.h"

#include "cli/CliOutput.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The order matters: format() compares by position, and the first name is its fallback.
const QStringList Names{QStringLiteral("text"), QStringLiteral("tsv"), QStringLiteral("json")};

QString hexEscape(char16_t code)
{
    // Two hex digits, padded with a zero: code 7 becomes \x07.
    return QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
}

}  // namespace

QStringList RecordOutput::formatNames()
{
    return Names;
}

RecordOutput::Format RecordOutput::format(const QString &name)
{
    if (name == Names[1])
        return Format::Tsv;
    // An unknown name falls back to Text without an error.
    return name == Names[2] ? Format::Json : Format::Text;
}

RecordOutput::RecordOutput(CliOutput &out, Format format, QStringList fields)
    : m_out(out), m_format(format), m_fields(std::move(fields))
{
    if (m_format == Format::Tsv)
        tsvLine(m_fields);
}

void RecordOutput::add(const QList<QJsonValue> &values)
{
    if (m_format == Format::Json) {
        QJsonObject record;
        // Goes by the field names: a missing value becomes null, and surplus values are dropped.
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            record.insert(m_fields[i], values.value(i));
        m_records.append(record);
        return;
    }
    QStringList fields;
    // Numbers lose their fraction (12.7 gives 12); a value that is neither number nor string gives
    // an empty field.
    for (const QJsonValue &value : values)
        fields << (value.isDouble() ? QString::number(qint64(value.toDouble())) : value.toString());
    tsvLine(fields);
}

bool RecordOutput::finish()
{
    if (m_format == Format::Json)
        m_failed = !m_out.write(withoutRawControls(QJsonDocument(m_records).toJson(QJsonDocument::Compact)))
                   || !m_out.write("\n") || m_failed;
    // m_out.finish() stands first so that it runs even after a failed write.
    return m_out.finish() && !m_failed;
}

void RecordOutput::tsvLine(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i)
        line += (i > 0 ? QStringLiteral("\t") : QString()) + tsvField(fields[i]);
    // m_failed comes last, so an earlier failure is kept but does not stop this line from being
    // tried.
    m_failed = !m_out.write(line.toUtf8()) || !m_out.write("\n") || m_failed;
}

QString RecordOutput::tsvField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        // The backslash is escaped too, so a typed \t stays distinct from a real tab.
        case u'\\': out += QStringLiteral("\\\\"); break;
        default: out += u < 0x20 || (u >= 0x7F && u <= 0x9F) ? hexEscape(u) : QString(c);
        }
    }
    return out;
}

QByteArray RecordOutput::withoutRawControls(const QByteArray &json)
{
    QByteArray out;
    out.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        const auto b = quint8(json[i]);
        // In UTF-8 a C1 control is 0xC2 and a byte 0x80-0x9F, and 0xC2 always begins a character.
        const auto next = i + 1 < json.size() ? quint8(json[i + 1]) : 0;
        if (b == 0x7F) {
            out += "\\u007f";
        } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += QStringLiteral("\\u%1").arg(uint(next), 4, 16, QLatin1Char('0')).toLatin1();
            ++i;
        } else {
            out += char(b);
        }
    }
    return out;
}
