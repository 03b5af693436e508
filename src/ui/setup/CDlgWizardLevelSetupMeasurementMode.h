#pragma once
// First page of the level set-up wizard: which of the six level outputs the instrument logs (ground water
// or surface water; sensor, casing, gauge or datum reference), with a description and a diagram of the
// chosen one. The log set-up wizard's measurement page carries the same controls and shares the static
// text loading and selection reading.

#include <QPixmap>
#include <QWidget>

#include <cstdint>

class CImageExt;
class CLabel;
class CLevelConfigurationData_s;

class CDlgWizardLevelSetupMeasurementMode : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 204;
    static constexpr int kQuestionLabel = 1786;
    static constexpr int kGroundWaterLabel = 1784;
    static constexpr int kSurfaceWaterLabel = 1785;
    static constexpr int kDescriptionLabel = 1795;
    static constexpr int kCaptionLabel = 1796;
    static constexpr int kInformationIcon = 1808;
    static constexpr int kDiagram = 1876;
    static constexpr int kBackgroundBitmap = 245;
    static constexpr int kNoModeBitmap = 461;
    static constexpr int kInformationBitmap = 442;

    // The output modes 3 to 8 in order and the radio of each.
    struct ModeRadio
    {
        uint16_t mode;
        int radioId;
    };
    static constexpr ModeRadio kModeRadios[] = {{3, 1506}, {4, 1531}, {5, 1532},
                                                {6, 1566}, {7, 1565}, {8, 1567}};

    explicit CDlgWizardLevelSetupMeasurementMode(QWidget* parent = nullptr);

    // The record the page edits (not owned).
    void SetConfigData(CLevelConfigurationData_s* config) { m_config = config; }
    // 0 fills the page from the record; 1 stores the chosen output mode and its level parameter.
    bool UpdatePage(int leaving);

    // The captions of the question, the two group labels and the six radios of a page with these ids.
    static void LoadControlTexts(QWidget* page);
    // The output mode of the first checked radio of the page in the order 3 to 8; 0 when none is.
    static uint16_t GetSelectedMode(const QWidget* page);
    // Checks the radio of the mode and clears the others, then shows the mode's description and diagram.
    static void SelectMode(QWidget* page, uint16_t mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CLevelConfigurationData_s* m_config = nullptr;
    QPixmap m_background;
};
