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
    // Copies `source` over the copy called `name`, in blocks. Choosing the
    // copy itself leaves it as it is. False on any failure; the copy that
    // stood there before then stays whole.
    bool copyIn(const QString &source, const QString &name) const;

private:
    QString m_path;
};
