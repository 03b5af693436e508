/*
 * Builds the block of connection fields inside a caller's grid and moves a connection record into
 * and out of it. The constructor creates the widgets, FillLists fills the lists,
 * SetControlsFromParams shows a record, and Validate checks the input and writes it into a copy of
 * the loaded record. FillLists has to come before SetControlsFromParams, which selects entries by
 * position. The three radio handlers decide which fields are enabled and emit MethodChanged. When
 * no modem is configured, a background probe may fill the modem list later, so the wanted modem
 * and method are remembered until it reports.
 */
#include "ui/preferences/ConnectionSettingsControls.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/CDynArray.h"
#include "platform/ModemCall.h"
#include "platform/SerialPortTable.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "transport/CSerialComm.h"
#include "ui/preferences/CBaudRateComboBox.h"

#include <QColor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace {

constexpr uint32_t kSerialText = 1197;
constexpr uint32_t kIpText = 1198;
constexpr uint32_t kModemText = 1363;
constexpr uint32_t kEvenText = 287;
constexpr uint32_t kOddText = 288;
constexpr uint32_t kNoneText = 64;

constexpr uint32_t kAddressNotNumberText = 1324;
constexpr uint32_t kRetriesNotNumberText = 1325;
constexpr uint32_t kDelayNotNumberText = 1326;
constexpr uint32_t kPacketNotNumberText = 1339;
constexpr uint32_t kAddressRangeText = 293;
constexpr uint32_t kRetriesRangeText = 294;
constexpr uint32_t kDelayRangeText = 764;
constexpr uint32_t kPacketRangeText = 1340;
constexpr uint32_t kRtuSevenBitsText = 1341;
constexpr uint32_t kIpPortNotNumberText = 1342;
constexpr uint32_t kIpAddressInvalidText = 1343;
constexpr uint32_t kIpPortRangeText = 759;

// These values are both the item data and the positions of the entries that FillLists adds:
// UpdateDataBitsForMode uses kDataBitsEight as an index, Validate compares kDataBitsSeven with
// item data.
constexpr uint32_t kDataBitsSeven = 0;
constexpr uint32_t kDataBitsEight = 1;
constexpr uint32_t kModeRtu = 0;
constexpr uint32_t kModeAscii = 1;
// The record holds the transmission delay in milliseconds, the field shows seconds.
constexpr uint32_t kMillisecondsPerSecond = 1000;

// One numeric field: its text id when not a number, its range and the range's text id.
struct NumberRule
{
    uint32_t notNumberText;
    uint64_t low;
    uint64_t high;
    uint32_t rangeText;
};
constexpr NumberRule kAddressRule{kAddressNotNumberText, 1, 247, kAddressRangeText};
constexpr NumberRule kRetriesRule{kRetriesNotNumberText, 1, 10, kRetriesRangeText};
// The limits are in seconds as typed: 20 passes and is stored as 20000 ms, and 0 is allowed.
constexpr NumberRule kDelayRule{kDelayNotNumberText, 0, 20, kDelayRangeText};
// The device layer works with packets of 20 to 1024 bytes, whatever the range text says.
constexpr NumberRule kPacketRule{kPacketNotNumberText, 20, 1024, kPacketRangeText};

// These two texts are part of the program and are shown through the prompt sink, unlike the
// numbered messages above.
constexpr char16_t kModemInvalidText[] = u"Modem selection is invalid";
constexpr char16_t kPhoneInvalidText[] = u"Phone number entered is invalid";
constexpr char16_t kLinkPasswordLabel[] = u"Lomrin Password:";
constexpr char kDevicePasswordLabel[] = "Device Password:";

// Uses the same parser as WholeNumber, so a text accepted here always yields its real value there.
bool IsUnsignedNumber(const QString& text)
{
    return ReadTypedWholeNumber(text).has_value();
}

// The value of a text that IsUnsignedNumber accepted.
uint64_t WholeNumber(const QString& text)
{
    // The 0 for a refused text cannot be told from a typed 0, which is a valid delay, so callers
    // test with IsUnsignedNumber first.
    return ReadTypedWholeNumber(text).value_or(0);
}

void ShowExclamation(uint32_t textId)
{
    MessageBoxFormat(kMessageBoxIconWarning, textId);
}

// The owner becomes the Qt parent and deletes the edit; the id lets it be found again as a dialog
// control.
QLineEdit* MakeEdit(QWidget* owner, int id)
{
    auto* edit = new QLineEdit(owner);
    SetControlId(edit, id);
    return edit;
}

