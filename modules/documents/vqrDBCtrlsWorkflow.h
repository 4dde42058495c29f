#pragma once

// The workflow controls of the unit vqrDBCtrls (included by
// "modules/documents/vqrDBCtrls.h"): the tree of an archive's documents, the
// grids that define a document type's workflow (its stages, routes and the
// actions of a route), the user's workflow list and the check-out list, and
// the registry of state-management forms with their base.
//
// Every statement runs on the ERP session's transaction; ids the program
// holds are written as numbers, everything else is bound. Main thread only.

#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrDBCtrlsStateInfo.h"

#include "core/screens/vqeDscControls.h"

#include "framework/grids/prmColumns.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TPopupMenu;
class TDctRoute;
class TDctRoutes;

// ---------------------------------------------------------------- tree

// The documents of one kind (always filtered, also for 0) and, when not 0,
// of one element, below one document when Document is not 0 (the document
// itself included), within the user's document levels and departments. A
// node's name is its text followed by the document's extension (".pdf"), so
// that an icon follows the file type.
class TvqrDocumentsTree : public TvqeDBTree {
public:
    TvqrDocumentsTree();
    std::string ClassName() const override { return "TvqrDocumentsTree"; }

    Integer Muniment() const { return FMuniment; }
    void SetMuniment(Integer Value) { FMuniment = Value; }
    Integer Element() const { return FElement; }
    void SetElement(Integer Value) { FElement = Value; }
    Int64 Document() const { return FDocument; }
    void SetDocument(Int64 Value) { FDocument = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoIDNodeCreated(TkvcSQLCommand& vCommand, TprmIDNode& vNode) override;

private:
    Integer FMuniment = 0;
    Integer FElement = 0;
    Int64 FDocument = 0;
};

// ---------------------------------------------------------------- workflow definition

// The stages a document type passes through ("DctStages" of "DtsType"), in
// order. A save writes each stage once, at the position of its first row,
// numbered from 0 without gaps; empty rows are dropped.
class TvqrDctStagesGrid : public TvqeDBGrid {
public:
    TvqrDctStagesGrid();
    std::string ClassName() const override { return "TvqrDctStagesGrid"; }

    TvqrArcStageCol* DtsStageCol() const { return FDtsStageCol; }

protected:
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitDBInfo() override;

private:
    TvqrArcStageCol* FDtsStageCol = nullptr;
};

// The routes of a document type under its stages, one row per action of a
// route (stages without routes once, tag 0): the first row of a route shows
// its stage and users and is tinted; the row's tag is the route (DtrID).
// Read only: it writes nothing.
class TvqrDctRoutesGrid : public TvqeDBGrid {
public:
    TvqrDctRoutesGrid();
    std::string ClassName() const override { return "TvqrDctRoutesGrid"; }

    // The tint of a route's first row: navy lightened by 240.
    static TColor RouteColor();

    TvqrArcStageCol* DtrStageCol = nullptr;
    TvqeUsrGroupsCol* DtrUsersCol = nullptr;
    TprmDBStringColumn* DraNameCol = nullptr;
    TvqrArcStageCol* DraStageCol = nullptr;
    TvqrAcsSignesCol* DraSignCol = nullptr;
    TvqeDscGroupsCol* DraDscGroupCol = nullptr;

protected:
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) override {}
    bool CanWriteData(Int64 /*vID*/) override { return false; }
    void DoInitPostValidators() override {}
    void DoInitDBInfo() override;
};

// The actions of one route ("DtrActions" of "DraMaster"). The bag of a read
// and a write carries the route's stage ("DtrStage") and descriptor group
// ("DtrDscGroup"): an action that keeps them shows them empty and is saved
// with the route's. Every save writes (forced) and numbers from 0; a row
// without a name is refused before anything is written.
class TvqrDurStatesGrid : public TvqeDBGrid {
public:
    TvqrDurStatesGrid();
    std::string ClassName() const override { return "TvqrDurStatesGrid"; }

    // The refusal of an action row without a name.
    static constexpr std::string_view MissingNameMessage = "يجب تحديد الاسم";

