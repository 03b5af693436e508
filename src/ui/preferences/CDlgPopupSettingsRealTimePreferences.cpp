/*
 * Lets the user tick and reorder a list of parameters and set two numbers, using the widgets
 * themselves as the working copy. The constructor builds the controls, then fills them from the
 * settings; Up and Down swap the contents of neighbouring rows and move the selection along.
 * Nothing reaches the settings until OK has read both numbers successfully; the rows are then
 * written out as one text in their displayed order, followed by the numbers. The message to the
 * main panels goes out after the storing, so a panel that reads the settings on receiving it finds
 * the new values.
 */
#include "ui/preferences/CDlgPopupSettingsRealTimePreferences.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CLabel.h"
#include "controls/CListCtrlEx.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/CUpDownControl.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/IMainView.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "foundation/DecimalSign.h"
#include "foundation/IMessageSink.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/preferences/ConnectionSettingsControls.h"
#include "ui/preferences/PreferenceDialogTools.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Text ids come first, then the ids of controls that are named in this file alone, then the two
// arrow bitmaps.
constexpr uint32_t kTitleText = 1070;
constexpr uint32_t kInvalidValueText = 606;
constexpr uint32_t kPollRateRangeText = 608;
constexpr uint32_t kCacheSizeRangeText = 873;
constexpr int kDisplayGroup = 1758;
constexpr int kPollingGroup = 1772;
constexpr int kPollRateLabel = 1803;
constexpr int kCacheSizeLabel = 1866;
constexpr int kUpIcon = 2029;
constexpr int kDownIcon = 2026;
constexpr int kListColumnWidth = 500;
// These limits serve both the spinners and the check at OK: a number can also be typed into the
// edit, so the spinner's range alone does not hold it.
constexpr int kMinPollRate = 1;
constexpr int kMaxPollRate = 30;
constexpr int kDefaultPollRate = 5;
constexpr int kMinCacheSize = 100;
constexpr int kMaxCacheSize = 5000;
constexpr int kDefaultCacheSize = 1000;
// Listed by the Home views' own completion, never by the user.
constexpr uint16_t kHiddenParameters[] = {5000, 5001};

using Dlg = CDlgPopupSettingsRealTimePreferences;

bool IsHiddenParameter(uint16_t id)
{
    return std::find(std::begin(kHiddenParameters), std::end(kHiddenParameters), id) !=
           std::end(kHiddenParameters);
}

} // namespace

CDlgPopupSettingsRealTimePreferences::CDlgPopupSettingsRealTimePreferences(ISettings& settings,
                                                                           QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    // The order matters: InitControls finds the spinners and captions by the ids that
    // BuildControls gives them.
    BuildControls();
    InitControls();
}

