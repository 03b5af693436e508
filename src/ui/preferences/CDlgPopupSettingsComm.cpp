/*
 * Edits the default connection and, for a serial line, can search for an instrument or reset the
 * communication settings of the instruments on it. The stored record is loaded into m_loaded and
 * shown in the shared controls; OK validates them into m_result, stores that and may offer to
 * write it to the connected instrument. Search and reset store a default connection of their own
 * and can go straight on to connecting. Both need a serial connection method and no instrument
 * connected.
 */
#include "ui/preferences/CDlgPopupSettingsComm.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/PopupSkin.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/preferences/ConnectionSettingsControls.h"
#include "ui/setup/CDlgResetAllDeviceCommSettings.h"
#include "ui/setup/CDlgSearchForDevice.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCommNoteLabel = 1792;
constexpr int kCommHintPicture = 1808;
constexpr int kCommHintBitmap = 442;
constexpr uint32_t kCommWindowText = 1196;
constexpr uint32_t kSearchText = 1199;
constexpr uint32_t kResetAllText = 1200;
constexpr uint32_t kCommNoteText = 1304;
constexpr uint32_t kChangeDeviceQuestion = 1338;
constexpr uint32_t kDeviceNotFoundText = 179;
constexpr uint32_t kDeviceFoundText = 280;
constexpr uint32_t kConnectNowQuestion = 637;
// Stands for "no port" in the unsigned 16-bit port number, where the list's negative value cannot
// be used.
constexpr uint16_t kNoPortSelected = 65535;

// The settings an instrument keeps of the connection record.
bool DeviceSettingsDiffer(const CConnectionParams& a, const CConnectionParams& b)
{
    return a.deviceAddress != b.deviceAddress || a.retryCount != b.retryCount ||
           a.maxPacketSize != b.maxPacketSize || a.transmissionDelay != b.transmissionDelay ||
           a.baudIndex != b.baudIndex || a.dataBitsIndex != b.dataBitsIndex || a.parityIndex != b.parityIndex ||
           a.stopBitsIndex != b.stopBitsIndex || a.dtr != b.dtr || a.rts != b.rts ||
           a.transmissionModeIndex != b.transmissionModeIndex;
}

} // namespace

CDlgPopupSettingsComm::CDlgPopupSettingsComm(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_settings(settings)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid, 1);
    m_controls = new ConnectionSettingsControls(this, grid, 0, true);
    auto* lineButtons = new QHBoxLayout;
    for (const auto& [id, textId] : {std::pair{kSearchButton, kSearchText}, std::pair{kResetAllButton, kResetAllText}}) {
        auto* button = new QPushButton(this);
        SetControlId(button, id);
        button->setText(MessageText(textId));
        // Enter in a field means OK, never a search or a reset of every instrument on the line.
        button->setAutoDefault(false);
        lineButtons->addWidget(button);
    }
    lineButtons->addStretch(1);
    // rowCount() puts the row below whatever the shared controls have already added to the grid;
    // the note row further down does the same.
    grid->addLayout(lineButtons, grid->rowCount(), 0, 1, 2);
    auto* noteRow = new QHBoxLayout;
    auto* hint = new CImageExt(this);
    SetControlId(hint, kCommHintPicture);
    hint->SetBitmapResource(kCommHintBitmap);
    hint->SetTransparentColor(QColor(0, 255, 0));
    hint->SetTransparent(true);
    noteRow->addWidget(hint, 0, Qt::AlignTop);
    auto* note = new CLabel(this);
    SetControlId(note, kCommNoteLabel);
    note->setWordWrap(true);
    // Room for the whole note in every language at the dialog's width: six lines of the taller of the
    // widget's face and the face its Chinese and Japanese characters fall back to.
    const int lineHeight =
        std::max(note->fontMetrics().lineSpacing(),
                 QFontMetrics(note->font()).boundingRect(QStringLiteral("\u8a2d")).height());
    note->setMinimumHeight(lineHeight * 6);
    noteRow->addWidget(note, 1);
    grid->addLayout(noteRow, grid->rowCount(), 0, 1, 2);
    const PopupFoot foot = AddPopupFoot(this, layout);
    CBitmapButtonEx* ok = foot.ok;
    CBitmapButtonEx* cancel = foot.cancel;
    ok->setDefault(true);

    connect(ok, &QPushButton::clicked, this, &CDlgPopupSettingsComm::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FindControl<QPushButton>(this, kSearchButton), &QPushButton::clicked, this,
            &CDlgPopupSettingsComm::OnSearchForDevices);
    connect(FindControl<QPushButton>(this, kResetAllButton), &QPushButton::clicked, this,
            &CDlgPopupSettingsComm::OnResetAllDevices);
    connect(m_controls, &ConnectionSettingsControls::MethodChanged, this, &CDlgPopupSettingsComm::UpdateLineButtons);
    // Comes last because it looks up the note and the two line buttons by id, so they have to
    // exist by now.
    InitControls();
}

void CDlgPopupSettingsComm::InitControls()
{
    SetWindowTextById(this, kCommWindowText);
    SetDlgItemTextById(this, kCommNoteLabel, kCommNoteText, 0);
    // m_loaded remains the base for Validate() and for a search, so it has to match what is stored
    // and shown; the reset updates all three together.
    m_loaded = m_settings.GetDefaultConnection();
    m_controls->FillLists();
    m_controls->SetControlsFromParams(m_loaded);
    UpdateLineButtons();
}

bool CDlgPopupSettingsComm::IsDeviceConnected() const
{
    return m_vesk.IsConnected();
}

