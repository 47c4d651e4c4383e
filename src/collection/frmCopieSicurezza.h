#pragma once

#include "backup/BackupStore.h"
#include "collection/BackupTask.h"
#include "ui/AppContext.h"
#include "ui/ShellLook.h"

#include <optional>

class BackupListModel;
class QTableView;

// The backups of the collection: make one now, save one to another folder
// (an external disk), or bring the collection back to one of them or to a
// backup file anywhere.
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
    void btnSalvaCopiaClick();
    void btnRipristinaDaFileClick();
    // The backup chosen in the list; none, after saying why, when the list is
    // empty or nothing is chosen (`purpose` completes "selezionare ... da").
    std::optional<BackupInfo> chosenBackup(const QString &purpose);
    // Asks, then brings the collection back to the zip; `which` names it in the question.
    void restoreFrom(const QString &zipPath, const QString &which, const QString &select);
    void refresh(const QString &select = QString());
    // Says how a task ended: its error, or `done`.
    void tell(const BackupTask::Outcome &outcome, const QString &done);

    AppContext m_context;
    BackupStore m_store;
    BackupListModel *m_model;
    QTableView *m_grid;
};
