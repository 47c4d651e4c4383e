/*
 * Searches the open archive by up to ten fields and shows the matching cards as summary lines. The
 * window holds two panels, one for the criteria and one for the results, and a successful search
 * swaps the first for the second. One table ties each criterion's field, frame and caption to its
 * edit by position, both when the panel is built and when the search reads it. The caller tag,
 * kept in a hidden label, decides whether a recall may reach the editor.
 */
#include "reports/frmTrovaCartoline.h"

#include "reportcore/CardMatcher.h"
#include "reportcore/SummaryScan.h"
#include "reports/CataloguePrinting.h"
#include "reports/EnterKey.h"
#include "reports/SummaryListPanel.h"
#include "reports/frmGalleria.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "storage/TextRules.h"
#include "ui/AccessibleNames.h"
#include "ui/CardOnScreen.h"
#include "ui/Dialogs.h"
#include "ui/FocusFrame.h"
#include "ui/ListWindowLook.h"
#include "ui/WindowBackground.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <array>

namespace {

// One criterion of the search; its place in CriteriaTable is also the index of its edit in
// m_criteria.
struct CriterionRow {
    TScheda::Field field;  // the edit is named like the editor's edit of this field
    // Handed to the FocusFrame of the edit as its name.
    const char *frame;
    const char *caption;  // only where it differs from the editor's caption
};

// The ten criteria in screen order; Enter moves to the next one, round to the first.
constexpr std::array<CriterionRow, 10> CriteriaTable{{
    {TScheda::Denominazione, "effCampo01", nullptr},
    {TScheda::Tipologia, "effCampo02", nullptr},
    {TScheda::Paese, "effCampo09", nullptr},
    {TScheda::Serie, "effCampo10", nullptr},
    {TScheda::Fronte, "effCampo05", nullptr},
    {TScheda::Anno, "effCampo06", "Anno emissione:"},
    {TScheda::Catalogo, "effCampo07", nullptr},
    {TScheda::Retro, "effCampo08", nullptr},
    {TScheda::Provenienza, "effCampo03", nullptr},
    {TScheda::Note, "effCampo04", nullptr},
}};

// Runs at compile time and compares the table with the search fields position by position, so two
// swapped rows stop the build just as a wrong field does.
constexpr bool criteriaAreTheSearchFields()
{
    for (size_t i = 0; i < CriteriaTable.size(); ++i) {
        if (CriteriaTable[i].field != CardMatcher::SearchFields[i])
            return false;
    }
    return true;
}
static_assert(criteriaAreTheSearchFields(), "the window's criteria are the fields the search can match");

// The tag that lets recalls through; callerTag() is trimmed before the comparison, so blanks
// around it do no harm, but upper and lower case must match.
const QString CallerEditor = QStringLiteral("cartoline");

}  // namespace

frmTrovaCartoline::frmTrovaCartoline(const AppContext &context, CardOnScreen &editor, QWidget *parent)
    : QDialog(parent), m_context(context), m_editor(editor)
{
    setObjectName(QStringLiteral("frmTrovaCartoline"));
    setWindowTitle(QStringLiteral(" Trova banconote in archivio"));
    resize(1000, 600);
    WindowBackground::apply(this);

    // The starting text differs from CallerEditor, so recalls pass false until setCallerTag() is
    // given the right tag.
    m_lblMemory = new QLabel(QStringLiteral("lblMemory"), this);
    m_lblMemory->setObjectName(QStringLiteral("lblMemory"));
    m_lblMemory->hide();

    m_panAvvio = buildCriteriaPanel();
    m_panContainer = buildResultsPanel();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_panAvvio);
    layout->addWidget(m_panContainer);
    m_panContainer->hide();
}

