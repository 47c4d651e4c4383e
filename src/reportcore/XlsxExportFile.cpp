#include "reportcore/XlsxExportFile.h"

#include "reportcore/ExportModel.h"
#include "storage/CheckedFile.h"
#include "storage/Cp1252.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>

// The workbook is written here rather than by a spreadsheet library: one
// sheet of text cells is a handful of fixed parts and one large part, and
// writing it directly lets that part be made straight from the grid's bytes
// and deflated by ISA-L as it is made, several times faster than zlib at a
// smaller size. libzip puts the parts together.
namespace {

constexpr qint64 CopyBlock = 1 << 20;
// The sheet is handed to the deflater in pieces of about this size.
constexpr qsizetype PieceBytes = 256 * 1024;
// Cell styles, as numbered in Styles: text, and bold text for the header row.
constexpr char TextStyle = '1';
constexpr char HeaderStyle = '2';

constexpr char ContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/docProps/core.xml" )"
    R"(ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
    R"(</Types>)";

constexpr char PackageRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="xl/workbook.xml"/>)"
    R"(<Relationship Id="rId2" )"
    R"(Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" )"
    R"(Target="docProps/core.xml"/>)"
    R"(</Relationships>)";

constexpr char Workbook[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                            "\n"
                            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                            R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                            R"(<bookViews><workbookView/></bookViews>)"
                            R"(<sheets><sheet name="Archivio Banconote" sheetId="1" r:id="rId1"/></sheets>)"
                            R"(</workbook>)";

constexpr char WorkbookRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// Number format 49 is the built-in text format "@": a value typed later in
// the spreadsheet stays as typed too.
constexpr char Styles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="2">)"
    R"(<font><sz val="11"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font>)"
    R"(<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font>)"
    R"(</fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="3">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="49" fontId="1" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" applyFont="1"/>)"
    R"(</cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// The document properties: when the workbook was made.
QByteArray coreProperties()
{
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n"
           R"(<cp:coreProperties )"
           R"(xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
           R"(xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
           R"(<dcterms:created xsi:type="dcterms:W3CDTF">)"
           + now + R"(</dcterms:created><dcterms:modified xsi:type="dcterms:W3CDTF">)" + now
           + R"(</dcterms:modified></cp:coreProperties>)";
}

// More than a cell's markup around its text, its row number at most ten digits.
constexpr qsizetype CellMarkupBytes = 96;

constexpr int SheetColumns = ExportModel::ColumnCount - 1;  // the row number is not written
static_assert(SheetColumns <= 26, "one letter names each column");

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

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Markup characters as entities; control characters, which XML cannot hold,
// as the format's "_xHHHH_" codes. Tab and line feed stay as they are.
void appendEscaped(QByteArray &out, const QByteArray &text)
{
    const char *run = text.constData();
    const char *const end = run + text.size();
    for (const char *p = run; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const bool markup = c == '&' || c == '<' || c == '>';
        const bool control = c < ' ' && c != '\t' && c != '\n';
        if (!markup && !control)
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        default: {
            static constexpr char Hex[] = "0123456789ABCDEF";
            const char code[] = {'_', 'x', '0', '0', Hex[c >> 4], Hex[c & 15], '_'};
            out.append(code, sizeof code);
        }
        }
    }
    out.append(run, end - run);
}

// A byte of the code page as escaped UTF-8, at most seven bytes ("_x001F_").
struct EscapedByte {
    char bytes[7];
    quint8 length;
};

const std::array<EscapedByte, 256> &escapedBytes()
{
    static const std::array<EscapedByte, 256> table = [] {
        std::array<EscapedByte, 256> made{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QByteArray utf8;
            Cp1252::appendUtf8(QByteArrayView(&byte, 1), utf8);
            QByteArray escaped;
            appendEscaped(escaped, utf8);
            std::memcpy(made[size_t(b)].bytes, escaped.constData(), size_t(escaped.size()));
            made[size_t(b)].length = quint8(escaped.size());
        }
        return made;
    }();
    return table;
}

