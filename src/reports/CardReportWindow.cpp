/*
 * Builds a fixed-size dialog around one card report and leaves the output itself to the subclass's
 * runReport. Showing the window takes the front photo from the editor, or the fallback picture,
 * into a hidden picture box. The action button then lays the report out, fills it with the
 * editor's texts and that held picture, and passes it on. So the texts are those at the click,
 * while the photo is the one taken when the window was shown.
 */
#include "reports/CardReportWindow.h"

#include "reportcore/CardSheet.h"
#include "ui/CardOnScreen.h"
#include "ui/Decoration.h"
#include "ui/Dialogs.h"
#include "ui/ListWindowLook.h"
#include "ui/PictureBox.h"
#include "ui/WindowBackground.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <exception>

namespace {
const QString SmallerPhotoAdvice = QStringLiteral("Si consiglia di ridurre le dimensioni della foto.");
constexpr QSize WindowSize(440, 250);
}  // namespace

CardReportWindow::CardReportWindow(const AppContext &context, const CardOnScreen &editor, const Texts &texts,
                                   QWidget *parent)
    : QDialog(parent), m_context(context), m_editor(editor), m_failure(texts.failure)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    // A fixed-size window: a close button that does what "Annulla" does, nothing to maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(WindowSize);
    WindowBackground::apply(this);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("icoStampa"));
    picture->setPixmap(QPixmap(texts.picture));
    picture->setAlignment(Qt::AlignCenter);
    Decoration::hide(picture);

    m_imgLogo = new PictureBox(this);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->hide();
    m_imgTemp = new PictureBox(this);
    m_imgTemp->setObjectName(QStringLiteral("imgTemp"));
    m_imgTemp->setPicture(QImage(QStringLiteral(":/pictures/print-fallback.png")));
    m_imgTemp->hide();

    QPushButton *btnStampa = ListWindowLook::button("btnStampa", texts.action, texts.actionIcon, this);
    QPushButton *btnAnnulla = ListWindowLook::button("btnAnnulla", QStringLiteral("Annulla"), "cancel", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStampa);
    buttons->addWidget(btnAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture, 1);
    layout->addLayout(buttons);

    connect(btnStampa, &QPushButton::clicked, this, &CardReportWindow::btnStampaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::close);
}

CardSheet::Card CardReportWindow::shownCard(const CardOnScreen &editor)
{
    CardSheet::Card card;
    card.archiveName = editor.archiveName();
    // Relies on the text fields being the Field values from 0 to TextFieldCount - 1 and on
    // card.fields using the same numbers.
    for (int f = 0; f < TScheda::TextFieldCount; ++f)
        card.fields[f] = editor.fieldText(TScheda::Field(f));
    return card;
}

QImage CardReportWindow::pictureToPrint() const
{
    return m_imgLogo->picture();
}

void CardReportWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance after minimising; the window
    // then keeps its place and its photo.
    if (event->spontaneous())
        return;
    // Centres on the owner: with its centre at (800, 500) the 440 by 250 window goes to (580,
    // 375).
    if (const QWidget *owner = parentWidget(); owner && owner->isVisible())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    takePhoto();
}

void CardReportWindow::takePhoto()
{
    const QImage photo = m_editor.photo(CardOnScreen::PhotoSide::Front);
    m_imgLogo->setPicture(photo.isNull() ? m_imgTemp->picture() : photo);
}

void CardReportWindow::btnStampaClick()
{
    // Stays Failed when layout, fill or runReport throws a std::exception, so that path ends in
    // the same warning as a returned failure.
    Run run = Run::Failed;
    try {
        Report report = CardSheet::layout();
        CardSheet::fill(report, shownCard(m_editor), m_imgLogo->picture());
        run = runReport(report);
    } catch (const std::exception &) {
        // Reported below with the window's own warning.
    }
    // A cancelled run keeps the window open for another try; a done or failed one closes it.
    if (run == Run::Cancelled)
        return;
    if (run == Run::Failed)
        m_context.dialogs->notice(this, Dialogs::Icon::Warning,
                                  m_failure + QStringLiteral("\n\r\n\r") + SmallerPhotoAdvice);
    close();
}
