#pragma once

#include "storage/Photo.h"
#include "ui/AppContext.h"

#include <QObject>

class PictureBox;
class QWidget;

// One photo slot of the editor: the photo it shows and the commands that act
// on it alone (load, write, placeholder back), plus a picture file dropped on
// it or a picture pasted into it with Ctrl+V. None shows a message.
class PhotoSlot : public QObject {
    Q_OBJECT
public:
    // `view` shows the photo, `placeholder` holds the slot's placeholder
    // picture; `window` owns the dialogs.
    PhotoSlot(const AppContext &context, PictureBox *view, const PictureBox *placeholder, QWidget *window);

    const Photo &photo() const { return m_photo; }
    // The most pixels the slot shows a picture at: photos decode at this size.
    QSize shownSize() const;
    void setPhoto(const Photo &photo);
    void showPlaceholder();

    // btnCaricaFoto: a picture file chosen in the open dialog.
    void load();
    // A chosen or dropped file, by the load command's rules.
    void loadFile(const QString &path);
    // btnSalvaFoto: the photo written to a file chosen in the save dialog.
    void writeToFile();
    // Ctrl+V: a picture on the clipboard, or a picture file copied there.
    void paste();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext m_context;
    PictureBox *m_view;
    const PictureBox *m_placeholder;
    QWidget *m_window;
    Photo m_photo;
};
