#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs an action when Enter or Return is pressed in a widget, and swallows
// the key, so a dialog never turns it into a click on some default button.
class EnterKey : public QObject {
public:
    static void onEnter(QWidget *widget, std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EnterKey(QWidget *widget, std::function<void()> action);
    std::function<void()> m_action;
};
