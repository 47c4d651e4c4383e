#include "editor/ValueField.h"

#include "storage/ProcessFormats.h"
#include "storage/ValueText.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

// QLineEdit's own maximum length would also cut the texts the program sets,
// and a normalised amount may be longer than what can be typed. Like that
// limit, an edit that would make the text too long keeps only as much of
// what it inserts as there is room for; a longer text the program set may
// shrink but not grow.
class ValueField::LengthLimit : public QValidator {
public:
    LengthLimit(int capacity, QObject *parent) : QValidator(parent), m_capacity(capacity) {}

    State validate(QString &input, int &pos) const override
    {
        if (!m_lifted) {
            const qsizetype room = std::max<qsizetype>(m_capacity, m_accepted);
            // What was inserted ends at the cursor: its tail goes.
            const qsizetype cut = std::min<qsizetype>(input.size() - room, pos);
            if (cut > 0) {
                input.remove(pos - cut, cut);
                pos -= int(cut);
            }
            if (input.size() > room)
                return Invalid;
        }
        m_accepted = input.size();
        return Acceptable;
    }

    // Lets the program set a text of any length.
    void lift(bool lifted) { m_lifted = lifted; }

private:
    int m_capacity;
    bool m_lifted = false;
    mutable qsizetype m_accepted = 0;
};

ValueField::ValueField(int capacity, QWidget *parent) : QLineEdit(parent)
{
    m_limit = new LengthLimit(capacity, this);
    setValidator(m_limit);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void ValueField::normalise()
{
    m_limit->lift(true);
    setText(ValueText::normalised(text(), ProcessFormats::decimalPoint()));
    m_limit->lift(false);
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
    case Qt::Key_Right: QLineEdit::keyPressEvent(event); return;
    default: break;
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
