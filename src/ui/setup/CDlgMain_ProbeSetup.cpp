/*
 * Builds the device setup page and keeps it in step with the connected instrument. The constructor
 * creates the widgets under numeric control ids; texts, click handlers and starting states are
 * then attached by looking those ids up, so building has to come first. A page refresh reads the
 * identification record, stores the register map version and device type that later decisions use,
 * and fills the fields from the facade. A status refresh takes the last heartbeat snapshot, paints
 * the lamps and the three state labels from its status word and copies the clock into the pickers.
 * Both refreshes also re-evaluate which commands are enabled.
 */
#include "ui/setup/CDlgMain_ProbeSetup.h"

#include "controls/CComboBoxExt.h"
#include "controls/CDateTimeCtrlEx.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/LongWait.h"
#include "controls/PickerFormat.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "device/Catalogue.h"
#include "services/CMVesk.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/setup/FirmwareVersionList.h"
#include "ui/setup/SetupControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

constexpr int kScrollStepX = 8;
constexpr int kScrollStepY = 4;
// The same length at which ReportSetNameFailure cuts the wanted name before comparing it with the
// one read back; keep the two in step.
constexpr int kNameMaxLength = 32;
constexpr uint16_t kDeviceTypeWithoutClock = 12;
// Inclusive limit: register map version 2 still shows the power management and offline buttons,
// version 3 hides both.
constexpr uint16_t kLastMapWithPowerManagement = 2;

// A COLORREF keeps red in its lowest byte, so 0x00CC33 is red 0x33 = 51, green 0xCC = 204 and blue
// 0. Reading the hex digits in the usual red-green-blue order would swap red and blue.
constexpr QColor kGreen{51, 204, 0};   // COLORREF 0x00CC33
constexpr QColor kAmber{255, 204, 0};  // COLORREF 0x00CCFF
constexpr QColor kRed{255, 0, 0};      // COLORREF 0x0000FF

// These three bits lie outside the masks of kLampRules: they drive the state labels and light no
// lamp, so LitLampNames does not report them.
constexpr uint32_t kStatusPowerManagementOff = 0x100;
constexpr uint32_t kStatusOfflineBit = 0x200;
constexpr uint32_t kStatusNoExternalPower = 0x1000;

// One lamp: the status bits that light it red (an alarm) and amber (a warning); an alarm outranks a
// warning on the same lamp.
struct LampRule
{
    int labelId;
    // Used for the label beside the lamp and again by LitLampNames, so a message names a lamp in
    // the words the page shows.
    uint32_t textId;
    uint32_t alarmBits;
    uint32_t warningBits;
};
// The row number is the lamp's index and is shared with kLampPictures, m_lamps and m_lampBitmaps,
// so a row moved here must move in kLampPictures too. A mask of 0 matches no status, which means
// that the lamp cannot take that colour.
constexpr std::array<LampRule, 8> kLampRules = {{
    {1940, 939, 0x0001, 0x0002}, // Sensor High
    {1941, 940, 0x0008, 0x0004}, // Sensor Low
    {1939, 941, 0, 0x0010},      // Sensor Calibration
    {1942, 942, 0x0020, 0},      // Sensor Malfunction
    {1698, 943, 0x0400, 0},      // Hardware Reset
    {1696, 944, 0x0800, 0},      // Device Malfunction
    {1861, 945, 0, 0x2000},      // Low Battery
    {1862, 946, 0, 0x4000},      // Low Memory
}};

struct ControlText
{
    int id;
    uint32_t textId;
    int suffix; // 0 none, 1 ":", 2 "..."
};
// The ids are those given to the widgets in the Build methods, some through the named constants of
// the class: 1203 is kSetNameButton, for example. The power management button (1224) has no row
// because its caption depends on the state and comes from ShowPowerManagementButton.
constexpr ControlText kControlTexts[] = {
    {1756, 923, 0}, {1697, 924, 1}, {1864, 925, 1}, {1203, 929, 0}, {1734, 926, 1}, {1783, 927, 1},
    {1644, 928, 1}, {1765, 930, 0}, {1202, 931, 0}, {1755, 932, 0}, {1628, 933, 0}, {1218, 934, 0},
    {1757, 938, 0}, {1901, 947, 1}, {1699, 948, 1}, {1728, 949, 1}, {1189, 952, 0}, {1149, 953, 0},
    {1223, 1359, 0}, {1152, 951, 0}, {1130, 935, 2}, {1198, 936, 2}, {1173, 937, 2}, {1129, 950, 2},
};

