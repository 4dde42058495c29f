#pragma once

// The regions card ("المناطق"): a region or a book of regions, with its code
// and barcode. A region is never offered as its own book, nor is any region
// under it. Main thread only; every statement runs on the session's
// transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <string>
#include <string_view>

namespace RegionsCard {
inline constexpr std::string_view Caption = "المناطق";
} // namespace RegionsCard

class TRegionsCardForm : public TvqrDBForm {
public:
    TRegionsCardForm();
    ~TRegionsCardForm() override;
    std::string ClassName() const override { return "TRegionsCardForm"; }

    TvqeDBEdit NameEdit;
    TvqaRegionsEdit RgnParentEdit;
    TvqeDBEdit AccCodeEdit;
    TvqeDBCheckBox IsBookChk;
    TvqeDBEdit BarcodeEdit;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    // The region being edited leaves the books the parent edit offers.
    void DoLoadID(Int64 vID) override;
};
