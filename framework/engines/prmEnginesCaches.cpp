#include "framework/engines/prmEngines.h"

#include <chrono>

TprmCacheItem::TprmCacheItem() : FTick(CurrentTick()) {}

TprmCacheItem::~TprmCacheItem() {
    DoFinish();
}

Cardinal TprmCacheItem::CurrentTick() {
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<Cardinal>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void TprmCaches::DeleteGroup(const std::string& vGroup) {
    RemoveItems([&](TprmCacheItem* Item, bool& Remove) { Remove = Item->Group() == vGroup; });
}

void TprmCaches::DeleteInvalid() {
    const Cardinal now = TprmCacheItem::CurrentTick();
    RemoveItems([&](TprmCacheItem* Item, bool& Remove) { Remove = !Item->IsValidAt(now); });
}

namespace prmEngines {

TprmCaches* prmCaches() {
    return RegistryObject<TprmCaches>(TEngineRegistry::prmCaches);
}

} // namespace prmEngines
