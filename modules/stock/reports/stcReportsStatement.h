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

#include "modules/stock/reports/stcReports.h"

#include "modules/accounting/vqaReportsEntire.h"

#include <memory>
#include <string>

class TkvcField;
class TkvcSQLCommand;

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

    // The statement's text (its values bound by the command's parameters).
    TvqaGather MakeSQL() const;

protected:
    void DoInitAccountData(Integer vAccount) override;
    // One row per merge point that has pending lines: the first one's bill.
    void DoSectionFetch(TkvrFetch& vFetch) override;
    void DoInitLayouts(TpmrGroups* vGroups) override;
    // "Materials" descriptors of the current material; other kinds are left
    // to the other providers and the statement.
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

    TkvrSection* FBtmSection = nullptr;
    TkvrSection* FBtxSection = nullptr;
    std::unique_ptr<TkvcSQLCommand> FBillsCMD;
    TvqaGather FGather;
    std::unique_ptr<TMatBuffers> FMatBuffers;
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
