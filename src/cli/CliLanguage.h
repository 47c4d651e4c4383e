#pragma once

#include <QString>

// The language of the companion's own texts (help, messages, the check
// report): Italian when the first of LC_ALL, LC_MESSAGES and LANG that is set
// begins with "it", English otherwise. The archives' own words (field
// captions, summary lines) stay Italian.
namespace CliLanguage {
bool italian();

// A text given in both languages, UTF-8.
struct Text {
    const char *it;
    const char *en;
    QString text() const { return QString::fromUtf8(italian() ? it : en); }
};

inline QString text(const char *it, const char *en)
{
    return Text{it, en}.text();
}
}  // namespace CliLanguage
