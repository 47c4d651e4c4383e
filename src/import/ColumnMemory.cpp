/*
 * Remembers which fields were chosen for a set of headers in a JSON file, newest choice first.
 * Headers are stored as ColumnMatcher keys and fields by name. No entries are held in memory:
 * recall() and remember() both start from read(), and remember() then writes the whole list back.
 */
#include "import/ColumnMemory.h"

#include "import/ColumnMatcher.h"
#include "storage/CheckedFile.h"
#include "storage/RegularFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace {
// Larger than any file this program writes: anything bigger was put there by hand.
constexpr qint64 MaxBytes = 1 << 20;

// Fields are kept by name, so that the file reads the same whatever their order.
QString fieldName(int field)
{
    // Ignored is -1 and must not index the table. It is written as an empty name, so the column
    // keeps its place in the list.
    return field >= 0 && field < ColumnMatcher::ImportableFields ? QString::fromLatin1(TScheda::Fields[field].name)
                                                                 : QString();
}

// The name must match exactly, case included; an unknown one leaves just its own column ignored.
int fieldNamed(const QString &name)
{
    for (int f = 0; f < ColumnMatcher::ImportableFields; ++f) {
        if (name == QLatin1String(TScheda::Fields[f].name))
            return f;
    }
    return ColumnMatcher::Ignored;
}
}  // namespace

// The two parts are joined as they stand, so programFolder has to end with a separator.
ColumnMemory::ColumnMemory(const QString &programFolder) : m_path(programFolder + QLatin1String(FileName))
{}

// Order is kept and blank headers stay as empty keys, so the same headers in another order form a
// different set.
QStringList ColumnMemory::keys(const QStringList &headers)
{
    QStringList k;
    for (const QString &header : headers)
        k.append(ColumnMatcher::key(header));
    return k;
}

QList<ColumnMemory::Entry> ColumnMemory::read() const
{
    QFile file(m_path);
    if (!RegularFile::open(file, QIODevice::ReadOnly) || file.size() > MaxBytes)
        return {};
    // Content that is not JSON, or lacks the expected array, comes out as an empty array, and so
    // as nothing remembered.
    const QJsonArray sets = QJsonDocument::fromJson(file.read(MaxBytes)).object().value(u"columns").toArray();
    QList<Entry> entries;
    for (const QJsonValue &set : sets) {
        const QJsonObject o = set.toObject();
        Entry entry;
        for (const QJsonValue &h : o.value(u"headers").toArray())
            entry.headers.append(h.toString());
        QList<bool> taken(ColumnMatcher::ImportableFields, false);
        for (const QJsonValue &f : o.value(u"fields").toArray()) {
            // A file edited by hand may name a field twice: it fills one column.
            int field = fieldNamed(f.toString());
            // exchange() returns the old mark while setting it: false for a field's first use,
            // true for a repeat. Ignored is tested first because it cannot be an index.
            if (field != ColumnMatcher::Ignored && std::exchange(taken[field], true))
                field = ColumnMatcher::Ignored;
            entry.fields.append(field);
        }
        // recall() promises one field per header, so an entry whose two lists differ in length is
        // dropped.
        if (!entry.headers.isEmpty() && entry.headers.size() == entry.fields.size())
            entries.append(entry);
    }
    return entries;
}

std::optional<QList<int>> ColumnMemory::recall(const QStringList &headers) const
{
    const QStringList wanted = keys(headers);
    for (const Entry &entry : read()) {
        if (entry.headers == wanted)
            return entry.fields;
    }
    return std::nullopt;
}

bool ColumnMemory::remember(const QStringList &headers, const QList<int> &fields) const
{
    Entry chosen{keys(headers), fields};
    // Columns without a choice are filled with Ignored and surplus ones cut; otherwise read()
    // would reject the entry.
    chosen.fields.resize(chosen.headers.size(), ColumnMatcher::Ignored);
    QList<Entry> entries = read();
    // Removing the old entry before prepending keeps one per header set and moves it to the front.
    // Recalling alone does not move it.
    entries.removeIf([&](const Entry &e) { return e.headers == chosen.headers; });
    entries.prepend(chosen);
    // The smaller size is taken because resizing 3 entries to 50 would add empty ones; 51 entries
    // lose the last, which is the oldest.
    entries.resize(std::min<qsizetype>(entries.size(), Kept));

    QJsonArray sets;
    for (const Entry &entry : std::as_const(entries)) {
        QJsonArray names;
        for (const int field : entry.fields)
            names.append(fieldName(field));
        sets.append(QJsonObject{{QStringLiteral("headers"), QJsonArray::fromStringList(entry.headers)},
                                {QStringLiteral("fields"), names}});
    }
    return CheckedFile::replace(m_path, QJsonDocument(QJsonObject{{QStringLiteral("columns"), sets}}).toJson());
}
