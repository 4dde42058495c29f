#pragma once

// The production reports (part of the unit stcReports; include
// "modules/stock/reports/stcReportsProduction.h").
//
// TrepProdModelQnt plans a production run: the report's bag holds, under
// each saved production model's name (its kind's key and id), how many times
// the model is to be made; the model lines times those counts add up per
// material, consumed (negative) against produced (positive). "InProdSection"
// lists the raw materials a run consumes with their shortage against the
// stock balance (with "InadequateMaterials" only those whose balance does not
// cover the need), "OutProdSection" the materials it makes; a material whose
// net comes to 0 is in neither. Without a model chosen both are empty.
//
// TrepProdBilPrint prints production bills: per bill the consumed lines
// (quantity 0 or less) in the detail section and the produced lines
// (quantity above 0) in "ProdMaterials", a sub-section of the bill's block.
// Only lines of production bill kinds are read. The lines come in the bill
// lines statement's order (date, bill, line), so a bill prints in one block
// when its consumed lines come before its produced lines.

#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "platform/rtl/rtlCurrency.h"

#include <string>
#include <vector>

class TrepProdModelQnt : public TrepMatBalances {
public:
    using TrepMatBalances::TrepMatBalances;
    std::string ClassName() const override { return "TrepProdModelQnt"; }
    TpmrReportMode ReportMode() const override { return rmCustom; }

    bool prmInadequateMaterials = false;

    // The net planned quantity of material vID: negative consumed, positive produced.
    Currency ProdQnt(Integer vID) const;
    // Of the current material: what the run consumes, makes, and lacks of the consumption.
    Currency InProdQnt() const;
    Currency OutProdQnt() const;
    Currency ShortQnt();

    // The raw materials and the products, one row per material.
    void InProdFetch(TkvrFetch& Fetch);
    void OutProdFetch(TkvrFetch& Fetch);

protected:
    void DoInitSections(TkvrSections* ASections) override;
    // The balances' start, then the planned quantities.
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    // Adds count x line quantity of every saved production model whose count
    // in the bag is not 0; ids beyond the array grow it (up to a bound).
    virtual void FillProdQnt(std::vector<Currency>& vProdQnt);

private:
    // The next position of vProdQnt the section lists; false at the end.
    bool StepProd(TkvrFetch& Fetch, bool vIn);

    std::vector<Currency> FProdQnt;
    TpmrSection* FInProdSection = nullptr;
    TpmrSection* FOutProdSection = nullptr;
};

class TrepProdBilPrint : public TrepBilPrint {
public:
    using TrepBilPrint::TrepBilPrint;
    std::string ClassName() const override { return "TrepProdBilPrint"; }

    // The consumed lines of the current bill.
    void DetailFetch(TkvrFetch& Fetch) override;
    // The produced lines of the current bill.
    void ProdFetch(TkvrFetch& Fetch);

protected:
    // The bill print's sections, then "ProdMaterials" in the bill's block.
    void DoInitSections(TkvrSections* ASections) override;
    // Lines of the session's production kinds (or of no kind) only.
    void DoGatherSQL(TvqaGather& vGather) override;

private:
    TpmrSection* FProdSection = nullptr;
};