constexpr uint32_t kPowerDisabledText = 122;
constexpr uint32_t kPowerEnabledText = 123;
constexpr uint32_t kOfflineText = 124;
constexpr uint32_t kOnlineText = 125;
constexpr uint32_t kGoOnlineText = 126;
constexpr uint32_t kGoOfflineText = 127;
constexpr uint32_t kNoExternalPowerText = 128;
constexpr uint32_t kExternalPowerOnText = 129;

constexpr const char16_t* kEnablePowerManagementText = u"Enable Power Management";
constexpr const char16_t* kDisablePowerManagementText = u"Disable Power Management";
// The text id that also captions label 1901. With the ellipsis suffix it gives the button a
// caption that promises neither enabling nor disabling.
constexpr uint32_t kPowerManagementText = 947;
constexpr int kEllipsisSuffix = 2;

CLabel* MakeLabel(QWidget* parent, int id)
{
    auto* label = new CLabel(parent);
    SetControlId(label, id);
    return label;
}

CDateTimeCtrlEx* MakePicker(QWidget* parent, int id, const QString& format)
{
    auto* picker = new CDateTimeCtrlEx(parent);
    SetControlId(picker, id);
    // The instrument's clock as it is shown, without any zone conversion.
    picker->setTimeSpec(Qt::UTC);
    picker->setDisplayFormat(format);
    picker->SetUpdateMode(1);
    return picker;
}

// Makes the label opaque each time, because TellPowerManagementNotRead may have left it
// transparent and the state colour has to show again.
void SetStateLabel(CLabel* label, uint32_t textId, const QColor& color)
{
    label->SetText(MessageText(textId));
    label->SetTransparent(false);
    label->SetBkColor(color, QColor(0, 0, 0), 0);
}

} // namespace

// The order of the calls matters. ConnectCommands and the Show methods find their widgets by id or
// through members that BuildControls fills, and the Show methods replace captions and colours that
// SetControlTexts has set before.
CDlgMain_ProbeSetup::CDlgMain_ProbeSetup(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_settings(settings)
{
    BuildControls();
    SetControlTexts();
    ConnectCommands();
    for (size_t i = 0; i < m_lamps.size(); ++i) {
        m_lamps[i]->SetTransparentColor(QColor(255, 255, 255));
        m_lamps[i]->SetTransparent(true);
        m_lamps[i]->SetBitmapResource(kGreyLamp);
        // The picture keeps its own size in the grid (the three lamps share one size).
        m_lamps[i]->setFixedSize(m_lamps[i]->size());
        // Recorded together with the picture: PaintStatusLamps skips a lamp whose entry already
        // equals the wanted bitmap, so an entry that disagreed with the screen would leave the old
        // picture standing.
        m_lampBitmaps[i] = kGreyLamp;
    }
    // State 0 is the ordinary one in all three: power management enabled, online, external power
    // on. These calls also give the power management button its first caption and replace the
    // table's caption of the offline button.
    ShowPowerManagementState(0);
    ShowOnlineState(0);
    ShowExternalPowerState(0);
    ShowNoClock();
}

CDlgMain_ProbeSetup::~CDlgMain_ProbeSetup() = default;

// Puts everything into one scroll area, so the page stays usable in a window smaller than its
// content. The content grid holds the three groups on the left, the status group on the right and
// the set-up buttons in a row across both columns.
void CDlgMain_ProbeSetup::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->horizontalScrollBar()->setSingleStep(kScrollStepX);
    scroll->verticalScrollBar()->setSingleStep(kScrollStepY);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* grid = new QGridLayout(content);
    auto* left = new QVBoxLayout;
    left->addWidget(BuildDeviceInformationGroup(content));
    left->addWidget(BuildClockGroup(content));
    left->addWidget(BuildFirmwareGroup(content));
    left->addStretch(1);
    grid->addLayout(left, 0, 0);
    grid->addWidget(BuildStatusGroup(content), 0, 1);
    auto* setups = new QHBoxLayout;
    for (int id : {kModbusSetupButton, kAlarmSetupButton, kAnalogSetupButton, kSdi12SetupButton}) {
        setups->addWidget(MakeSetupButton(content, id));
    }
    setups->addStretch(1);
    grid->addLayout(setups, 1, 0, 1, 2);
    // Column 2 and row 2 hold no widget; they take up the spare space, so the groups stay together
    // at the top left when the window grows.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    // Handed over last, since Qt expects the content's layout to be in place at this point. The
    // scroll area owns the content from here on.
    scroll->setWidget(content);
}

