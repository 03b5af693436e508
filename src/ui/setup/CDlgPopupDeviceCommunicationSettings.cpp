/*
 * Shows a connected instrument's communication settings for editing and sends the changes back to
 * it in a fixed order. Construction builds the controls and then reads the instrument; the values
 * read remain as the baseline. On OK the edits become a second set of values, and the two sets are
 * compared as three groups: address, serial settings and time-outs. The first group the instrument
 * refuses ends the writes. What was taken is tracked per group, because only those values may go
 * into the stored connection afterwards.
 */
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/preferences/CBaudRateComboBox.h"
#include "ui/setup/SetupControls.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kAddressLabel = 1695;
constexpr int kAddressRangeLabel = 1694;
constexpr int kBaudLabel = 1630;
constexpr int kDataBitsLabel = 1680;
constexpr int kParityLabel = 1896;
constexpr int kStopBitsLabel = 1970;
constexpr int kModeLabel = 1991;
constexpr int kEosLabel = 1721;
constexpr int kEomLabel = 1720;
constexpr int kSerialGroup = 1746;

constexpr uint32_t kCaptionText = 1011;
constexpr uint32_t kEvenText = 287;
constexpr uint32_t kOddText = 288;
constexpr uint32_t kNoneText = 64;
constexpr uint32_t kAddressNotIntegerText = 1324;
constexpr uint32_t kEosNotIntegerText = 1327;
constexpr uint32_t kEomNotIntegerText = 1328;
constexpr uint32_t kAddressRangeText = 293;
constexpr uint32_t kEosRangeText = 297;
constexpr uint32_t kEomRangeText = 298;
constexpr uint32_t kRtuSevenBitsText = 1341;
constexpr uint32_t kProceedQuestion = 770;
constexpr uint32_t kSaveAsDefaultQuestion = 771;
constexpr uint32_t kSaveToConnectionQuestion = 883;

// Both ends of each range are allowed: 1 and 247 pass as addresses, 0 and 248 do not. The two
// time-out ranges meet at 5000, which is valid for either edit.
constexpr uint64_t kLowestAddress = 1;
constexpr uint64_t kHighestAddress = 247;
constexpr uint64_t kLowestEos = 5000;
constexpr uint64_t kHighestEos = 60000;
constexpr uint64_t kLowestEom = 1000;
constexpr uint64_t kHighestEom = 5000;
// These are the data values that FillLists attaches to the entries "7" and "Modbus-RTU", not a
// number of bits. They must change together with FillLists, or OnOK tests for the wrong pair.
constexpr uint16_t kSevenDataBits = 0;
constexpr uint16_t kRtuMode = 0;

// The label beside the address edit is missing from this table because BuildControls gives it a
// literal text.
constexpr ControlTextId kLabelTexts[] = {
    {kSerialGroup, 1012},   {kModeLabel, 1013},   {kBaudLabel, 1014},
    {kDataBitsLabel, 1015}, {kParityLabel, 1016}, {kStopBitsLabel, 1017},
    {kEosLabel, 1020},      {kEomLabel, 1021},    {kAddressLabel, 1022},
};

bool IsWholeNumber(const QString& text)
{
    return ReadTypedWholeNumber(text).has_value();
}

// The value of a text that IsWholeNumber accepted; a text too long for 64 bits reads as the highest value.
uint64_t WholeNumber(const QString& text)
{
    // The substitute value lies above every upper limit used here and above any 32-bit held
    // time-out, so ValidateSettings refuses it instead of taking it for a small number.
    return ReadTypedWholeNumber(text).value_or(UINT64_MAX);
}

// Reads the number stored with the chosen entry, not its position in the list. ValidateSettings
// calls it only after checking that each list has a selection.
uint16_t SelectedIndex(const CComboBoxExt& list)
{
    return static_cast<uint16_t>(list.GetSelectedItemData());
}

} // namespace