CComboBoxExt* MakeList(QWidget* owner, int id)
{
    auto* list = new CComboBoxExt(owner);
    SetControlId(list, id);
    return list;
}

// Port 3 reads "COM3 (/dev/ttyUSB0)" when the port table has that path for it, and plain "COM3"
// when it has none. The number itself travels as item data, so this text is never parsed back.
QString PortEntryText(uint16_t port)
{
    const std::string path = platform::SerialPortPath(port);
    if (path.empty()) {
        return QStringLiteral("COM%1").arg(port);
    }
    return QStringLiteral("COM%1 (%2)").arg(port).arg(QString::fromStdString(path));
}

// Marks the entry of a port this computer does not have (ConnectionSettingsControls::kAbsentPortRole).
constexpr int kAbsentPortRole = Qt::UserRole + 1;
// The number the search and reset dialogs take for "no port".
constexpr uint32_t kNoSerialPort = 65535;

} // namespace

// With the whole text selected, the next key typed replaces the refused entry.
void FocusAndSelectAll(QLineEdit* edit)
{
    edit->setFocus();
    edit->selectAll();
}

// Creates and wires the widgets but leaves the lists empty. The widgets and this object are
// children of the owner, so Qt deletes them with it.
ConnectionSettingsControls::ConnectionSettingsControls(QWidget* owner, QGridLayout* grid, int firstRow,
                                                       bool sortedModemList)
    : QObject(owner), m_owner(owner), m_sortModems(sortedModemList)
{
    m_serial = new QRadioButton(owner);
    SetControlId(m_serial, kSerialRadio);
    m_ip = new QRadioButton(owner);
    SetControlId(m_ip, kIpRadio);
    m_modem = new QRadioButton(owner);
    SetControlId(m_modem, kModemRadio);
    // The three are checked by the handlers, one at a time.
    for (QRadioButton* radio : {m_serial, m_ip, m_modem}) {
        radio->setAutoExclusive(false);
    }
    SetControlText(m_serial, MessageText(kSerialText));
    SetControlText(m_ip, MessageText(kIpText));
    SetControlText(m_modem, MessageText(kModemText));
    auto* radios = new QHBoxLayout;
    radios->addWidget(m_serial);
    radios->addWidget(m_ip);
    radios->addWidget(m_modem);
    radios->addStretch(1);
    grid->addLayout(radios, firstRow, 0, 1, 2);

    m_port = MakeList(owner, kPortList);
    m_baud = new CBaudRateComboBox(owner);
    SetControlId(m_baud, kBaudList);
    m_dataBits = MakeList(owner, kDataBitsList);
    m_parity = MakeList(owner, kParityList);
    m_stopBits = MakeList(owner, kStopBitsList);
    m_mode = MakeList(owner, kModeList);
    m_ipAddress = MakeEdit(owner, kIpAddressEdit);
    m_ipPort = MakeEdit(owner, kIpPortEdit);
    m_modemList = MakeList(owner, kModemList);
    m_phone = MakeEdit(owner, kPhoneEdit);
    m_address = MakeEdit(owner, kDeviceAddressEdit);
    m_retries = MakeEdit(owner, kRetriesEdit);
    m_delay = MakeEdit(owner, kDelayEdit);
    m_packetSize = MakeEdit(owner, kPacketSizeEdit);
    m_linkPassword = MakeEdit(owner, kLinkPasswordEdit);
    m_linkPassword->setEchoMode(QLineEdit::Password);
    m_devicePassword = MakeEdit(owner, kDevicePasswordEdit);
    m_devicePassword->setEchoMode(QLineEdit::Password);

    // The radios take firstRow and the sixteen fields one row each below it, so with firstRow 0
    // the block fills rows 0 to 16 and the caller's next free row is 17.
    int row = firstRow + 1;
    AddRow(grid, row++, 1899, 1099, m_port);
    AddRow(grid, row++, 1630, 1014, m_baud);
    AddRow(grid, row++, 1680, 1015, m_dataBits);
    AddRow(grid, row++, 1896, 1016, m_parity);
    AddRow(grid, row++, 1970, 1017, m_stopBits);
    AddRow(grid, row++, 1991, 1013, m_mode);
    AddRow(grid, row++, 1656, 1100, m_ipAddress);
    AddRow(grid, row++, 1657, 1099, m_ipPort);
    AddRow(grid, row++, 2036, 1364, m_modemList);
    AddRow(grid, row++, 2037, 1365, m_phone);
    AddRow(grid, row++, 1695, 1022, m_address);
    AddRow(grid, row++, 1887, 1098, m_retries);
    AddRow(grid, row++, 1989, 1202, m_delay);
    AddRow(grid, row++, 1867, 1366, m_packetSize);
    // Text id 0 leaves the label blank; the next call finds it by its control id and sets the
    // text, so the row must be added first.
    AddRow(grid, row++, 2145, 0, m_linkPassword);
    SetDlgItemTextWithSuffix(owner, 2145, ProgramTextString(kLinkPasswordLabel), 0);
    AddRow(grid, row++, 2144, 0, m_devicePassword);
    SetDlgItemTextWithSuffix(owner, 2144, QString::fromLatin1(kDevicePasswordLabel), 0);
    // The device password only travels with the record; nobody types it here.
    m_devicePassword->hide();
    // The label is a separate widget and would stay visible beside the hidden field.
    FindControl<QWidget>(owner, 2144)->hide();

    for (QRadioButton* radio : {m_serial, m_ip, m_modem}) {
        // Qt emits clicked for a user's click but not for setChecked, so only a choice made by
        // hand cancels the pending switch to the modem method.
        connect(radio, &QRadioButton::clicked, this, [this] { m_showModemWhenListed = false; });
    }
    connect(m_serial, &QRadioButton::clicked, this, &ConnectionSettingsControls::OnSerialCommunications);
    connect(m_ip, &QRadioButton::clicked, this, &ConnectionSettingsControls::OnIPCommunications);
    connect(m_modem, &QRadioButton::clicked, this, &ConnectionSettingsControls::OnModemCommunications);
    // Qt emits activated only when the user picks an entry. Code that sets the mode itself must
    // call UpdateDataBitsForMode afterwards, as SetControlsFromParams does.
    connect(m_mode, &QComboBox::activated, this, &ConnectionSettingsControls::OnSelChangeMode);
    connect(&m_modemProbe, &ModemListProbe::Finished, this,
            &ConnectionSettingsControls::OnModemProbeFinished);
    // The filter watches for the modem list being shown and hidden, which starts and cancels the
    // modem search.
    m_modemList->installEventFilter(this);
}

