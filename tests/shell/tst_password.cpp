/*
 * Tests the password file and the two windows that use it, one that asks for the password and one
 * that changes it. Each row starts in a new temporary folder, where prepare() puts the password
 * file into a given state; a window is then filled in and confirmed, and the test compares the box
 * shown, the signal sent, the fields and the file left on disk. The expected box has to be
 * announced to m_dialogs before the click or key that raises it. Files that could block or flood a
 * reader are tried in a child process before a window touches them.
 */
#include "shell/frmCambiaPassword.h"
#include "shell/frmPassword.h"
#include "storage/Crypt.h"
#include "storage/PasswordFile.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "support/WithoutPermissionOverride.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The texts do double duty: the data tables give them as the expected box, and the tests compare
// that box with them again to choose which state of the fields to check.
const QString Wrong = QStringLiteral("Attenzione: password errata.");
const QString ReadError = QStringLiteral(
    "Attenzione: si è verificato un errore durante la procedura di lettura della password. Si consiglia di "
    "reinstallare il software.");
const QString OldWrong = QStringLiteral("Attenzione: vecchia password errata.");
const QString NotConfirmed = QStringLiteral(
    "Attenzione: la nuova password non è stata confermata correttamente. E' necessario reinserire entrambi i "
    "valori.");
const QString Changed = QStringLiteral("Modifica della password completata con successo.");
const QString ChangeError = QStringLiteral(
    "Attenzione: si è verificato un errore durante la procedura di modifica della password. Si consiglia di "
    "reinstallare il software.");

// A verifier of "LIRA" whose cost part ("m=..,t=..,p=..") is replaced: a crafted file.
QString withCost(const QByteArray &cost)
{
    // Salt and hash stay those of a genuine verifier; the cost alone changes. Given the very cost
    // makeVerifier() used, the result is therefore still a good verifier of "LIRA", which the last
    // row of login_data() relies on.
    QByteArray verifier = Crypt::makeVerifier(QStringLiteral("LIRA")).toLatin1();
    // The text has the form $argon2id$v=..$m=..,t=..,p=..$salt$hash. It begins with '$', so
    // parts[0] is empty, parts[1] the algorithm, parts[2] the version and parts[3] the cost.
    QList<QByteArray> parts = verifier.split('$');
    parts[3] = cost;
    return PasswordFile::toHex(QString::fromLatin1(parts.join('$')));
}

// A genuine verifier of "LIRA" made at a lower cost than the program's own.
QString cheaperVerifier()
{
    char out[crypto_pwhash_STRBYTES];
    // Hashed in capitals, the form a typed password is folded to: the row using this verifier
    // types "lira".
    const QByteArray password = "LIRA";
    if (crypto_pwhash_str(out, password.constData(), quint64(password.size()), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN)
        != 0)
        return {};
    // libsodium ends the text in `out` with a zero byte, so it can be converted without a length.
    // On failure the function returns an empty value, which login() would answer with the "Wrong"
    // box, and the row would fail.
    return PasswordFile::toHex(QString::fromLatin1(out));
}

// How the password file of a row is prepared.
enum class Stored { Password, PasswordOddDigit, PasswordLowerCase, RawValue, RawFile, Missing };

// What stands in place of the password file, none of it a password file to read.
enum class InItsPlace { Folder, NoReadPermission, Pipe, LinkToDevice, HugeLine, ManyEmptyLines, LinkOut, LinkIn };

// What a check of the password file answered in a child process.
enum class Verdict { Accepted, Refused, Unreadable, Stuck };

// Checks `typed` against the password file in a child process with a few
// seconds and some memory to spare, so that a read that would wait for ever
// or run away with the memory fails the row instead of the whole run.
Verdict checkInChild(const QString &path, const QString &typed)
{
    const pid_t child = fork();
    if (child == 0) {
        // SIGALRM ends a child that is still waiting after five seconds. It then has no normal
        // exit status, which the parent reports as Stuck.
        alarm(5);
        // The first number in statm is the whole address space of the process, in pages. If it
        // cannot be read, pages stays 0, no memory limit is set and the alarm alone guards the
        // child.
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (pages > 0) {
            // RLIMIT_AS counts what the process has already mapped, and the child inherits all of
            // the parent's mappings. The limit is therefore the present size plus 512 MiB (512 <<
            // 20 bytes), which leaves room for hashing but not for a read without end.
            const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
            const rlimit memory{room, room};
            setrlimit(RLIMIT_AS, &memory);
        }
        try {
            // _exit() leaves at once, without running the exit handlers or flushing the buffers
            // copied from the parent, which would otherwise act twice. The codes 0, 1 and 2 follow
            // the order of Verdict: accepted, refused, unreadable.
            _exit(PasswordFile(path).accepts(typed) ? 0 : 1);
        } catch (const PasswordFile::Failure &) {
            _exit(2);
        } catch (...) {
            // Running out of memory ends up here as std::bad_alloc; code 3 is reported as Stuck,
            // not as a clean refusal.
            _exit(3);
        }
    }
    int status = 0;
    // A failed fork, a failed wait, death by a signal and any code above 2 all count as Stuck.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 2)
        return Verdict::Stuck;
    // Relies on the order of the enumerators: a new Verdict put before Unreadable would shift the
    // meaning of the codes.
    return Verdict(WEXITSTATUS(status));
}