// The order is fixed: InitSettings finds labels by control id and fills lists and edits, all of
// which BuildControls must have created.
CDlgPopupDeviceCommunicationSettings::CDlgPopupDeviceCommunicationSettings(CMVesk& vesk, ISettings& settings,
                                                                           QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_settings(settings)
{
    CloseWithLostLine(*this);
    BuildControls();
    InitSettings();
}

void CDlgPopupDeviceCommunicationSettings::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    const auto combo = [](auto* list, int id) {
        SetControlId(list, id);
        list->setMinimumWidth(140);
        return list;
    };
    const auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        e->setMaximumWidth(100);
        return e;
    };

    auto* addressRow = new QGridLayout;
    addressRow->addWidget(MakeSetupLabel(this, kAddressLabel), 0, 0);
    m_address = edit(kAddressEdit);
    addressRow->addWidget(m_address, 0, 1);
    auto* range = MakeSetupLabel(this, kAddressRangeLabel);
    // This literal must be kept in step with kLowestAddress and kHighestAddress, which do the
    // actual check.
    range->SetText(QStringLiteral("(1-247)"));
    addressRow->addWidget(range, 0, 2);
    addressRow->setColumnStretch(3, 1);
    layout->addLayout(addressRow);

    auto* group = new CTransparentGroupBox(this);
    SetControlId(group, kSerialGroup);
    auto* grid = new QGridLayout(group);
    m_mode = combo(new CComboBoxExt(group), kModeList);
    m_baud = combo(new CBaudRateComboBox(group), kBaudList);
    m_dataBits = combo(new CComboBoxExt(group), kDataBitsList);
    m_parity = combo(new CComboBoxExt(group), kParityList);
    m_stopBits = combo(new CComboBoxExt(group), kStopBitsList);
    const std::pair<int, QWidget*> rows[] = {{kModeLabel, m_mode},         {kBaudLabel, m_baud},
                                             {kDataBitsLabel, m_dataBits}, {kParityLabel, m_parity},
                                             {kStopBitsLabel, m_stopBits}};
    int row = 0;
    for (const auto& [labelId, list] : rows) {
        grid->addWidget(MakeSetupLabel(this, labelId), row, 0);
        grid->addWidget(list, row, 1);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    layout->addWidget(group);

    auto* timing = new QGridLayout;
    m_eos = edit(kEosEdit);
    m_eom = edit(kEomEdit);
    timing->addWidget(MakeSetupLabel(this, kEosLabel), 0, 0);
    timing->addWidget(m_eos, 0, 1);
    timing->addWidget(MakeSetupLabel(this, kEomLabel), 1, 0);
    timing->addWidget(m_eom, 1, 1);
    timing->setColumnStretch(2, 1);
    layout->addLayout(timing);

    const PopupFoot foot = AddPopupFoot(this, layout);
    m_ok = foot.ok;
    connect(foot.ok, &QPushButton::clicked, this, &CDlgPopupDeviceCommunicationSettings::OnOK);
    connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after m_ok is set, since UpdateOkState uses it. Filling the lists in
    // InitSettings therefore already switches OK on and off.
    for (CComboBoxExt* list : SerialLists()) {
        connect(list, &QComboBox::currentIndexChanged, this, &CDlgPopupDeviceCommunicationSettings::UpdateOkState);
    }
}

// The order follows the rows on the screen, so ValidateSettings puts the focus on the topmost list
// that lacks a selection. It differs from the field order of SerialIndexes and must not be used to
// fill one.
std::array<CComboBoxExt*, 5> CDlgPopupDeviceCommunicationSettings::SerialLists() const
{
    return {m_mode, m_baud, m_dataBits, m_parity, m_stopBits};
}

// Qt reports -1 for a list without a selection. The address and the time-outs play no part here;
// their texts are checked when OK is pressed.
void CDlgPopupDeviceCommunicationSettings::UpdateOkState()
{
    const std::array<CComboBoxExt*, 5> lists = SerialLists();
    m_ok->setEnabled(std::all_of(lists.begin(), lists.end(),
                                 [](const CComboBoxExt* list) { return list->currentIndex() >= 0; }));
}

