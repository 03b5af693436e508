#pragma once
// The default graph template ("Templates/Default Graph Settings.vmgt" of the working folder) and the
// per-parameter display, digits and colour records of the settings. The trace colour of a parameter
// lives in both places; loading and saving the template keep the two in step. User-interface thread.

#include "foundation/CWideString.h"
#include "sitedb/CGraphProperties.h"
#include "sitedb/CGraphStackProperties.h"

#include <cstdint>

inline constexpr char16_t kDefaultGraphTemplateName[] = u"Default Graph Settings.vmgt";

// Non-zero when the file was loaded, 0 when the built-in default graphs were built instead. Either way
// the channels of graph 0 take the stored colour of their parameter.
int LoadDefaultGraphTemplate(CGraphStackProperties* stack);
// The save result (1 saved). After a save the colours of graph 0 go into the colour records.
int SaveDefaultGraphTemplate(CGraphStackProperties stack);
// 1 when the graph equals the template's graph at that index in every field and channel, 0 otherwise.
int IsDefaultGraphSettings(CGraphProperties* graph, int index);

// Start-up: every catalogue parameter gets a record of each kind (existing records keep their values
// and order; the missing ones are appended with the defaults).
void BuildParameterDisplaySettings();
void BuildParameterDigitSettings();
void BuildParameterColorSettings();

// 1 when the parameter has a digits record (its digits out); *digits is 3 otherwise.
int GetParameterDisplayDigits(uint16_t parameterId, uint16_t* digits);
// 1 and "%.<digits>f"; 0 (format unchanged) when the parameter has no digits record.
int GetParameterNumberFormat(uint16_t parameterId, CWideString& format);
// 1 and the value formatted with the parameter's digits; 0 (text unchanged) without a digits record.
int FormatParameterValue(uint16_t parameterId, float value, CWideString& text);

// The default trace colour of a catalogue parameter (COLORREF).
uint32_t DefaultParameterColour(uint16_t parameterId);
