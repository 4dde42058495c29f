#pragma once

// The own points' bills as received ("سند", seed "ViewVqposBills"): a read
// only journal card over VqposBills with the bill's account, dealer, branch,
// sub-account and warehouse names (each a left join, empty when the bill has
// none), its lines and a panel of its user, time, amounts and e-invoice.
// A bill the posting set aside shows why, and can be tried again, dropped,
// or re-mapped: the material of the chosen line becomes the one picked.

#include "modules/datasync/controls/dasDBCtrls.h"
#include "modules/datasync/controls/dasGrids.h"
#include "modules/datasync/plugin/dasSetAsideBar.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/agenda/agnDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmLabelControl.h"

#include "platform/toolkit/tkStdCtrls.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <memory>
#include <string>

namespace ViewVqposBills {
// The colour of the bill's time in the panel.
inline constexpr TColor CreateDateColor = 7346457;
// "yyyy–mm–dd hh:nn:ss" with en dashes; empty for no time.
std::string PanelTime(TDateTime vTime);
// The panel's label width: its widest label in the language shown, with the
// label's margins; and its cells' width, that and a time beside it.
Integer PanelLabelWidth(const TFont& vFont);
Integer PanelCellWidth(const TFont& vFont);
} // namespace ViewVqposBills

// What the panel shows of the bill read last.
struct TViewVqposBillData {
    TDateTime Date;
    Currency OfrTotal, Discount, Round, Total, Paid, Bank, Cash, Debt;
    std::string EUUID, ENumber, ERefNumber, EStatus;
    // Why the posting set the bill aside ("" when it did not), and whether
    // a user dropped it.
    std::string SetAside;
    bool Dropped = false;
    std::string AccName, DlrName, BrnName, SbaName, WhrName;
};

class TViewVqposBillsForm : public TdasDBForm {
public:
    TViewVqposBillsForm();
    ~TViewVqposBillsForm() override;
    std::string ClassName() const override { return "TViewVqposBillsForm"; }

    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NumberEdit;
    TvqeDBEdit NoteEdit;
    TvqaAccountsEdit AccEdit;
    TagnDealersEdit DealerEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TWarehousesEdit WarehouseEdit;
    TvqaBranchesEdit BranchEdit;
    TvqePosesEdit PoseEdit;
    TvqePosesEdit PointEdit;
    std::unique_ptr<TVqposBilItemsGrid> CbplItemsGridOwned;
    TVqposBilItemsGrid& CbplItemsGrid;
    std::unique_ptr<TprmLabelControl> LabelControlOwned;
    TprmLabelControl& LabelControl;
    // Why the posting set the bill aside (or that a user dropped it), in red
    // under the panel, hidden while the bill is not set aside, and its actions.
    TdasSetAsideBar SetAsideBar;
    TprmLabel& ReasonLabel;
    TMaterialsEdit& RemapEdit;
    TButton &RemapBtn, &ReleaseBtn, &DropBtn;

    const TViewVqposBillData& Data() const { return FData; }
    // The panel again from the bill read last.
    void BuildInfo();
    // What a user does with the bill set aside (the bill read again after):
    // try it again on the next posting, drop it, or re-map the chosen line's
    // material to RemapEdit's.
    void ReleaseClick();
    void DropClick();
    void RemapClick();

    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    bool DoGetReadOnly() override { return true; }
    void DoGatherSQL(TSQLGather& Gather) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoLoadID(Int64 vID) override;

private:
    void SetAsideAction(const std::function<void(TkvcSQLTransaction&, Int64)>& vAction);
    void EnableSetAside();
    TViewVqposBillData FData;
};
