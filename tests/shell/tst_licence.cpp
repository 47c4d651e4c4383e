/*
 * Checks that the licence texts reach the user through the program's windows. Each test builds a
 * real window on m_context, finds its controls by object name and reads their text back. The
 * credits window is driven through its button into the modal components window, a link clicked
 * there must arrive in m_shell, and the about window is read through a label's accessible name.
 * init() has to run first, because it fills the context the windows are built on.
 */
#include "shell/frmComponenti.h"
#include "shell/frmInfo.h"
#include "shell/frmSplash.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "ui/AppContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

class tst_Licence : public QObject {
    Q_OBJECT

private slots:
    void init();
    void creditsOpenTheComponents_data();
    void creditsOpenTheComponents();
    void componentLinksGoToTheDesktop();
    void aboutStatesTheLicence();

private:
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    AppContext m_context;
};

void tst_Licence::init()
{
    // The members outlive a single row, so what one row left in them is cleared before the next.
    // The context holds pointers to the first two, which therefore have to outlive the windows
    // built on it.
    m_dialogs.reset();
    m_shell.targets.clear();
    m_context = AppContext{QDir::tempPath() + QLatin1Char('/'), &m_dialogs, &m_shell};
}

void tst_Licence::creditsOpenTheComponents_data()
{
    QTest::addColumn<QString>("credited");
    // Each value is looked for as a substring. The notice rows use a phrase from inside the
    // notice, so a list of bare component names would not pass.
    QTest::newRow("own licence") << "versione 3 o (a tua scelta) qualsiasi versione successiva";
    QTest::newRow("Qt") << "Qt 6";
    QTest::newRow("Qt Charts") << "Qt Charts";
    QTest::newRow("csv reader") << "libcsv";
    QTest::newRow("zip, with its notice") << "Dieter Baron and Thomas Klausner";
    QTest::newRow("deflate, with its notice") << "Neither the name of Intel Corporation";
    QTest::newRow("zlib, with its notice") << "This notice may not be removed or altered";
    QTest::newRow("sodium, with its notice") << "ISC DISCLAIMS ALL WARRANTIES";
    QTest::newRow("icons, with their notice") << "Copyright (c) 2020-2026 Paweł Kuna";
}

// The credits window leads to every component, each with the notice its licence asks for.
void tst_Licence::creditsOpenTheComponents()
{
    QFETCH(QString, credited);
    frmSplash credits(m_context, nullptr);
    credits.show();
    QString shown, caption;
    // Queued before the click: the modal window holds up click() until it closes, so this runs
    // from inside that window's own event loop.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<frmComponenti *>(QApplication::activeModalWidget());
        // Without the expected window the caption stays empty and the comparison after the click
        // fails.
        if (!window)
            return;
        // Copied out before the button below closes the window.
        caption = window->windowTitle();
        shown = window->findChild<QTextBrowser *>(QStringLiteral("txtComponenti"))->toPlainText();
        window->findChild<QAbstractButton *>(QStringLiteral("btnChiudi"))->click();
    });
    credits.findChild<QAbstractButton *>(QStringLiteral("btnComponenti"))->click();
    QCOMPARE(caption, QStringLiteral(" Componenti di Nummoteca"));
    QVERIFY2(shown.contains(credited), qPrintable(shown.left(200)));
    // Closing the components window leads back to the credits, which must still be open.
    QVERIFY(credits.isVisible());
}

void tst_Licence::componentLinksGoToTheDesktop()
{
    frmComponenti window(m_context, nullptr);
    auto *text = window.findChild<QTextBrowser *>(QStringLiteral("txtComponenti"));
    const QUrl address(QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html"));
    // The signal is emitted directly, so no link has to be found on screen and clicked.
    emit text->anchorClicked(address);
    QCOMPARE(m_shell.targets, QStringList{address.toString()});
    // The window keeps its text: it does not follow the link itself.
    QVERIFY(text->toPlainText().contains(QStringLiteral("Tabler Icons")));

    // The keyboard leaves the text for "Chiudi" with one Tab.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), text);
    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnChiudi"));
}

void tst_Licence::aboutStatesTheLicence()
{
    frmInfo about(m_context, nullptr);
    const QString notice = about.findChild<QLabel *>(QStringLiteral("imgWarning"))->accessibleName();
    QVERIFY2(notice.contains(QStringLiteral("GNU General Public License, versione 3 o successiva")),
             qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("senza alcuna garanzia")), qPrintable(notice));
    // The notice must not speak of a prohibition as well, which would contradict the licence it
    // has just named.
    QVERIFY2(!notice.contains(QStringLiteral("vietata")), qPrintable(notice));
}

QTEST_MAIN(tst_Licence)
#include "tst_licence.moc"
