/*
 * Gives tests a real editor window over a temporary program folder, with scripted dialogs and a
 * recording shell opener plugged into its context. Tests act on the window through control names
 * and mouse clicks. They then check the outcome by a second route: archiveBytes and storedCard
 * read the archive file straight from disk, without asking the editor. The message constants at
 * the end are the dialog texts that tests expect.
 */
#pragma once

#include "editor/frmCartoline.h"
#include "storage/CardPhotos.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "ui/AppContext.h"
#include "ui/PictureBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A card whose texts tell which card it is.
inline TScheda fixtureCard(int k)
{
    // For k = 3 this gives "Banconota 3", series "S3", year 1903, value "3,50" and a card for
    // sale; cards with even numbers are not for sale. Attachment slots are filled only in part:
    // File01 and Desc03.
    TScheda card;
    const QString n = QString::number(k);
    card.setText(TScheda::Denominazione, QStringLiteral("Banconota ") + n);
    card.setText(TScheda::Tipologia, QStringLiteral("Tipo ") + n);
    card.setText(TScheda::Paese, QStringLiteral("Italia"));
    card.setText(TScheda::Serie, QStringLiteral("S") + n);
    card.setText(TScheda::Anno, QString::number(1900 + k));
    card.setText(TScheda::Valore, n + QStringLiteral(",50"));
    card.setText(TScheda::Note, QStringLiteral("Nota della scheda ") + n);
    card.setText(TScheda::File01, QStringLiteral("allegato") + n + QStringLiteral(".pdf"));
    card.setText(TScheda::Desc03, QStringLiteral("Descrizione ") + n);
    card.setForSale(k % 2 == 1);
    return card;
}

// An editor on the archive "Europa" in a temporary program folder, shown and active.
class EditorFixture {
public:
    EditorFixture()
    {
        // The trailing slash matters, because archivePath appends the file name directly. The
        // context is filled in before the editor is built on it.
        context.programFolder = dir.path() + QLatin1Char('/');
        context.dialogs = &dialogs;
        context.shell = &shell;
        editor = std::make_unique<frmCartoline>(context);
        editor->setArchive(archivePath(), QStringLiteral("Europa"));
        // The offscreen screen is smaller than the editor's panel: give the
        // window room so that every control can be reached by the mouse.
        editor->setWindowState(Qt::WindowNoState);
        editor->setGeometry(0, 0, 1000, 700);
        editor->show();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    }

    QString archivePath() const { return context.programFolder + QStringLiteral("Europa.nmt"); }

    void writeArchive(int cards)
    {
        TArchivio archive;
        archive.OpenOrCreate(archivePath());
        for (int k = 1; k <= cards; ++k)
            archive.AppendCard(fixtureCard(k).bytes());
        archive.Close();
    }

    QByteArray archiveBytes() const
    {
        QFile file(archivePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TScheda storedCard(int k) const
    {
        // Cards are numbered from 1 and lie one after another in records of equal size, so card 3
        // starts at byte 2 * RecordSize.
        return TScheda(archiveBytes().mid((k - 1) * TScheda::RecordSize, TScheda::RecordSize));
    }

    // A missing control, or one that is not a T, ends the whole test program through qFatal, so
    // callers need no null check.
    template <typename T = QWidget>
    T *child(const QString &name) const
    {
        T *found = editor->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    QLineEdit *field(TScheda::Field f) const
    {
        return child<QLineEdit>(QString::fromLatin1(TScheda::Fields[f].control));
    }
    QString number() const { return child<QLabel>(QStringLiteral("lblPosizione"))->text(); }
    PictureBox *slot(const char *name) const { return child<PictureBox>(QString::fromLatin1(name)); }

    void click(const char *name)
    {
        QTest::mouseClick(child<QAbstractButton>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    // Shows card k of the archive as the recall of a listed card would.
    void showStored(int k) { editor->showRecord(storedCard(k), k); }

    // Plain ASCII values, so they cause no question on saving about characters the archive cannot
    // store.
    void fillRequired()
    {
        field(TScheda::Denominazione)->setText(QStringLiteral("1000 Lire"));
        field(TScheda::Tipologia)->setText(QStringLiteral("Biglietto di Stato"));
        field(TScheda::Paese)->setText(QStringLiteral("Italia"));
        field(TScheda::Serie)->setText(QStringLiteral("AB 123456 C"));
        field(TScheda::Anno)->setText(QStringLiteral("1969"));
    }

    // Members are destroyed in reverse order: the editor goes first, while the context, dialogs
    // and shell it was given still exist, and the temporary folder goes last.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShellOpener shell;
    AppContext context;
    std::unique_ptr<frmCartoline> editor;
};

inline const QString EmptyArchiveNotice = QStringLiteral("L'archivio non contiene nessuna scheda.");
inline const QString AccessMessage =
    QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere i "
                   "privilegi di scrittura nella cartella di installazione del programma.");
inline const QString InsertedNotice = QString::fromUtf8("La scheda corrente è stata inserita in archivio.");
inline const QString SavedNotice =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