QWidget *frmTrovaCartoline::buildCriteriaPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panAvvio"));
    auto *criteria = new QWidget(panel);
    criteria->setObjectName(QStringLiteral("shpCriteri"));
    ListWindowLook::applyPanel(criteria);
    auto *grid = new QGridLayout(criteria);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    for (int i = 0; i < int(CriteriaTable.size()); ++i) {
        const CriterionRow &row = CriteriaTable[i];
        // Year has a caption of its own; the other rows pass null and take the field's caption.
        const QString caption = row.caption ? QString::fromUtf8(row.caption) : TScheda::caption(row.field);
        auto *edit = new QLineEdit(criteria);
        edit->setObjectName(QString::fromLatin1(TScheda::field(row.field).control));
        auto *label = new QLabel(caption, criteria);
        AccessibleNames::nameByCaption(label, edit);
        new FocusFrame(edit, QString::fromLatin1(row.frame));
        // Two criteria share a row, each using a label column and an edit column: index 5 lands in
        // row 2, with its label in column 2 and its edit in column 3.
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        m_criteria.append(edit);
    }
    // A second loop, because each edit needs the following one to exist already. The remainder
    // closes the ring: after index 9 comes 10 % 10, the first edit.
    for (int i = 0; i < m_criteria.size(); ++i) {
        QLineEdit *next = m_criteria[(i + 1) % m_criteria.size()];
        EnterKey::onEnter(m_criteria[i], [next] { next->setFocus(); });
    }

    m_lblAttendere = new QLabel(QStringLiteral("Ricerca schede in corso. Attendere..."), panel);
    m_lblAttendere->setObjectName(QStringLiteral("lblAttendere"));
    // Its place is kept while hidden, so showing it never moves "Cerca" from under the mouse.
    QSizePolicy keepPlace = m_lblAttendere->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_lblAttendere->setSizePolicy(keepPlace);
    m_lblAttendere->hide();
    auto *btnCerca = ListWindowLook::button("btnCerca", QStringLiteral("Cerca"), "search", panel);
    auto *btnAnnulla = ListWindowLook::button("btnAnnulla", QStringLiteral("Chiudi"), "close", panel);
    // The wait label must be on screen before the (possibly long) search runs.
    connect(btnCerca, &QPushButton::pressed, this, [this] {
        m_lblAttendere->show();
        // repaint() draws at once, whereas update() would wait for the event loop, which the
        // search holds up.
        m_lblAttendere->repaint();
    });
    connect(btnCerca, &QPushButton::clicked, this, &frmTrovaCartoline::btnCercaClick);
    // click() sends pressed as well as clicked, so Enter also brings up the wait label.
    EnterKey::onEnter(btnCerca, [btnCerca] { btnCerca->click(); });
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lblAttendere, 1);
    buttons->addWidget(btnCerca);
    buttons->addWidget(btnAnnulla);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(criteria);
    layout->addStretch(1);
    layout->addLayout(buttons);
    return panel;
}

QWidget *frmTrovaCartoline::buildResultsPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panContainer"));
    m_list = new SummaryListPanel(*m_context.dialogs, m_context.clock, panel);
    m_list->setReportTitle(QStringLiteral("Riepilogo banconote in archivio"));
    m_lblTrovate = new QLabel(panel);
    m_lblTrovate->setObjectName(QStringLiteral("lblTrovate"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_lblTrovate);
    connect(m_list, &SummaryListPanel::recallRequested, this, &frmTrovaCartoline::lstRecordsDblClick);
    connect(m_list, &SummaryListPanel::closeRequested, this, &QDialog::close);
    connect(m_list, &SummaryListPanel::catalogueRequested, this, [this] {
        CataloguePrinting::run(this, m_context, m_editor.archivePath(), m_editor.archiveName(), m_list->cardNumbers());
    });
    // The tag is compared when the gallery is asked for, not when the panel is built, so a tag set
    // after construction counts.
    connect(m_list, &SummaryListPanel::galleryRequested, this, [this] {
        frmGalleria::open(m_context, m_editor, this, &m_list->cardNumbers(),
                          TextRules::trimmed(callerTag()) == CallerEditor);
    });
    return panel;
}

void frmTrovaCartoline::setCallerTag(const QString &tag)
{
    m_lblMemory->setText(tag);
}

QString frmTrovaCartoline::callerTag() const
{
    return m_lblMemory->text();
}

void frmTrovaCartoline::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Done for a real opening only; a restored window keeps its find and its focus.
    m_list->resetFind();
    m_criteria.first()->setFocus();
}

void frmTrovaCartoline::btnCercaClick()
{
    // Table and edits are read with the same index, so all ten criteria go to the matcher, those
    // left blank included.
    QList<CardMatcher::Criterion> criteria;
    for (int i = 0; i < m_criteria.size(); ++i)
        criteria.append({CriteriaTable[i].field, m_criteria[i]->text()});
    SummaryLines lines;
    std::vector<qint64> numbers;
    try {
        SummaryScan::collect(m_editor.archivePath(), CardMatcher::search(criteria), lines, ArchiveOpening::OrCreate,
                             &numbers);
    } catch (const ArchiveAccessError &) {
        // Leaving here keeps the criteria panel and its texts in place, and the partly filled
        // local lists are dropped.
        m_context.dialogs->plain(this, ArchiveAccessError::message());
        return;
    }
    lines.sort(numbers);
    m_list->setLines(std::move(lines), std::move(numbers));
    // The count comes from the panel because the local lines have been moved away by now.
    m_lblTrovate->setText(QStringLiteral("Il presente riepilogo contiene %1 schede.").arg(m_list->lines().size()));
    m_panContainer->show();
    m_panAvvio->hide();
    m_list->startFinding();
}

void frmTrovaCartoline::lstRecordsDblClick()
{
    // close() leads to done(), which empties the list, so the card must be recalled before it.
    m_list->recallInto(m_editor, TextRules::trimmed(callerTag()) == CallerEditor);
    close();
}

void frmTrovaCartoline::done(int result)
{
    m_list->clearList();
    m_lblAttendere->hide();
    QDialog::done(result);
}