// Creates and lays out the widgets and connects the buttons, but sets no texts, ranges or values;
// InitControls does that afterwards. The two move buttons stand beside the list, and the two
// number rows share one grid so that their captions and edits line up.
void CDlgPopupSettingsRealTimePreferences::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* display = new CTransparentGroupBox(this);
    SetControlId(display, kDisplayGroup);
    auto* displayRow = new QHBoxLayout(display);
    m_list = new CListCtrlEx(display);
    SetControlId(m_list, kParameterList);
    displayRow->addWidget(m_list, 1);
    auto* moves = new QVBoxLayout;
    m_up = new QPushButton(display);
    SetControlId(m_up, kUpButton);
    m_down = new QPushButton(display);
    SetControlId(m_down, kDownButton);
    // A push button in a QDialog is an auto-default button and takes over Enter while it has the
    // focus. Switching that off here keeps Enter on OK after the user has moved a row.
    m_up->setAutoDefault(false);
    m_down->setAutoDefault(false);
    moves->addStretch(1);
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    moves->addStretch(1);
    displayRow->addLayout(moves);
    layout->addWidget(display, 1);

    auto* polling = new CTransparentGroupBox(this);
    SetControlId(polling, kPollingGroup);
    auto* pollingGrid = new QGridLayout(polling);
    // Builds one caption, edit and spinner row and returns just the edit, the part that is read at
    // OK. The spinner is reached later through its id.
    const auto addNumberRow = [&](int row, int labelId, int editId, int spinnerId) {
        auto* label = new CLabel(polling);
        SetControlId(label, labelId);
        pollingGrid->addWidget(label, row, 0);
        auto* edit = new QLineEdit(polling);
        SetControlId(edit, editId);
        // Room for ten digits, twice the five that are measured, which leaves space beyond the
        // four digits of the largest cache size.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) * 2);
        auto* spinner = new CUpDownControl(polling);
        SetControlId(spinner, spinnerId);
        spinner->SetBuddy(edit);
        auto* numberRow = new QHBoxLayout;
        numberRow->setSpacing(0);
        numberRow->addWidget(edit);
        numberRow->addWidget(spinner);
        numberRow->addStretch(1);
        pollingGrid->addLayout(numberRow, row, 1);
        return edit;
    };
    m_pollRate = addNumberRow(0, kPollRateLabel, kPollRateEdit, kPollRateSpinner);
    m_cacheSize = addNumberRow(1, kCacheSizeLabel, kCacheSizeEdit, kCacheSizeSpinner);
    pollingGrid->setColumnStretch(1, 1);
    layout->addWidget(polling);

    const PopupFoot foot = AddPopupFoot(this, layout);
    // Enter is OK wherever the focus is; Escape is Cancel.
    foot.ok->setDefault(true);
    connect(foot.ok, &QPushButton::clicked, this, &CDlgPopupSettingsRealTimePreferences::OnOK);
    connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_up, &QPushButton::clicked, this, &CDlgPopupSettingsRealTimePreferences::OnUp);
    connect(m_down, &QPushButton::clicked, this, &CDlgPopupSettingsRealTimePreferences::OnDown);
}

// Sets the ranges, prepares the list, loads texts and settings, and then measures the names, so
// FitListToNames has to come after LoadSettings. The selection and data signals are connected
// after the filling, so inserting the rows does not run UpdateMoveButtons again and again.
void CDlgPopupSettingsRealTimePreferences::InitControls()
{
    auto* pollSpinner = FindControl<CUpDownControl>(this, kPollRateSpinner);
    pollSpinner->SetRange(kMinPollRate, kMaxPollRate);
    // A starting position; LoadSettings then writes the stored numbers into the edits.
    pollSpinner->SetPos(kDefaultPollRate);
    auto* cacheSpinner = FindControl<CUpDownControl>(this, kCacheSizeSpinner);
    cacheSpinner->SetRange(kMinCacheSize, kMaxCacheSize);
    cacheSpinner->SetPos(kDefaultCacheSize);

    m_list->SetCheckBoxes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderHidden(true);
    m_list->AddColumn(QString(), kListColumnWidth);
    m_up->setIcon(QIcon(LoadBitmapResource(kUpIcon)));
    m_down->setIcon(QIcon(LoadBitmapResource(kDownIcon)));
    LoadControlTexts();
    LoadSettings();
    FitListToNames();

    // A change of the selection or of a row is the moment to set the move buttons.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgPopupSettingsRealTimePreferences::UpdateMoveButtons);
    connect(m_list->model(), &QAbstractItemModel::dataChanged, this,
            &CDlgPopupSettingsRealTimePreferences::UpdateMoveButtons);
    SelectRow(0);
    // Called directly as well, because selecting row 0 gives no selection change when the list is
    // empty, and the buttons must still get their state.
    UpdateMoveButtons();
    m_list->setFocus(Qt::OtherFocusReason);
}

void CDlgPopupSettingsRealTimePreferences::LoadControlTexts()
{
    SetWindowTextById(this, kTitleText);
    // Keeps the dialog wide enough to show its whole title.
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    SetDlgItemTextById(this, kPollRateLabel, 1073, 1);
    SetDlgItemTextById(this, kCacheSizeLabel, 1074, 1);
    SetDlgItemTextById(this, kDisplayGroup, 989, 0);
    SetDlgItemTextById(this, kPollingGroup, 1075, 0);
}

