#pragma once

#include <QFrame>

// The yellow highlight frame around an edit, shown while the edit has the focus.
// It lives beside the edit (same parent), stacked under it.
class FocusFrame : public QFrame {
public:
    FocusFrame(QWidget *edit, const QString &objectName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_edit;
};