QWidget* CDlgMain_ProbeSetup::BuildDeviceInformationGroup(QWidget* parent)
{
    auto* group = new CTransparentGroupBox(parent);
    SetControlId(group, 1756);
    auto* grid = new QGridLayout(group);
    grid->addWidget(MakeLabel(group, 1697), 0, 0);
    m_name = new QLineEdit(group);
    SetControlId(m_name, kNameEdit);
    m_name->setMaxLength(kNameMaxLength);
    // Wide enough for about 32 characters of average width, so a name of full length can mostly be
    // read without scrolling.
    m_name->setMinimumWidth(m_name->fontMetrics().averageCharWidth() * kNameMaxLength);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(MakeSetupButton(group, kSetNameButton), 0, 2);
    const std::pair<int, int> rows[] = {{1864, kManufactureDateValue},
                                        {1734, kFirmwareVersionValue},
                                        {1783, kHardwareVersionValue},
                                        {1644, kBootVersionValue}};
    // Row 0 is taken by the name, its field and its button.
    int row = 1;
    for (const auto& [labelId, valueId] : rows) {
        grid->addWidget(MakeLabel(group, labelId), row, 0);
        CLabel* value = MakeLabel(group, valueId);
        grid->addWidget(value, row, 1, Qt::AlignLeft);
        // Only this value label is kept in a member, because ShowFirmwareVersion also changes its
        // background; the other values are looked up by id when they are filled.
        if (valueId == kFirmwareVersionValue) {
            m_firmwareVersion = value;
        }
        ++row;
    }
    return group;
}

QWidget* CDlgMain_ProbeSetup::BuildClockGroup(QWidget* parent)
{
    auto* group = new CTransparentGroupBox(parent);
    SetControlId(group, 1765);
    auto* row = new QHBoxLayout(group);
    m_date = MakePicker(group, kDatePicker, PickerLocaleDateFormat());
    m_time = MakePicker(group, kTimePicker, PickerLocaleTimeFormat());
    row->addWidget(m_date);
    row->addWidget(m_time);
    QPushButton* setClock = MakeSetupButton(group, kSetClockButton);
    row->addWidget(setClock);
    row->addStretch(1);
    // The pickers are linked to each other and to Set Clock in both directions, which is why the
    // button is created before the links are made.
    m_date->AddLinkedControl(setClock);
    m_date->AddLinkedControl(m_time);
    m_time->AddLinkedControl(setClock);
    m_time->AddLinkedControl(m_date);
    return group;
}

QWidget* CDlgMain_ProbeSetup::BuildFirmwareGroup(QWidget* parent)
{
    auto* group = new CTransparentGroupBox(parent);
    SetControlId(group, 1755);
    auto* grid = new QGridLayout(group);
    grid->addWidget(MakeLabel(group, 1628), 0, 0, 1, 2);
    m_firmwareList = new CComboBoxExt(group);
    SetControlId(m_firmwareList, kFirmwareList);
    m_firmwareList->setMinimumWidth(220);
    grid->addWidget(m_firmwareList, 1, 0);
    grid->addWidget(MakeSetupButton(group, kUpdateDeviceButton), 1, 1);
    grid->setColumnStretch(0, 1);
    return group;
}