// Appends one row for each displayable parameter, in the order the settings return them, so the
// row order is the stored order. The parameter id goes into the row's item data; the visible name
// is for reading, while swapping and saving work from the id.
void CDlgPopupSettingsRealTimePreferences::LoadSettings()
{
    ParameterSettingArray<CParameterDisplaySetting_st> parameters;
    m_settings.GetDisplayParameters(parameters);
    for (const auto& parameter : parameters) {
        // Null entries and the hidden parameters get no row. As SaveSettings writes just what the
        // rows hold, the hidden ones are also absent from the stored text.
        if (!parameter || IsHiddenParameter(parameter->parameterId)) {
            continue;
        }
        const int row = m_list->GetItemCount();
        m_list->InsertOrSetItem(row, 0, ToQString(ParameterIdToText(parameter->parameterId)));
        m_list->SetItemData(row, parameter->parameterId);
        // The value 1 sets the check mark; another value leaves it off.
        m_list->SetCheck(row, parameter->shown == 1);
    }
    // Preset to 1000, which is what the edit shows if GetCacheSize leaves the variable as it is.
    uint32_t cacheSize = kDefaultCacheSize;
    m_settings.GetCacheSize(cacheSize);
    m_pollRate->setText(QString::asprintf("%u", m_settings.GetDefaultPollUpdateRate()));
    m_cacheSize->setText(QString::asprintf("%u", cacheSize));
}

// Finds the widest name and makes the list at least that wide plus its trimmings. For a name of
// 120 pixels, an indicator of 16, an average character of 7, a scroll bar of 14 and a frame of 1,
// the minimum is 120 + (16 + 28) + 14 + 2 = 180.
void CDlgPopupSettingsRealTimePreferences::FitListToNames()
{
    // The column is wider than any name: the list shows every name whole, without a horizontal bar.
    int widest = 0;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(m_list->GetItemText(row, 0)));
    }
    const QStyle* style = m_list->style();
    // The check box, the gaps beside it and the text's own margins.
    const int box =
        style->pixelMetric(QStyle::PM_IndicatorWidth) + m_list->fontMetrics().averageCharWidth() * 4;
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMinimumWidth(widest + box + style->pixelMetric(QStyle::PM_ScrollBarExtent) +
                            2 * m_list->frameWidth());
}

void CDlgPopupSettingsRealTimePreferences::SelectRow(int row)
{
    m_list->SelectItem(row);
}

// Enables the moves that the selected row allows. In a list of three, row 0 gets Down, row 1 both
// and row 2 Up; a single row gets neither.
void CDlgPopupSettingsRealTimePreferences::UpdateMoveButtons()
{
    // Both go off first, so the early return without a selection leaves them off.
    m_up->setEnabled(false);
    m_down->setEnabled(false);
    const int selected = m_list->GetFirstSelectedItem();
    if (selected < 0) {
        return;
    }
    m_up->setEnabled(selected > 0);
    m_down->setEnabled(selected < m_list->GetItemCount() - 1);
}

// Exchanges id, name and check mark between two rows; the rows themselves and the selection stay
// where they are, so the caller has to move the selection. With id 10 checked above id 20
// unchecked, the upper row ends as 20 unchecked and the lower as 10 checked.
void CDlgPopupSettingsRealTimePreferences::SwapListItems(int first, int second)
{
    // Both rows are read in full before the first write, which would otherwise destroy the values
    // that the other row needs.
    const auto firstId = static_cast<uint16_t>(m_list->GetItemData(first));
    const bool firstChecked = m_list->GetCheck(first);
    const auto secondId = static_cast<uint16_t>(m_list->GetItemData(second));
    const bool secondChecked = m_list->GetCheck(second);
    m_list->SetItemEx(first, 0, ToQString(ParameterIdToText(secondId)));
    m_list->SetItemData(first, secondId);
    m_list->SetCheck(first, secondChecked);
    m_list->SetItemEx(second, 0, ToQString(ParameterIdToText(firstId)));
    m_list->SetItemData(second, firstId);
    m_list->SetCheck(second, firstChecked);
}

void CDlgPopupSettingsRealTimePreferences::OnUp()
{
    const int selected = m_list->GetFirstSelectedItem();
    // Covers both no selection (-1) and the top row (0), since this slot is public and can be
    // called without the button.
    if (selected < 1) {
        return;
    }
    SwapListItems(selected, selected - 1);
    SelectRow(selected - 1);
    // Qt moves the focus away from a button that gets disabled. The focus is therefore set after
    // this call: it stays on Up for another step, or goes to Down once the row has reached the
    // top.
    UpdateMoveButtons();
    (m_up->isEnabled() ? m_up : m_down)->setFocus(Qt::OtherFocusReason);
}

