// The registry of database actions, and the list of what the main program's
// library registers.

#include "core/shell/vqmClasses.h"

#include "core/shell/vqmManageConnections.h"

#include "framework/engines/prmEngines.h"
#include "framework/params/pmpClassesObjects.h"

#include "platform/rtl/rtlUnicode.h"

// ---- TCustomDBSeed -----------------------------------------------------------------------

std::string TCustomDBSeed::Key() const {
    return TObjectHelper::ClassGuid(this);
}

void TCustomDBSeed::Execute(const std::shared_ptr<IMiscParams>& vParams) {
    // The action's own bag: whatever it changes stays out of the caller's.
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->Merge(vParams);
    DoExecute(params);
}

// ---- TDBSeeds ----------------------------------------------------------------------------

TCustomDBSeed* TDBSeeds::Find(std::string_view vKey) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Key(), vKey)) return Items(i);
    return nullptr;
}

void TDBSeeds::ExecuteAction(std::string_view vKey, const std::shared_ptr<IMiscParams>& vParams) const {
    if (TCustomDBSeed* action = Find(vKey)) action->Execute(vParams);
}

// ---- the unit's routines -----------------------------------------------------------------

namespace vqmClasses {

TDBSeeds* DBSeeds() {
    static const std::unique_ptr<TDBSeeds> seeds = rtl::New<TDBSeeds>();
    return seeds.get();
}

TCustomDBSeed* RegisterDBSeed(const TDBSeedClass& vClass) {
    std::unique_ptr<TCustomDBSeed> action = vClass();
    TCustomDBSeed* added = action.get();
    DBSeeds()->Add(std::move(action));
    return added;
}

void RegisterDBSeed(std::initializer_list<TDBSeedClass> vClasses) {
    for (const TDBSeedClass& actionClass : vClasses)
        (void)RegisterDBSeed(actionClass);
}

} // namespace vqmClasses

// ---- what the library registers ----------------------------------------------------------

namespace {

// The connection manager in the process-wide seed list, taken back when the
// library is unloaded.
struct TMainkitRegistrar {
    TMainkitRegistrar() { vqmManageConnections::RegisterSeed(prmEngines::SeedList()); }
    ~TMainkitRegistrar() { vqmManageConnections::UnregisterSeed(prmEngines::SeedList()); }
} registrar;

} // namespace
