#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

// Counts the cards by the text of one field. Texts that differ only in case
// ("Italia", "ITALIA") are one group, shown as the spelling most cards use
// (the first seen among equals).
class TextTally {
public:
    struct Group {
        QString label;
        qint64 count = 0;
        bool operator==(const Group &) const = default;
    };

    // One card's field as Windows-1252 bytes, already trimmed.
    void add(QByteArrayView text);
    // Counts the cards of `later` as if they had been added here after the
    // cards counted so far: a scan in parts gives the groups of a scan in one.
    void addAll(const TextTally &later);

    // The groups, most cards first (equal counts by label); when there are
    // more than `keep`, the rest are summed into one group `others` at the end.
    // Cards with an empty text form the group `empty`, together with those
    // whose text spells it out.
    QList<Group> groups(int keep, const QString &others, const QString &empty) const;

private:
    struct Spelling {
        qint64 count = 0;
        qint64 firstSeen = 0;
    };
    // Exact spellings: few distinct texts for many cards, so the folding
    // into groups is left to the end.
    QHash<QByteArray, Spelling> m_spellings;
};
