#pragma once

#include <QLineEdit>

// The estimated-value field: only digits and the decimal comma can be typed,
// and leaving the field rewrites its text as an amount with two decimals.
class ValueField : public QLineEdit {
    Q_OBJECT
public:
    // `capacity` limits what is typed or pasted; the normalised text may be longer.
    ValueField(int capacity, QWidget *parent = nullptr);

    void normalise();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class LengthLimit;
    LengthLimit *m_limit;
    static bool typesAllowedCharacter(const QKeyEvent *event);
};
