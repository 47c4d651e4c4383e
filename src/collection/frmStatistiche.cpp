/*
 * Shows the totals of one archive and three bar charts of its cards, by country, decade and
 * condition. The constructor only builds the widgets; the figures are read each time the program
 * shows the window, when showEvent calls readArchive and a successful scan is handed to
 * showFigures. An archive without cards gets a sentence in place of the charts, and one that
 * cannot be read closes the window after a notice. Each chart can be saved as a PNG image through
 * saveChart. Help requests leave as a signal carrying the index of the topic in the list given to
 * setHelpTitles.
 */
#include "collection/frmStatistiche.h"

#include "collection/BarChart.h"
#include "reportcore/ArchiveStatistics.h"
#include "storage/CheckedFile.h"
#include "storage/TArchivio.h"
#include "ui/Dialogs.h"
#include "ui/ListWindowLook.h"
#include "ui/Palette.h"
#include "ui/PictureButton.h"
#include "ui/ReplaceQuestion.h"
#include "ui/SharedIcons.h"
#include "ui/WaitCursor.h"
#include "ui/WindowBackground.h"

#include <QBuffer>
#include <QChartView>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString euro(ArchiveStatistics::Cents cents)
{
    return QStringLiteral("€ ") + ArchiveStatistics::formatAmount(cents);
}

// A figure of the totals: its caption above, the number in large type.
QLabel *addFigure(QGridLayout *grid, int column, const char *name, const QString &caption)
{
    // Neither label is given a parent here: adding them to the grid hands them to the panel that
    // the grid lays out, which then deletes them.
    auto *title = new QLabel(caption);
    title->setFont(QFont(QStringLiteral("Tahoma"), 10, QFont::Bold));
    title->setStyleSheet(Palette::styleSheet("color: @DeepBlue;"));
    auto *figure = new QLabel;
    figure->setObjectName(QLatin1String(name));
    figure->setFont(QFont(QStringLiteral("Verdana"), 18, QFont::Bold));
    figure->setStyleSheet(Palette::styleSheet("color: @MidBlue;"));
    figure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(title, 0, column);
    grid->addWidget(figure, 1, column);
    return figure;
}

// Returns an empty string when both counts are zero, which showFigures takes as the sign to hide
// the label. With 3 empty values and 1 unreadable one the text begins "Valori stimati vuoti: 3;
// non leggibili come numero: 1."
QString missingValues(const ArchiveStatistics &s)
{
    if (s.emptyValues() == 0 && s.unreadableValues() == 0)
        return {};
    return QStringLiteral("Valori stimati vuoti: %1; non leggibili come numero: %2. Nei totali contano come 0,00.")
        .arg(QLocale().toString(s.emptyValues()), QLocale().toString(s.unreadableValues()));
}
}  // namespace

frmStatistiche::frmStatistiche(const AppContext &context, const QString &archivePath, const QString &archiveName,
                               QWidget *parent)
    : QDialog(parent), m_context(context), m_archivePath(archivePath)
{
    setObjectName(QStringLiteral("frmStatistiche"));
    setWindowTitle(QStringLiteral(" Statistiche - %1").arg(archiveName));
    // No larger than the screen leaves room for: on a 768-pixel screen the
    // title bar and "Chiudi" must stay in sight.
    const QRect room = screen()->availableGeometry();
    // With 1366 x 728 pixels available, the width stays at 1180 because 1326 is larger, and the
    // height becomes 628 instead of 780.
    resize(std::min(1180, room.width() - 40), std::min(780, room.height() - 100));
    WindowBackground::apply(this);

    auto *chartsPanel = new QWidget;
    auto *charts = new QGridLayout(chartsPanel);
    charts->setContentsMargins(0, 0, 0, 0);
    charts->setSpacing(10);
    // The country chart fills the left column over both rows; the other two are stacked on the
    // right, so it gets about twice their height for its horizontal bars.
    charts->addWidget(
        buildChartPanel(chtPaesi, {"chtPaesi", "btnSalvaPaesi", QStringLiteral("Schede per paese di emissione"),
                                   QStringLiteral("Schede per paese.png")}),
        0, 0, 2, 1);
    charts->addWidget(buildChartPanel(chtDecenni, {"chtDecenni", "btnSalvaDecenni",
                                                   QStringLiteral("Schede per decennio di emissione"),
                                                   QStringLiteral("Schede per decennio.png")}),
                      0, 1);
    charts->addWidget(
        buildChartPanel(chtStati, {"chtStati", "btnSalvaStati", QStringLiteral("Schede per stato di conservazione"),
                                   QStringLiteral("Schede per stato di conservazione.png")}),
        1, 1);
    charts->setColumnStretch(0, 1);
    charts->setColumnStretch(1, 1);

    QPushButton *btnChiudi = ListWindowLook::button("btnChiudi", QStringLiteral("Chiudi"), "close", this);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::close);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnChiudi);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(buildTotals());
    // An empty archive has nothing to chart: a sentence says so in place of bare axes.
    lblNessunaScheda = new QLabel(QStringLiteral("Nessuna scheda in archivio."));
    lblNessunaScheda->setObjectName(QStringLiteral("lblNessunaScheda"));
    lblNessunaScheda->setAlignment(Qt::AlignCenter);
    lblNessunaScheda->setFont(QFont(QStringLiteral("Verdana"), 14, QFont::Bold));
    lblNessunaScheda->setStyleSheet(Palette::styleSheet("color: @DeepBlue;"));
    stkGrafici = new QStackedWidget(this);
    // The charts must be added first: showFigures reaches this page as widget(0), since no member
    // keeps a pointer to it.
    stkGrafici->addWidget(chartsPanel);
    stkGrafici->addWidget(lblNessunaScheda);
    layout->addWidget(stkGrafici, 1);
    layout->addLayout(bottom);
}

