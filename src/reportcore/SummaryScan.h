#pragma once

#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CardMatcher;
class SummaryLines;

// The full scans behind the summary lists: each opens the archive (the windows
// as they always do, creating a missing file; a reader that must not write,
// read-only), reads every card in large sequential blocks and closes it.
// An archive-access failure is thrown as ArchiveAccessError.
namespace SummaryScan {
// Appends the summary line of every card the matcher takes, in file order;
// on a failure the lines added so far stay in `lines`. With `numbers`, the
// card number of each line added goes there too, in the same order.
void collect(const QString &archivePath, const CardMatcher &matcher, SummaryLines &lines,
             ArchiveOpening opening = ArchiveOpening::OrCreate, std::vector<qint64> *numbers = nullptr);

// Hands every card whose summary line, trimmed, equals `line` trimmed to
// `deliver` with its card number, to the end of the file, so the last such card
// is delivered last. Without a line nothing is read (the archive is still opened).
using Delivery = std::function<void(const TScheda &card, qint64 number)>;
void recall(const QString &archivePath, const std::optional<QByteArray> &line, const Delivery &deliver);
}  // namespace SummaryScan
