#include "ui/setup/CDlgWizardLevelReferenceBase.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "sitedb/MessageTexts.h"
#include "ui/setup/CDlgWizardLevelSetupLevelReference.h"
#include "ui/setup/LevelReferenceRange.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kCaptionText = 1117;
constexpr uint32_t kReferenceText = 1118;
constexpr uint32_t kReadingText = 1119;
constexpr uint32_t kInstructionText = 1120;
constexpr int kRefreshMs = 2000;

CLabel* MakeLabel(QWidget* dialog, int id)
{
    auto* label = new CLabel(dialog);
    SetControlId(label, id);
    label->SetTransparent(true);
    return label;
}

} // namespace

CDlgWizardLevelReferenceBase::CDlgWizardLevelReferenceBase(CMVesk& vesk, uint8_t clearOnCancel,
                                                           QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_clearOnCancel(clearOnCancel)
{
    CloseWithLostLine(*this);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(MakeLabel(this, kReferenceLabel), 0, 0);
    m_reference = new QLineEdit(this);
    SetControlId(m_reference, kReferenceEdit);
    grid->addWidget(m_reference, 0, 1);
    auto* referenceUnit = MakeLabel(this, kReferenceUnitLabel);
    grid->addWidget(referenceUnit, 0, 2);
    grid->addWidget(MakeLabel(this, kReadingLabel), 1, 0);
    m_reading = new QLineEdit(this);
    SetControlId(m_reading, kReadingEdit);
    m_reading->setReadOnly(true);
    grid->addWidget(m_reading, 1, 1);
    auto* readingUnit = MakeLabel(this, kReadingUnitLabel);
    grid->addWidget(readingUnit, 1, 2);
    layout->addLayout(grid);

    auto* explanation = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, kInformationIcon);
    icon->SetBitmapResource(kInformationBitmap);
    icon->SetTransparent(true);
    icon->SetTransparentColor(QColor(0, 255, 0));
    explanation->addWidget(icon, 0, Qt::AlignTop);
    auto* instruction = MakeLabel(this, kInstructionLabel);
    instruction->setWordWrap(true);
    explanation->addWidget(instruction, 1);
    layout->addLayout(explanation);
    const PopupFoot foot = AddPopupFoot(this, layout);

    SetWindowTextById(this, kCaptionText);
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    SetDlgItemTextById(this, kReferenceLabel, kReferenceText, 0);
    SetDlgItemTextById(this, kReadingLabel, kReadingText, 0);
    SetDlgItemTextById(this, kInstructionLabel, kInstructionText, 0);
    m_format = CDlgWizardLevelSetupLevelReference::LevelNumberFormat(m_vesk);
    uint16_t unit = 0;
    if (CDlgWizardLevelSetupLevelReference::ShowLevelReading(m_vesk, m_format, m_reading, &unit)) {
        m_levelUnit = unit;
        const QString unitText = ToQString(UnitIdToText(unit));
        referenceUnit->SetText(unitText);
        readingUnit->SetText(unitText);
    }
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &CDlgWizardLevelReferenceBase::OnRefresh);
    m_refresh.start();
    m_reference->setFocus();

    connect(foot.ok, &QAbstractButton::clicked, this, &CDlgWizardLevelReferenceBase::OnOk);
    connect(foot.cancel, &QAbstractButton::clicked, this, &CDlgWizardLevelReferenceBase::OnCancel);
    foot.ok->installEventFilter(this);
    foot.cancel->installEventFilter(this);
}

bool CDlgWizardLevelReferenceBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnOk();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgWizardLevelReferenceBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOk();
        return;
    }
    // Escape closes at once, without the Cancel button's reminder handling.
    QDialog::keyPressEvent(event);
}

void CDlgWizardLevelReferenceBase::OnOk()
{
    float value = 0.0f;
    if (!ReadFloatEntry(m_reference, value) || !AcceptLevelReference(m_reference, value, m_levelUnit)) {
        return;
    }
    if (m_vesk.SetLevelReference(value) != 0 || m_vesk.ClearLevelReferenceReminder() != 0) {
        return;
    }
    m_refresh.stop();
    accept();
    MessageBoxFormat(kMessageBoxOk | kMessageBoxIconInformation, kReferenceSetText);
}

void CDlgWizardLevelReferenceBase::OnCancel()
{
    if (m_clearOnCancel == 1 && m_vesk.ClearLevelReferenceReminder() == 0) {
        MessageBoxFormat(kMessageBoxOk | kMessageBoxIconInformation, kCurrentReferenceUsedText);
    }
    reject();
}

void CDlgWizardLevelReferenceBase::OnRefresh()
{
    if (!CDlgWizardLevelSetupLevelReference::ShowLevelReading(m_vesk, m_format, m_reading)) {
        m_refresh.stop();
    }
}
