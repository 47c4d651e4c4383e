#include "ui/MessageDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRegularExpression>

namespace {
QMessageBox::Icon boxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Warning: return QMessageBox::Warning;
    case Dialogs::Icon::Information: return QMessageBox::Information;
    case Dialogs::Icon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// A box wraps its text at blanks only: a long path would run off its edge.
// Zero-width spaces after each separator, and inside any run still too long,
// let it wrap there without changing what the text shows.
QString wrappable(const QString &text)
{
    constexpr int LongestRun = 40;
    const QChar breakHere(0x200B);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (QChar c : text) {
        out += c;
        if (c.isSpace() || c == breakHere) {
            run = 0;
        } else if (c == QLatin1Char('/') || c == QLatin1Char('\\') || ++run >= LongestRun) {
            out += breakHere;
            run = 0;
        }
    }
    return out;
}

// The breaks are for the eye only: a screen reader gets the text as written,
// from the box and from its label alike.
void readPlainly(QMessageBox &box, const QString &text)
{
    box.setAccessibleDescription(text);
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(text);
}

QString boxTitle(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Warning: return QStringLiteral(" Attenzione");
    case Dialogs::Icon::Information: return QStringLiteral(" Informazione");
    case Dialogs::Icon::Error: return QStringLiteral(" Errore");
    }
    return {};
}
}  // namespace

namespace {
// A box or dialog asks the user while a long action may have set the wait
// cursor: over the box the cursor is the usual arrow.
class UsualCursor {
public:
    UsualCursor() : m_set(QApplication::overrideCursor() != nullptr)
    {
        if (m_set)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~UsualCursor()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }
    UsualCursor(const UsualCursor &) = delete;
    UsualCursor &operator=(const UsualCursor &) = delete;

private:
    bool m_set;
};
}  // namespace

void MessageDialogs::notice(QWidget *parent, Icon icon, const QString &text)
{
    const UsualCursor usual;
    QMessageBox box(boxIcon(icon), boxTitle(icon), wrappable(text), QMessageBox::Ok | QMessageBox::Cancel, parent);
    readPlainly(box, text);
    box.exec();
}

bool MessageDialogs::question(QWidget *parent, const QString &text)
{
    const UsualCursor usual;
    QMessageBox box(QMessageBox::Question, QStringLiteral(" Conferma"), wrappable(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    readPlainly(box, text);
    return box.exec() == QMessageBox::Yes;
}

void MessageDialogs::plain(QWidget *parent, const QString &text)
{
    const UsualCursor usual;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral(" Nummoteca"), wrappable(text), QMessageBox::Ok, parent);
    readPlainly(box, text);
    box.exec();
}

QString MessageDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                     const QString &filter)
{
    const UsualCursor usual;
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString MessageDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &path,
                                     const QString &filter)
{
    const UsualCursor usual;
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString MessageDialogs::folderName(QWidget *parent, const QString &caption, const QString &folder)
{
    const UsualCursor usual;
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QString MessageDialogs::saveFileNameNoOverwriteCheck(QWidget *parent, const QString &caption, const QString &path,
                                                     const QString &filter)
{
    const UsualCursor usual;
    QFileDialog dialog(parent, caption, path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets the one the first filter offers.
    const QRegularExpressionMatch suffix = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    if (suffix.hasMatch())
        dialog.setDefaultSuffix(suffix.captured(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool MessageDialogs::choosePrinter(QWidget *parent, QPrinter &printer)
{
    const UsualCursor usual;
    QPrintDialog dialog(&printer, parent);
    // One page or a list printed whole: no page ranges to offer.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}