// Room made at the end of a byte array at once and written through a pointer:
// a cell takes one resize instead of a dozen appends.
class Room {
public:
    Room(QByteArray &out, qsizetype most) : m_out(out)
    {
        const qsizetype start = out.size();
        out.resize(start + most);
        m_to = out.data() + start;
    }
    ~Room() { m_out.truncate(m_to - m_out.constData()); }
    Room(const Room &) = delete;
    Room &operator=(const Room &) = delete;

    template <size_t N>
    void put(const char (&text)[N])
    {
        put(text, N - 1);
    }
    void put(const char *data, qsizetype size)
    {
        std::memcpy(m_to, data, size_t(size));
        m_to += size;
    }
    void put(char c) { *m_to++ = c; }

    // appendEscaped() of the bytes' UTF-8, in one pass; room for sizeof(EscapedByte) a byte.
    void putEscaped(QByteArrayView cp1252)
    {
        const std::array<EscapedByte, 256> &table = escapedBytes();
        for (const char byte : cp1252) {
            const EscapedByte &escaped = table[static_cast<unsigned char>(byte)];
            std::memcpy(m_to, &escaped, sizeof escaped);  // a whole entry is one move; its tail is written over
            m_to += escaped.length;
        }
    }

private:
    QByteArray &m_out;
    char *m_to;
};

// Excel's width unit for a column `pixels` wide in the default font, whose digits are 7 pixels wide.
QByteArray columnWidth(int pixels)
{
    return QByteArray::number(std::floor(pixels * 256.0 / 7) / 256, 'g', 16);
}

// The worksheet's XML a piece at a time: its head with the header row, one
// piece per grid row, then its tail.
class SheetXml {
public:
    explicit SheetXml(const ExportModel &grid) : m_grid(grid), m_rows(grid.rowCount()) {}

    int rowsDone() const { return m_next; }
    bool atEnd() const { return m_next > m_rows; }

    // Appends the next piece; nothing once at the end.
    void appendNext(QByteArray &out)
    {
        if (m_next < 0) {
            appendHead(out);
        } else if (m_next < m_rows) {
            appendGridRow(out, m_next);
        } else if (m_next == m_rows) {
            out.append("</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                       "header=\"0.3\" footer=\"0.3\"/></worksheet>");
        } else {
            return;
        }
        ++m_next;
    }

private:
    void appendHead(QByteArray &out)
    {
        out.append(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   "\n"
                   R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                   R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)");
        out.append("<dimension ref=\"A1:").append(char('A' + SheetColumns - 1)).append(QByteArray::number(m_rows + 1));
        // The header row stays in view as the rows scroll.
        out.append("\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
                   "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                   "<selection pane=\"bottomLeft\"/></sheetView></sheetViews>"
                   "<sheetFormatPr defaultRowHeight=\"15\"/><cols>");
        for (int c = 1; c <= SheetColumns; ++c) {
            const QByteArray number = QByteArray::number(c);
            out.append("<col min=\"").append(number).append("\" max=\"").append(number).append("\" width=\"");
            out.append(columnWidth(ExportModel::Columns[c].fileWidth)).append("\" style=\"1\" customWidth=\"1\"/>");
        }
        out.append("</cols><sheetData>");
        beginRow(out, 1);
        for (int c = 1; c <= SheetColumns; ++c)
            appendCell(out, c, QByteArray(ExportModel::Columns[c].header), HeaderStyle);
        endRow(out);
    }

    void appendGridRow(QByteArray &out, int gridRow)
    {
        beginRow(out, gridRow + 2);
        for (int c = 1; c <= SheetColumns; ++c) {
            if (const std::optional<QByteArrayView> stored = m_grid.uneditedBytes(gridRow, c)) {
                appendStoredCell(out, c, *stored);
            } else {
                m_utf8.truncate(0);
                m_grid.appendCellUtf8(gridRow, c, m_utf8);
                appendCell(out, c, m_utf8, TextStyle);
            }
        }
        endRow(out);
    }

