#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

// The estimated value as text: read with a decimal comma, rounded to cents
// and shown with exactly two decimals.
namespace ValueText {
// Rounds half up on the double's exact value: v * 10^digits + 0.5 is worked
// out in extended precision, where the product of a double by 100 is exact.
// The whole part is taken with floor, not truncation, so that negative values
// round like positive ones (-5.5 stays -5.50 instead of becoming -5.49).
double RoundTo(double v, int digits);

// Optional blanks, optional sign, digits, optional decimal point and digits,
// optional exponent, optional blanks. A lone decimal point reads as 0.
std::optional<double> toNumber(QStringView text, QChar decimalPoint);

// What the field shows after the user leaves it: "0,00" for anything that is
// not a number.
QString normalised(QStringView text, QChar decimalPoint);
}  // namespace ValueText
