/*
 * Edits the general preferences: time format and zone, elapsed-time unit, list separator, decimals
 * and colour for each parameter, and a set of start-up and logging switches. The constructor
 * builds the controls and then loads the stored values into them, finding controls by id
 * throughout. Parameter edits go straight into m_records, while the other choices stay in the
 * controls until OK. OK first validates, copying choices into members, and only then writes to the
 * settings and the registry handler, so a refused entry stores nothing. The panels are told last.
 */
#include "ui/preferences/CDlgPopupSettingsOther.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/CUpDownControl.h"
#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/CalendarTime.h"
#include "foundation/LocaleFormat.h"
#include "foundation/SystemSettings.h"
#include "foundation/TimeZone.h"
#include "services/CWinRegistryHandler.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/preferences/ConnectionSettingsControls.h"
#include "ui/preferences/PreferenceDialogTools.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

constexpr uint32_t kTitleText = 1048;
constexpr uint32_t kBlankDelimiterText = 356;
constexpr uint32_t kInvalidFormatText = 357;
constexpr int kColon = 1;
// The spinner is limited to this range; it is what bounds the number that OnDigitsChange puts into
// a record.
constexpr int kMinDigits = 0;
constexpr int kMaxDigits = 6;
constexpr int kDefaultDigits = 3;
constexpr char16_t kTab[] = u"\t";

// Group boxes and labels.
constexpr int kTimeFormatGroup = 1776;
constexpr int kTimeZoneGroup = 1777;
constexpr int kElapsedTimeGroup = 1775;
constexpr int kDelimiterGroup = 1760;
constexpr int kParameterGroup = 1769;
constexpr int kOtherGroup = 1768;
constexpr int kDateLabel = 1681;
constexpr int kTimeLabel = 1981;
constexpr int kTimeZoneLabel = 1671;
constexpr int kParameterLabel = 1892;
constexpr int kDigitsLabel = 1799;
constexpr int kColorCaption = 1685;

using Dlg = CDlgPopupSettingsOther;

// One caption to set: the control id, the text id and a suffix code that InitControls passes on
// unchanged. The same text can serve twice with different suffixes, as 995 does for the group box
// (0) and for the separator radio (kColon).
struct Caption
{
    int control;
    uint32_t text;
    int suffix;
};

constexpr Caption kCaptions[] = {
    {kTimeFormatGroup, 1293, 0},         {kTimeZoneGroup, 1065, 0},
    {kElapsedTimeGroup, 1064, 0},        {kDelimiterGroup, 1063, 0},
    {kParameterGroup, 1298, 0},          {kOtherGroup, 995, 0},
    {Dlg::kAutoFormatRadio, 1049, 0},    {Dlg::kCustomFormatRadio, 1050, 0},
    {kDateLabel, 1067, kColon},          {kTimeLabel, 1068, kColon},
    {Dlg::kTwoColumnsCheck, 1051, 0},    {kTimeZoneLabel, 1066, kColon},
    {Dlg::kGmtRadio, 1052, 0},           {Dlg::kLocalTimeRadio, 1053, 0},
    {Dlg::kIgnoreDstCheck, 1054, 0},     {Dlg::kSecondsRadio, 960, 0},
    {Dlg::kMinutesRadio, 959, 0},        {Dlg::kHoursRadio, 958, 0},
    {Dlg::kDaysRadio, 957, 0},           {Dlg::kAutoSeparatorRadio, 1055, 0},
    {Dlg::kCommaRadio, 1056, 0},         {Dlg::kTabRadio, 1057, 0},
    {Dlg::kSemicolonRadio, 1058, 0},     {Dlg::kOtherSeparatorRadio, 995, kColon},
    {kParameterLabel, 1034, kColon},     {kDigitsLabel, 1062, kColon},
    {kColorCaption, 1069, kColon},       {Dlg::kColorButton, kTextEllipsis, 0},
    {Dlg::kPromptConnectCheck, 1059, 0}, {Dlg::kAppendLogsCheck, 1060, 0},
    {Dlg::kDisableSplashCheck, 1061, 0}, {Dlg::kClockCheck, 1367, 0},
    {Dlg::kLargeFontCheck, 1368, 0},
};

// The elapsed-time radios by unit index.
constexpr int kUnitRadios[] = {Dlg::kSecondsRadio, Dlg::kMinutesRadio, Dlg::kHoursRadio, Dlg::kDaysRadio};

