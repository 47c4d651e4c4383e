#pragma once

#include "storage/TScheda.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// Which cards a summary list takes, decided on the record bytes without
// unpacking the card.
class CardMatcher {
public:
    // The fields the search can match, in the order the search window shows them.
    static constexpr std::array<TScheda::Field, 10> SearchFields{
        TScheda::Denominazione, TScheda::Tipologia, TScheda::Paese, TScheda::Serie,       TScheda::Fronte,
        TScheda::Anno,          TScheda::Catalogo,  TScheda::Retro, TScheda::Provenienza, TScheda::Note};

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
