#pragma once

// The outside points' banks card ("البنوك", seed "TrvBanks"): a bank of the
// element table TrvBanks with the account its payments reach and its
// commission; the points take the banks of the bank group their card names.

#include "modules/datasync/controls/dasDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <string>

class TTrvBanksCardForm : public TdasDBForm {
public:
    TTrvBanksCardForm();
    ~TTrvBanksCardForm() override;
    std::string ClassName() const override { return "TTrvBanksCardForm"; }

    TvqeDBEdit NameEdit;
    TvqaAccountsEdit AccountEdit;
    TvqeDBNumberEdit CommissionEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoLoadID(Int64 vID) override;
};
