/*
 * Stores an integer id and a transparency flag on a QObject as dynamic properties, so widgets and
 * menu actions carry them without a subclass.
 */
#include "controls/ControlIds.h"

#include <QVariant>

namespace {
constexpr char kControlIdProperty[] = "controlId";
constexpr char kTransparentProperty[] = "transparentStyle";
} // namespace

void SetControlId(QObject* control, int id)
{
    if (control) {
        control->setProperty(kControlIdProperty, id);
    }
}

int GetControlId(const QObject* control)
{
    // An unset property converts to 0, so it reads like a null control.
    return control ? control->property(kControlIdProperty).toInt() : 0;
}

void SetTransparentStyle(QObject* control, bool transparent)
{
    if (control) {
        control->setProperty(kTransparentProperty, transparent);
    }
}

bool HasTransparentStyle(const QObject* control)
{
    return control && control->property(kTransparentProperty).toBool();
}
