#include "reportcore/TextTally.h"

#include "storage/Cp1252.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

QByteArray foldedBytes(QByteArrayView text)
{
    QByteArray folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = Cp1252::foldCase(text[i]);
    return folded;
}

// The folded bytes of every text that reads as `label` but for case; nothing
// when no text of the code page does. Only the micro sign folds outside the
// code page, so the label's fold is spelt back with it.
std::optional<QByteArray> foldedBytesReadingAs(const QString &label)
{
    const QString folded = label.toCaseFolded();
    QString spelt = folded;
    spelt.replace(QChar(0x03BC), QChar(0x00B5));
    const QByteArray bytes = Cp1252::encode(spelt);
    if (Cp1252::decode(bytes).toCaseFolded() != folded)
        return std::nullopt;
    return foldedBytes(bytes);
}

}  // namespace

void TextTally::add(QByteArrayView text)
{
    // Looking up without a copy: only a new spelling is stored.
    const QByteArray key = QByteArray::fromRawData(text.data(), text.size());
    auto found = m_spellings.find(key);
    if (found == m_spellings.end())
        found = m_spellings.insert(QByteArray(text.data(), text.size()), {0, m_spellings.size()});
    ++found->count;
}

void TextTally::addAll(const TextTally &later)
{
    // In the order `later` first saw them, so that its new spellings follow ours as they would have.
    std::vector<QHash<QByteArray, Spelling>::const_iterator> inOrder;
    inOrder.reserve(size_t(later.m_spellings.size()));
    for (auto s = later.m_spellings.cbegin(); s != later.m_spellings.cend(); ++s)
        inOrder.push_back(s);
    std::sort(inOrder.begin(), inOrder.end(), [](auto a, auto b) { return a->firstSeen < b->firstSeen; });
    for (const auto &s : inOrder) {
        auto found = m_spellings.find(s.key());
        if (found == m_spellings.end())
            found = m_spellings.insert(s.key(), {0, m_spellings.size()});
        found->count += s->count;
    }
}

QList<TextTally::Group> TextTally::groups(int keep, const QString &others, const QString &empty) const
{
    struct Folded {
        qint64 count = 0;
        const QByteArray *label = nullptr;  // the spelling shown: most cards, then first seen
        Spelling labelSpelling;
    };
    // Cards without a text and those whose text reads as `empty` are one
    // group; when no text can, the empty text's key is its own.
    const QByteArray emptyKey = foldedBytesReadingAs(empty).value_or(QByteArray());
    QHash<QByteArray, Folded> folded;
    for (auto s = m_spellings.cbegin(); s != m_spellings.cend(); ++s) {
        Folded &f = folded[s.key().isEmpty() ? emptyKey : foldedBytes(s.key())];
        f.count += s->count;
        const Spelling &l = f.labelSpelling;
        if (!f.label || s->count > l.count || (s->count == l.count && s->firstSeen < l.firstSeen)) {
            f.label = &s.key();
            f.labelSpelling = *s;
        }
    }

    QList<Group> result;
    result.reserve(folded.size());
    for (const Folded &f : std::as_const(folded))
        result.append({f.label->isEmpty() ? empty : Cp1252::decode(*f.label), f.count});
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
