#include "controls/LostLineDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr char kMark[] = "velmoraClosesWithLostLine";

int Depth(const QWidget* widget)
{
    int depth = 0;
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        ++depth;
    }
    return depth;
}

} // namespace

void CloseWithLostLine(QDialog& dialog)
{
    dialog.setProperty(kMark, true);
}

void CloseLostLineDialogs()
{
    std::vector<std::pair<int, QPointer<QDialog>>> open;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog && dialog->isVisible() && dialog->property(kMark).toBool()) {
            open.emplace_back(Depth(dialog), dialog);
        }
    }
    // A dialog opened over another is its child: the deeper one ends first, so that each modal loop
    // returns into a caller whose own dialog is ending too.
    std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, dialog] : open) {
        if (dialog && dialog->isVisible()) {
            dialog->done(QDialog::Rejected);
        }
    }
}
