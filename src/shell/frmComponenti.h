#pragma once

#include "ui/AppContext.h"
#include "ui/ShellLook.h"

// The program's licence and the components it is built on, each with the
// licence and notice it asks for; opened from the credits window.
class frmComponenti : public FixedDialog {
    Q_OBJECT
public:
    frmComponenti(const AppContext &context, QWidget *parent);

    // The notices as shipped with the program (THIRD-PARTY.md, in Markdown).
    static QString notices();

protected:
    const QWidget *centreOwner() const override { return parentWidget(); }

private:
    AppContext m_context;
};
