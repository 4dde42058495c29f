#pragma once

// The orders' sections of the statement of account and of the audit report
// (part of the unit ordReports; include ordReports.h itself or this header).
// Loading the orders library registers both providers once.
//
// TordAccEntireProvider lists the lines of the account's purchase and sale
// requests among its voucher lines: a line comes before the first voucher
// whose date is later, or the same with a journal not below the order's, so
// an order follows the vouchers of lower journals of its day and those
// after the account's last voucher end the account. One statement per run,
// prepared at the start and executed once per account with the account
// bound; the bag's order-line filters and "FromLastProc" narrow it. A user
// without "stcReportCostPrices" reads 0 as the prices, discounts,
// increments and taxes of purchase lines; a line's serials are one text
// split by carriage returns; "OtmRemain" is what is left, unsigned. The
// material cells read the stock section's material cache.
//
// TOrdAuditsProvider lists the audit rows of orders with the order's header
// as it stood at each change and the names of the account, dealer,
// warehouses, branches and sub-account it names (empty for none); a row
// opens the audited order through its document kind.

#include "modules/stock/reports/stcReportsStatement.h"

#include "modules/accounting/reports/vqaReportsEntire.h"

#include "core/admin/vqdbaReports.h"

#include <memory>
#include <string>

class TkvcField;
class TkvcSQLCommand;

class TordAccEntireProvider : public TAccEntireProvider {
public:
    using TAccEntireProvider::TAccEntireProvider;
    ~TordAccEntireProvider() override;
    std::string ClassName() const override { return "TordAccEntireProvider"; }

    // The order lines' statement (its values bound by the command's parameters).
    TvqaGather MakeSQL() const;
    // The order lines' command of the run; nullptr outside it.
    TkvcSQLCommand* OrdersCMD() const { return FOrdersCMD.get(); }
    // The stock section's material cache; nullptr without a stock section.
    TMatBuffers* MatBuffers();

    // The current line's quantity x price (to four decimals) and the amounts
    // the cells show: + increment - discount; + tax; + increment + tax - discount.
    Currency OtmPreTax() const;
    Currency OtmPreTotal() const;
    Currency OtmTotal() const;

protected:
    void DoInitAccountData(Integer vAccount) override;
    void DoSectionFetch(TkvrFetch& vFetch) override;
    void DoInitLayouts(TpmrGroups* vGroups) override;
    // "Materials" descriptors of the current material, "Bills" and
    // "BilItems" ones of the current line; others are left to the others.
    void DoRequestDescriptor(TvqeDescriptorsList& vDscList, TkvrCell* vCell, Integer vID, const std::string& vGuid,
                             const std::string& vName, bool& vHandled) override;
    void DoInitRequests() override;
    void DoStart() override;
    void DoFinish() override;

private:
    TkvcField* Field(const char* vName) const;
    bool HasRow() const;
    Currency MoneyOf(const char* vName) const;
    Currency Amount() const;

    TstcAccEntireProvider* FstcProvider = nullptr; // not owned
    std::unique_ptr<TkvcSQLCommand> FOrdersCMD;
    TvqaGather FGather;
    TKeyArray WarehousesArr;
    TKeyArray UnitsArr;
    TKeyArray CategoriesArr;
    TKeyArray VarietiesArr;
    Integer FAccount = 0; // the account the command was executed for
};

class TOrdAuditsProvider : public TAuditsProvider {
public:
    using TAuditsProvider::TAuditsProvider;
    std::string ClassName() const override { return "TOrdAuditsProvider"; }

protected:
    // Group "Orders": the kind, dates, the names, amounts, line count, document and note.
    void DoInitLayouts(TpmrGroups* vGroups) override;
    void DoInitRequests() override;
    // "viewOrdAudits" with the order's columns and the names it names.
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetMunimentFld() override { return "OrdMuniment"; }
};
