#pragma once
// The log set-up's specific conductivity page: the compensation methods as radio buttons, of which only
// the standard method can be chosen. The page hands nothing back to its host.

#include <QPixmap>
#include <QWidget>

class CLabel;
class QRadioButton;

class CDlgWizardSpConductivitySetup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 228;
    static constexpr int kPromptLabel = 1795;
    static constexpr int kStandardMethod = 1562;
    // The methods shown but not offered, top to bottom.
    static constexpr int kFreshWater = 1526;
    static constexpr int kSlightlySaline = 1561;
    static constexpr int kModeratelySaline = 1540;
    static constexpr int kHighlySaline = 1530;
    static constexpr int kOceanWater = 1545;
    static constexpr int kCustomizedCurve = 1500;
    static constexpr int kBackgroundBitmap = 251;

    explicit CDlgWizardSpConductivitySetup(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRadioButton* AddMethod(const char16_t* text, int id, bool offered);

    CLabel* m_prompt = nullptr;
    QPixmap m_background;
};
