// The Download command of the Logging panel: the options and transfer dialogs bring the log into a
// private temporary file, which is filed (DownloadFiling) as soon as the transfer is whole, before the
// user is told that it completed: an end of the program at that box loses nothing.

#include "ui/logging/CDlgMainLogging.h"

#include "controls/CListCtrlEx.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/logging/CDlgPopupDownloadOptions.h"
#include "ui/logging/DownloadFiling.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr uint32_t kStoppedWhileActiveText = 919;
constexpr uint32_t kNotDownloadedText = 90;
constexpr uint32_t kViewNowText = 91;

int Ask(QWidget* owner, uint32_t textId)
{
    return GetPromptSink().ShowBox(owner, MessageText(textId), kMessageBoxYesNo | kMessageBoxIconQuestion);
}

bool IsActive(uint32_t state)
{
    return state == 12 || state == 13;
}

void RemoveFile(const QString& path)
{
    if (!path.isEmpty()) {
        std::error_code error;
        std::filesystem::remove(path.toStdString(), error);
    }
}

} // namespace

int CDlgMainLogging::DownloadSelectedLog()
{
    const TWDirectoryRecord_s* selected = SelectedRecord();
    if (!selected) {
        return 0;
    }
    const TWDirectoryRecord_s record = *selected;
    if (!IsActive(record.status)) {
        for (const TWDirectoryRecord_s& other : m_directory) {
            if (IsActive(other.status) && Ask(this, kStoppedWhileActiveText) != kMessageBoxIdYes) {
                return 0;
            }
        }
    }
    DownloadFiling filing(m_vesk, m_settings, this);
    bool filingFailed = false;
    {
        CDlgPopupDownloadOptions options(m_vesk, m_settings, record.fileNumber, record, this);
        options.SetFiler([&](const QString& downloadPath) {
            if (filing.File(downloadPath)) {
                return true;
            }
            GetPromptSink().ShowBox(this, MessageText(kNotDownloadedText), kMessageBoxIconError);
            filingFailed = true;
            return false;
        });
        const int answer = options.exec();
        if (answer != QDialog::Accepted) {
            RemoveFile(options.GetTempFilePath());
            return filingFailed ? 0 : 1;
        }
    }
    if (Ask(this, kViewNowText) == kMessageBoxIdYes) {
        if (!DamagedSiteDatabaseText().IsEmpty()) {
            // My Data shows what the site database files: while it is kept damaged, the log is not there.
            GetPromptSink().ShowBox(
                this,
                QString::fromStdU16String(FormatTextOf(
                    ProgramText(u"My Data cannot show the log while the site database is damaged. The log "
                                u"is filed as \"%s\"."),
                    ToWideString(filing.FiledPath()))),
                kMessageBoxIconInformation);
        } else if (IMainView* view = GetMainView()) {
            view->ShowItemInMyData(filing.SiteName(), filing.FileName());
        }
    }
    List().setFocus();
    return 1;
}
