#pragma once

#include "reportcore/Report.h"

#include <QDialog>
#include <QPrinter>

class Dialogs;
class QAction;
class QComboBox;
class QPrintPreviewWidget;
class QToolBar;

// The print preview of a report: Qt's preview widget over the report
// painter, opening at 100 %, with print, zoom, full screen and close.
// Nothing in it changes the pages.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const Report &report, Dialogs &dialogs, QWidget *parent = nullptr);

    // Draws the pages; false when the report could not be drawn.
    bool prepare();

    QPrintPreviewWidget *view() const { return m_view; }

private:
    QAction *addCommand(QToolBar *bar, const char *name, const QString &text, const char *icon,
                        void (ReportPreview::*slot)());
    void setZoomPercent(int percent);
    void zoomIn();
    void zoomOut();
    void zoomChosen(int index);
    void showZoom();
    void toggleFullScreen();
    void printReport();

    Report m_report;
    Dialogs &m_dialogs;
    QPrinter m_printer;
    QPrintPreviewWidget *m_view;
    QComboBox *m_zoom;
    bool m_paintFailed = false;
    Qt::WindowStates m_stateBeforeFullScreen;
};
