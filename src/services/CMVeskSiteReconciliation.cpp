// After a connect: brings the instrument's site (name, latitude, longitude and elevation in metres)
// and the PC's site database together. A missing site is added; a stored site with other coordinates
// lets the user choose which side to update, and the instrument is never written while it logs.

#include "services/CMVesk.h"

#include "device/Catalogue.h"
#include "device/CDeviceComm.h"
#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextFormat.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/CMVeskServices.h"
#include "services/CMVeskWrappers.h"
#include "services/ILocationMaster.h"
#include "services/IViewNotifier.h"
#include "services/SiteDatabaseUtilities.h"
#include "services/StoreResultCodes.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"

#include <cmath>

namespace {

// Compares the site held by the connected instrument with the records of the same name in the
// database. UpdateSiteAfterConnect reads the instrument first, then loads the site list and walks
// through it. TakeDeviceCoordinates both detects a difference and writes the instrument's values
// into the loaded record, so after it that record no longer shows what the database holds. The
// user's answer then decides whether the changed record is stored or the old one is read again and
// sent to the instrument. Elevations are compared in metres, whatever unit the record uses.
constexpr int kNoDeviceReady = -99;
constexpr int kSiteChangeFailed = -1;
constexpr uint32_t kTextDatabaseMissingAddingDeviceSite = 581;
constexpr uint32_t kTextSiteMismatchWhileLogging = 585;
constexpr uint32_t kTextSiteMismatchChooseSide = 586;
constexpr uint32_t kTextAddingDeviceSite = 10;
constexpr uint32_t kTextSiteCannotBeCreated = 8;
constexpr uint32_t kTextSiteCannotBeModified = 7;
constexpr uint16_t kUnitMetres = 35;
constexpr uint16_t kUnitFeet = 38;
// A stored foot value goes through two conversions that are not exact inverses.
constexpr double kFeetElevationTolerance = 0.001;

struct DeviceSite
{
    CWideString name;
    double latitude = 0.0;
    double longitude = 0.0;
    double elevation = 0.0; // metres
};

// Only feet are converted: 100 ft becomes 30.48 m. A record with any other unit is taken to be in
// metres already.
double ElevationInMetres(const CLocation& site)
{
    double elevation = site.elevation;
    if (site.elevationUnit == kUnitFeet) {
        ConvertLengthUnits(&elevation, kUnitFeet, kUnitMetres);
    }
    return elevation;
}

// Metres must match exactly, while feet get the tolerance. With 100 ft stored (30.48 m), an
// instrument value of 30.4804 is the same and 30.482 is not.
bool SameElevation(const CLocation& site, double deviceElevation)
{
    const double stored = ElevationInMetres(site);
    return site.elevationUnit == kUnitFeet ? std::fabs(stored - deviceElevation) < kFeetElevationTolerance
                                           : stored == deviceElevation;
}

// Writes the instrument's values into the stored copy; true when any of them differed.
bool TakeDeviceCoordinates(CLocation& site, const DeviceSite& device)
{
    bool changed = false;
    if (site.longitude != device.longitude) {
        site.longitude = device.longitude;
        changed = true;
    }
    if (site.latitude != device.latitude) {
        site.latitude = device.latitude;
        changed = true;
    }
    // Within the tolerance the stored number is left alone, so rounding alone never counts as a
    // change.
    if (!SameElevation(site, device.elevation)) {
        double elevation = device.elevation;
        // The record keeps its own unit: 30.48 m from the instrument goes into a record in feet as
        // 100.
        if (site.elevationUnit == kUnitFeet) {
            ConvertLengthUnits(&elevation, kUnitMetres, kUnitFeet);
        }
        site.elevation = elevation;
        changed = true;
    }
    return changed;
}

// Adds the instrument's site in metres: 0, or -1 after message 8.
int AddDeviceSite(ILocationMaster& sites, const DeviceSite& device)
{
    CLocation site;
    site.name = device.name;
    site.latitude = device.latitude;
    site.longitude = device.longitude;
    site.elevation = device.elevation;
    site.elevationUnit = kUnitMetres;
    if (sites.AddSiteRecord(site) != kStoreOk) {
        MessageBoxFormat(kMessageBoxIconError, kTextSiteCannotBeCreated);
        return kSiteChangeFailed;
    }
    // The tree is refreshed only after the record was stored, and only where a notifier exists.
    if (IViewNotifier* notifier = GetViewNotifier()) {
        notifier->PostMyDataTreeRefreshRequest(nullptr);
    }
    return 0;
}

// Stores the changed copy: 0, or -1 after message 7.
int StoreChangedSite(ILocationMaster& sites, const CLocation& site)
{
    if (sites.UpdateSite(site) != kStoreOk) {
        MessageBoxFormat(kMessageBoxOk, kTextSiteCannotBeModified);
        return kSiteChangeFailed;
    }
    return 0;
}

} // namespace

