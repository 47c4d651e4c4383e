#pragma once

#include "reportcore/SummaryLines.h"
#include "ui/AppContext.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class Dialogs;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class SummaryListModel;
class CardOnScreen;

// What the search and for-sale windows share: the find edit and "Trova",
// the list of summary lines with its hint, "Mostra in galleria", "Stampa
// catalogo", "Stampa" and "Chiudi", the find, the recall of a listed card
// into the editor and the printed summary.
class SummaryListPanel : public QWidget {
    Q_OBJECT
public:
    // `clock` gives the date and time the printed summary carries.
    SummaryListPanel(Dialogs &dialogs, AppContext::Clock clock, QWidget *parent);

    // The title the printed summary carries.
    void setReportTitle(const QString &title) { m_reportTitle = title; }

    // The lines with the number of each line's card, in the same order.
    void setLines(SummaryLines lines, std::vector<qint64> numbers);
    void clearList();
    const SummaryLines &lines() const;
    const std::vector<qint64> &cardNumbers() const { return m_numbers; }

    // A window being shown: the last find text forgotten, the find edit
    // emptied, the first line (if any) selected.
    void resetFind();
    // The find edit emptied and focused, the last find text kept.
    void startFinding();

    int selectedRow() const;
    std::optional<QByteArray> selectedLine() const;

    // Finds the next line holding the find text ("Trova").
    void btnTrovaClick();
    // Loads every card whose line equals the selected one into the editor,
    // the last such card of the file winning; `deliver` false only scans
    // (a caller that may not hand cards back). Failures end it silently.
    void recallInto(CardOnScreen &editor, bool deliver);
    // Prints the list as it stands ("Stampa") after the print dialog; a
    // failure is shown with its own text.
    void btnStampaClick();
    // Asks for the catalogue of the listed cards ("Stampa catalogo"); on an
    // empty list it says there is nothing to print instead.
    void btnStampaCatalogoClick();

signals:
    void catalogueRequested();
    void recallRequested();   // double-click anywhere on the list, or Enter on it
    void galleryRequested();  // btnMostraInGalleria: the listed cards' photos
    void closeRequested();

private:
    void select(int row);

    Dialogs &m_dialogs;
    AppContext::Clock m_clock;
    SummaryListModel *m_model;
    QLineEdit *m_txtTrova;
    QPushButton *m_btnTrova;
    QListView *m_lstRecords;
    QString m_lastFind;  // A-Z folded
    QString m_reportTitle;
    std::vector<qint64> m_numbers;
};