// The parent given here owns the control, so nothing deletes it by hand. The id must be set at
// once, since the rest of the dialog reaches controls through FindControl.
template <typename Control> Control* Add(QWidget* parent, int id)
{
    auto* control = new Control(parent);
    SetControlId(control, id);
    return control;
}

} // namespace

CDlgPopupSettingsOther::CDlgPopupSettingsOther(ISettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    BuildControls();
    InitControls();
}

// Radio buttons are exclusive among children of one parent, so each set of choices gets its own
// group box. Moving a radio to another parent would let two choices of one set be checked
// together.
void CDlgPopupSettingsOther::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QGridLayout;
    layout->addLayout(columns);

    auto* timeFormat = Add<CTransparentGroupBox>(this, kTimeFormatGroup);
    auto* timeFormatGrid = new QGridLayout(timeFormat);
    timeFormatGrid->addWidget(Add<QRadioButton>(timeFormat, kAutoFormatRadio), 0, 0, 1, 2);
    timeFormatGrid->addWidget(Add<QRadioButton>(timeFormat, kCustomFormatRadio), 1, 0, 1, 2);
    timeFormatGrid->addWidget(Add<CLabel>(timeFormat, kDateLabel), 2, 0);
    timeFormatGrid->addWidget(Add<QLineEdit>(timeFormat, kDatePatternEdit), 2, 1);
    timeFormatGrid->addWidget(Add<CLabel>(timeFormat, kTimeLabel), 3, 0);
    timeFormatGrid->addWidget(Add<QLineEdit>(timeFormat, kTimePatternEdit), 3, 1);
    timeFormatGrid->addWidget(Add<QCheckBox>(timeFormat, kTwoColumnsCheck), 4, 0, 1, 2);
    timeFormatGrid->setColumnStretch(1, 1);

    auto* timeZone = Add<CTransparentGroupBox>(this, kTimeZoneGroup);
    auto* timeZoneGrid = new QGridLayout(timeZone);
    timeZoneGrid->addWidget(Add<CLabel>(timeZone, kTimeZoneLabel), 0, 0);
    auto* zoneName = Add<QLineEdit>(timeZone, kTimeZoneEdit);
    zoneName->setReadOnly(true);
    timeZoneGrid->addWidget(zoneName, 0, 1);
    timeZoneGrid->addWidget(Add<QRadioButton>(timeZone, kGmtRadio), 1, 0, 1, 2);
    timeZoneGrid->addWidget(Add<QRadioButton>(timeZone, kLocalTimeRadio), 2, 0, 1, 2);
    timeZoneGrid->addWidget(Add<QCheckBox>(timeZone, kIgnoreDstCheck), 3, 0, 1, 2);
    timeZoneGrid->setColumnStretch(1, 1);

    auto* elapsed = Add<CTransparentGroupBox>(this, kElapsedTimeGroup);
    auto* elapsedRows = new QVBoxLayout(elapsed);
    // Also the order on screen: seconds, minutes, hours, days. The position in the table is the
    // unit index that loading and validation use.
    for (const int radio : kUnitRadios) {
        elapsedRows->addWidget(Add<QRadioButton>(elapsed, radio));
    }

    auto* delimiter = Add<CTransparentGroupBox>(this, kDelimiterGroup);
    auto* delimiterRows = new QVBoxLayout(delimiter);
    for (const int radio : {kAutoSeparatorRadio, kCommaRadio, kTabRadio, kSemicolonRadio}) {
        delimiterRows->addWidget(Add<QRadioButton>(delimiter, radio));
    }
    auto* otherRow = new QHBoxLayout;
    otherRow->addWidget(Add<QRadioButton>(delimiter, kOtherSeparatorRadio));
    auto* otherEdit = Add<QLineEdit>(delimiter, kOtherSeparatorEdit);
    // The separator is a single character, so the edit takes no more than one.
    otherEdit->setMaxLength(1);
    otherEdit->setFixedWidth(otherEdit->fontMetrics().horizontalAdvance(QStringLiteral("WW")) * 2);
    otherRow->addWidget(otherEdit);
    otherRow->addStretch(1);
    delimiterRows->addLayout(otherRow);

    auto* parameters = Add<CTransparentGroupBox>(this, kParameterGroup);
    auto* parameterGrid = new QGridLayout(parameters);
    parameterGrid->addWidget(Add<CLabel>(parameters, kParameterLabel), 0, 0);
    parameterGrid->addWidget(Add<CComboBoxExt>(parameters, kParameterCombo), 0, 1);
    parameterGrid->addWidget(Add<CLabel>(parameters, kDigitsLabel), 1, 0);
    auto* digitsRow = new QHBoxLayout;
    digitsRow->setSpacing(0);
    auto* digits = Add<QLineEdit>(parameters, kDigitsEdit);
    // Typing is ruled out so that the text does not need checking when it is turned into a number.
    digits->setReadOnly(true);
    digits->setFixedWidth(digits->fontMetrics().horizontalAdvance(QStringLiteral("0000")) * 2);
    auto* spinner = Add<CUpDownControl>(parameters, kDigitsSpinner);
    digitsRow->addWidget(digits);
    digitsRow->addWidget(spinner);
    digitsRow->addStretch(1);
    parameterGrid->addLayout(digitsRow, 1, 1);
    parameterGrid->addWidget(Add<CLabel>(parameters, kColorCaption), 2, 0);
    auto* colorRow = new QHBoxLayout;
    auto* color = Add<CLabel>(parameters, kColorLabel);
    // Sized from the digits edit, twice as wide as high, so the sample follows the font.
    color->setFixedSize(digits->sizeHint().height() * 2, digits->sizeHint().height());
    colorRow->addWidget(color);
    auto* colorButton = Add<QPushButton>(parameters, kColorButton);
    // Push buttons in a QDialog are auto-default unless told otherwise; with the focus on this
    // one, Enter would open the colour choice instead of pressing OK.
    colorButton->setAutoDefault(false);
    colorButton->setFixedWidth(colorButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 3);
    colorRow->addWidget(colorButton);
    colorRow->addStretch(1);
    parameterGrid->addLayout(colorRow, 2, 1);
    parameterGrid->setColumnStretch(1, 1);

    auto* other = Add<CTransparentGroupBox>(this, kOtherGroup);
    auto* otherRows = new QVBoxLayout(other);
    for (const int check : {kPromptConnectCheck, kAppendLogsCheck, kDisableSplashCheck, kClockCheck,
                            kLargeFontCheck, kRestrictTimeSyncCheck, kHideDataQualityCheck}) {
        otherRows->addWidget(Add<QCheckBox>(other, check));
    }
    // Kept as stored, never shown.
    FindControl<QCheckBox>(other, kHideDataQualityCheck)->setVisible(false);

    columns->addWidget(timeFormat, 0, 0);
    columns->addWidget(timeZone, 1, 0);
    columns->addWidget(elapsed, 2, 0);
    columns->addWidget(delimiter, 0, 1);
    columns->addWidget(parameters, 1, 1);
    columns->addWidget(other, 2, 1);
    columns->setColumnStretch(0, 1);
    columns->setColumnStretch(1, 1);

    const PopupFoot foot = AddPopupFoot(this, layout);
    // Enter is OK wherever the focus is; Escape is Cancel.
    foot.ok->setDefault(true);
    connect(foot.ok, &QPushButton::clicked, this, &CDlgPopupSettingsOther::OnOK);
    connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The skin shows the background through every label; the colour sample paints its own.
    color->SetTransparent(false);

    for (const int radio : {kCommaRadio, kTabRadio, kSemicolonRadio}) {
        connect(FindControl<QRadioButton>(this, radio), &QRadioButton::clicked, this,
                &CDlgPopupSettingsOther::OnListSeparatorChoice);
    }
    connect(FindControl<QRadioButton>(this, kOtherSeparatorRadio), &QRadioButton::clicked, this,
            &CDlgPopupSettingsOther::OnOtherSeparator);
    // The handlers hang on clicked, which setChecked does not emit. Loading therefore does not run
    // them, and LoadTimeFormat and LoadTimeZone have to set the enabled states themselves.
    connect(FindControl<QRadioButton>(this, kAutoFormatRadio), &QRadioButton::clicked, this,
            &CDlgPopupSettingsOther::OnAutoDateTimeFormat);
    connect(FindControl<QRadioButton>(this, kCustomFormatRadio), &QRadioButton::clicked, this,
            &CDlgPopupSettingsOther::OnCustomDateTimeFormat);
    connect(FindControl<QRadioButton>(this, kLocalTimeRadio), &QRadioButton::clicked, this,
            &CDlgPopupSettingsOther::OnUseLocalTime);
    connect(FindControl<QRadioButton>(this, kGmtRadio), &QRadioButton::clicked, this,
            &CDlgPopupSettingsOther::OnUseGMT);
    // Lets eventFilter see the date edit lose the focus, which is when its pattern is tidied.
    FindControl<QLineEdit>(this, kDatePatternEdit)->installEventFilter(this);
    connect(FindControl<CComboBoxExt>(this, kParameterCombo), &QComboBox::currentIndexChanged, this,
            &CDlgPopupSettingsOther::ShowParameterDefaults);
    // textChanged is also emitted for setText, so showing another parameter runs OnDigitsChange
    // too. By then the combo already points at the new record, which just gets its own value back.
    connect(digits, &QLineEdit::textChanged, this, &CDlgPopupSettingsOther::OnDigitsChange);
    connect(colorButton, &QPushButton::clicked, this, &CDlgPopupSettingsOther::OnDefaultColor);
}