    void beginRow(QByteArray &out, int number)
    {
        const auto [end, error] = std::to_chars(m_number, m_number + sizeof m_number, number);
        m_numberLength = end - m_number;
        m_rowStart = out.size();
        m_cells = 0;
        out.append("<row r=\"").append(m_number, m_numberLength).append("\">");
    }

    // A row without cells is left out, as the format allows.
    void endRow(QByteArray &out)
    {
        if (m_cells == 0)
            out.truncate(m_rowStart);
        else
            out.append("</row>");
    }

    void appendCell(QByteArray &out, int column, const QByteArray &utf8, char style)
    {
        if (utf8.isEmpty())
            return;
        const QByteArray &text = storedText(utf8, m_escaped);
        {
            Room room(out, CellMarkupBytes);
            beginCell(room, column, style, isSpace(text.front()) || isSpace(text.back()));
        }
        appendEscaped(out, text);
        out.append("</t></is></c>");
    }

    // Nearly every cell: from its stored bytes to escaped UTF-8 through one table.
    void appendStoredCell(QByteArray &out, int column, QByteArrayView cp1252)
    {
        if (cp1252.isEmpty())
            return;
        if (cp1252.contains('_')) {  // perhaps a literal "_xHHHH_" run
            m_utf8.truncate(0);
            Cp1252::appendUtf8(cp1252, m_utf8);
            appendCell(out, column, m_utf8, TextStyle);
            return;
        }
        Room room(out, CellMarkupBytes + cp1252.size() * qsizetype(sizeof(EscapedByte)));
        beginCell(room, column, TextStyle, isSpace(cp1252.front()) || isSpace(cp1252.back()));
        room.putEscaped(cp1252);
        room.put("</t></is></c>");
    }

    void beginCell(Room &room, int column, char style, bool keepSpaces)
    {
        ++m_cells;
        room.put("<c r=\"");
        room.put(char('A' + column - 1));
        room.put(m_number, m_numberLength);
        room.put("\" s=\"");
        room.put(style);
        room.put("\" t=\"inlineStr\"><is><t");
        // Without it, a reader drops the spaces at either end.
        if (keepSpaces)
            room.put(" xml:space=\"preserve\"");
        room.put('>');
    }

    const ExportModel &m_grid;
    const int m_rows;
    int m_next = -1;    // -1: the head; then the grid rows; m_rows: the tail
    char m_number[16];  // the row being written, in digits
    qsizetype m_numberLength = 0;
    qsizetype m_rowStart = 0;
    int m_cells = 0;
    QByteArray m_utf8;
    QByteArray m_escaped;
};

// The sheet deflated into a file as it is made, with what its zip entry records.
class SheetDeflater {
public:
    explicit SheetDeflater(QFile &out) : m_file(out), m_levelBuffer(ISAL_DEF_LVL1_DEFAULT), m_output(PieceBytes, '\0')
    {
        isal_deflate_init(&m_stream);
        m_stream.level = 1;
        m_stream.level_buf = m_levelBuffer.data();
        m_stream.level_buf_size = quint32(m_levelBuffer.size());
    }

    // False when the deflater or the file failed.
    bool add(QByteArrayView data, bool last)
    {
        m_crc = crc32_gzip_refl(m_crc, reinterpret_cast<const unsigned char *>(data.data()), quint64(data.size()));
        m_size += data.size();
        m_stream.next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(data.data()));
        m_stream.avail_in = quint32(data.size());
        m_stream.end_of_stream = last;
        do {
            m_stream.next_out = reinterpret_cast<uint8_t *>(m_output.data());
            m_stream.avail_out = quint32(m_output.size());
            if (isal_deflate(&m_stream) != COMP_OK)
                return false;
            const qint64 made = m_output.size() - m_stream.avail_out;
            if (m_file.write(m_output.constData(), made) != made)
                return false;
            m_compressed += made;
        } while (m_stream.avail_in > 0 || (last && m_stream.internal_state.state != ZSTATE_END));
        return true;
    }

    quint32 crc() const { return m_crc; }
    qint64 size() const { return m_size; }
    qint64 compressedSize() const { return m_compressed; }

