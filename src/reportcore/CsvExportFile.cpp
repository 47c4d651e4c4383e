#include "reportcore/CsvExportFile.h"

#include "reportcore/ExportModel.h"
#include "reportcore/RowStream.h"

#include <algorithm>

namespace {

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

bool needsQuotes(QByteArrayView utf8)
{
    return std::any_of(utf8.begin(), utf8.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

void appendQuoted(QByteArray &out, QByteArrayView utf8)
{
    out.append('"');
    for (const char c : utf8) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

// A field is quoted only when it must be, so that plain texts read the same
// in any program; a quote inside is doubled.
void appendField(QByteArray &out, QByteArrayView utf8)
{
    if (needsQuotes(utf8))
        appendQuoted(out, utf8);
    else
        out.append(utf8);
}

void appendHeaderLine(QByteArray &out)
{
    for (int c = 1; c < ExportModel::ColumnCount; ++c) {
        if (c > 1)
            out.append(',');
        appendField(out, ExportModel::Columns[c].header);
    }
    out.append("\r\n");
}

// The cell goes in as it is; only one that needs quotes is taken out again.
void appendCell(QByteArray &out, const ExportModel &grid, int row, int column)
{
    const qsizetype start = out.size();
    grid.appendCellUtf8(row, column, out);
    if (!needsQuotes(QByteArrayView(out).sliced(start)))
        return;
    const QByteArray cell = out.sliced(start);
    out.truncate(start);
    appendQuoted(out, cell);
}

void appendDataLine(QByteArray &out, const ExportModel &grid, int row)
{
    for (int c = 1; c < ExportModel::ColumnCount; ++c) {
        if (c > 1)
            out.append(',');
        appendCell(out, grid, row, c);
    }
    out.append("\r\n");
}

}  // namespace

namespace CsvExportFile {

bool write(const QString &path, const ExportModel &grid)
{
    QByteArray head(ByteOrderMark);
    appendHeaderLine(head);
    return RowStream::write(path, head, grid.rowCount(),
                            [&grid](QByteArray &out, int row) { appendDataLine(out, grid, row); });
}

}  // namespace CsvExportFile
