#pragma once

#include "ui/AppContext.h"

#include <QDialog>
#include <QStringList>

class ArchiveStatistics;
class QAbstractButton;
class QChartView;
class QLabel;
class QMenu;
class QStackedWidget;

// The open archive at a glance: how many cards, how many for sale, their
// estimated value, and the cards by country, by decade of issue and by state
// of conservation as bar charts, each of which can be saved as a PNG picture.
class frmStatistiche : public QDialog {
    Q_OBJECT
public:
    frmStatistiche(const AppContext &context, const QString &archivePath, const QString &archiveName,
                   QWidget *parent = nullptr);

    // The help topics cmdGuida offers, by title. With two or more a click
    // opens a menu of them under the picture; with fewer it asks for the first.
    void setHelpTitles(const QStringList &titles);

signals:
    // cmdGuida: the shell shows the topic at `index` of the titles set.
    void helpRequested(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTotals();
    struct ChartPlace {
        const char *chart;   // objectName of the chart view
        const char *button;  // objectName of its save button
        QString title;
        QString offeredFile;
    };
    QWidget *buildChartPanel(QChartView *&view, const ChartPlace &place);
    void readArchive();
    void showFigures(const ArchiveStatistics &statistics);
    void saveChart(QChartView *view, const QString &offeredFile);
    void cmdGuidaClick();

    AppContext m_context;
    QString m_archivePath;
    QLabel *lblSchede = nullptr;
    QLabel *lblInVendita = nullptr;
    QLabel *lblValoreTotale = nullptr;
    QLabel *lblValoreInVendita = nullptr;
    QLabel *lblSenzaValore = nullptr;
    QChartView *chtPaesi = nullptr;
    QChartView *chtDecenni = nullptr;
    QChartView *chtStati = nullptr;
    QStackedWidget *stkGrafici = nullptr;
    QLabel *lblNessunaScheda = nullptr;
    QAbstractButton *cmdGuida = nullptr;
    QMenu *mnuGuida = nullptr;
};