// What is at a path, without following a link: enough to see it left as it was.
QString kindOf(const QString &path)
{
    // QFileInfo looks at the path without opening it, so this does not block on a pipe.
    const QFileInfo info(path);
    // Asked first, because isDir() and isFile() follow a link and would describe its target
    // instead.
    if (info.isSymLink())
        return QStringLiteral("link to ") + info.symLinkTarget();
    if (info.isDir())
        return QStringLiteral("folder");
    // The size is part of the answer, so a file rewritten at another length shows up as changed.
    if (info.isFile())
        return QStringLiteral("file of %1 bytes").arg(info.size());
    // A pipe exists but is neither folder nor regular file, so it gets here.
    return info.exists() ? QStringLiteral("another kind of file") : QStringLiteral("nothing");
}
}  // namespace
// Needed for the enums to serve as column types in addColumn() and QFETCH. The macro has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Stored)
Q_DECLARE_METATYPE(InItsPlace)

class tst_Password : public QObject {
    Q_OBJECT

private slots:
    void init();

    void storedForm();
    void storeFailsOnUnwritableFile();
    void readAfreshOnEveryCheck();
    void login_data();
    void login();
    void okEnabling_data();
    void okEnabling();
    void change_data();
    void change();
    void changeReadBackByFreshLogin();
    void changeEnterRing();
    void failedChangeKeepsOldPassword_data();
    void failedChangeKeepsOldPassword();
    void unreadableFile_data();
    void unreadableFile();
    void otherLinesOfTheFileKept();

private:
    QString passwordPath() const { return m_context.path(PasswordFile::fileName()); }
    void prepare(Stored kind, const QString &value);
    void writeFile(const QByteArray &content);
    void showAndActivate(QWidget *window);

    // Replaced in init(), which deletes the previous row's folder with all it holds.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    AppContext m_context;
};

void tst_Password::init()
{
    // Runs before each data row as well as each plain test, so no row sees a password file left by
    // another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs.reset();
    // The context keeps pointers to the two members, not copies, so expectations set on m_dialogs
    // afterwards reach the windows.
    m_context = AppContext{m_dir->path() + QLatin1Char('/'), &m_dialogs, &m_shell};
}

