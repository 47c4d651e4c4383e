/*
 * Turns the export grid into one HTML table in Windows-1252: a fixed head, a header row built from
 * ExportModel::Columns, one table row per grid row and a fixed tail. Both entry points give
 * RowStream the same head, row count, row callback and tail, so their outputs differ only in where
 * the bytes go. Grid column 0, the row number, is left out of header and data rows alike. Captions
 * and cell texts pass through appendEscaped; the rest is markup appended as it stands.
 */
#include "reportcore/ExportFile.h"

#include "reportcore/ExportModel.h"
#include "reportcore/RowStream.h"
#include "storage/Cp1252.h"

namespace {

// Everything before the header row: the document head with the worksheet
// settings that spreadsheet programs read, and the table opening.
constexpr char Head[] = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                        "xmlns=\"http://www.w3.org/TR/REC-html40\">"
                        "<head>"
                        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                        "<!--[if gte mso 9]><xml>"
                        "<x:ExcelWorkbook>"
                        "<x:ExcelWorksheets>"
                        "<x:ExcelWorksheet>"
                        "<x:Name>Archivio Cartoline</x:Name>"
                        "<x:WorksheetOptions>"
                        "<x:Selected/>"
                        "<x:Panes>"
                        "<x:Pane>"
                        "<x:Number>1</x:Number>"
                        "<x:ActiveRow>3</x:ActiveRow>"
                        "</x:Pane>"
                        "</x:Panes>"
                        "<x:ProtectContents>False</x:ProtectContents>"
                        "<x:ProtectObjects>False</x:ProtectObjects>"
                        "<x:ProtectScenarios>False</x:ProtectScenarios>"
                        "</x:WorksheetOptions>"
                        "</x:ExcelWorksheet>"
                        "</x:ExcelWorksheets>"
                        "</x:ExcelWorkbook>"
                        "</xml><![endif]-->"
                        "</head>"
                        "<body>"
                        "<table x:str>";
constexpr char Tail[] = "</table></body></html>";

// Markup characters are escaped: written bare, a spreadsheet reads "<b>x</b>"
// as formatting and "&amp;" as "&", and the cell would not hold the card's text.
void appendEscaped(QByteArray &out, QByteArrayView text)
{
    // Start of the stretch not copied yet. For "a<b", i = 1 copies "a" and appends "&lt;",
    // plainFrom becomes 2, and the append after the loop adds "b".
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char *entity = nullptr;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        // Inside the switch this continues the for loop, so an ordinary byte skips the appends
        // below and stays in the pending stretch.
        default: continue;
        }
        out.append(text.sliced(plainFrom, i - plainFrom));
        out.append(entity);
        plainFrom = i + 1;
    }
    // Text without markup characters is copied whole here; after a final markup character the rest
    // is empty.
    out.append(text.sliced(plainFrom));
}

// The captions are UTF-8 in the source and are encoded again here, because the head declares
// windows-1252: the "à" of "Rarità" goes from two bytes to one.
void appendHeaderRow(QByteArray &out)
{
    out.append("<tr>");
    for (int c = 1; c < ExportModel::ColumnCount; ++c) {
        const ExportColumn &column = ExportModel::Columns[c];
        out.append("<td style=\"text-align: left; font-weight: bold;\" width=");
        out.append(QByteArray::number(column.fileWidth));
        out.append('>');
        appendEscaped(out, Cp1252::encode(QString::fromUtf8(column.header)));
        out.append("</td>");
    }
    out.append("</tr>");
}

// Must walk the same columns in the same order as appendHeaderRow, or the texts end up under the
// wrong captions.
void appendDataRow(QByteArray &out, const ExportModel &grid, int row)
{
    out.append("<tr>");
    for (int c = 1; c < ExportModel::ColumnCount; ++c) {
        // Already trimmed, so an edited cell typed as " =1+1" is recognised by its "=" too. For an
        // unedited cell the array points into the grid's own storage and is only read here.
        const QByteArray text = grid.cellCp1252(row, c);
        // LibreOffice ignores x:str and would turn a text beginning with "="
        // into a live formula; the text number format (sdnum "@") keeps it text.
        out.append(text.startsWith('=') ? "<td style=\"text-align: left;\" sdnum=\"1040;0;@\">"
                                        : "<td style=\"text-align: left;\">");
        appendEscaped(out, text);
        out.append("</td>");
    }
    out.append("</tr>");
}

QByteArray headWithHeaderRow()
{
    QByteArray head(Head);
    appendHeaderRow(head);
    return head;
}

}  // namespace

namespace ExportFile {

// The callback holds the grid by reference and reads each cell when its row is built, so no second
// copy of the grid is made.
bool write(const QString &path, const ExportModel &grid)
{
    return RowStream::write(
        path, headWithHeaderRow(), grid.rowCount(),
        [&grid](QByteArray &out, int row) { appendDataRow(out, grid, row); }, Tail);
}

bool writeTo(const Sink &sink, const ExportModel &grid)
{
    return RowStream::writeTo(
        sink, headWithHeaderRow(), grid.rowCount(),
        [&grid](QByteArray &out, int row) { appendDataRow(out, grid, row); }, Tail);
}

}  // namespace ExportFile