// Used as placeholder text and not as an entry, so IsModemListEmpty stays true during the search
// and the text cannot be chosen as a modem.
QString ConnectionSettingsControls::LookingForModemsText()
{
    return ProgramTextString(u"Looking for modems...");
}

// Ties the modem search to the visibility of the list, and only while FillLists has found no
// configured modem and no result has come in. The event is passed on in every case, so the list
// still handles it itself.
bool ConnectionSettingsControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_modemList && m_modemsPending) {
        if (event->type() == QEvent::Show) {
            m_modemList->setPlaceholderText(LookingForModemsText());
            m_modemProbe.Start();
        } else if (event->type() == QEvent::Hide) {
            // Shown again, the list looks again.
            m_modemProbe.Cancel();
        }
    }
    return QObject::eventFilter(watched, event);
}

// Puts a label in column 0 and the field in column 1. A text id of 0 leaves the label without
// text.
void ConnectionSettingsControls::AddRow(QGridLayout* grid, int row, int labelId, uint32_t textId, QWidget* field)
{
    auto* label = new CLabel(m_owner);
    SetControlId(label, labelId);
    if (textId != 0) {
        label->SetText(MessageText(textId));
    }
    label->SetTransparent(true);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

// Call once, before a record is shown: nothing here clears the lists, so a second call would add
// the entries again.
void ConnectionSettingsControls::FillLists()
{
    CDynArray<uint16_t> ports;
    TWTools::CSerialComm::EnumerateComPorts(ports);
    for (uint32_t i = 0; i < ports.GetCount(); ++i) {
        // The port number is the item data, because positions depend on the ports present: with
        // ports 1 and 4, the entry at position 1 stands for port 4.
        m_port->AddStringWithData(PortEntryText(ports[i]), ports[i]);
    }
    m_baud->FillRates();
    // In the lists from here to the mode list, each entry's data equals its position.
    // SetControlsFromParams selects by position and Validate reads the data, so an entry added or
    // moved without keeping the two equal would change the stored setting.
    m_dataBits->AddStringWithData(QStringLiteral("7"), 0);
    m_dataBits->AddStringWithData(QStringLiteral("8"), 1);
    m_parity->AddStringWithData(MessageText(kEvenText), 0);
    m_parity->AddStringWithData(MessageText(kOddText), 1);
    m_parity->AddStringWithData(MessageText(kNoneText), 2);
    m_stopBits->AddStringWithData(QStringLiteral("1"), 0);
    m_stopBits->AddStringWithData(QStringLiteral("2"), 1);
    m_mode->AddStringWithData(QStringLiteral("Modbus-RTU"), 0);
    m_mode->AddStringWithData(QStringLiteral("Modbus-ASCII"), 1);
    m_mode->AddStringWithData(QStringLiteral("Modbus-IP"), 2);
    QStringList configured;
    for (const platform::ModemDefinition& modem : platform::GetConfiguredModems()) {
        configured.push_back(QString::fromStdString(modem.name));
    }
    // From here until OnModemProbeFinished runs, the modem list counts as still being looked for.
    m_modemsPending = configured.isEmpty();
    if (!m_modemsPending) {
        AddModemNames(configured);
    } else if (m_modemList->isVisible()) {
        // A list that is already visible gets no further Show event to start the search in
        // eventFilter, so it is started here.
        m_modemList->setPlaceholderText(LookingForModemsText());
        m_modemProbe.Start();
    }
}

// The names are taken by value, so sorting leaves the caller's list alone. Only the names added in
// this call are sorted among themselves.
void ConnectionSettingsControls::AddModemNames(QStringList names)
{
    if (m_sortModems) {
        names.sort(Qt::CaseInsensitive);
    }
    m_modemList->addItems(names);
}

// Matches without regard to case, so a stored "USB Modem" finds "usb modem". An unknown name falls
// back to the first entry, and an empty list gets no selection.
void ConnectionSettingsControls::SelectModem(const QString& name)
{
    m_modemList->setCurrentIndex(m_modemList->count() > 0 ? 0 : -1);
    for (int i = 0; i < m_modemList->count(); ++i) {
        if (m_modemList->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_modemList->setCurrentIndex(i);
            break;
        }
    }
}

// Takes the result of the search and completes what SetControlsFromParams could not do while the
// list was empty. When nothing was found, the list stays empty and the method already shown
// remains.
void ConnectionSettingsControls::OnModemProbeFinished(const QStringList& names, bool found)
{
    m_modemsPending = false;
    m_modemList->setPlaceholderText(QString());
    if (!found) {
        return;
    }
    AddModemNames(names);
    // The first SelectModem ran on an empty list, so the record's modem is selected again now that
    // there are names.
    SelectModem(m_shownModem);
    // The flag is set only for a record that uses a modem and is cleared by a click on any radio,
    // so a late result does not override what the user has chosen meanwhile.
    if (m_showModemWhenListed && !IsModemListEmpty()) {
        OnModemCommunications();
        UpdateDataBitsForMode();
    }
    m_showModemWhenListed = false;
}

// Shows a record in the fields and keeps the values Validate and the modem search need later. The
// handlers run first and set up the enabled fields; data bits are settled at the end, once the
// mode is known.
void ConnectionSettingsControls::SetControlsFromParams(const CConnectionParams& record)
{
    // Serial is the starting state and stays for an unknown method, or for a modem record while no
    // modem is listed. Listeners get MethodChanged here and once more if another method follows.
    OnSerialCommunications();
    if (record.connectionMethod == kConnectionTcpIp) {
        OnIPCommunications();
    } else if (record.connectionMethod == kConnectionModem && !IsModemListEmpty()) {
        OnModemCommunications();
    }
    SelectPort(record.serialPort);
    // An index beyond the list shows no selection instead of a wrong entry: a stored parity of 3
    // fails the test against 3 and becomes -1.
    m_baud->setCurrentIndex(static_cast<int>(record.baudIndex) < m_baud->count() ? record.baudIndex : -1);
    m_dataBits->setCurrentIndex(static_cast<int>(record.dataBitsIndex) < 2 ? record.dataBitsIndex : -1);
    m_parity->setCurrentIndex(static_cast<int>(record.parityIndex) < 3 ? record.parityIndex : -1);
    m_stopBits->setCurrentIndex(static_cast<int>(record.stopBitsIndex) < 2 ? record.stopBitsIndex : -1);
    m_mode->setCurrentIndex(static_cast<int>(record.transmissionModeIndex) < 3 ? record.transmissionModeIndex
                                                                              : -1);
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    ParseIpAddress(record.ipAddress, a, b, c, d);
    // Each part is cut to its low eight bits, so 256 would show as 0. The parts start at 0, so one
    // the parser does not set also shows as 0.
    m_ipAddress->setText(QStringLiteral("%1.%2.%3.%4").arg(a & 0xFF).arg(b & 0xFF).arg(c & 0xFF).arg(d & 0xFF));
    m_ipPort->setText(QString::number(record.ipPort));
    m_shownModem = ToQString(record.modemName);
    // Remembers that a modem record is being shown as serial only because the search is still
    // running.
    m_showModemWhenListed = m_modemsPending && record.connectionMethod == kConnectionModem;
    SelectModem(m_shownModem);
    m_phone->setText(ToQString(record.phoneNumber));
    m_address->setText(QString::number(record.deviceAddress));
    m_retries->setText(QString::number(record.retryCount));
    m_packetSize->setText(QString::number(record.maxPacketSize));
    // The exact milliseconds are kept beside the rounded text. 1500 shows as "1", and Validate
    // gives back 1500 as long as the field reads "1", even if it was retyped; "2" gives 2000.
    m_shownDelayMs = record.transmissionDelay;
    m_shownDelay = QString::number(record.transmissionDelay / kMillisecondsPerSecond);
    m_delay->setText(m_shownDelay);
    m_linkPassword->setText(ToQString(record.linkPassword));
    // Setting the mode by code emits no activated signal, and the handlers above ran before the
    // mode was selected.
    UpdateDataBitsForMode();
}

// Selects the entry by port number and first drops an entry marked absent for an earlier record,
// so that such entries do not pile up.
void ConnectionSettingsControls::SelectPort(uint32_t port)
{
    // Runs from the end because removing an item shifts those after it; the positions still to be
    // visited stay valid.
    for (int i = m_port->count() - 1; i >= 0; --i) {
        if (m_port->itemData(i, kAbsentPortRole).toBool()) {
            m_port->removeItem(i);
        }
    }
    for (int i = 0; i < m_port->count(); ++i) {
        if ((m_port->itemData(i).toLongLong() & 0xFFFF) == port) {
            m_port->setCurrentIndex(i);
            return;
        }
    }
    // A stored port that is gone (a USB cable unplugged) stays shown and marked: OK then keeps it
    // instead of storing another port the user never chose.
    if (port == 0 || port >= kNoSerialPort) {
        // Zero and values from 65535 up do not name a port worth keeping as absent, so the first
        // listed port is shown, or nothing when there is none.
        m_port->setCurrentIndex(m_port->count() > 0 ? 0 : -1);
        return;
    }
    // The value is between 1 and 65534 here, so the cast loses nothing. The entry carries the port
    // number like any other, and Validate stores it unchanged.
    const int index = m_port->AddStringWithData(PortEntryText(static_cast<uint16_t>(port)), port);
    m_port->setItemData(index, true, kAbsentPortRole);
    m_port->setItemIcon(index, m_port->style()->standardIcon(QStyle::SP_MessageBoxWarning));
    m_port->setItemData(index, QColor(Qt::gray), Qt::ForegroundRole);
    m_port->setCurrentIndex(index);
}

// With auto-exclusion off, a click on the checked radio would uncheck it; setting all three here
// checks it again and clears the others.
void ConnectionSettingsControls::CheckRadio(QRadioButton* radio)
{
    for (QRadioButton* each : {m_serial, m_ip, m_modem}) {
        each->setChecked(each == radio);
    }
}

// Data bits are left out because they depend on the transmission mode as well as on the method.
void ConnectionSettingsControls::EnableSerialFields(bool enable)
{
    for (QWidget* field : {static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_baud),
                           static_cast<QWidget*>(m_parity), static_cast<QWidget*>(m_stopBits)}) {
        field->setEnabled(enable);
    }
}

