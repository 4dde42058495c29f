#pragma once

// The store's small lists (part of the unit stfClasses), loaded from the web
// tables on the caller's transaction: an order's lines (TWortms), an order's
// log with the names of its writers (TWorlgs), the shippers of the sites or
// of one shipping zone (TWsitShippers); and whether a web order may still be
// billed or rejected (TWebOrdersRecHelper::IsFinished). Ids and texts are
// bound as statement parameters; an id of 0 names nothing and loads nothing.

#include "modules/store/webElements.h"

#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <string>

class TkvcSQLTransaction;

// One web order line (WordItems).
class TWortmItem : public TprmObject {
public:
    std::string ClassName() const override { return "TWortmItem"; }

    std::string Barcode;
    Integer Element = 0;
    Integer Unity = 0;
    Integer Category = 0;
    Integer Variety = 0;
    Integer Batch = 0;
    Currency UntSize;
    Currency Qnt;
    double Price = 0;
    std::string Note;
    std::string Serial;
    double DiscountRate = 0;
    double Discount = 0;
    Currency TaxRate;
    Currency Tax;
    double IncrementRate = 0;
    double Increment = 0;

    // Qnt times Price, rounded to money.
    Currency PreTotal() const;
    // PreTotal less the discount (the increment is not added).
    Currency PreTax() const;
};

class TWortms : public TprmObjectList<TWortmItem> {
public:
    std::string ClassName() const override { return "TWortms"; }
    // The lines of order vID in WortmNumber order; none for 0.
    void Load(TkvcSQLTransaction& vTransaction, Int64 vID);
};

// One entry of an order's log with the web or client user who wrote it.
class TWorlgItem : public TObject {
public:
    std::string ClassName() const override { return "TWorlgItem"; }

    TDateTime CreateDate = 0;
    Int64 ID = 0;
    Int64 WebSession = 0;
    std::string Note;
    Integer ClassID = 0; // 100: a state change
    Int64 AppSession = 0;
    Integer Data = 0; // for a state change, the new state
    Int64 RefID = 0;
    std::string Guid; // "ORVIK" for the back office's entries
    std::string WusrName;
    Integer WebUser = 0;
    std::string WusrEmail;
    Integer AppUser = 0;
    std::string AusrName;

    // The web user's name, else the client user's.
    std::string UserName() const;
    // "[<user>] <guid>".
    std::string Info() const;
};

class TWorlgs : public TprmObjectList<TWorlgItem> {
public:
    std::string ClassName() const override { return "TWorlgs"; }
    // The entries of order vID, newest first; none for 0.
    void LoadOrder(TkvcSQLTransaction& vTransaction, Int64 vOrder);
    // The entry vID; none for 0.
    void LoadID(TkvcSQLTransaction& vTransaction, Int64 vID);

private:
    void Load(TkvcSQLTransaction& vTransaction, const char* vKeyField, Int64 vKey);
};

// One shipper of a site (WsitShippers).
class TWsitShipperItem : public TprmObject {
public:
    std::string ClassName() const override { return "TWsitShipperItem"; }
    std::string UUID;
    Integer Site = 0;
    std::string Name;
};

class TWsitShippers : public TprmObjectList<TWsitShipperItem> {
public:
    std::string ClassName() const override { return "TWsitShippers"; }
    // Every site's shippers, by name.
    void Reload(TkvcSQLTransaction& vTransaction);
    // The shippers that zone vZone lists in WzonShippers; none for an empty UUID.
    void Reload(TkvcSQLTransaction& vTransaction, const std::string& vZone);

private:
    void Load(TkvcSQLTransaction& vTransaction, const std::string& vZone);
};

// One state or province of a country, as the world web API lists it.
class TstfStateItem : public TObject {
public:
    std::string ClassName() const override { return "TstfStateItem"; }
    std::string Country; // "StaCountry"
    std::string Code;    // "StaCode"
    std::string Name;    // "StaName"
};

class TstfStates : public TprmObjectList<TstfStateItem> {
public:
    std::string ClassName() const override { return "TstfStates"; }
    // The country's states from the world web API through the open store
    // agent. A refused or failed call leaves the list empty, its error and
    // notice in the log; nothing is raised.
    void Load(const std::string& vCountry);
};

struct TWebOrdersRecHelper {
    // No order (id 0), rejected (state -1), deleted or already synchronised:
    // it can no longer be billed or rejected.
    static bool IsFinished(const TWebOrdersRec& Self);
};
