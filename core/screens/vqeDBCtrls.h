#pragma once

// The ERP core's data-aware controls: the form bases of cards, journals and
// documents, and the grids, trees, look-up edits and boxes they hold.

#include "core/model/vqeFilterIDs.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqDBCtrls.h"

#include "core/maps/mapClasses.h"

#include "core/session/vqeElements.h"

#include "framework/objects/prmClassesRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- Form bases: cards, journals and documents ----
//
// vqeDBCtrlsForms.cpp: TvqeForm (dialogs and plain screens) and TvqeDBForm
// (record cards): the privileges of the form's seed behind each record
// action, read-only rules, the application-log rows of open, load, save and
// delete, the note asked after a delete, and the activities link.
// vqeDBCtrlsJournals.cpp: TvqeJournalForm (a card whose row points to a
// "Journals" row) and TvqeMunimentForm (the form of one document kind: kind
// filter, lock link, printing). Main thread only.

class TvqeMunimentItem;

namespace vqeDBCtrls {

// Where the forms reach dialogs that a later module builds: the activities
// list of a record and the fingerprints of an element. Empty until that
// module fills them; an empty entry opens nothing.
using TManageActivitiesProc = std::function<void(TvqeSession& Session, const TvqeActivityData& Data)>;
TManageActivitiesProc& ManageActivitiesProc();
using TEditElmFingersProc = std::function<void(TvqeSession& Session, Int64 vElement)>;
TEditElmFingersProc& EditElmFingersProc();

// The caption of a descriptor data type, translated: 0 "نص", 1 "منطقي",
// 2 "رقم", 3 "تاريخ", 4 "وقت", 100 "لائحة", 200 "متعدد", 300 "عنصر"; "" for others.
std::string DSCName(Integer vType);
// The caption of a journal-lock filter value, translated: -1 "غير مثبت",
// 0 "الكل", 1 "مثبت"; "" for others.
std::string JurLockFilterName(Integer vValue);

// Captions and colours of the links.
inline constexpr std::string_view ActivitiesCaption = "الفعاليات";
inline constexpr std::string_view LockCaption = "تثبيت";
inline constexpr std::string_view UnlockCaption = "الغاء التثبيت";
inline constexpr std::string_view LockConfirmText = "تعديل التثبيت";
inline constexpr std::string_view DeleteNotePrompt = "msgNote";
inline constexpr std::string_view DeleteNoteGuid = "Delete.Note";
inline constexpr TColor LockColor = tkGraphics::RGB(0, 128, 0);
inline constexpr TColor UnlockColor = tkGraphics::RGB(128, 0, 0);
// The remainder of a document: settled, partly paid, nothing paid.
inline constexpr TColor RemainSettledColor = tkGraphics::RGB(150, 210, 110);
inline constexpr TColor RemainPartColor = tkGraphics::RGB(150, 230, 230);
inline constexpr TColor RemainOpenColor = tkGraphics::RGB(255, 100, 100);

// The remainder's colour of a balance: settled when ElmDebit - ElmCredit is
// 0 at four decimals, else partly paid when vPaid, else nothing paid.
TColor RemainColor(double vElmDebit, double vElmCredit, bool vPaid);

// The element balance of a journal row: ElmDebit and ElmCredit.
inline TDoubleBalance ElmBalance(const TJournalsRec& vRec) {
    return {vRec.ElmDebit, vRec.ElmCredit};
}

// A firm option read as a Boolean; false when it is not registered.
bool FirmOption(const std::string& vName);

// Shows the location editor on a location text and ignores its answer;
// nothing for an empty text.
void vqeViewLocation(const std::string& vLocation);
// Where the cards reach the location editor: vqEditLocation::DoEditLocation
// unless a test puts its own editor here.
using TEditLocationProc = std::function<TmapPoint(const std::string& vLocation)>;
TEditLocationProc& EditLocationProc();

} // namespace vqeDBCtrls

// The base of the ERP's dialogs and plain screens. Its params always hold a
// "Session" (the global ERP session when the caller gave none).
class TvqeForm : public TvqForm {
public:
    std::string ClassName() const override { return "TvqeForm"; }

    // The session of the params, else the global ERP session.
    TvqeSession* GetSession();
    // The session's transaction; nullptr without a session.
    TkvcSQLTransaction* GetTransaction();
    // Whether the logged-in user holds vPrivilege on the form's seed.
    bool IsAllow(const std::string& vPrivilege);
    TvqeActivityData ActivityData();
    // Opens the activities of vData (ManageActivitiesProc) when the user holds
    // "Activities" and vData has a Guid.
    void ManageActivity(const TvqeActivityData& vData);
    void ActivityClick() { ManageActivity(ActivityData()); }
    // The activities link, when the links bar shows one; nullptr otherwise.
    TToolLink* ActivityLink() const { return FActivityLink; }

protected:
    virtual void DoGetActivityData(TvqeActivityData& /*vData*/) {}
    void DoFixupParams(const std::shared_ptr<IMiscParams>& vParams) override;
    std::string SupportLangSource() override { return "Archives"; }
    // The log row "Open" with ID 0.
    void DoStartUp() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoBuildLinks() override;

private:
    TToolLink* FActivityLink = nullptr;
};

// The base of the ERP's record cards. Every read and write runs on the
// global ERP session's transaction.
class TvqeDBForm : public TvqDBForm {
public:
    std::string ClassName() const override { return "TvqeDBForm"; }

