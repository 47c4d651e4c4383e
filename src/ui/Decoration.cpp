#include "ui/Decoration.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QSet>
#include <QWidget>

#include <optional>

// Qt offers no flag that keeps a widget out of the tree: a factory returning
// nothing for it only lets Qt's own factory make the usual interface. So the
// container's interface is the one that leaves its decorations out.

namespace {

constexpr char Marker[] = "nmtDecoration";

// Containers that hold decorations. One leaves the set when it emits
// destroyed(), which Qt does before deleting its children: no interface is
// made for it after Qt has dropped it from its cache.
QSet<const QObject *> &containers()
{
    // Never destroyed: widgets may outlive the statics of this file.
    static auto *held = new QSet<const QObject *>;
    return *held;
}

// The roles Qt's own factory gives the plain containers.
std::optional<QAccessible::Role> plainRole(const QString &className)
{
    if (className == QLatin1String("QWidget"))
        return QAccessible::Client;
    if (className == QLatin1String("QFrame"))
        return QAccessible::Border;
    if (className == QLatin1String("QDialog"))
        return QAccessible::Dialog;
    return std::nullopt;
}

class ContainerInterface : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessibleInterface *> shown = shownChildren();
        return index >= 0 && index < shown.size() ? shown.at(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<QAccessibleInterface *> shown = shownChildren();
        for (int i = 0; i < shown.size(); ++i) {
            if (shown.at(i) == child)
                return i;
        }
        return -1;
    }

private:
    QList<QAccessibleInterface *> shownChildren() const
    {
        QList<QAccessibleInterface *> shown;
        const int all = QAccessibleWidget::childCount();
        for (int i = 0; i < all; ++i) {
            QAccessibleInterface *c = QAccessibleWidget::child(i);
            if (c && !Decoration::isHidden(c->object()))
                shown.append(c);
        }
        return shown;
    }
};

QAccessibleInterface *containerFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || !containers().contains(object))
        return nullptr;
    const std::optional<QAccessible::Role> role = plainRole(className);
    return role ? new ContainerInterface(static_cast<QWidget *>(object), *role) : nullptr;
}

void leaveOutDecorationsOf(QWidget *container)
{
    // After QApplication's own factory, so that this one is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(containerFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (containers().contains(container))
        return;
    containers().insert(container);
    QObject::connect(container, &QObject::destroyed, [](QObject *gone) { containers().remove(gone); });
    // With a screen reader running, Qt may have made the container's
    // interface already (as the window was built); that one lists everything.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(container);
    if (made && !dynamic_cast<ContainerInterface *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

namespace Decoration {

void hide(QWidget *decoration)
{
    Q_ASSERT(decoration->parentWidget());
    decoration->setProperty(Marker, true);
    if (QWidget *container = decoration->parentWidget())
        leaveOutDecorationsOf(container);
}

bool isHidden(const QObject *object)
{
    return object && object->property(Marker).toBool();
}

}  // namespace Decoration
