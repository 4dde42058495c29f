#pragma once

// The line grids of the vouchers written as pairs (unit vqaGrids): the user
// enters one side of each movement and the grid adds the counter line
// itself, marked automatic (ItmIsAuto). The counter lines are never shown:
// the grids read only the user's lines and make the counter lines anew on
// every write, so a saved voucher saved again holds each pair once.
//
// - TvqaCashItemsGrid: each line against the voucher's cash account (else
//   the kind's); and the settlement of small balances of chosen accounts,
//   per currency at today's rate, with a base-currency line for the rest.
// - TvqaCurDiffItemsGrid: exchange differences, lines of base amounts only,
//   each against the voucher's account in the base currency at rate 1.
// - TvqaBranchItemsGrid: a line in the voucher's branch against the
//   voucher's account; a line in another branch through the current
//   accounts of both branches, as two pairs, so each branch balances alone.
//   Such a line is refused before anything is written while the kind names
//   no central branch or either branch has no current account.
//
// Main thread only; the writes run inside the voucher form's transaction.

#include "modules/accounting/agent/vqaClassesCurDiff.h"
#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "framework/objects/prmClassesParams.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vqaGridsCash {

// The refusals of a line in a foreign branch that cannot be booked.
inline constexpr std::string_view MsgNoKindBranch = "لم يتم تحديد الفرع بالخصائص";
inline constexpr std::string_view MsgNoCurrentAccount = "لم يتم تحديد الحساب الجاري للفرع";

} // namespace vqaGridsCash

// What the cash, exchange-difference and branch grids share: a row is
// written with its counter lines, so only the user's lines are read (the
// counter lines are made again on every write), voucher line n is on row
// n div the lines a row writes, and the dates are checked but not balanced.
class TvqaUserLinesGrid : public TvqaVouItemsGrid {
public:
    explicit TvqaUserLinesGrid(Integer vLinesPerRow) : FLinesPerRow(vLinesPerRow) {}
    std::string ClassName() const override { return "TvqaUserLinesGrid"; }
    // The row of voucher line vNumber.
    void GoToNumber(Integer vNumber) override;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    void InitPostDateValidators(const TBandCheckArr& vDates) override;

private:
    Integer FLinesPerRow;
};

// The cash and exchange-difference grids: a line is written with its counter
// line as one pair.
class TvqaPairItemsGrid : public TvqaUserLinesGrid {
public:
    TvqaPairItemsGrid() : TvqaUserLinesGrid(2) {}
    std::string ClassName() const override { return "TvqaPairItemsGrid"; }

protected:
    void InitPostBranchValidators(const TBandCheckArr& /*vBranches*/) override {}
    // The voucher's account, else the kind's default one.
    virtual Integer CounterAccount(const TVouInfo& vInfo) = 0;
    // The line and its counter line, the debit one first, one face; the
    // line's descriptor values under the line's number.
    void WritePair(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, const TItmBand& vBand,
                   const TItmBand& vCounter, Integer& vNumber, Integer& vFace);
};

class TvqaCashItemsGrid : public TvqaPairItemsGrid {
public:
    std::string ClassName() const override { return "TvqaCashItemsGrid"; }

    TCashVoucherMuniment* CashMunItem();
    // Appends lines settling the accounts the params choose ("MaxBalance",
    // "Cur" and the account selection of the balance-parameters dialog):
    // each account whose whole base balance is not 0 and at most MaxBalance
    // gets one line per currency at today's rate, then one base-currency
    // line for what remains. The grid is left unmodified.
    void AccSettlement(const std::shared_ptr<IMiscParams>& vParams);

protected:
    void WriteBand(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, TItmBand& vBand, const TVouInfo& vInfo,
                   Integer& vNumber, Integer& vFace) override;
    Integer CounterAccount(const TVouInfo& vInfo) override;
};

class TvqaCurDiffItemsGrid : public TvqaPairItemsGrid {
public:
    TvqaCurDiffItemsGrid();
    std::string ClassName() const override { return "TvqaCurDiffItemsGrid"; }

    TCurDiffVoucherMuniment* CurDiffMunItem();
    // The rows replaced by the list's items.
    void LoadList(const TCurDiffList& vList);

protected:
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoInitDBInfo() override;
    TItmBand ActiveBand() override;
    void DoReadBand(TkvcSQLCommand& vCommand) override;
    void WriteBand(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, TItmBand& vBand, const TVouInfo& vInfo,
                   Integer& vNumber, Integer& vFace) override;
    Integer CounterAccount(const TVouInfo& vInfo) override;
};

// A row is two lines in the same branch, four in a foreign one.
class TvqaBranchItemsGrid : public TvqaUserLinesGrid {
public:
    TvqaBranchItemsGrid() : TvqaUserLinesGrid(4) {}
    std::string ClassName() const override { return "TvqaBranchItemsGrid"; }

    TBranchVoucherMuniment* BranchMunItem();

protected:
    // The base's checks, then for every line in another branch than the
    // voucher's: the kind's central branch and the current accounts of both
    // branches must be set.
    void DoInitPostValidators() override;
    void InitPostBranchValidators(const TBandCheckArr& vBranches) override;
    void WriteBand(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, TItmBand& vBand, const TVouInfo& vInfo,
                   Integer& vNumber, Integer& vFace) override;

private:
    struct TBranchAccounts {
        Integer Current = 0; // BrnAccCurrent
        Integer Cash = 0;    // BrnAccCash
    };
    // Loaded on first need, by branch id.
    const std::map<Integer, TBranchAccounts>& Branches();
    Integer CurrentAccount(Integer vBranch);
    std::map<Integer, TBranchAccounts> FBranches;
    bool FBranchesLoaded = false;
};
