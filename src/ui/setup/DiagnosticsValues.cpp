/*
 * Keeps a record of optional device values and moves them between the instrument and the edits of
 * a dialog. The table kSources joins each value to its row and its read call, and the enumerator's
 * number indexes that table, m_values and m_read alike. Read fills the record and Show or ShowIn
 * puts it into the fields. ResetCounters and SetCacheTimeout write to the instrument as well, and
 * read back where the result calls for it. Reads made through the table pass through ReadValue, so
 * a living DiagnosticsReadFailures hears of their failures.
 */
#include "ui/setup/DiagnosticsValues.h"

#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "foundation/ErrorTexts.h"
#include "foundation/TextFormat.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/DiagnosticsFields.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QLineEdit>

#include <algorithm>

namespace {

namespace rows = diagnostics_rows;
using Device = TWSystem::CDeviceComm;

// The value of one read, when it succeeded.
template <typename T> std::optional<uint32_t> Take(Device& device, uint32_t (Device::*read)(T&))
{
    // T is deduced from the getter's own parameter, so a getter of a narrower type, such as the
    // 16-bit cache time-out, gets a variable of its own type and the value is widened on return.
    T value = 0;
    const std::optional<T> taken = ReadValue((device.*read)(value), value);
    if (!taken) {
        return std::nullopt;
    }
    return *taken;
}

// One table entry: the row that shows a value and the function that reads it. The lambdas convert
// to a plain function pointer because they capture nothing. An entry's position is its only tie to
// the enumerator, so a new enumerator needs its entry at the same place; a table left too short
// would end in null pointers.
struct Source
{
    DiagnosticsRow row;
    std::optional<uint32_t> (*read)(Device&);
};

// In the order of DiagnosticsValue.
const Source kSources[DiagnosticsValues::kCount] = {
    {rows::kAvailableBattery, [](Device& d) { return Take(d, &Device::GetTotalBatteryTicks); }},
    {rows::kUsedBattery, [](Device& d) { return Take(d, &Device::GetUsedBatteryTicks); }},
    {rows::kAvailableMemory, [](Device& d) { return Take(d, &Device::GetTotalLogMemory); }},
    {rows::kUsedMemory, [](Device& d) { return Take(d, &Device::GetUsedLogMemory); }},
    {rows::kGoodMessages, [](Device& d) { return Take(d, &Device::GetGoodMessageCount); }},
    {rows::kBadMessages, [](Device& d) { return Take(d, &Device::GetBadMessageCount); }},
    {rows::kExceptions, [](Device& d) { return Take(d, &Device::GetExceptionMessageCount); }},
    {rows::kTotalMeasurements, [](Device& d) { return Take(d, &Device::GetTotalMeasurementCount); }},
    {rows::kBatteryMeasurements, [](Device& d) { return Take(d, &Device::GetTotalBatteryCount); }},
    {rows::kMaxLogs, [](Device& d) { return Take(d, &Device::GetMaxLogs); }},
    {rows::kExternalVoltage, [](Device& d) { return Take(d, &Device::GetExternalVoltage); }},
    {rows::kInternalVoltage, [](Device& d) { return Take(d, &Device::GetInternalBatteryVoltage); }},
    {rows::kCacheTimeout, [](Device& d) { return Take(d, &Device::GetMeasurementCacheTimeout); }},
};

// Reading, showing and checking the counters all go by this one list, so they cover the same three
// values.
constexpr std::initializer_list<DiagnosticsValue> kCounters = {
    DiagnosticsValue::kGoodMessages, DiagnosticsValue::kBadMessages, DiagnosticsValue::kExceptions};

} // namespace

void DiagnosticsValues::Read(TWSystem::CDeviceComm& device, std::initializer_list<DiagnosticsValue> values)
{
    for (const DiagnosticsValue value : values) {
        // A failed read puts none over an earlier value, so an old reading cannot pass for a new
        // one.
        m_values[Index(value)] = kSources[Index(value)].read(device);
        // Marked for a failed read too, so that Show empties the field instead of leaving its
        // former text.
        m_read.set(Index(value));
    }
}

void DiagnosticsValues::ReadCounters(TWSystem::CDeviceComm& device)
{
    Read(device, kCounters);
}

void DiagnosticsValues::Show(QWidget* owner) const
{
    for (size_t i = 0; i < kCount; ++i) {
        if (m_read.test(i)) {
            SetFieldText(owner, kSources[i].row.editId, WholeNumberText(m_values[i]));
        }
    }
}

