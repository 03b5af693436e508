/*
 * Brings one ".vml" log into the working folder. ImportOpenedFile checks the path, reads the site
 * name out of the log, has CopyIntoPlace put the file into "Site Data" unless it already lies
 * there, then files it under the site and stores it as the selected node. The steps run in this
 * order so that a log that cannot be read or copied is not added to the site list. The outcome
 * goes back as a result code and through the shared StartupState.
 */
#include "app/CVelmoraDoc.h"

#include "app/LogFileSite.h"
#include "controls/WidgetTexts.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Paths.h"
#include "foundation/TextFormat.h"
#include "platform/StagedFile.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/CLocationLogFile.h"
#include "sitedb/MessageTexts.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr uint32_t kUnableToOpenFile = 745;
constexpr uint32_t kOverwriteQuestion = 746;
constexpr uint32_t kUnableToImport = 758;
constexpr uint32_t kGeneralFailure = 0x80004005u;
constexpr uint32_t kDocErrorStyle = 0x10;
constexpr uint32_t kYesNoQuestionStyle = 0x24;
constexpr int kAnswerYes = 6;
constexpr char16_t kVmlExtension[] = u".vml";

std::filesystem::path ToPath(const CWideString& text)
{
    return std::filesystem::path(text.ToUtf8());
}

// The folder of a path, made canonical so two spellings of one folder compare equal.
std::filesystem::path CanonicalFolder(const std::filesystem::path& folder)
{
    // On an error weakly_canonical returns an empty path, and the folder is then compared as it
    // was given.
    std::error_code ignored;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ignored);
    return canonical.empty() ? folder : canonical;
}

} // namespace

CVelmoraDoc::CVelmoraDoc(ISettings& settings, ILocationMaster& sites, StartupState& state)
    : m_settings(settings), m_sites(sites), m_state(state)
{
}

uint32_t CVelmoraDoc::ImportOpenedFile(const CWideString& path)
{
    const CWideString trimmed = ToWideString(ToQString(path).trimmed());
    // This is a view into trimmed, which must stay alive and unchanged as long as text is used.
    const std::u16string_view text = trimmed.View();
    if (text.empty()) {
        return kServiceInvalidInput;
    }
    if (!FileExists(trimmed) && !FolderExists(trimmed)) {
        return kServiceDesktopFileMissing;
    }
    if (!ToQString(trimmed).endsWith(QString::fromUtf16(kVmlExtension), Qt::CaseInsensitive)) {
        return kServiceInvalidInput;
    }
    // Set before the log is read, so an unreadable log or a failed copy also leaves the start-up
    // in imported mode; the rejections above do not touch it.
    m_state.startupMode = kStartupModeImported;

    CWideString siteName;
    if (const uint32_t result = ReadLogFileSiteName(trimmed, siteName); result != 0) {
        ShowMessageBox(CWideString(FormatTextOf(LoadMessageText(kUnableToOpenFile).View(), trimmed)) + u"\n" +
                           UnreadableLogReason(result),
                       kDocErrorStyle);
        return result;
    }

    // "/home/a/x.vml" gives "x.vml"; a path without a slash is used whole.
    const size_t slash = text.rfind(u'/');
    const CWideString fileName(slash == std::u16string_view::npos ? text : text.substr(slash + 1));

    CWideString workingFolder;
    if (m_settings.GetWorkingDirectory(workingFolder) != 0) {
        return kGeneralFailure;
    }
    const std::filesystem::path siteData = ToPath(workingFolder) / "Site Data";
    const std::filesystem::path given = ToPath(trimmed);
    const CWideString destination = CombinePath(CWideString::FromUtf8(siteData.string()), fileName);

    CWideString filedSite = siteName;
    // A log opened from "Site Data" itself is only filed; there is nothing to copy.
    if (CanonicalFolder(given.parent_path()) != CanonicalFolder(siteData)) {
        bool copy = true;
        const bool exists = FileExists(destination);
        if (exists) {
            copy = MessageBoxFormat(kYesNoQuestionStyle, kOverwriteQuestion, fileName) == kAnswerYes;
            if (!copy) {
                // The kept file goes under the site its own header names.
                CWideString keptSite;
                // If the kept file cannot be read either, the site of the opened log stands.
                if (ReadLogFileSiteName(destination, keptSite) == 0) {
                    filedSite = keptSite;
                }
            }
        }
        // With an existing destination this copy is reached only after a Yes, so exists can serve
        // as the permission to replace.
        if (copy && !CopyIntoPlace(trimmed, destination, exists)) {
            MessageBoxFormat(kDocErrorStyle, kUnableToImport, fileName);
            return kServiceCopyFileFailed;
        }
    }

    CLocationLogFile reference;
    reference.fileName = fileName;
    m_sites.AddLogFileToSite(filedSite, reference, 1);
    // A log without a site name is filed with an empty name but selected under "Default Site".
    const CWideString selectedSite = filedSite.View().empty() ? CWideString(u"Default Site") : filedSite;
    if (m_settings.SetSelectedNode(selectedSite, fileName, kTreeNodeLogFile) >= 0) {
        m_state.importedFileSelected = true;
    }
    return 0;
}

bool CVelmoraDoc::CopyIntoPlace(const CWideString& source, const CWideString& destination, bool replace)
{
    std::error_code error;
    return platform::CopyFileAtomically(
        ToPath(source), ToPath(destination),
        replace ? platform::ExistingTarget::Replace : platform::ExistingTarget::Keep, error);
}