    // The session of the params (no fall-back).
    TvqeSession* GetSession();
    // Whether the logged-in user holds vPrivilege on the form's seed (asked
    // of the params' session, else of the global one; false without either).
    bool IsAllow(const std::string& vPrivilege);
    TGrantSecurity GetSecurity(const std::string& vName);
    // DoGetActivityData's record with ID the current record.
    TvqeActivityData ActivityData();
    void ManageActivity(const TvqeActivityData& vData);
    void ActivityClick() { ManageActivity(ActivityData()); }
    TToolLink* ActivityLink() const { return FActivityLink; }
    // Runs the capsule seed "repAppLogs" with "RefName", "RefID" and "Run"
    // for the current record; nothing without one.
    void ViewDBLogs();
    void ViewDBLogsClick() { ViewDBLogs(); }
    // The record's fingerprints (EditElmFingersProc); nothing without a record.
    void EditFingersClick();
    // The record's map location as an element: the location editor opens on
    // the stored point, else on the parent edit's element's, else on the
    // firm's default; a chosen point is stored on the element, a cancel
    // stores nothing. Nothing without a record.
    void EditElmLocationClick();
    // Looks the session's toolbars up; changes nothing.
    void AddSeedToolbarClick();

    TkvcSQLTransaction* Transaction() override;

protected:
    virtual void DoGetActivityData(TvqeActivityData& /*vData*/) {}
    // The bond name of the delete note of vID: the table name.
    virtual std::string DoGetDeleteNoteBondName(Int64 vID);
    // The session IsAllow and the logs use: the params', else the global one.
    TvqeSession* ERPSession();
    bool IsAdminUser();

    void DoParamsUpdated() override;
    std::string SupportLangSource() override { return "Archives"; }
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoLoadID(Int64 vID) override;
    void DoAfterDelete(Int64 vID) override;
    void DoAfterPost(TprmDBState OldState) override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    bool DoGetReadOnly() override;
    bool DoGetCanNavigate() override;
    void DoBuildLinks(TprmDBState State) override;
    // The form's read-only state for a user who is no administrator: the
    // negation of IsAllow(vPrivilege).
    void ApplyPrivilegeReadOnly(const std::string& vPrivilege);
    void ApplyRecordReadOnly();
    // The base's start-up, then the privileges' read-only state again.
    void DoStartUp() override;

private:
    TToolLink* FActivityLink = nullptr;
};

// A card whose table holds a journal column (FJournalField) and optionally
// a session column (FSessionField): it reads the journal row, the journal's
// attachment count and the entering user with the record.
class TvqeJournalForm : public TvqeDBForm {
public:
    std::string ClassName() const override { return "TvqeJournalForm"; }

    Int64 Journal() const { return FJurInfo.ID; }
    void SetJournal(Int64 Value) { FJurInfo.ID = Value; }
    Int64 JurRefID() const { return FJurInfo.RefID; }
    TDateTime JurCreateDate() const { return FJurInfo.CreateDate; }
    Integer JurMuniment() const { return FJurInfo.Muniment; }
    Int64 JurParent() const { return FJurInfo.Parent; }
    Integer JurMunNumber() const { return FJurInfo.MunNumber; }
    TDoubleBalance JurElmBalance() const { return vqeDBCtrls::ElmBalance(FJurInfo); }
    bool JurIsLocked() const { return FJurInfo.IsLocked; }
    Int64 JurAttCount() const { return FJurInfo._Tag; }
    const TJournalsRec& JurInfo() const { return FJurInfo; }
    Integer UserID() const { return FUserID; }
    std::string UserName();

    // Element balance helpers (money to four decimals).
    Currency JurElmValue() const;
    Currency JurElmValue(double vRate, Currency vAmount) const;
    Currency JurElmPaid() const;
    Currency JurElmPaid(double vRate, Currency vAmount) const;
    Currency JurElmRemain() const;
    Currency JurElmRemain(double vRate) const;
    TColor JurElmRemainColor() const;
    TColor JurElmRemainFontColor() const;

protected:
    std::string FJournalField;
    std::string FSessionField;
    Integer FUserID = 0;
    TJournalsRec FJurInfo;

    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    TSQLText MakeInsertSQL(const TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    // A new record's insert that gave it a journal was rolled back, and the
    // journal with it: the form takes back the journal it had before, so the
    // next post asks for a journal again rather than naming the lost one.
    void DoPostError(const std::exception& E) override;
    // A database's refusal (vqeDBCtrls::DatabaseRefusalText) in the user's
    // language; the database's own text goes to the log.
    std::string DoPostErrorText(const std::exception& E) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    // The journal joins and fields on vGather (nothing without FJournalField).
    void GatherJournalSQL(TSQLGather& vGather) const;
    // The insert's extra columns and values, in order (the kind's first on a
    // document form); their values are bound in DoBeforePost.
    virtual void DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues);

private:
    // The journal before the running post's insert read its own; none
    // outside a post of a new record.
    std::optional<Int64> FJournalBeforeInsert;
};

// The form of the documents of one kind ("Muniment" of the params).
class TvqeMunimentForm : public TvqeJournalForm, public IReportSupport {
public:
    std::string ClassName() const override { return "TvqeMunimentForm"; }

    Integer Muniment() { return GetMuniment(); }
    // The kind of the session's kinds; nullptr when unknown.
    TvqeMunimentItem* MunItem();
    // The lock link, when the links bar shows one; nullptr otherwise.
    TToolLink* LockLink() const { return FLockLink; }

