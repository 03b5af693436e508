#pragma once
// Free functions over the site database and the connected device's lists: the start-up probe of the
// database file, site and group names, sorting a site list, deleting a site with its downloaded files,
// and pruning a log set-up of what the device cannot log. User-interface thread.

#include "foundation/CWideString.h"
#include "sitedb/CArchive.h"
#include "sitedb/CLocation.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/CSensorPortParameter_s.h"

#include <cstdint>
#include <vector>

class CMVesk;

// 0, or 0x830101F5 for an empty path, or 0x830101F8 (state 0) when the file cannot be read; state is
// 999 otherwise. The file is only read.
uint32_t ProbeSiteDatabase(const CWideString& path, uint16_t* state);
// The sites (no group records) of the group, in database order; an empty group lists the sites
// without one. 1, or 0 after the site-list read error box (ShowSiteListReadError).
int GetSiteNames(const CWideString& groupName, std::vector<CWideString>& names, bool unused = false);
// The group names, trimmed, each once (the first spelling kept). 1, or 0 without a box.
int GetSiteGroupNames(std::vector<CWideString>& names);
// By name without regard to case; equal names keep their order.
void SortSiteList(std::vector<CLocation*>& sites);
// While the site database is kept damaged, the words for a failed site operation: lead (a line of its
// own, when not empty), then what the damage means and where its copy is; empty otherwise.
CWideString DamagedSiteDatabaseText(const CWideString& lead = CWideString());
// The box of a failed read of the site list. A database kept damaged has been named with its copy in
// the store's own box of this run, so nothing more is said; any other failure shows the code's
// site-database error box.
void ShowSiteListReadError(int result);
// Moves the site's log files (and their ".graph" companions) from "Site Data" to the trash and deletes
// the site. Refused (0, message 767) while the connected device runs or suspends a log for the site.
// A file another site still files stays; a stored name that would reach outside "Site Data" is not
// touched and counts as not removed. 1, or 0 when refused or some file stayed (message 703).
int DeleteSiteWithFiles(CMVesk& device, const CWideString& siteName);
// Drops every selected parameter whose sensor port and parameter number, or whose unit, the connected
// device does not report. The code of the read of the device's parameters (no box): after a failed read
// none is reported, and so every parameter is dropped.
uint32_t RemoveUnsupportedLogParameters(CMVesk& device, CLogConfigurationData_s* config);
// 1 and the version of the connected device's support of that log type (the limits of a log set-up
// follow it); 0 (version unchanged) when the type is not supported or no device is ready.
int GetDeviceLogTypes(CMVesk& device, uint16_t logType, uint16_t* version);
// 1 and the parameter of that id (every field but the sensor type, the unit list and the two last
// texts), else 0 with out unchanged.
int FindSensorPortParameterIndex(uint16_t parameterId, CSensorPortParameter_s* out,
                                 const std::vector<CSensorPortParameter_s>& list);