// Runs once, after BuildControls. Captions and spinner come first, then the parameter records,
// then the stored values group by group.
void CDlgPopupSettingsOther::InitControls()
{
    SetWindowTextById(this, kTitleText);
    for (const Caption& caption : kCaptions) {
        SetDlgItemTextById(this, caption.control, caption.text, caption.suffix);
    }
    // These two have no text of their own in the language tables.
    SetControlText(FindControl<QWidget>(this, kRestrictTimeSyncCheck),
                   ProgramTextString(u"Restrict Time Sync (When Log Active)"));
    SetControlText(FindControl<QWidget>(this, kHideDataQualityCheck),
                   ProgramTextString(u"Hide Data Quality"));

    // Set up while the parameter combo is still empty: if the starting position changes the digits
    // text, OnDigitsChange finds no selected record and no stored value is overwritten by the
    // default of 3.
    auto* spinner = FindControl<CUpDownControl>(this, kDigitsSpinner);
    spinner->SetBuddy(FindControl<QLineEdit>(this, kDigitsEdit));
    spinner->SetRange(kMinDigits, kMaxDigits);
    spinner->SetPos(kDefaultDigits);

    // Must come before FillParameterCombo, which makes one row for each record loaded here.
    GetParamCfgs(m_records);
    LoadListSeparator();
    LoadElapsedTimeUnits();
    LoadTimeFormat();
    LoadTimeZone();
    FillParameterCombo();
    LoadOtherOptions();
}

