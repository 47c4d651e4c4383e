/*
 * Takes a catalogue from the options dialog to the printer in three steps: choose the cards per
 * page, build the report from the archive, print it with a progress callback. Refusing the options
 * or failing to read the archive ends the run before the print dialog; a cancelled print ends
 * without a message.
 */
#include "reports/CataloguePrinting.h"

#include "reportcore/IllustratedCatalogue.h"
#include "reports/ReportPrinting.h"
#include "reports/frmStampaCatalogo.h"
#include "storage/TArchivio.h"
#include "ui/AppContext.h"
#include "ui/Dialogs.h"
#include "ui/WaitCursor.h"

#include <QProgressDialog>

#include <memory>
#include <optional>

void CataloguePrinting::run(QWidget *parent, const AppContext &context, const QString &archivePath,
                            const QString &archiveName, const std::vector<qint64> &numbers)
{
    int cardsPerPage = IllustratedCatalogue::DefaultCardsPerPage;
    {
        frmStampaCatalogo options(parent);
        if (options.exec() != QDialog::Accepted)
            return;
        cardsPerPage = options.cardsPerPage();
    }
    std::optional<Report> report;
    try {
        // Lives only in this block, so it is gone before the handler below shows its message.
        const WaitCursor wait;
        report = IllustratedCatalogue::build({context.programFolder, archivePath, archiveName, context.clock()},
                                             numbers, cardsPerPage);
    } catch (const ArchiveAccessError &) {
        context.dialogs->plain(parent, ArchiveAccessError::message());
        return;
    }
    // Made at the first page: the print dialog is closed by then.
    std::unique_ptr<QProgressDialog> progress;
    // Receives the pages drawn and the total, and returns false once "Annulla" was pressed, which
    // asks the printing to stop.
    const auto drawn = [&](int pages, int of) {
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Stampa del catalogo in corso..."),
                                                         QStringLiteral("Annulla"), 0, of, parent);
            progress->setObjectName(QStringLiteral("frmAvanzamento"));
            progress->setWindowTitle(QStringLiteral(" Stampa catalogo"));
            progress->setAccessibleName(QStringLiteral("Avanzamento della stampa del catalogo"));
            // Modal, so that each value set turns the event loop and "Annulla" is heard.
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(0);
            // Left on, these two would reset and hide the dialog as soon as the value reaches the
            // last page.
            progress->setAutoReset(false);
            progress->setAutoClose(false);
            progress->setValue(0);  // starts its clock: it shows at the next value
        }
        progress->setValue(pages);
        return !progress->wasCanceled();
    };
    const ReportPrinting::Result result = ReportPrinting::print(*report, *context.dialogs, parent, drawn);
    // Removes the progress window before a failure is shown; does nothing if no page was reported.
    progress.reset();
    if (result.outcome == ReportPrinting::Outcome::Failed)
        context.dialogs->plain(parent, result.failure);
}