// Creates the labels that showFigures fills later. In the grid, row 0 holds the captions, row 1
// the numbers and row 2 the note on missing values; the help picture stands in a fifth column
// across the first two rows.
QWidget *frmStatistiche::buildTotals()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panTotali"));
    ListWindowLook::applyPanel(panel);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 10, 16, 10);
    grid->setHorizontalSpacing(24);
    lblSchede = addFigure(grid, 0, "lblSchede", QStringLiteral("Schede in archivio"));
    lblInVendita = addFigure(grid, 1, "lblInVendita", QStringLiteral("Schede in vendita"));
    lblValoreTotale = addFigure(grid, 2, "lblValoreTotale", QStringLiteral("Valore stimato totale"));
    lblValoreInVendita = addFigure(grid, 3, "lblValoreInVendita", QStringLiteral("Valore stimato in vendita"));
    cmdGuida = new PictureButton(SharedIcons::path("help"), QSize(40, 40), QStringLiteral("Guida"), panel);
    cmdGuida->setObjectName(QStringLiteral("cmdGuida"));
    cmdGuida->setToolTip(QStringLiteral("Guida"));
    grid->addWidget(cmdGuida, 0, 4, 2, 1, Qt::AlignRight | Qt::AlignTop);
    // The figures share the width; the picture's column stays as narrow as the picture.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    // The menu starts empty and gets its topics from setHelpTitles; until then cmdGuidaClick asks
    // for topic 0 directly.
    mnuGuida = new QMenu(this);
    mnuGuida->setObjectName(QStringLiteral("mnuGuida"));
    connect(cmdGuida, &QAbstractButton::clicked, this, &frmStatistiche::cmdGuidaClick);
    lblSenzaValore = new QLabel(panel);
    lblSenzaValore->setObjectName(QStringLiteral("lblSenzaValore"));
    lblSenzaValore->setFont(QFont(QStringLiteral("Tahoma"), 10));
    lblSenzaValore->setStyleSheet(Palette::styleSheet("color: @DeepBlue; font-style: italic;"));
    lblSenzaValore->setWordWrap(true);
    grid->addWidget(lblSenzaValore, 2, 0, 1, 4);
    return panel;
}

// Hands the new chart view back through the reference, so the constructor's member is set by the
// call, and returns the panel that holds the chart and its save button.
QWidget *frmStatistiche::buildChartPanel(QChartView *&view, const ChartPlace &place)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QLatin1String(place.chart) + QStringLiteral("Pannello"));
    ListWindowLook::applyPanel(panel);
    view = BarChart::makeView(place.title, panel);
    view->setObjectName(QLatin1String(place.chart));
    // The chart's viewport takes the focus too.
    view->setAccessibleName(place.title);
    view->viewport()->setAccessibleName(place.title);
    QPushButton *save = ListWindowLook::button(place.button, QStringLiteral("Salva immagine..."), "photo-save", panel);
    // Every chart has its own "Salva immagine...": the description says which.
    save->setAccessibleDescription(place.title);
    // The pointer and the file name are captured as copies because the click comes long after this
    // call: the ChartPlace passed by the constructor is a temporary that is gone by then.
    connect(save, &QPushButton::clicked, this,
            [this, shown = view, file = place.offeredFile] { saveChart(shown, file); });
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(view, 1);
    column->addLayout(row);
    return panel;
}

