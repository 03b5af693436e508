/*
 * Sends the site and, when the write reports a failure, reads it back to learn what the instrument
 * really holds. The comparison with the wanted site decides whether the user is told anything. The
 * lost line is passed up to the caller separately from the failed write.
 */
#include "ui/mydata/InstrumentSiteWrite.h"

#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "sitedb/CLocation.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/ReadBackAfterFailure.h"

namespace {

constexpr uint32_t kSiteWriteFailedText = 381;
constexpr int kStoredNameLength = 32;

// After a failed write: its box, with the site read back; true when the line is lost.
bool ReportSiteWriteFailure(QWidget* owner, CMVesk& vesk, const CLocation& wanted, uint32_t code)
{
    CLocation held;
    bool lineGone = false;
    const uint32_t readBack = ReadBackAfterFailure(
        owner, vesk, code, [&] { return vesk.ReadSiteFromInstrument(held); }, lineGone);
    // The name is compared by its first 32 characters, so a wanted name of 40 matches when the
    // held one equals its start. The coordinates must be exactly equal.
    if (readBack == 0 && ToQString(held.name) == ToQString(wanted.name).left(kStoredNameLength) &&
        held.latitude == wanted.latitude && held.longitude == wanted.longitude &&
        held.elevation == wanted.elevation) {
        return false;
    }
    // Six significant digits, for display: 51.1234567 is shown as 51.1235, so a difference that
    // failed the comparison may not be visible in the box.
    const auto number = [](double value) { return QString::number(value, 'g', 6); };
    const QString now =
        readBack == 0
            ? QString::fromUtf16(
                  ProgramText(u"The instrument's site is now \"%1\" at latitude %2, longitude %3 "
                              u"and elevation %4 m."))
                  .arg(ToQString(held.name), number(held.latitude), number(held.longitude),
                       number(held.elevation))
            : ReadBackFailureText(readBack,
                                  u"The instrument's site could not be read back: whether it took the "
                                  u"new site is unknown.");
    GetPromptSink().ShowBox(
        owner, ErrorMessageBoxText(MessageText(kSiteWriteFailedText), code) + QStringLiteral("\n\n") + now,
        kMessageBoxIconError);
    // Told after the box, so the user has read about the failed write first.
    if (lineGone) {
        TellLineLost();
    }
    return lineGone;
}

} // namespace

bool WriteSiteToInstrument(QWidget* owner, CMVesk& vesk, const CLocation& site)
{
    // Lives until the function returns, so the read-back after a failure belongs to the same wait.
    InstrumentSequence sequence(owner, vesk, ProgramTextString(u"Writing the site to the instrument..."));
    const uint32_t result = vesk.WriteSiteInfo(site.name, site.latitude, site.longitude, site.elevation);
    if (result != 0 && ReportSiteWriteFailure(owner, vesk, site, result)) {
        sequence.LineLost();
        return true;
    }
    // Also returned when the write failed but the line still stands: false does not mean that the
    // site was written.
    return false;
}
