#pragma once

// The services reports (unit srvReports): the report bases of the services
// module, the services report with its bill print, and the section of
// service bills in the statement of account.
//
// TsrvReport stands on the accounting report base: it reads the service
// direction ("SrvType") and turns the descriptor criteria of service bills
// into a selection of bill ids. TrepServices lists service bills in header
// and detail rows on one command: one header per bill (its amounts, its
// paid and unpaid parts, the running total of the bills so far) and one
// detail row per expense line of the bill, or one empty detail for a bill
// without lines. A report of another module over its own bills (the medical
// services) derives from it and changes the table (DBTableName), the
// descriptor kind (BilDscGuid) and the statement (DoGatherSQL).
//
// Amounts of a bill row are in the bill's currency (SbilCur), its cells
// carrying that currency as their data; the paid and unpaid parts are the
// journal's base amounts in the bill's currency at its rate, as the pay grid
// shows them; the running total of bills that may be in several currencies
// sums their base amounts (total at the bill's rate) and carries the base
// currency.
//
// TsrvAccEntireProvider prints the service bills of the statement's account
// between its vouchers: a bill before the first voucher dated after it, and
// before a voucher of its own date whose journal is not below the bill's.
// The library registers it with the statement when it loads.
//
// Every value from outside reaches the statement bound or as an integer;
// database errors propagate out of Start and the fetches. Main thread only.

#include "modules/services/srvClasses.h"

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/reports/vqaReports.h"
#include "modules/accounting/reports/vqaReportsEntire.h"

#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlSet.h"

#include <memory>
#include <string>

class TkvcField;
class TkvcSQLCommand;

// The caches a services report may load (InitCacheArrays); a flag's value
// is 1 << ordinal.
enum TsrvCacheItem : int {
    ccvServices // the names of "Services" into the element cache
};
using TsrvCacheItems = TSet<TsrvCacheItem>;

namespace srvReports {

// The paid and unpaid parts of a bill from its journal's sides vDebit and
// vCredit (base amounts), in the bill's currency at vEqu (a rate of 0 or
// below counts as 1): paid the smaller side when neither is 0, else 0;
// unpaid the difference of the sides, never negative.
Currency BillPaid(Currency vDebit, Currency vCredit, double vEqu);
Currency BillRemain(Currency vDebit, Currency vCredit, double vEqu);
// vValue of the bill's currency in the base currency at vEqu, rounded to
// four decimals (a rate of 0 or below counts as 1).
Currency BillToBase(Currency vValue, double vEqu);

} // namespace srvReports

class TsrvReport : public TvqaReport {
public:
    using TvqaReport::TvqaReport;
    std::string ClassName() const override { return "TsrvReport"; }

    // "SrvType": the direction of the services listed, 1 income, -1
    // expense; 0 every service.
    Integer prmSrvType = 0;
    // The ids of the bills whose descriptor values meet the criteria (filter
    // 55 and the "Descriptors" rows): "" without a criterion, "{-1}" when
    // nothing passes. Also the parameter "DscSrvFilter".
    std::string prmDscSrvFilter;

    using TvqaReport::InitCacheArrays;
    // With ccvServices the names of the services join the element cache.
    void InitCacheArrays(TsrvCacheItems vCaches);

protected:
    void DoGatherReportParams() override;
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
};

// A services report of a header section holding a detail section.
class TsrvHeaderDetailReport : public TsrvReport {
public:
    using TsrvReport::TsrvReport;
    std::string ClassName() const override { return "TsrvHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

// A services report of one detail section.
class TsrvDetailReport : public TsrvReport {
public:
    using TsrvReport::TsrvReport;
    std::string ClassName() const override { return "TsrvDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

// The services report "repServices".
class TrepServices : public TsrvHeaderDetailReport {
public:
    using TsrvHeaderDetailReport::TsrvHeaderDetailReport;
    std::string ClassName() const override { return "TrepServices"; }

    // "SbilID": one bill (0 every bill); bill ids are 64-bit.
    Int64 prmSbilID = 0;
    // "AccBenefit": only the bills with an expense line for that beneficiary
    // account, all their lines listed; 0 every bill.
    Integer prmAccBenefit = 0;
    // "Service": the bills of that service; 0 every service.
    Integer prmService = 0;

    // The descriptor kind of the bills' descriptor cells: "Services".
    virtual std::string BilDscGuid() const { return srvClasses::DscGuidServices; }
    // The table (or view) of the bills: "SrvBills".
    virtual std::string DBTableName() const { return "SrvBills"; }

    // The statement of the report's parameters with its bound values, one
    // row per expense line (one for a bill without lines), by date, bill
    // and line; DoGatherSQL has run.
    TvqaGather MakeGather();
    // Its text.
    std::string MakeSQL();

    // The bill of the current header; 0 before the first.
    Int64 CurrentBill() const { return FID; }
    // The running base total of the bills whose header was printed.
    Currency Total() const { return FTotal; }

    // One header per bill; the command is not moved.
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    // The expense lines of the header's bill; the next bill's first row is
    // left for its header.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The last addition to the finished statement; nothing here.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}

    // The base's start, the running total back to 0, the statement
    // executed; the first row's account made current.
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The base's caches, users and kinds, dealers, branches, sub-accounts
    // and services.
    void InitCache() override;
    // A descriptor of BilDscGuid: the row's column of it; others the base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;

    // The command's column; nullptr at the end or without it.
    TkvcField* Field(const char* vName) const;

private:
    Int64 FID = 0;
    Currency FTotal;
};

// The bill print "repSrvBill": the services report under its own name.
class TrepSrvBill : public TrepServices {
public:
    using TrepServices::TrepServices;
    std::string ClassName() const override { return "TrepSrvBill"; }
};

// The service bills of the statement's account, by date and bill, merged
// between its vouchers.
class TsrvAccEntireProvider : public TAccEntireProvider {
public:
    using TAccEntireProvider::TAccEntireProvider;
    ~TsrvAccEntireProvider() override;
    std::string ClassName() const override { return "TsrvAccEntireProvider"; }

    // The names of the services by id, filled at the start.
    TKeyArray ServicesArr;
    // The bills' command of the run; nullptr outside it.
    TkvcSQLCommand* SrvCmd() const { return FSrvCmd.get(); }

protected:
    // The services' names and the bills' statement: the account bound, the
    // statement's period, the user's kinds.
    void DoStart() override;
    void DoInitLayouts(TpmrGroups* vGroups) override;
    void DoInitRequests() override;
    // The account's bills selected, the first one current.
    void DoInitAccountData(Integer vAccount) override;
    // A bill before the statement's current voucher; acmEof, without moving
    // on, at the first one that comes after it.
    void DoSectionFetch(TkvrFetch& vFetch) override;
    void DoFinish() override;

private:
    TkvcField* Field(const char* vName) const;

    std::unique_ptr<TkvcSQLCommand> FSrvCmd;
    TvqaGather FGather;
    Integer FAccount = 0; // the account the command was executed for
};