    void BrowseReport() override { DoPreviewReport(); }
    void PrintReport() override { DoPrintReport(); }
    void DesignReport() override { DoDesignReport(); }

    void LockJournalClick();
    // Marks the journal locked, DoJournalLocked, and with PrintAfterLock prints.
    void JournalLocked(bool vAuto);
    // Shows the remaining element balance in vEdit (divided by vRate when
    // not 0) in its colour against vTotal.
    void UpdateRemainEdit(TCustomEdit* vEdit, Currency vTotal, double vRate);
    // The print params: the ID item, "IgnoreAuto", "Run", "MunGuid",
    // "SeedName", "_Extension", "_IsInternal", then DoUpdateReportParams.
    std::shared_ptr<IMiscParams> MakeReportParams();

    virtual void PreviewClick();
    virtual void PrintClick();
    virtual void DesignClick();

protected:
    Integer FMuniment = 0;
    std::string FMunimentField;

    virtual void DoMunimentChanged() {}
    virtual std::string DoGetReportName();
    virtual bool DoUseJurID() { return false; }
    virtual bool DoGetReportLocked();
    virtual void DoDesignReport();
    virtual void DoPreviewReport();
    virtual void DoPrintReport();
    virtual void DoUpdateReportParams(const std::shared_ptr<IMiscParams>& /*vParams*/) {}
    virtual Integer GetMuniment() { return FMuniment; }
    virtual void DoJournalLocked(bool /*vAuto*/) {}

    void DoParamsChanged() override;
    void DoParamsUpdated() override;
    std::string DefaultsProfileName() override;
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    Integer DoGetSidesControlsWidth() override { return 120; }
    void DoLoadID(Int64 vID) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void UpdateSelectParams(TkvcSQLCommand& Command) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoAfterPost(TprmDBState OldState) override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void DoExecuteDBAction(TprmDBAction Action, TprmDBState OldState) override;
    void DoBuildLinks(TprmDBState State) override;
    void DoGetActivityData(TvqeActivityData& vData) override;
    std::string DoGetDeleteNoteBondName(Int64 vID) override;

private:
    // Runs the report seed with vParams; nothing without one.
    void RunReportSeed(const std::shared_ptr<IMiscParams>& vParams);
    TToolLink* FLockLink = nullptr;
};

// ---- Grids, trees, look-up edits and data-aware boxes ----
//
// The grant rule every core control follows: on a form that registered the
// control's name as a privilege of its seed, the control is enabled only
// when the user's grant for its security name ("<seed>.<name>") is gsAllow
// and visible when it is gsNone or gsAllow. A control the user was never
// granted is hidden. Columns are hidden on gsDeny only.
// - vqeDBCtrlsGrids.cpp: the grids, the check list stored as an array, the
//   element and users trees, the users list box.
// - vqeDBCtrlsEdits.cpp: the look-up edits, the multi-select edit, the
//   data-aware edits and boxes, the look-up columns.
// Main thread only; every query runs on the ERP session's transaction.

#include "framework/controls/prmCtrlsList.h"
#include "framework/dbcontrols/prmDBColumns.h"

#include <functional>
#include <utility>
#include <vector>

class TCustomMunimentItem;

namespace vqeDBCtrls {

// A save the database refused, in the user's language (vqeDBCtrlsErrors.cpp):
// vRaw is the database layer's failure text ("Postgre command: ERROR: ...");
// a foreign-key, unique, not-null or check refusal, a value out of its
// column's range, a conflict with another user's transaction and a lost
// connection each get their message (a check names its constraint, which
// says what was refused). Empty for every other text, so that a refusal a
// trigger raises in words of its own is shown as it was raised.
std::string DatabaseRefusalText(std::string_view vRaw);

// The ERP session's transaction, asked again on every call; nullptr without a session.
TkvcSQLTransaction* SessionTransaction();
// Enabled and visible from the session's grant for vSecurityName (see above).
void ApplyGrant(TControl& vControl, const std::string& vSecurityName);
// Whether the user holds vPrivilege on the seed vForm stands for: the seed
// that opened it, else (a form opened any other way) the seeds that open its
// class, one of which the user must be given and be allowed vPrivilege on.
// True without a form and for a form no seed opens; an administrator holds
// every privilege.
bool FormIsAllow(TprmForm* vForm, const std::string& vPrivilege);
// The same rule for the user of vSession; false without a session.
bool FormIsAllow(const TvqeSession* vSession, TprmForm* vForm, const std::string& vPrivilege);
// The bag a chain menu item runs its seed with: {vChain: vID, "ID": vID, "Text": vText}.
std::shared_ptr<IMiscParams> ChainParams(const std::string& vChain, Int64 vID, const std::string& vText);
// Runs the seed a chain menu item carries (its TagObject); false for none.
bool RunChainItem(TObject* vMenuItem, const std::shared_ptr<IMiscParams>& vParams);
// Array text "{a,b}" of the values; "" for none.
std::string ArrayText(const std::vector<std::string>& vValues);
// The values of array text "{1,2}" ("1,2" too); empty for "" or "{}".
std::vector<std::string> ArrayItems(const std::string& vText);

} // namespace vqeDBCtrls

// ---------------------------------------------------------------- grids

