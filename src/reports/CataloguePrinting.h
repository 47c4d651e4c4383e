#pragma once

#include <QString>

#include <vector>

struct AppContext;
class QWidget;

// Prints the illustrated catalogue from any window: asks how many cards a
// page, shows the print dialog, draws the pages under a progress window
// whose "Annulla" stops it (a cancelled PDF file is never written), and
// shows a failure with its own text.
namespace CataloguePrinting {
// `numbers` are the cards listed, in the order they print; none means the whole archive.
void run(QWidget *parent, const AppContext &context, const QString &archivePath, const QString &archiveName,
         const std::vector<qint64> &numbers);
}  // namespace CataloguePrinting
