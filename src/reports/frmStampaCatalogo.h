#pragma once

#include <QDialog>

class QRadioButton;

// Asks how many cards the catalogue prints on a page before the print dialog.
class frmStampaCatalogo : public QDialog {
    Q_OBJECT
public:
    explicit frmStampaCatalogo(QWidget *parent = nullptr);

    int cardsPerPage() const;

private:
    QList<QRadioButton *> m_choices;  // in the order of IllustratedCatalogue::CardsPerPageChoices
};
