#pragma once

// The ERP core's data-aware controls: the form bases of cards, journals and
// documents, and the grids, trees, look-up edits and boxes they hold.

#include "core/session/vqeSessions.h"
#include "core/users/vqDBCtrls.h"

#include "core/model/vqeElements.h"

#include "framework/objects/prmClassesRecords.h"

#include <functional>
#include <memory>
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
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    // The journal joins and fields on vGather (nothing without FJournalField).
    void GatherJournalSQL(TSQLGather& vGather) const;
    // The insert's extra columns and values, in order (the kind's first on a
    // document form); their values are bound in DoBeforePost.
    virtual void DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues);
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
