#pragma once

#include "ui/AppContext.h"
#include "ui/ShellLook.h"

struct HelpTopic;
class QLabel;
class QPlainTextEdit;

// Shows one help topic, and opens the PDF guide of the program folder.
class frmGuida : public FixedDialog {
    Q_OBJECT
public:
    frmGuida(const AppContext &context, QWidget *parent);

    void setTopic(const HelpTopic &topic);

    // Opens a new help window owned by `opener` with the topic, waits until it closes.
    static void showTopic(const AppContext &context, QWidget *opener, const HelpTopic &topic);

private:
    void openGuide();

    AppContext m_context;
    QLabel *lblTitolo;
    QPlainTextEdit *txtGuida;
};