void frmStatistiche::setHelpTitles(const QStringList &titles)
{
    // Clearing deletes the actions the menu owns, and their connections with them, so a second
    // call replaces the topics instead of adding to them.
    mnuGuida->clear();
    for (int i = 0; i < titles.size(); ++i)
        connect(mnuGuida->addAction(titles[i]), &QAction::triggered, this, [this, i] { emit helpRequested(i); });
}

// With no topic or just one there is nothing to choose, so topic 0 is requested at once; from two
// topics on, the menu opens and the chosen action emits its own index.
void frmStatistiche::cmdGuidaClick()
{
    const QList<QAction *> topics = mnuGuida->actions();
    if (topics.size() < 2) {
        emit helpRequested(0);
        return;
    }
    // Under the picture, with the first topic ready for Enter.
    mnuGuida->popup(cmdGuida->mapToGlobal(QPoint(0, cmdGuida->height())));
    mnuGuida->setActiveAction(topics.front());
}

void frmStatistiche::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; they don't cause another scan. A window hidden and shown again by the program does
    // read the archive afresh.
    if (!event->spontaneous())
        readArchive();
}

void frmStatistiche::readArchive()
{
    std::optional<ArchiveStatistics> statistics;
    try {
        // The wait cursor lives only inside the try block, so it is already gone when the catch
        // block shows its notice. The optional is declared outside to carry the result past that
        // scope.
        const WaitCursor wait;
        statistics = ArchiveStatistics::scan(m_archivePath);
    } catch (const ArchiveAccessError &) {
        // This code runs inside showEvent, so the reject below is left to the event loop, which
        // runs it once the showing is over. Returning here also leaves showFigures uncalled, as
        // there are no statistics to show.
        m_context.dialogs->notice(this, Dialogs::Icon::Error, ArchiveAccessError::message());
        // Figures of part of the archive would mislead: the window goes.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    showFigures(*statistics);
}

void frmStatistiche::showFigures(const ArchiveStatistics &s)
{
    lblSchede->setText(QLocale().toString(s.cards()));
    lblInVendita->setText(QLocale().toString(s.cardsForSale()));
    lblValoreTotale->setText(euro(s.totalValue()));
    lblValoreInVendita->setText(euro(s.valueForSale()));
    lblSenzaValore->setText(missingValues(s));
    lblSenzaValore->setVisible(!lblSenzaValore->text().isEmpty());
    // The charts below are filled even when the sentence is showing, so they also match the latest
    // scan while their page is hidden.
    stkGrafici->setCurrentWidget(s.cards() == 0 ? static_cast<QWidget *>(lblNessunaScheda) : stkGrafici->widget(0));
    BarChart::fill(chtPaesi, s.byCountry(), BarChart::Bars::Horizontal);
    BarChart::fill(chtDecenni, s.byDecade(), BarChart::Bars::Vertical);
    BarChart::fill(chtStati, s.byCondition(), BarChart::Bars::Horizontal);
}

// An empty path, or a refusal to replace the file, ends the save silently; only a failed save
// brings up a notice.
void frmStatistiche::saveChart(QChartView *view, const QString &offeredFile)
{
    const QString path = m_context.dialogs->saveFileNameNoOverwriteCheck(
        this, QStringLiteral("Selezionare la cartella in cui si desidera salvare l'immagine Png."), offeredFile,
        QStringLiteral("Immagine Png (*.png)"));
    if (path.isEmpty() || !ReplaceQuestion::allows(*m_context.dialogs, this, path))
        return;
    // The image is encoded in memory first, so the target file isn't touched unless the encoding
    // succeeds. The byte array is declared before the buffer that writes into it, and so outlives
    // it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The grab draws the view at its present size, so a larger window gives a larger image. The
    // file is replaced only if the encoding returned true; a failure of either step leads to the
    // same notice.
    if (view->grab().toImage().save(&buffer, "PNG") && CheckedFile::replace(path, png))
        return;
    m_context.dialogs->notice(
        this, Dialogs::Icon::Error,
        QStringLiteral("Attenzione: non è stato possibile salvare l'immagine nel file \"%1\".\r\n\r\n"
                       "Accertarsi di possedere i privilegi di scrittura nella cartella scelta e che il disco non "
                       "sia pieno.")
            .arg(QFileInfo(path).fileName()));
}