// Maps the stored separator to a radio. The three named characters have their own; any other text
// selects the last radio and appears in the edit, so a stored "|" is shown there while ";" is not.
void CDlgPopupSettingsOther::LoadListSeparator()
{
    auto radio = [this](int id) { return FindControl<QRadioButton>(this, id); };
    UncheckRadioButtons({radio(kAutoSeparatorRadio), radio(kCommaRadio), radio(kTabRadio),
                         radio(kSemicolonRadio), radio(kOtherSeparatorRadio)});
    auto* edit = FindControl<QLineEdit>(this, kOtherSeparatorEdit);
    // Disabled up front, so that each path that does not end in a free separator, including the
    // early return, leaves it that way.
    edit->setEnabled(false);
    bool custom = false;
    m_settings.GetUseCustomListSeparator(custom);
    if (!custom) {
        radio(kAutoSeparatorRadio)->setChecked(true);
        return;
    }
    m_settings.GetCustomListSeparator(m_listSeparator);
    const QString separator = ToQString(m_listSeparator);
    // A custom separator that is switched on but empty counts as Auto, matching the empty string
    // that ReadListSeparator produces for Auto.
    if (separator.isEmpty()) {
        radio(kAutoSeparatorRadio)->setChecked(true);
    } else if (separator.compare(QStringLiteral(","), Qt::CaseInsensitive) == 0) {
        radio(kCommaRadio)->setChecked(true);
    } else if (separator.compare(QStringLiteral(";"), Qt::CaseInsensitive) == 0) {
        radio(kSemicolonRadio)->setChecked(true);
    } else if (separator == QStringLiteral("\t")) {
        radio(kTabRadio)->setChecked(true);
    } else {
        radio(kOtherSeparatorRadio)->setChecked(true);
        edit->setText(separator);
        edit->setEnabled(true);
    }
}