// Returns -99 when no device is ready, otherwise 0 or -1. If writeSite is given, it takes over the
// write to the instrument; an empty function means that SetSiteInfo is used.
int CMVesk::UpdateSiteAfterConnect(const std::function<void(const CLocation&)>& writeSite)
{
    const std::shared_ptr<TWSystem::CDeviceComm> instrument = ReadyDevice();
    if (!instrument) {
        return kNoDeviceReady;
    }
    try {
        DeviceSite device;
        device.name = GetSiteName();
        // Without the instrument's coordinates there is nothing to compare or store.
        if (FacadeFailed(instrument->GetCoordinates(device.latitude, device.longitude, device.elevation))) {
            return 0;
        }
        ILocationMaster* sites = GetLocationMasterInterface();
        CLocationHeader database;
        // The null test comes first, so LoadSites runs only with an interface. The next test
        // leaves for a null one, which makes the later use of *sites valid.
        if (!sites || sites->LoadSites(database, 1) != kStoreOk) {
            if (device.name.IsEmpty() || !sites) {
                return kSiteChangeFailed;
            }
            // A damaged database is kept as it is: neither missing nor to be made anew.
            if (const CWideString damaged = DamagedSiteDatabaseText(CWideString(FormatTextOf(
                    ProgramText(u"The instrument's site \"%s\" is not added to the sites of this PC."),
                    device.name)));
                !damaged.IsEmpty()) {
                // Every opening of the site list asks again: the same damage is told once.
                if (damaged != m_siteNotAddedTold) {
                    // Remembered before the box opens, so another call made while it is still
                    // showing does not open a second one.
                    m_siteNotAddedTold = damaged;
                    ShowMessageBox(damaged, kMessageBoxIconError);
                }
                return kSiteChangeFailed;
            }
            MessageBoxFormat(kMessageBoxIconInformation, kTextDatabaseMissingAddingDeviceSite);
            AddDeviceSite(*sites, device);
            return kSiteChangeFailed;
        }

        int result = 0;
        bool found = false;
        // The loop does not stop at the first match: records whose names differ only in case are
        // each compared and may each ask. A failure is kept in result while the later ones are
        // still handled.
        for (const auto& site : database.locations) {
            if (site->name.CompareNoCase(device.name) != 0) {
                continue;
            }
            // Set before any comparison, so a site with equal coordinates, or one met after the
            // connection was lost, is not added a second time below.
            found = true;
            if (!TakeDeviceCoordinates(*site, device) || !m_connected) {
                continue;
            }
            const uint16_t logStatus = GetLastDeviceStatus();
            // A running or suspended log leaves only the PC side open to change. Yes stores the
            // instrument's values, and any other answer leaves both sides as they are.
            if (logStatus == kLogRunning || logStatus == kLogSuspended) {
                if (MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion,
                                     kTextSiteMismatchWhileLogging) == kMessageBoxIdYes &&
                    StoreChangedSite(*sites, *site) != 0) {
                    result = kSiteChangeFailed;
                }
                continue;
            }
            const int answer = MessageBoxFormat(kMessageBoxYesNoCancel | kMessageBoxIconQuestion,
                                                kTextSiteMismatchChooseSide);
            // The record already holds the instrument's values, so Yes only has to store it.
            // Cancel falls through both branches and changes neither side.
            if (answer == kMessageBoxIdYes) {
                if (StoreChangedSite(*sites, *site) != 0) {
                    result = kSiteChangeFailed;
                }
            } else if (answer == kMessageBoxIdNo) {
                CLocation stored;
                // The loaded record was overwritten by TakeDeviceCoordinates, so the values to
                // send have to be read from the database again.
                if (sites->GetSite(device.name, stored) == kStoreOk) {
                    // The conversion must come before the unit is changed. In the other order 100
                    // ft would be sent as 100 m.
                    stored.elevation = ElevationInMetres(stored);
                    stored.elevationUnit = kUnitMetres;
                    if (writeSite) {
                        writeSite(stored);
                    } else {
                        SetSiteInfo(stored.name, stored.latitude, stored.longitude, stored.elevation);
                    }
                }
            }
        }
        // An instrument without a site name has nothing to be stored under, so it adds no record.
        if (!found && !device.name.IsEmpty()) {
            MessageBoxFormat(kMessageBoxIconInformation, kTextAddingDeviceSite);
            if (AddDeviceSite(*sites, device) != 0) {
                result = kSiteChangeFailed;
            }
        }
        return result;
    } catch (...) {
        return kSiteChangeFailed;
    }
}
