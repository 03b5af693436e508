#include "ui/setup/CDlgPopupSensorSetup.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "device/DeviceModels.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/GraphTemplate.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/setup/CDlgPopupSensorAdditional.h"
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"
#include "ui/setup/CDlgWizardTdsSetupBase.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr uint32_t kCaptionText = 1033;
constexpr uint32_t kParameterText = 1034;
constexpr uint32_t kUnitsText = 1035;
constexpr uint32_t kSentinelText = 1036;
constexpr uint32_t kConfigureText = 1037;
constexpr uint32_t kUnitFailedText = 365;
constexpr uint32_t kSentinelFailedText = 617;

constexpr uint16_t kTdsParameter = 13;
constexpr uint16_t kOxygenSaturationParameter = 21;

bool IsLevelSetupParameter(uint16_t parameterId)
{
    return parameterId >= 3 && parameterId <= 5;
}

// The optical DO probes keep the saturation parameter's probe settings.
bool HasProbeSetup(uint16_t deviceType, uint16_t parameterId)
{
    return parameterId == kOxygenSaturationParameter &&
           HasDeviceModelTrait(deviceType, kModelOpticalProbeSettings);
}

bool HasAdditionalSettings(uint16_t deviceType, uint16_t sensorType)
{
    return HasDeviceModelTrait(deviceType, kModelOpticalAdditionalSettings) &&
           (sensorType == 42 || sensorType == 34 || sensorType == 32 || sensorType == 33);
}

CLabel* MakeLabel(QWidget* dialog, int id, uint32_t textId)
{
    auto* label = new CLabel(dialog);
    SetControlId(label, id);
    label->SetTransparent(true);
    SetDlgItemTextById(dialog, id, textId, 1);
    return label;
}

// The lists are filled once the dialog shows: each then widens the dialog to its longest name.
void KeepNamesWhole(QComboBox& list)
{
    list.setMinimumWidth(list.sizeHint().width());
}

} // namespace

CDlgPopupSensorSetup::CDlgPopupSensorSetup(CMVesk& vesk, QWidget* parent) : QDialog(parent), m_vesk(vesk)
{
    CloseWithLostLine(*this);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(MakeLabel(this, kParameterLabel, kParameterText), 0, 0);
    m_parameters = new CComboBoxExt(this);
    SetControlId(m_parameters, kParameterCombo);
    m_parameters->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grid->addWidget(m_parameters, 0, 1, 1, 2);
    grid->addWidget(MakeLabel(this, kUnitLabel, kUnitsText), 1, 0);
    m_units = new CComboBoxExt(this);
    SetControlId(m_units, kUnitCombo);
    m_units->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grid->addWidget(m_units, 1, 1, 1, 2);
    grid->addWidget(MakeLabel(this, kSentinelLabel, kSentinelText), 2, 0);
    m_sentinel = new QLineEdit(this);
    SetControlId(m_sentinel, kSentinelEdit);
    grid->addWidget(m_sentinel, 2, 1);
    m_set = new QPushButton(ProgramTextString(u"Set"), this);
    SetControlId(m_set, kSetButton);
    grid->addWidget(m_set, 2, 2);
    layout->addLayout(grid);
    // The lists are filled for each sensor after they are first shown: each takes its widest name.
    for (QComboBox* list : {static_cast<QComboBox*>(m_parameters), static_cast<QComboBox*>(m_units)}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }

    auto* setups = new QHBoxLayout;
    m_configure = new QPushButton(this);
    SetControlId(m_configure, kConfigureButton);
    SetDlgItemTextById(this, kConfigureButton, kConfigureText, 2);
    setups->addWidget(m_configure);
    m_additional = new QPushButton(ProgramTextString(u"Additional settings..."), this);
    SetControlId(m_additional, kAdditionalButton);
    m_additional->setEnabled(false);
    setups->addWidget(m_additional);
    setups->addStretch(1);
    layout->addLayout(setups);

    const PopupFoot foot = AddPopupFoot(this, layout);
    // The only closing button: every change is already written.
    foot.cancel->hide();
    SetWindowTextById(this, kCaptionText);

    connect(foot.ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_parameters, &QComboBox::activated, this, &CDlgPopupSensorSetup::OnParameterChosen);
    connect(m_units, &QComboBox::activated, this, &CDlgPopupSensorSetup::OnUnitChosen);
    connect(m_set, &QAbstractButton::clicked, this, &CDlgPopupSensorSetup::OnSet);
    connect(m_configure, &QAbstractButton::clicked, this, &CDlgPopupSensorSetup::OnConfigure);
    connect(m_additional, &QAbstractButton::clicked, this, &CDlgPopupSensorSetup::OnAdditionalSettings);
}

void CDlgPopupSensorSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        InitDialog();
    }
}

void CDlgPopupSensorSetup::InitDialog()
{
    FillParameterList();
    FillUnitList();
    ShowSentinelValue();
    m_parameters->setFocus();
    ApplyEnabling();
}

void CDlgPopupSensorSetup::FillParameterList()
{
    const LongWait wait(this, ProgramTextString(u"Reading the sensor's parameters..."));
    std::vector<CSensorPortParameter_s> records;
    if (m_vesk.RefreshSensorParameters(records, false) != 0) {
        return;
    }
    m_records = std::move(records);
    m_unreadSentinels.clear();
    m_parameters->clear();
    for (const CSensorPortParameter_s& record : m_records) {
        if (record.sensorPort == m_port) {
            m_parameters->AddStringWithData(ToQString(record.parameterName), record.parameterNumber);
        }
    }
    m_parameters->setCurrentIndex(m_parameters->count() > 0 ? 0 : -1);
    KeepNamesWhole(*m_parameters);
    // A sensor with longer names than the window has room for widens it.
    if (layout()) {
        layout()->activate();
    }
    if (width() < sizeHint().width()) {
        resize(sizeHint().width(), height());
    }
}

CSensorPortParameter_s* CDlgPopupSensorSetup::SelectedRecord()
{
    const int selection = m_parameters->currentIndex();
    const auto first =
        std::find_if(m_records.begin(), m_records.end(),
                     [this](const CSensorPortParameter_s& r) { return r.sensorPort == m_port; });
    if (selection < 0 || first == m_records.end()) {
        return nullptr;
    }
    const auto index =
        static_cast<std::size_t>(first - m_records.begin()) + static_cast<std::size_t>(selection);
    return index < m_records.size() ? &m_records[index] : nullptr;
}

void CDlgPopupSensorSetup::FillUnitList()
{
    m_units->clear();
    const CSensorPortParameter_s* record = SelectedRecord();
    if (!record) {
        return;
    }
    m_unitRecords.clear();
    m_vesk.CopyDeviceParameterUnits(m_unitRecords);
    // By number: a level set-up may have given the parameter another id since the units were listed.
    for (const CDeviceParameterUnit_s& unit : m_unitRecords) {
        if (unit.sensorPort == record->sensorPort && unit.parameterNumber == record->parameterNumber) {
            m_units->AddStringWithData(ToQString(unit.unitName), unit.unitId);
        }
    }
    // The list always shows the unit the instrument holds, even one its supported units leave out.
    if (m_units->findData(QVariant::fromValue<qlonglong>(record->unitId)) < 0) {
        int at = 0;
        while (at < m_units->count() && m_units->itemData(at).toLongLong() < record->unitId) {
            ++at;
        }
        m_units->insertItem(at, ToQString(GetUnitName(record->unitId)),
                            QVariant::fromValue<qlonglong>(record->unitId));
    }
    m_units->SelectByItemData(record->unitId);
    KeepNamesWhole(*m_units);
}

void CDlgPopupSensorSetup::ShowSentinelValue()
{
    const CSensorPortParameter_s* record = SelectedRecord();
    if (!record) {
        return;
    }
    CWideString text;
    m_shownSentinel = IsSentinelUnread(*record) ? QString()
                      : FormatParameterValue(record->parameterId, record->sentinelValue, text) != 0
                          ? ToQString(text)
                          : MessageText(10046);
    m_sentinel->setText(m_shownSentinel);
}

bool CDlgPopupSensorSetup::IsSentinelUnread(const CSensorPortParameter_s& record) const
{
    return std::find(m_unreadSentinels.begin(), m_unreadSentinels.end(), record.parameterNumber) !=
           m_unreadSentinels.end();
}

void CDlgPopupSensorSetup::SetSentinelUnread(const CSensorPortParameter_s& record, bool unread)
{
    std::erase(m_unreadSentinels, record.parameterNumber);
    if (unread) {
        m_unreadSentinels.push_back(record.parameterNumber);
    }
}