QWidget* CDlgMain_ProbeSetup::BuildStatusGroup(QWidget* parent)
{
    auto* group = new CTransparentGroupBox(parent);
    SetControlId(group, 1757);
    auto* grid = new QGridLayout(group);
    // One grid row for each lamp rule, with the picture in column 0 and its label in column 1. The
    // index i ties the rule, the picture id and the m_lamps entry together.
    for (size_t i = 0; i < kLampRules.size(); ++i) {
        auto* lamp = new CImageExt(group);
        SetControlId(lamp, kLampPictures[i]);
        m_lamps[i] = lamp;
        grid->addWidget(lamp, static_cast<int>(i), 0);
        grid->addWidget(MakeLabel(group, kLampRules[i].labelId), static_cast<int>(i), 1);
    }
    const std::pair<int, int> states[] = {
        {1901, kPowerManagementState}, {1699, kOnlineState}, {1728, kExternalPowerState}};
    int row = 0;
    for (const auto& [labelId, stateId] : states) {
        grid->addWidget(MakeLabel(group, labelId), row, 2);
        CLabel* state = MakeLabel(group, stateId);
        state->setMinimumWidth(state->fontMetrics().averageCharWidth() * 12);
        grid->addWidget(state, row, 3);
        ++row;
    }
    m_powerState = FindControl<CLabel>(group, kPowerManagementState);
    m_onlineState = FindControl<CLabel>(group, kOnlineState);
    m_externalPowerState = FindControl<CLabel>(group, kExternalPowerState);
    for (int id : {kPowerManagementButton, kGoOfflineButton, kClearStatusButton, kFactoryResetButton,
                   kDiagnosticsButton}) {
        // After the three states row is 3, and the increment comes before its use: row 3 stays
        // empty as a gap and the five buttons take rows 4 to 8. The stretch below goes to row 9 (8
        // lamps + 1).
        grid->addWidget(MakeSetupButton(group, id), ++row, 2, 1, 2);
    }
    grid->setColumnMinimumWidth(1, 8);
    grid->setRowStretch(static_cast<int>(kLampRules.size()) + 1, 1);
    return group;
}

void CDlgMain_ProbeSetup::SetControlTexts()
{
    for (const ControlText& text : kControlTexts) {
        SetDlgItemTextById(this, text.id, text.textId, text.suffix);
    }
    for (const LampRule& lamp : kLampRules) {
        SetDlgItemTextById(this, lamp.labelId, lamp.textId, 0);
    }
    // Every label shows the panel through, but the three state labels, which show their state's colour.
    for (CLabel* label : findChildren<CLabel*>()) {
        label->SetTransparent(label != m_powerState && label != m_onlineState && label != m_externalPowerState);
    }
}

// Pairs each button id with the method it runs. A new command needs its button created in a Build
// method first, because the lookup by id happens here, once, at construction.
void CDlgMain_ProbeSetup::ConnectCommands()
{
    const std::pair<int, void (CDlgMain_ProbeSetup::*)()> commands[] = {
        {kSetNameButton, &CDlgMain_ProbeSetup::SetDeviceName},
        {kSetClockButton, &CDlgMain_ProbeSetup::SetDeviceClock},
        {kUpdateDeviceButton, &CDlgMain_ProbeSetup::UpdateDeviceFirmware},
        {kClearStatusButton, &CDlgMain_ProbeSetup::ClearStatus},
        {kAlarmSetupButton, &CDlgMain_ProbeSetup::OpenAlarmSetup},
        {kAnalogSetupButton, &CDlgMain_ProbeSetup::OpenAnalogSetup},
        {kSdi12SetupButton, &CDlgMain_ProbeSetup::OpenSdi12Setup},
        {kModbusSetupButton, &CDlgMain_ProbeSetup::OpenModbusSetup},
        {kGoOfflineButton, &CDlgMain_ProbeSetup::ToggleOnline},
        {kFactoryResetButton, &CDlgMain_ProbeSetup::FactoryReset},
        {kDiagnosticsButton, &CDlgMain_ProbeSetup::OpenDiagnosticsForDevice},
        {kPowerManagementButton, &CDlgMain_ProbeSetup::TogglePowerManagement},
    };
    for (const auto& [id, command] : commands) {
        connect(FindControl<QPushButton>(this, id), &QPushButton::clicked, this, command);
    }
}

// An accepted key does not travel on to the parent widget, so Enter pressed in the name field
// cannot trigger a default action of a surrounding window. Other keys take the normal route.
void CDlgMain_ProbeSetup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Refresh ----------------------------------------------------------------------------------------------

