#pragma once

#include <QColor>
#include <QString>

// What the report layouts share.
namespace ReportLook {
// The author field of every layout names the maker.
inline const QString Author = QStringLiteral("Nummoteca");
inline const QColor RoyalBlue{0x41, 0x69, 0xE1};
}  // namespace ReportLook
