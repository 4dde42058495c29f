#pragma once

// The batch balances and the price list reports (part of the unit
// stcReports; include "modules/stock/reports/stcReportsPrices.h").
//
// TrepBatBalances sums the bill lines of the report's period and scope per
// material and batch (lines without a batch are left out); each row adds to
// its material's balance and value, so the material cells total the
// material's batches. Those figures are zeroed at every start.
//
// TrepMatPrices lists the stored sale prices per material, price kind and
// unit with the unit's factor ("OnlyMultiUnits": only materials of more than
// one unit); a price of a unit the material no longer has shows empty unit
// and factor cells.
//
// TrepMatQntPrices shows each material as a header with its quantity price
// steps ("MatQntPrices", in step order, of the report's category when one
// is given) as details; TrepAccMatPrices each account as a header with its
// special material prices ("AccMatPrices") beside the price its last sale
// bill of the same material, unit and currency gave ("viewBtmAccPrices"):
// an account price without such a bill price is not listed. In both the
// header's row is also the first detail row.

#include "modules/stock/reports/stcReports.h"

#include <string>

class TUnityItem;
class TvqaGather;

class TrepBatBalances : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepBatBalances"; }

    void DetailFetch(TkvrFetch& Fetch) override;
    TvqaGather MakeSQL();

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
};

class TrepMatPrices : public TCustomBillsReport {
public:
    using TCustomBillsReport::TCustomBillsReport;
    std::string ClassName() const override { return "TrepMatPrices"; }

    bool prmOnlyMultiUnits = false;

    void DetailFetch(TkvrFetch& Fetch) override;
    TvqaGather MakeSQL();
    // The current row's unit of its material; nullptr when the material has no such unit.
    const TUnityItem* Unity() const { return FUnity; }

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void InitCache() override;

private:
    const TUnityItem* FUnity = nullptr;
};

class TrepMatQntPrices : public TstcHeaderDetailReport {
public:
    using TstcHeaderDetailReport::TstcHeaderDetailReport;
    std::string ClassName() const override { return "TrepMatQntPrices"; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;
    TvqaGather MakeSQL();

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void InitCache() override;

private:
    Int64 FMaterial = 0; // the header's material
};

class TrepAccMatPrices : public TstcHeaderDetailReport {
public:
    using TstcHeaderDetailReport::TstcHeaderDetailReport;
    std::string ClassName() const override { return "TrepAccMatPrices"; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;
    TvqaGather MakeSQL();

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void InitCache() override;

private:
    Int64 FAccount = 0; // the header's account
};