// In the four lists filled here the data value of an entry equals its position. InitSettings
// selects by position and SelectedIndex reads the data, so an entry added in between must keep the
// two equal.
void CDlgPopupDeviceCommunicationSettings::FillLists()
{
    m_baud->FillRates();
    m_dataBits->AddStringWithData(QStringLiteral("7"), 0);
    m_dataBits->AddStringWithData(QStringLiteral("8"), 1);
    m_parity->AddStringWithData(MessageText(kEvenText), 0);
    m_parity->AddStringWithData(MessageText(kOddText), 1);
    m_parity->AddStringWithData(MessageText(kNoneText), 2);
    m_stopBits->AddStringWithData(QStringLiteral("1"), 0);
    m_stopBits->AddStringWithData(QStringLiteral("2"), 1);
    m_mode->AddStringWithData(QStringLiteral("Modbus-RTU"), 0);
    m_mode->AddStringWithData(QStringLiteral("Modbus-ASCII"), 1);
    // Qt selects the first entry added to an empty combo box. Without this reset, a failed read
    // would leave 7 data bits and even parity on show as if the instrument had reported them. The
    // cast gives the braced list a single element type.
    for (CComboBoxExt* list : {static_cast<CComboBoxExt*>(m_baud), m_dataBits, m_parity, m_stopBits, m_mode}) {
        list->setCurrentIndex(-1);
    }
}

void CDlgPopupDeviceCommunicationSettings::InitSettings()
{
    SetWindowTextById(this, kCaptionText);
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    SetDlgItemTextsById(this, kLabelTexts);
    FillLists();
    // Read into a local first, so m_current changes only once all three reads have succeeded.
    SerialIndexes current;
    // The calls return 0 on success, and the first failure skips the remaining reads. The edits
    // then stay empty, the lists have no selection and m_settingsRead stays false, although one of
    // the time-outs may already have been filled.
    if (m_vesk.GetSerialConfiguration(current.mode, current.baud, current.dataBits, current.parity,
                                      current.stopBits) != 0 ||
        m_vesk.GetEomTimeout(m_currentEom) != 0 || m_vesk.GetEosTimeout(m_currentEos) != 0) {
        return;
    }
    m_current = current;
    m_settingsRead = true;
    // An index the list does not hold leaves it without a selection.
    const std::pair<CComboBoxExt*, uint16_t> selections[] = {{m_baud, current.baud},
                                                             {m_dataBits, current.dataBits},
                                                             {m_parity, current.parity},
                                                             {m_stopBits, current.stopBits},
                                                             {m_mode, current.mode}};
    // With two entries in the data bits list, index 1 selects "8", while index 2 fails the test 2
    // < 2 and becomes -1. OK then stays disabled until the user picks an entry.
    for (const auto& [list, index] : selections) {
        list->setCurrentIndex(index < list->count() ? index : -1);
    }
    m_eom->setText(QString::number(m_currentEom));
    m_eos->setText(QString::number(m_currentEos));
    // The address is taken from the current connection, unlike the other values, which have read
    // calls of their own.
    m_currentAddress = m_vesk.GetCurrentConnection().deviceAddress;
    m_address->setText(QString::number(m_currentAddress));
}

bool CDlgPopupDeviceCommunicationSettings::RefuseEdit(QLineEdit* edit, uint32_t textId)
{
    return RefuseEditFormat(edit, textId);
}

// The constant false lets a check warn, move the focus and refuse in one return statement. Being a
// template defined here, it can be used only from this file.
template <typename... Args>
bool CDlgPopupDeviceCommunicationSettings::RefuseEditFormat(QLineEdit* edit, uint32_t textId, const Args&... args)
{
    MessageBoxFormat(kMessageBoxIconWarning, textId, args...);
    edit->setFocus();
    edit->selectAll();
    return false;
}

