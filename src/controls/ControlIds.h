#pragma once
// Control ids: every control that has one carries it as the Qt property "controlId" and is found again by
// it. The ids of the dialog buttons keep their platform values.

#include <QList>
#include <QObject>

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// Gives the control (a widget, or a menu action) its id.
void SetControlId(QObject* control, int id);
// The control's id; 0 when it has none.
int GetControlId(const QObject* control);

// The control of that id under the parent: a direct child first, then any descendant; null when none.
template <typename T> T* FindControl(const QObject* parent, int id)
{
    if (!parent) {
        return nullptr;
    }
    for (const Qt::FindChildOption depth : {Qt::FindDirectChildrenOnly, Qt::FindChildrenRecursively}) {
        for (T* child : parent->findChildren<T*>(QString(), depth)) {
            if (GetControlId(child) == id) {
                return child;
            }
        }
    }
    return nullptr;
}

// The platform's WS_EX_TRANSPARENT: the control shows its dialog's background through.
void SetTransparentStyle(QObject* control, bool transparent);
bool HasTransparentStyle(const QObject* control);
