#pragma once

// The cache list: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// Objects that module code computed and reuses for a short time (privilege
// lists of document kinds, filter lists of report screens). An entry is valid
// for 10 seconds after it was made; code that changes the data behind a group
// deletes the group.

#include "framework/engines/prmEnginesCore.h"

class TprmCacheItem : public TprmObject {
public:
    // Notes the tick count now.
    TprmCacheItem();
    // Runs DoFinish first.
    ~TprmCacheItem() override;
    std::string ClassName() const override { return "TprmCacheItem"; }

    const std::string& Group() const { return FGroup; }
    Cardinal Tick() const { return FTick; }
    // Fewer than 10000 ms since it was made; the 32-bit tick counter's wrap does no harm.
    bool IsValid() const { return IsValidAt(CurrentTick()); }
    bool IsValidAt(Cardinal vNow) const { return static_cast<Cardinal>(vNow - FTick) < ValidMS; }

    // The system's millisecond tick count, in 32 bits.
    static Cardinal CurrentTick();
    static constexpr Cardinal ValidMS = 10000;

protected:
    // For the descendant that makes the entry.
    void SetGroup(const std::string& Value) { FGroup = Value; }
    void SetTick(Cardinal Value) { FTick = Value; }
    // Called once the whole item is made.
    virtual void DoInit() {}
    // Called by the destructor; override with care, the descendant's part is
    // gone by then, so a descendant frees its own data in its destructor.
    virtual void DoFinish() {}
    void DoCreated() override { DoInit(); }

private:
    std::string FGroup;
    Cardinal FTick = 0;
};

class TprmCaches : public TprmObjectList<TprmCacheItem> {
public:
    TprmCaches() : TprmObjectList<TprmCacheItem>(true) {}
    std::string ClassName() const override { return "TprmCaches"; }

    // Frees every entry of exactly that group (letter case counts).
    void DeleteGroup(const std::string& vGroup);
    // Frees every entry that is no longer valid.
    void DeleteInvalid();
};

namespace prmEngines {

TprmCaches* prmCaches();

} // namespace prmEngines
