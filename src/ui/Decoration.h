#pragma once

class QObject;
class QWidget;

// Pictures, frames and backgrounds that only decorate. A screen reader would
// announce each as an unnamed graphic or frame; hidden ones are left out of
// the accessibility tree, while they stay on screen as they were.
namespace Decoration {
// `decoration` must already have its parent: the parent is the container
// that leaves it out. It stays hidden while it keeps that parent.
void hide(QWidget *decoration);
bool isHidden(const QObject *object);
}  // namespace Decoration
