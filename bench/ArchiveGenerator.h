#pragma once

#include "storage/TScheda.h"

#include <QString>
#include <QtGlobal>

// Deterministic archives of realistic Italian cards for benchmarks: the same
// seed and card number always give the same card, on every platform.
namespace ArchiveGenerator {
// Card `number` (1-based) of the archive generated from `seed`; every field is
// filled, about a third of the cards are for sale.
TScheda card(quint32 seed, int number);
// Writes an archive file of `cards` cards (replacing the file), as card(seed, 1..cards).
// Returns false when the file cannot be written.
bool generateArchive(const QString &path, int cards, quint32 seed);
}  // namespace ArchiveGenerator
