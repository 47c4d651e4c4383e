#pragma once

#include "import/CsvReader.h"

#include <QAbstractTableModel>
#include <QList>

// The first rows of a file for the preview grid: one column per header
// column, titled with the header and the field it fills.
class ImportPreviewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Rows = 20;

    // The header and the first rows of a file.
    struct Content {
        CsvRecord header;
        QList<CsvRecord> rows;
    };

    explicit ImportPreviewModel(QObject *parent = nullptr);

    // Reads the header and the first rows of the source, on any thread; an
    // empty source gives an empty grid.
    static Content read(const CsvSource &source, char delimiter);
    void setContent(const Content &content);
    void load(const CsvSource &source, char delimiter) { setContent(read(source, delimiter)); }
    void clear();
    void setFieldOfColumn(const QList<int> &fieldOfColumn);

    const QStringList &headers() const { return m_header.cells; }
    // Whether the file has a row after its header.
    bool hasRows() const { return !m_rows.isEmpty(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool ignored(int column) const;

    CsvRecord m_header;
    QList<CsvRecord> m_rows;
    QList<int> m_fieldOfColumn;
};
