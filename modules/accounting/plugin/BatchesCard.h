#pragma once

// The batches card ("الوجبات"): a production batch with its code, barcode,
// production, end-of-production and expiry dates, account, document and
// note, whether it may be issued below zero, and its descriptor values. Its
// activities are kept under "Elements" with the batch code. Main thread
// only; every statement runs on the session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace BatchesCard {
inline constexpr std::string_view Caption = "الوجبات";
} // namespace BatchesCard

class TBatchesCardForm : public TvqrDBForm {
    std::unique_ptr<TbatDescriptorsGrid> FBatDescriptorsGrid;

public:
    TBatchesCardForm();
    ~TBatchesCardForm() override;
    std::string ClassName() const override { return "TBatchesCardForm"; }

    TvqeDBEdit CodeEdit;
    TvqaAccountsEdit AccEdit;
    TvqeDBDateEdit ProdDateEdit;
    TvqeDBDateEdit ProdEndDateEdit;
    TvqeDBDateEdit ExpireDateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TvqeDBCheckBox DenyNegativeBalancesChk;
    TvqeDBEdit ElmBarcodeEdit;
    TbatDescriptorsGrid& batDescriptorsGrid;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    void DoGetActivityData(TvqeActivityData& vData) override;
};
