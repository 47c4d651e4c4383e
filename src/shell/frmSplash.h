#pragma once

#include "ui/AppContext.h"
#include "ui/ShellLook.h"

// The credits window, with a link to the maker's web site.
class frmSplash : public FixedDialog {
    Q_OBJECT
public:
    frmSplash(const AppContext &context, QWidget *parent);

protected:
    const QWidget *centreOwner() const override { return parentWidget(); }

private:
    AppContext m_context;
};
