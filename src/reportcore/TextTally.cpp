#include "reportcore/TextTally.h"

#include "storage/Cp1252.h"

#include <algorithm>

void TextTally::add(QByteArrayView text)
{
    // Looking up without a copy: only a new spelling is stored.
    const QByteArray key = QByteArray::fromRawData(text.data(), text.size());
    auto found = m_spellings.find(key);
    if (found == m_spellings.end())
        found = m_spellings.insert(QByteArray(text.data(), text.size()), {0, m_spellings.size()});
    ++found->count;
}

QList<TextTally::Group> TextTally::groups(int keep, const QString &others, const QString &empty) const
{
    struct Folded {
        Group group;
        qint64 labelCount = 0;  // cards of the spelling shown
        qint64 labelSeen = 0;
    };
    QHash<QString, Folded> folded;
    for (auto s = m_spellings.cbegin(); s != m_spellings.cend(); ++s) {
        const QString spelling = s.key().isEmpty() ? empty : Cp1252::decode(s.key());
        // A text typed as the empty group's label means the same.
        Folded &f = folded[spelling.toCaseFolded()];
        f.group.count += s->count;
        const bool shownBefore = f.labelCount > s->count || (f.labelCount == s->count && f.labelSeen < s->firstSeen);
        if (f.group.label.isNull() || !shownBefore) {
            f.group.label = spelling;
            f.labelCount = s->count;
            f.labelSeen = s->firstSeen;
        }
    }

    QList<Group> result;
    result.reserve(folded.size());
    for (const Folded &f : std::as_const(folded))
        result.append(f.group);
    std::sort(result.begin(), result.end(), [](const Group &a, const Group &b) {
        if (a.count != b.count)
            return a.count > b.count;
        const int byLabel = a.label.compare(b.label, Qt::CaseInsensitive);
        return byLabel != 0 ? byLabel < 0 : a.label < b.label;
    });
    if (result.size() > keep) {
        Group rest{others, 0};
        for (qsizetype i = keep; i < result.size(); ++i)
            rest.count += result[i].count;
        result.resize(keep);
        result.append(rest);
    }
    return result;
}
