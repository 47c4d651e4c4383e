/*
 * Catches at notify(), the point Qt passes events through, whatever a handler throws, and shows it
 * over the modal window or else the active one.
 */
#include "shell/NummotecaApplication.h"

#include "shell/FailureBox.h"

#include <stdexcept>

NummotecaApplication::NummotecaApplication(int &argc, char **argv) : QApplication(argc, argv)
{}

bool NummotecaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        FailureBox::show(m_dialogs, activeModalWidget() ? activeModalWidget() : activeWindow(), failure);
    } catch (...) {
        FailureBox::show(m_dialogs, activeModalWidget() ? activeModalWidget() : activeWindow(),
                         std::runtime_error("Si è verificato un errore imprevisto."));
    }
    // The event whose handler threw is reported as not handled.
    return false;
}
