#include "reports/SummaryListModel.h"

void SummaryListModel::setLines(SummaryLines lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

void SummaryListModel::clear()
{
    setLines({});
}

// A list view asks for every row's index when it lays the rows out; this
// answers without the two virtual calls of the general check.
QModelIndex SummaryListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= m_lines.size() || column != 0 || parent.isValid())
        return {};
    return createIndex(row, 0);
}

int SummaryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lines.size();
}

QVariant SummaryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_lines.text(index.row());
    if (role == Qt::SizeHintRole && m_rowSize.isValid())
        return m_rowSize;
    return {};
}
