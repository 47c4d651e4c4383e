#pragma once

#include <QApplication>

class Dialogs;

// The application object: a failure that no window action caught is shown
// with its own text in a plain box, and the run goes on.
class NummotecaApplication : public QApplication {
    Q_OBJECT
public:
    NummotecaApplication(int &argc, char **argv);

    void setDialogs(Dialogs *dialogs) { m_dialogs = dialogs; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    Dialogs *m_dialogs = nullptr;
};