// Checks the form of the three edits, then the lists, then the ranges, and stops at the first
// problem so that the user gets at most one box. The m_new members are set only after every check
// has passed; a refused attempt leaves them as they were.
bool CDlgPopupDeviceCommunicationSettings::ValidateSettings()
{
    if (!IsWholeNumber(m_address->text())) {
        return RefuseEdit(m_address, kAddressNotIntegerText);
    }
    if (!IsWholeNumber(m_eos->text())) {
        return RefuseEdit(m_eos, kEosNotIntegerText);
    }
    if (!IsWholeNumber(m_eom->text())) {
        return RefuseEdit(m_eom, kEomNotIntegerText);
    }
    // A list without a selection (the instrument's settings could not be read or are none of the
    // list's) has nothing to write: the user picks one first.
    for (CComboBoxExt* list : SerialLists()) {
        if (list->currentIndex() < 0) {
            list->setFocus();
            return false;
        }
    }
    // The values stay 64 bits wide until the ranges are checked. Cut to 16 bits too early, 65537
    // would become 1 and pass as an address.
    const uint64_t address = WholeNumber(m_address->text());
    const uint64_t eos = WholeNumber(m_eos->text());
    const uint64_t eom = WholeNumber(m_eom->text());
    if (address < kLowestAddress || address > kHighestAddress) {
        return RefuseEdit(m_address, kAddressRangeText);
    }
    // A time-out left as the instrument holds it stands as it is, inside the range or not: the user
    // changes the other settings without having to change it.
    if ((eos < kLowestEos || eos > kHighestEos) && !IsHeldTimeout(eos, m_currentEos)) {
        // With 3000 held by the instrument, a typed 3000 gets past this although it is below 5000,
        // while 3001 is refused.
        return RefuseEdit(m_eos, kEosRangeText);
    }
    if ((eom < kLowestEom || eom > kHighestEom) && !IsHeldTimeout(eom, m_currentEom)) {
        return RefuseEditFormat(m_eom, kEomRangeText, static_cast<int>(kLowestEom), static_cast<int>(kHighestEom));
    }
    // The casts lose nothing: the address is at most 247, and a time-out is either at most 60000
    // or equal to a held 32-bit value.
    m_newAddress = static_cast<uint16_t>(address);
    m_newEos = static_cast<uint32_t>(eos);
    m_newEom = static_cast<uint32_t>(eom);
    // The order must be that of the fields in SerialIndexes. All five have the same type, so the
    // compiler would not notice a swap.
    m_new = {SelectedIndex(*m_baud), SelectedIndex(*m_dataBits), SelectedIndex(*m_parity),
             SelectedIndex(*m_stopBits), SelectedIndex(*m_mode)};
    return true;
}

// Until the read has succeeded the held values may still be the initial 0, and a typed 0 must not
// pass as the instrument's own time-out. The comparison is made in 64 bits, so a large number
// cannot match by losing its upper bits.
bool CDlgPopupDeviceCommunicationSettings::IsHeldTimeout(uint64_t value, uint32_t held) const
{
    return m_settingsRead && value == held;
}

