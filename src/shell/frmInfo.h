#pragma once

#include "ui/AppContext.h"
#include "ui/ShellLook.h"

// The about window, with a link that starts a mail to the maker.
class frmInfo : public FixedDialog {
    Q_OBJECT
public:
    frmInfo(const AppContext &context, QWidget *parent);

private:
    AppContext m_context;
};
