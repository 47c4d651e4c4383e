#pragma once

#include "reportcore/CardSheet.h"
#include "ui/AppContext.h"

#include <QDialog>

class PictureBox;
class QPushButton;
class Report;
class CardOnScreen;

// What the card print and preview windows share: the action button and
// "Annulla", the decorative picture, the hidden images imgLogo (the picture
// to print) and imgTemp (the fallback), and the run of the "Scheda Banconota"
// report with its failure warning.
class CardReportWindow : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString objectName;
        QString caption;
        QString action;  // the action button's text
        const char *actionIcon;
        QString picture;  // the decorative picture's resource
        QString failure;  // the failure warning's first part
    };

    CardReportWindow(const AppContext &context, const CardOnScreen &editor, const Texts &texts, QWidget *parent);

    // What the card sheet prints of the card on screen as it is now.
    static CardSheet::Card shownCard(const CardOnScreen &editor);

    // The picture the report will print (imgLogo).
    QImage pictureToPrint() const;

    // The action button: fills the report from the editor and runs it.
    void btnStampaClick();

protected:
    enum class Run { Done, Cancelled, Failed };
    // Prints or previews the filled report.
    virtual Run runReport(const Report &report) = 0;

    const AppContext &context() const { return m_context; }
    void showEvent(QShowEvent *event) override;

private:
    void takePhoto();

    AppContext m_context;
    const CardOnScreen &m_editor;
    QString m_failure;
    PictureBox *m_imgLogo;
    PictureBox *m_imgTemp;
};