    TprmDBStringColumn* DrsNameCol = nullptr;
    TvqrArcStageCol* DrsStateCol = nullptr;
    TvqrAcsSignesCol* DrsSignCol = nullptr;
    TwkfDscGroupsCol* DrsDscGroupCol = nullptr;
    TvqrActionGuidxxCol* DrsActionGuidCol = nullptr;

protected:
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    void DoInitPostValidators() override;
    void DoInitDBInfo() override;
};

// ---------------------------------------------------------------- workflow list and check-outs

// The records waiting on the logged-in user's workflow stages (every record
// for an administrator); nothing for a user who acts on no stage. Row tag:
// the kind, number: the record (32 bits; the 64-bit id is in the ID column
// and the row's parameter "DwfID"), parameter "DwfJournal": the journal,
// font colour: the sign's colour.
class TvqrDocWorkflowGrid : public TvqrGrid {
public:
    TvqrDocWorkflowGrid();
    ~TvqrDocWorkflowGrid() override;
    std::string ClassName() const override { return "TvqrDocWorkflowGrid"; }

    // Loaded on first use.
    TDctRoutes& UserRoutes();
    // The list again for the screen's criteria (TDctRoutes::SelectUserDocs),
    // the scroll position and the current row kept.
    void ReadData(TManagedParams vParams);
    // The active row's record at its current stage: no move, no stage item.
    TDocStateInfo ActiveStateInfo();

    TprmStringColumn* DwfGuidCol = nullptr;
    TprmIntegerColumn* DwfIDCol = nullptr;
    TprmDataColumn* DwfMunimentCol = nullptr;
    TprmDataColumn* DwfDepartmentCol = nullptr;
    TprmDataColumn* DwfTypeCol = nullptr;
    TprmDataColumn* DwfUserCol = nullptr;
    TprmDataColumn* DwfNameCol = nullptr;
    TprmDataColumn* DwfStageCol = nullptr;
    TprmDataColumn* DwfSignCol = nullptr;
    TprmDateColumn* DwfDocDateCol = nullptr;
    TprmDateColumn* DwfStageDateCol = nullptr;
    TprmStringColumn* DwfPeriodCol = nullptr;
    TprmStringColumn* DwfDocCol = nullptr;
    TprmStringColumn* DwfNoteCol = nullptr;
    TprmStringColumn* DwfStageNoteCol = nullptr;

protected:
    // Opens the row's record in its own form.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void CreateColumns() override;

private:
    std::unique_ptr<TDctRoutes> FUserRoutes;
};

// The records users hold checked out ("MunLocks"); row tag: the user.
// Releasing needs an administrator or the privilege "UnlockDocuments" on
// the screen's seed (vqrDBCtrls::CanUnlockDocuments).
class TvqrMunLockedGrid : public TvqrGrid {
public:
    TvqrMunLockedGrid();
    std::string ClassName() const override { return "TvqrMunLockedGrid"; }

    void ReadData();
    // Releases the check-outs of the ticked rows, in row order; the number
    // released. Refused ("Access denied") to a user who may not release.
    Integer UnlockDocuments();

    TprmSelectColumn* DlgCheckedCol = nullptr;
    TprmDataColumn* DlgUserCol = nullptr;
    TprmDataColumn* DlgMunimentCol = nullptr;
    TprmIntegerColumn* DlgIDCol = nullptr;
    TprmDataColumn* DlgNameCol = nullptr;

protected:
    void CreateColumns() override;
};

namespace vqrDBCtrls {
// The privilege that releases other users' check-outs.
inline constexpr std::string_view UnlockDocumentsPrivilege = "UnlockDocuments";
// An administrator, or a user allowed "UnlockDocuments" on the seed of the
// form vControl sits on (the general privilege without a form).
bool CanUnlockDocuments(TControl* vControl);
// Hours and minutes of vPeriod days, two digits each ("26:05"), hours not
// folded into days; seconds added when not 0 ("26:05:09").
std::string WorkflowPeriodText(double vPeriod);
} // namespace vqrDBCtrls

// ---------------------------------------------------------------- state management

class TvqrManageStatesForm;
using TvqrManageStatesFormClass = std::function<TvqrManageStatesForm*()>;
using TvqrManageStatesCallback = std::function<void()>;