private:
    QFile &m_file;
    isal_zstream m_stream;
    std::vector<uint8_t> m_levelBuffer;
    QByteArray m_output;
    quint32 m_crc = 0;
    qint64 m_size = 0;
    qint64 m_compressed = 0;
};

struct DeflatedSheet {
    QString path;
    quint32 crc;
    qint64 size;
    qint64 compressedSize;
};

// The deflater on a thread of its own, so that the next piece is made while
// the last one is deflated: two pieces change hands, each keeping its memory.
class DeflaterThread {
public:
    explicit DeflaterThread(SheetDeflater &deflater) : m_deflater(deflater), m_thread([this] { run(); }) {}
    ~DeflaterThread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    DeflaterThread(const DeflaterThread &) = delete;
    DeflaterThread &operator=(const DeflaterThread &) = delete;

    // Takes the piece to deflate and gives back the one deflated before,
    // emptied; false once the deflater has failed.
    bool hand(QByteArray &piece, bool last)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        if (m_failed)
            return false;
        m_piece.swap(piece);
        piece.truncate(0);  // keeps its capacity
        m_last = last;
        m_busy = true;
        m_changed.notify_all();
        return true;
    }

    // Waits for the last piece; false when any failed.
    bool finish()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        return !m_failed;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_busy || m_closing; });
            if (!m_busy)
                return;
            lock.unlock();
            const bool added = m_deflater.add(m_piece, m_last);
            lock.lock();
            m_failed = m_failed || !added;
            m_busy = false;
            m_changed.notify_all();
        }
    }

    SheetDeflater &m_deflater;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArray m_piece;  // the deflater's, while busy
    bool m_last = false;
    bool m_busy = false;
    bool m_failed = false;
    bool m_closing = false;
    std::thread m_thread;  // last: started once the rest is ready
};

// Makes the sheet a piece at a time and deflates each piece into `path`;
// the progress is told the rows made. Nothing when stopped or failed.
std::optional<DeflatedSheet> deflateSheet(const ExportModel &grid, const QString &path,
                                          const XlsxExportFile::Progress &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    SheetDeflater deflater(file);
    {
        DeflaterThread deflating(deflater);
        SheetXml xml(grid);
        QByteArray piece;
        piece.reserve(2 * PieceBytes);
        while (!xml.atEnd()) {
            if (xml.rowsDone() % XlsxExportFile::ProgressRows == 0 && progress && !progress(xml.rowsDone()))
                return std::nullopt;
            xml.appendNext(piece);
            if ((piece.size() >= PieceBytes || xml.atEnd()) && !deflating.hand(piece, xml.atEnd()))
                return std::nullopt;
        }
        if (!deflating.finish())
            return std::nullopt;
    }
    if (!file.flush())
        return std::nullopt;
    return DeflatedSheet{path, deflater.crc(), deflater.size(), deflater.compressedSize()};
}

// A deflated sheet as libzip reads it: data already compressed, copied into the zip as it is.
class DeflatedSource {
public:
    explicit DeflatedSource(const DeflatedSheet &sheet) : m_sheet(sheet), m_file(sheet.path)
    {
        zip_error_init(&m_error);
    }
    ~DeflatedSource() { zip_error_fini(&m_error); }
    DeflatedSource(const DeflatedSource &) = delete;
    DeflatedSource &operator=(const DeflatedSource &) = delete;

