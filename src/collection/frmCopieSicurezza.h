#pragma once

#include "backup/BackupStore.h"
#include "ui/AppContext.h"
#include "ui/ShellLook.h"

class BackupListModel;
class QTableView;

// The backups of the collection: make one now, or bring the collection back
// to one of them.
class frmCopieSicurezza : public FixedDialog {
    Q_OBJECT
public:
    frmCopieSicurezza(const AppContext &context, QWidget *parent);

signals:
    // cmdGuida: the shell shows this window's help topic.
    void helpRequested();

private:
    void btnCreaClick();
    void btnRipristinaClick();
    void refresh(const QString &select = QString());

    AppContext m_context;
    BackupStore m_store;
    BackupListModel *m_model;
    QTableView *m_grid;
};
