#pragma once
// The diagnostics of the multi-sensor sonde (and of any instrument with one of its sensor kinds): the
// Modbus message counters, external voltage and measurement cache time-out, and one page per sensor
// kind (optical DO, conductivity, level, pH/ORP) behind four page buttons above the page area. A page
// reads its sensor the first time it is shown. Only Reset writes to the instrument.

#include "controls/CTWDialog.h"
#include "ui/setup/DiagnosticsValues.h"

#include <QMargins>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace TWSystem {
class CDeviceComm;
}

class CCtrlPage_DiagsCond;
class CCtrlPage_DiagsLevel;
class CCtrlPage_DiagsOlvar;
class CCtrlPage_DiagsPHORP;
class CTWBitmapButtonEx;

class CDlgPopUpDiagnostics : public CTWDialog
{
    Q_OBJECT

public:
    static constexpr uint32_t kAttachFailed = 0x80004005;
    // The page buttons, in page order.
    static constexpr int kPageButtons[4] = {2156, 2157, 2158, 2159};
    static constexpr int kGoodMessagesEdit = 2165;
    static constexpr int kBadMessagesEdit = 2166;
    static constexpr int kExceptionsEdit = 2167;
    static constexpr int kCacheTimeoutEdit = 2168;
    static constexpr int kExternalVoltageEdit = 2169;
    static constexpr int kResetButton = 2155;
    static constexpr uint32_t kBackgroundColor = 0xFFBBB0;
    enum Page
    {
        kOlvarPage,
        kConductivityPage,
        kLevelPage,
        kPhOrpPage
    };

    explicit CDlgPopUpDiagnostics(QWidget* parent = nullptr);
    ~CDlgPopUpDiagnostics() override;

    // Holds the first family view the device has; 0 when it is of a family the dialog knows, else
    // 0x80004005.
    uint32_t AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device);

    // Shows page 0 to 3 (reading it on its first showing, one box telling of values that could not be
    // read); nothing is shown for a page whose sensor the device lacks, or for another number.
    void ShowPage(int page);
    // The page shown, or -1.
    int CurrentPage() const;
    CCtrlPage_DiagsOlvar* OlvarPage() const { return m_olvar; }
    CCtrlPage_DiagsCond* ConductivityPage() const { return m_conductivity; }
    CCtrlPage_DiagsLevel* LevelPage() const { return m_level; }
    CCtrlPage_DiagsPHORP* PhOrpPage() const { return m_phOrp; }
    // The margins of the page area at a screen dpi: left, top, right, bottom.
    static QMargins PageMargins(int dpi);

protected:
    bool OnInitDialog() override;

private:
    void BuildFooter();
    void SetupTabButtons();
    void ReadCounters();
    void EnableButtonsByFamily();
    void OnResetCounters();
    void ShowCounters();
    // ShowPage without its box: the caller tells the page's failed reads.
    void ShowPageReading(int page);
    QWidget* PageWidget(int page) const;

    std::shared_ptr<TWSystem::CDeviceComm> m_view;
    DiagnosticsValues m_values;
    CCtrlPage_DiagsOlvar* m_olvar;
    CCtrlPage_DiagsCond* m_conductivity;
    CCtrlPage_DiagsLevel* m_level;
    CCtrlPage_DiagsPHORP* m_phOrp;
    std::array<CTWBitmapButtonEx*, 4> m_buttons{};
    QWidget* m_footer = nullptr;
    int m_firstPage = kLevelPage;
};
