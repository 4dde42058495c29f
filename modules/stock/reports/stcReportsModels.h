#pragma once

// The bill model reports and the automatic-production report (part of the
// unit stcReports; include "modules/stock/reports/stcReportsModels.h").
//
// TrepBilModels prints the saved models of one model kind ("MdlGuid", else
// "MunGuid", else the class's own kind): a header per model (account,
// warehouse, totals, note) and a detail row per model line. "ModelID" keeps
// one model, the report's account the models of that account.
// TrepProdModels is the same report under its own class name.
//
// TrepAutoProduct sets each automatic-production model against the sales of
// its product in the report's period and scope: the sold quantity and
// value, the model's input and output totals and unit cost, the cost of the
// sold quantity, and per raw material in scope three cells (quantity per
// model, quantity for the sales, value for the sales) exploded from
// "RawMaterials". Everything is read in Start; the fetch walks the models.
// The per-material arrays are sized by the highest material id when read: a
// material beyond them counts as not sold and not in scope.

#include "modules/stock/reports/stcReports.h"

#include "core/model/vqeClasses.h"

#include "platform/rtl/rtlCurrency.h"

#include <memory>
#include <string>
#include <vector>

class TAutoProdModel;
class TBilItemModel;
class TBilModel;
class TpmrDesignCell;
class TvqaGather;

class TrepBilModels : public TstcHeaderDetailReport {
public:
    using TstcHeaderDetailReport::TstcHeaderDetailReport;
    std::string ClassName() const override { return "TrepBilModels"; }

    std::string prmMdlGuid;
    Integer prmModelID = 0;

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;
    // The current model; nullptr outside a run or past the last one.
    TBilModel* Model() const { return FModel; }
    // The models of the run; nullptr outside a run.
    const TvqeModelItems* Models() const { return FModels.get(); }
    // The model kind the rows open: prmMdlGuid.
    std::string ReportChain() const override { return prmMdlGuid; }

protected:
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    void InitCache() override;
    // The model kind of the report class when no parameter names one: "Bill".
    virtual std::string DoGetModelGuid() const { return "Bill"; }

private:
    void SetModelIndex(Integer vIndex);
    TBilItemModel* CurrentLine() const;

    TBilModel* FModel = nullptr;
    std::unique_ptr<TvqeModelItems> FModels;
};

class TrepProdModels : public TrepBilModels {
public:
    using TrepBilModels::TrepBilModels;
    std::string ClassName() const override { return "TrepProdModels"; }
};

// The sales of one material in the report's period.
struct TMatSalesInfo {
    int16_t Hit = 0; // 1 when the material was sold
    Currency Qnt;    // the sold quantity
    Currency Total;  // the sold value
};
// Indexed by material id.
using TMatSalesArray = std::vector<TMatSalesInfo>;

class TrepAutoProduct : public TstcDetailReport {
public:
    using TstcDetailReport::TstcDetailReport;
    std::string ClassName() const override { return "TrepAutoProduct"; }

    Integer prmProdMaterial = 0;
    Integer prmProdMatGroup = 0;
    Integer prmRawMaterial = 0;
    Integer prmRawMatGroup = 0;

    void DetailFetch(TkvrFetch& Fetch) override;
    // The sales statement: the lines of the report's scope sold (credit not
    // 0), grouped by material, the materials limited to the product scope.
    TvqaGather MakeSaleSQL();
    // The sales of the material; an empty entry for an id outside the array.
    TMatSalesInfo Sales(Integer vMaterial) const;
    // The raw material of column group vIndex; 0 outside the groups.
    Integer IndexToKey(Integer vIndex) const;
    // The column group of the raw material; -1 when it has none.
    Integer KeyToIndex(Integer vMaterial) const;
    // The number of raw-material column groups of the run.
    Integer ColumnCount() const { return static_cast<Integer>(ConvArray.size()); }
    TAutoProdModel* Model() const { return FModel; }

protected:
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    void DoCellExploded(TpmrDesignCell* DesignCell) override;

private:
    void InitSales();
    Integer InitKeyArray();
    bool InRawScope(Integer vMaterial) const;
    void RequestRawMaterial(TkvrCell* Cell);

    TKeyArray ConvArray;
    TMatSalesArray FMatSales;
    TAutoProdModel* FModel = nullptr;
    std::unique_ptr<TvqeModelItems> FModels;
    TKeyArray FRawMaterials;
    TKeyArray KeyArray;
};
