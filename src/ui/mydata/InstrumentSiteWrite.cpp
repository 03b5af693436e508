#include "ui/mydata/InstrumentSiteWrite.h"

#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"
#include "sitedb/CLocation.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/ReadBackAfterFailure.h"

namespace {

constexpr uint32_t kSiteWriteFailedText = 381; // "Unable to set site name."
constexpr int kStoredNameLength = 32;

// The failure's box; true when the line is lost.
bool ReportSiteWriteFailure(QWidget* owner, CMVesk& vesk, const CLocation& wanted, uint32_t code, bool& took)
{
    CLocation held;
    bool lineGone = false;
    const uint32_t readBack = ReadBackAfterFailure(
        owner, vesk, code, [&] { return vesk.ReadSiteFromInstrument(held); }, lineGone);
    took = readBack == 0 && ToQString(held.name) == ToQString(wanted.name).left(kStoredNameLength) &&
           held.latitude == wanted.latitude && held.longitude == wanted.longitude &&
           held.elevation == wanted.elevation;
    if (took) {
        return false;
    }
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
    if (lineGone) {
        TellLineLost();
    }
    return lineGone;
}

} // namespace

bool WriteSiteToInstrument(QWidget* owner, CMVesk& vesk, const CLocation& site)
{
    InstrumentSequence sequence(owner, vesk, ProgramTextString(u"Writing the site to the instrument..."));
    const uint32_t result = vesk.WriteSiteInfo(site.name, site.latitude, site.longitude, site.elevation);
    if (result == 0) {
        return true;
    }
    bool took = false;
    if (ReportSiteWriteFailure(owner, vesk, site, result, took)) {
        sequence.LineLost();
    }
    return took;
}
