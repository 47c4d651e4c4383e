#pragma once

#include "reportcore/SummaryLines.h"

#include <QAbstractListModel>
#include <QSize>

// The summary lines as a list model; each line is decoded only when a view
// asks for it, and every row has the same size so views never measure them all.
class SummaryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setLines(SummaryLines lines);
    void clear();
    const SummaryLines &lines() const { return m_lines; }
    void setRowSize(QSize size) { m_rowSize = size; }

    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    SummaryLines m_lines;
    QSize m_rowSize;
};
