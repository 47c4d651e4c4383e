#pragma once

#include "AppContext.h"

#include <QDialog>
#include <QHash>

class ExportModel;
class QHBoxLayout;
class QLabel;
class QTableView;
class QToolButton;

// Shows every card of the open archive in a grid, some of whose columns can
// be changed, and exports the grid to the spreadsheet file of the program folder.
class frmExpCartoline : public QDialog {
    Q_OBJECT
public:
    frmExpCartoline(const AppContext &context, const QString &archivePath, QWidget *parent = nullptr);
    ~frmExpCartoline() override;

    ExportModel *model() const { return m_model; }

signals:
    // cmdGuida: the shell shows this window's help topic.
    void helpRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addCommand(QHBoxLayout *strip, const char *name, const char *icon, const QString &hint);
    QTableView *createGrid();
    void fillGrid();
    void commitOpenEdit();
    void cmdEsportaClick();

    AppContext m_context;
    QString m_archivePath;
    ExportModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_panInfo = nullptr;
    QHash<QObject *, QString> m_hints;
    bool m_filled = false;
};