void CDlgPopupSensorSetup::ApplyEnabling()
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_units, m_sentinel, m_set, m_configure, m_additional}) {
        control->setEnabled(false);
    }
    const CSensorPortParameter_s* record = SelectedRecord();
    // Nothing is set up beside a running log or the Home panel's polling.
    if (!record || m_vesk.GetLastDeviceStatus() != 0 || CDlgMainHome::IsPollingRunning()) {
        return;
    }
    m_units->setEnabled(true);
    m_sentinel->setEnabled(true);
    m_set->setEnabled(true);
    const uint16_t deviceType = m_vesk.GetDeviceType();
    m_configure->setEnabled(IsLevelSetupParameter(record->parameterId) ||
                            record->parameterId == kTdsParameter ||
                            HasProbeSetup(deviceType, record->parameterId));
    m_additional->setEnabled(HasAdditionalSettings(deviceType, record->sensorTypeId));
}

void CDlgPopupSensorSetup::OnParameterChosen()
{
    FillUnitList();
    ShowSentinelValue();
    ApplyEnabling();
}

void CDlgPopupSensorSetup::OnUnitChosen()
{
    CSensorPortParameter_s* record = SelectedRecord();
    if (!record || m_units->currentIndex() < 0) {
        return;
    }
    CSensorPortParameter_s written = *record;
    written.unitId = static_cast<uint16_t>(m_units->GetSelectedItemData());
    bool taken = true;
    // The sentinel's read after the unit: a failure the facade keeps to itself (a time-out) is told too.
    std::optional<UnreadInstrumentValues> sentinelRead;
    {
        InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Writing the parameter's unit..."));
        if (const uint32_t result = m_vesk.SetParameterUnit(written); result != 0) {
            bool lineGone = false;
            taken = !ReportUnitFailure(*record, written.unitId, result, lineGone);
            if (lineGone) {
                sequence.LineLost();
            }
        }
        if (taken) {
            // The sentinel value follows the unit: its read is part of the same wait. One that could not
            // be read is not shown in the former unit.
            record->unitId = written.unitId;
            sentinelRead.emplace();
            CWideString failure;
            failure.Format(LoadMessageText(kSentinelFailedText).GetBuffer(), record->parameterNumber);
            SetSentinelUnread(*record,
                              !sentinelRead->FacadeRead(m_vesk.GetSentinelValue(record), ToQString(failure)));
        }
    }
    if (!taken) {
        return;
    }
    ShowSentinelValue();
    sentinelRead->Tell(this);
    MessageBoxFormat(kMessageBoxOk | kMessageBoxIconInformation, kUnitSetText);
}

void CDlgPopupSensorSetup::ShowWriteFailure(uint32_t failureText, uint16_t parameterNumber, uint32_t code,
                                            const QString& heldText, bool lineGone)
{
    CWideString failure;
    failure.Format(LoadMessageText(failureText).GetBuffer(), parameterNumber);
    TellFailedWrite(this, ToQString(CMVesk::FailureText(failure, code)), heldText, lineGone);
}

bool CDlgPopupSensorSetup::ReportUnitFailure(CSensorPortParameter_s& record, uint16_t wanted, uint32_t code,
                                             bool& lineGone)
{
    // The write may have been taken although its answer was lost, or the reads after it failed: the list
    // shows the unit the instrument now holds, or none when that is unknown. A line that is gone is not
    // asked again.
    uint16_t held = 0;
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code,
        [&] {
            return m_vesk.ReadParameterUnitFromInstrument(record.sensorPort, record.parameterNumber, held);
        },
        lineGone);
    if (readBack == 0 && held == wanted) {
        return false;
    }
    QString heldText;
    if (readBack == 0) {
        record.unitId = held;
        FillUnitList();
        heldText = QString::fromUtf16(ProgramText(u"The parameter's unit is now %1."))
                       .arg(ToQString(GetUnitName(held)));
    } else {
        m_units->setCurrentIndex(-1);
        heldText = ReadBackFailureText(readBack, u"The parameter's unit could not be read back: whether the "
                                                 u"instrument took the new unit is unknown.");
    }
    ShowWriteFailure(kUnitFailedText, record.parameterNumber, code, heldText, lineGone);
    return true;
}

