#pragma once

#include "media/FullScreenWindow.h"

class QImage;

// The full-screen viewer of one photo slot's picture; a click closes it.
class frmZoom : public FullScreenWindow {
    Q_OBJECT
public:
    explicit frmZoom(QWidget *parent = nullptr);

    // The window keeps its own copy; `name` says whose photo it is.
    void setPicture(const QImage &picture, const QString &name);
};
