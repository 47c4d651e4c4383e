/*
 * Builds a fixed-size help window with a title, a read-only text and a link to the PDF guide.
 * Callers normally use showTopic, which creates the window, fills it through setTopic and runs it
 * modally. The constructor leaves only a placeholder title and an empty text, so setTopic has to
 * come before exec.
 */
#include "shell/frmGuida.h"

#include "shell/HelpTopics.h"
#include "ui/LinkLabel.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"
#include "ui/TMisc.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

frmGuida::frmGuida(const AppContext &context, QWidget *parent)
    : FixedDialog(QStringLiteral(" Guida all'utilizzo del software"), QSize(640, 540), parent), m_context(context)
{
    setObjectName(QStringLiteral("frmGuida"));

    auto *icon = ShellLook::iconPicture(SharedIcons::path("help"), 36, this);
    icon->move(22, 20);

    // Placeholder text, replaced by setTopic.
    lblTitolo = new QLabel(QStringLiteral("Argomento della guida."), this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(ShellLook::font(QStringLiteral("Arial"), 16, true));
    lblTitolo->setStyleSheet(Palette::styleSheet("color: @Crimson;"));
    lblTitolo->setGeometry(70, 20, 550, 36);

    txtGuida = new QPlainTextEdit(this);
    txtGuida->setObjectName(QStringLiteral("txtGuida"));
    txtGuida->setAccessibleName(QStringLiteral("Testo della guida"));
    txtGuida->setReadOnly(true);
    // Long lines wrap at the widget's width, so the reader scrolls only up and down.
    txtGuida->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtGuida->setFont(ShellLook::font(QStringLiteral("Verdana"), 12, true));
    txtGuida->setStyleSheet(Palette::styleSheet(
        "QPlainTextEdit { background: #ffffff; color: @DarkSlate; border: 1px solid @SkyBlue; padding: 6px; }"));
    txtGuida->setGeometry(20, 68, 600, 390);
    // The text has the focus, so the arrows and Page Up/Down scroll it.
    txtGuida->setFocus();

    // This local string shares its name with the method openGuide. The connect below names the
    // method in full, so it is not affected.
    const QString openGuide = QStringLiteral("Visualizza guida in formato PDF");
    LinkLabel *lnkWeb = addLink(QStringLiteral("imgPDF"), SharedIcons::path("file"), openGuide, openGuide, 478, 340);
    connect(lnkWeb, &LinkLabel::clicked, this, &frmGuida::openGuide);

    addCloseButton(QRect(500, 474, 120, 40));
}

// The body is set as plain text, so any markup characters in it appear literally. Calling this
// again replaces the topic shown before.
void frmGuida::setTopic(const HelpTopic &topic)
{
    lblTitolo->setText(topic.title);
    txtGuida->setPlainText(topic.body());
}

void frmGuida::openGuide()
{
    // The path goes whole, blanks and all; no shell quoting is needed here.
    TMisc::Open(m_context, m_context.path(QStringLiteral("Guida.pdf")));
}

void frmGuida::showTopic(const AppContext &context, QWidget *opener, const HelpTopic &topic)
{
    // The topic is set before exec(), which blocks until the user closes the window. The pointer
    // then destroys the window on return, so closed help windows do not pile up as children of the
    // opener.
    const auto window = std::make_unique<frmGuida>(context, opener);
    window->setTopic(topic);
    window->exec();
}
