#pragma once
// Last page of the level set-up wizard: the specific gravity that turns the measured pressure into a water
// height: fresh, brackish or sea water, a custom value, or one derived from a fixed or a measured water
// density and the site's gravitational factor. Entering reads the instrument's setting; leaving checks
// the value and stores the choice into the level record.

#include <QPixmap>
#include <QWidget>

#include <cstdint>

class CLevelConfigurationData_s;
class CMVesk;
class QAbstractButton;
class QLineEdit;

class CDlgWizardLevelSetupConversionType : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 202;
    static constexpr int kPromptLabel = 1786;
    static constexpr int kGravityEdit = 1427;
    static constexpr int kGravityLabel = 2120;
    static constexpr int kDescriptionLabel = 1795;
    static constexpr int kInformationIcon = 1808;
    static constexpr int kFixedDensityConfigure = 1127;
    static constexpr int kDynamicDensityConfigure = 1128;
    static constexpr int kBackgroundBitmap = 246;
    static constexpr int kInformationBitmap = 442;
    static constexpr uint32_t kRangeText = 194;
    static constexpr uint16_t kCustomGravityChoice = 4;
    static constexpr uint16_t kFixedDensityChoice = 5;
    static constexpr uint16_t kDynamicDensityChoice = 6;
    static constexpr uint16_t kDynamicFactorSonde = 5;
    static constexpr uint16_t kMultiSensorSonde = 18;
    static constexpr uint16_t kDynamicModeRegister = 47003;

    // The six choices in order: their radio, radio text and description.
    struct Choice
    {
        uint16_t choice;
        int radioId;
        uint32_t textId;
        uint32_t descriptionId;
    };
    static constexpr Choice kChoices[] = {{1, 1525, 1123, 646}, {2, 1494, 1124, 647},  {3, 1550, 1125, 648},
                                          {4, 1536, 1126, 649}, {5, 1529, 1357, 1321}, {6, 1514, 1358, 1323}};

    explicit CDlgWizardLevelSetupConversionType(CMVesk& vesk, QWidget* parent = nullptr);

    // The record the page edits (not owned); the edit shows its specific gravity.
    void SetConfigData(CLevelConfigurationData_s* config);
    // 0 reads the instrument's setting into the record and the page; 1 stores the choice and its value
    // into the record, false (after the range box) keeps the user on the page.
    bool UpdatePage(int leaving);
    // The wizard could not read the instrument's specific gravity: unless the page's own read gets it,
    // no gravity is shown or chosen for the user, and Finish takes only a typed one.
    void SetGravityUnread() { m_gravityUnread = true; }
    // The facade's text of a specific gravity that could not be read.
    static constexpr uint32_t kGravityNotReadText = 405;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SelectChoice(uint16_t choice);
    // The choice of the first checked radio; 4 (custom) when none is.
    uint16_t CheckedChoice() const;
    void OnConfigure();
    bool RefuseOutsideRange(float low, float high);
    void ShowGravity(float value);
    void SetEditWritable(bool writable);
    // The multi-sensor sonde's dynamic density mode (0: off); the channel's result.
    uint32_t ReadDynamicMode(uint16_t& mode) const;

    CMVesk& m_vesk;
    uint16_t m_deviceType = 0;
    CLevelConfigurationData_s* m_config = nullptr;
    QLineEdit* m_edit = nullptr;
    QAbstractButton* m_fixedConfigure = nullptr;
    QAbstractButton* m_dynamicConfigure = nullptr;
    QPixmap m_background;
    bool m_initialised = false;
    bool m_gravityUnread = false;
};