// Turns the stored unit into an index of kUnitRadios. A stored 3 gives index 2, the hours radio; a
// 0 or a 7 is outside the range and falls back to index 0, seconds.
void CDlgPopupSettingsOther::LoadElapsedTimeUnits()
{
    uint32_t stored = 0;
    m_settings.GetElapsedTimeUnits(stored);
    // Stored less one: 1 seconds to 4 days; milliseconds, months and years are not offered here.
    const uint32_t unit = stored >= 1 && stored <= 4 ? stored - 1 : 0;
    FindControl<QRadioButton>(this, kUnitRadios[unit])->setChecked(true);
}

// The patterns are loaded with the automatic format too, so the disabled edits still show
// something and can be used as a start when the user switches to the custom format.
void CDlgPopupSettingsOther::LoadTimeFormat()
{
    m_settings.GetUseCustomDateFormat(m_useCustomFormats);
    LoadTimePatterns();
    FindControl<QRadioButton>(this, m_useCustomFormats ? kCustomFormatRadio : kAutoFormatRadio)
        ->setChecked(true);
    FindControl<QLineEdit>(this, kDatePatternEdit)->setEnabled(m_useCustomFormats);
    FindControl<QLineEdit>(this, kTimePatternEdit)->setEnabled(m_useCustomFormats);
    m_settings.GetTwoColsDateAndTime(m_twoColumns);
    FindControl<QCheckBox>(this, kTwoColumnsCheck)->setChecked(m_twoColumns);
}

// Fills both edits with usable text. Date and time are judged separately: a refused date pattern
// is replaced by the regional one while a good time pattern stays as stored.
void CDlgPopupSettingsOther::LoadTimePatterns()
{
    m_settings.GetCustomDateFormat(m_datePattern);
    m_settings.GetCustomTimeFormat(m_timePattern);
    if (m_datePattern.IsEmpty() || !IsValidCustomDatePattern(m_datePattern)) {
        m_datePattern = GetLocaleInfoString(kLocaleShortDate);
    }
    if (m_timePattern.IsEmpty() || !IsValidCustomTimePattern(m_timePattern)) {
        // The AM/PM marker is no token of the custom patterns.
        m_timePattern = GetLocaleInfoString(kLocaleTimeFormat);
        m_timePattern.Remove(u"t");
    }
    FindControl<QLineEdit>(this, kDatePatternEdit)->setText(ToQString(m_datePattern));
    FindControl<QLineEdit>(this, kTimePatternEdit)->setText(ToQString(m_timePattern));
}

// Shows the name of the system's time zone for information only and loads the choice between UTC
// and local time.
void CDlgPopupSettingsOther::LoadTimeZone()
{
    TIME_ZONE_INFORMATION zone;
    const uint32_t now = GetTimeZoneInformation(zone);
    // The name follows the current season; a zone without daylight saving, or one whose state is
    // unknown, shows its standard name.
    const char16_t* name = now == kTimeZoneIdDaylight ? zone.DaylightName : zone.StandardName;
    FindControl<QLineEdit>(this, kTimeZoneEdit)->setText(QString::fromUtf16(name));

    auto* ignoreDst = FindControl<QCheckBox>(this, kIgnoreDstCheck);
    // Where the zone has no daylight saving the option has no meaning, so it is unticked and
    // hidden instead of just greyed.
    if (HasDaylightSaving()) {
        m_settings.GetIgnoreDst(m_ignoreDst);
        ignoreDst->setChecked(m_ignoreDst);
        ignoreDst->setVisible(true);
    } else {
        ignoreDst->setChecked(false);
        ignoreDst->setVisible(false);
    }
    // Ignoring daylight saving only matters for local time, so the box is enabled for local time
    // and disabled for GMT. OnUseLocalTime and OnUseGMT keep the same rule when the user switches.
    m_settings.GetUseUtc(m_useUtc);
    if (!m_useUtc) {
        FindControl<QRadioButton>(this, kLocalTimeRadio)->setChecked(true);
        ignoreDst->setEnabled(true);
        RedrawControlInParent(ignoreDst);
    } else {
        FindControl<QRadioButton>(this, kGmtRadio)->setChecked(true);
        ignoreDst->setEnabled(false);
    }
}

