/*
 * Supplies the accessible object for a widget through one factory function. Once
 * registerAccessibleInterfaces has installed it, Qt calls it with a class name and an object; it
 * picks a role, or for a marker a subclass that reads the live mark state and turns a press into a
 * click.
 */
#include "Accessibility.h"

#include "StationMarker.h"

#include <QAccessibleWidget>

namespace {

class AccessibleMarker : public QAccessibleWidget {
public:
    explicit AccessibleMarker(StationMarker *marker) : QAccessibleWidget(marker, QAccessible::CheckBox) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = marker()->IsMarked();
        return state;
    }

    // A screen reader clicks a marker as the mouse does; the click then
    // marks it or not by the mode, as any click.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            marker()->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The cast is unchecked; it holds because createInterface makes this class only for the
    // StationMarker class name.
    StationMarker *marker() const { return static_cast<StationMarker *>(widget()); }
};

QAccessibleInterface *createInterface(const QString &className, QObject *object)
{
    // These literals must match the names in Qt's meta-objects: a class renamed without its
    // literal loses its role here.
    if (className == QLatin1String("StationMarker"))
        return new AccessibleMarker(static_cast<StationMarker *>(object));
    if (className == QLatin1String("TForm1"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (className == QLatin1String("BevelPanel"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Pane);
    if (className == QLatin1String("Picture"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    if (className == QLatin1String("Splitter"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Splitter);
    // Null says this factory does not know the class.
    return nullptr;
}

} // namespace

void registerAccessibleInterfaces()
{
    QAccessible::installFactory(&createInterface);
}
