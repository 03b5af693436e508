/*
 * Creates the number fields, up-down controls and labels of the sampling pages and moves values in
 * and out of them. Input is checked in two stages: a filter on the characters while the user
 * types, and the full number check when a page reads the field. Between the two, a field left
 * blank is turned into 0 when it loses the focus. DaysHoursMinutesEdits combines these helpers
 * into one row of three fields. The widgets are created as children of the page, so the returned
 * pointers are valid only while the page lives.
 */
#include "ui/logging/SamplingPageControls.h"

#include "controls/CLabel.h"
#include "controls/CUpDownControl.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/WidgetTexts.h"
#include "foundation/CWideString.h"
#include "foundation/TextTables.h"
#include "sitedb/MessageTexts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

#include <memory>

namespace {

// True when every character can stand in a number: digits, blanks, signs and decimal signs.
bool HoldsNumberCharactersOnly(const QString& text, bool allowNegative)
{
    const QChar languageDecimal(GetCrtDecimalSeparator());
    for (const QChar c : text) {
        const bool sign = c == QLatin1Char('-') || c == QLatin1Char('+');
        // Tests characters, not the form of the number: a sign passes at any position, so "1-2"
        // can be typed where negatives are allowed.
        if (!c.isDigit() && !c.isSpace() && c != QLatin1Char('.') && c != languageDecimal &&
            !(sign && allowNegative)) {
            return false;
        }
    }
    return true;
}

// Keeps letters and other signs out while the user types. A decimal sign or a second one stays as typed,
// so that the page's check refuses "1,5" in a count or "1,0,1" as a gravity instead of taking 15 or 1.01.
void FilterTyping(QLineEdit* edit, bool allowNegative)
{
    // Shared by both handlers and freed with their connections when the edit is destroyed.
    auto previous = std::make_shared<QString>(edit->text());
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [edit, previous, allowNegative](const QString& text) {
                         // setText does not emit textEdited, so putting the old text back does not
                         // call this handler again.
                         if (!HoldsNumberCharactersOnly(text, allowNegative)) {
                             edit->setText(*previous);
                         }
                         *previous = edit->text();
                     });
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [previous](const QString& text) { *previous = text; });
}

// Installed by ApplyEmptyFieldRule on line edits only, which the static_cast in the filter relies
// on.
class EmptyFieldRule : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            auto* edit = static_cast<QLineEdit*>(watched);
            // Blanks count as empty, since the typing filter lets them through.
            if (edit->text().trimmed().isEmpty()) {
                edit->setText(QStringLiteral("0"));
            }
        }
        // Passes the event on, because the edit must still handle its own loss of focus.
        return false;
    }
};

} // namespace

QLineEdit* MakeDigitsEdit(QWidget* page, int id)
{
    auto* edit = new QLineEdit(page);
    SetControlId(edit, id);
    edit->setAlignment(Qt::AlignCenter);
    FilterTyping(edit, false);
    return edit;
}

QLineEdit* MakeDecimalEdit(QWidget* page, int id)
{
    auto* edit = new QLineEdit(page);
    SetControlId(edit, id);
    FilterTyping(edit, true);
    return edit;
}

CUpDownControl* MakeUpDown(QWidget* page, int id, QLineEdit* buddy, int lower, int upper)
{
    auto* upDown = new CUpDownControl(page);
    SetControlId(upDown, id);
    upDown->SetBuddy(buddy);
    upDown->SetRange(lower, upper);
    upDown->SetPos(0);
    return upDown;
}

CLabel* MakeLabel(QWidget* page, int id, const QString& text)
{
    auto* label = new CLabel(page);
    SetControlId(label, id);
    label->SetTransparent(true);
    if (!text.isEmpty()) {
        label->setText(text);
    }
    return label;
}

void ApplyEmptyFieldRule(QLineEdit* edit)
{
    // The edit is the filter's parent, so the filter lives as long as the edit.
    edit->installEventFilter(new EmptyFieldRule(edit));
}

QString SamplingSystemText(uint32_t id)
{
    return MessageText(id);
}

void ShowWholeNumber(QLineEdit* edit, int64_t value)
{
    edit->setText(QString::number(value));
}

bool ReadWholeNumber(QLineEdit* edit, int32_t& value)
{
    return ReadInt32Entry(edit, value);
}

bool RefuseFieldV(QLineEdit* edit, uint32_t messageId, uint32_t style, std::span<const FormatArg> args)
{
    MessageBoxFormatV(style, messageId, args);
    // A null edit is accepted: the message is shown and the focus is left alone.
    if (edit) {
        edit->setFocus();
        edit->selectAll();
    }
    return false;
}

DaysHoursMinutesEdits::DaysHoursMinutesEdits(QWidget* page, QGridLayout* grid, int row, int column)
{
    struct Field
    {
        // The address of the member to fill, so that one loop can create all three edits.
        QLineEdit** edit;
        int editId;
        int upDownId;
        int upper;
        int labelId;
        uint32_t textId;
    };
    // The upper limits are the same span in each unit: 40 days are 960 hours or 57600 minutes. One
    // field alone can thus hold the longest interval, and limiting the sum is left to the caller.
    const Field fields[] = {{&days, kDaysEdit, 1582, 40, 1683, 10122},
                            {&hours, kHoursEdit, 1592, 960, 1807, 10124},
                            {&minutes, kMinutesEdit, 1599, 57600, 1875, 10126}};
    for (const Field& field : fields) {
        *field.edit = MakeDigitsEdit(page, field.editId);
        ApplyEmptyFieldRule(*field.edit);
        auto* spin = new QHBoxLayout;
        spin->setSpacing(0);
        spin->addWidget(*field.edit);
        spin->addWidget(MakeUpDown(page, field.upDownId, *field.edit, 0, field.upper));
        grid->addLayout(spin, row, column);
        // The unit beside its field, level with the field's text.
        grid->addWidget(MakeLabel(page, field.labelId, SamplingSystemText(field.textId)), row, column + 1,
                        Qt::AlignLeft | Qt::AlignVCenter);
        // Each unit takes two columns: from column 0 the edits stand in 0, 2 and 4 and their
        // labels in 1, 3 and 5.
        column += 2;
    }
}

void DaysHoursMinutesEdits::Show(int64_t shownDays, int64_t shownHours, int64_t shownMinutes) const
{
    ShowWholeNumber(days, shownDays);
    ShowWholeNumber(hours, shownHours);
    ShowWholeNumber(minutes, shownMinutes);
}

bool DaysHoursMinutesEdits::Read(int32_t& readDays, int32_t& readHours, int32_t& readMinutes) const
{
    // Stops at the first field that fails, so the user gets one prompt; the fields before it have
    // already been written to the caller's variables.
    return ReadWholeNumber(days, readDays) && ReadWholeNumber(hours, readHours) &&
           ReadWholeNumber(minutes, readMinutes);
}