void tst_Password::writeFile(const QByteArray &content)
{
    QFile file(passwordPath());
    // WriteOnly truncates, so an existing file is replaced as a whole. The content reaches the
    // disk when `file` is destroyed on return.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void tst_Password::prepare(Stored kind, const QString &value)
{
    switch (kind) {
    case Stored::Password: PasswordFile(passwordPath()).store(value); break;
    case Stored::PasswordOddDigit:
    case Stored::PasswordLowerCase: {
        // A genuine file is stored first, its digits are read back, and the file is then written
        // again with the digits altered. Only the spelling of the value differs from what store()
        // produced.
        PasswordFile(passwordPath()).store(value);
        const QString digits = PasswordFile(passwordPath()).rawValue();
        // The added 7 makes the number of digits odd, leaving it without a partner to form a
        // character.
        prepare(Stored::RawValue, kind == Stored::PasswordOddDigit ? digits + QLatin1Char('7') : digits.toLower());
        break;
    }
    // Written by hand in the layout store() uses, so the value can be something store() would
    // never produce.
    case Stored::RawValue: writeFile("[Accesso]\r\nValore=" + value.toLatin1() + "\r\n"); break;
    case Stored::RawFile: writeFile(value.toLatin1()); break;
    // The folder from init() is still empty, so there is nothing to remove.
    case Stored::Missing: break;
    }
}

void tst_Password::showAndActivate(QWidget *window)
{
    // Focus and key events go to the active window, so the tests may use them only after this wait
    // has succeeded.
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void tst_Password::storedForm()
{
    // Blanks at both ends and small letters, to show what is folded away before hashing: the check
    // below uses "LIRA D'ORO", trimmed and in capitals, with the inner blank and the apostrophe
    // kept.
    PasswordFile(passwordPath()).store(QStringLiteral("  Lira d'oro "));
    QFile file(passwordPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Trimming drops the final line end, which would otherwise give an empty third line.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].trimmed(), QByteArray("[Accesso]"));
    QVERIFY(lines[1].startsWith("Valore="));
    // "Valore=" is 7 characters long; trimming takes off a carriage return left by the split.
    const QByteArray digits = lines[1].mid(7).trimmed();
    // Two upper-case hexadecimal digits per character of a verifier, never the password.
    QCOMPARE(digits.size() % 2, 0);
    QCOMPARE(digits, digits.toUpper());
    const QString verifier = PasswordFile::fromHex(QString::fromLatin1(digits));
    QVERIFY(verifier.startsWith(QLatin1String("$argon2id$")));
    // fromHex() has undone the digits, so this looks for the password in the verifier itself,
    // where spelling it in hexadecimal could not hide it.
    QVERIFY(!verifier.contains(QLatin1String("LIRA")));
    QVERIFY(Crypt::verify(verifier, QStringLiteral("LIRA D'ORO")));
    // A fresh salt each time: the same password never gives the same value twice.
    const QString first = PasswordFile(passwordPath()).rawValue();
    // The same password in another spelling, so the salt is what makes the two values differ.
    PasswordFile(passwordPath()).store(QStringLiteral("Lira d'oro"));
    QVERIFY(PasswordFile(passwordPath()).rawValue() != first);
}

void tst_Password::storeFailsOnUnwritableFile()
{
    // A plain file where the folder should be: nothing can be written under it.
    QFile blocker(m_dir->filePath(QStringLiteral("cartella")));
    // Opening for writing creates the file; it can be closed at once, since its existence is all
    // that matters.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const PasswordFile file(blocker.fileName() + QStringLiteral("/unins000.dll"));
    QVERIFY_THROWS_EXCEPTION(PasswordFile::Failure, file.store(QStringLiteral("abc")));
}

void tst_Password::readAfreshOnEveryCheck()
{
    // Another copy of the program changes the file between two checks.
    const PasswordFile file(passwordPath());
    // The same PasswordFile object makes all the checks in this test. A value remembered from the
    // first check would let "prima" in again after the swap.
    file.store(QStringLiteral("PRIMA"));
    QVERIFY(file.accepts(QStringLiteral("prima")));
    const QString other = m_dir->filePath(QStringLiteral("altra.dll"));
    PasswordFile(other).store(QStringLiteral("DOPO"));
    // QFile::copy() refuses to overwrite, so the old file has to go first.
    QVERIFY(QFile::remove(passwordPath()));
    QVERIFY(QFile::copy(other, passwordPath()));
    QFile copied(passwordPath());
    QVERIFY(copied.open(QIODevice::ReadWrite));
    // Both files may be written within the same tick of the clock. A time five seconds ahead makes
    // the change visible to a reader that goes by modification times too.
    QVERIFY(copied.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    copied.close();
    QVERIFY(!file.accepts(QStringLiteral("prima")));
    QVERIFY(file.accepts(QStringLiteral("dopo")));
}

void tst_Password::login_data()
{
    QTest::addColumn<Stored>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");  // empty: accepted

    // The first rows fix how a typed password is folded: blanks at the ends are dropped, blanks
    // inside count, and case is ignored for plain letters.
    QTest::newRow("same letters in any case") << Stored::Password << "NUMMOTECA"
                                              << "nUmMoTeCa"
                                              << "";
    QTest::newRow("blanks around are ignored") << Stored::Password << "Lira"
                                               << " \t lira  "
                                               << "";
    QTest::newRow("blanks inside count") << Stored::Password << "LIRA"
                                         << "LI RA" << Wrong;
    QTest::newRow("accented capital typed as capital") << Stored::Password << "\u00C01"
                                                       << "\u00C01"
                                                       << "";
    // The other half of the row above: a small accented letter is not raised to its capital, so it
    // has to be typed as it was stored.
    QTest::newRow("accented small is not folded") << Stored::Password << "\u00C01"
                                                  << "\u00E01" << Wrong;
    QTest::newRow("a trailing odd digit is ignored") << Stored::PasswordOddDigit << "LIRA"
                                                     << "lira"
                                                     << "";
    QTest::newRow("digits in either case") << Stored::PasswordLowerCase << "LIRA"
                                           << "lira"
                                           << "";
    QTest::newRow("wrong password") << Stored::Password << "LIRA"
                                    << "LIRE" << Wrong;
    // From here to the lone digit, nothing usable is stored. That counts as a wrong password, not
    // as a read error, and must never let an empty value match.
    QTest::newRow("missing file") << Stored::Missing << ""
                                  << "LIRA" << Wrong;
    QTest::newRow("missing section") << Stored::RawFile << "[Altro]\nValore=41\n"
                                     << "LIRA" << Wrong;
    QTest::newRow("missing key") << Stored::RawFile << "[Accesso]\nAltro=41\n"
                                 << "LIRA" << Wrong;
    QTest::newRow("empty value") << Stored::RawValue << ""
                                 << "LIRA" << Wrong;
    // A digit without a partner is dropped, as in the odd digit row above. Here nothing remains,
    // so the value is empty.
    QTest::newRow("a lone digit reads as empty") << Stored::RawValue << "4"
                                                 << "LIRA" << Wrong;
    // From here on a value is present but cannot be a verifier, which gives the read error and
    // leaves the typed text in the field.
    QTest::newRow("not hexadecimal") << Stored::RawValue << "4G41"
                                     << "LIRA" << ReadError;
    // An even number of valid digits, so it passes the hexadecimal step and is stopped when the
    // decoded text turns out not to be a verifier.
    QTest::newRow("hexadecimal but not a verifier") << Stored::RawValue << "4C495241"
                                                    << "LIRA" << ReadError;
    QTest::newRow("a list is not hexadecimal") << Stored::RawValue << "41,42"
                                               << "LIRA" << ReadError;
    // Crafted costs are refused before any hashing: 4 GiB of memory, passes without end, many lanes.
    QTest::newRow("memory cost above the written one")
        << Stored::RawValue << withCost("m=4194304,t=2,p=1") << "LIRA" << ReadError;
    // 4294967295 is the largest 32-bit number; memory and lanes are left at the program's own
    // cost, so the passes alone cause the refusal.
    QTest::newRow("passes above the written ones")
        << Stored::RawValue << withCost("m=65536,t=4294967295,p=1") << "LIRA" << ReadError;
    QTest::newRow("more than one lane") << Stored::RawValue << withCost("m=65536,t=2,p=4") << "LIRA" << ReadError;
    QTest::newRow("cost that is no number") << Stored::RawValue << withCost("m=6553x,t=2,p=1") << "LIRA" << ReadError;
    // The written cost is an upper limit, not a required value: less memory and fewer passes are
    // accepted and the password is checked at that cost.
    QTest::newRow("a cheaper verifier is still checked") << Stored::RawValue << cheaperVerifier() << "lira"
                                                         << "";
    // The reader has to pass over the comment and the "Valore" of another section, and accept
    // blanks round the equals sign and quotes round the value. The cost given is the program's
    // own; with a different one the hash would not match and the row would fail.
    QTest::newRow("value in quotes, file of another program")
        << Stored::RawFile
        << "; commento\r\n[Altro]\r\nValore=00\r\n\r\n[Accesso]\r\nValore = \"" + withCost("m=65536,t=2,p=1") + "\"\r\n"
        << "LIRA"
        << "";
}

void tst_Password::login()
{
    QFETCH(Stored, kind);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    // The file must be in place before the login is confirmed, since the check reads it from disk.
    prepare(kind, stored);

    frmPassword window(m_context);
    QSignalSpy accepted(&window, &frmPassword::accepted);
    showAndActivate(&window);
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QVERIFY(field && ok);
    field->insert(typed);  // key clicks carry Latin letters only
    QVERIFY(ok->isEnabled());
    // Announced before Enter is pressed, because the box is raised and answered while that key is
    // being handled.
    if (!box.isEmpty())
        m_dialogs.expectPlain(box);
    QTest::keyClick(field, Qt::Key_Return);
    VERIFY_DIALOGS(m_dialogs);

    QCOMPARE(accepted.count(), box.isEmpty() ? 1 : 0);
    // A wrong password empties the field, which disables OK again, and keeps the focus there for
    // the next try. After a read error the text stays, since typing it again would not help.
    if (box == Wrong) {
        QCOMPARE(field->text(), QString());
        QVERIFY(!ok->isEnabled());
        QVERIFY(field->hasFocus());
    } else if (box == ReadError) {
        QCOMPARE(field->text(), typed);
    }
}

void tst_Password::okEnabling_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("blanks only") << "  \t " << false;
    QTest::newRow("a letter among blanks") << "  x " << true;
}

void tst_Password::okEnabling()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    // Stored so that the blank rows are tested against a working password file, not a missing one.
    prepare(Stored::Password, QStringLiteral("X"));
    frmPassword window(m_context);
    QSignalSpy accepted(&window, &frmPassword::accepted);
    showAndActivate(&window);
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QVERIFY(!ok->isEnabled());
    field->insert(typed);
    QCOMPARE(ok->isEnabled(), enabled);
    // Enter on a blank field does nothing: no box, no hand-over.
    if (!enabled) {
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(accepted.count(), 0);
        VERIFY_DIALOGS(m_dialogs);
    }
    // The yellow rectangle follows the focus.
    auto *rectangle = window.findChild<QWidget *>(QStringLiteral("effPassword"));
    QVERIFY(rectangle && rectangle->isVisible());
    // Giving the focus to another control takes it from the field, and the rectangle has to
    // disappear with it.
    window.findChild<QPushButton *>(QStringLiteral("btnCambiaPassword"))->setFocus();
    field->clearFocus();
    QVERIFY(!rectangle->isVisible());
}