int CDlgMain_ProbeSetup::RefreshDeviceSetupPage()
{
    const LongWait wait(this, ProgramTextString(u"Reading the instrument's settings..."));
    const std::shared_ptr<TWSystem::CDeviceComm> device = m_vesk.GetDevice();
    TWSlaveIdRecord_s record;
    // No device object is handled as a failed read. Leaving here happens before a member or field
    // is changed, so the page and the stored type still belong together.
    const uint32_t result = device ? device->GetSlaveIdRecord(record) : kServiceInvalidDeviceType;
    if (result != 0) {
        GetPromptSink().ShowBox(this, ProgramTextWithCode(u"Failed to read slave id: %08X", result),
                                kMessageBoxIconError);
        return 0;
    }
    // Stored before the calls below, since they decide by it: the clock rules compare the device
    // type, the firmware button asks for its family, and the register map version governs the
    // power management buttons.
    m_registerMapVersion = record.registerMapVersion;
    m_deviceTypeId = record.deviceTypeId;
    // The instrument may be another one than the pickers last showed (the panel outlives connections):
    // they show nothing, and Set Clock waits, until the next heartbeat has shown its clock.
    ShowNoClock();
    FillDeviceInformation();
    // The list comes before the button state, which depends on the list's selection and on
    // m_noFirmwareImage.
    FillFirmwareVersionList();
    UpdateFirmwareButtonState();
    m_name->setFocus();
    auto* goOffline = FindControl<QPushButton>(this, kGoOfflineButton);
    auto* power = FindControl<QPushButton>(this, kPowerManagementButton);
    const bool hasPowerManagement = m_registerMapVersion <= kLastMapWithPowerManagement;
    for (QPushButton* button : {goOffline, power}) {
        button->setVisible(hasPowerManagement);
        button->setEnabled(hasPowerManagement);
    }
    if (hasPowerManagement) {
        bool enabled = true;
        // A failure here does not fail the refresh: the other fields are filled already, only the
        // power state is shown as unknown, and the method still returns 1.
        const uint32_t read = device->IsPowerManagementEnabled(enabled);
        if (read == 0) {
            // The label agrees with the button: both show the state of the instrument now connected.
            ShowPowerManagementState(enabled ? 0 : 1);
        } else {
            TellPowerManagementNotRead(read);
        }
    }
    FindControl<QWidget>(this, kAlarmSetupButton)->setEnabled(m_vesk.GetSensorCount() != 0);
    return 1;
}

// Fills the fields from values the facade already holds and enables the commands that this model
// supports. Relies on m_deviceTypeId being that of the current instrument.
void CDlgMain_ProbeSetup::FillDeviceInformation()
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = m_vesk.GetDevice();
    FindControl<QWidget>(this, kAnalogSetupButton)->setEnabled(device && device->SupportsAnalogOutput());
    FindControl<QWidget>(this, kSdi12SetupButton)->setEnabled(device && device->SupportsSdi12());
    FindControl<QWidget>(this, kDiagnosticsButton)->setEnabled(true);
    m_name->setText(ToQString(m_vesk.GetDeviceName()));
    FindControl<CLabel>(this, kManufactureDateValue)
        ->SetText(ToQString(FormatDateTimeText(m_vesk.GetManufactureDate(), true, false)));
    ShowFirmwareVersion();
    FindControl<CLabel>(this, kHardwareVersionValue)->SetText(QString::asprintf("%u", m_vesk.GetSlaveIdWord3()));
    // The word counts hundredths: 105 is shown as 1.05. The hardware word above is shown as a
    // plain whole number.
    FindControl<CLabel>(this, kBootVersionValue)
        ->SetText(QString::asprintf("%.2f", m_vesk.GetSlaveIdWord2() / 100.0));
    const bool hasClock = m_deviceTypeId != kDeviceTypeWithoutClock;
    for (int id : {kDatePicker, kTimePicker}) {
        FindControl<QWidget>(this, id)->setEnabled(hasClock);
    }
    UpdateSetClockState();
}

void CDlgMain_ProbeSetup::ShowNoClock()
{
    m_clockShown = false;
    m_date->ShowNoTime();
    m_time->ShowNoTime();
    UpdateSetClockState();
}

void CDlgMain_ProbeSetup::UpdateSetClockState()
{
    // Until a heartbeat has shown the instrument's clock the pickers hold no time of it: Set Clock would
    // write whatever they started with.
    FindControl<QWidget>(this, kSetClockButton)
        ->setEnabled(m_deviceTypeId != kDeviceTypeWithoutClock && m_clockShown);
}