class TvqeGrid : public TvqDBGrid {
public:
    std::string ClassName() const override { return "TvqeGrid"; }
    TkvcSQLTransaction* Transaction() { return vqeDBCtrls::SessionTransaction(); }
    // Nothing opens when the form denies "Properties".
    void ShowProperty() override;

protected:
    TkvcSQLTransaction* GetTransaction() override { return vqeDBCtrls::SessionTransaction(); }
};

class TvqeDBGrid : public TvqDBGrid {
public:
    TvqeDBGrid();
    std::string ClassName() const override { return "TvqeDBGrid"; }

    // The document kind whose colour paints the odd rows; 0 for none.
    Integer Muniment() const { return FMuniment; }
    void SetMuniment(Integer Value);
    // The kind of Muniment, else of the data form's parameter "Muniment"; nullptr for none.
    TCustomMunimentItem* MunItem();
    // The user's privilege on the parent form's seed; true without a form.
    virtual bool IsAllow(const std::string& vPrivilege) { return vqeDBCtrls::FormIsAllow(ParentForm(), vPrivilege); }
    // Runs the chain seed of the clicked menu item on the current row.
    void ChainClick(TObject* Sender);
    void ShowProperty() override;

protected:
    TkvcSQLTransaction* GetTransaction() override { return vqeDBCtrls::SessionTransaction(); }
    void InitDBInfo() override;
    // Where a data grid declares its table, key and columns.
    virtual void DoInitDBInfo() {}
    virtual void DoMunimentChanged() {}
    // The grid's menu, a separator, then the chain seeds of the current column.
    void BuildGridMenu() override;
    void DoLoadSecurity(TPrivileges* vPrivileges) override;

private:
    Integer FMuniment = 0;
};

// A check list of (tag, code, name) rows stored as one array field of the
// form's record: the checked tags ("{7,3}") or, as a name grid, the checked
// names. Descendants fill the rows in DoInitGridData.
class TvqeArrayDBGrid : public TvqeDBGrid {
public:
    std::string ClassName() const override { return "TvqeArrayDBGrid"; }

    bool IsNameGrid() const { return FIsNameGrid; }
    void SetIsNameGrid(bool Value) { FIsNameGrid = Value; }
    const std::string& DataField() const { return FDataField; }
    void SetDataField(const std::string& Value) { FDataField = Value; }
    TprmCustomColumn* CheckedCol() const { return FCheckedCol; }
    TprmCustomColumn* CodeCol() const { return FCodeCol; }
    TprmCustomColumn* NameCol() const { return FNameCol; }

    // The checked rows' tags in row order as "{7,3}"; "" with none checked.
    std::string AsTagArray();
    // Checks the rows of the array's tags and moves them to the top in the
    // array's order; rows not named stay as they are.
    void SetAsTagArray(const std::string& Value);
    // The checked rows' names as "{a,b}"; "" with none checked.
    std::string AsNameArray();
    // Checks exactly the rows whose names the array holds; the order stays.
    void SetAsNameArray(const std::string& Value);
    // Every row again through DoInitGridData.
    void InitGridData();
    // A row (tag, code, name), unchecked, appended.
    void AddItem(Int64 vTag, const std::string& vCode, const std::string& vName);

    std::string GetDBField() override { return FDataField; }
    void ClearData() override;

protected:
    void DoInitDBInfo() override;
    virtual void DoInitGridData() {}
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    // The rows live in the form's record: there is no table to delete from.
    void DeleteItems(Int64, const std::shared_ptr<IMiscParams>&) override {}

private:
    bool Checked(Integer vRow) const;
    void SetChecked(Integer vRow, bool vValue);

    bool FIsNameGrid = false;
    std::string FDataField;
    TprmCustomColumn* FCheckedCol = nullptr;
    TprmCustomColumn* FCodeCol = nullptr;
    TprmCustomColumn* FNameCol = nullptr;
};

// An editable table grid of one table, loaded as soon as it is set up; on a
// form with a seed, new, edit and delete need "Insert", "Update" and "Delete".
class TvqeTableGrid : public TvqPGTableGrid {
public:
    std::string ClassName() const override { return "TvqeTableGrid"; }

protected:
    TkvcSQLTransaction* GetTransaction() override { return vqeDBCtrls::SessionTransaction(); }
    void InitDBInfo() override;
    virtual void DoInitDBInfo() {}
    void DoAcceptDBAction(TprmDBAction vAction, bool& vAccept) override;
};

class TvqeJsonGrid : public TvqJsonGrid {
public:
    std::string ClassName() const override { return "TvqeJsonGrid"; }

protected:
    TkvcSQLTransaction* GetTransaction() override { return vqeDBCtrls::SessionTransaction(); }
};

// The saved models of the registered model kinds, limited to the user's
// departments; the checked rows are deleted or moved to a department.
class TvqeModelsGrid : public TvqeGrid {
public:
    std::string ClassName() const override { return "TvqeModelsGrid"; }

    const std::string& FilterGuid() const { return FFilterGuid; }
    void SetFilterGuid(const std::string& Value);
    const std::string& FilterName() const { return FFilterName; }
    void SetFilterName(const std::string& Value);
    TprmCustomColumn* CheckedCol() const { return FCheckedCol; }
    TprmCustomColumn* GuidCol() const { return FGuidCol; }
    TprmCustomColumn* NameCol() const { return FNameCol; }
    TprmCustomColumn* ElementCol() const { return FElementCol; }
    TprmCustomColumn* DepartmentCol() const { return FDepartmentCol; }
    TprmCustomColumn* InactiveCol() const { return FInactiveCol; }

