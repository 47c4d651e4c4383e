#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A help topic: a one-line title and its paragraphs.
struct HelpTopic {
    QString title;
    QStringList paragraphs;

    // The paragraphs joined by one empty line (CR LF CR LF), none at the ends.
    QString body() const;
};

// A chapter of the PDF guide: its title and paragraphs, then whole topics,
// each under its own title.
struct GuideChapter : HelpTopic {
    QList<HelpTopic> topics;
};

// The fixed help texts of the program; the PDF guide is printed from the same texts.
namespace HelpTopics {
HelpTopic overview();       // "Uno sguardo a Nummoteca"
HelpTopic archives();       // "Creazione e apertura archivi"
HelpTopic archiveWindow();  // "App Archivio Banconote"
HelpTopic exportWindow();   // "Esportazione archivio banconote in Excel"
// The later windows and commands; the guide prints them in a chapter of their own.
HelpTopic importWindow();      // "Importazione di schede da un foglio di calcolo"
HelpTopic backupsWindow();     // "Copie di sicurezza"
HelpTopic exportFormats();     // "Esportazione in CSV e in Excel"
HelpTopic statisticsWindow();  // "Statistiche della collezione"
HelpTopic archiveExtras();     // "Altre funzioni dell'archivio"
// The overview's own paragraphs before and after those of the two topics it quotes.
QStringList overviewIntroduction();
QStringList overviewClosing();
// The chapters of the PDF guide: every paragraph of the four topics once in
// the chapters' own paragraphs, and the later topics whole in one chapter.
QList<GuideChapter> guideChapters();
// The password a fresh installation's password file holds.
QString firstPassword();
}  // namespace HelpTopics
