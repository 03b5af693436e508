#include "controls/MultiLineTabFocus.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool IsInDialog(const QWidget* field)
{
    return qobject_cast<const QDialog*>(field->window()) != nullptr;
}

class MultiLineTabFocus : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::KeyPress) {
            return false;
        }
        if (auto* rich = qobject_cast<QTextEdit*>(watched)) {
            return Apply(rich, event);
        }
        if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) {
            return Apply(plain, event);
        }
        return false;
    }

private:
    // QTextEdit and QPlainTextEdit share these members without a common base that has them.
    template <typename Field> static bool Apply(Field* field, QEvent* event)
    {
        if (!IsInDialog(field)) {
            return false;
        }
        // Set before Qt's own handling of the key reads it, whatever the dialog set when it made the field.
        field->setTabChangesFocus(true);
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier || field->isReadOnly()) {
            return false;
        }
        field->insertPlainText(QStringLiteral("\t"));
        return true;
    }
};

} // namespace

void InstallMultiLineTabFocus()
{
    static MultiLineTabFocus* filter = nullptr;
    if (!filter && qApp) {
        filter = new MultiLineTabFocus(qApp);
        qApp->installEventFilter(filter);
    }
}