// The version number counts hundredths, so 215 is shown as 2.15. Also called after a firmware
// update, when the red mark of the former version may have to go.
void CDlgMain_ProbeSetup::ShowFirmwareVersion()
{
    const uint16_t version = m_vesk.GetFirmwareVersionNumber();
    m_firmwareVersion->SetText(QString::asprintf("%.2f", version / 100.0));
    // Red when the "Firmware" folder holds a newer image for this instrument.
    const bool upToDate = IsFirmwareUpToDate(m_vesk, m_vesk.GetDeviceType(), version) != 0;
    if (upToDate) {
        m_firmwareVersion->SetTransparent(true);
    } else {
        m_firmwareVersion->SetTransparent(false);
        m_firmwareVersion->SetBkColor(kRed, QColor(0, 0, 0), 0);
    }
}

int CDlgMain_ProbeSetup::RefreshDeviceStatus()
{
    HeartbeatSnapshot_s reading;
    m_vesk.GetLastHeartbeatTime(&reading);
    PaintStatusLamps(reading.deviceStatus);
    const COleDateTime& clock = reading.deviceTime;
    SYSTEMTIME shown{};
    // A reading was taken when it carries the PC's time of it (the facade forgets the last
    // connection's reading when it connects again).
    const bool read = reading.pcTime.GetSeconds() != 0;
    // The conversion to SYSTEMTIME serves only as a test that the clock holds a representable
    // time. If a test fails the pickers are left as they are and Set Clock is disabled below.
    m_clockShown = read && clock.IsValid() && clock.GetAsSystemTime(shown);
    if (m_clockShown) {
        // Built as UTC because the pickers work in UTC too; with a local time specification the
        // displayed hour would shift by the zone offset.
        const QDateTime time(QDate(clock.GetYear(), clock.GetMonth(), clock.GetDay()),
                             QTime(clock.GetHour(), clock.GetMinute(), clock.GetSecond()), Qt::UTC);
        m_time->SetTimeByMode(time);
        m_date->SetTimeByMode(time);
    }
    UpdateSetClockState();
    UpdateNameEditState();
    UpdateFirmwareButtonState();
    FindControl<QWidget>(this, kFactoryResetButton)->setEnabled(m_vesk.IsDeviceReady());
    return 1;
}

// The alarm mask is tested first. For lamp 0, status 0x0003 contains both bits and gives red,
// 0x0002 alone gives amber, and 0x0004 leaves it grey because that bit belongs to lamp 1.
int CDlgMain_ProbeSetup::LampBitmapFor(size_t lamp, uint32_t status)
{
    const LampRule& rule = kLampRules[lamp];
    if ((status & rule.alarmBits) != 0) {
        return kRedLamp;
    }
    return (status & rule.warningBits) != 0 ? kAmberLamp : kGreyLamp;
}

// Uses the same decision as the painting, so the text agrees with the lamps. Status 0x2001 lists
// the names of rows 0 and 6; 0x0200 lists none, since it only concerns the online state.
QString CDlgMain_ProbeSetup::LitLampNames(uint32_t status)
{
    QStringList names;
    for (size_t i = 0; i < kLampRules.size(); ++i) {
        if (LampBitmapFor(i, status) != kGreyLamp) {
            names.append(MessageText(kLampRules[i].textId));
        }
    }
    return names.join(QStringLiteral(", "));
}

// Shows a whole status word, whether from a heartbeat or from a read-back after a failed command.
// With 0x1200 the lamps are grey and the labels say offline and no external power, while power
// management counts as enabled.
void CDlgMain_ProbeSetup::PaintStatusLamps(uint32_t status)
{
    for (size_t i = 0; i < m_lamps.size(); ++i) {
        const int bitmap = LampBitmapFor(i, status);
        // A heartbeat usually repeats the former status, so lamps are redrawn only when their
        // picture changes.
        if (bitmap != m_lampBitmaps[i]) {
            m_lampBitmaps[i] = bitmap;
            m_lamps[i]->SetBitmapResource(bitmap);
            m_lamps[i]->RedrawParentArea();
        }
    }
    ShowPowerManagementState((status & kStatusPowerManagementOff) != 0 ? 1 : 0);
    ShowOnlineState((status & kStatusOfflineBit) != 0 ? 1 : 0);
    ShowExternalPowerState((status & kStatusNoExternalPower) != 0 ? 1 : 0);
}

