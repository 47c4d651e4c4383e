#include "reportcore/XlsxExportFile.h"

#include "reportcore/ExportModel.h"
#include "storage/CheckedFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <utility>

#include <xlsxwriter.h>

namespace {

constexpr char SheetName[] = "Archivio Banconote";
constexpr qint64 CopyBlock = 1 << 20;

// A workbook that is always closed, so its scratch files go whatever happens.
class Workbook {
public:
    Workbook(const QByteArray &path, const QByteArray &scratchFolder)
    {
        lxw_workbook_options options{};
        // Rows go to a scratch file as they are written: memory stays small
        // for any archive.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char *>(scratchFolder.constData());
        m_book = workbook_new_opt(path.constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return m_book; }
    // Writes the file; false when it could not be written.
    bool close()
    {
        lxw_workbook *book = std::exchange(m_book, nullptr);
        return book && workbook_close(book) == LXW_NO_ERROR;
    }

private:
    lxw_workbook *m_book = nullptr;
};

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The file format reads "_x0041_" in a text as the character it codes; a text
// that holds such a run literally keeps it by escaping its underscore.
// Returns `utf8` itself when it holds no such run, which is nearly always.
const QByteArray &storedText(const QByteArray &utf8, QByteArray &escaped)
{
    constexpr qsizetype RunLength = 7;  // _xHHHH_
    const char *const begin = utf8.constData();
    const qsizetype size = utf8.size();
    bool found = false;
    qsizetype copied = 0;
    for (qsizetype at = utf8.indexOf('_'); at >= 0 && at + RunLength <= size;) {
        const char *run = begin + at;
        if (run[1] == 'x' && isHexDigit(run[2]) && isHexDigit(run[3]) && isHexDigit(run[4]) && isHexDigit(run[5])
            && run[6] == '_') {
            if (!found)
                escaped.clear();
            found = true;
            escaped.append(begin + copied, at - copied).append("_x005F");
            copied = at;
            at = utf8.indexOf('_', at + RunLength);
        } else {
            at = utf8.indexOf('_', at + 1);
        }
    }
    if (!found)
        return utf8;
    escaped.append(begin + copied, size - copied);
    return escaped;
}

// Turns cells into the library's text, reusing its buffers from cell to cell.
class CellWriter {
public:
    explicit CellWriter(lxw_worksheet *sheet) : m_sheet(sheet) {}

    bool write(int row, int column, const QByteArray &utf8, lxw_format *format)
    {
        if (utf8.isEmpty())
            return true;
        return worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                      storedText(utf8, m_escaped).constData(), format)
               == LXW_NO_ERROR;
    }
    bool write(int row, int column, const ExportModel &grid, int gridRow, int gridColumn, lxw_format *format)
    {
        m_utf8.clear();
        grid.appendCellUtf8(gridRow, gridColumn, m_utf8);
        return write(row, column, m_utf8, format);
    }

private:
    lxw_worksheet *m_sheet;
    QByteArray m_utf8;
    QByteArray m_escaped;
};

bool writeSheet(lxw_workbook *book, const ExportModel &grid, const XlsxExportFile::Progress &progress)
{
    lxw_worksheet *sheet = workbook_add_worksheet(book, SheetName);
    lxw_format *text = workbook_add_format(book);
    lxw_format *header = workbook_add_format(book);
    if (!sheet || !text || !header)
        return false;
    // Text format on every column: a value typed later in the spreadsheet stays as typed too.
    format_set_num_format(text, "@");
    format_set_num_format(header, "@");
    format_set_bold(header);
    for (int c = 1; c < ExportModel::ColumnCount; ++c) {
        const ExportColumn &column = ExportModel::Columns[c];
        if (worksheet_set_column_pixels(sheet, lxw_col_t(c - 1), lxw_col_t(c - 1), column.fileWidth, text)
            != LXW_NO_ERROR)
            return false;
    }
    worksheet_freeze_panes(sheet, 1, 0);

    CellWriter cells(sheet);
    for (int c = 1; c < ExportModel::ColumnCount; ++c) {
        if (!cells.write(0, c - 1, QByteArray(ExportModel::Columns[c].header), header))
            return false;
    }
    const int rows = grid.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (row % XlsxExportFile::ProgressRows == 0 && progress && !progress(row))
            return false;
        for (int c = 1; c < ExportModel::ColumnCount; ++c) {
            if (!cells.write(row + 1, c - 1, grid, row, c, text))
                return false;
        }
    }
    return !progress || progress(rows);
}

bool copyInto(const QString &from, const QString &to, const std::function<bool()> &goOn)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    CheckedFile target(to);
    if (!target.open())
        return false;
    while (!source.atEnd()) {
        const QByteArray block = source.read(CopyBlock);
        if (block.isEmpty() || !target.write(block))
            return false;
    }
    // The last moment to stop: until the commit the earlier file stays.
    return goOn() && target.commit();
}

}  // namespace

namespace XlsxExportFile {

bool write(const QString &path, const ExportModel &grid)
{
    return write(path, grid, Progress());
}

bool write(const QString &path, const ExportModel &grid, const Progress &progress)
{
    // The library writes only to a file name of its own choosing: it writes
    // into a private folder, and the checked copy puts the finished file in place.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString built = scratch.filePath(QStringLiteral("export.xlsx"));
    {
        Workbook book(QFile::encodeName(built), QFile::encodeName(scratch.path()));
        if (!book.get() || !writeSheet(book.get(), grid, progress) || !book.close())
            return false;
    }
    const int rows = grid.rowCount();
    return copyInto(built, path, [&] { return !progress || progress(rows); });
}

}  // namespace XlsxExportFile
