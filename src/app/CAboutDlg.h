#pragma once
// The About box: title and version, the notice, the picture and the system information of this
// machine (service pack of the program, operating system, memory, free space of the working folder).
#include "foundation/CWideString.h"

#include <QDialog>
#include <cstdint>
#include <optional>

class ISettings;

inline constexpr int kAboutVersionLabel = 2008;
inline constexpr int kAboutSystemInfoLabel = 1972;
inline constexpr int kAboutSystemInfoTitle = 1973;
inline constexpr int kAboutNoticeLabel = 1661;
inline constexpr int kAboutPicture = 1813;
inline constexpr int kAboutCloseButton = 1138;

// What the system information block shows. Anything that cannot be read stays empty or 0.
struct SystemFacts
{
    CWideString osProductName = u"";
    CWideString osVersionText = u"";
    uint64_t totalMemoryKb = 0;
    uint64_t freeDiskKb = 0;
    std::optional<uint32_t> servicePack;
};

// The block of message text 348 (with the service-pack line of text 347 in front when there is one);
// an operating-system text that could not be read shows as one blank.
CWideString FormatSystemInformation(const SystemFacts& facts);

// The facts of this machine: the distribution's name, the kernel release, the physical memory and the
// free space of the folder's file system.
SystemFacts ReadSystemFacts(ISettings& settings);

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    CAboutDlg(const SystemFacts& facts, QWidget* parent = nullptr);
};
