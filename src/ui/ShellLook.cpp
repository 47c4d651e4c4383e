/*
 * Builds the styled widgets and window frames that the shell's windows share. Colours reach the
 * style sheets through Palette::styleSheet(), and icons come from the SharedIcons cache. The
 * widgets made here are handed to a Qt parent, which deletes them, so callers keep plain pointers.
 * PanelWindow places its contents on one inner panel and moves only that panel on a resize, while
 * FixedDialog works out its position when it is shown.
 */
#include "ui/ShellLook.h"

#include "ui/Decoration.h"
#include "ui/FocusFrame.h"
#include "ui/LinkLabel.h"
#include "ui/Palette.h"
#include "ui/PictureButton.h"
#include "ui/SharedIcons.h"
#include "ui/WindowBackground.h"
#include "ui/WindowButtons.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {
const QString AppIcon = QStringLiteral(":/pictures/app-icon.png");
const QString HeadingColour = Palette::styleSheet("color: @DarkSlate;");

// Every decorative picture of the look: drawn as it was, unseen by screen readers.
QLabel *decorativePicture(const QPixmap &pixmap, const QSize &size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size);
    Decoration::hide(label);
    return label;
}
}  // namespace

namespace ShellLook {

QFont font(const QString &family, int pointSize, bool bold)
{
    QFont f(family);
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

// The style rule starts with the class name that metaObject() reports during the call: from the
// constructor of a class Login it reads "Login { background: ... }". A call from a base class
// constructor would give the base's name instead.
void makePasswordWindow(QWidget *window, const QString &caption, const QSize &size)
{
    window->setWindowTitle(caption);
    window->setWindowIcon(SharedIcons::get(AppIcon));
    WindowButtons::fixedWithoutButtons(window, size);
    window->setAutoFillBackground(true);
    // A type selector, so the gradient stays off the window's children.
    window->setStyleSheet(QString::fromLatin1(window->metaObject()->className())
                          + Palette::styleSheet(" { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                                "stop:0 @IceBlue, stop:1 #ffffff); }"));
}

void centre(QWidget *window, const QWidget *owner)
{
    QRect area;
    // A hidden owner counts as none, and the window goes to the middle of its screen. On an area
    // of 1920x1080 at the origin, center() is (959, 539), so a 400x300 window moves to (759, 389).
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Without an owner or a screen the area stays null and the window is left where it is.
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

QLabel *picture(const QString &resource, QWidget *parent)
{
    const QPixmap pixmap(resource);
    // A resource that does not load gives a null pixmap of size 0x0; the label then takes a single
    // pixel.
    return decorativePicture(pixmap, pixmap.isNull() ? QSize(1, 1) : pixmap.size(), parent);
}

QLabel *iconPicture(const QString &resource, int size, QWidget *parent)
{
    // The label keeps the requested size even if the icon returns a smaller pixmap, so the layout
    // around it does not shift.
    return decorativePicture(SharedIcons::get(resource).pixmap(QSize(size, size)), QSize(size, size), parent);
}

QPushButton *button(const QString &name, const QString &text, const QString &icon, QWidget *parent)
{
    auto *b = new QPushButton(SharedIcons::get(icon), text, parent);
    b->setObjectName(name);
    b->setIconSize(QSize(20, 20));
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(font(QStringLiteral("Verdana"), 11, true));
    // The order of the rules matters: a button held down by the mouse is both hovered and pressed,
    // and between equally specific rules the later one wins.
    b->setStyleSheet(Palette::styleSheet(
        "QPushButton { color: @DarkSlate; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
        "stop:1 @ButtonShade); border: 1px solid @SkyBlue; border-radius: 6px; padding: 6px 14px; }"
        "QPushButton:hover { background: @HoverFill; }"
        "QPushButton:pressed { background: @PressedFill; }"
        "QPushButton:disabled { color: @MutedText; background: @MutedFill; border-color: @MutedBorder; }"));
    return b;
}

QFrame *separator(const QRect &geometry, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    // A plain QFrame draws its line in the foreground colour, so the sheet sets color and not
    // background.
    line->setStyleSheet(Palette::styleSheet("color: @LineBlue;"));
    line->setGeometry(geometry);
    Decoration::hide(line);
    return line;
}

QLineEdit *passwordField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setFont(font(QStringLiteral("Verdana"), 14, true));
    field->setStyleSheet(Palette::styleSheet(
        "QLineEdit { background: #ffffff; border: 1px solid @SkyBlue; border-radius: 3px; padding: 0 6px; }"));
    return field;
}

QWidget *addFocusRectangle(QLineEdit *field, const QString &name)
{
    return new FocusFrame(field, name, Palette::styleSheet("background-color: @Yellow; border-radius: 4px;"), 4);
}

}  // namespace ShellLook

PanelWindow::PanelWindow(const QString &caption, const QSize &panelSize, QWidget *parent)
    : QWidget(parent), m_panel(new QWidget(this))
{
    setWindowTitle(caption);
    WindowBackground::apply(this);
    setWindowIcon(SharedIcons::get(AppIcon));
    // frameAsCard() selects the panel by this object name; the two must change together.
    m_panel->setObjectName(QStringLiteral("panContainer"));
    m_panel->setFixedSize(panelSize);
    // The window cannot shrink below the panel, which keeps the offsets in resizeEvent() from
    // going negative.
    setMinimumSize(panelSize);
    setWindowState(Qt::WindowMaximized);
}

void PanelWindow::frameAsCard()
{
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill and border off the widgets inside the panel. An alpha of 215
    // out of 255 is about 84% opaque, so the gradient still shows through.
    m_panel->setStyleSheet(Palette::styleSheet("#panContainer { background: rgba(255, 255, 255, 215); border: 1px "
                                               "solid @SkyBlue; border-radius: 14px; }"));
}

void PanelWindow::addHeading(const PanelHeading &heading)
{
    // The picture is fitted into its box with its proportions kept: 200x100 in an 80x80 box is
    // drawn at 80x40, while the label still fills the whole box.
    QLabel *picture = decorativePicture(
        QPixmap(heading.picture).scaled(heading.pictureGeometry.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation),
        heading.pictureGeometry.size(), m_panel);
    picture->move(heading.pictureGeometry.topLeft());

    auto *title = new QLabel(heading.title, m_panel);
    title->setFont(ShellLook::font(QStringLiteral("Arial"), heading.titlePointSize, true));
    title->setStyleSheet(HeadingColour);
    title->setGeometry(heading.titleGeometry);

    auto *directions = new QLabel(heading.directions, m_panel);
    directions->setWordWrap(true);
    directions->setFont(ShellLook::font(QStringLiteral("Verdana"), 11));
    directions->setStyleSheet(HeadingColour);
    directions->setGeometry(heading.directionsGeometry);
}

QAbstractButton *PanelWindow::addHelpButton()
{
    auto *imgGuida = new PictureButton(SharedIcons::path("help"), QSize(40, 40), QStringLiteral("Guida"), m_panel);
    imgGuida->setObjectName(QStringLiteral("imgGuida"));
    imgGuida->setToolTip(QStringLiteral("Guida"));
    // The button is 40 wide, so 56 leaves 16 pixels at the right, the same as at the top: on a
    // 900-pixel panel it spans 844 to 884. The panel's width is already fixed by the constructor.
    imgGuida->move(m_panel->width() - 56, 16);
    return imgGuida;
}

void PanelWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A 900x640 panel in a 1920x1000 window goes to (510, 180).
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
}

FixedDialog::FixedDialog(const QString &caption, const QSize &size, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(caption);
    WindowButtons::fixedWithoutButtons(this, size);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF4, 0xF8, 0xFC));
    setPalette(p);
}

void FixedDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base class, which may place the dialog itself. Asking centreOwner() here and
    // not in the constructor lets a derived class's override answer.
    ShellLook::centre(this, centreOwner());
}

QPushButton *FixedDialog::addCloseButton(const QRect &geometry)
{
    QPushButton *b =
        ShellLook::button(QStringLiteral("btnChiudi"), QStringLiteral("Chiudi"), SharedIcons::path("close"), this);
    b->setGeometry(geometry);
    // Connected to accept() because reject() is overridden to do nothing and would leave the
    // dialog open.
    connect(b, &QPushButton::clicked, this, &QDialog::accept);
    return b;
}

LinkLabel *FixedDialog::addLink(const QString &iconName, const QString &icon, const QString &command,
                                const QString &text, int top, int width)
{
    auto *iconButton = new PictureButton(icon, QSize(32, 32), command, this);
    iconButton->setObjectName(iconName);
    iconButton->move(20, top);
    auto *link = new LinkLabel(text, this);
    link->setObjectName(QStringLiteral("lnkWeb"));
    // The icon ends at 20 + 32 = 52, which leaves a gap of 6 pixels before the text.
    link->setGeometry(58, top, width, 32);
    link->pairWith(iconButton);
    return link;
}