// Runs at the start and whenever the connection method changes. A connection made or lost in
// between does not trigger it, which is why both button handlers test the same two conditions
// again.
void CDlgPopupSettingsComm::UpdateLineButtons()
{
    const bool enable = m_controls->IsSerialChecked() && !IsDeviceConnected();
    FindControl<QWidget>(this, kSearchButton)->setEnabled(enable);
    FindControl<QWidget>(this, kResetAllButton)->setEnabled(enable);
}

bool CDlgPopupSettingsComm::ValidateSettings()
{
    return m_controls->Validate(m_loaded, m_result);
}

// The settings are stored before the instrument is offered them, so answering No there still keeps
// them as the default. A failed validation leaves the dialog open and stores nothing.
void CDlgPopupSettingsComm::OnOK()
{
    if (!ValidateSettings()) {
        return;
    }
    m_settings.SetDefaultConnection(m_result);
    OfferChangesToDevice();
    accept();
}

void CDlgPopupSettingsComm::OfferChangesToDevice()
{
    if (!IsDeviceConnected()) {
        return;
    }
    const CConnectionParams connected = m_vesk.GetCurrentConnection();
    // The question makes sense only if the instrument was reached through the default connection,
    // over the same serial port as the new settings, and a setting really differs. For example,
    // going from baud index 1 to 3 on the same port asks; choosing another port as well does not,
    // since the record then no longer describes this link.
    if (connected.defaultConnection == 0 || connected.connectionMethod != kConnectionSerial ||
        m_result.connectionMethod != kConnectionSerial || connected.serialPort != m_result.serialPort ||
        !DeviceSettingsDiffer(connected, m_result)) {
        return;
    }
    if (MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconWarning, kChangeDeviceQuestion) != kMessageBoxIdYes) {
        return;
    }
    // Each write reports its own failure; the three as one wait, the heartbeat held off meanwhile.
    const InstrumentSequence sequence(
        this, m_vesk, ProgramTextString(u"Writing the communication settings to the instrument..."));
    m_vesk.ChangeCommSettings(m_result.transmissionModeIndex & 0xFFFF, m_result.baudIndex & 0xFFFF,
                               m_result.dataBitsIndex & 0xFFFF, m_result.parityIndex & 0xFFFF,
                               m_result.stopBitsIndex & 0xFFFF);
    m_vesk.SetDeviceAddress(m_result.deviceAddress);
    m_vesk.SetTransmissionDelay(m_result.transmissionDelay);
}

// Both callers store the default connection first. The dialog then closes without OnOK(), so edits
// still standing in the controls are not validated or saved.
void CDlgPopupSettingsComm::ConnectNow()
{
    const WaitCursor wait;
    if (IMainView* view = GetMainView()) {
        view->OnConnect();
    }
    accept();
}

void CDlgPopupSettingsComm::OnSearchForDevices()
{
    if (!m_controls->IsSerialChecked() || IsDeviceConnected()) {
        return;
    }
    CDlgSearchForDevice search(m_vesk, this);
    const intptr_t port = m_controls->SelectedPort();
    // A negative port, meaning none selected, becomes 65535; port 3 is passed as 3. The port comes
    // from the control as it stands now, while the rest of the connection is the loaded record,
    // without unsaved edits.
    search.SetPortNumber(port < 0 ? kNoPortSelected : static_cast<uint16_t>(port));
    search.SetConnection(m_loaded);
    if (search.exec() == QDialog::Accepted) {
        OnSearchFinished(search.GetResultCode(), search.GetConnection());
    }
}

void CDlgPopupSettingsComm::OnSearchFinished(uint32_t code, const CConnectionParams& found)
{
    // Finding nothing is an ordinary outcome with a friendly message, so it is picked out before
    // the remaining non-zero codes, which are shown as errors in hexadecimal.
    if (code == kSearchNotFound) {
        MessageBoxFormat(kMessageBoxIconInformation, kDeviceNotFoundText);
    } else if (code != 0) {
        GetPromptSink().ShowBox(this, ProgramTextWithCode(u"Error during search: %08X", code),
                                kMessageBoxIconError);
    } else {
        MessageBoxFormat(kMessageBoxIconInformation, kDeviceFoundText);
        // The record found replaces the whole stored default, not only its port or address, and
        // has to be stored before connecting.
        m_settings.SetDefaultConnection(found);
        ConnectNow();
    }
}

void CDlgPopupSettingsComm::OnResetAllDevices()
{
    if (!m_controls->IsSerialChecked() || IsDeviceConnected()) {
        return;
    }
    CDlgResetAllDeviceCommSettings reset(m_vesk, this);
    const intptr_t port = m_controls->SelectedPort();
    const uint16_t portNumber = port < 0 ? kNoPortSelected : static_cast<uint16_t>(port);
    reset.SetPortNumber(portNumber);
    reset.exec();
    // The result code decides, not how the dialog was closed. Read as signed, a code with its top
    // bit set, such as 0x80004005, is negative and ends here with the settings untouched; 0 and
    // positive codes go on.
    if (static_cast<int32_t>(reset.GetResultCode()) < 0) {
        return;
    }
    m_loaded.SetFactoryDefaultSerial();
    // Set after the factory defaults, so that the port the reset was run on is the one kept.
    m_loaded.serialPort = portNumber;
    m_settings.SetDefaultConnection(m_loaded);
    m_controls->SetControlsFromParams(m_loaded);
    // On No the dialog stays open, showing the factory settings that are already stored.
    if (MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, kConnectNowQuestion) == kMessageBoxIdYes) {
        ConnectNow();
    }
}
