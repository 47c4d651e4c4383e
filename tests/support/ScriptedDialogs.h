#pragma once

#include "ui/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// A Dialogs that answers from a script and records every box.
// A box that nobody scripted, or one of another kind or text, fails the test
// (checked by verifyDone(), and reported at once through QTest::qFail).
class ScriptedDialogs final : public Dialogs {
public:
    enum class Kind { Notice, Question, Plain, OpenFile, SaveFile, Print, Folder };

    struct Box {
        Kind kind;
        Icon icon = Icon::Information;  // notices only
        QString text;                   // message text, or the file dialog's caption
        QString answer;                 // question: "yes"/"no"; file dialogs: the path
    };

    // Expectations, in the order the boxes must appear.
    ScriptedDialogs &expectNotice(Icon icon, const QString &text);
    ScriptedDialogs &expectQuestion(const QString &text, bool yes);
    ScriptedDialogs &expectPlain(const QString &text);
    ScriptedDialogs &expectOpenFile(const QString &path);  // empty path: cancelled
    ScriptedDialogs &expectSaveFile(const QString &path);
    ScriptedDialogs &expectFolder(const QString &path);  // empty path: cancelled
    // The print dialog, answered with PDF output to `pdfPath`; an empty path cancels it.
    ScriptedDialogs &expectPrintDialog(const QString &pdfPath);

    // Every box shown so far.
    const QList<Box> &shown() const { return m_shown; }
    // How each file dialog was opened, in order.
    struct FileDialog {
        QString caption;
        QString offered;  // the folder or file name offered
        QString filter;
    };
    const QList<FileDialog> &fileDialogs() const { return m_fileDialogs; }
    // True when every expected box appeared and nothing else did; the failure text otherwise.
    bool done(QString *why = nullptr) const;
    void reset();

    void notice(QWidget *parent, Icon icon, const QString &text) override;
    bool question(QWidget *parent, const QString &text) override;
    void plain(QWidget *parent, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter) override;
    QString folderName(QWidget *parent, const QString &caption, const QString &folder) override;
    bool choosePrinter(QWidget *parent, QPrinter &printer) override;

private:
    QString take(const Box &box);

    QList<Box> m_expected;
    QList<Box> m_shown;
    QList<FileDialog> m_fileDialogs;
    QStringList m_errors;
};

// Fails the calling test when the script was not played out exactly.
#define VERIFY_DIALOGS(d)                                                                                              \
    do {                                                                                                               \
        QString why_;                                                                                                  \
        QVERIFY2((d).done(&why_), qPrintable(why_));                                                                   \
    } while (false)
