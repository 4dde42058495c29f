#pragma once

// The account ledger (part of the unit vqaReports): account after account,
// a header row, the account's ledger rows as the ledger builder makes them
// with a running balance, then a summary of those rows per cross account (or
// per cross account's parent with "UseSummaryAccParent"). Rows without a
// single cross account, and the opening rows, show and are summarised under
// a pseudo-account of id 0.

#include "modules/accounting/agent/vqaClassesLedger.h"
#include "modules/accounting/reports/vqaReports.h"

#include "framework/params/pmpClassesBalance.h"

#include <memory>
#include <vector>

class TkvrSection;

class TrepAccLedger : public TrepAccBalances {
public:
    using TrepAccBalances::TrepAccBalances;
    ~TrepAccLedger() override;
    std::string ClassName() const override { return "TrepAccLedger"; }
    // The report defines all its sections itself.
    TpmrReportMode ReportMode() const override { return rmCustom; }

    bool prmUseSummaryAccParent = false; // "UseSummaryAccParent"

    // The current ledger row (an empty one outside an account's rows); the
    // running balance of the account's rows.
    const TLedgerCacheItem& Record() const { return *FRecord; }
    const TBalance& SumBalance() const { return FSumBalance; }
    // The builder while the report runs; nullptr otherwise.
    TAccLedgerManager* Manager() const { return FManager.get(); }

protected:
    void Start() override;
    void Finish() override;
    void DoInitSections(TkvrSections* ASections) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    // Only when a cell shows an account's balance: the rows, their running
    // balance, the opening rows and the summary are the builder's own.
    bool DoNeedsAccBalances() override;
    void InitCache() override;
    std::unique_ptr<TAccBuffers> CreateAccBuffers() override;

private:
    void AccountsFetch(TkvrFetch& vFetch);
    void VouItemsFetch(TkvrFetch& vFetch);
    void AccSummaryFetch(TkvrFetch& vFetch);
    TBalance SummaryAt(Integer vIndex) const;

    TBalance FSumBalance;
    std::vector<TBalance> FAccBalances; // by summary key; Hit marks the keys with rows
    TkvrSection* FAccSection = nullptr;
    TkvrSection* FItmSection = nullptr;
    TkvrSection* FAccSummarySection = nullptr;
    // The builder's row being shown, read where it lies: a copy of its texts
    // for every row cost more than the cells that read it.
    const TLedgerCacheItem* FRecord = &NoRecord();
    static const TLedgerCacheItem& NoRecord();
    std::unique_ptr<TAccBuffer> FNoneAccBuf;
    TKeyArray FAcceptedAccounts;
    std::unique_ptr<TAccLedgerManager> FManager;
    std::shared_ptr<IMiscParams> FBufferParams;
    Integer FItemPos = 0;
    Integer FSummaryPos = 0;
};
