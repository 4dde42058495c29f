#pragma once

// The settlements of accounts' open voucher lines: into the account's own
// currency ("نسويه عملات الحسابات", TAccCurReconcilementsForm) or into its
// own branch ("نسويه فروع الحسابات", TAccBrnReconcilementsForm). Documents of
// table "AccReconcilement"; the lines grid writes the lines and the
// settlement's voucher in the save's transaction.
//
// A new settlement starts only from the account filter dialog
// (vqaSelectAccParams): cancelled, or a choice with no open line, leaves the
// form where it was and makes nothing. "اختيار البيانات" chooses again while
// the settlement is new. The status bar tells who entered the settlement and
// its number.

#include "modules/accounting/agent/vqaClassesCurDiff.h"
#include "modules/accounting/forms/vqaDBForms.h"
#include "modules/accounting/grids/vqaGridsReconcile.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmLabelControl.h"

#include <memory>
#include <string>
#include <string_view>

namespace AccReconcilements {

inline constexpr std::string_view CurCaption = "نسويه عملات الحسابات";
inline constexpr std::string_view BrnCaption = "نسويه فروع الحسابات";

} // namespace AccReconcilements

// What the two settlement forms share; TList the open-lines list and TGrid
// its lines grid.
template <class TList, class TGrid> class TAccReconcilementsScreen : public TvqaMunimentForm {
    std::unique_ptr<TList> FList;
    std::unique_ptr<TGrid> FGrid;

public:
    TAccReconcilementsScreen(const char* vName, std::string_view vCaption);
    ~TAccReconcilementsScreen() override;

    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TGrid& AcrcItemsGrid;
    // Three cells: the user who entered it, one left empty, its number.
    TprmLabelControl StatusBar;
    // The open lines between accepting New and the state change that moves them into the grid.
    TList& List() { return *FList; }
    // The filter dialog again; a confirmed choice replaces the lines.
    void SelectDataClick();
    // The status bar's texts, by cell.
    std::string StatusText(Integer vCell) const;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoBuildLinks(TprmDBState State) override;
    void DoLoadID(Int64 vID) override;
    void DoParamsUpdated() override;
    void DoMunimentChanged() override;
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void InitPostValidators() override;
    bool DoCheckHiddenItems() override { return false; }

private:
    void UpdateStatus();
    // The line the parameter "Number" names, when given, becomes the grid's current one.
    void GoToNumberParam();
    std::string FStatus[3];
};

class TAccCurReconcilementsForm : public TAccReconcilementsScreen<TAccrItmList, TAccrItemsGrid> {
public:
    TAccCurReconcilementsForm();
    std::string ClassName() const override { return "TAccCurReconcilementsForm"; }
};

class TAccBrnReconcilementsForm : public TAccReconcilementsScreen<TAcbnItmList, TAcbnItemsGrid> {
public:
    TAccBrnReconcilementsForm();
    std::string ClassName() const override { return "TAccBrnReconcilementsForm"; }
};
