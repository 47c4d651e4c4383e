/*
 * Turns palette colours into style sheet text. A sheet refers to a colour as @Name; styleSheet()
 * looks the name up in a table, writes the css() form in its place and copies the text in between
 * unchanged.
 */
#include "ui/Palette.h"

#include <QColor>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace Palette {
namespace {
struct Named {
    const char *name;
    QRgb colour;
};

// A colour works as @Name only when listed here, and the match is case-sensitive.
constexpr Named Colours[] = {
    {"DarkSlate", DarkSlate},     {"Crimson", Crimson},         {"SteelBlue", SteelBlue}, {"SkyBlue", SkyBlue},
    {"AliceBlue", AliceBlue},     {"Yellow", Yellow},           {"DeepBlue", DeepBlue},   {"MidBlue", MidBlue},
    {"PaleBlue", PaleBlue},       {"IceBlue", IceBlue},         {"LineBlue", LineBlue},   {"ButtonShade", ButtonShade},
    {"HoverFill", HoverFill},     {"PressedFill", PressedFill}, {"MutedText", MutedText}, {"MutedFill", MutedFill},
    {"MutedBorder", MutedBorder},
};
}  // namespace

QString css(QRgb colour)
{
    // HexRgb leaves out the alpha: 0xFFFFA500 gives "#ffa500", and a translucent colour would come
    // out opaque.
    return QColor::fromRgba(colour).name(QColor::HexRgb);
}

QString styleSheet(const char *sheet)
{
    static const QRegularExpression reference(QStringLiteral("@([A-Za-z]+)"));
    const QString text = QString::fromLatin1(sheet);
    QString written;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : reference.globalMatch(text)) {
        const auto named = std::find_if(std::begin(Colours), std::end(Colours),
                                        [&](const Named &c) { return match.capturedView(1) == QLatin1String(c.name); });
        // An unknown name is a slip in the program's own text: a debug build stops on it.
        Q_ASSERT_X(named != std::end(Colours), "Palette::styleSheet", qPrintable(match.captured()));
        // `from` stays where it was, so in a release build the unknown reference is copied as
        // written along with the text that follows.
        if (named == std::end(Colours))
            continue;
        written += QStringView(text).mid(from, match.capturedStart() - from);
        written += css(named->colour);
        from = match.capturedEnd();
    }
    written += QStringView(text).mid(from);
    return written;
}
}  // namespace Palette
