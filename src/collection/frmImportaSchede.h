#pragma once

#include "import/CardImport.h"
#include "import/CsvSource.h"
#include "import/ImportPreviewModel.h"
#include "import/ImportedCards.h"
#include "ui/AppContext.h"
#include "ui/ShellLook.h"

#include <QList>
#include <exception>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStringListModel;
class QTableView;
class QTimer;
class WorkerThread;

// Appends the cards of a spreadsheet saved as CSV to one archive: the user
// picks the file, checks which field each column fills and the first rows,
// and imports; a stop keeps the cards appended so far, and right after an
// import "Annulla importazione" takes its cards back out. Reading, previewing
// and importing run on a thread of their own, so the window never freezes.
class frmImportaSchede : public FixedDialog {
    Q_OBJECT
public:
    // Rows read and appended between two looks at the window.
    static constexpr int BatchRows = CardImport::BatchRows;

    frmImportaSchede(const AppContext &context, const QString &archivePath, const QString &archiveName,
                     QWidget *parent);
    ~frmImportaSchede() override;

signals:
    // cmdGuida: the shell shows this window's help topic.
    void helpRequested();

private:
    enum class Outcome { Done, Stopped, Failed };
    // What runs on the worker thread, if anything.
    enum class Work { None, Loading, Previewing, Preparing, Importing, Undoing };

    void buildLayout();
    void btnSfogliaClick();
    void loadFile(const QString &path);
    void fileLoaded(const CsvSource &source, const ImportPreviewModel::Content &preview);
    void readColumns();
    void showColumns(const ImportPreviewModel::Content &preview);
    void fillColumnChoices(const QStringList &headers);
    void columnChosen(int column);
    QList<int> fieldOfColumn() const;
    void btnImportaClick();
    void prepared(std::exception_ptr failure);
    void runBatch();
    void batchDone(bool more, std::exception_ptr failure);
    void showProgress();
    void finish(Outcome outcome);
    void btnAnnullaImportazioneClick();
    void undone(const ImportedCards::Outcome &outcome, std::exception_ptr failure);
    void btnCopiaElencoClick();
    void btnSalvaElencoClick();
    void startWork(Work work, const QString &what);
    void endWork();
    void showWorkProgress();
    void setRunning(bool running);
    void clearFile();

    AppContext m_context;
    QString m_archivePath;
    QString m_archiveName;
    CsvSource m_source;
    char m_delimiter = ',';
    QString m_lastFile;
    std::unique_ptr<CardImport> m_import;
    ImportedCards m_imported;
    Work m_work = Work::None;
    bool m_stopAsked = false;
    qsizetype m_problemsShown = 0;
    // Declared after what its jobs use, so that it stops them first.
    std::unique_ptr<WorkerThread> m_worker;
    QTimer *m_workProgress;

    QLineEdit *txtFile;
    QPushButton *btnSfoglia;
    QComboBox *cboCodifica;
    QComboBox *cboSeparatore;
    QLabel *lblAvvisoColonne;
    QWidget *panColonne;
    QGridLayout *m_columnGrid;
    QList<QComboBox *> m_columnChoices;
    ImportPreviewModel *m_preview;
    QTableView *grdAnteprima;
    QProgressBar *prgImporta;
    QLabel *lblEsito;
    QStringListModel *m_problems;
    QListView *lstProblemi;
    QPushButton *btnCopiaElenco;
    QPushButton *btnSalvaElenco;
    QPushButton *btnAnnullaImportazione;
    QPushButton *btnImporta;
    QPushButton *btnAnnulla;
    QPushButton *btnChiudi;
};