void CDlgPopupSettingsRealTimePreferences::OnDown()
{
    const int selected = m_list->GetFirstSelectedItem();
    if (selected < 0 || selected >= m_list->GetItemCount() - 1) {
        return;
    }
    SwapListItems(selected, selected + 1);
    SelectRow(selected + 1);
    // Scrolls the moved row into view when it has passed the lower edge of the list.
    m_list->scrollTo(m_list->model()->index(selected + 1, 0), QAbstractItemView::EnsureVisible);
    UpdateMoveButtons();
    (m_down->isEnabled() ? m_down : m_up)->setFocus(Qt::OtherFocusReason);
}

// Writes value only on success. With the poll rate's limits, "12" gives 12, "45" gets the range
// message and "abc" the invalid value message.
bool CDlgPopupSettingsRealTimePreferences::ReadNumber(QLineEdit* edit, int lower, int upper, uint32_t& value)
{
    // The number the whole text writes ("150e2" is 15000), which must be a whole one. A number that is
    // not ("2,5") is answered with the field's range, as one beyond it; only a text that is no number at
    // all gets the plain "valid value".
    const std::optional<uint64_t> number = ReadTypedWholeNumber(edit->text());
    if (!number && !ReadTypedNumber(edit->text().trimmed().toStdU16String())) {
        MessageBoxFormat(kMessageBoxIconWarning, kInvalidValueText);
        FocusAndSelectAll(edit);
        return false;
    }
    // The comparison is made in 64 bits, before the narrowing below; otherwise 4294967301 would
    // wrap to 5 and pass as a poll rate. The test for an empty number has to come first, as the
    // others read its content.
    if (!number || *number < static_cast<uint64_t>(lower) || *number > static_cast<uint64_t>(upper)) {
        // The edit decides the message: the poll rate's text takes no numbers, while the cache
        // size's text is given both limits. A further number field would need its own branch here.
        if (edit == m_pollRate) {
            MessageBoxFormat(kMessageBoxIconWarning, kPollRateRangeText);
        } else {
            MessageBoxFormat(kMessageBoxOk, kCacheSizeRangeText, lower, upper);
        }
        FocusAndSelectAll(edit);
        return false;
    }
    value = static_cast<uint32_t>(*number);
    return true;
}

// Stops at the first refusal, so the user gets one message and the focus stays on the field it
// concerns. Both outputs are usable only when this returns true.
bool CDlgPopupSettingsRealTimePreferences::ValidateSettings(uint32_t& pollRate, uint32_t& cacheSize)
{
    return ReadNumber(m_pollRate, kMinPollRate, kMaxPollRate, pollRate) &&
           ReadNumber(m_cacheSize, kMinCacheSize, kMaxCacheSize, cacheSize);
}

// Writes each row as "id,flag," from top to bottom, with a comma after the last one too. Id 10
// checked above id 20 unchecked gives "10,1,20,0,", and an empty list gives an empty text.
void CDlgPopupSettingsRealTimePreferences::SaveSettings(uint32_t pollRate, uint32_t cacheSize)
{
    QString text;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        text += QString::asprintf("%d,%d,", static_cast<int>(m_list->GetItemData(row)),
                                  m_list->GetCheck(row) ? 1 : 0);
    }
    m_settings.SetDisplayParameters(ToWideString(text));
    m_settings.SetDefaultPollUpdateRate(pollRate);
    m_settings.SetCacheSize(cacheSize);
}

void CDlgPopupSettingsRealTimePreferences::OnOK()
{
    uint32_t pollRate = 0;
    uint32_t cacheSize = 0;
    if (!ValidateSettings(pollRate, cacheSize)) {
        return;
    }
    // Reached with both numbers accepted, so a refused cache size cannot leave a new poll rate
    // stored.
    SaveSettings(pollRate, cacheSize);
    PostToMainPanels(WindowMessage::HomeViewSettingsChanged, {kHomePanelIndex});
    accept();
}
