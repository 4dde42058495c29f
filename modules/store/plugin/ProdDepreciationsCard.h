#pragma once

// The production scrap card of the store plug-in ("الهالك", seed
// "ProdDepreciations"): the scrap ledger of the activities newest first, 350
// a page as the cycles' card reads, filtered by activity; a row opens its
// production bill. A recorded scrap is deleted here, a credit a production
// bill took in is not (its bill stands on it). Main thread only; everything
// runs on the session's transaction.

#include "modules/store/plugin/ProdCyclesCard.h"

#include <memory>
#include <string>

namespace ProdDepreciationsCard {

inline constexpr const char* SeedName = "ProdDepreciations";
// Told when the row to delete was taken in by a production bill.
inline constexpr const char* MsgBilledScrap = "msgPtdpBilled";

} // namespace ProdDepreciationsCard

class TProdDepreciationsCardForm : public TProdPagedCardForm {
public:
    TProdDepreciationsCardForm();
    ~TProdDepreciationsCardForm() override;
    std::string ClassName() const override { return "TProdDepreciationsCardForm"; }

    void DeleteClick();
    void BillClick();

    TProdPagedGrid& PtdpGrid;

    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* DebitCol = nullptr;
    TprmCustomColumn* CreditCol = nullptr;
    TprmCustomColumn* ProdQntCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;
    TprmCustomColumn* PactIDCol = nullptr;
    TprmCustomColumn* BilIDCol = nullptr;
    TprmCustomColumn* CreateDateCol = nullptr;

protected:
    void DoBuildLinks() override;
    Integer LoadPage(Integer vOffset, Integer vLimit) override;
};
