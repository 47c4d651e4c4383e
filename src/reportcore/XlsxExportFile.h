#pragma once

#include <QString>

#include <functional>

class ExportModel;

// The grid as an Excel workbook (.xlsx): one worksheet with the export file's
// header row and one row per grid row, every cell stored as text, so that no
// spreadsheet program reads "1.250,00" as a number, drops the leading zeros
// of "007" or computes "=1+1".
namespace XlsxExportFile {
// Told the rows written so far, from the thread that writes: before the
// first row, every ProgressRows rows, and with all of them before the file
// takes its place. Its false stops the writing and leaves no file.
using Progress = std::function<bool(int rowsWritten)>;
constexpr int ProgressRows = 1024;

// Rows of a worksheet, its header row included.
constexpr int MaxSheetRows = 1048576;

// Replaces the file; false when the workbook could not be made (more rows
// than a worksheet holds), the file not written or the progress stopped it,
// and an earlier file then stays as it was.
// The grid must not change while it is written.
bool write(const QString &path, const ExportModel &grid);
bool write(const QString &path, const ExportModel &grid, const Progress &progress);
}  // namespace XlsxExportFile