    void ReadData();
    // The checked models deleted in one transaction; on failure nothing is.
    void DeleteSelected();
    // The checked models moved to the department chosen in the look-up dialog.
    void EditDepartment();
    // Moves the checked models to vDepartment (0: none) in one transaction.
    void SetDepartment(Integer vDepartment);
    void EditSelected();
    // The tags of the checked rows.
    std::vector<Int64> CheckedTags();

protected:
    void CreateColumns() override;

private:
    std::string FFilterGuid;
    std::string FFilterName;
    TprmCustomColumn* FCheckedCol = nullptr;
    TprmCustomColumn* FGuidCol = nullptr;
    TprmCustomColumn* FNameCol = nullptr;
    TprmCustomColumn* FElementCol = nullptr;
    TprmCustomColumn* FDepartmentCol = nullptr;
    TprmCustomColumn* FInactiveCol = nullptr;
};

// ---------------------------------------------------------------- trees

class TvqeDBTree : public TvqDBTree {
public:
    std::string ClassName() const override { return "TvqeDBTree"; }

protected:
    TkvcSQLTransaction* GetTransaction() override { return vqeDBCtrls::SessionTransaction(); }
};

// Users under their category users.
class TvqeUsersTree : public TvqeDBTree {
public:
    TvqeUsersTree();
    std::string ClassName() const override { return "TvqeUsersTree"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The tree of one element table (TableName set by the owner), its icons by
// book, in-use flag and balance sign, limited to the user's departments and
// element levels; its chain seeds open and print the chosen element.
class TvqeElementsTree : public TvqeDBTree {
public:
    TvqeElementsTree();
    std::string ClassName() const override { return "TvqeElementsTree"; }

    const std::string& ChainGuid() const { return FChainGuid; }
    void SetChainGuid(const std::string& Value) { FChainGuid = Value; }
    // Optional columns: the department, the in-use flag and the balance.
    std::string FieldDepartment;
    std::string FieldInUse;
    std::string FieldBalance;

    // The card of the selected element: the seed ChainGuid names when it is
    // no menu folder, else the seed "<ChainGuid>Card", with {"ID": id}.
    void ShowElmCard();
    void ChainClick(TObject* Sender);
    // The icon's name for a node ("Book", "ElmDebit", "ElmCredit", "ElmInUse", "Element").
    static std::string IconName(const TprmIDNode& vNode);

protected:
    void DoBuildMenu(TPoint& MousePos, bool& Handled) override;
    Integer DoGetImageIndex(TprmTreeNode* vNode) override;
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoIDNodeCreated(TkvcSQLCommand& vCommand, TprmIDNode& vNode) override;
    void PrintTreeClick(TObject* Sender) override;
    void PrintElementClick(TObject* Sender) override;
    void DoNodeDblClick(TprmTreeNode* vNode) override;

private:
    void RunReport(Int64 vID);

    std::string FChainGuid;
};

// A category header of the users list box.
class THeaderListItem : public TprmListItem {
public:
    std::string ClassName() const override { return "THeaderListItem"; }
    TColor Color() const override { return TColor(11394815); }
};

// The users (not categories) under a header per category, ordered by
// category and name; a user who is no administrator sees only the users of
// his category group.
class TvqeUsersListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TvqeUsersListBox"; }
    // The highest user and category id listed.
    Integer MaxID() const { return FMaxID; }
    void LoadUsers(bool vHideLoginUser);

protected:
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}

private:
    Integer FMaxID = 0;
};

// ---------------------------------------------------------------- look-up edits

// Every look-up of the core: the session's transaction, the user's
// completion delay, the grant rule, and the chain seeds on right click.
class TvqeLookupEdit : public TvqPGLookupEdit {
public:
    std::string ClassName() const override { return "TvqeLookupEdit"; }
    TkvcSQLTransaction* Transaction() override { return vqeDBCtrls::SessionTransaction(); }
    // The user option "uoptCompleteInterval"; 0 when it is not registered.
    Integer CompleteInterval() override;
    // Builds the chain menu of the edit's chain GUID into the menu holder
    // with the edit commands after it; false (nothing built) when the edit
    // has no chain GUID or no seed serves it.
    bool BuildChainMenu();
    void ChainClick(TObject* Sender);

protected:
    void DoLoadSecurity(TPrivileges* vPrivileges) override;
    // A right click opens the chain menu when there is one.
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

// Elements (or an element-like table): the parent's name beside each row,
// the group, class, subtree and inactive filters, the words search ordered
// by match score, and adding a new leaf from a leaf look-up.
class TvqeElementsEdit : public TvqeLookupEdit {
public:
    TvqeElementsEdit();
    std::string ClassName() const override { return "TvqeElementsEdit"; }

    Integer Element = 0;  // excluded with its subtree
    Integer ParentID = 0; // only its subtree
    std::string ElmClass;
    Integer GroupID = 0;
    bool HideInactive = false;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                     TSQLGather& vGather) override;
    void DoUpdateFindSQL(const std::string& vField, TSQLGather& vGather) override;
    std::string DoGetAddNewGuid() override { return Leach() == lchChilds ? "AddNew" : std::string(); }

private:
    // The subtree of vID as array text, "{-1}" when the function gives none.
    std::string SubTree(Integer vID);
};

