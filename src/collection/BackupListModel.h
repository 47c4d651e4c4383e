#pragma once

#include "backup/BackupStore.h"

#include <QAbstractTableModel>

// The backups of the program folder, one row each: date, time, archives, cards,
// size, and a note on the backups made before a restore. Every cell's tooltip
// and accessible description name the archives the backup holds.
class BackupListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Time, Archives, Cards, Size, Note, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setBackups(const QList<BackupInfo> &backups);
    const BackupInfo &backup(int row) const { return m_backups.at(row); }
    // The row of the backup at `path`; -1 when it is not listed.
    int rowOf(const QString &path) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<BackupInfo> m_backups;
};
