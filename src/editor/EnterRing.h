#pragma once

#include <QList>
#include <QObject>

class QWidget;

// Enter in one field moves the focus to the next, the last back to the first.
// The key itself still reaches the field.
class EnterRing : public QObject {
    Q_OBJECT
public:
    EnterRing(const QList<QWidget *> &fields, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> m_fields;
};