class TvqeDepartmentsEdit : public TvqeElementsEdit {
public:
    TvqeDepartmentsEdit();
    std::string ClassName() const override { return "TvqeDepartmentsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeUsersEdit : public TvqeLookupEdit {
public:
    TvqeUsersEdit();
    std::string ClassName() const override { return "TvqeUsersEdit"; }
};

class TvqeUserCategoryEdit : public TvqeUsersEdit {
public:
    std::string ClassName() const override { return "TvqeUserCategoryEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeChildUsersEdit : public TvqeUsersEdit {
public:
    TvqeChildUsersEdit() { SetLeach(lchChilds); }
    std::string ClassName() const override { return "TvqeChildUsersEdit"; }
};

// Document kinds: of the GUIDs MunGuids names, and for a user who is no
// administrator only the kinds he may use.
class TvqeMunimentsEdit : public TvqeLookupEdit {
public:
    TvqeMunimentsEdit();
    std::string ClassName() const override { return "TvqeMunimentsEdit"; }
    // "{g1,g2}" or "g1,g2"; empty: every kind.
    std::string MunGuids;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeParsersEdit : public TvqeLookupEdit {
public:
    TvqeParsersEdit();
    std::string ClassName() const override { return "TvqeParsersEdit"; }
    Integer Classing = 0;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeModelsEdit : public TvqeLookupEdit {
public:
    TvqeModelsEdit();
    std::string ClassName() const override { return "TvqeModelsEdit"; }
    std::string MdlGuid;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeElmGroupsEdit : public TvqeLookupEdit {
public:
    TvqeElmGroupsEdit();
    std::string ClassName() const override { return "TvqeElmGroupsEdit"; }
    std::string EmgTable;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeDepGroupsEdit : public TvqeElmGroupsEdit {
public:
    TvqeDepGroupsEdit() { EmgTable = "Departments"; }
    std::string ClassName() const override { return "TvqeDepGroupsEdit"; }
};

class TvqeCatUserGroupsEdit : public TvqeElmGroupsEdit {
public:
    TvqeCatUserGroupsEdit() { EmgTable = "viewCategoryUsers"; }
    std::string ClassName() const override { return "TvqeCatUserGroupsEdit"; }
};

class TvqeUsrGroupsEdit : public TvqeElmGroupsEdit {
public:
    TvqeUsrGroupsEdit() { EmgTable = "Users"; }
    std::string ClassName() const override { return "TvqeUsrGroupsEdit"; }
};

// Attachments of one owner (AttRefID is always compared, 0 included).
class TvqeAttachmentsEdit : public TvqeLookupEdit {
public:
    TvqeAttachmentsEdit();
    std::string ClassName() const override { return "TvqeAttachmentsEdit"; }
    std::string AttGuid;
    Int64 AttRefID = 0;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeImageAttachmentsEdit : public TvqeAttachmentsEdit {
public:
    std::string ClassName() const override { return "TvqeImageAttachmentsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeElmImageAttachmentsEdit : public TvqeImageAttachmentsEdit {
public:
    TvqeElmImageAttachmentsEdit() { AttGuid = "Elements"; }
    std::string ClassName() const override { return "TvqeElmImageAttachmentsEdit"; }
};

// The stored designs of one report.
class TvqeRepExtEdit : public TvqeLookupEdit {
public:
    TvqeRepExtEdit();
    std::string ClassName() const override { return "TvqeRepExtEdit"; }
    std::string ReportName;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// Document kinds that use document types.
class TvqeMunDocTypesEdit : public TvqeMunimentsEdit {
public:
    std::string ClassName() const override { return "TvqeMunDocTypesEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The document types of one workflow GUID, limited to the user's departments.
class TvqrDocTypesEdit : public TvqeLookupEdit {
public:
    TvqrDocTypesEdit();
    std::string ClassName() const override { return "TvqrDocTypesEdit"; }
    std::string FilterGuid;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// ---------------------------------------------------------------- pick lists

class TvqeListEdit : public TprmListEdit {
public:
    std::string ClassName() const override { return "TvqeListEdit"; }
    void RebuildItems() { CreateRuntimeItems(); }
};

// The registered document actions: caption, GUID as name, position as tag.
class TDocActions1Edit : public TvqeListEdit {
public:
    std::string ClassName() const override { return "TDocActions1Edit"; }

protected:
    void DoCreateRuntimeItems() override;
};

namespace vqeDBCtrls {
// The filter-ID groups dialog on (table, id field, name field): false when
// cancelled, else the chosen group's name. Its module installs it.
using TEditFilterIDsProc =
    std::function<bool(const std::string& vTable, const std::string& vIDField, const std::string& vNameField,
                       std::string& vGroup)>;
TEditFilterIDsProc& EditFilterIDsEntry();
} // namespace vqeDBCtrls

// The user's saved groups of document kinds (section "FilterIDs_Muniments").
class TvqeMunGroupsEdit : public TprmListEdit {
public:
    TvqeMunGroupsEdit();
    std::string ClassName() const override { return "TvqeMunGroupsEdit"; }
    void RebuildItems() { CreateRuntimeItems(); }
    // While in-place editing is locked: the filter-ID groups dialog, then
    // the items again with the chosen group selected.
    void DoButtonClick() override;

protected:
    void DoCreateRuntimeItems() override;
};

// The filter box above lists.
class TvqeFilterEdit : public TprmEdit {
public:
    TvqeFilterEdit();
    std::string ClassName() const override { return "TvqeFilterEdit"; }

protected:
    void Loaded() override;
};

// ---------------------------------------------------------------- multi-select edit

namespace vqeDBCtrls {
// One chosen record of the select-data dialog.
struct TSelectedItem {
    Int64 ID = 0;
    std::string Name;
};
// The select-data dialog in list mode: false when cancelled, else the
// chosen records in order. The module that owns the dialog installs it;
// without one nothing opens.
using TSelectListProc = std::function<bool(const TvqeSelectDataInfo& vInfo, std::vector<TSelectedItem>& vItems)>;
TSelectListProc& SelectListEntry();
// The names as the multi-select edit shows them: ["a", "b"]; "" for none.
std::string MultiEditText(const std::vector<TSelectedItem>& vItems);
} // namespace vqeDBCtrls

// A read-only edit holding a list of ids chosen through the select-data dialog.
class TvqeMultiEdit : public TvqPGLookupEdit {
public:
    TvqeMultiEdit();
    std::string ClassName() const override { return "TvqeMultiEdit"; }
    TvqBrowseFormClass BrowserClass() override { return {}; }
    TkvcSQLTransaction* Transaction() override { return vqeDBCtrls::SessionTransaction(); }

protected:
    // The request of the dialog; empty in the base.
    virtual TvqeSelectDataInfo DoGetSelectInfo() { return TvqeSelectDataInfo(std::string()); }
    void DoButtonClick() override;
    void DoCompleteText(bool, std::string&, Integer&, Integer&, bool&, bool&) override {}
};

// ---------------------------------------------------------------- data-aware edits and boxes

// A framework data-aware control under the grant rule.
template <typename TBase> class TvqeGrantControl : public TBase {
protected:
    void DoLoadSecurity(TPrivileges* vPrivileges) override {
        TBase::DoLoadSecurity(vPrivileges);
        vqeDBCtrls::ApplyGrant(*this, this->SecurityName());
    }
};

class TvqeDBEdit : public TvqeGrantControl<TprmDBEdit> {
public:
    std::string ClassName() const override { return "TvqeDBEdit"; }
};
class TvqeDBNumberEdit : public TvqeGrantControl<TprmDBNumberEdit> {
public:
    std::string ClassName() const override { return "TvqeDBNumberEdit"; }
};
class TvqeDBDateEdit : public TvqeGrantControl<TprmDBDateEdit> {
public:
    std::string ClassName() const override { return "TvqeDBDateEdit"; }
    // The database server's current date.
    void LoadServerDate();
};
class TvqeDBTimeEdit : public TvqeGrantControl<TprmDBTimeEdit> {
public:
    std::string ClassName() const override { return "TvqeDBTimeEdit"; }
    // The database server's current date and time.
    void LoadServerDate();
};
class TvqeDBCheckBox : public TvqeGrantControl<TprmDBCheckBox> {
public:
    std::string ClassName() const override { return "TvqeDBCheckBox"; }
};
class TvqeDBComboBox : public TvqeGrantControl<TprmDBComboBox> {
public:
    std::string ClassName() const override { return "TvqeDBComboBox"; }
    // The items again (cleared, then DoCreateRuntimeItems).
    void RebuildItems() { this->CreateRuntimeItems(); }
};
class TvqeDBNameComboBox : public TvqeGrantControl<TprmDBNameComboBox> {
public:
    std::string ClassName() const override { return "TvqeDBNameComboBox"; }
    void RebuildItems() { this->CreateRuntimeItems(); }
};

// "", "GUI" and "VqePoses".
class TEinvDomainsBox : public TprmDBNameComboBox {
public:
    std::string ClassName() const override { return "TEinvDomainsBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// "", then the e-invoice agents by creation date (name shown, UUID stored).
class TEinvAgentsBox : public TprmDBNameComboBox {
public:
    std::string ClassName() const override { return "TEinvAgentsBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// All journals (tag 0), locked ones (1), not locked ones (-1).
class TvqeLockFilterBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TvqeLockFilterBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// "غير محدد" (tag 0) first, then the levels the user may give, by level
// number; the unspecified item writes null.
class TvqeLevelsBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TvqeLevelsBox"; }
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;

protected:
    void DoCreateRuntimeItems() override;
};

// "", then the plug-ins that support Supports (set again: rebuilt).
class TvqePluginsBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TvqePluginsBox"; }
    const std::string& Supports() const { return FSupports; }
    void SetSupports(const std::string& Value);

protected:
    void DoCreateRuntimeItems() override;

private:
    std::string FSupports;
};

// The stored report designs of a kind: "" and one item each; empty without designs.
class TvqeMunRepExtBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TvqeMunRepExtBox"; }
    TCustomMunimentItem* MunItem() const { return FMunItem; }
    void SetMunItem(TCustomMunimentItem* Value);

protected:
    void DoCreateRuntimeItems() override;

private:
    TCustomMunimentItem* FMunItem = nullptr;
};

// "", then the printers the report engine knows.
class TvqePrintersBox : public TprmDBNameComboBox {
public:
    std::string ClassName() const override { return "TvqePrintersBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// ---------------------------------------------------------------- look-up columns

// A data column whose in-place editor is a core look-up edit of class TEdit.
template <typename TEdit> class TvqeLookupColumn : public TprmDBDataColumn {
protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override {
        auto edit = std::make_unique<TEdit>();
        PresetEdit(*edit);
        return edit;
    }
    virtual void PresetEdit(TEdit& /*vEdit*/) {}
};

class TvqeElementCol : public TvqeLookupColumn<TvqeElementsEdit> {
public:
    std::string ClassName() const override { return "TvqeElementCol"; }
};
class TvqeElmGroupsCol : public TvqeLookupColumn<TvqeElmGroupsEdit> {
public:
    std::string ClassName() const override { return "TvqeElmGroupsCol"; }
    std::string EmgTable;

protected:
    void PresetEdit(TvqeElmGroupsEdit& vEdit) override { vEdit.EmgTable = EmgTable; }
};
class TvqeUserCol : public TvqeLookupColumn<TvqeUsersEdit> {
public:
    std::string ClassName() const override { return "TvqeUserCol"; }
    TLeachData Leach = lchChilds;

protected:
    void PresetEdit(TvqeUsersEdit& vEdit) override { vEdit.SetLeach(Leach); }
};
class TvqeDeprtmentCol : public TvqeLookupColumn<TvqeDepartmentsEdit> {
public:
    std::string ClassName() const override { return "TvqeDeprtmentCol"; }
    TLeachData Leach = lchChilds;

protected:
    void PresetEdit(TvqeDepartmentsEdit& vEdit) override { vEdit.SetLeach(Leach); }
};
class TvqeModelCol : public TvqeLookupColumn<TvqeModelsEdit> {
public:
    std::string ClassName() const override { return "TvqeModelCol"; }
    std::string MdlGuid;

protected:
    void PresetEdit(TvqeModelsEdit& vEdit) override { vEdit.MdlGuid = MdlGuid; }
};
class TvqeMunimentCol : public TvqeLookupColumn<TvqeMunimentsEdit> {
public:
    std::string ClassName() const override { return "TvqeMunimentCol"; }
    std::string MunGuids;

protected:
    void PresetEdit(TvqeMunimentsEdit& vEdit) override { vEdit.MunGuids = MunGuids; }
};
class TvqeUsrGroupsCol : public TvqeLookupColumn<TvqeUsrGroupsEdit> {
public:
    std::string ClassName() const override { return "TvqeUsrGroupsCol"; }
};
class TvqeElmAttImageCol : public TvqeLookupColumn<TvqeElmImageAttachmentsEdit> {
public:
    std::string ClassName() const override { return "TvqeElmAttImageCol"; }
    Int64 AttRefID = 0;

protected:
    void PresetEdit(TvqeElmImageAttachmentsEdit& vEdit) override { vEdit.AttRefID = AttRefID; }
};

// ---- Web browser controls ----
//
// vqeDBCtrlsBrowser.cpp: the browser placed on forms and its data-aware
// variant, which shows and writes one HTML text column (vqeWebBrowser.h
// holds the control itself).

#include "core/screens/vqeWebBrowser.h"

class TvqeWebBrowser : public TvqeCustomWebBrowser {
public:
    std::string ClassName() const override { return "TvqeWebBrowser"; }
};

class TvqeDBWebBrowser : public TvqeWebBrowser, public ISQLCommand {
public:
    std::string ClassName() const override { return "TvqeDBWebBrowser"; }

    // The column that holds the HTML.
    const std::string& FieldText() const { return FFieldText; }
    void SetFieldText(const std::string& Value) { FFieldText = Value; }

    // Shows the column's text (LoadHTML); an empty or null text shows a
    // blank page.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // The document's body element with its content; before the control
    // has a page, the text it was given.
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    // A blank page.
    void ClearData() override;
    std::string GetDBField() override { return FFieldText; }
    void LoadSecurity(TPrivileges* /*vPrivileges*/) override {}
    void UpdateReadOnly(bool /*Value*/) override {}
    // The nearest parent data form, remembered once found; nullptr when none.
    TprmDBForm* GetParentDBForm();

private:
    std::string FFieldText;
    std::string FText; // the text last read, written back while there is no page
    TprmDBForm* FParentDBForm = nullptr;
};

// ---- end of web browser controls ----

// ---- Element tree and element-groups seeds ----
//
// vqeDBCtrlsSeeds.cpp: the menu seeds that open the element tree window
// (ElementsTree.h) and the element-groups card (ElmGroupsCard.h) of one
// element table. Running one again brings the window already open on the
// same table (the name compared ignoring case) to the front.

#include "framework/controls/prmCtrlsSeeds.h"

class TvqeTreeSeed : public TprmSingleFormSeed {
public:
    explicit TvqeTreeSeed(std::string vName);
    std::string ClassName() const override { return "TvqeTreeSeed"; }

    std::string TableName;
    std::string ChainGuid;
    std::string ReportName;
    std::string FieldDepartment;
    std::string FieldInUse;
    std::string FieldBalance;

    // The form seed's settings; from another tree seed its texts too.
    void Assign(const TSeedItem& Source) override;

protected:
    // "TableName", "FieldDepartment", "FieldInUse", "FieldBalance",
    // "ReportName" and "ChainGuid", in that order.
    void DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) override;
    // A tree window whose tree shows TableName.
    bool DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& vParams) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqeTreeSeed>(Name()); }
};

class TvqeElmGroupsSeed : public TprmSingleFormSeed {
public:
    explicit TvqeElmGroupsSeed(std::string vName);
    std::string ClassName() const override { return "TvqeElmGroupsSeed"; }

    std::string TableName;
    std::string ChainGuid;

    void Assign(const TSeedItem& Source) override;

protected:
    // "TableName" and "ChainGuid".
    void DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) override;
    // A groups card of TableName.
    bool DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& vParams) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqeElmGroupsSeed>(Name()); }
};

// ---- end of element tree and element-groups seeds ----
