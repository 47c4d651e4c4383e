/*
 * Lets the user pick the number of cards per page from a row of radio buttons and then accept or
 * cancel. The buttons are built from IllustratedCatalogue's table of choices, and cardsPerPage()
 * translates the checked one back by its position there.
 */
#include "reports/frmStampaCatalogo.h"

#include "reportcore/IllustratedCatalogue.h"
#include "ui/SharedIcons.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Gives the accessible name of a button whose visible text is just a figure; a number without
// wording of its own keeps its digits, so 8 gives "8 schede per pagina".
QString choiceName(int cards)
{
    switch (cards) {
    case 2: return QStringLiteral("Due schede per pagina");
    case 4: return QStringLiteral("Quattro schede per pagina");
    case 6: return QStringLiteral("Sei schede per pagina");
    }
    return QStringLiteral("%1 schede per pagina").arg(cards);
}

}  // namespace

frmStampaCatalogo::frmStampaCatalogo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStampaCatalogo"));
    setWindowTitle(QStringLiteral(" Stampa catalogo"));

    auto *group = new QGroupBox(QStringLiteral("Schede per pagina"), this);
    group->setObjectName(QStringLiteral("grpSchede"));
    auto *choices = new QButtonGroup(this);
    auto *row = new QHBoxLayout(group);
    for (int cards : IllustratedCatalogue::CardsPerPageChoices) {
        auto *choice = new QRadioButton(QString::number(cards), group);
        choice->setObjectName(QStringLiteral("optSchede%1").arg(cards));
        choice->setAccessibleName(choiceName(cards));
        // The default has to be one of the table's choices, or no button would start checked.
        choice->setChecked(cards == IllustratedCatalogue::DefaultCardsPerPage);
        choices->addButton(choice);
        row->addWidget(choice);
        m_choices.append(choice);
    }

    auto *btnStampa = new QPushButton(SharedIcons::named("print"), QStringLiteral("Stampa"), this);
    btnStampa->setObjectName(QStringLiteral("btnStampa"));
    btnStampa->setDefault(true);
    auto *btnAnnulla = new QPushButton(SharedIcons::named("cancel"), QStringLiteral("Annulla"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    connect(btnStampa, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnStampa);
    buttons->addWidget(btnAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Wide enough for the window manager to show the whole title beside its buttons.
    setMinimumWidth(320);
    // The checked choice takes the focus first: arrows change it, Enter prints.
    for (QRadioButton *choice : m_choices) {
        if (choice->isChecked())
            choice->setFocus();
    }
}

// Relies on m_choices being filled in table order: with the third button checked, i is 2 and the
// third table entry is returned. With none checked the default applies.
int frmStampaCatalogo::cardsPerPage() const
{
    for (int i = 0; i < m_choices.size(); ++i) {
        if (m_choices[i]->isChecked())
            return IllustratedCatalogue::CardsPerPageChoices[size_t(i)];
    }
    return IllustratedCatalogue::DefaultCardsPerPage;
}