void ConnectionSettingsControls::OnSerialCommunications()
{
    CheckRadio(m_serial);
    // Gives the user a port to start from when none is selected; an existing selection is kept.
    if (m_port->count() > 0 && m_port->currentIndex() < 0) {
        m_port->setCurrentIndex(0);
    }
    EnableSerialFields(true);
    m_dataBits->setEnabled(m_mode->GetSelectedItemData() == kModeAscii);
    m_mode->setEnabled(true);
    m_ipAddress->setEnabled(false);
    m_ipPort->setEnabled(false);
    m_modemList->setEnabled(false);
    m_phone->setEnabled(false);
    emit MethodChanged();
}

// The mode list stays enabled under each of the three methods; the serial and modem fields are
// only disabled and keep their contents.
void ConnectionSettingsControls::OnIPCommunications()
{
    CheckRadio(m_ip);
    EnableSerialFields(false);
    m_dataBits->setEnabled(false);
    m_mode->setEnabled(true);
    m_ipAddress->setEnabled(true);
    m_ipPort->setEnabled(true);
    m_modemList->setEnabled(false);
    m_phone->setEnabled(false);
    emit MethodChanged();
}

void ConnectionSettingsControls::OnModemCommunications()
{
    CheckRadio(m_modem);
    EnableSerialFields(false);
    m_dataBits->setEnabled(false);
    m_mode->setEnabled(true);
    m_ipAddress->setEnabled(false);
    m_ipPort->setEnabled(false);
    m_modemList->setEnabled(true);
    m_phone->setEnabled(true);
    emit MethodChanged();
}

