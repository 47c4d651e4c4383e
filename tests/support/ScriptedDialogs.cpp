/*
 * Plays a queue of expected dialogs against those the tested code opens. The expect functions
 * append to the queue; each dialog function wraps its call in a Box for take(), which removes the
 * front entry, compares the two and hands back the scripted answer. Mismatches gather in m_errors,
 * and done() adds the entries still queued, so expectations go in before the tested code runs and
 * done() is asked after it.
 */
#include "support/ScriptedDialogs.h"

#include <QPrinter>
#include <QTest>

namespace {
QString describe(const ScriptedDialogs::Box &b)
{
    // Indexed by the value of Kind, so the order here must follow that enum, as icons must follow
    // Icon.
    static const char *kinds[] = {"notice", "question", "plain", "open file", "save file", "print dialog", "folder"};
    static const char *icons[] = {"warning", "information", "error"};
    QString s = QString::fromLatin1(kinds[int(b.kind)]);
    if (b.kind == ScriptedDialogs::Kind::Notice)
        s += QLatin1Char('/') + QString::fromLatin1(icons[int(b.icon)]);
    return s + QStringLiteral(" \"") + b.text + QLatin1Char('"');
}
}  // namespace

ScriptedDialogs &ScriptedDialogs::expectNotice(Icon icon, const QString &text)
{
    m_expected.append({Kind::Notice, icon, text, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectQuestion(const QString &text, bool yes)
{
    m_expected.append({Kind::Question, Icon::Information, text, yes ? QStringLiteral("yes") : QStringLiteral("no")});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectPlain(const QString &text)
{
    m_expected.append({Kind::Plain, Icon::Information, text, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectOpenFile(const QString &path)
{
    // The text stays empty because take() compares no captions for file dialogs.
    m_expected.append({Kind::OpenFile, Icon::Information, {}, path});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectSaveFile(const QString &path)
{
    m_expected.append({Kind::SaveFile, Icon::Information, {}, path});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectFolder(const QString &path)
{
    m_expected.append({Kind::Folder, Icon::Information, {}, path});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectPrintDialog(const QString &pdfPath)
{
    m_expected.append({Kind::Print, Icon::Information, {}, pdfPath});
    return *this;
}

bool ScriptedDialogs::done(QString *why) const
{
    // Works on a copy, so asking twice gives the same result.
    QStringList problems = m_errors;
    for (const Box &b : m_expected)
        problems << QStringLiteral("expected but never shown: ") + describe(b);
    if (why)
        *why = problems.join(QStringLiteral("; "));
    return problems.isEmpty();
}

void ScriptedDialogs::reset()
{
    m_expected.clear();
    m_shown.clear();
    m_fileDialogs.clear();
    m_errors.clear();
}

QString ScriptedDialogs::take(const Box &box)
{
    m_shown.append(box);
    const bool fileDialog =
        box.kind == Kind::OpenFile || box.kind == Kind::SaveFile || box.kind == Kind::Print || box.kind == Kind::Folder;
    // With nothing queued, the empty answer reads as "no" to a question and as cancelled to a file
    // or print dialog. The return is needed because qFail records the failure without leaving this
    // function, and takeFirst() needs a non-empty list.
    if (m_expected.isEmpty()) {
        m_errors << QStringLiteral("unexpected ") + describe(box);
        QTest::qFail(qPrintable(m_errors.last()), __FILE__, __LINE__);
        return {};
    }
    // The front entry is used up even when it does not match, so one wrong box costs one
    // expectation. If question "A" with "yes" is expected and question "B" is shown, the error is
    // noted and the answer is still "yes".
    const Box expected = m_expected.takeFirst();
    const bool same = expected.kind == box.kind && (fileDialog || expected.text == box.text)
                      && (box.kind != Kind::Notice || expected.icon == box.icon);
    if (!same) {
        m_errors << QStringLiteral("expected ") + describe(expected) + QStringLiteral(", shown ") + describe(box);
        QTest::qFail(qPrintable(m_errors.last()), __FILE__, __LINE__);
    }
    return expected.answer;
}

void ScriptedDialogs::notice(QWidget *, Icon icon, const QString &text)
{
    take({Kind::Notice, icon, text, {}});
}

bool ScriptedDialogs::question(QWidget *, const QString &text)
{
    return take({Kind::Question, Icon::Information, text, {}}) == QLatin1String("yes");
}

void ScriptedDialogs::plain(QWidget *, const QString &text)
{
    take({Kind::Plain, Icon::Information, text, {}});
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter)
{
    m_fileDialogs.append({caption, folder, filter});
    return take({Kind::OpenFile, Icon::Information, caption, {}});
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &caption, const QString &path, const QString &filter)
{
    m_fileDialogs.append({caption, path, filter});
    return take({Kind::SaveFile, Icon::Information, caption, {}});
}

QString ScriptedDialogs::folderName(QWidget *, const QString &caption, const QString &folder)
{
    m_fileDialogs.append({caption, folder, {}});
    return take({Kind::Folder, Icon::Information, caption, {}});
}

bool ScriptedDialogs::choosePrinter(QWidget *, QPrinter &printer)
{
    const QString path = take({Kind::Print, Icon::Information, {}, {}});
    // A cancelled dialog leaves the printer's settings untouched.
    if (path.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}