void DiagnosticsValues::ShowIn(QWidget* owner, DiagnosticsValue value, int editId) const
{
    // Does not look at m_read: a value that was not read shows as empty text. The id comes from
    // the caller, so the edit need not be the one in the shared table.
    SetFieldText(owner, editId, WholeNumberText(m_values[Index(value)]));
}

void DiagnosticsValues::ResetCounters(TWSystem::CDeviceComm& device, QWidget* owner)
{
    uint32_t result = 0;
    {
        // The inner scope ends the wait object before the fields are filled and a box is opened.
        const LongWait wait(owner, ProgramTextString(u"Clearing the message counters..."));
        result = device.ClearMessageCounters();
        // Read whatever the clear gave, so after a refused clear the fields still show what the
        // counters hold.
        ReadCounters(device);
    }
    for (const DiagnosticsValue value : kCounters) {
        ShowIn(owner, value, kSources[Index(value)].row.editId);
    }
    if (result != 0) {
        ShowErrorMessageBox(ProgramTextString(u"Failed to clear message counters."), result, owner);
        // Leaves after the box for the failed clear, so missing counters do not bring up a second
        // one.
        return;
    }
    // A counter whose read after the clear got no answer stays empty: the box says why.
    if (!CountersRead()) {
        GetPromptSink().ShowBox(owner, CountersNotReadAfterClearText(), kMessageBoxIconWarning);
    }
}

bool DiagnosticsValues::CountersRead() const
{
    // Looks only at whether values are there, so it is false before the first read as well.
    return std::all_of(kCounters.begin(), kCounters.end(),
                       [&](DiagnosticsValue v) { return m_values[Index(v)].has_value(); });
}

QString DiagnosticsValues::CountersNotReadAfterClearText()
{
    return ProgramTextString(
        u"The instrument cleared its message counters, but they could not be read again.");
}

bool DiagnosticsValues::SetCacheTimeout(TWSystem::CDeviceComm& device, QWidget* owner,
                                        const std::function<bool(uint16_t)>& accept)
{
    const int editId = rows::kCacheTimeout.editId;
    // A reference into the record: each assignment to it below changes m_values at once. The copy
    // in kept preserves the value from before the entry.
    std::optional<uint32_t>& shown = (*this)[DiagnosticsValue::kCacheTimeout];
    const std::optional<uint32_t> kept = shown;
    uint16_t timeout = 0;
    // A refused entry returns before the record has been touched.
    if (!ReadUInt16Entry(FindControl<QLineEdit>(owner, editId), timeout)) {
        return false;
    }
    // Recorded before accept is called, so accept can already find the entry in the record.
    shown = timeout;
    if (accept && !accept(timeout)) {
        return false;
    }
    uint32_t result = 0;
    {
        const LongWait wait(owner, ProgramTextString(u"Writing the cache time-out..."));
        result = device.SetMeasurementCacheTimeout(timeout);
    }
    if (result == 0) {
        return true;
    }
    uint16_t held = 0;
    bool lineGone = false;
    // The getter is called directly here and not through the table, so a failed read-back is not
    // noted as a failed reading; held counts only when the result is 0.
    const uint32_t readBack = ReadBackAfterFailure(
        owner, result, [&] { return device.GetMeasurementCacheTimeout(held); }, lineGone);
    // If 5000 was sent, the write reported an error and the read-back gives 5000, the write did
    // arrive: no box is shown and the record already holds 5000.
    if (readBack == 0 && held == timeout) {
        return true;
    }
    // With 2000 kept and 5000 entered, a read-back of 2000 or of some third value shows what was
    // read; a failed read-back brings back the kept 2000, or an empty field if there was none.
    shown = readBack == 0 ? std::optional<uint32_t>(held) : kept;
    // The rejected entry is replaced in the edit before the box opens, so the field and the box
    // agree.
    ShowIn(owner, DiagnosticsValue::kCacheTimeout, editId);
    const QString now =
        readBack == 0
            ? QString::fromUtf16(ProgramText(u"The instrument's cache time-out is now %1 ms.")).arg(held)
            : ReadBackFailureText(
                  result, readBack,
                  u"The instrument refused the new cache time-out: it keeps its former one.",
                  u"The instrument's cache time-out could not be read back: whether it took the new one is "
                  u"unknown.");
    // The code is written as eight hexadecimal digits, so 26 appears as 0000001A.
    const QString text = QString::fromStdU16String(
        FormatTextOf(u"Failed to set cache time out. Error: %08X (%s)", result, GetErrorText(result)));
    GetPromptSink().ShowBox(owner, text + QStringLiteral("\n\n") + now, kMessageBoxIconError);
    if (lineGone) {
        TellLineLost();
    }
    return false;
}