// Row i stands for m_records[i], and SelectedRecord relies on that. Sorting the combo or leaving
// out a row would make edits land in the wrong record.
void CDlgPopupSettingsOther::FillParameterCombo()
{
    auto* combo = FindControl<CComboBoxExt>(this, kParameterCombo);
    {
        // A combo box selects its first row by itself when it stops being empty. The blocker keeps
        // that from running ShowParameterDefaults while the list is half filled.
        const QSignalBlocker quiet(combo);
        for (uint32_t i = 0; i < m_records.GetCount(); ++i) {
            combo->AddStringWithData(ToQString(GetParameterShortName(m_records[i].paramId)),
                                     m_records[i].paramId);
        }
    }
    combo->setCurrentIndex(m_records.GetCount() > 0 ? 0 : -1);
    // Called directly because setCurrentIndex emits nothing when row 0 is already current, and the
    // first record would otherwise not be shown.
    ShowParameterDefaults();
}

// These switches have no members of their own: they go from the store to the check boxes here, and
// SaveSettings reads the boxes again.
void CDlgPopupSettingsOther::LoadOtherOptions()
{
    auto check = [this](int id, bool on) { FindControl<QCheckBox>(this, id)->setChecked(on); };
    check(kPromptConnectCheck, m_settings.GetPromptConnectAtStart() != 0);
    check(kAppendLogsCheck, m_settings.GetAppendLogFiles());
    check(kDisableSplashCheck, m_settings.GetDisableSplash() != 0);
    check(kClockCheck, m_settings.GetDisableCheckForSyncedClock() != 0);
    check(kLargeFontCheck, m_settings.GetLargeFontForLogSensorList() != 0);
    // This switch and the next are kept by the registry handler, not by ISettings.
    check(kRestrictTimeSyncCheck, GetRegistryHandler().ReadRestrictTimeSync() != 0);
    check(kHideDataQualityCheck, GetRegistryHandler().ReadHideDataQuality() != 0);
}

// Returns a pointer into m_records, so changes made through it are part of what SaveSettings
// stores. Null when nothing is selected; callers have to check for that.
ParamCfg_s* CDlgPopupSettingsOther::SelectedRecord()
{
    const int index = FindControl<CComboBoxExt>(this, kParameterCombo)->currentIndex();
    // An index of -1 is ruled out before the cast, which would turn it into a huge unsigned
    // number.
    return index >= 0 && static_cast<uint32_t>(index) < m_records.GetCount() ? &m_records[index] : nullptr;
}

// Runs on each change of the combo row and once after filling it.
void CDlgPopupSettingsOther::ShowParameterDefaults()
{
    const ParamCfg_s* record = SelectedRecord();
    auto* color = FindControl<CLabel>(this, kColorLabel);
    if (!record) {
        // With no record the fields go blank and the sample black. The text change reaches
        // OnDigitsChange, which stops because there is no record to write to.
        FindControl<QLineEdit>(this, kDigitsEdit)->setText(QString());
        color->SetBkColor(QColor(0, 0, 0), QColor(0, 0, 0), 0);
        return;
    }
    const uint32_t colour = record->colour;
    // The braces widen the value to the unsigned type that %u expects.
    FindControl<QLineEdit>(this, kDigitsEdit)->setText(QString::asprintf("%u", unsigned{record->decimals}));
    color->SetBkColor(ColorRefToQColor(colour), QColor(0, 0, 0), 0);
}

// Writes the shown number into the selected record at once, so switching to another parameter
// loses nothing. The records reach the store only through SaveSettings.
void CDlgPopupSettingsOther::OnDigitsChange()
{
    if (ParamCfg_s* record = SelectedRecord()) {
        // Only the spinner writes the read-only edit, so the text is a number of 0 to 6.
        record->decimals = static_cast<uint16_t>(FindControl<QLineEdit>(this, kDigitsEdit)->text().toInt());
    }
}

// The dialog starts from the record's present colour and hands the choice back in the same
// variable. If it is cancelled, record and sample stay as they are; otherwise both are updated
// together so that they keep agreeing.
void CDlgPopupSettingsOther::OnDefaultColor()
{
    ParamCfg_s* record = SelectedRecord();
    if (!record) {
        return;
    }
    QColor color = ColorRefToQColor(record->colour);
    if (GetPromptSink().ShowColorDialog(this, color)) {
        record->colour = QColorToColorRef(color);
        FindControl<CLabel>(this, kColorLabel)->SetBkColor(color, QColor(0, 0, 0), 0);
    }
}

// Serves the radios with a fixed character. The free character is cleared as well, so returning to
// the other choice needs a new entry before ReadListSeparator accepts it.
void CDlgPopupSettingsOther::OnListSeparatorChoice()
{
    auto* edit = FindControl<QLineEdit>(this, kOtherSeparatorEdit);
    edit->setEnabled(false);
    edit->clear();
}

