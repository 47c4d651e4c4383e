/*
 * Holds the cards' texts for the export grid and hands them out in the forms that the view and the
 * export formats need. fill() passes each record to appendRecord, which packs the trimmed fields
 * one after another into a chunk and notes where the row starts and how long each field is;
 * storedBytes finds a cell again from those numbers. Edits live in m_edits, keyed by row and
 * column, and the cell readers look there before falling back on the stored bytes.
 */
#include "reportcore/ExportModel.h"

#include "reportcore/CardBlocks.h"
#include "storage/Cp1252.h"
#include "storage/TArchivio.h"
#include "storage/TextRules.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

// Also the room reserved for each chunk at once, so offsets inside one fit easily in a quint32.
constexpr qsizetype ChunkSize = 1 << 20;

// The most bytes one row can add to a chunk, taking each field at its full capacity.
constexpr int rowCapacity()
{
    int bytes = 0;
    for (int f = 0; f < ExportModel::FieldColumns; ++f)
        bytes += TScheda::Fields[f].capacity;
    return bytes;
}

}  // namespace

// The order is tied to TScheda::Field: column c shows field c - 1, and column 0 is the row number.
// Moving an entry without its field would put captions over the wrong texts.
const std::array<ExportColumn, ExportModel::ColumnCount> ExportModel::Columns{{
    {"colNum", "N.", 60, false, 0},
    {"colDenominazione", "Denominazione banconota", 280, false, 300},
    {"colTipologia", "Tipologia", 200, true, 250},
    {"colPaese", "Paese di emissione", 200, false, 300},
    {"colSerie", "Serie", 180, false, 250},
    {"colFronte", "Descrizione fronte", 380, false, 450},
    {"colAnno", "Anno emissione", 180, false, 200},
    {"colValore", "Valore stimato", 180, true, 250},
    {"colDimensioni", "Dimensioni", 200, false, 300},
    {"colCarta", "Carta e colori", 280, false, 400},
    {"colRarita", "Rarità", 200, true, 250},
    {"colDisegnatore", "Disegnatore", 200, false, 300},
    {"colSicurezza", "Caratteristiche di sicurezza", 280, false, 400},
    {"colCatalogo", "Catalogo", 220, true, 300},
    {"colPeriodo", "Periodo di circolazione", 280, true, 400},
    {"colRetro", "Descrizione retro", 380, true, 450},
    {"colProvenienza", "Provenienza", 250, true, 300},
    {"colData", "Data acquisizione", 180, true, 200},
    {"colStato", "Stato conservazione", 200, true, 250},
    {"colLuogo", "Luogo conservazione", 250, true, 300},
    {"colNote", "Note", 350, true, 400},
    {"colInVendita", "In vendita", 120, true, 200},
}};

// The comparison is exact, upper and lower case included.
int ExportModel::columnNamed(QAnyStringView name)
{
    for (int c = 0; c < ColumnCount; ++c) {
        if (QAnyStringView::compare(name, QLatin1String(Columns[c].name)) == 0)
            return c;
    }
    return -1;
}

ExportModel::ExportModel(QObject *parent) : QAbstractTableModel(parent)
{}

// Edits are dropped along with the texts: they are keyed by row, and would otherwise show up on
// whichever card now takes that row.
void ExportModel::fill(const QString &archivePath, ArchiveOpening opening)
{
    beginResetModel();
    // Whatever was read before a failure is shown.
    const auto endReset = qScopeGuard([this] { endResetModel(); });
    m_chunks.clear();
    m_rows.clear();
    m_edits.clear();

    TArchivio archive;
    archive.Open(TextRules::trimmed(archivePath), opening);
    const qint64 cards = archive.Count();
    m_rows.reserve(size_t(cards));
    CardBlocks::forEachCard(archive, 1, cards, [this](const char *record, qint64) { appendRecord(record); });
    archive.Close();
}

