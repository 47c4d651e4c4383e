#pragma once

#include <QString>

class ExportModel;

// The grid as an Excel workbook (.xlsx): one worksheet with the export file's
// header row and one row per grid row, every cell stored as text, so that no
// spreadsheet program reads "1.250,00" as a number, drops the leading zeros
// of "007" or computes "=1+1".
namespace XlsxExportFile {
// Replaces the file; false when the workbook could not be made or the file
// not written, and an earlier file then stays as it was.
bool write(const QString &path, const ExportModel &grid);
}  // namespace XlsxExportFile
