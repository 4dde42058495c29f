#pragma once

// The lines of one stock bill in memory (part of the unit stcClasses):
// TBtmBandList holds the TBtmBand lines of a bill with their running totals
// and is the base of the bill writers, which add the bill header.

#include "modules/stock/agent/stcClassesBills.h"

#include "framework/objects/prmClassesRoot.h"
#include "framework/params/pmpClasses.h"

#include <vector>

class TBtmBandList : public TprmObject {
public:
    std::string ClassName() const override { return "TBtmBandList"; }

    // Copies the line to the end; answers its index (the count before).
    Integer Add(const TBtmBand& vBand);
    // The line at vIndex, valid until the list grows; nullptr outside
    // 0 .. Count - 1.
    TBtmBand* GetItems(Integer vIndex);
    const TBtmBand* GetItems(Integer vIndex) const;
    TBtmBand* Items(Integer vIndex) { return GetItems(vIndex); }
    const TBtmBand* Items(Integer vIndex) const { return GetItems(vIndex); }
    // Removes the line at vIndex (nothing outside the list); the later lines
    // move down with their Number and Index unchanged.
    void DeleteIndex(Integer vIndex);
    // Count, face, factor and totals to 0, the room kept; then DoClear.
    void Clear();
    // A new face, only once the list holds lines: the first face is 0.
    void IncFace();
    // Recomputes the totals when a change of the lines left them stale:
    // every line not Auto counts in CurTotal, the material ones (not
    // IsService) also in MatCurTotal and Factor.
    void UpdateBalances();
    // Spreads the bill discount vDiscount over the lines whose taxable
    // amounts make vTotal (the lines not Auto) in proportion to their
    // PreTax, the last of them taking the remainder so that the shares add
    // up to vDiscount; Auto lines get no share. Nothing changes when either
    // is 0. The discount lowers what is taxed: TaxableTotal is vTotal.
    void UpdateBtmBilDiscount(Currency vTotal, Currency vDiscount);
    // The sum of PreTax of the lines not Auto.
    Currency TaxableTotal() const;
    // The totals again on next use, after a change made through Items.
    void BalancesChanged() { FBalancesUpdated = false; }
    // The distinct Element ids of the lines in order of first appearance.
    std::vector<Integer> BtmElements() const;

    Integer Count() const { return FCount; }
    Integer Face() const { return FFace; }
    Currency CurDebit();
    Currency CurCredit();
    Currency CurTotal();
    Currency MatCurDebit();
    Currency MatCurCredit();
    Currency MatCurTotal();
    Currency Factor();

protected:
    virtual void DoClear() {}

private:
    std::vector<TBtmBand> FBtmBandArray; // the lines made so far (at least FCount); FSize is the room reserved
    Integer FSize = 0;
    Integer FCount = 0;
    TBalance FCurBalance;
    TBalance FMatCurBalance;
    Currency FFactor;
    Integer FFace = 0;
    bool FBalancesUpdated = false;
};