// Refused input and the RTU check leave the dialog open, and a No to the question rejects it. Once
// writing has begun, each path ends in accept, also after a refused write, so an accepted dialog
// does not mean that everything was written.
void CDlgPopupDeviceCommunicationSettings::OnOK()
{
    if (!ValidateSettings()) {
        return;
    }
    // After a failed read the baseline address is 0, which no valid address equals, so the address
    // then counts as changed.
    const bool addressChanged = m_newAddress != m_currentAddress;
    const bool serialChanged = !(m_new == m_current);
    const bool timingChanged = m_newEos != m_currentEos || m_newEom != m_currentEom;
    // With all three groups equal to the baseline, the dialog closes without a question and
    // without a write.
    if (!addressChanged && !serialChanged && !timingChanged) {
        accept();
        return;
    }
    // Modbus RTU sends full 8-bit bytes, which seven data bits cannot carry; the ASCII mode can
    // use seven. The test stands before the question, so nothing has been written when the user is
    // sent back to the list.
    if (m_new.dataBits == kSevenDataBits && m_new.mode == kRtuMode) {
        MessageBoxFormat(kMessageBoxIconWarning, kRtuSevenBitsText);
        m_dataBits->setFocus();
        return;
    }
    if (MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, kProceedQuestion) != kMessageBoxIdYes) {
        reject();
        return;
    }
    // The writes, their read-back and the save question as one wait, the heartbeat held off meanwhile.
    const InstrumentSequence sequence(
        this, m_vesk, ProgramTextString(u"Writing the communication settings to the instrument..."));
    bool addressTaken = false;
    bool serialTaken = false;
    // The writes stop at the first change the instrument did not take: its one box has said where the
    // instrument answers (or that this is unknown), and nothing more goes to a line in that state.
    bool refused = false;
    if (addressChanged) {
        addressTaken = m_vesk.SetDeviceAddress(m_newAddress) == 0;
        refused = !addressTaken;
    }
    if (serialChanged && !refused) {
        // The instrument took the settings also when only this end's line could not follow them.
        const uint32_t result =
            m_vesk.ChangeCommSettings(m_new.mode, m_new.baud, m_new.dataBits, m_new.parity, m_new.stopBits);
        // With the port failure code the sequence still goes on to the time-outs, and the new
        // serial values can still be stored in the connection.
        serialTaken = result == 0 || result == kServiceConfigureSerialPortFailed;
        refused = !serialTaken;
    }
    if (refused) {
        // Only the address can have been taken at this point: a refused address skips the serial
        // write, and a refused serial write leaves serialTaken false.
        if (addressTaken) {
            OfferToSaveConnection(addressTaken, serialTaken);
        }
        accept();
        return;
    }
    // A time-out the instrument did not take has had its box, which says what it holds: the other is not
    // written, and nothing more is asked of the line.
    if (timingChanged && (m_vesk.SetEomTimeout(m_newEom) != 0 || m_vesk.SetEosTimeout(m_newEos) != 0)) {
        // The stored connection gets no time-outs from this dialog, so without a taken address or
        // serial group there is nothing to ask about.
        if (addressTaken || serialTaken) {
            OfferToSaveConnection(addressTaken, serialTaken);
        }
        accept();
        return;
    }
    // One box when the instrument no longer answers after the changes.
    if (m_vesk.ReadSlaveId(false) != 0) {
        GetPromptSink().ShowBox(this, ProgramTextString(u"Lost communications"), kMessageBoxIconWarning);
        accept();
        return;
    }
    // Only what the instrument took goes into the connection; when it took none of the changed
    // groups there is nothing to store.
    if ((addressChanged || serialChanged) && !addressTaken && !serialTaken) {
        accept();
        return;
    }
    OfferToSaveConnection(addressTaken, serialTaken);
    accept();
}

// Edits a local copy of the current connection and overwrites just the groups the instrument took.
// A refused value thus never reaches the stored record, and a No leaves the record untouched.
void CDlgPopupDeviceCommunicationSettings::OfferToSaveConnection(bool addressTaken, bool serialTaken)
{
    CConnectionParams connection = m_vesk.GetCurrentConnection();
    // The question for a default connection carries no name; for another connection its name is
    // inserted into the text.
    const int answer =
        connection.defaultConnection != 0
            ? MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, kSaveAsDefaultQuestion)
            : MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, kSaveToConnectionQuestion,
                               connection.name.GetBuffer());
    if (answer != kMessageBoxIdYes) {
        return;
    }
    if (addressTaken) {
        connection.deviceAddress = m_newAddress;
    }
    if (serialTaken) {
        connection.baudIndex = m_new.baud;
        connection.dataBitsIndex = m_new.dataBits;
        connection.parityIndex = m_new.parity;
        connection.stopBitsIndex = m_new.stopBits;
        connection.transmissionModeIndex = m_new.mode;
    }
    m_settings.SaveConnection2(connection);
}