    static zip_int64_t callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<DeflatedSource *>(self)->handle(data, length, command);
    }

private:
    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (m_file.open(QIODevice::ReadOnly))
                return 0;
            return fail(ZIP_ER_OPEN);
        case ZIP_SOURCE_READ: {
            const qint64 n = m_file.read(static_cast<char *>(data), qint64(std::min<zip_uint64_t>(length, CopyBlock)));
            return n < 0 ? fail(ZIP_ER_READ) : n;
        }
        case ZIP_SOURCE_CLOSE: m_file.close(); return 0;
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_STAT: return stat(data, length);
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: return fail(ZIP_ER_OPNOTSUPP);
        }
    }

    zip_int64_t fail(int error)
    {
        zip_error_set(&m_error, error, 0);
        return -1;
    }

    // Its method, sizes and checksum tell libzip to store the data as given.
    zip_int64_t stat(void *data, zip_uint64_t length)
    {
        if (length < sizeof(zip_stat_t))
            return fail(ZIP_ER_INVAL);
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(m_sheet.size);
        st->comp_size = zip_uint64_t(m_sheet.compressedSize);
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = m_sheet.crc;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        return sizeof(zip_stat_t);
    }

    const DeflatedSheet &m_sheet;
    QFile m_file;
    zip_error_t m_error;
};

using Zip = std::unique_ptr<zip_t, decltype(&zip_discard)>;

bool addPart(zip_t *zip, const char *name, zip_source_t *data)
{
    if (!data)
        return false;
    if (zip_file_add(zip, name, data, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(data);
        return false;
    }
    return true;
}

// The small parts, deflated by libzip itself; `text` must outlive the zip.
bool addText(zip_t *zip, const char *name, QByteArrayView text)
{
    zip_source_t *data = zip_source_buffer(zip, text.data(), zip_uint64_t(text.size()), 0);
    if (!addPart(zip, name, data))
        return false;
    const zip_int64_t index = zip_name_locate(zip, name, 0);
    return index >= 0 && zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0;
}

// Writes the workbook to `path`, in the scratch folder `scratch`.
bool writeWorkbook(const QString &path, const QTemporaryDir &scratch, const ExportModel &grid,
                   const XlsxExportFile::Progress &progress)
{
    const std::optional<DeflatedSheet> sheet =
        deflateSheet(grid, scratch.filePath(QStringLiteral("sheet1.xml.deflated")), progress);
    if (!sheet)
        return false;
    int error = 0;
    Zip zip(zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error), &zip_discard);
    if (!zip)
        return false;
    DeflatedSource source(*sheet);
    const QByteArray properties = coreProperties();
    const bool added =
        addText(zip.get(), "[Content_Types].xml", ContentTypes) && addText(zip.get(), "docProps/core.xml", properties)
        && addText(zip.get(), "_rels/.rels", PackageRelations) && addText(zip.get(), "xl/workbook.xml", Workbook)
        && addText(zip.get(), "xl/_rels/workbook.xml.rels", WorkbookRelations)
        && addText(zip.get(), "xl/styles.xml", Styles)
        && addPart(zip.get(), "xl/worksheets/sheet1.xml",
                   zip_source_function(zip.get(), &DeflatedSource::callback, &source));
    if (!added || zip_close(zip.get()) != 0)
        return false;
    zip.release();  // closed
    return true;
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
    // A spreadsheet program refuses a sheet longer than it can show.
    if (grid.rowCount() + 1 > MaxSheetRows)
        return false;
    // libzip finishes a zip under a name of its own beside it before renaming:
    // it is built in a private folder, and the checked copy puts it in place.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString built = scratch.filePath(QStringLiteral("export.xlsx"));
    if (!writeWorkbook(built, scratch, grid, progress))
        return false;
    const int rows = grid.rowCount();
    return copyInto(built, path, [&] { return !progress || progress(rows); });
}

}  // namespace XlsxExportFile
