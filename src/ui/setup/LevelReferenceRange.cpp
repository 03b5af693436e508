/*
 * Checks a level reference against one symmetric limit and builds the refusal text from that same
 * limit, so the range shown follows the constant when it changes.
 */
#include "ui/setup/LevelReferenceRange.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/CWideString.h"
#include "foundation/TextFormat.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"

#include <QLineEdit>

namespace {
constexpr const char16_t* kOutsideRangeText = u"Please enter a value within %s.";
}

bool IsLevelReferenceInRange(float value)
{
    // Both ends count as in range. NaN fails both comparisons, so it is refused like a value that
    // is too large.
    return value >= -kHighestLevelReference && value <= kHighestLevelReference;
}

bool AcceptLevelReference(QLineEdit* entry, float value, uint16_t unit)
{
    if (IsLevelReferenceInRange(value)) {
        return true;
    }
    const std::u16string range =
        FormatTextOf(u"%g … %g %s", -static_cast<double>(kHighestLevelReference),
                     static_cast<double>(kHighestLevelReference), UnitIdToText(unit).GetBuffer());
    GetPromptSink().ShowBox(entry->window(),
                            ToQString(CWideString(FormatTextOf(ProgramText(kOutsideRangeText), range))),
                            kMessageBoxOk | kMessageBoxIconWarning);
    entry->setFocus();
    entry->selectAll();
    return false;
}
