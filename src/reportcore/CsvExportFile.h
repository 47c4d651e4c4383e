#pragma once

#include <QString>

class ExportModel;

// The grid as comma-separated values (RFC 4180) in UTF-8 with a byte-order
// mark: the header row with the export file's captions, then one line per
// grid row, CR LF after each line.
namespace CsvExportFile {
// Replaces the file; false when it could not be created or written, and an
// earlier file then stays as it was.
bool write(const QString &path, const ExportModel &grid);
}  // namespace CsvExportFile
