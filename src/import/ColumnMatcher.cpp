#include "import/ColumnMatcher.h"

#include "reportcore/ExportModel.h"

ColumnMatcher::ColumnMatcher()
{
    for (int f = 0; f < ImportableFields; ++f) {
        addName(QString::fromLatin1(TScheda::Fields[f].name), TScheda::Field(f));
        addName(TScheda::caption(TScheda::Field(f)), TScheda::Field(f));
    }
    // The export's column titles, so that this program's own export reads back.
    for (int c = 1; c < ExportModel::ColumnCount; ++c)
        addName(QString::fromUtf8(ExportModel::Columns[c].header), TScheda::Field(c - 1));
}

void ColumnMatcher::addName(const QString &header, TScheda::Field field)
{
    const QString k = key(header);
    if (!k.isEmpty())
        m_fields.insert(k, field);
}

int ColumnMatcher::fieldFor(const QString &header) const
{
    return m_fields.value(key(header), Ignored);
}

QList<int> ColumnMatcher::match(const QStringList &headers) const
{
    QList<int> fields;
    QList<bool> taken(ImportableFields, false);
    for (const QString &header : headers) {
        int field = fieldFor(header);
        if (field != Ignored) {
            if (taken[field])
                field = Ignored;
            else
                taken[field] = true;
        }
        fields.append(field);
    }
    return fields;
}

QString ColumnMatcher::label(TScheda::Field field)
{
    const QString caption = TScheda::caption(field);
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    return colon < 0 ? caption : caption.left(colon);
}

QString ColumnMatcher::key(const QString &header)
{
    const QString decomposed = header.normalized(QString::NormalizationForm_D);
    QString k;
    k.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isLetterOrNumber())
            k.append(c.toCaseFolded());
    }
    return k;
}