// The caption names what a click will do, not the present state: while power management is enabled
// it offers to disable it.
void CDlgMain_ProbeSetup::ShowPowerManagementButton(bool enabled)
{
    FindControl<QPushButton>(this, kPowerManagementButton)
        ->setText(ProgramTextString(enabled ? kDisablePowerManagementText : kEnablePowerManagementText));
}

// Removes text and colour together, so that no earlier state seems to hold. The next status that
// is painted puts a definite state back.
void CDlgMain_ProbeSetup::TellPowerManagementNotRead(uint32_t code)
{
    m_powerState->SetText(QString());
    m_powerState->SetTransparent(true);
    SetDlgItemTextById(this, kPowerManagementButton, kPowerManagementText, kEllipsisSuffix);
    ShowErrorMessageBox(ProgramTextString(u"Failed to read power management status"), code, this);
}

void CDlgMain_ProbeSetup::ShowPowerManagementState(int state)
{
    if (state == 1) {
        SetStateLabel(m_powerState, kPowerDisabledText, kAmber);
    } else {
        SetStateLabel(m_powerState, kPowerEnabledText, kGreen);
    }
    ShowPowerManagementButton(state != 1);
}

// Sets m_online besides the label and button, and ToggleOnline takes its direction from it. State
// 1 means offline; other values count as online.
void CDlgMain_ProbeSetup::ShowOnlineState(int state)
{
    auto* button = FindControl<QPushButton>(this, kGoOfflineButton);
    m_online = state != 1;
    if (state == 1) {
        SetStateLabel(m_onlineState, kOfflineText, kAmber);
        button->setText(MessageText(kGoOnlineText));
    } else {
        SetStateLabel(m_onlineState, kOnlineText, kGreen);
        button->setText(MessageText(kGoOfflineText));
    }
}

void CDlgMain_ProbeSetup::ShowExternalPowerState(int state)
{
    if (state == 1) {
        SetStateLabel(m_externalPowerState, kNoExternalPowerText, kAmber);
    } else {
        SetStateLabel(m_externalPowerState, kExternalPowerOnText, kGreen);
    }
}

// The name can be changed only while the device is ready and no log is active. Field and button
// change together, so a name that cannot be sent cannot be typed either.
void CDlgMain_ProbeSetup::UpdateNameEditState()
{
    const bool writable = m_vesk.IsDeviceReady() && !IsLogActive();
    m_name->setReadOnly(!writable);
    FindControl<QWidget>(this, kSetNameButton)->setEnabled(writable);
}

bool CDlgMain_ProbeSetup::IsLogActive() const
{
    // Compared as a number, not by bits like the lamp word. The values 0, 6 to 9 and 14 upwards
    // count as no active log.
    const uint16_t status = m_vesk.GetLastDeviceStatus();
    return (status >= 1 && status <= 5) || (status >= 10 && status <= 13);
}

bool CDlgMain_ProbeSetup::IsRemoteConnection() const
{
    return m_vesk.GetCurrentConnection().connectionMethod != kConnectionSerial;
}

// Firmware list ------------------------------------------------------------------------------------------

void CDlgMain_ProbeSetup::FillFirmwareVersionList()
{
    // The leading :: selects the free function; without it the name would find this member, which
    // takes no arguments. The result is kept because UpdateFirmwareButtonState and
    // UpdateDeviceFirmware both refuse to go on without an image.
    m_noFirmwareImage = ::FillFirmwareVersionList(*m_firmwareList, m_vesk, m_images);
}

void CDlgMain_ProbeSetup::UpdateFirmwareButtonState()
{
    // An active log blocks the update except for the device types that IsQuenbyDeviceType accepts.
    // An index of -1 means that nothing is selected in the list.
    const bool enable = m_vesk.IsDeviceReady() && (IsQuenbyDeviceType(m_deviceTypeId) || !IsLogActive()) &&
                        m_firmwareList->currentIndex() >= 0 && !m_noFirmwareImage;
    FindControl<QWidget>(this, kUpdateDeviceButton)->setEnabled(enable);
}
