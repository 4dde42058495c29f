#pragma once

// The currencies card ("بطاقة العملات"): a currency's name, code and
// fractional unit, with its rate, buy and sale prices shown read-only (the
// rates dialog changes them). Its tools open that dialog, after which the
// record is read again, and the currency's rate history. Main thread only;
// every statement runs on the session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <string>
#include <string_view>

namespace CurrenciesCard {
inline constexpr std::string_view Caption = "بطاقة العملات";
} // namespace CurrenciesCard

class TCurrenciesCardForm : public TvqrDBForm {
public:
    TCurrenciesCardForm();
    ~TCurrenciesCardForm() override;
    std::string ClassName() const override { return "TCurrenciesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CurCodeEdit;
    TvqeDBEdit CurPartNameEdit;
    TvqeDBNumberEdit CurPartValueEdit;
    TvqeDBNumberEdit CurEquEdit;
    TvqeDBNumberEdit vqeDBNumberEdit1;
    TvqeDBNumberEdit vqeDBNumberEdit2;

    // "اسعار الصرف": the rates dialog for a saved currency, then the record
    // again (the dialog changes its rate, buy and sale prices).
    void EditCurExchangesClick();
    // "جدول تغير الصرف": the rate history of the current currency.
    void CurHistoryClick();

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoBuildLinks(TprmDBState State) override;
    // A new currency starts at the rate 1, which its rate edit shows at once
    // (a rate of 0 would make every amount in it worth nothing).
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    // The accounting agent's currency table and base follow every save,
    // delete and re-rating at once; a new currency is read again, so that
    // the card shows the rate it was stored with.
    void DoAfterPost(TprmDBState OldState) override;
    void DoAfterDelete(Int64 vID) override;

private:
    static void ReloadAgentCurrencies();
};
