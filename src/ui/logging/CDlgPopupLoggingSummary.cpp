/*
 * Shows one log's directory record as captioned, read-only values. The row table drives the
 * layout: the constructor makes two labels for each row and gives them control ids, and from then
 * on the values are reached by id alone. The labels must therefore exist before they are styled
 * and filled.
 */
#include "ui/logging/CDlgPopupLoggingSummary.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/TextTables.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/logging/LoggingCommandStates.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QVBoxLayout>

#include <array>

namespace {

struct SummaryRow
{
    int captionId;
    uint32_t captionTextId; // a system text from 10000 on, else a message
    int valueId;
};
// Rows appear from top to bottom in this order. A new row also needs its line in FillValues, or
// its value stays blank. The log size caption, 1302, is a message; the others lie above 10000 and
// are system texts.
constexpr std::array<SummaryRow, 9> kRows{{
    {1844, 10059, CDlgPopupLoggingSummary::kSiteNameValue},
    {1847, 10074, CDlgPopupLoggingSummary::kLogNameValue},
    {1855, 10503, CDlgPopupLoggingSummary::kLogTypeValue},
    {1963, 10152, CDlgPopupLoggingSummary::kStartTimeValue},
    {1925, 10155, CDlgPopupLoggingSummary::kScheduledStopValue},
    {1968, 10153, CDlgPopupLoggingSummary::kStopTimeValue},
    {1679, 10147, CDlgPopupLoggingSummary::kDataPointsValue},
    {1851, 1302, CDlgPopupLoggingSummary::kLogSizeValue},
    {1853, 10057, CDlgPopupLoggingSummary::kStatusValue},
}};

constexpr uint32_t kTitleText = 1301;
constexpr int kCaptionPadding = 8;
constexpr uint32_t kManualText = 39;
constexpr uint32_t kNoneText = 40;

// The local date and time of a set device time, or the given text (empty: nothing) for an unset one.
QString TimeOrText(const CDeviceTime& time, uint32_t unsetTextId)
{
    // Text id 0 stands for no text, so an unset stop time shows as blank, while an unset start or
    // scheduled stop gets a word.
    if (time.IsZero()) {
        return unsetTextId == 0 ? QString() : MessageText(unsetTextId);
    }
    return ToQString(FormatDateText(UtcToDisplayTime(time.ToSystemTime()), false, true));
}

} // namespace

CDlgPopupLoggingSummary::CDlgPopupLoggingSummary(const TWDirectoryRecord_s& record, QWidget* parent)
    : QDialog(parent), m_record(record)
{
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int line = 0;
    for (const SummaryRow& row : kRows) {
        auto* caption = new CLabel(this);
        SetControlId(caption, row.captionId);
        caption->SetFontBold(true);
        caption->SetText(ToQString(GetTableText(row.captionTextId)));
        caption->SetStaticStyle(CLabel::kStaticLeftNoWordWrap); // one line; the column takes the longest
        caption->setWordWrap(false);
        // The caption is measured in bold because it is drawn in bold, which usually runs wider;
        // the regular font could give too little room. A text 120 pixels wide gets at least 128.
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(caption->text()) + kCaptionPadding);
        auto* value = new CLabel(this);
        SetControlId(value, row.valueId);
        value->setMinimumWidth(CDpiTools().ScaleX(220));
        grid->addWidget(caption, line, 0);
        grid->addWidget(value, line, 1);
        ++line;
    }
    outer->addLayout(grid);

    SetWindowTextById(this, kTitleText);
    // One closing button in OK's looks; it is the dialog's Cancel, so Escape does what it does.
    CBitmapButtonEx* close = AddPopupFoot(this, outer, false).ok;
    SetControlId(close, kIdCancel);
    // The lookups are not checked for null: they rely on the loop above having made a label for
    // each value id.
    for (const SummaryRow& row : kRows) {
        FindControl<CLabel>(this, row.valueId)->SetTransparent(false).SetBkColor(Qt::white).SetBorder(true);
    }
    FillValues();
    // The button and Escape both reject, so the dialog's result tells a caller nothing.
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
}

// The size is divided by 1024 and the rest dropped: 2047 shows as 1, and anything below 1024 as 0.
void CDlgPopupLoggingSummary::FillValues()
{
    const auto set = [this](int id, const QString& value) {
        // The leading space keeps the text off the label's border.
        FindControl<CLabel>(this, id)->SetText(QStringLiteral(" ") + value);
    };
    set(kSiteNameValue, ToQString(m_record.siteName));
    set(kLogNameValue, ToQString(m_record.logName));
    set(kLogTypeValue, ToQString(GetLogTypeName(static_cast<uint16_t>(m_record.logType))));
    set(kStartTimeValue, TimeOrText(m_record.startTime, kManualText));
    set(kScheduledStopValue, TimeOrText(m_record.scheduledStopTime, kNoneText));
    set(kStopTimeValue, TimeOrText(m_record.dataStopTime, 0));
    set(kDataPointsValue, QString::number(m_record.fileUsedDataRecords));
    set(kLogSizeValue, QString::number(static_cast<int32_t>(m_record.fileUsedSize / 1024)));
    set(kStatusValue, GetLogStatusText(m_record.status).text);
}

// Returns the text as shown, leading space included: 1500 data points give " 1500". An id without
// a label gives an empty string.
QString CDlgPopupLoggingSummary::ValueText(int valueId) const
{
    const CLabel* label = FindControl<CLabel>(this, valueId);
    return label ? label->text() : QString();
}