void CDlgPopupSettingsOther::OnOtherSeparator()
{
    auto* edit = FindControl<QLineEdit>(this, kOtherSeparatorEdit);
    const bool other = FindControl<QRadioButton>(this, kOtherSeparatorRadio)->isChecked();
    edit->setEnabled(other);
    if (!other) {
        edit->clear();
    }
}

// Only disables the edits and leaves their text, so a pattern typed earlier is still there when
// the user goes back to the custom format.
void CDlgPopupSettingsOther::OnAutoDateTimeFormat()
{
    if (FindControl<QRadioButton>(this, kAutoFormatRadio)->isChecked()) {
        FindControl<QLineEdit>(this, kDatePatternEdit)->setEnabled(false);
        FindControl<QLineEdit>(this, kTimePatternEdit)->setEnabled(false);
    }
}

void CDlgPopupSettingsOther::OnCustomDateTimeFormat()
{
    if (FindControl<QRadioButton>(this, kCustomFormatRadio)->isChecked()) {
        FindControl<QLineEdit>(this, kDatePatternEdit)->setEnabled(true);
        FindControl<QLineEdit>(this, kTimePatternEdit)->setEnabled(true);
    }
}

void CDlgPopupSettingsOther::OnUseLocalTime()
{
    auto* ignoreDst = FindControl<QCheckBox>(this, kIgnoreDstCheck);
    ignoreDst->setEnabled(true);
    RedrawControlInParent(ignoreDst);
}

void CDlgPopupSettingsOther::OnUseGMT()
{
    FindControl<QCheckBox>(this, kIgnoreDstCheck)->setEnabled(false);
}

// Watches without consuming: the event is passed on to the base class in each case, so the edit
// still does its own work on losing the focus.
bool CDlgPopupSettingsOther::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == FindControl<QLineEdit>(this, kDatePatternEdit)) {
        OnCustomFormatChange();
    }
    return QDialog::eventFilter(watched, event);
}

// For example "dd.MM.YYYY" becomes "dd.MM.yyyy". Only the year letter changes, since the case of
// other letters can carry meaning, as with "M" for months and "m" for minutes.
void CDlgPopupSettingsOther::OnCustomFormatChange()
{
    // Years are written "y"; a capital "Y" is taken for one.
    auto* edit = FindControl<QLineEdit>(this, kDatePatternEdit);
    QString pattern = edit->text();
    pattern.replace(QLatin1Char('Y'), QLatin1Char('y'));
    edit->setText(pattern);
}

