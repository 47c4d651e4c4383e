#include "SummaryListModel.h"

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
