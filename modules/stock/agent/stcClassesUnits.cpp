// Part of the unit stcClasses: the units of materials.

#include "modules/stock/agent/stcClassesUnits.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesRoot.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"

#include <memory>
#include <string>

namespace {

// The invariant settings keep the decimal mark the same under any regional format, so 2.5 reads
// "2.5" and a whole 3 reads "3".
std::string UnitsNumber(double vValue) {
    return rtl::Format("%g", {vValue}, rtl::InvariantFormatSettings());
}

// Turns a missing session into an exception that gives the reason, so the look-ups below can use
// the reference without a test of their own. They call it after their zero-id returns, so a zero
// id is answered even without a session.
TvqeSession& UnitsSession(TvqeAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("Cannot read units: the agent has no session");
    return *session;
}

} // namespace

// --- TElmUnits ----------------------------------------------------------------------------------

TElmUnits::TElmUnits(TkvcSQLTransaction& vTransaction, Integer vElement)
    : FTransaction(&vTransaction), FElement(vElement) {
    // The initialiser list has already set the transaction and the material that LoadData reads.
    LoadData();
}

void TElmUnits::LoadData() {
    // Without this a second call would hold each unit twice.
    Clear();
    TSQLGather gather("MatUnits");
    // The order of these names fixes the positions 0 to 4 read in the loop below; change both
    // together.
    gather.RegisterField(std::vector<TSQLName>{"MtuElement", "MtuUnity", "MtuNumber", "MtuExchange", "SelmName"});
    // A left join keeps a unit that has no row in "Units"; an inner join would drop it and its
    // exchange with it.
    gather.RegisterJoin("Units", "SelmID", "MtuUnity", jtLeft);
    if (FElement != 0) gather.FilterCustom("\"MtuElement\" = ?Element");
    // DecodeQnt relies on this order: it walks the list backwards to start at the largest unit and
    // takes the first as the smallest.
    gather.RegisterOrder(std::vector<TSQLName>{"MtuElement", "MtuExchange"}, false);
    std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand(gather.MakeSelectSQL().str());
    // Written under the same condition as the filter, since ?Element stands in the SQL only then.
    if (FElement != 0) kvFields::WriteAsInteger(command->Param("Element"), FElement);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const TkvcFields* fields = command->Fields();
        auto item = std::make_unique<TUnityItem>();
        item->Element = kvFields::ReadAsInteger(fields->Items(0));
        item->UntID = kvFields::ReadAsInteger(fields->Items(1));
        item->Number = kvFields::ReadAsInteger(fields->Items(2));
        item->Exchange = kvFields::ReadAsCurrency(fields->Items(3));
        item->UntName = kvFields::ReadAsString(fields->Items(4));
        (void)Add(std::move(item));
    }
}

TUnityItem* TElmUnits::BaseUnity(Integer vElement) const {
    if (vElement == 0) return nullptr;
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->Element == vElement && Items(i)->Exchange == Currency(1)) return Items(i);
    return nullptr;
}

Integer TElmUnits::BaseUntID(Integer vElement) const {
    const TUnityItem* unity = BaseUnity(vElement);
    return unity != nullptr ? unity->UntID : 0;
}

TUnityItem* TElmUnits::DefUnity(Integer vElement) const {
    if (vElement == 0) return nullptr;
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->Element == vElement && Items(i)->Number == 0) return Items(i);
    return nullptr;
}

TUnityItem* TElmUnits::Unity(Integer vElement, Integer vUnit) const {
    if (vElement == 0 || vUnit == 0) return nullptr;
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->Element == vElement && Items(i)->UntID == vUnit) return Items(i);
    return nullptr;
}

TUnityItem* TElmUnits::FindUnity(Integer vElement, std::string_view vName) const {
    if (vElement == 0 || vName.empty()) return nullptr;
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->Element == vElement && Items(i)->UntName == vName) return Items(i);
    return nullptr;
}

