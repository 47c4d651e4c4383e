#pragma once

#include "ui/AppContext.h"
#include "ui/ShellLook.h"

class QLabel;
class QListWidget;

// Lists the archives of the program folder, opens the chosen one in the
// editor, or deletes it.
class frmApriCatalogo : public PanelWindow {
    Q_OBJECT
public:
    static constexpr char LauncherTag[] = "avvio";
    static constexpr char EditorTag[] = "cartoline";

    explicit frmApriCatalogo(const AppContext &context, QWidget *parent = nullptr);

signals:
    // Closed by Open: the archive's full path and its name, for the editor.
    void archiveChosen(const QString &path, const QString &name);
    // Closed any other way: back to the launcher.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void listArchives();
    QString selectedEntry() const;
    void btnApriClick();
    void btnEliminaClick();
    void btnImportaSchedeClick();

    AppContext m_context;
    QListWidget *lstFiles;
    QLabel *lblCreati;
    QLabel *lblFile;
    QLabel *lblMemory;
};
