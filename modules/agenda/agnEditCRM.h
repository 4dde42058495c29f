#pragma once

// The CRM card: a new CRM item of a mark, or an existing one, with its
// title, contact, assigned user (from the mark's user set), start and end,
// note and parent, the assigned user's items of the start day, and in its
// side column the CRM links of its own tree and the creation of sub-items.
// The card checks its privileges on the seed "agnCRMs". A card opened from
// another agenda form carries that form's reload procedure: saving, creating
// a sub-item or opening a linked item refreshes it. Opening a linked item
// closes this card (nothing saved) and opens the next from the main
// thread's queue, so one card is open at a time. Main thread only.

#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnDBForms.h"

#include "core/users/vqCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/grids/prmColumns.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace agnEditCRM {

inline constexpr std::string_view Caption = "تعديل";
inline constexpr const char* SeedName = "agnCRMs";
inline constexpr std::string_view LinksLabel = "روابط";
// The validators' messages (ids of the form's own "Agenda" section).
inline constexpr const char* EmptyUserMsg = "msgEmptyUser";
inline constexpr const char* EmptyTitleMsg = "msgEmptyTitle";
inline constexpr const char* EmptyNoteMsg = "msgEmptyNote";
inline constexpr const char* EmptyDateMsg = "msgEmptyDate";
inline constexpr const char* InvalidDateMsg = "msgInvalidDate";
inline constexpr const char* CRMsMsg = "msgCRMs";

// A new CRM item of the mark under vParent starting at vDate, in the card;
// its id once saved (committed), 0 when cancelled or when the mark does not
// exist (no card then).
Int64 DoCreateCRM(Integer vMark, TDateTime vDate, Int64 vParent, agnDBForms::TReloadProc vReload);
// The item in the card; its id once saved, 0 when cancelled or when the
// item does not exist (no card then). vReadOnly: nothing can be changed.
Int64 DoEditCRM(Int64 vID, bool vReadOnly, agnDBForms::TReloadProc vReload);

} // namespace agnEditCRM

class TagnEditCRMForm : public TagnCRMForm {
public:
    TagnEditCRMForm();
    ~TagnEditCRMForm() override;
    std::string ClassName() const override { return "TagnEditCRMForm"; }
    using TagnCRMForm::DoGetCurrentCRMInfo;

    TprmLabel _MarkprmLabel;
    TprmEdit TitleEdit;
    TagnContactsEdit ContactEdit;
    TagnCrmuLinksEdit CrmUserEdit;
    TprmDateEdit FromDateEdit;
    TprmTimeEdit FromTimeEdit;
    TprmDateEdit ToDateEdit;
    TprmTimeEdit ToTimeEdit;
    TprmMemo NoteEdit;
    TagnCRMDataEdit CrmEdit;
    TprmEdit CreateDateEdit;
    TprmEdit CreateUserEdit;
    std::unique_ptr<TvqGrid> CRMGridOwned;
    TvqGrid& CRMGrid;
    TprmStringColumn* FromTimeCol = nullptr;
    TprmStringColumn* ToTimeCol = nullptr;
    TprmStringColumn* MarkCol = nullptr;

    // A new item from the mark row held in FMark, starting at vDate.
    void Load(TDateTime vDate);
    // The item vID as "viewCrmData" gives it; vReadOnly disables every edit.
    void Load(Int64 vID, bool vReadOnly);
    // The assigned user's items of the start day into the grid.
    void LoadCRMs();
    // Writes the item (TagnAgent.WriteCRMData), then Reload; its id.
    Int64 Save();
    TDateTime FromDate();
    TDateTime ToDate();
    // The end follows the start: every mark but a range without a period.
    bool ToDateLocked();
    // "[<mark name>]".
    std::string CrmCaption();

    Int64 FID = 0;
    TManagedParams FMark;
    agnDBForms::TReloadProc FReloadProc;
    std::vector<TManagedParams> FMarks;
    // How many times LoadCRMs filled the grid.
    Integer CRMsLoads() const { return FCRMsLoads; }

    // A linked item's click: this card closes, the item opens next.
    void OnLinkClick(Int64 vID);

protected:
    void DoGetSeedName(std::string& vName) override { vName = agnEditCRM::SeedName; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoStartUp() override;
    void DoParamsUpdated() override;
    void DoBuildLinks() override;
    void DoReload() override;
    void DoNewCrm(Int64 vID) override;
    void DoGetCurrentCRMInfo(TCurrentCRMInfo& vInfo) override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    void FromDateEditChange(bool vFromDate);
    void ShowCaption();
    Integer FCRMsLoads = 0;
    bool FFollowing = false;
};