void ConnectionSettingsControls::OnSelChangeMode()
{
    UpdateDataBitsForMode();
}

void ConnectionSettingsControls::UpdateDataBitsForMode()
{
    if (m_mode->GetSelectedItemData() == kModeRtu) {
        // RTU allows only eight data bits here, so a record stored with seven is shown with eight
        // as soon as its mode is RTU.
        m_dataBits->setCurrentIndex(kDataBitsEight);
        m_dataBits->setEnabled(false);
    } else {
        // Other modes leave the number of data bits to the user, but only when the serial method
        // is checked.
        m_dataBits->setEnabled(m_serial->isChecked());
    }
}

bool ConnectionSettingsControls::IsSerialChecked() const
{
    return m_serial->isChecked();
}

// Also true while the search is still running, so an empty list does not yet mean that the
// computer has no modem.
bool ConnectionSettingsControls::IsModemListEmpty() const
{
    return m_modemList->count() == 0;
}

// Returns the item data, the port number and not the list position. This can be a port marked as
// absent.
intptr_t ConnectionSettingsControls::SelectedPort() const
{
    return m_port->GetSelectedItemData();
}

// Checks the four fields needed under every method, stops at the first failure, shows its message
// and moves the focus there.
bool ConnectionSettingsControls::CheckNumericFields()
{
    const struct
    {
        QLineEdit* edit;
        const NumberRule& rule;
    } fields[] = {{m_address, kAddressRule}, {m_retries, kRetriesRule}, {m_delay, kDelayRule},
                  {m_packetSize, kPacketRule}};
    // All fields are tested for being numbers before any range is tested: with address 300 and
    // retries "x", the user hears about the retries first.
    for (const auto& field : fields) {
        if (!IsUnsignedNumber(field.edit->text())) {
            ShowExclamation(field.rule.notNumberText);
            FocusAndSelectAll(field.edit);
            return false;
        }
    }
    for (const auto& field : fields) {
        const uint64_t value = WholeNumber(field.edit->text());
        if (value < field.rule.low || value > field.rule.high) {
            ShowExclamation(field.rule.rangeText);
            FocusAndSelectAll(field.edit);
            return false;
        }
    }
    return true;
}

