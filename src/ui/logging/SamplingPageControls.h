#pragma once
// The controls that the log wizard's sampling pages build alike: centred digit-only edits with an
// up-down control at their right, the rule that an edit left empty shows "0", the exchange of a field
// as a signed whole number, and the refusal of a field with a message of the text table.
// User-interface thread only.

#include "foundation/TextFormat.h"

#include <QString>

#include <cstdint>
#include <span>

class CLabel;
class CUpDownControl;
class QGridLayout;
class QLineEdit;
class QWidget;

// The days, hours and minutes of an interval: edits 1360, 1388, 1405 with the up-down controls 1582,
// 1592, 1599 (0..40, 0..960, 0..57600, each bounding its own field only), the unit labels 1683, 1807,
// 1875 ("Days", "Hours", "Minutes"), and the empty-field rule; in one row of the grid from that column.
struct DaysHoursMinutesEdits
{
    static constexpr int kDaysEdit = 1360;
    static constexpr int kHoursEdit = 1388;
    static constexpr int kMinutesEdit = 1405;

    DaysHoursMinutesEdits(QWidget* page, QGridLayout* grid, int row, int column = 0);
    void Show(int64_t days, int64_t hours, int64_t minutes) const;
    // The three fields as signed whole numbers; false after the integer prompt of the first that is none.
    bool Read(int32_t& days, int32_t& hours, int32_t& minutes) const;

    QLineEdit* days;
    QLineEdit* hours;
    QLineEdit* minutes;
};

// A centred edit of a whole number, with its id: no letters or other signs are typed in; a decimal sign
// stays for the page's check to refuse.
QLineEdit* MakeDigitsEdit(QWidget* page, int id);
// An edit of a decimal number (besides, minus and plus), with its id.
QLineEdit* MakeDecimalEdit(QWidget* page, int id);
// The up-down control at the right of its buddy: the range, base 10, position 0.
CUpDownControl* MakeUpDown(QWidget* page, int id, QLineEdit* buddy, int lower, int upper);
// A transparent label with its id and text.
CLabel* MakeLabel(QWidget* page, int id, const QString& text = QString());
// When the edit loses the focus with only white space in it, it shows "0".
void ApplyEmptyFieldRule(QLineEdit* edit);
// A text of the system table.
QString SamplingSystemText(uint32_t id);

// Writes a whole number as "%d".
void ShowWholeNumber(QLineEdit* edit, int64_t value);
// Reads the edit as a signed 32-bit number into value; false after the integer prompt.
bool ReadWholeNumber(QLineEdit* edit, int32_t& value);

// Shows the message of the id formatted with the arguments (exclamation icon unless another style is
// given), focuses the edit and selects its whole text; always false, for the caller to return.
bool RefuseFieldV(QLineEdit* edit, uint32_t messageId, uint32_t style, std::span<const FormatArg> args);
template <typename... Args>
bool RefuseField(QLineEdit* edit, uint32_t messageId, uint32_t style, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return RefuseFieldV(edit, messageId, style, std::span<const FormatArg>(list, sizeof...(Args)));
}
