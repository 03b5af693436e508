/*
 * Prepares what a log's graph needs: the list of parameters to plot, the graph settings kept in a
 * file beside the log, and a key for the log's dialog. Loading tries the log's own settings file
 * first and falls back to the default template. A graph without a title is then fitted to the log,
 * which needs the parameter list built from the log's column headers.
 */
#include "ui/mydata/LogGraphSettings.h"

#include "services/CMVeskSecondaryServices.h"
#include "services/GraphTemplate.h"
#include "sitedb/MessageTexts.h"

#include <algorithm>
#include <filesystem>

namespace {

std::filesystem::path FilePath(const CWideString& path)
{
    return std::filesystem::path(path.ToUtf8());
}

// Loads straight into the caller's settings, so they may be partly filled even when the answer is
// false; the caller has to clear them then.
bool IsUsableLogGraphFile(const CWideString& logPath, CGraphStackProperties& settings)
{
    ISettings* store = GetSettingsInterface();
    if (!store || logPath.IsEmpty()) {
        return false;
    }
    if (store->LoadObjectFromFile(FilePath(GraphSettingsPathOfLog(logPath)), settings) != 1) {
        return false;
    }
    const CGraphProperties* graph = settings.GetGraphAt(0);
    // A file without a graph, or whose first graph has another version, counts as unusable.
    return graph && graph->version == 1;
}

// The text between the last folder separator and the last dot.
CWideString LogFileTitle(const CWideString& logPath)
{
    const std::u16string_view path = logPath.View();
    const size_t slash = path.find_last_of(u"/\\");
    const size_t start = slash == std::u16string_view::npos ? 0 : slash + 1;
    size_t dot = path.rfind(u'.');
    // A dot in a folder name is not the extension: "Data.1/Well" gives "Well", and "Data/Well
    // 3.vml" gives "Well 3".
    if (dot == std::u16string_view::npos || dot < start) {
        dot = path.size();
    }
    return CWideString(path.substr(start, dot - start));
}

bool IsPlotted(uint16_t parameterId, const std::vector<CSensorPortParameter_s>& parameters)
{
    return std::any_of(parameters.begin(), parameters.end(), [parameterId](const CSensorPortParameter_s& p) {
        return p.parameterId == parameterId;
    });
}

// Removes the one occurrence of part; false (text unchanged) when it occurs never or more than once.
bool RemoveSingleOccurrence(QString& text, const QString& part)
{
    // Letter case is ignored. An empty part is refused, as there is nothing definite to remove.
    if (part.isEmpty() || text.count(part, Qt::CaseInsensitive) != 1) {
        return false;
    }
    text.remove(text.indexOf(part, 0, Qt::CaseInsensitive), part.size());
    return true;
}

} // namespace

// Lists the log's columns that can be plotted. The calculated depth is left out, so a place in the
// list need not equal the column number; columnMap leads back to it. With that depth in column 1
// of three, the map is 0, 2.
LogGraphParameters BuildLogGraphParameters(const CTarnixLogFileColumnHeaderRecord& headers)
{
    LogGraphParameters list;
    for (size_t column = 0; column < headers.GetCount(); ++column) {
        const LogChannelHeader& header = headers[column];
        uint16_t parameterId = header.parameterId;
        // Calculated barometric pressure is listed under the ordinary barometric parameter, which
        // also decides its name.
        if (parameterId == kBaroCalcPressureParameterId) {
            parameterId = kBarometricPressureParameterId;
        }
        if (parameterId == kBaroCalcDepthParameterId) {
            continue;
        }
        CSensorPortParameter_s record;
        record.sensorTypeId = header.sensorTypeId;
        record.parameterId = parameterId;
        record.unitId = header.unitId;
        record.parameterName = ParameterIdToText(parameterId);
        // Both lists grow together, so the same index fits both.
        list.parameters.push_back(record);
        list.columnMap.push_back(static_cast<int>(column));
    }
    return list;
}

CWideString GraphSettingsPathOfLog(const CWideString& logPath)
{
    // Added after the full name: "Well.vml" has its settings in "Well.vml.graph".
    return logPath + u".graph";
}

void LoadLogGraphSettings(const CWideString& logPath, const std::vector<CSensorPortParameter_s>& parameters,
                          CGraphStackProperties& settings)
{
    settings.RemoveAllGraphs();
    if (!IsUsableLogGraphFile(logPath, settings)) {
        // Clears what a rejected file may have left before the template is loaded.
        settings.RemoveAllGraphs();
        LoadDefaultGraphTemplate(&settings);
    }
    CGraphProperties* graph = settings.GetGraphAt(0);
    // A graph that has a title is taken as it is, channels included. Just an untitled one gets the
    // log's name and loses its unplotted channels.
    if (!graph || !graph->title.IsEmpty()) {
        return;
    }
    graph->title = LogFileTitle(logPath);
    auto& channels = graph->channels;
    // remove_if moves the kept channels to the front in their order, and erase cuts off the rest.
    channels.erase(
        std::remove_if(channels.begin(), channels.end(),
                       [&](const auto& channel) { return !IsPlotted(channel->parameterId, parameters); }),
        channels.end());
}

int SaveLogGraphSettings(const CWideString& logPath, CGraphStackProperties& settings)
{
    ISettings* store = GetSettingsInterface();
    if (logPath.IsEmpty() || !store) {
        return 0;
    }
    // Any result of the store other than 1 is reported as 0, as are an empty path and missing
    // settings.
    return store->SaveObjectToFile(FilePath(GraphSettingsPathOfLog(logPath)), settings) == 1 ? 1 : 0;
}

// Shortens the path to the part that tells logs apart: with the folder "C:/Site Data", "C:/Site
// Data/A/Well.vml" becomes "/A/Well". The key is empty when the folder or ".vml" does not occur
// exactly once, as for a log stored elsewhere.
QString GraphDialogLogKey(const QString& logPath, const QString& siteDataFolder)
{
    QString key = logPath;
    if (!RemoveSingleOccurrence(key, siteDataFolder) ||
        !RemoveSingleOccurrence(key, QStringLiteral(".vml"))) {
        return QString();
    }
    return key;
}