void CDlgPopupSensorSetup::OnSet()
{
    CSensorPortParameter_s* record = SelectedRecord();
    if (!record) {
        return;
    }
    float value = 0.0f;
    if (!ReadFloatEntry(m_sentinel, value)) {
        return;
    }
    // The shown text is the stored value in the parameter's digits: sent back it would only round it.
    // A value not read is no value to compare with.
    if (!IsSentinelUnread(*record) &&
        (value == record->sentinelValue || m_sentinel->text() == m_shownSentinel)) {
        return;
    }
    InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Writing the sentinel value..."));
    // The record keeps what the instrument holds: a refused write leaves the old value to compare with.
    CSensorPortParameter_s written = *record;
    written.sentinelValue = value;
    if (const uint32_t result = m_vesk.SetSentinelValue(written); result != 0) {
        bool lineGone = false;
        const bool told = ReportSentinelFailure(*record, value, result, lineGone);
        if (lineGone) {
            sequence.LineLost();
        }
        if (told) {
            return;
        }
    }
    record->sentinelValue = value;
    SetSentinelUnread(*record, false);
    ShowSentinelValue();
}

bool CDlgPopupSensorSetup::ReportSentinelFailure(CSensorPortParameter_s& record, float wanted, uint32_t code,
                                                 bool& lineGone)
{
    // As for the unit: the box says the value the instrument now holds, and the edit shows it after the
    // box; when it is unknown the edit keeps the typed value, so that Set sends it again.
    float held = 0.0f;
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code,
        [&] {
            return m_vesk.ReadSentinelValueFromInstrument(record.sensorPort, record.parameterNumber, held);
        },
        lineGone);
    if (readBack == 0 && held == wanted) {
        return false;
    }
    QString heldText;
    if (readBack == 0) {
        record.sentinelValue = held;
        SetSentinelUnread(record, false);
        CWideString text;
        heldText = QString::fromUtf16(ProgramText(u"The parameter's sentinel value is now %1."))
                       .arg(FormatParameterValue(record.parameterId, held, text) != 0
                                ? ToQString(text)
                                : ToQString(CWideString(u"%g", static_cast<double>(held))));
    } else {
        heldText = ReadBackFailureText(readBack, u"The parameter's sentinel value could not be read back: "
                                                 u"whether the instrument took the new value is unknown.");
    }
    ShowWriteFailure(kSentinelFailedText, record.parameterNumber, code, heldText, lineGone);
    if (readBack == 0) {
        ShowSentinelValue();
    }
    return true;
}

void CDlgPopupSensorSetup::OnConfigure()
{
    const CSensorPortParameter_s* record = SelectedRecord();
    if (!record) {
        return;
    }
    const int selection = m_parameters->currentIndex();
    if (!RunParameterSetup(record->parameterId)) {
        return;
    }
    // The set-up may have changed the port's parameters (a level output names its parameter).
    FillParameterList();
    if (selection < m_parameters->count()) {
        m_parameters->setCurrentIndex(selection);
    }
    FillUnitList();
    ShowSentinelValue();
    // The set-up window takes the keyboard back: a window system need not hand it back itself when the
    // parameter's dialog closes right after its last box (a failed write), and Escape would go nowhere.
    activateWindow();
    m_parameters->setFocus();
    ApplyEnabling();
}

bool CDlgPopupSensorSetup::RunParameterSetup(uint16_t parameterId)
{
    if (IsLevelSetupParameter(parameterId)) {
        CDlgWizardLevelSetupBase wizard(m_vesk, this);
        wizard.exec();
        return true;
    }
    if (parameterId == kTdsParameter) {
        CDlgWizardTdsSetupBase wizard(m_vesk, this);
        wizard.exec();
        return true;
    }
    if (HasProbeSetup(m_vesk.GetDeviceType(), parameterId)) {
        CDlgPopup_SensorSetup_Zephal probeSetup(m_vesk, this);
        probeSetup.exec();
        return true;
    }
    return false;
}

void CDlgPopupSensorSetup::OnAdditionalSettings()
{
    std::shared_ptr<TWSystem::CDeviceComm> device = m_vesk.GetDevice();
    const auto first = std::find_if(m_records.begin(), m_records.end(),
                                    [this](const CSensorPortParameter_s& r) { return r.sensorPort == m_port; });
    if (!device || first == m_records.end()) {
        return;
    }
    CDlgPopupSensorAdditional additional(m_vesk, this);
    additional.LoadFromDevice(std::move(device), first->sensorTypeId);
    additional.exec();
    // As after Configure: the set-up window takes the keyboard back after the settings' last box.
    activateWindow();
    m_parameters->setFocus();
}
