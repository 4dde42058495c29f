#pragma once

// The units of materials (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h").
//
// A material is counted in a base unit (exchange exactly 1) and any number
// of other units, each holding Exchange base units; the unit numbered 0 is
// its default unit. TElmUnits holds the units of one material, or of every
// material, read in one query and ordered by material and ascending
// exchange, so a material's smallest unit comes first; look-ups in it run no
// query. DecodeQnt writes a quantity in base units over the material's units
// ("[2] Box " CR "[3] Piece ").
//
// Database errors propagate; look-ups that find nothing answer none, 0, an
// empty text or the cleared TUnityInfo. Main thread only.

#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>

class TkvcSQLTransaction;
class TvqeAgent;

// One unit of a material: a row of "MatUnits" with the unit's name.
class TUnityItem : public TprmObject {
public:
    std::string ClassName() const override { return "TUnityItem"; }

    // MtuElement: the material.
    Integer Element = 0;
    // MtuUnity: the unit.
    Integer UntID = 0;
    // SelmName of "Units".
    std::string UntName;
    // MtuNumber: the unit's place in the material's card; 0 marks the default unit.
    Integer Number = 0;
    // MtuExchange: base units in one of this unit; exactly 1 marks the base unit.
    Currency Exchange;
};

class TElmUnits : public TprmObjectList<TUnityItem> {
public:
    // Loads the units of vElement, or of every material for 0, in vTransaction
    // (kept for LoadData, not owned).
    explicit TElmUnits(TkvcSQLTransaction& vTransaction, Integer vElement = 0);
    std::string ClassName() const override { return "TElmUnits"; }

    // The material whose units are held; 0: every material's.
    Integer Element() const { return FElement; }
    // Empties the list and reads it again.
    void LoadData();

    // The material's unit of exchange 1; nullptr for material 0 or none.
    TUnityItem* BaseUnity(Integer vElement) const;
    TUnityItem* BaseUnity() const { return BaseUnity(FElement); }
    Integer BaseUntID(Integer vElement) const;
    Integer BaseUntID() const { return BaseUntID(FElement); }
    // The material's first unit numbered 0; nullptr for material 0 or none.
    TUnityItem* DefUnity(Integer vElement) const;
    TUnityItem* DefUnity() const { return DefUnity(FElement); }
    // The material's unit vUnit; nullptr when either id is 0 or it has none.
    TUnityItem* Unity(Integer vElement, Integer vUnit) const;
    TUnityItem* Unity(Integer vUnit) const { return Unity(FElement, vUnit); }
    // The material's first unit named exactly vName (case counts); nullptr
    // for material 0, an empty name or none.
    TUnityItem* FindUnity(Integer vElement, std::string_view vName) const;

    // The quantity (base units; its sign is not shown) over the material's
    // units from the largest down: one entry "[count] name " per unit that
    // takes a whole count, entries joined by a carriage return; the smallest
    // unit also shows the fraction of itself that is left over. Empty for
    // material 0, quantity 0 or less than one of the smallest unit.
    std::string DecodeQnt(Integer vElement, Currency vQnt) const;
    std::string DecodeQnt(Currency vQnt) const { return DecodeQnt(FElement, vQnt); }
    // The quantity in the default unit, "%g %s" ("2.5 Box"); empty for
    // material 0, quantity 0 or a material without a default unit.
    std::string DecodeQntDefUnity(Integer vElement, Currency vQnt) const;
    std::string DecodeQntDefUnity(Currency vQnt) const { return DecodeQntDefUnity(FElement, vQnt); }

private:
    TkvcSQLTransaction* FTransaction;
    Integer FElement;
};

// One unit of one material as the agent's look-up answers it.
struct TUnityInfo {
    Integer ID = 0;
    Integer UntID = 0;
    std::string UntName;
    Currency UntSize = Currency(1);

    void Clear() { *this = TUnityInfo(); }
};

namespace stcClasses {

// The unit vUnit of material vElement: its name and exchange; the cleared
// record for a zero id or no row. The price kind takes no part.
TUnityInfo LookupUntInfo(TvqeAgent& vAgent, Integer vElement, Integer vUnit, Integer vPrice = 0);
// The material's unit of exchange 1; 0 for material 0 or none.
Integer LookupMatBaseUnity(TvqeAgent& vAgent, Integer vMaterial);

} // namespace stcClasses
