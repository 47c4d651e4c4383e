/*
 * Decides on raw record bytes whether a card belongs to a list. search() encodes and folds the
 * typed texts once, so that matches() only has to fold the card's side, while forSale() sets a
 * kind that makes matches() look at the flag alone.
 */
#include "reportcore/CardMatcher.h"

#include "storage/Cp1252.h"
#include "storage/TextRules.h"

#include <QVarLengthArray>

#include <string_view>

namespace {

bool containsFolded(QByteArrayView field, const QByteArray &foldedNeedle)
{
    // A field shorter than the needle cannot contain it, so it is refused before the copy is made.
    if (field.size() < foldedNeedle.size())
        return false;
    QVarLengthArray<char, 256> folded(field.size());
    for (qsizetype i = 0; i < field.size(); ++i)
        folded[i] = TextRules::foldAZ(field[i]);
    return std::string_view(folded.constData(), size_t(folded.size()))
               .find(std::string_view(foldedNeedle.constData(), size_t(foldedNeedle.size())))
           != std::string_view::npos;
}

}  // namespace

CardMatcher CardMatcher::search(const QList<Criterion> &criteria)
{
    CardMatcher m;
    for (const Criterion &c : criteria) {
        if (TextRules::trimmed(c.text).isEmpty())
            continue;
        QByteArray bytes = Cp1252::encode(c.text);
        // A character outside the code page was replaced on encoding; cards
        // hold only code-page characters, so the criterion can never occur.
        if (Cp1252::decode(bytes) != c.text)
            m.m_unmatchable = true;
        for (char &b : bytes)
            b = TextRules::foldAZ(b);
        m.m_criteria.append({c.field, bytes});
    }
    return m;
}

CardMatcher CardMatcher::forSale()
{
    CardMatcher m;
    m.m_kind = Kind::ForSale;
    return m;
}

bool CardMatcher::matches(const char *record) const
{
    if (m_kind == Kind::ForSale)
        return TScheda::fieldBytes(record, TScheda::InVendita) != QByteArrayView("No");
    if (m_unmatchable)
        return false;
    // All criteria must occur, and the first one missing ends the check. With no criteria left,
    // the loop does nothing and every card matches.
    for (const Folded &c : m_criteria) {
        if (!containsFolded(TScheda::fieldBytes(record, c.field), c.text))
            return false;
    }
    return true;
}