// Use the result only when this returns true. It is overwritten before the modem and IP checks, so
// after a failure there it already holds some of the new values.
bool ConnectionSettingsControls::Validate(const CConnectionParams& loaded, CConnectionParams& result)
{
    if (!CheckNumericFields()) {
        return false;
    }
    // UpdateDataBitsForMode normally forces eight bits under RTU; this refuses the pair if the two
    // lists still disagree. The other methods do not use the data bits field, so it is not checked
    // for them.
    if (m_serial->isChecked() && m_dataBits->GetSelectedItemData() == kDataBitsSeven &&
        m_mode->GetSelectedItemData() == kModeRtu) {
        ShowExclamation(kRtuSevenBitsText);
        m_dataBits->setFocus();
        return false;
    }
    // Starting from the loaded record keeps whatever the chosen method does not write: switching
    // from serial to IP leaves the stored port, rate and parity as they were.
    result = loaded;
    // CheckNumericFields has limited these values to at most 1024, so the 16-bit casts cannot cut
    // them.
    result.deviceAddress = static_cast<uint16_t>(WholeNumber(m_address->text()));
    result.retryCount = static_cast<uint16_t>(WholeNumber(m_retries->text()));
    result.maxPacketSize = static_cast<uint16_t>(WholeNumber(m_packetSize->text()));
    // The field shows whole seconds; a stored delay of 1500 ms is kept while its field is untouched.
    result.transmissionDelay = m_delay->text().trimmed() == m_shownDelay
                                   ? m_shownDelayMs
                                   : static_cast<uint32_t>(WholeNumber(m_delay->text())) * kMillisecondsPerSecond;
    const auto mode = m_mode->GetSelectedItemData();
    if (m_serial->isChecked()) {
        result.connectionMethod = kConnectionSerial;
        // With no port on this computer the loaded port stays.
        if (m_port->GetSelectedItemData() >= 0) {
            result.serialPort = static_cast<uint32_t>(m_port->GetSelectedItemData());
        }
        result.baudIndex = static_cast<uint32_t>(m_baud->GetSelectedItemData());
        result.dataBitsIndex = static_cast<uint32_t>(m_dataBits->GetSelectedItemData());
        result.parityIndex = static_cast<uint32_t>(m_parity->GetSelectedItemData());
        result.stopBitsIndex = static_cast<uint32_t>(m_stopBits->GetSelectedItemData());
    } else if (m_modem->isChecked()) {
        if (m_modemList->GetSelectedText().isEmpty()) {
            GetPromptSink().ShowBox(nullptr, ProgramTextString(kModemInvalidText), kMessageBoxIconError);
            m_modemList->setFocus();
            return false;
        }
        if (m_phone->text().isEmpty()) {
            GetPromptSink().ShowBox(nullptr, ProgramTextString(kPhoneInvalidText), kMessageBoxIconError);
            m_phone->setFocus();
            return false;
        }
        result.connectionMethod = kConnectionModem;
        // Only the name and the phone number are taken for a modem; the serial line settings stay
        // as loaded.
        result.modemName = ToWideString(m_modemList->GetSelectedText());
        result.phoneNumber = ToWideString(m_phone->text());
    } else if (!ValidateIpFields(result)) {
        return false;
    }
    // A negative value does not come from one of the mode entries, so the loaded mode is kept.
    if (mode >= 0) {
        result.transmissionModeIndex = static_cast<uint32_t>(mode);
    }
    return true;
}

