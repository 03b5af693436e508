#pragma once
// The Home view settings: which parameters the Home views show and in which order (a list with check
// marks and Up and Down buttons), the poll rate (1 to 30 seconds) and the size of the readings cache
// (100 to 5000 records). The list and the two edits are the working state; OK checks the numbers,
// stores the three values and tells the Home panel. User-interface thread only.

#include <QDialog>

#include <cstdint>

class CListCtrlEx;
class ISettings;
class QLineEdit;
class QPushButton;

class CDlgPopupSettingsRealTimePreferences : public QDialog
{
    Q_OBJECT

public:
    // Control ids.
    static constexpr int kPollRateEdit = 1387;
    static constexpr int kPollRateSpinner = 1591;
    static constexpr int kCacheSizeEdit = 1399;
    static constexpr int kCacheSizeSpinner = 1581;
    static constexpr int kParameterList = 1466;
    static constexpr int kUpButton = 1216;
    static constexpr int kDownButton = 1146;

    explicit CDlgPopupSettingsRealTimePreferences(ISettings& settings, QWidget* parent = nullptr);

    // OK: checks the poll rate and cache size, stores the list and both numbers, tells the Home panel
    // and closes; a refused number keeps the dialog open with nothing stored.
    void OnOK();
    void OnUp();
    void OnDown();

private:
    void BuildControls();
    void InitControls();
    void LoadControlTexts();
    void LoadSettings();
    void FitListToNames();
    void UpdateMoveButtons();
    void SwapListItems(int first, int second);
    void SelectRow(int row);
    bool ValidateSettings(uint32_t& pollRate, uint32_t& cacheSize);
    // The value that the edit's whole text writes, when it is a whole number within the range; else
    // the refusal has been shown and the edit has the focus.
    bool ReadNumber(QLineEdit* edit, int lower, int upper, uint32_t& value);
    void SaveSettings(uint32_t pollRate, uint32_t cacheSize);

    ISettings& m_settings;
    CListCtrlEx* m_list;
    QLineEdit* m_pollRate;
    QLineEdit* m_cacheSize;
    QPushButton* m_up;
    QPushButton* m_down;
};
