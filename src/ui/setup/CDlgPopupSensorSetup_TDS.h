#pragma once
// The TDS factor page: shows and edits the factor that turns specific conductivity into total dissolved
// solids. With a log configuration set it edits that configuration's factor; else the instrument's.

#include <QPixmap>
#include <QWidget>

class CMVesk;
class QLineEdit;
class CLogConfigurationData_s;

class CDlgPopupSensorSetup_TDS : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 178;
    static constexpr int kPromptLabel = 1458;
    static constexpr int kFactorEdit = 1348;
    static constexpr int kInformationIcon = 1808;
    static constexpr int kExplanationLabel = 1459;
    static constexpr int kBackgroundBitmap = 251;
    static constexpr int kInformationImage = 442;
    static constexpr uint32_t kRangeText = 1331;
    static constexpr float kDefaultFactor = 0.65f;
    static constexpr float kLowestFactor = 0.001f;
    static constexpr float kHighestFactor = 10.0f;

    explicit CDlgPopupSensorSetup_TDS(CMVesk& vesk, QWidget* parent = nullptr);

    // The configuration whose TDS factor the page edits (not owned; null for the instrument only).
    void SetConfigData(CLogConfigurationData_s* config) { m_config = config; }
    // Reads the instrument's factor into the edit and the configuration; a factor outside the range
    // (0: never set) gives the default. A failed read is told in a box; it leaves the edit empty until
    // the user types a factor, and the configuration's factor is not shown for it.
    void ReadTdsFactor();
    // 0: fills the page. 1: reads and checks it; false (after the range box) keeps the user on the page,
    // as an empty edit does.
    bool UpdatePage(int leaving);
    // Writes the edit's factor to the instrument; the facade's result. A failure is told in one box with
    // the factor read back, or none when the instrument holds the factor written.
    uint32_t WriteTdsFactor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowFactor();
    // The box of a failed write; true when the line is found lost.
    bool ReportWriteFailure(float written, uint32_t code);
    bool ReadFactorFromEdit(float& factor) const;

    CMVesk& m_vesk;
    QLineEdit* m_edit = nullptr;
    QPixmap m_background;
    CLogConfigurationData_s* m_config = nullptr;
    float m_factor = kDefaultFactor;
    // False after a failed read until the user's factor has passed the check.
    bool m_factorKnown = true;
};
