/*
 * Passes records of damaged settings files to one callback and queues them while none is set. A
 * single mutex guards both the callback and the queue. The callback itself runs on a copy after
 * the lock is released, so it may call back into these functions without deadlock.
 */
#include "foundation/DamagedSettingsFiles.h"

#include "platform/RegistryStore.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex g_lock;

// A function's own statics, so that a copy kept while other files are initialised is not lost.
DamagedSettingsTeller& Teller()
{
    static DamagedSettingsTeller teller;
    return teller;
}

std::vector<DamagedSettingsFile>& Untold()
{
    static std::vector<DamagedSettingsFile> untold;
    return untold;
}

} // namespace

void SetDamagedSettingsTeller(DamagedSettingsTeller teller)
{
    std::vector<DamagedSettingsFile> waiting;
    {
        std::lock_guard lock(g_lock);
        Teller() = teller;
        if (teller) {
            // Taken out under the same lock that sets the teller, so no record is told twice; an
            // empty teller leaves the queue alone.
            waiting = std::exchange(Untold(), {});
        }
    }
    for (const DamagedSettingsFile& damaged : waiting) {
        teller(damaged);
    }
}

void TellDamagedSettingsFile(const DamagedSettingsFile& damaged)
{
    DamagedSettingsTeller teller;
    {
        std::lock_guard lock(g_lock);
        if (!Teller()) {
            Untold().push_back(damaged);
            return;
        }
        teller = Teller();
    }
    teller(damaged);
}

void KeepDamagedSettingsFiles()
{
    for (const platform::RegistryHive hive :
         {platform::RegistryHive::CurrentUser, platform::RegistryHive::LocalMachine}) {
        (void)platform::RegistryStore::KeepDamage(hive);
    }
}
