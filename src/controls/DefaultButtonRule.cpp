/*
 * Attaches a filter object to a dialog that, at each show event, takes click focus from the push
 * buttons and picks a default button if none is set. The dialog owns the filter, and its object
 * name marks the dialog as already handled.
 */
#include "controls/DefaultButtonRule.h"

#include "controls/ControlIds.h"

#include <QDialog>
#include <QEvent>
#include <QPushButton>

namespace {

constexpr const char* kKeeperName = "velmoraDefaultButtonKeeper";

class DefaultButtonKeeper : public QObject
{
public:
    explicit DefaultButtonKeeper(QDialog* dialog) : QObject(dialog), m_dialog(dialog)
    {
        setObjectName(QLatin1String(kKeeperName));
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before the dialog's own show handling, which would make the first button in the focus chain
        // the default when none is.
        if (watched == m_dialog && event->type() == QEvent::Show) {
            Apply();
        }
        // The event is passed on, so the dialog's own show handling runs after Apply and finds the
        // default in place.
        return false;
    }

private:
    void Apply()
    {
        const QList<QPushButton*> buttons = m_dialog->findChildren<QPushButton*>();
        QPushButton* ok = nullptr;
        bool hasDefault = false;
        for (QPushButton* button : buttons) {
            // Clearing this one bit leaves Tab focus as it was.
            if (button->focusPolicy() & Qt::ClickFocus) {
                button->setFocusPolicy(Qt::FocusPolicy(button->focusPolicy() & ~Qt::ClickFocus));
            }
            hasDefault = hasDefault || button->isDefault();
            // The search is recursive and can reach buttons of child windows; the window check
            // leaves their OK buttons out.
            if (!ok && GetControlId(button) == kIdOk && button->window() == m_dialog) {
                ok = button;
            }
        }
        if (!hasDefault && ok) {
            ok->setDefault(true);
        }
    }

    QDialog* m_dialog;
};

} // namespace

void KeepEnterOnDefaultButton(QDialog* dialog)
{
    if (dialog && !dialog->findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly)) {
        new DefaultButtonKeeper(dialog);
    }
}
