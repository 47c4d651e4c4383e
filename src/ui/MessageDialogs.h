/*
 * Implements the dialog interface with Qt's modal boxes and dialogs: each call blocks until the
 * user answers, then returns the answer.
 */
#pragma once

#include "ui/Dialogs.h"

// The real message boxes and file dialogs.
class MessageDialogs final : public Dialogs {
public:
    void notice(QWidget *parent, Icon icon, const QString &text) override;
    // No is the default button, so a bare Enter answers false.
    bool question(QWidget *parent, const QString &text) override;
    void plain(QWidget *parent, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter) override;
    // With the filter "PDF (*.pdf)" a typed "lista" comes back as "lista.pdf"; "*.*" alone adds no
    // suffix.
    QString saveFileNameNoOverwriteCheck(QWidget *parent, const QString &caption, const QString &path,
                                         const QString &filter) override;
    QString folderName(QWidget *parent, const QString &caption, const QString &folder) override;
    bool choosePrinter(QWidget *parent, QPrinter &printer) override;
};