// With Piece of exchange 1 and Box of exchange 12, a quantity of 27.5 gives 2 Box and leaves 3.5;
// Piece then takes 3 and, as the smallest, adds the 0.5 left, so the text is "[2] Box " CR "[3.5]
// Piece ".
std::string TElmUnits::DecodeQnt(Integer vElement, Currency vQnt) const {
    std::string text;
    if (vElement == 0 || vQnt == Currency()) return text;
    // The material's units, smallest first; units without a positive exchange
    // hold nothing.
    std::vector<const TUnityItem*> units;
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->Element == vElement && Items(i)->Exchange > Currency()) units.push_back(Items(i));
    // Quantity and exchange are both taken as raw integers of the same scale, so the division
    // below yields whole counts and an exact remainder, with no floating-point drift.
    Int64 remaining = vQnt.Abs().Raw();
    // The index is tested before it is lowered, so the unsigned counter stops after 0 instead of
    // wrapping, and an empty list runs no step.
    for (size_t k = units.size(); k-- > 0 && remaining != 0;) {
        const TUnityItem& unit = *units[k];
        const Int64 exchange = unit.Exchange.Raw();
        const Int64 count = remaining / exchange;
        remaining -= count * exchange;
        // A unit too large for what remains gets no entry and passes the remainder on to the next
        // smaller one.
        if (count == 0) continue;
        double shown = static_cast<double>(count);
        // The smallest unit shows what is left of itself too (2.5 Piece).
        if (k == 0) shown += static_cast<double>(remaining) / static_cast<double>(exchange);
        if (!text.empty()) text += '\r';
        text += "[" + UnitsNumber(shown) + "] " + unit.UntName + " ";
    }
    return text;
}

// Unlike DecodeQnt this keeps the sign and puts everything in one unit: -30 with a default unit
// Box of 12 gives "-2.5 Box".
std::string TElmUnits::DecodeQntDefUnity(Integer vElement, Currency vQnt) const {
    if (vElement == 0 || vQnt == Currency()) return {};
    const TUnityItem* unit = DefUnity(vElement);
    // The test for exchange 0 guards the division below.
    if (unit == nullptr || unit->Exchange == Currency()) return {};
    return UnitsNumber(vQnt.ToDouble() / unit->Exchange.ToDouble()) + " " + unit->UntName;
}

// --- the agent's look-ups -----------------------------------------------------------------------

namespace stcClasses {

TUnityInfo LookupUntInfo(TvqeAgent& vAgent, Integer vElement, Integer vUnit, Integer /*vPrice*/) {
    TUnityInfo info;
    // The cleared record has ID 0 and size 1, so a caller can tell a miss by its ID.
    if (vElement == 0 || vUnit == 0) return info;
    UnitsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(rtl::Format("select \"SelmName\", \"MtuExchange\" from \"MatUnits\" left join \"%s\" on "
                                       "\"%s\" = \"%s\" where \"MtuElement\" = ?Element and \"MtuUnity\" = ?Unit",
                                       {"Units", "MtuUnity", "SelmID"}));
        kvFields::WriteAsInteger(Command.Param("Element"), vElement);
        kvFields::WriteAsInteger(Command.Param("Unit"), vUnit);
        // Leaves only the lambda; the info is still cleared at this point and is returned so.
        if (!Command.Execute(true) || Command.Done()) return;
        info.ID = vElement;
        info.UntID = vUnit;
        info.UntName = kvFields::ReadAsString(Command.Fields()->Items(0));
        info.UntSize = kvFields::ReadAsCurrency(Command.Fields()->Items(1));
    });
    return info;
}

Integer LookupMatBaseUnity(TvqeAgent& vAgent, Integer vMaterial) {
    if (vMaterial == 0) return 0;
    Integer unit = 0;
    UnitsSession(vAgent).TRExecute([&](TkvcSQLCommand& Command) {
        // The base unit is found by its exchange of 1, the same rule as TElmUnits::BaseUnity, but
        // by a query of its own, so no list need be loaded.
        Command.SetSQLText(rtl::Format("select \"%s\" from \"%s\" where \"%s\" = %d and \"%s\" = %d",
                                       {"MtuUnity", "MatUnits", "MtuElement", vMaterial, "MtuExchange", 1}));
        if (Command.Execute(true) && !Command.Done()) unit = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    return unit;
}

} // namespace stcClasses
