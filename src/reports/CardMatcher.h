#pragma once

#include "TScheda.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Which cards a summary list takes, decided on the record bytes without
// unpacking the card.
class CardMatcher {
public:
    struct Criterion {
        TScheda::Field field;
        QString text;  // as typed
    };

    // The search: every criterion whose trimmed text is not empty must occur,
    // untrimmed and with only A-Z folded, in its field's text.
    static CardMatcher search(const QList<Criterion> &criteria);
    // The for-sale list: every card whose flag, trimmed, is not exactly "No".
    static CardMatcher forSale();

    bool matches(const char *record) const;

private:
    struct Folded {
        TScheda::Field field;
        QByteArray text;  // Windows-1252, A-Z folded
    };
    enum class Kind { Search, ForSale };

    Kind m_kind = Kind::Search;
    QList<Folded> m_criteria;
    bool m_unmatchable = false;  // a criterion has a character no card can hold
};
