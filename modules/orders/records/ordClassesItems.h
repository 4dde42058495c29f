#pragma once

// The lines of a stored order with what later orders used of them, and the
// material conversions (part of the unit ordClasses; include
// "modules/orders/records/ordClasses.h").
//
// TotmItems loads an order's lines with their "OrdTotals" row and their
// material's facts; each item gives the line as a stock line (OtmBand) or
// its open remainder (OdtBand), for the orders made from it. TordMatCoverts
// loads the conversions of "OrdMatConvert", one item per unit both materials
// have. Both are loaded once in the caller's transaction; database errors
// propagate. Main thread only.

#include "modules/orders/records/ordElements.h"

#include "modules/stock/agent/stcClasses.h"

#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlCurrency.h"

#include <optional>
#include <string>

class TkvcSQLTransaction;

struct TotmItem : TObject {
    TOrdItemsRec Otm;
    Currency OdtCredit;
    Currency OdtDebit;
    bool ElmIsService = false;
    Integer ElmAccount = 0;
    Integer ElmAccTax = 0;
    Integer ElmDirection = 0;
    Integer MatClass = 0;
    std::string MdlData;

    // The line as a cleared stock line with its material, unit, quantity
    // (positive), prices, taxes, discounts, factor and note and the
    // material's facts; date, places, accounts, sides, currency, numbering
    // and reference are the caller's to fill.
    TBtmBand OtmBand() const;
    // The line, or what is open of it. A line nothing used (no totals, or
    // both 0) is the whole line. With vRemain a line used up is nothing
    // (nullopt): an order made of what is open takes none of it. Without
    // vRemain a line used up is the whole line and a line nothing was taken
    // from keeps its units with no discount, increment or tax (as the
    // orders made from a quotation take it). Otherwise the open remainder:
    // its units, discount and increment scaled by remainder / quantity and
    // the tax its exact share, tax x remainder / quantity, rounded once to
    // money, halves to even.
    std::optional<TBtmBand> OdtBand(bool vRemain) const;
};

class TotmItems : public TprmObjectList<TotmItem> {
public:
    // The lines of order vID in line order, loaded in vTR.
    TotmItems(Int64 vID, TkvcSQLTransaction& vTR);
    std::string ClassName() const override { return "TotmItems"; }
    Int64 ID() const { return FID; }
    // Whether a line is still open (OdtDebit differs from OdtCredit).
    bool HasRemain() const;

private:
    void Load(TkvcSQLTransaction& vTR);
    Int64 FID = 0;
};

class TordMatCovertItem : public TprmObject {
public:
    TordMatCovertItem(Integer vFromElement, Integer vToElement, Integer vUnity, Currency vFromExchange,
                      Currency vToExchange, std::string vFromName, std::string vToName);
    std::string ClassName() const override { return "TordMatCovertItem"; }
    Integer FromElement() const { return FFromElement; }
    Currency ToExchange() const { return FToExchange; }
    Integer Unity() const { return FUnity; }
    Integer ToElement() const { return FToElement; }
    Currency FromExchange() const { return FFromExchange; }
    const std::string& ToName() const { return FToName; }
    const std::string& FromName() const { return FFromName; }

private:
    Integer FFromElement = 0;
    Currency FToExchange;
    Integer FUnity = 0;
    Integer FToElement = 0;
    Currency FFromExchange;
    std::string FToName;
    std::string FFromName;
};

class TordMatCoverts : public TprmObjectList<TordMatCovertItem> {
public:
    std::string ClassName() const override { return "TordMatCoverts"; }
    // Every conversion again, one item per unit both materials have.
    void Load(TkvcSQLTransaction& vTR);
    // The first conversion of material vElm in unit vUnity; nullptr for none.
    const TordMatCovertItem* Find(Integer vElm, Integer vUnity) const;
};
