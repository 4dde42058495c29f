#pragma once

// The data roll-over dialog (unit RoundData, "تدوير البيانات", seed
// "RoundData" of the general tools, modal): the new database's name, the
// profit-and-loss account (required), the purchase and sale request kinds
// and the three sort choices. Closed with OK, the firm's data is rolled over
// into a new database by the database scriptor's round action, with these
// choices as its parameters, and the new database joins the recent
// connections (its password enciphered there, as every entry's). An empty
// name is the firm's database name and "_round"; the connection makes it one
// no database has yet ("…_round1" …). Only a plain identifier is taken as
// the name: any other is refused before the scriptor sees it. The three
// look-ups are remembered per user. Main thread only.

#include "modules/store/stfDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <string>

class TSeedItems;
class TvqeSession;

namespace RoundData {

inline constexpr const char* SeedName = "RoundData";
// The database the roll-over makes for the typed name: the typed name
// (trimmed), else the session's database name and "_round", made unique by
// the connection; "" without a connection.
std::string TargetName(TvqeSession& vSession, const std::string& vTyped);
// The seed under "GeneralTools", modal; nothing when there.
void RegisterSeed(TSeedItems* vSeeds);

} // namespace RoundData

class TRoundDataForm : public TstfForm {
public:
    TRoundDataForm();
    ~TRoundDataForm() override;
    std::string ClassName() const override { return "TRoundDataForm"; }

    // Rolls the data over into the target database with the dialog's
    // choices, adds it to the recent connections and reloads the session;
    // the target's name, "" when nothing was done (no session, no name).
    // A refused name says so and does nothing; an error of the round action
    // propagates after the status is hidden, the recent connections unchanged.
    std::string RoundDB();

    TprmEdit NameEdit;
    TvqaAccountsEdit AccProfitLossEdit;
    TvqeMunimentsEdit OrdBuyRequestMunEdit;
    TvqeMunimentsEdit OrdSaleRequestMunEdit;
    TprmCheckBox SortCategoryChk;
    TprmCheckBox SortVarietyChk;
    TprmCheckBox SortBatchChk;
    TprmButton OKBtn;
    TprmButton CancelBtn;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNone; }
    std::string DefaultsProfileName() override { return {}; }
    void DoStartUp() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    // The look-ups remembered; closed with OK, the roll-over.
    void DoClose(TCloseAction& Action) override;

private:
    bool FClosed = false;
};
