#pragma once

#include <QLabel>

// A one-line label whose text, when it is too wide, shows its beginning and an
// ellipsis instead of being cut at both ends. text() stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    // What the label draws at its present width and font.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
