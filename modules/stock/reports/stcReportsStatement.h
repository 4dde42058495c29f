#pragma once

// The stock section of the statement of account (part of the unit
// stcReports; include stcReports.h itself or this header).
//
// TstcAccEntireProvider prints the account's bill lines among its voucher
// entries: a line comes before a voucher when it is dated earlier, or on the
// same day in a journal below the voucher's, so a bill's lines follow the
// vouchers of its own journal and those after the last voucher end the
// account. Each merge point gives one row of the provider's section (the
// first pending line's bill: its figures, and its taxes counted) followed by
// one row of the bill-lines section ("<class>BTM") per pending line. After
// the account's entries, the taxes section ("<class>BTX", under
// "AccountsHeader") lists the taxes of the bills shown.
//
// One statement per run, prepared at the start and executed once per
// account with the account bound; with no design row in any of the three
// sections it never runs. "FromLastProc" keeps only the lines after the
// account's last recorded process. The bag's bill-line filters are applied
// in a sub-selection with their values bound. A bill's tax text that is
// empty or no JSON array adds no tax.
//
// The bills' and the lines' descriptors the design shows are columns of the
// statement (the kinds written as constants, not the report's shared
// descriptor parameter, which the voucher lines bind). Their cells, and the
// material descriptors', read the current line in the provider's section and
// in the bill-lines section. One price cell per price kind the session
// grants gives the current material's price in its base unit.

#include "modules/stock/reports/stcReports.h"

#include "modules/accounting/reports/vqaReportsEntire.h"

#include <memory>
#include <string>

class TkvcField;
class TkvcSQLCommand;
class TMatPriceItems;
class TSQLGather;

namespace stcReports {

// Adds to vGather the text of descriptor vID of kind vKind as the column
// DscField(vID, vKind): a left join of "viewDscData" on the data class
// vDataGuid (written as a constant), "DscdID" = vIDColumn and, when given,
// "DscdNumber" = vNumberColumn. The columns are quoted identifiers; the kind
// and the data class must be identifiers.
void JoinDscColumn(TSQLGather& vGather, Integer vID, const std::string& vKind, const std::string& vDataGuid,
                   const std::string& vIDColumn, const std::string& vNumberColumn = {});

} // namespace stcReports

class TstcAccEntireProvider : public TAccEntireProvider {
public:
    using TAccEntireProvider::TAccEntireProvider;
    ~TstcAccEntireProvider() override;
    std::string ClassName() const override { return "TstcAccEntireProvider"; }

    TkvrSection* BtmSection() const { return FBtmSection; }
    TkvrSection* BtxSection() const { return FBtxSection; }
    // The bill lines' command of the run; nullptr outside it.
    TkvcSQLCommand* BillsCMD() const { return FBillsCMD.get(); }
    // How many times the per-account statement ran in this run.
    Integer Executions() const { return FExecutions; }
    const TBilTaxesArray& Taxes() const { return FTaxes; }
    // The material cache of the run, whose current material the material cells show; nullptr outside it.
    TMatBuffers* MatBuffers() const { return FMatBuffers.get(); }

    // The statement's text (its values bound by the command's parameters).
    TvqaGather MakeSQL() const;

protected:
    void DoInitAccountData(Integer vAccount) override;
    // One row per merge point that has pending lines: the first one's bill.
    void DoSectionFetch(TkvrFetch& vFetch) override;
    void DoInitLayouts(TpmrGroups* vGroups) override;
    // "Materials" descriptors of the current material, "Bills" and
    // "BilItems" ones of the current line; other kinds are left to the
    // other providers and the statement.
    void DoRequestDescriptor(TvqeDescriptorsList& vDscList, TkvrCell* vCell, Integer vID, const std::string& vGuid,
                             const std::string& vName, bool& vHandled) override;
    void DoInitRequests() override;
    void DoStart() override;
    void DoFinish() override;
    void DoInitSections(TkvrSections* vSections, TkvrSection* vSection) override;
    // A design row in the provider's, the bill lines' or the taxes' section.
    bool GetIsVisible() const override;

    void BtmSectionFetch(TkvrFetch& vFetch);
    void BtxSectionFetch(TkvrFetch& vFetch);

private:
    TkvcField* Field(const char* vName) const;
    bool HasRow() const;
    // Whether the current line comes before the statement's current voucher.
    bool LineBeforeVoucher() const;
    // Row id, current material and row data of the current line.
    void FillLineRow(TkvrFetch& vFetch);
    void AddBillTaxes();
    const TMatTaxesItem* CurrentTax() const;
    // The descriptor layouts of the three kinds; those of the bill-lines
    // section's cells are answered here, the others as the statement asks.
    void RegisterDescriptorLayouts(TpmrGroups* vGroups);
    void RegisterPriceLayouts(TpmrGroups* vGroups);
    // The cell of a "Materials", "Bills" or "BilItems" descriptor layout;
    // false for another kind.
    bool RequestStockDescriptor(TkvrCell* vCell, Integer vID, const std::string& vGuid);
    // Every material's prices, read on the first price cell of the run.
    TMatPriceItems* MatPrices();

    TkvrSection* FBtmSection = nullptr;
    TkvrSection* FBtxSection = nullptr;
    std::unique_ptr<TkvcSQLCommand> FBillsCMD;
    TvqaGather FGather;
    std::unique_ptr<TMatBuffers> FMatBuffers;
    std::unique_ptr<TMatPriceItems> FMatPrices;
    TKeyArray WarehousesArr;
    TKeyArray UnitsArr;
    TKeyArray CategoriesArr;
    TKeyArray VarietiesArr;
    TrepBilData FBilData;
    std::unique_ptr<TMatClassesItems> FMatClasses;
    TBilTaxesArray FTaxes;
    Integer SubPos = 0;
    Integer FAccount = 0; // the account the command was executed for
    Integer FExecutions = 0;
};
