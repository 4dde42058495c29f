#pragma once

// The screens that define and follow the documents' workflow: the stages
// card and table, the signs card, and the two tracking lists (the documents
// waiting at the user's stages, and the finished ones).
//
// Main thread only; the tracking list's two timers fire on it.

#include "modules/documents/plugin/vqrWorkflowTimers.h"
#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrDBCtrlsArcStages.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/dbcontrols/prmDBCtrls.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <memory>
#include <string>

// A control of the documents library that tells its double click.
template <class TBase> class TWkfDblClick : public TBase {
public:
    std::function<void()> OnDblClickProc;
    void DblClick() override {
        TBase::DblClick();
        if (OnDblClickProc) OnDblClickProc();
    }
};

// The stages: name, whether final, colour.
class TArcStagesCardForm : public TvqrDBForm {
public:
    TArcStagesCardForm();
    ~TArcStagesCardForm() override;
    std::string ClassName() const override { return "TArcStagesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBCheckBox IsFinalStageChk;
    TprmDBColorComboBox ColorComboBox;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

// Every stage, edited in place.
class TArcStagesTblForm : public TvqeForm {
    std::unique_ptr<TvqrArcStagesTable> FArcStagesGrid;

public:
    TArcStagesTblForm();
    ~TArcStagesTblForm() override;
    std::string ClassName() const override { return "TArcStagesTblForm"; }

    TvqrArcStagesTable& ArcStagesGrid;

protected:
    void DoStartUp() override;
};

// The stage signs: name, colour, deny and approve; a sign is never both.
class TAcsSignsForm : public TvqrDBForm {
public:
    TAcsSignsForm();
    ~TAcsSignsForm() override;
    std::string ClassName() const override { return "TAcsSignsForm"; }

    static constexpr std::string_view MsgDenyOrApprove = "اختيار الغاء او موافقة";

    TvqeDBEdit NameEdit;
    TprmDBColorComboBox ColorComboBox;
    TvqeDBCheckBox AcssIsCancelChk;
    TvqeDBCheckBox AcssIsApproveChk;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
};

// The stages of one document type, reordered by moving rows; OK writes them.
class TEditDocTypeStagesForm : public TvqrForm {
    std::unique_ptr<TvqrDctStagesGrid> FDtsGrid;

public:
    TEditDocTypeStagesForm();
    ~TEditDocTypeStagesForm() override;
    std::string ClassName() const override { return "TEditDocTypeStagesForm"; }

    TprmEdit DocTypeEdit;
    TvqrDctStagesGrid& DtsGrid;
    TprmButton OKBtn;
    TprmButton CloseBtn;
};

// The routes of each document type under its stages, the type's stages
// edited in a dialog; the edit buttons only for a user holding "Update".
class TDocTypeRoutesForm : public TvqrForm {
    std::unique_ptr<TWkfDblClick<TvqrDctRoutesGrid>> FDtrGrid;
    std::unique_ptr<TWkfDblClick<TvqrDocTypesListBox>> FDocTypesListBox;

public:
    TDocTypeRoutesForm();
    ~TDocTypeRoutesForm() override;
    std::string ClassName() const override { return "TDocTypeRoutesForm"; }

    static constexpr std::string_view MsgDocRouter = "archives->msgDocRouter";

    // The selected type's id; 0 without one.
    Integer DocType() const;
    // The routes of the selected type, the grid captioned with its name.
    void ReadRoutes();
    // The stages dialog for the selected type (with "Update" only); the
    // routes read again when it was saved.
    void EditStages();
    // The stages dialog for a type: true when OK wrote the stages.
    static bool EditDocTypeStages(Integer vDocType);
    // The route dialog for the current route row (with "Update" only, a
    // selected type and a row of a stage other than 0); the routes read again.
    void EditRoute();
    // The route dialog for a type's stage and route (0: a new one).
    static bool EditDocTypeRoutes(Integer vDocType, Integer vStage, Int64 vRoute);

    TvqrDctRoutesGrid& DtrGrid;
    TvqrDocTypesListBox& DocTypesListBox;
    TprmEdit FindEdit;
    TprmButton EditDtsBtn;
    TprmButton EditDtrBtn;
    TprmButton ManageDocTypesBtn;
    TprmButton ArcStagesTblBtn;
    TprmButton AcsSignsBtn;

protected:
    void DoStartUp() override;
    void DoParamsChanged() override;
    std::string DefaultsProfileName() override { return {}; }

public:
    // Enter anywhere edits the current route.
    void KeyDown(Word& Key, TShiftState Shift) override;
};

// One route of a document type's stage: who sees the documents there, the
// descriptors filled and the operations that lead on. Reads and navigates
// only the routes of its type and stage; a route without a stage is refused.
class TEditDocTypeRoutesForm : public TvqrDBForm {
    std::unique_ptr<TvqrDurStatesGrid> FDraGrid;

public:
    TEditDocTypeRoutesForm();
    ~TEditDocTypeRoutesForm() override;
    std::string ClassName() const override { return "TEditDocTypeRoutesForm"; }

    static constexpr std::string_view MsgNoStage = "المرحلة غير محددة";

    Integer DocType() const { return FDocType; }
    Integer Stage() const { return FStage; }

    TvqrDocTypesEdit DocTypeEdit;
    TvqrArcStagesEdit StageEdit;
    TvqeUsrGroupsEdit StageUserEdit;
    TwkfDscGroupsEdit DscGroupsEdit;
    TvqeDBCheckBox UserDocsChk;
    TvqeDBCheckBox UseDepartmentChk;
    TvqrDurStatesGrid& DraGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoParamsChanged() override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void InitPostValidators() override;
    std::string DefaultsProfileName() override { return {}; }

private:
    Integer FDocType = 0;
    Integer FStage = 0;
};

// The documents waiting at the user's stages, filtered; read 300 ms after
// the last filter change, and again every N minutes with an auto-refresh of
// N. The two check boxes, the auto-refresh and the from-date are the user's
// options, restored when it opens and kept when it closes.
class TDocWorkflowForm : public TvqrForm {
    std::unique_ptr<TWkfDblClick<TvqrDocWorkflowGrid>> FDwfGrid;

public:
    TDocWorkflowForm();
    ~TDocWorkflowForm() override;
    std::string ClassName() const override { return "TDocWorkflowForm"; }

    static constexpr const char* OptNoFinalStages = "Workflow.NoFinalStages";
    static constexpr const char* OptTodayStages = "Workflow.TodayStages";
    static constexpr const char* OptAutoRefresh = "Workflow.AutoRefresh";
    static constexpr const char* OptFromDate = "Workflow.FromDate";

    // The list again for the filters (nothing while locked).
    void Reload();
    // Managing the current row's state (double click, Enter).
    void ManageState();
    // A filter changed.
    void HitTimer() { FTimers.Hit(); }
    bool Locked() const { return FTimers.Locked; }

    TvqrDocWorkflowGrid& DwfGrid;
    TvqrDocTypesEdit DocTypesEdit;
    TvqeUsersEdit UsersEdit;
    TvqeMunimentsEdit MunEdit;
    TvqrArcStagesEdit ArcStageEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmCheckBox NoFinalStagesChk;
    TprmCheckBox TodayStagesChk;
    TprmEdit FindEdit;
    TprmEdit AutoRefreshEdit;
    TprmButton RefreshLbl;
    TprmButton FinalDocWorkflowLbl;
    TTimer ReloadTimer;
    TTimer AutoRefreshTimer;

protected:
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    std::string DefaultsProfileName() override { return {}; }

private:
    // A main-thread timer as the scheduler's one-shot wait.
    class TFormTimer : public TvqrWorkflowTimers::ITimer {
    public:
        explicit TFormTimer(TTimer& vTimer) : FTimer(vTimer) {}
        void Start(Cardinal vInterval) override {
            FTimer.SetEnabled(false);
            FTimer.SetInterval(vInterval);
            FTimer.SetEnabled(true);
        }
        void Stop() override { FTimer.SetEnabled(false); }

    private:
        TTimer& FTimer;
    };
    void RestoreOptions();
    void SaveOptions();

    TFormTimer FReloadWait;
    TFormTimer FAutoRefreshWait;
    TvqrWorkflowTimers FTimers;
};

// The finished documents, found by a text.
class TFinalDocWorkflowForm : public TvqrForm {
    std::unique_ptr<TWkfDblClick<TvqrDocWorkflowGrid>> FDwfGrid;

public:
    TFinalDocWorkflowForm();
    ~TFinalDocWorkflowForm() override;
    std::string ClassName() const override { return "TFinalDocWorkflowForm"; }

    void Reload();
    void ManageState();

    TvqrDocWorkflowGrid& DwfGrid;
    TprmEdit FindEdit;

protected:
    void DoStartUp() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    std::string DefaultsProfileName() override { return {}; }
};
