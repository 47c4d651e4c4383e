/*
 * Loads the cards that a summary scan reports for one line into the editor, behind a wait cursor.
 */
#include "reports/CardRecall.h"

#include "reportcore/SummaryScan.h"
#include "storage/TArchivio.h"
#include "ui/CardOnScreen.h"
#include "ui/WaitCursor.h"

void CardRecall::recall(CardOnScreen &editor, const std::optional<QByteArray> &line, bool deliver,
                        std::optional<qint64> number)
{
    const WaitCursor wait;
    try {
        SummaryScan::recall(editor.archivePath(), line, [&](const TScheda &card, qint64 n) {
            // The callback returns nothing, so a card handed over or skipped here cannot end the
            // scan early.
            if (deliver && (!number || n == *number))
                editor.showRecord(card, n);
        });
    } catch (const ArchiveAccessError &) {
        // The recall ends without a message; what it already wrote stays.
    }
}
