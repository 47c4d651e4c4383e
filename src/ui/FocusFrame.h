#pragma once

#include <QFrame>

// The highlight of an edit while the edit has the focus: a yellow frame
// around it, or the look given. It lives beside the edit (same parent),
// stacked under it, and is hidden from screen readers.
class FocusFrame : public QFrame {
public:
    FocusFrame(QWidget *edit, const QString &objectName);
    // `styleSheet` draws the highlight, which stands out `margin` pixels around the edit.
    FocusFrame(QWidget *edit, const QString &objectName, const QString &styleSheet, int margin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followEdit();

    QWidget *m_edit;
    int m_margin;
};
