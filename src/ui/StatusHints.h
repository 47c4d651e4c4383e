#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QLabel;
class QWidget;

// Explains the control under the mouse in a status line. Controls with a
// hint put it there, and have it as their accessible description; background
// controls empty it; any other control leaves the line as it is.
class StatusHints : public QObject {
    Q_OBJECT
public:
    explicit StatusHints(QLabel *line, QObject *parent = nullptr);

    void setHint(QWidget *control, const QString &hint);
    void addBackground(QWidget *background);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *control, const QString &hint);

    QLabel *m_line;
    QHash<QObject *, QString> m_hints;  // an empty hint marks a background control
};