// Writes to the record only after all checks have passed. The link password is taken over here
// alone, so under the serial and modem methods an edit to it is not stored.
bool ConnectionSettingsControls::ValidateIpFields(CConnectionParams& result)
{
    if (!IsUnsignedNumber(m_ipPort->text())) {
        ShowExclamation(kIpPortNotNumberText);
        FocusAndSelectAll(m_ipPort);
        return false;
    }
    const QString address = m_ipAddress->text().trimmed();
    const QStringList parts = address.split(QLatin1Char('.'));
    // "10.0.1" gives three parts and "10..0.1" four with an empty one; both are refused here,
    // before any part is read as a number.
    const bool fourParts =
        parts.size() == 4 && std::none_of(parts.begin(), parts.end(), [](const QString& p) { return p.isEmpty(); });
    if (!fourParts) {
        ShowExclamation(kIpAddressInvalidText);
        m_ipAddress->setFocus();
        return false;
    }
    const uint64_t port = WholeNumber(m_ipPort->text());
    if (port < 1 || port > 65535) {
        MessageBoxFormat(kMessageBoxIconWarning, kIpPortRangeText, 1, 65535);
        FocusAndSelectAll(m_ipPort);
        return false;
    }
    // The number test comes first because WholeNumber turns a part such as "x" into 0, which would
    // pass the limit of 255.
    const bool partsInRange = std::all_of(parts.begin(), parts.end(), [](const QString& p) {
        return IsUnsignedNumber(p) && WholeNumber(p) <= 255;
    });
    if (!partsInRange) {
        ShowExclamation(kIpAddressInvalidText);
        m_ipAddress->setFocus();
        return false;
    }
    result.connectionMethod = kConnectionTcpIp;
    // The address is stored as typed, without the surrounding spaces, and is not rebuilt from its
    // parts.
    result.ipAddress = ToWideString(address);
    result.ipPort = static_cast<uint16_t>(port);
    result.linkPassword = ToWideString(m_linkPassword->text());
    return true;
}
