/*
 * Lets the user choose which header sections and which time columns log output carries. The
 * constructor builds the controls first and fills them second, because the later steps look each
 * control up by its id. Values travel from ISettings into the members and from there to the
 * controls; OK takes the same way back and then notifies a main panel. Cancel closes without
 * reading the controls, so the stored settings stay as they were.
 */
#include "ui/preferences/CDlgPopupSettingsExports.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "services/ISettings.h"
#include "ui/preferences/PreferenceDialogTools.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kTitleText = 1038;
constexpr int kHeaderGroup = 1762;
constexpr int kDataGroup = 1752;

using Dlg = CDlgPopupSettingsExports;

// Each pair is a control id and the text id of its caption; LoadControlTexts walks the table, so
// an id listed here must have been given to a control in BuildControls. The window title has no
// control id and is set separately.
constexpr std::pair<int, uint32_t> kCaptions[] = {
    {kHeaderGroup, 1046},           {kDataGroup, 1047},
    {Dlg::kFileInfoCheck, 1039},    {Dlg::kDeviceInfoCheck, 1040},
    {Dlg::kLogCfgCheck, 1041},      {Dlg::kLogNotesCheck, 1042},
    {Dlg::kTimeOnlyRadio, 1043},    {Dlg::kDateAndTimeRadio, 1044},
    {Dlg::kElapsedTimeCheck, 1045},
};

} // namespace

CDlgPopupSettingsExports::CDlgPopupSettingsExports(ISettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    BuildControls();
    InitControls();
}

void CDlgPopupSettingsExports::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new CTransparentGroupBox(this);
    SetControlId(header, kHeaderGroup);
    auto* headerRows = new QVBoxLayout(header);
    for (const int id : {kFileInfoCheck, kDeviceInfoCheck, kLogCfgCheck, kLogNotesCheck}) {
        auto* check = new QCheckBox(header);
        SetControlId(check, id);
        headerRows->addWidget(check);
    }
    auto* data = new CTransparentGroupBox(this);
    SetControlId(data, kDataGroup);
    auto* dataRows = new QVBoxLayout(data);
    // Qt makes radio buttons with the same parent mutually exclusive, so both have to be children
    // of this group box.
    for (const int id : {kTimeOnlyRadio, kDateAndTimeRadio}) {
        auto* radio = new QRadioButton(data);
        SetControlId(radio, id);
        dataRows->addWidget(radio);
    }
    auto* elapsed = new QCheckBox(data);
    SetControlId(elapsed, kElapsedTimeCheck);
    dataRows->addWidget(elapsed);
    auto* groups = new QHBoxLayout;
    groups->addWidget(header, 1);
    groups->addWidget(data, 1);
    layout->addLayout(groups);
    // The stretch takes up spare height, which keeps the groups at the top and the buttons at the
    // bottom.
    layout->addStretch(1);
    const PopupFoot foot = AddPopupFoot(this, layout);
    // Enter is OK wherever the focus is; Escape is Cancel.
    foot.ok->setDefault(true);
    connect(foot.ok, &QPushButton::clicked, this, &CDlgPopupSettingsExports::OnOK);
    connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgPopupSettingsExports::InitControls()
{
    LoadSettings();
    ShowHeaderOptions();
    ShowDataOptions();
    LoadControlTexts();
}

// The members start as on (1 or true), so a getter that leaves its argument untouched makes that
// option show as chosen.
void CDlgPopupSettingsExports::LoadSettings()
{
    m_settings.GetShowDateAndTime(m_showDateAndTime);
    m_settings.GetShowDeviceInfo(m_showDeviceInfo);
    m_settings.GetShowElapsedTime(m_showElapsedTime);
    m_settings.GetShowFileInfo(m_showFileInfo);
    m_settings.GetShowLogCfg(m_showLogCfg);
    m_settings.GetShowLogNotes(m_showLogNotes);
}

void CDlgPopupSettingsExports::ShowHeaderOptions()
{
    FindControl<QCheckBox>(this, kFileInfoCheck)->setChecked(m_showFileInfo != 0);
    FindControl<QCheckBox>(this, kDeviceInfoCheck)->setChecked(m_showDeviceInfo != 0);
    FindControl<QCheckBox>(this, kLogCfgCheck)->setChecked(m_showLogCfg != 0);
    FindControl<QCheckBox>(this, kLogNotesCheck)->setChecked(m_showLogNotes != 0);
}

// Both radios are cleared first, so the choice depends on the loaded flag alone and not on an
// earlier state.
void CDlgPopupSettingsExports::ShowDataOptions()
{
    auto* timeOnly = FindControl<QRadioButton>(this, kTimeOnlyRadio);
    auto* dateAndTime = FindControl<QRadioButton>(this, kDateAndTimeRadio);
    UncheckRadioButtons({timeOnly, dateAndTime});
    (m_showDateAndTime ? dateAndTime : timeOnly)->setChecked(true);
    FindControl<QCheckBox>(this, kElapsedTimeCheck)->setChecked(m_showElapsedTime);
}

void CDlgPopupSettingsExports::LoadControlTexts()
{
    SetWindowTextById(this, kTitleText);
    for (const auto& [control, text] : kCaptions) {
        SetDlgItemTextById(this, control, text, 0);
    }
}

void CDlgPopupSettingsExports::ReadControls()
{
    // The header flags are kept as numbers, so a tick is turned into exactly 1 or 0.
    auto ticked = [this](int id) -> uint32_t {
        return FindControl<QCheckBox>(this, id)->isChecked() ? 1 : 0;
    };
    m_showFileInfo = ticked(kFileInfoCheck);
    m_showDeviceInfo = ticked(kDeviceInfoCheck);
    m_showLogCfg = ticked(kLogCfgCheck);
    m_showLogNotes = ticked(kLogNotesCheck);
    m_showElapsedTime = ticked(kElapsedTimeCheck) != 0;
    // With neither radio checked the loaded value is kept rather than replaced by a guess.
    if (FindControl<QRadioButton>(this, kDateAndTimeRadio)->isChecked()) {
        m_showDateAndTime = true;
    } else if (FindControl<QRadioButton>(this, kTimeOnlyRadio)->isChecked()) {
        m_showDateAndTime = false;
    }
}

// No combination of these options is invalid, so OK has no check that could keep the dialog open.
void CDlgPopupSettingsExports::OnOK()
{
    ReadControls();
    m_settings.SetShowDateAndTime(m_showDateAndTime);
    m_settings.SetShowDeviceInfo(m_showDeviceInfo);
    m_settings.SetShowElapsedTime(m_showElapsedTime);
    m_settings.SetShowFileInfo(m_showFileInfo);
    m_settings.SetShowLogCfg(m_showLogCfg);
    m_settings.SetShowLogNotes(m_showLogNotes);
    // Posted only after all six setters have run, so a panel that reads the settings on this
    // message gets the new values.
    PostToMainPanels(WindowMessage::DataViewSettingsChanged, {kMyDataPanelIndex});
    accept();
}
