#pragma once
// What the main view and its strips work with: the device services, the settings and site stores, and
// the two facts of the application's start-up that the connection commands read.

#include <cstdint>

class CMVesk;
class ILocationMaster;
class ISettings;

// Start-up mode of a program that imported a file given on its command line.
inline constexpr uint32_t kStartupModeImportedFile = 2;

class IApplicationState
{
public:
    virtual ~IApplicationState() = default;
    // False while the working folder can be neither found nor created.
    virtual bool IsWorkingFolderValid() const = 0;
    virtual void SetWorkingFolderValid(bool valid) = 0;
    virtual uint32_t GetStartupMode() const = 0;
};

struct MainViewServices
{
    CMVesk& vesk;
    ISettings& settings;
    ILocationMaster& locations;
    IApplicationState& application;
};
