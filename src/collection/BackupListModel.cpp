/*
 * Presents a list of backups as a flat, read-only table with Italian texts and number formats.
 * setBackups() replaces the whole list, and the views then ask for counts, headers and cells, each
 * computed on request from m_backups. A row number is a plain index into that list, so it holds
 * only until the next setBackups().
 */
#include "collection/BackupListModel.h"

#include <QLocale>

void BackupListModel::setBackups(const QList<BackupInfo> &backups)
{
    // The swap must stay between the two reset calls: views drop their old indexes and read the
    // counts again.
    beginResetModel();
    m_backups = backups;
    endResetModel();
}

int BackupListModel::rowOf(const QString &path) const
{
    // Paths are compared as exact text, so another spelling of the same file is not found.
    for (int row = 0; row < m_backups.size(); ++row) {
        if (m_backups[row].path == path)
            return row;
    }
    return -1;
}

int BackupListModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children; a table model must answer 0 under a valid parent.
    return parent.isValid() ? 0 : int(m_backups.size());
}

int BackupListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BackupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_backups.size())
        return {};
    const BackupInfo &b = m_backups[index.row()];
    if (role == Qt::TextAlignmentRole) {
        // Relies on the order of the Column enum: Archives, Cards and Size must stay adjacent for
        // the figures to align right.
        const bool figure = index.column() >= Archives && index.column() <= Size;
        return QVariant::fromValue(Qt::AlignVCenter | (figure ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
        QString text = b.archiveNames.isEmpty()
                           ? QStringLiteral("Nessun archivio")
                           : QStringLiteral("Archivi: ") + b.archiveNames.join(QStringLiteral(", "));
        if (!b.restoredFrom.isEmpty())
            text += QStringLiteral("\nStato della collezione prima del ripristino di %1").arg(b.restoredFrom);
        return text;
    }
    if (role != Qt::DisplayRole)
        return {};
    // Fixed rather than the system's locale, to match the Italian labels: 1234 cards read 1.234.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    switch (index.column()) {
    case Date: return b.created.toString(QStringLiteral("dd/MM/yyyy"));
    case Time: return b.created.toString(QStringLiteral("HH:mm:ss"));
    case Archives: return italian.toString(b.archives);
    case Cards: return italian.toString(b.cards);
    // Counts in steps of 1024 with one decimal: 1536 bytes show as 1,5 kB.
    case Size: return italian.formattedDataSize(b.bytes, 1, QLocale::DataSizeTraditionalFormat);
    case Note: return b.restoredFrom.isEmpty() ? QString() : QStringLiteral("Prima del ripristino");
    default: return {};
    }
}

QVariant BackupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Date: return QStringLiteral("Data");
    case Time: return QStringLiteral("Ora");
    case Archives: return QStringLiteral("Archivi");
    case Cards: return QStringLiteral("Banconote");
    case Size: return QStringLiteral("Dimensione");
    case Note: return QStringLiteral("Nota");
    default: return {};
    }
}
