#include "ui/home/GraphTitle.h"

#include "texts/Texts.h"

#include <array>
#include <vector>

namespace {

// Letters between a "%" and the next one go upper case so that tokens match in any case: the signs
// pair up from the start ("%%x%" is an empty pair, then text), and a last lone sign changes nothing.
QString UpperCaseTokens(const QString& title)
{
    QString text = title;
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            continue;
        }
        if (open < 0) {
            open = i;
            continue;
        }
        for (qsizetype j = open + 1; j < i; ++j) {
            text[j] = text[j].toUpper();
        }
        open = -1;
    }
    return text;
}

// Every built-in spelling of each token (English first), by the text ids 787 to 793.
const std::array<std::vector<QString>, 7>& TokenSpellings()
{
    static const std::array<std::vector<QString>, 7> spellings = [] {
        std::array<std::vector<QString>, 7> all;
        for (uint32_t i = 0; i < all.size(); ++i) {
            for (const std::u16string& spelling : BuiltInTitleTokenSpellings(787 + i)) {
                all[i].push_back(QString::fromStdU16String(spelling).toUpper());
            }
        }
        return all;
    }();
    return spellings;
}

} // namespace

QString ExpandGraphTitle(const QString& title, const GraphTitleValues& values)
{
    QString text = UpperCaseTokens(title);
    // In the order of the text ids 787 to 793.
    const std::array<const QString*, 7> tokenValues = {&values.siteName,       &values.logName,
                                                       &values.createDate,     &values.createDateTime,
                                                       &values.logType,        &values.serialNumber,
                                                       &values.deviceType};
    const auto& spellings = TokenSpellings();
    for (size_t i = 0; i < tokenValues.size(); ++i) {
        for (const QString& token : spellings[i]) {
            text.replace(token, *tokenValues[i]);
        }
    }
    return text;
}

QString GraphTitleSerialNumber(uint32_t serialNumber)
{
    return QString::asprintf("%06u", serialNumber > 999999 ? 0u : serialNumber);
}
