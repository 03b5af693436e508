/*
 * Moves the focus when nobody holds it, or when its holder is hidden or belongs to the form.
 */
#include "ui/mydata/FormFocus.h"

#include <QApplication>
#include <QWidget>

void TakeFocusUnlessElsewhere(QWidget* form, QWidget* target)
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != form && !form->isAncestorOf(focus) && focus->isVisible()) {
        return;
    }
    target->setFocus();
}
