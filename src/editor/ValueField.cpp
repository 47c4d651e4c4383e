#include "ValueField.h"

#include "ProcessFormats.h"
#include "ValueText.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace {
// QLineEdit's own maximum length would also cut the texts the program sets,
// and a normalised amount may be longer than what can be typed.
class LengthLimit : public QValidator {
public:
    LengthLimit(int capacity, QObject *parent) : QValidator(parent), m_capacity(capacity) {}
    State validate(QString &input, int &) const override
    {
        return input.size() <= m_capacity ? Acceptable : Invalid;
    }

private:
    int m_capacity;
};
}  // namespace

ValueField::ValueField(int capacity, QWidget *parent) : QLineEdit(parent)
{
    setValidator(new LengthLimit(capacity, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void ValueField::normalise()
{
    setText(ValueText::normalised(text(), ProcessFormats::decimalPoint()));
}

bool ValueField::typesAllowedCharacter(const QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const QChar c = typed.front();
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == ProcessFormats::decimalPoint();
}

void ValueField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (typesAllowedCharacter(event))
        QLineEdit::keyPressEvent(event);
    else
        event->accept();  // swallowed: the edit never sees it
}

void ValueField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu or another application taking over is not leaving the field.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        normalise();
}
