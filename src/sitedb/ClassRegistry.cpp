/*
 * Holds one constant table of class records and answers lookups by class name. A row ties a name
 * to its schema number, a flag and a pointer to a Create instantiation, which is how code that
 * holds only a name can build an object. FindRuntimeClass walks the table, and RuntimeClassNamed
 * adds the rule that the name has to be there. The table is never changed after it is built and
 * lives as long as the program, so the pointers, references and spans handed out stay valid.
 */
#include "sitedb/ClassRegistry.h"

#include "sitedb/CCalibration.h"
#include "sitedb/CConnectionHeader.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/CDataLog.h"
#include "sitedb/CDataLogConfiguration.h"
#include "sitedb/CGraphChannelProperties.h"
#include "sitedb/CGraphProperties.h"
#include "sitedb/CGraphStackProperties.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/CLocation.h"
#include "sitedb/CLocationConnectionSettings.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/CLocationLogFile.h"
#include "sitedb/CLocationNote.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/CLogConfigurationParameter.h"
#include "sitedb/CLogNotes.h"
#include "sitedb/CLogType.h"
#include "sitedb/CPersistSiteCoordinateUnit.h"
#include "sitedb/CPersistWizard.h"
#include "sitedb/CPersistWizard2.h"
#include "sitedb/CRealTimeGraphProperties.h"
#include "sitedb/CStaticGraphProperties.h"

#include <array>
#include <cstdlib>

namespace {

// Gives the constructors of different classes one common signature, so that their addresses fit
// the same table field. T has to derive from CObject and have a default constructor, or its row
// does not compile. The caller owns the new object.
template <class T> std::unique_ptr<CObject> Create()
{
    return std::make_unique<T>();
}

// These two names stand for the bool in a table row, so that a row can be read without looking up
// the field order.
constexpr bool kFixed = false;
constexpr bool kVersionable = true;

// Registration order and schema numbers of every class that an archive may name.
const std::array kClasses = {
    CRuntimeClass{"CDataLog", 1, kVersionable, &Create<CDataLog>},
    CRuntimeClass{"CConnectionParams", 2, kFixed, &Create<CConnectionParams>},
    CRuntimeClass{"CGraphChannelProperties", 1, kFixed, &Create<CGraphChannelProperties>},
    CRuntimeClass{"CStaticGraphProperties", 1, kFixed, &Create<CStaticGraphProperties>},
    CRuntimeClass{"CStaticGraphStackProperties", 1, kFixed, &Create<CStaticGraphStackProperties>},
    CRuntimeClass{"CRealTimeGraphProperties", 1, kFixed, &Create<CRealTimeGraphProperties>},
    CRuntimeClass{"CRealTimeGraphStackProperties", 1, kFixed, &Create<CRealTimeGraphStackProperties>},
    CRuntimeClass{"CGraphProperties", 1, kFixed, &Create<CGraphProperties>},
    CRuntimeClass{"CGraphStackProperties", 1, kFixed, &Create<CGraphStackProperties>},
    CRuntimeClass{"CLocationNote", 1, kFixed, &Create<CLocationNote>},
    CRuntimeClass{"CLocationConnectionSettings", 1, kFixed, &Create<CLocationConnectionSettings>},
    CRuntimeClass{"CConnectionHeader", 2, kFixed, &Create<CConnectionHeader>},
    CRuntimeClass{"CLocationLogFile", 1, kFixed, &Create<CLocationLogFile>},
    CRuntimeClass{"CLocation", 1, kFixed, &Create<CLocation>},
    CRuntimeClass{"CLocationHeader", 1, kFixed, &Create<CLocationHeader>},
    CRuntimeClass{"CDataLogConfiguration", 1, kVersionable, &Create<CDataLogConfiguration>},
    CRuntimeClass{"CLogNotes", 1, kVersionable, &Create<CLogNotes>},
    CRuntimeClass{"CLogConfigurationParameter", 1, kVersionable, &Create<CLogConfigurationParameter>},
    CRuntimeClass{"CLogNote", 1, kVersionable, &Create<CLogNote>},
    CRuntimeClass{"CLogType", 1, kVersionable, &Create<CLogType>},
    CRuntimeClass{"CCalibration", 1, kVersionable, &Create<CCalibration>},
    CRuntimeClass{"CPersistWizard", 1, kVersionable, &Create<CPersistWizard>},
    CRuntimeClass{"CLogConfigurationData_s", 1, kVersionable, &Create<CLogConfigurationData_s>},
    CRuntimeClass{"CPersistWizard2", 1, kVersionable, &Create<CPersistWizard2>},
    CRuntimeClass{"CLevelConfigurationData_s", 1, kVersionable, &Create<CLevelConfigurationData_s>},
    CRuntimeClass{"CPersistSiteCoordinateUnit", 1, kVersionable, &Create<CPersistSiteCoordinateUnit>},
};

} // namespace

// Returns a view of the table, not a copy.
std::span<const CRuntimeClass> GetRegisteredClasses()
{
    return kClasses;
}

const CRuntimeClass* FindRuntimeClass(std::string_view className)
{
    // The whole name is compared, case included, so "CLogNote" and "CLogNotes" find different
    // rows. With two rows of the same name the first would win.
    for (const CRuntimeClass& entry : kClasses) {
        if (className == entry.className) {
            return &entry;
        }
    }
    return nullptr;
}

// For callers whose name is a fixed part of the program. A name read from data belongs in
// FindRuntimeClass, where an unknown one gives null and does not end the process.
const CRuntimeClass& RuntimeClassNamed(std::string_view className)
{
    const CRuntimeClass* entry = FindRuntimeClass(className);
    if (!entry) {
        std::abort(); // a class of this layer that is missing from the table: a build fault
    }
    return *entry;
}
