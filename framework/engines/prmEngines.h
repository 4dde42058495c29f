#pragma once

// The engine of the client. Its topics are declared in headers named after
// their sources, all included here: include this header, not a topic header.
// - prmEnginesCore: the core (Core), the registries and their finalisation,
//   plug-ins, folders, scale, command line and date formats.
// - prmEnginesMsgs: the message functions over the message boxer.
// - prmEnginesDialogs: the windowed message boxer (TMsgBox), its dialogs and
//   the status window.
// - prmEnginesMenus: the menu holder.
// - prmEnginesSeeds: seeds, the seed list and its listeners.
// - prmEnginesPrivileges: privileges and their titles.
// - prmEnginesCaches: the cache list and the application's icons (AppRes).
// - prmEnginesIcons: the icon lists, drawn and copied out by icon name.
// - prmEnginesPrivileges also: a user's grants.
// - prmEnginesRecent: the recent connections.
// - prmEnginesFavorites: the favourites.
// - prmEnginesSession: sessions, AppRun and prmSession.
// - prmEnginesEvents: the eventer.
// - prmEnginesOptions: options, their groups and the option manager.
// - prmEnginesValidator: the validation list.
// - prmEnginesParsers: layout-driven text import and the parser kinds.
// - prmEnginesFormulas: formulas built from operands and variables.
// - prmEnginesDefaults: remembered control values, their supports and store.
// - prmEnginesNotifications: notifications, their queue and popups.
// - prmEnginesSMS: the message senders.
// - prmEnginesDevices: cash drawers and customer displays.
// - prmEnginesConsole: the console thread and the PostgreSQL console.
// This header itself: the user's own shortcuts for seeds (kept in the object
// text), host ping and the parameter bag as JSON.

#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesConsole.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesDefaults.h"
#include "framework/engines/prmEnginesDevices.h"
#include "framework/engines/prmEnginesDialogs.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesNotifications.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmEnginesSMS.h"
#include "framework/engines/prmVQL.h"

// The toolkit's 16-bit shortcut code: a key plus modifier flags; 0 for none.
using TShortCut = uint16_t;

class TprmShortCutItem : public TVQLItem {
public:
    TprmShortCutItem() = default;
    TprmShortCutItem(const std::string& vName, TShortCut vShortCut) : FName(vName), FShortCut(vShortCut) {}
    std::string ClassName() const override { return "TprmShortCutItem"; }
    static const TPropTable Table;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }

private:
    std::string FName;
    TShortCut FShortCut = 0;
};

class TprmShortCutItems : public TVQLItems {
public:
    TprmShortCutItems() : TVQLItems(true) {}
    std::string ClassName() const override { return "TprmShortCutItems"; }

    TprmShortCutItem* Items(Integer Index) const { return static_cast<TprmShortCutItem*>(GetItem(Index)); }
    TprmShortCutItem* CreateShortCut(const std::string& vName, TShortCut vShortCut);
    // The first item of that name, case ignored; nullptr when none.
    TprmShortCutItem* Find(const std::string& vName) const;
    // 0 when there is none.
    TShortCut GetShortCut(const std::string& vName) const;
    // Changes the item's shortcut, or appends one item when the name is new.
    void SetShortCut(const std::string& vName, TShortCut Value);

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

namespace prmEngines {

// Whether the host answers one ICMP echo within TimeoutMS milliseconds. Every
// failure is false, never an exception; a name that does not resolve sends
// nothing. When this process may open no ICMP socket at all, one log line
// says so (once per process). Any thread may call it.
bool Ping(const std::string& Host, Cardinal TimeoutMS);

// The bag as the JSON text of a TJsonDataItems list, one item per value in
// the bag's order, leaving out values with empty text and names that are
// empty or begin with "_". With Shorten, a text longer than 100 characters is
// cut to its first 100 and " ..." is appended. "" for nullptr or no values.
std::string JsonOfMiscParams(const IMiscParams* Params, bool Shorten);
inline std::string JsonOfMiscParams(const std::shared_ptr<IMiscParams>& Params, bool Shorten) {
    return JsonOfMiscParams(Params.get(), Shorten);
}

// A new bag of the items of that text; an empty bag for text that cannot be read.
std::shared_ptr<IMiscParams> JsonToMiscParams(const std::string& Text);

} // namespace prmEngines
