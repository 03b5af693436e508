#pragma once
// What the diagnostics dialogs share: the label and value rows of the health figures, the texts of the
// values (empty for a value whose read failed, so a failure never looks like a reading of 0) and the
// texts of the optical DO sensor cap's state.

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

// One value row: the value's edit, its label and the label's system text (0: the caller sets it).
struct DiagnosticsRow
{
    int editId;
    int labelId;
    uint32_t textId;
};

namespace diagnostics_rows {
inline constexpr DiagnosticsRow kAvailableBattery{1451, 2053, 10530};
inline constexpr DiagnosticsRow kUsedBattery{1452, 2054, 10531};
inline constexpr DiagnosticsRow kMaxLogs{1466, 2055, 10532};
inline constexpr DiagnosticsRow kAvailableMemory{1461, 2056, 10533};
inline constexpr DiagnosticsRow kUsedMemory{1462, 2057, 10534};
inline constexpr DiagnosticsRow kGoodMessages{1463, 2058, 10535};
inline constexpr DiagnosticsRow kBadMessages{1464, 2059, 10536};
inline constexpr DiagnosticsRow kExceptions{1465, 2060, 10537};
inline constexpr DiagnosticsRow kExternalVoltage{1453, 2062, 10538};
inline constexpr DiagnosticsRow kInternalVoltage{1454, 2063, 10539};
inline constexpr DiagnosticsRow kTotalMeasurements{1459, 2064, 10540};
inline constexpr DiagnosticsRow kBatteryMeasurements{1460, 2065, 10541};
inline constexpr DiagnosticsRow kCacheTimeout{2048, 2071, 10547};
} // namespace diagnostics_rows

inline constexpr int kDiagnosticsSettingsGroup = 2061;
inline constexpr uint32_t kDiagnosticsSettingsText = 10548;
inline constexpr int kDiagnosticsResetButton = 1223;
inline constexpr int kDiagnosticsSetButton = 1224;

// The system text of an id in the selected language.
QString SystemText(uint32_t id);

// Adds the row's label (with its system text, when it has one) and a read-only edit at (row, column)
// and (row, column + 1) of the grid; the edit is returned.
QLineEdit* AddDiagnosticsRow(QWidget* owner, QGridLayout* grid, int row, int column, const DiagnosticsRow& r);

// The health rows of a logger or sonde into the grid: battery, memory and max logs in the first pair of
// columns, the voltages and measurement counts in the second, then the message counters under the first
// and the Reset button (returned) beside them.
QPushButton* AddLoggerHealthRows(QWidget* owner, QGridLayout* grid);

// The settings group of a family dialog (its system text and id) and the group's grid.
struct DiagnosticsSettings
{
    QGroupBox* group;
    QGridLayout* grid;
};
DiagnosticsSettings NewDiagnosticsSettings(QWidget* owner);

// The cache time-out row, editable, at (row, 0) and (row, 1) of the grid and its Set button (returned) at
// (row, 2) with the alignment given.
QPushButton* AddCacheTimeoutRow(QWidget* owner, QGridLayout* grid, int row, Qt::Alignment setAlignment = {});

// The first failure of the reads made while it lives (a dialog's reading), so that the dialog tells
// once that values could not be read and why. ReadValue notes each failure. User-interface thread only.
class DiagnosticsReadFailures
{
public:
    DiagnosticsReadFailures();
    ~DiagnosticsReadFailures();
    DiagnosticsReadFailures(const DiagnosticsReadFailures&) = delete;
    DiagnosticsReadFailures& operator=(const DiagnosticsReadFailures&) = delete;

    // The first failing read's code; 0 when every read gave its value.
    uint32_t First() const { return m_first; }
    // Notes a read's result on the one that lives; nothing without one.
    static void Note(uint32_t result);

private:
    DiagnosticsReadFailures* const m_outer;
    uint32_t m_first = 0;
};

// The one box of a dialog's reading that left values empty, with the first failure; nothing for 0.
void TellUnreadDiagnostics(QWidget* owner, uint32_t firstFailure);

// A read's value when the read succeeded (result 0), else none. The value is taken by reference, so
// ReadValue(device.GetX(v), v) sees what the read put into v.
template <typename T> std::optional<T> ReadValue(uint32_t result, const T& value)
{
    DiagnosticsReadFailures::Note(result);
    return result == 0 ? std::optional<T>(value) : std::nullopt;
}

// "%u" of a whole number, "%g" with six digits of a float (the language's decimal sign); empty for none.
QString WholeNumberText(const std::optional<uint32_t>& value);
QString FloatNumberText(const std::optional<float>& value);
// "%1.4f"; empty for none.
QString FixedNumberText(const std::optional<float>& value);

// Shows the text in the owner's control of that id (an edit or a label); nothing without the control.
void SetFieldText(QWidget* owner, int id, const QString& text);
// Hides or shows the owner's controls of the ids.
void ShowControls(QWidget* owner, std::initializer_list<int> ids, bool show);

// The cap state as the user reads it: "Normal", a worn, expired or damaged cap with "Replace cap" on
// a second line, "Not detected", "Unknown" for any other state.
QString CapStatusText(uint32_t status);
