#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"

#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kCancelText = 42;

} // namespace

CDlgWizardLogSetupConversionAdvanced::CDlgWizardLogSetupConversionAdvanced(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Level Setup Wizard"));
    auto* layout = new QVBoxLayout(this);
    auto* cancel = new QPushButton(MessageText(kCancelText), this);
    SetControlId(cancel, kIdCancel);
    layout->addWidget(cancel);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}
