#include "reportcore/XlsxExportFile.h"

#include "reportcore/ExportModel.h"
#include "storage/CheckedFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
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

// The file format reads "_x0041_" in a text as the character it codes; a text
// that holds such a run literally keeps it by escaping its underscore.
QByteArray storedText(const QString &text)
{
    static const QRegularExpression codedCharacter(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString stored = text;
    stored.replace(codedCharacter, QStringLiteral("_x005F_\\1"));
    return stored.toUtf8();
}

bool writeText(lxw_worksheet *sheet, int row, int column, const QString &text, lxw_format *format)
{
    if (text.isEmpty())
        return true;
    return worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), storedText(text).constData(), format)
           == LXW_NO_ERROR;
}

bool writeSheet(lxw_workbook *book, const ExportModel &grid)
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

    for (int c = 1; c < ExportModel::ColumnCount; ++c) {
        if (!writeText(sheet, 0, c - 1, QString::fromUtf8(ExportModel::Columns[c].header), header))
            return false;
    }
    const int rows = grid.rowCount();
    for (int row = 0; row < rows; ++row) {
        for (int c = 1; c < ExportModel::ColumnCount; ++c) {
            if (!writeText(sheet, row + 1, c - 1, grid.cellTrimmed(row, c), text))
                return false;
        }
    }
    return true;
}

bool copyInto(const QString &from, const QString &to)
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
    return target.commit();
}

}  // namespace

namespace XlsxExportFile {

bool write(const QString &path, const ExportModel &grid)
{
    // The library writes only to a file name of its own choosing: it writes
    // into a private folder, and the checked copy puts the finished file in place.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString built = scratch.filePath(QStringLiteral("export.xlsx"));
    {
        Workbook book(QFile::encodeName(built), QFile::encodeName(scratch.path()));
        if (!book.get() || !writeSheet(book.get(), grid) || !book.close())
            return false;
    }
    return copyInto(built, path);
}

}  // namespace XlsxExportFile
