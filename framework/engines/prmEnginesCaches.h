#pragma once

// The cache list and the application resources: part of the unit prmEngines;
// include "framework/engines/prmEngines.h".
//
// Objects that module code computed and reuses for a short time (privilege
// lists of document kinds, filter lists of report screens). An entry is valid
// for 10 seconds after it was made; code that changes the data behind a group
// deletes the group.
//
// The application resources are the named icons of the whole application:
// every *.ico of the installation's "Images" folder (and below) at 16 and at
// 24 pixels, at the same position in both lists, found by name.

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesIcons.h"

#include <unordered_map>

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

class TprmAppResources : public TkvObjectList<TprmAppIcons> {
public:
    // The two lists: "Icons16" (16 x 16), then "Icons24" (24 x 24).
    TprmAppResources();
    ~TprmAppResources() override;
    std::string ClassName() const override { return "TprmAppResources"; }

    const std::unordered_map<std::string, Integer>& IconNames() const { return FIconNames; }
    // The folder last loaded, with its trailing "/".
    const std::string& Path() const { return FResPath; }
    TprmAppIcons* Icons16() const { return FIcons16; }
    TprmAppIcons* Icons24() const { return FIcons24; }
    // Lines name=value: a name that stands for another icon's name.
    TStringList* Aliases() const { return FAliases.get(); }
    Integer IconCount() const { return FIconCount; }
    // The list for the screen: 24 pixels above 110 dots per inch or above a
    // user scale of 110 %, else 16.
    TprmAppIcons* Icons() const { return GetIcons(); }
    TprmAppIcons* GetIcons() const;

    // A new list of that name and size, appended and returned.
    TprmAppIcons* RegisterIcons(const std::string& vName, Integer vWidth, Integer vHeight);
    // Takes the aliases from ResPath's "icons.conf" when there is one, then
    // loads the icons of ResPath.
    void LoadResource(const std::string& ResPath);
    // Loads every *.ico of the folder and below (nothing when it does not
    // exist); the first file of a name wins. A file without an icon of a
    // list's size leaves that list a position short, and the next icon
    // added to it raises EprmException "<list> Images is not empty<p><><n>".
    void LoadIcons(const std::string& vPath);
    // The position of the name (through its alias), case ignored; -1 when
    // empty or unknown.
    Integer GetIconIndex(const std::string& vName) const;
    // GetIconIndex of the name, else of the fallback when that is not empty.
    Integer FindIconIndex(const std::string& vName, const std::string& vFallback) const;

private:
    void LoadIconFile(const std::string& vFile);

    std::unordered_map<std::string, Integer> FIconNames;
    std::string FResPath;
    TprmAppIcons* FIcons16 = nullptr;
    TprmAppIcons* FIcons24 = nullptr;
    std::unique_ptr<TStringList> FAliases;
    Integer FIconCount = 0;
};

namespace prmEngines {

TprmCaches* prmCaches();
// The application's icons, loaded from the installation's "Images" folder on first use.
TprmAppResources* AppRes();

} // namespace prmEngines
