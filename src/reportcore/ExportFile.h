#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class ExportModel;

// The spreadsheet export: an HTML table with a block of spreadsheet settings,
// on one line, in Windows-1252.
namespace ExportFile {
inline constexpr char FileName[] = "Archivio_Banconote.xls";

// Writes the header row and one row per grid row, replacing the file.
// False when the file could not be created or written; an earlier file then
// stays as it was.
bool write(const QString &path, const ExportModel &grid);

// The same bytes handed to `sink` in pieces, in order; false as soon as the
// sink refuses a piece.
using Sink = std::function<bool(QByteArrayView)>;
bool writeTo(const Sink &sink, const ExportModel &grid);
}  // namespace ExportFile
