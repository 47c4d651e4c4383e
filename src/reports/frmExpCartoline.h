#pragma once

#include "ui/AppContext.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QPointer>

#include <functional>

class ExportModel;
class QAbstractButton;
class QFrame;
class QHBoxLayout;
class QProgressBar;
class QTableView;

// Shows every card of the open archive in a grid, some of whose columns can
// be changed, and exports the grid to the spreadsheet file of the program folder,
// or as CSV or an Excel workbook to a file the user names.
class frmExpCartoline : public QDialog {
    Q_OBJECT
public:
    frmExpCartoline(const AppContext &context, const QString &archivePath, QWidget *parent = nullptr);
    ~frmExpCartoline() override;

    ExportModel *model() const { return m_model; }

    // Defined beside the window's code: the messages of an export in the words
    // of its format, and what an export to a file the user names needs.
    struct ExportTexts;
    struct ChosenFileExport;

signals:
    // cmdGuida: the shell shows this window's help topic.
    void helpRequested();
    // cmdGuidaFormati: the shell shows the help topic of the CSV and Excel exports.
    void formatsHelpRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // `title` is what a screen reader calls the command.
    QAbstractButton *addCommand(QHBoxLayout *strip, const char *name, const char *icon, const QString &title);
    QAbstractButton *addFormatCommand(QHBoxLayout *strip, const char *name, const char *icon, const char *text);
    QTableView *createGrid();
    void fillGrid();
    void commitOpenEdit();
    void cmdEsportaClick();
    // cmdEsportaCsv, cmdEsportaExcel: the same export to a file the user names.
    void exportToChosenFile(const ChosenFileExport &format);
    void writeAndReport(const QString &path, const ExportTexts &texts, const std::function<bool()> &write);
    // Writes the Excel workbook on a thread of its own while the window shows
    // its progress and offers cmdAnnulla; false when it failed or was cancelled.
    bool writeWatched(const QString &path);
    void setExporting(bool exporting);

    AppContext m_context;
    QString m_archivePath;
    ExportModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QFrame *m_commands = nullptr;
    QProgressBar *m_progress = nullptr;
    QAbstractButton *m_cancel = nullptr;
    QAbstractItemView::EditTriggers m_editTriggers;
    QPointer<QWidget> m_focusBeforeExport;
    bool m_filled = false;
    bool m_exporting = false;
    bool m_cancelRequested = false;
};