void ExportModel::appendRecord(const char *record)
{
    // A row never spans two chunks, so a chunk is never reallocated once in use.
    if (m_chunks.empty() || m_chunks.back().size() + rowCapacity() > ChunkSize) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(ChunkSize);
    }
    QByteArray &chunk = m_chunks.back();
    // The start is taken before the fields are appended, so it points at the row's first byte.
    Row row{quint32(m_chunks.size() - 1), quint32(chunk.size()), {}};
    for (int f = 0; f < FieldColumns; ++f) {
        const QByteArrayView text = TScheda::fieldBytes(record, TScheda::Field(f));
        // A length has one byte, so a field may hold at most 255 bytes.
        row.lengths[f] = quint8(text.size());
        chunk.append(text);
    }
    m_rows.push_back(row);
}

// Adds up the lengths of the fields before the wanted one: with offset 100 and lengths 3, 0, 5,
// column 3 is the 5 bytes from 103. The column must be 1 or more, as column 0 has no stored field.
// The view is good until the next fill(), which frees the chunks.
QByteArrayView ExportModel::storedBytes(int row, int column) const
{
    const Row &r = m_rows[size_t(row)];
    const int field = column - 1;
    qsizetype offset = r.offset;
    for (int f = 0; f < field; ++f)
        offset += r.lengths[f];
    return QByteArrayView(m_chunks[r.chunk].constData() + offset, r.lengths[field]);
}

QString ExportModel::cellText(int row, int column) const
{
    if (column == 0)
        return QString::number(row + 1);
    const auto edit = m_edits.constFind(editKey(row, column));
    if (edit != m_edits.cend())
        return *edit;
    return Cp1252::decode(storedBytes(row, column));
}

// An edit is kept as typed and is trimmed and encoded on each call. Column 0 must not be asked for
// here, and the result must not be kept across a fill(), since it may point into a chunk.
QByteArray ExportModel::cellCp1252(int row, int column) const
{
    const auto edit = m_edits.constFind(editKey(row, column));
    if (edit != m_edits.cend())
        return Cp1252::encode(TextRules::trimmed(*edit));
    const QByteArrayView stored = storedBytes(row, column);
    // The stored bytes outlive the returned array: no copy needed.
    return QByteArray::fromRawData(stored.data(), stored.size());
}

QString ExportModel::cellTrimmed(int row, int column) const
{
    return TextRules::trimmed(cellText(row, column));
}

// Takes column 0 as well, unlike cellCp1252, and writes the row number counted from 1.
void ExportModel::appendCellUtf8(int row, int column, QByteArray &utf8) const
{
    if (column == 0) {
        utf8 += QByteArray::number(row + 1);
        return;
    }
    const auto edit = m_edits.constFind(editKey(row, column));
    if (edit != m_edits.cend())
        utf8 += TextRules::trimmed(*edit).toUtf8();
    else
        Cp1252::appendUtf8(storedBytes(row, column), utf8);
}

std::optional<QByteArrayView> ExportModel::uneditedBytes(int row, int column) const
{
    // While nothing has been edited, the empty check spares a hash lookup for each cell.
    if (column == 0 || (!m_edits.isEmpty() && m_edits.contains(editKey(row, column))))
        return std::nullopt;
    return storedBytes(row, column);
}

// A table has no child rows, so a valid parent yields 0.
int ExportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ExportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ExportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cellText(index.row(), index.column());
}

// The text is stored untrimmed, and typing the original text again still counts as an edit:
// uneditedBytes then returns nothing for that cell.
bool ExportModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !Columns[index.column()].editable)
        return false;
    // Replaces an earlier edit of the same cell. The key is row * 22 + column, so row 2, column 3
    // gives 47; columns stay below 22, so two cells cannot share a key.
    m_edits.insert(editKey(index.row(), index.column()), value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ExportModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && Columns[index.column()].editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ExportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(Columns[section].header);
}

// Counts reserved room, not used bytes: a single card already costs a whole chunk. Edited texts
// are not included.
qint64 ExportModel::textBytes() const
{
    qint64 bytes = qint64(m_rows.capacity() * sizeof(Row));
    for (const QByteArray &chunk : m_chunks)
        bytes += chunk.capacity();
    return bytes;
}