// The state-management form classes by the GUID they manage.
class TvqrManageStates {
public:
    struct TItem {
        std::string Guid;
        TvqrManageStatesFormClass Create;
    };
    // The first class registered for vGuid (exact comparison); nullptr for none.
    const TItem* FindManager(const std::string& vGuid) const;
    // Checks the record out for the user, opens the form of its GUID and
    // shows it modally; true when it closed with OK (then vCallback runs).
    // A record held by another user: "messages->msgDocLocked", false. No
    // form: false. The check-out is released in every case.
    bool Manage(const TDocStateInfo& vInfo, TvqrManageStatesCallback vCallback);
    void Register(std::string vGuid, TvqrManageStatesFormClass vCreate);
    void Unregister(const std::string& vGuid);
    const std::vector<TItem>& Items() const { return FItems; }

private:
    std::vector<TItem> FItems;
};

TvqrManageStates& vqrManageStates();

// Registers the form class T (made modal, as Manage shows it) for T's DWFGuid.
template <class T> void RegisterManageStateForm() {
    vqrManageStates().Register(T::DWFGuid(), [] { return static_cast<TvqrManageStatesForm*>(TprmForm::CreateModal<T>()); });
}

// The base of the state-management forms: the managed record read-only, the
// moves the user's routes allow from its stage, its stage items, the delete
// of the last one for administrators and the records linked by its journal.
class TvqrManageStatesForm : public TvqrDBForm {
public:
    TvqrManageStatesForm();
    ~TvqrManageStatesForm() override;
    std::string ClassName() const override { return "TvqrManageStatesForm"; }

    const TDocStateInfo& DocInfo() const { return FDocInfo; }
    Integer Muniment() const { return FDocInfo.Muniment; }
    Int64 RefID() const { return FDocInfo.RefID; }
    // Loaded on first use.
    TDctRoutes& UserRoutes();
    const std::vector<TDocStateInfo>& Links() const { return FLinks; }
    // The linked record whose run follows this one (LinkClick); none when
    // the form closed otherwise.
    const std::optional<TDocStateInfo>& NextLink() const { return FNextLink; }
    TPopupMenu* StagesPopupMenu() const { return FStagesPopupMenu.get(); }
    void SetCallback(TvqrManageStatesCallback Value) { FCallback = std::move(Value); }
    const TvqrManageStatesCallback& Callback() const { return FCallback; }

    // Stores the record, applies the seed's privileges read-only, captions
    // "kind [id]", loads the record and builds the links.
    void SetInfo(const TDocStateInfo& vInfo);

    // The side links' handlers (the tag of the link or menu item). A link
    // closes the form with Cancel; Manage then starts the linked record's run
    // with the same callback, after this run's check-out is released.
    void ApplyDocStateClick(TToolLink* Sender);
    void ShowDocStateClick(Int64 vStageID, const std::string& vCaption);
    void DeleteDocStageClick(TToolLink* Sender);
    void LinkClick(TToolLink* Sender);

    // The icon of a move's link: "ok" for a sign that approves, "cancel"
    // for one that denies, none otherwise.
    static std::string MoveIconName(const TDctRoute& vRoute);

    // Called by the stage writer inside the move's transaction, after the
    // stage item vStageID was written.
    virtual void DoWriteState(Int64 /*vStageID*/, const TDocStateInfo& /*vInfo*/) {}

protected:
    virtual void DoDocInfoChanged() {}

    Integer DoGetSidesControlsWidth() override { return 120; }
    // The managed record only, whatever the form asks.
    void DoGatherIDSQL(TSQLGather& vGather, TprmIDWay vWay) override;
    bool DoGetReadOnly() override { return true; }
    bool DoGetCanNavigate() override { return false; }
    void DoBuildLinks(TprmDBState State) override;

private:
    std::unique_ptr<TPopupMenu> FStagesPopupMenu;
    TDocStateInfo FDocInfo;
    std::unique_ptr<TDctRoutes> FUserRoutes;
    std::vector<TDocStateInfo> FLinks;
    std::optional<TDocStateInfo> FNextLink;
    TvqrManageStatesCallback FCallback;
};