void tst_Password::change_data()
{
    QTest::addColumn<Stored>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newTyped");
    QTest::addColumn<QString>("confirmTyped");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("nowAccepted");  // a password the file accepts afterwards

    QTest::newRow("changed") << Stored::Password << "VECCHIA"
                             << " vecchia "
                             << "Nuova"
                             << "Nuova" << Changed << "NUOVA";
    // Changing to the current password is allowed and reported as a success.
    QTest::newRow("the same as before") << Stored::Password << "VECCHIA"
                                        << "vecchia"
                                        << "vecchia"
                                        << "vecchia" << Changed << "vecchia";
    // The confirmation is compared after trimming, as the password itself is before it is stored.
    QTest::newRow("confirmation with blanks around") << Stored::Password << "V"
                                                     << "v"
                                                     << "nuova"
                                                     << "  nuova " << Changed << "nuova";
    QTest::newRow("wrong old password") << Stored::Password << "VECCHIA"
                                        << "vecchio"
                                        << "nuova"
                                        << "nuova" << OldWrong << "vecchia";
    // The two entries must agree in case, although the stored password ignores it: "nuova" and
    // "NUOVA" would open the program alike, yet the change is refused.
    QTest::newRow("confirmation differs in case") << Stored::Password << "VECCHIA"
                                                  << "vecchia"
                                                  << "nuova"
                                                  << "NUOVA" << NotConfirmed << "vecchia";
    QTest::newRow("confirmation differs") << Stored::Password << "VECCHIA"
                                          << "vecchia"
                                          << "nuova"
                                          << "nuove" << NotConfirmed << "vecchia";
    // Without a file no old password can be right. The last column is empty because no password is
    // accepted afterwards, and change() then skips that check.
    QTest::newRow("missing file") << Stored::Missing << ""
                                  << "x"
                                  << "nuova"
                                  << "nuova" << OldWrong << "";
    // "ZZ" is not hexadecimal, so reading the old password fails, and this window reports that as
    // a failed change.
    QTest::newRow("unreadable value") << Stored::RawValue << "ZZ"
                                      << "x"
                                      << "nuova"
                                      << "nuova" << ChangeError << "";
}

