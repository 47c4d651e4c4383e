#pragma once

#include <QString>

class QPrinter;
class QWidget;

// The message boxes and file dialogs every window uses; tests replace it with
// a scripted one.
class Dialogs {
public:
    enum class Icon { Warning, Information, Error };

    virtual ~Dialogs() = default;
    // Notice: icon, OK and Cancel; the answer is ignored.
    virtual void notice(QWidget *parent, Icon icon, const QString &text) = 0;
    // Question: Yes and No; true for Yes.
    virtual bool question(QWidget *parent, const QString &text) = 0;
    // Plain: text and OK.
    virtual void plain(QWidget *parent, const QString &text) = 0;
    // File dialogs: the chosen path, or empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &path,
                                 const QString &filter) = 0;
    // A save dialog that leaves an existing file's replace question to the
    // caller, who asks it through question(). Dialogs that never ask about an
    // existing file themselves (as scripted ones) need not override it.
    virtual QString saveFileNameNoOverwriteCheck(QWidget *parent, const QString &caption, const QString &path,
                                                 const QString &filter)
    {
        return saveFileName(parent, caption, path, filter);
    }
    // Folder dialog: the chosen existing folder, or empty when cancelled.
    virtual QString folderName(QWidget *parent, const QString &caption, const QString &folder) = 0;
    // Print dialog: the user picks the printer (or a PDF file) for `printer`; false when cancelled.
    virtual bool choosePrinter(QWidget *parent, QPrinter &printer) = 0;
};