// Returns false only for the free separator left blank, after a warning and with the focus put in
// the edit. Auto is expressed as an empty string, which is why a blank free entry cannot be let
// through: it would be indistinguishable from Auto.
bool CDlgPopupSettingsOther::ReadListSeparator()
{
    auto checked = [this](int id) { return FindControl<QRadioButton>(this, id)->isChecked(); };
    if (checked(kAutoSeparatorRadio)) {
        m_listSeparator = CWideString(u"");
    } else if (checked(kCommaRadio)) {
        m_listSeparator = CWideString(u",");
    } else if (checked(kTabRadio)) {
        m_listSeparator = CWideString(kTab);
    } else if (checked(kSemicolonRadio)) {
        m_listSeparator = CWideString(u";");
    } else if (checked(kOtherSeparatorRadio)) {
        auto* edit = FindControl<QLineEdit>(this, kOtherSeparatorEdit);
        if (edit->text().isEmpty()) {
            MessageBoxFormat(kMessageBoxIconWarning, kBlankDelimiterText);
            edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        m_listSeparator = ToWideString(edit->text());
    }
    return true;
}

// Returns false if a custom pattern is refused, with a warning and the offending text selected.
// The date is checked first, so with two bad patterns the user hears of the date, and of the time
// on the next OK.
bool CDlgPopupSettingsOther::ReadTimeFormat()
{
    // The edits are not read here: the pattern members keep what LoadTimePatterns put there, and a
    // half-typed pattern cannot block OK while the automatic format is chosen.
    if (FindControl<QRadioButton>(this, kAutoFormatRadio)->isChecked()) {
        m_useCustomFormats = false;
        return true;
    }
    if (!FindControl<QRadioButton>(this, kCustomFormatRadio)->isChecked()) {
        return true;
    }
    auto* dateEdit = FindControl<QLineEdit>(this, kDatePatternEdit);
    const CWideString date = ToWideString(dateEdit->text());
    if (!IsValidCustomDatePattern(date)) {
        MessageBoxFormat(kMessageBoxIconWarning, kInvalidFormatText);
        FocusAndSelectAll(dateEdit);
        return false;
    }
    auto* timeEdit = FindControl<QLineEdit>(this, kTimePatternEdit);
    const CWideString time = ToWideString(timeEdit->text());
    if (!IsValidCustomTimePattern(time)) {
        MessageBoxFormat(kMessageBoxIconWarning, kInvalidFormatText);
        FocusAndSelectAll(timeEdit);
        return false;
    }
    // Assigned only after both patterns have passed, so the members do not end up with a new date
    // beside a refused time.
    m_useCustomFormats = true;
    m_datePattern = date;
    m_timePattern = time;
    return true;
}

// Collects the choices into members and stops at the first refused entry, so at most one warning
// appears for each OK. Members set before the stop do no harm, as they are read again on the next
// OK and nothing has been stored yet.
bool CDlgPopupSettingsOther::ValidateSettings()
{
    if (!ReadListSeparator()) {
        return false;
    }
    // The index of the checked radio is the unit; if none is checked, m_elapsedUnit keeps its
    // value.
    for (uint32_t unit = 0; unit < std::size(kUnitRadios); ++unit) {
        if (FindControl<QRadioButton>(this, kUnitRadios[unit])->isChecked()) {
            m_elapsedUnit = unit;
        }
    }
    if (!ReadTimeFormat()) {
        return false;
    }
    m_twoColumns = FindControl<QCheckBox>(this, kTwoColumnsCheck)->isChecked();
    if (FindControl<QRadioButton>(this, kGmtRadio)->isChecked()) {
        m_useUtc = true;
    } else if (FindControl<QRadioButton>(this, kLocalTimeRadio)->isChecked()) {
        m_useUtc = false;
    }
    // Read even when the box is disabled, so choosing GMT does not lose the tick for a later
    // return to local time.
    m_ignoreDst = FindControl<QCheckBox>(this, kIgnoreDstCheck)->isChecked();
    return true;
}

// Expects a successful ValidateSettings just before, because it takes the time and separator
// choices from the members. The switches are read from their check boxes here.
void CDlgPopupSettingsOther::SaveSettings()
{
    auto ticked = [this](int id) -> uint32_t {
        return FindControl<QCheckBox>(this, id)->isChecked() ? 1 : 0;
    };
    // Undoes the shift made in LoadElapsedTimeUnits: index 0 to 3 is stored as 1 to 4, so hours,
    // index 2, is stored as 3.
    m_settings.SetElapsedTimeUnits(m_elapsedUnit + 1);
    m_settings.SetUseCustomFormats(m_useCustomFormats);
    // Also with Auto: the regional formats shown become the stored patterns when none were stored.
    m_settings.SetCustomDateFormat(m_datePattern);
    m_settings.SetCustomTimeFormat(m_timePattern);
    m_settings.SetTwoColsDateAndTime(m_twoColumns);
    m_settings.SetIgnoreDst(m_ignoreDst);
    m_settings.SetUseUtc(m_useUtc);
    m_settings.SetCustomListSeparator(m_listSeparator);
    m_settings.SetPromptConnectAtStart(ticked(kPromptConnectCheck));
    m_settings.SetAppendLogFiles(ticked(kAppendLogsCheck) != 0);
    m_settings.SetDisableSplash(ticked(kDisableSplashCheck));
    m_settings.SetDisableCheckForSyncedClock(ticked(kClockCheck));
    m_settings.SetLargeFontForLogSensorList(ticked(kLargeFontCheck));
    // Passes on the whole list, with the decimals and colours edited since the dialog opened.
    SetParamCfgs(m_records);
    GetRegistryHandler().WriteRestrictTimeSync(ticked(kRestrictTimeSyncCheck));
    GetRegistryHandler().WriteHideDataQuality(ticked(kHideDataQualityCheck));
}

// A refused entry returns early, leaving the dialog open with the focus on the field to correct.
void CDlgPopupSettingsOther::OnOK()
{
    if (!ValidateSettings()) {
        return;
    }
    SaveSettings();
    accept();
    // Sent after SaveSettings, so the two panels find the new values when they react.
    PostToMainPanels(WindowMessage::GeneralSettingsChanged, {kMyDataPanelIndex, kHomePanelIndex});
}
