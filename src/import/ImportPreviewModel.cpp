/*
 * Shows the header and first rows of a delimited file as a table, with the field chosen for each
 * column. read() gathers the content without changing the model, and setContent() installs it.
 * That resets every column to ignored, so setFieldOfColumn() has to come after it.
 */
#include "import/ImportPreviewModel.h"

#include "import/ColumnMatcher.h"
#include "import/RowConverter.h"

#include <QBrush>
#include <QColor>

ImportPreviewModel::ImportPreviewModel(QObject *parent) : QAbstractTableModel(parent)
{}

ImportPreviewModel::Content ImportPreviewModel::read(const CsvSource &source, char delimiter)
{
    Content content;
    if (source.isValid()) {
        CsvReader reader(source, delimiter);
        // The first record is taken as the header; if there is none, it stays without cells and
        // the table has no columns.
        reader.next(content.header);
        CsvRecord row;
        // The count is tested first, so no record is read beyond the last one shown.
        while (content.rows.size() < Rows && reader.next(row))
            content.rows.append(row);
    }
    return content;
}

void ImportPreviewModel::setContent(const Content &content)
{
    beginResetModel();
    m_header = content.header;
    m_rows = content.rows;
    m_fieldOfColumn = QList<int>(m_header.cells.size(), ColumnMatcher::Ignored);
    endResetModel();
}

void ImportPreviewModel::clear()
{
    // A default-built source is not valid, and read() returns empty content for such a source.
    load(CsvSource(), ',');
}

void ImportPreviewModel::setFieldOfColumn(const QList<int> &fieldOfColumn)
{
    m_fieldOfColumn = fieldOfColumn;
    // Keeps one entry per header column whatever length the caller passes.
    m_fieldOfColumn.resize(m_header.cells.size(), ColumnMatcher::Ignored);
    // Without columns the last section would be -1, which the signals must not carry.
    if (columnCount() == 0)
        return;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // Cell text does not depend on the field, so only the colour is announced as changed.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_header.cells.size());
}

bool ImportPreviewModel::ignored(int column) const
{
    // A column past the end of the list counts as ignored too.
    return m_fieldOfColumn.value(column, ColumnMatcher::Ignored) == ColumnMatcher::Ignored;
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        const CsvRecord &row = m_rows[index.row()];
        // A record may be shorter than the header; its absent cells show as empty.
        if (index.column() >= row.cells.size())
            return QString();
        const QString cell = RowConverter::oneLine(row.cells[index.column()]);
        return row.wasCut(index.column()) ? cell + QStringLiteral("…") : cell;
    }
    // What no field takes is greyed.
    if (role == Qt::ForegroundRole && ignored(index.column()))
        return QBrush(QColor(0x8A, 0x9A, 0xA9));
    return {};
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section < m_rows.size() ? QVariant(m_rows[section].line) : QVariant();
    if (section >= m_header.cells.size())
        return {};
    // The ignored test comes first because Ignored is not a field that label() could be asked for.
    const QString field = ignored(section)
                              ? QStringLiteral("(ignora)")
                              : QStringLiteral("→ ") + ColumnMatcher::label(TScheda::Field(m_fieldOfColumn[section]));
    return RowConverter::oneLine(m_header.cells[section]) + QLatin1Char('\n') + field;
}
