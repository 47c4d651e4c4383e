#pragma once

#include <QString>
#include <QStringView>

// The one flat folder of attached documents, "Documenti_Allegati" in the
// program folder. A name read from a card is outside input that becomes a
// path: it only ever leads to a file directly inside this folder.
class AttachmentFolder {
public:
    explicit AttachmentFolder(const QString &programFolder);

    // The folder, with a trailing separator.
    QString path() const { return m_path; }
    // Creates the folder with any missing parents; true when it is there.
    bool create() const;

    // A single plain file name: not empty, no separator of either platform,
    // no drive, not "." or "..".
    static bool isPlainName(QStringView name);
    // The file that `name` designates inside the folder, or empty when the
    // name is not plain or is a symbolic link that leads out of the folder.
    QString fileFor(const QString &name) const;
    // The name a chosen file called `fileName` is kept under, and the card
    // stores: the trimmed name as it stands when the card can hold it;
    // otherwise its stored form (see storableName), made unique in the folder
    // with " (2)", " (3)", ... so that it never takes another file's place.
    QString nameForCopy(const QString &fileName) const;
    // The trimmed name in a form the card stores unchanged and the file
    // system takes: letters the code page lacks become their base letter,
    // other such characters "_"; cut to the field's capacity and to the file
    // system's name length, keeping the extension.
    static QString storableName(QStringView fileName);
    // Copies `source` over the copy called `name`, in blocks. Choosing the
    // copy itself leaves it as it is. False on any failure; the copy that
    // stood there before then stays whole.
    bool copyIn(const QString &source, const QString &name) const;

private:
    QString m_path;
};
