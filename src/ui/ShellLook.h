#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class LinkLabel;
class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The look shared by the shell's windows.
namespace ShellLook {
QFont font(const QString &family, int pointSize, bool bold = false);

// A fixed-size dialog with the program's icon on the pale gradient of the
// password windows; call it from the window's own constructor.
void makePasswordWindow(QWidget *window, const QString &caption, const QSize &size);
// Centres a top-level window on its screen, or on `owner` when given.
void centre(QWidget *window, const QWidget *owner = nullptr);

// A decorative picture from the resources at its own size. Decorative
// pictures are hidden from screen readers.
QLabel *picture(const QString &resource, QWidget *parent);
// A decorative icon of the set, drawn at the given size.
QLabel *iconPicture(const QString &resource, int size, QWidget *parent);
// A push button with an icon from the resources.
QPushButton *button(const QString &name, const QString &text, const QString &icon, QWidget *parent);
// The thin line between a window's fields and its buttons, hidden from screen readers.
QFrame *separator(const QRect &geometry, QWidget *parent);

// A masked password field in "Verdana" 14 bold.
QLineEdit *passwordField(const QString &name, QWidget *parent);
// The yellow rectangle behind a field, shown while the field has the focus.
QWidget *addFocusRectangle(QLineEdit *field, const QString &name);
}  // namespace ShellLook

// The top of a panel: a picture beside a title and a line of directions.
struct PanelHeading {
    QString picture;
    QRect pictureGeometry;
    QString title;
    int titlePointSize;
    QRect titleGeometry;
    QString directions;
    QRect directionsGeometry;
};

// A maximised window whose content is a fixed-size panel centred on a
// vertical steel-blue-to-white gradient.
class PanelWindow : public QWidget {
    Q_OBJECT
public:
    PanelWindow(const QString &caption, const QSize &panelSize, QWidget *parent = nullptr);

    QWidget *panel() const { return m_panel; }

protected:
    // Turns the panel into a translucent white card with a rounded border.
    void frameAsCard();
    void addHeading(const PanelHeading &heading);
    // The "Guida" button in the panel's top-right corner; the caller picks the topic.
    QAbstractButton *addHelpButton();

    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_panel;
};

// A per-use fixed-size dialog left only through its own close button:
// Escape and the window manager's close do nothing.
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    FixedDialog(const QString &caption, const QSize &size, QWidget *parent);

    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;
    // The window to centre on; none centres on the screen.
    virtual const QWidget *centreOwner() const { return nullptr; }
    // The "Chiudi" button every such window has.
    QPushButton *addCloseButton(const QRect &geometry);
    // A line at `top` of a 32-pixel icon button and, beside it, the link text
    // "lnkWeb" that also answers clicks on the icon; the caller connects clicked().
    // Only the icon takes the focus: `command` is what a screen reader calls it.
    LinkLabel *addLink(const QString &iconName, const QString &icon, const QString &command, const QString &text,
                       int top, int width);
};
