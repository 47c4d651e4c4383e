#pragma once

#include <QByteArray>

#include <optional>

class CardOnScreen;

// The recall of a listed card into the editor, shared by every list: each
// card whose summary line equals `line` is loaded in file order, the last one
// winning; with `number`, only that card of them. `deliver` false only scans
// (a caller that may not hand cards back). Failures end it silently.
namespace CardRecall {
void recall(CardOnScreen &editor, const std::optional<QByteArray> &line, bool deliver,
            std::optional<qint64> number = std::nullopt);
}  // namespace CardRecall
