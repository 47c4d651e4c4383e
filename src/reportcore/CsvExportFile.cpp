#include "reportcore/CsvExportFile.h"

#include "reportcore/ExportModel.h"
#include "reportcore/RowStream.h"

namespace {

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

// A field is quoted only when it must be, so that plain texts read the same
// in any program; a quote inside is doubled.
void appendField(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const bool quoted = utf8.contains(',') || utf8.contains('"') || utf8.contains('\r') || utf8.contains('\n');
    if (!quoted) {
        out.append(utf8);
        return;
    }
    out.append('"');
    for (const char c : utf8) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

void appendHeaderLine(QByteArray &out)
{
    for (int c = 1; c < ExportModel::ColumnCount; ++c) {
        if (c > 1)
            out.append(',');
        appendField(out, QString::fromUtf8(ExportModel::Columns[c].header));
    }
    out.append("\r\n");
}

void appendDataLine(QByteArray &out, const ExportModel &grid, int row)
{
    for (int c = 1; c < ExportModel::ColumnCount; ++c) {
        if (c > 1)
            out.append(',');
        appendField(out, grid.cellTrimmed(row, c));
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