void tst_Password::change()
{
    QFETCH(Stored, kind);
    QFETCH(QString, stored);
    QFETCH(QString, oldTyped);
    QFETCH(QString, newTyped);
    QFETCH(QString, confirmTyped);
    QFETCH(QString, box);
    QFETCH(QString, nowAccepted);
    prepare(kind, stored);
    // Taken before the window exists, to be compared after a refused change.
    const QString valueBefore = PasswordFile(passwordPath()).rawValue();

    frmCambiaPassword window(m_context);
    QSignalSpy closed(&window, &frmCambiaPassword::closed);
    showAndActivate(&window);
    auto *oldField = window.findChild<QLineEdit *>(QStringLiteral("txtPasswordOld"));
    auto *newField = window.findChild<QLineEdit *>(QStringLiteral("txtPasswordNew"));
    auto *confirm = window.findChild<QLineEdit *>(QStringLiteral("txtConferma"));
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QVERIFY(oldField && newField && confirm && ok);
    QVERIFY(oldField->hasFocus());
    oldField->setText(oldTyped);
    newField->setText(newTyped);
    // Two of the three fields are filled, which is not enough to enable OK.
    QVERIFY(!ok->isEnabled());
    confirm->setText(confirmTyped);
    QVERIFY(ok->isEnabled());

    m_dialogs.expectPlain(box);
    QTest::mouseClick(ok, Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);

    // The window closes after a successful change and stays open after the other boxes, so that
    // the user can correct the entries.
    QCOMPARE(closed.count(), box == Changed ? 1 : 0);
    // Only what was wrong is cleared: the old password here, both new entries if they disagree,
    // nothing if the file is at fault.
    if (box == OldWrong) {
        QCOMPARE(oldField->text(), QString());
        QCOMPARE(newField->text(), newTyped);
        QVERIFY(oldField->hasFocus());
    } else if (box == NotConfirmed) {
        QCOMPARE(oldField->text(), oldTyped);
        QCOMPARE(newField->text(), QString());
        QCOMPARE(confirm->text(), QString());
        QVERIFY(newField->hasFocus());
    } else if (box == ChangeError) {
        QCOMPARE(oldField->text(), oldTyped);
        QCOMPARE(confirm->text(), confirmTyped);
    }
    // Comparing raw values is a strict test: each store() uses a new salt, so even writing the
    // same password again would change the value.
    if (box != Changed)
        QCOMPARE(PasswordFile(passwordPath()).rawValue(), valueBefore);
    if (!nowAccepted.isEmpty())
        QVERIFY(PasswordFile(passwordPath()).accepts(nowAccepted));
    // A real change retires the old password.
    if (box == Changed && oldTyped.trimmed().compare(newTyped.trimmed(), Qt::CaseInsensitive) != 0)
        QVERIFY(!PasswordFile(passwordPath()).accepts(oldTyped));
}

