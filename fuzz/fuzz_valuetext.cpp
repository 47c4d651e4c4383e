// The estimated value: any text normalises to an amount with two decimals,
// texts that are no number give "0,00", and whole numbers and amounts already
// in cents come back as they were written.

#include "FuzzReference.h"
#include "storage/ValueText.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>

namespace {
using namespace FuzzReference;

// The written form of a whole number of cents, without leading zeros.
QString cents(const QString &sign, QString whole, const QString &decimals)
{
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const bool zero = whole == QLatin1String("0") && decimals == QLatin1String("00");
    return (sign == QLatin1String("-") && !zero ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',')
           + decimals;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QRegularExpression number(QStringLiteral("^ *([+-]?)(\\d*)(?:(,)(\\d*))?(?:[eE][+-]?\\d+)? *\\z"));
    static const QRegularExpression plain(QStringLiteral("^ *([+-]?)(\\d{1,13})(?:,(\\d\\d))? *\\z"));
    static const QRegularExpression amount(QStringLiteral("^-?\\d+,\\d\\d\\z"));

    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(qMin<size_t>(size, 64)));
    const QString shown = ValueText::normalised(text, QLatin1Char(','));
    check(amount.match(shown).hasMatch(), "always an amount with two decimals");
    check(ValueText::normalised(shown, QLatin1Char(',')) == shown, "normalising twice changes nothing");

    const QRegularExpressionMatch form = number.match(text);
    const bool hasDigitOrComma = form.hasMatch() && (!form.captured(2).isEmpty() || form.capturedLength(3) > 0);
    if (trimmed(text).isEmpty() || !hasDigitOrComma) {
        check(shown == QLatin1String("0,00"), "no number gives 0,00");
        return 0;
    }
    if (const QRegularExpressionMatch whole = plain.match(text); whole.hasMatch()) {
        const QString decimals = whole.capturedLength(3) ? whole.captured(3) : QStringLiteral("00");
        check(shown == cents(whole.captured(1), whole.captured(2), decimals), "whole number or cents kept");
        return 0;
    }
    // Any other number lands within half a cent of its value, or on 0,00 when it overflows.
    QString dotted = text.trimmed();
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    if (dotted.startsWith(QLatin1Char('.')) || dotted.startsWith(QLatin1String("-."))
        || dotted.startsWith(QLatin1String("+.")))
        dotted.insert(dotted.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    bool ok = false;
    const double value = dotted.toDouble(&ok);
    if (ok && std::isfinite(value) && std::fabs(value) < 1e12) {
        QString back = shown;
        back.replace(QLatin1Char(','), QLatin1Char('.'));
        check(std::fabs(back.toDouble() - value) <= 0.005 + 1e-14 * std::fabs(value), "within half a cent");
    }
    return 0;
}