void tst_Password::changeReadBackByFreshLogin()
{
    prepare(Stored::Password, QStringLiteral(NUMMOTECA_FIRST_PASSWORD));
    {
        // The block destroys this window before the logins below, so they can learn the new
        // password from nowhere but the file.
        frmCambiaPassword change(m_context);
        showAndActivate(&change);
        change.findChild<QLineEdit *>(QStringLiteral("txtPasswordOld"))
            ->setText(QStringLiteral(NUMMOTECA_FIRST_PASSWORD));
        change.findChild<QLineEdit *>(QStringLiteral("txtPasswordNew"))->setText(QStringLiteral("Moneta"));
        change.findChild<QLineEdit *>(QStringLiteral("txtConferma"))->setText(QStringLiteral("Moneta"));
        m_dialogs.expectPlain(Changed);
        QTest::mouseClick(change.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        VERIFY_DIALOGS(m_dialogs);
    }
    struct Attempt {
        QString typed;
        bool accepted;
    };
    // A new login window for each attempt: the first password must now be refused, and "MONETA"
    // must open what was stored as "Moneta".
    for (const Attempt &attempt :
         {Attempt{QStringLiteral(NUMMOTECA_FIRST_PASSWORD), false}, Attempt{QStringLiteral("MONETA"), true}}) {
        frmPassword login(m_context);
        QSignalSpy accepted(&login, &frmPassword::accepted);
        showAndActivate(&login);
        QTest::keyClicks(login.findChild<QLineEdit *>(QStringLiteral("txtPassword")), attempt.typed);
        if (!attempt.accepted)
            m_dialogs.expectPlain(Wrong);
        QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        VERIFY_DIALOGS(m_dialogs);
        QCOMPARE(accepted.count(), attempt.accepted ? 1 : 0);
    }
}

void tst_Password::changeEnterRing()
{
    prepare(Stored::Password, QStringLiteral("V"));
    frmCambiaPassword window(m_context);
    showAndActivate(&window);
    auto *oldField = window.findChild<QLineEdit *>(QStringLiteral("txtPasswordOld"));
    auto *newField = window.findChild<QLineEdit *>(QStringLiteral("txtPasswordNew"));
    auto *confirm = window.findChild<QLineEdit *>(QStringLiteral("txtConferma"));
    // Filled with entries that would make a valid change, so an Enter that confirmed by mistake
    // would succeed and be noticed.
    oldField->setText(QStringLiteral("v"));
    newField->setText(QStringLiteral("n"));
    confirm->setText(QStringLiteral("n"));
    // Enter goes round the three fields and never confirms, even with all three filled.
    for (QLineEdit *next : {newField, confirm, oldField, newField}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    VERIFY_DIALOGS(m_dialogs);
    // Had one of the Enters confirmed, "n" would have replaced this password.
    QVERIFY(PasswordFile(passwordPath()).accepts(QStringLiteral("V")));
}

void tst_Password::failedChangeKeepsOldPassword_data()
{
    QTest::addColumn<bool>("fullDisk");  // else a program folder that cannot be written
    QTest::newRow("full disk") << true;
    QTest::newRow("read-only program folder") << false;
}

void tst_Password::failedChangeKeepsOldPassword()
{
    QFETCH(bool, fullDisk);
    prepare(Stored::Password, QStringLiteral("VECCHIA"));
    // The whole file, not just its value, so that damage to other bytes is noticed too. A failed
    // open gives an empty array, which the next check rejects.
    const QByteArray before = [this] {
        QFile file(passwordPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());

    {
        frmCambiaPassword window(m_context);
        QSignalSpy closed(&window, &frmCambiaPassword::closed);
        showAndActivate(&window);
        window.findChild<QLineEdit *>(QStringLiteral("txtPasswordOld"))->setText(QStringLiteral("vecchia"));
        window.findChild<QLineEdit *>(QStringLiteral("txtPasswordNew"))->setText(QStringLiteral("NUOVA"));
        window.findChild<QLineEdit *>(QStringLiteral("txtConferma"))->setText(QStringLiteral("NUOVA"));
        m_dialogs.expectPlain(ChangeError);
        {
            // Room for half of the file, or no right to create a file in the folder.
            std::optional<FileSizeLimit> disk;
            // Only one of the two is engaged. Both are destroyed at the end of the block, so the
            // restriction covers the click and not the checks that follow.
            std::optional<WithoutPermissionOverride> asOrdinaryUser;
            if (fullDisk)
                disk.emplace(before.size() / 2);
            else
                asOrdinaryUser.emplace();
            QFile::Permissions folderRights = QFile::permissions(m_dir->path());
            // The folder can still be listed and entered, but no file can be created in it. The
            // password file keeps its own rights, so the expected error means that store() needs
            // to create a file beside it and does not overwrite it in place.
            if (!fullDisk)
                QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
            QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            // Given back before the checks and in time for QTemporaryDir to delete the folder's
            // content.
            QFile::setPermissions(m_dir->path(), folderRights);
        }
        VERIFY_DIALOGS(m_dialogs);
        QCOMPARE(closed.count(), 0);
    }
    QFile file(passwordPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // Hidden files are listed as well, so a half-written temporary file left behind would fail
    // here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{PasswordFile::fileName()});

    // The running program goes by the disk: the old password opens it, the new one does not.
    for (const auto &[typed, accepted] :
         {std::pair{QStringLiteral("vecchia"), true}, std::pair{QStringLiteral("nuova"), false}}) {
        // Each attempt reads the file through a new login window, with the limits of the block
        // above already lifted.
        frmPassword login(m_context);
        QSignalSpy entered(&login, &frmPassword::accepted);
        showAndActivate(&login);
        login.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(typed);
        if (!accepted)
            m_dialogs.expectPlain(Wrong);
        QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        VERIFY_DIALOGS(m_dialogs);
        QCOMPARE(entered.count(), accepted ? 1 : 0);
    }
}

void tst_Password::unreadableFile_data()
{
    QTest::addColumn<InItsPlace>("inItsPlace");
    QTest::newRow("a folder") << InItsPlace::Folder;
    QTest::newRow("no read permission") << InItsPlace::NoReadPermission;
    QTest::newRow("a pipe") << InItsPlace::Pipe;
    QTest::newRow("a link to a device") << InItsPlace::LinkToDevice;
    QTest::newRow("a good file then a 100 MB line") << InItsPlace::HugeLine;
    QTest::newRow("many empty lines, then a good file") << InItsPlace::ManyEmptyLines;
    QTest::newRow("a link to a good file outside the folder") << InItsPlace::LinkOut;
    QTest::newRow("a link to a good file in the folder") << InItsPlace::LinkIn;
}

void tst_Password::unreadableFile()
{
    QFETCH(InItsPlace, inItsPlace);
    // Each holds the password "LIRA" where a file of it is involved, so that
    // reading it would let the user in.
    QTemporaryDir outside;
    // The good copy lies outside the program folder for LinkOut and beside the password file for
    // the other rows, so LinkIn shows that a link is refused even when its target is in the same
    // folder.
    const QString good = inItsPlace == InItsPlace::LinkOut ? outside.filePath(QStringLiteral("unins000.dll"))
                                                           : m_dir->filePath(QStringLiteral("copia.dll"));
    PasswordFile(good).store(QStringLiteral("LIRA"));
    switch (inItsPlace) {
    case InItsPlace::Folder: QVERIFY(QDir(m_dir->path()).mkdir(PasswordFile::fileName())); break;
    case InItsPlace::NoReadPermission:
        QVERIFY(QFile::copy(good, passwordPath()));
        // The owner may write but not read, so the content is good but out of reach.
        QVERIFY(QFile::setPermissions(passwordPath(), QFile::WriteOwner));
        break;
    // Opening a pipe for reading normally waits until somebody opens it for writing, and here
    // nobody does.
    case InItsPlace::Pipe: QCOMPARE(mkfifo(QFile::encodeName(passwordPath()).constData(), 0600), 0); break;
    // /dev/zero gives zero bytes without end and never a line end, so reading a line from it would
    // not finish.
    case InItsPlace::LinkToDevice: QVERIFY(QFile::link(QStringLiteral("/dev/zero"), passwordPath())); break;
    case InItsPlace::HugeLine: {
        QVERIFY(QFile::copy(good, passwordPath()));
        QFile file(passwordPath());
        // 100 << 20 is 104857600 bytes. The good lines stay at the start and zero bytes follow, so
        // a reader that stopped at the value would accept the password.
        QVERIFY(file.resize(100 << 20));  // sparse: no disk space taken
        break;
    }
    case InItsPlace::ManyEmptyLines:
        // The last lines are a valid password file; the 70000 line ends before them are what must
        // get it refused.
        writeFile(QByteArray(70000, '\n') + "[Accesso]\nValore=" + PasswordFile(good).rawValue().toLatin1() + "\n");
        break;
    case InItsPlace::LinkOut:
    case InItsPlace::LinkIn: QVERIFY(QFile::link(good, passwordPath())); break;
    }
    const QString before = kindOf(passwordPath());
    // Lives until the end of the test, so the child and both windows run under it. A privileged
    // user could otherwise read the file without read permission.
    const WithoutPermissionOverride asOrdinaryUser;

    // Comes before the windows on purpose: they read the file in this process, where a read that
    // never returned would hang the whole run. If the child gets stuck, this comparison ends the
    // test first.
    QCOMPARE(checkInChild(passwordPath(), QStringLiteral("lira")), Verdict::Unreadable);

    frmPassword login(m_context);
    QSignalSpy entered(&login, &frmPassword::accepted);
    showAndActivate(&login);
    login.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("lira"));
    // The right password is typed, so the read error shows that the file was refused, not the
    // entry.
    m_dialogs.expectPlain(ReadError);
    QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(entered.count(), 0);

    frmCambiaPassword change(m_context);
    showAndActivate(&change);
    change.findChild<QLineEdit *>(QStringLiteral("txtPasswordOld"))->setText(QStringLiteral("lira"));
    change.findChild<QLineEdit *>(QStringLiteral("txtPasswordNew"))->setText(QStringLiteral("nuova"));
    change.findChild<QLineEdit *>(QStringLiteral("txtConferma"))->setText(QStringLiteral("nuova"));
    // The old password is right here too; the change fails because the file cannot be read to
    // check it.
    m_dialogs.expectPlain(ChangeError);
    QTest::mouseClick(change.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    // A failed change must not replace the folder, pipe or link with a new password file.
    QCOMPARE(kindOf(passwordPath()), before);
    // Nor may it write through a link: the target must still hold "lira" and not "nuova".
    QVERIFY(PasswordFile(good).accepts(QStringLiteral("lira")));
}

void tst_Password::otherLinesOfTheFileKept()
{
    // The key to replace stands between foreign lines, with a section before it and another key
    // after it, so losing or moving one of them would show.
    const QString other =
        QStringLiteral("[Installazione]\r\nVersione=1.0\r\n\r\n[Accesso]\r\nValore=00\r\nAltro=x\r\n");
    prepare(Stored::RawFile, other);
    PasswordFile(passwordPath()).store(QStringLiteral("lira"));
    QFile file(passwordPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Six lines, each ended by a line feed, and the empty piece after the last one make seven.
    // Each keeps its carriage return, so the line ends are checked too.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QByteArray("[Installazione]\r"));
    QCOMPARE(lines[1], QByteArray("Versione=1.0\r"));
    QCOMPARE(lines[3], QByteArray("[Accesso]\r"));
    // The two old digits are gone; a verifier in hexadecimal takes well over 100 characters.
    QVERIFY(lines[4].startsWith("Valore=") && lines[4].size() > 100);
    QCOMPARE(lines[5], QByteArray("Altro=x\r"));
    QVERIFY(PasswordFile(passwordPath()).accepts(QStringLiteral("LIRA")));
}

QTEST_MAIN(tst_Password)
#include "tst_password.moc"
