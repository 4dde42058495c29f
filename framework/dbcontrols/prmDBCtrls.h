#pragma once

// The data form and its bindings.
//
// - Bindings (prmDBCtrls.cpp): TprmDBInfo, the record that binds a form or a
//   control to its table; the state, navigation, action and operation
//   enumerations; the interfaces through which the form drives its controls
//   without knowing their classes (ISQLCommand, IDBControl); the routines that
//   split a code-and-name text, join field names, log a command and build a
//   case-blind prefix condition.
// - The data form (prmDBCtrlsForm.cpp): TprmDBForm, a form bound to one table
//   whose key is a 64-bit ID, with its browse/new/edit record machine.
// - Data-aware edits (prmDBCtrlsEdits.cpp): TprmDBEdit, TprmDBDirEdit,
//   TprmDBNumberEdit, TprmDBDateEdit, TprmDBTimeEdit, TprmDBCheckBox,
//   TprmDBComboBox and TprmDBNameComboBox, the framework controls bound to
//   one column of the form, with TprmDBFormulaEdit, TprmDBFileEdit,
//   TprmDBColorComboBox and TprmDBTypeControl.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPathEdits.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlVariant.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TprmDataEdit;
class TprmLookupEdit;
class TCustomEdit;

// A class of lookup edits: makes a new edit of the class.
using TprmLookupEditClass = std::function<std::unique_ptr<TprmLookupEdit>()>;

// ============================================================================
// Bindings
// ============================================================================

enum TprmDBState : int { dbsBrowse, dbsNew, dbsEdit };
enum TprmIDWay : int { iwNew, iwFirst, iwLast, iwNext, iwPrior, iwCurrent, iwDelete };
enum TprmDBAction : int { pdaNone, pdaNew, pdaEdit, pdaPost, pdaDelete };
enum TprmDBOperation : int { doSelect, doInsert, doUpdate, doDelete };

struct TprmDBStateHelper {
    static bool IsBrowsing(TprmDBState Self) { return Self == dbsBrowse; }
    static bool IsEditing(TprmDBState Self) { return Self == dbsNew || Self == dbsEdit; }
};

// The binding of a form or a control to its table. The references do not own.
struct TprmDBInfo {
    std::string TableName;
    std::string IDField;
    std::string FieldData; // the bound field; for grid columns the column's field
    std::string SubIDFld;
    std::string Alias;
    Int64 IDValue = 0; // 64-bit: ids pass 2^31
    TWinControl* DefaultControl = nullptr;
    TprmLookupEditClass FindEditClass; // the lookup class that finds records of the table, or none
    TCustomEdit* NameEdit = nullptr;
    TprmDataEdit* ParentEdit = nullptr;
};
using PDBInfo = TprmDBInfo*;

// A control that a data form reads from a fetched row and writes into its
// insert or update command. GetDBField steers the form: one name binds that
// column; names joined by "@" are read and written by the control itself;
// "#custom#" adds no column and is only written; an empty text is read and
// written in the second pass (detail grids that keep their own rows).
class ISQLCommand : public ISecurity {
public:
    static constexpr std::string_view IID = "{73EAEF37-7ECA-434D-888E-4A712E27B0A9}";
    // vField: the command's field named by GetDBField, or none.
    virtual void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) = 0;
    // vParam: the command's parameter named by GetDBField, or none.
    virtual void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) = 0;
    virtual void ClearData() = 0;
    virtual void UpdateReadOnly(bool Value) = 0;

protected:
    ~ISQLCommand() = default;
};

// A component that follows the record state of its data form.
class IDBControl {
public:
    static constexpr std::string_view IID = "{8F2669DC-E84F-4D03-97BD-4E7E4D39A1C4}";
    virtual void DBStateChanged(TprmDBState State) = 0;

protected:
    ~IDBControl() = default;
};

namespace prmDBCtrls {

// The field text of a control that adds no column.
inline constexpr std::string_view CustomField = "#custom#";

// With the name-code separator (U+2013) in the text: the part after the
// first separator outside double quotes, trimmed; else the text unchanged.
std::string ExtractNamePart(std::string_view vText);
// With the separator: the part before it, trimmed; else "".
std::string ExtractCodePart(std::string_view vText);
// Records the command's SQL text in the recent-SQL log, then "*** Params ***"
// and one "name=value" line per parameter. Values of names that look like
// secrets (password, secret, token, key ...) read "***".
void RecentSQL(TkvcSQLCommand& vCommand);
// Whether a parameter of that name holds a secret the log must not show.
bool IsMaskedName(std::string_view vName);
// The names joined by "@", without a leading "@" for empty names in front.
std::string ConcatFields(const std::vector<std::string>& vNames);
// "upper(<field>) like coalesce(upper(?<param>), '') || '%'": the field
// starts with the words, letter case aside (no words: every row). The words go as the bound parameter vParam,
// never into the text.
TSQLText UserLikeWords(const TSQLName& vField, const TSQLName& vParam);
TprmDBInfo MakeDBInfo(const std::string& TableName, const std::string& FieldData, const std::string& IDField,
                      const std::string& SubIDFld = {}, const std::string& Alias = {}, Int64 IDValue = 0);
// The parts of a field text split at "@" (double quotes protect one).
std::vector<std::string> SplitFields(std::string_view vFieldText);

// Runs the end step when the scope ends, also while an exception leaves it.
template <typename F> class TScopeEnd {
public:
    explicit TScopeEnd(F Fn) : FFn(std::move(Fn)) {}
    ~TScopeEnd() { FFn(); }
    TScopeEnd(const TScopeEnd&) = delete;
    TScopeEnd& operator=(const TScopeEnd&) = delete;

private:
    F FFn;
};

// Concurrent edits: a post refuses a row that changed since it was read. A
// PostgreSQL table's rows carry their version (xmin); elsewhere (other
// engines, views) the values read stand for it.
inline constexpr std::string_view MsgRecordChanged = "prim->msgRecordChanged";
// The refusal in the current language.
std::string RecordChangedText();
// Whether the rows of vTable (as the statements write it) carry a version:
// the transaction's engine is PostgreSQL and vTable a table there.
bool HasRowVersion(TkvcSQLTransaction& vTransaction, const TSQLText& vTable);
// The version of the row whose vIDField is vID, with vLock locked until the
// transaction ends; none when no row has that id.
std::optional<std::string> ReadRowVersion(TkvcSQLTransaction& vTransaction, const TSQLText& vTable,
                                          const TSQLText& vIDField, Int64 vID, bool vLock);
// The values of the command's current row (vFields, or every field when
// empty) as one text, equal only for equal values.
std::string RowValuesText(TkvcSQLCommand& vCommand, const std::vector<std::string>& vFields = {});

} // namespace prmDBCtrls

// ============================================================================
// The data form
// ============================================================================

// A form bound to one table whose key is an integer ID. Loads, state notices
// and shortcut actions are queued main-thread calls (rtl's TThread::Queue,
// owned by the form and withdrawn when it goes), run in the order queued.
class TprmDBForm : public TprmForm {
public:
    TprmDBForm();
    ~TprmDBForm() override;
    std::string ClassName() const override { return "TprmDBForm"; }

    // The table binding (InitDBInfo) and the four commands on Transaction,
    // made once the whole object is built.
    void Loaded() override;

    // ---- record
    Int64 ID() const { return FID; }
    void SetID(Int64 vID);
    Int64 LoadingID() const { return FLoadingID; }
    TprmDBState DBState() const { return FDBState; }
    void SetDBState(TprmDBState Value);
    const TprmDBInfo& DBInfo() const { return FDBInfo; }
    TprmDBInfo& DBInfo() { return FDBInfo; }
    Int64 SaveID() const { return FSaveID; }

    // ---- actions
    void New();
    void Edit();
    void Post();
    [[nodiscard]] bool Cancel();
    void Delete();
    void First();
    void Last(bool vForce = false);
    void Next();
    void Prior();
    void SelectNumber();
    void GoToID(TprmIDWay Way);
    void DBStateChanged(TprmDBState OldState, TprmDBState NewState);
    // Loads one record into the controls; false when cancelled or not found.
    bool LoadID(Int64 vID);
    void DBLoadID(Int64 vID);
    // The ID the way leads to; none when no row answers.
    std::optional<Int64> SelectID(TprmIDWay Way);
    TSQLText GetSelectIDSQL(TprmIDWay Way);
    void ExecuteDBAction(TprmDBAction Action);
    // The record messages that buttons and menus post to the form: new,
    // edit, post, delete and cancel, each run from the queue in order.
    static constexpr Cardinal CM_DBNEW = 0x8066;
    static constexpr Cardinal CM_DBEDIT = 0x8067;
    static constexpr Cardinal CM_DBPOST = 0x8068;
    static constexpr Cardinal CM_DBDELETE = 0x8069;
    static constexpr Cardinal CM_DBCANCEL = 0x806A;
    // Queues the message's action; another number does nothing.
    void PostDBMessage(Cardinal vMsg);
    bool AcceptDBAction(TprmDBAction Action);
    bool ReadOnly() { return DoGetReadOnly(); }
    bool CanNavigate() { return DoGetCanNavigate(); }
    void UpdateReadOnly(bool Value);
    void ClearData(TprmDBAction Action);
    void GatherSQL(TSQLGather& Gather);
    TSQLText MakeOPSQL(TprmDBOperation Operation);
    void InitDB();
    void ReadData(Int64 vID, TkvcSQLCommand& Command);
    void WriteData(Int64 vID, TkvcSQLCommand& Command, bool First, TkvcSQLTransaction* vTransaction);
    void HitDBControlsState(TprmDBState State);
    void FocuseDefaultControl();
    void IDToClipbord();
    const std::string& IDField() const { return FDBInfo.IDField; }
    const std::string& TableName() const { return FDBInfo.TableName; }
    TSQLText DBIDField() const;
    TSQLText DBTableName() const;
    // The column's text in the last loaded row (an empty entry is added).
    std::string& GetCustomData(const std::string& Name) { return FCustomData[Name]; }
    bool BeginLoadingData();
    bool EndLoadingData();
    bool IsLoadingData() const { return FLoadingData; }

    TkvcSQLCommand* SelectCMD() const { return FSelectCMD.get(); }
    TkvcSQLCommand* InsertCMD() const { return FInsertCMD.get(); }
    TkvcSQLCommand* UpdateCMD() const { return FUpdateCMD.get(); }
    TkvcSQLCommand* DeleteCMD() const { return FDeleteCMD.get(); }

    // Ctrl, Shift and the keys of the record shortcuts.
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool ValidateClose(Integer vCloseMode) override;

    // The message texts (translated when shown).
    static constexpr std::string_view MsgCancelText = "\xD8\xA7\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1 "; // "الغاء "
    static constexpr std::string_view MsgDeleteText = "Delete ?";
    static constexpr std::string_view MsgIDNotFound = "ID Not Found";
    static constexpr std::string_view MsgNotFound = "messages->msgNotFount";

protected:
    // ---- hooks, in the order the form calls them; empty unless noted
    virtual void DoFocuseDefaultControl() {}
    virtual void DoDBStateChanged(TprmDBState /*OldState*/, TprmDBState /*NewState*/) {}
    virtual void InitDBInfo(TprmDBInfo& /*Info*/) {}
    virtual void DoLoadID(Int64 /*vID*/) {}
    virtual TSQLText MakeSelectSQL(const TSQLGather& Gather) { return Gather.MakeSelectSQL(true, false); }
    virtual TSQLText MakeInsertSQL(const TSQLGather& Gather) { return Gather.MakeInsertSQL(); }
    virtual TSQLText MakeUpdateSQL(const TSQLGather& Gather) { return Gather.MakeUpdateSQL(); }
    virtual TSQLText MakeDeleteSQL(const TSQLGather& Gather) { return Gather.MakeDeleteSQL(); }
    // A new command on Transaction holding MakeOPSQL(Operation).
    virtual std::unique_ptr<TkvcSQLCommand> CreateCMD(TprmDBOperation Operation);
    // None in the base: every concrete form returns its transaction.
    virtual TkvcSQLTransaction* Transaction() { return nullptr; }
    virtual void DoGatherSQL(TSQLGather& /*Gather*/) {}
    // SQL whose first column is a fresh ID; empty in the base.
    virtual TSQLText GetNewIDSQL() { return {}; }
    virtual void DoGatherIDSQL(TSQLGather& /*Gather*/, TprmIDWay /*Way*/) {}
    virtual void UpdateSelectParams(TkvcSQLCommand& /*Command*/) {}
    virtual void DoReadCustomData(Int64 /*vID*/, TkvcSQLCommand& /*Command*/) {}
    virtual void DoStartReadingData(Int64 /*vID*/) {}
    virtual void DoEndReadingData(Int64 /*vID*/) {}
    virtual void DoWriteData(Int64 /*vID*/, TkvcSQLCommand& /*Command*/, bool /*First*/,
                             TkvcSQLTransaction* /*vTransaction*/) {}
    virtual void DoWriteCustomData(Int64 /*vID*/, TkvcSQLCommand& /*Command*/) {}
    virtual void DoClearData(TprmDBAction /*Action*/, bool /*KeepControls*/) {}
    virtual void DoAcceptClearData(TControl* /*Control*/, ISQLCommand* /*Intf*/, TprmDBAction /*Action*/,
                                   bool& /*Accept*/) {}
    // Asks "Delete ?"; true to go on.
    virtual bool DoBeforeDelete(Int64 vID);
    virtual void DoAfterDelete(Int64 /*vID*/) {}
    virtual void InitPostValidators() {}
    // Writes the record in one transaction: insert after new, else update.
    virtual void DoPostData(TprmDBState OldState);
    virtual void DoAfterPost(TprmDBState /*OldState*/) {}
    virtual void DoPostError(const std::exception& /*E*/) {}
    // What the user is told of a failed post, when the form words it
    // itself (a database's refusal in the user's language); empty raises
    // the failure as it came.
    virtual std::string DoPostErrorText(const std::exception& /*E*/) { return {}; }
    virtual void DoAcceptDBAction(TprmDBAction /*Action*/, bool& /*Accept*/) {}
    virtual void DoBeforePost(Int64 /*vID*/, TkvcSQLCommand& /*Command*/) {}
    virtual void DoExecuteDBAction(TprmDBAction /*Action*/, TprmDBState /*OldState*/) {}
    virtual bool DoGetReadOnly() { return false; }
    virtual bool DoGetCanNavigate() { return true; }
    virtual void DoSelectNumber(Int64& /*Number*/) {}
    virtual Int64 DoFind() { return 0; }

    void DoParamsUpdated() override;
    void DoStartUp() override;
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;

    // The queued calls, in place of window messages posted to the form.
    void CMDBLoad(TprmIDWay Way);
    void CMDBStateChanged(TprmDBState OldState, TprmDBState NewState);
    // Queues fn for the main thread, withdrawn when the form goes first.
    void PostCall(std::function<void()> fn);

private:
    // The controls inside the form, depth first, each before its own
    // controls, in the order they were placed: the form's components.
    std::vector<TControl*> OwnedControls() const;
    static void CollectControls(const TWinControl* vParent, std::vector<TControl*>& vControls);
    // Those that implement ISQLCommand.
    std::vector<std::pair<TControl*, ISQLCommand*>> SQLControls() const;
    std::optional<Int64> QueryID(TprmIDWay Way);
    void PostAction(TprmDBAction Action);
    void Step(TprmIDWay Way);
    void MakeCommands();
    // The select of vID into the controls, with the row's version; false
    // when no row answers.
    bool ReadRecord(Int64 vID);
    // After a failed load of vID: the record loaded before is read again,
    // or, when that fails too, the form is left with no record and every
    // control cleared, so that no control shows another record than ID.
    void RecoverFailedLoad(Int64 vID) noexcept;
    void ClearRecord() noexcept;
    // The row version of vID now, as the load keeps it (locked with vLock).
    std::optional<std::string> CurrentRowVersion(TkvcSQLTransaction& vTransaction, Int64 vID, bool vLock);
    // Raises the refusal when the loaded row changed since it was read.
    void CheckRowVersion(TkvcSQLTransaction& vTransaction);
    bool Versioned(TkvcSQLTransaction& vTransaction);
    // Runs vWork between a start and a commit of vTransaction (a rollback
    // when a statement failed), also when vWork raises.
    static void RunInTransaction(TkvcSQLTransaction& vTransaction, const std::function<void()>& vWork);
    static void EndReading(TkvcSQLTransaction& vTransaction);
    static void RollbackAfterFailure(TkvcSQLTransaction& vTransaction) noexcept;

    Int64 FID = 0;
    bool FDBInit = false;
    TprmDBState FDBState = dbsBrowse;
    Int64 FLoadingID = 0;
    bool FLoadingData = false;
    std::unique_ptr<TkvcSQLCommand> FSelectCMD;
    std::unique_ptr<TkvcSQLCommand> FInsertCMD;
    std::unique_ptr<TkvcSQLCommand> FUpdateCMD;
    std::unique_ptr<TkvcSQLCommand> FDeleteCMD;
    std::map<std::string, std::string> FCustomData;
    TSQLGather FSQLGather;
    Int64 FSaveID = 0;
    TprmDBInfo FDBInfo;
    bool FInfoMade = false;
    // What a post compares: the version of row FVersionID as it was read.
    std::optional<bool> FVersioned; // asked once: xmin, else the values read
    Int64 FVersionID = 0;
    std::optional<std::string> FRowVersion;
};

// ============================================================================
// Data-aware edits
// ============================================================================

namespace prmDBCtrls {
// The data form vControl sits on; nullptr on another form or none.
TprmDBForm* DBFormOf(const TControl* vControl);
// Read-only for the form on top of the edit's own setting (kept in
// vOwnReadOnly), which comes back when the form lets go.
void ApplyDBReadOnly(TprmCustomEdit& vEdit, bool vDBReadOnly, bool& vOwnReadOnly);

// What an edit showed for a read field, with the field's value: while the
// text stays as it was shown, the value goes back as it was read (a null
// stays null, an amount keeps every digit, a time its milliseconds), since
// the text may not hold all of it.
class TReadValue {
public:
    void Keep(const TkvcField& vField, const std::string& vShown);
    void Forget() { FKept = false; }
    // True, with vParam given the value read, when vShown is what the read
    // showed.
    bool WriteBack(TkvcParam& vParam, const std::string& vShown) const;

private:
    bool FKept = false;
    Variant FValue;
    std::string FShown;
};
} // namespace prmDBCtrls

// What the data-aware framework edits share: the bound column FieldText, the
// read-only state the form imposes, and the in-read mark. What the form
// reads into the edit or clears counts as a read and never puts the form into
// editing; another change of the text does.
template <class TEditBase> class TprmDBEditBase : public TEditBase, public ISQLCommand {
public:
    const std::string& FieldText() const { return FFieldText; }
    void SetFieldText(const std::string& Value) { FFieldText = Value; }
    bool DBReadOnly() const { return FDBReadOnly; }
    void SetDBReadOnly(bool Value) {
        if (Value == FDBReadOnly) return;
        FDBReadOnly = Value;
        prmDBCtrls::ApplyDBReadOnly(*this, Value, FOwnReadOnly);
    }
    bool InRead() const { return FReadCount > 0; }
    void SetInRead(bool Value) { FReadCount += Value ? 1 : -1; }
    // The parent form when it is a data form.
    TprmDBForm* ParentDBForm() const { return prmDBCtrls::DBFormOf(this); }

    std::string GetDBField() override { return FFieldText; }
    void LoadSecurity(TPrivileges* vPrivileges) override { TEditBase::LoadSecurity(vPrivileges); }
    void UpdateReadOnly(bool Value) override { SetDBReadOnly(Value); }

protected:
    void Change() override {
        TEditBase::Change();
        if (InRead()) return;
        if (TprmDBForm* form = ParentDBForm()) form->Edit();
    }
    std::string DoGetDBField() override { return FFieldText; }
    // Runs vShow with the in-read mark set.
    void Reading(const std::function<void()>& vShow) {
        SetInRead(true);
        const rtl::TScopeExit done([this]() noexcept { SetInRead(false); });
        vShow();
    }

private:
    Integer FReadCount = 0;
    std::string FFieldText;
    bool FDBReadOnly = false;
    bool FOwnReadOnly = false; // the edit's own setting while the form's holds
};

// The framework edit bound to a column.
class TprmDBEdit : public TprmDBEditBase<TprmEdit> {
public:
    TprmDBEdit();
    std::string ClassName() const override { return "TprmDBEdit"; }

    bool Require() const { return FRequire; }
    void SetRequire(bool Value) { FRequire = Value; }
    // Numbers read without their sign.
    bool AbsoluteValue() const { return FAbsoluteValue; }
    void SetAbsoluteValue(bool Value) { FAbsoluteValue = Value; }

    // By the column's type: numbers (without sign under AbsoluteValue),
    // dates, times "hh:nn:ss", date-times "yyyy-mm-dd hh:nn:ss", else the
    // text; a null field empties the edit.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // The text trimmed; only blanks or nothing: null. A text left as the
    // read showed it writes the value read.
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    // The base parameters, then the field's parameter when the text is not empty.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;

protected:
    // The value shown for a fetched field that is not null. An amount
    // beyond what Currency holds (more than four decimals, or past its
    // range) shows the field's own digits.
    virtual void ShowField(TkvcField& vField);

private:
    bool FRequire = false;
    bool FAbsoluteValue = false;
    prmDBCtrls::TReadValue FRead;
};

// A data-aware edit whose ellipsis button picks a folder.
class TprmDBDirEdit : public TprmDBEdit {
public:
    TprmDBDirEdit();
    std::string ClassName() const override { return "TprmDBDirEdit"; }

protected:
    // The desktop's folder chooser, titled with the label text.
    void DoButtonClick() override;
};

// The number edit bound to a column. Amounts go in and out digit for digit
// (a numeric(18,4) column keeps all 18), never through a double; other
// numbers as floating values.
class TprmDBNumberEdit : public TprmDBEditBase<TprmNumberEdit> {
public:
    std::string ClassName() const override { return "TprmDBNumberEdit"; }

    // The number shown as a floating value; "(2.5)", the framework's
    // negative, is -2.5.
    double Value() const { return AsDouble(); }

    // The field's digits in the number format; a null field (or one that
    // is no plain decimal) as its floating value, null as zero.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // A text left as the read showed it writes the value read (a null stays
    // null); else the number shown, as a Currency when it is one exactly,
    // else as its decimal text.
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    // The base parameters, then the field's parameter holds the number (a
    // Currency when it is one exactly, else the floating value).
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;

private:
    prmDBCtrls::TReadValue FRead;
};

// The date edit bound to a column: date 0 (an empty edit) writes null.
class TprmDBDateEdit : public TprmDBEditBase<TprmDateEdit> {
public:
    std::string ClassName() const override { return "TprmDBDateEdit"; }

    // A null field reads as date 0, which empties the edit.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    // The base parameters, then the field's parameter holds the date.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
};

// The time edit bound to a column: time 0 writes midnight ("00:00:00"),
// not null.
class TprmDBTimeEdit : public TprmDBEditBase<TprmTimeEdit> {
public:
    std::string ClassName() const override { return "TprmDBTimeEdit"; }

    // The time of day of the field's date-time.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    // The base parameters, then the field's parameter holds the time.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
};

// The check box bound to a Boolean column. What the form reads into it
// never starts editing; a click does.
class TprmDBCheckBox : public TprmCheckBox, public ISQLCommand {
public:
    std::string ClassName() const override { return "TprmDBCheckBox"; }

    const std::string& FieldText() const { return FFieldText; }
    void SetFieldText(const std::string& Value) { FFieldText = Value; }
    bool DBReadOnly() const { return FDBReadOnly; }
    void SetDBReadOnly(bool Value) { FDBReadOnly = Value; }
    bool Reading() const { return FReading; }
    TprmDBForm* ParentDBForm() const { return prmDBCtrls::DBFormOf(this); }
    // The field name, after the form's seed name and "." when it has one.
    virtual std::string SecurityName();

    bool IsReadOnly() const override { return ReadOnly() || FDBReadOnly; }
    std::string GetDBField() override { return FFieldText; }
    void LoadSecurity(TPrivileges* vPrivileges) override { DoLoadSecurity(vPrivileges); }
    // Checked when the field is true; a missing or null field reads false.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // Always writes: a missing parameter raises "Field is nil".
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    // The form's read-only state becomes the box's own.
    void UpdateReadOnly(bool Value) override { SetReadOnly(Value); }
    // The base parameters, then the field's parameter holds the state.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
    // The base click, then the form edits, unless the form is reading.
    void Click() override;

protected:
    virtual void DoLoadSecurity(TPrivileges* /*vPrivileges*/) {}

private:
    std::string FFieldText;
    bool FReading = false;
    bool FDBReadOnly = false;
};

// The combo box bound to an integer column through its items' tags.
class TprmDBComboBox : public TprmDBEditBase<TprmComboBox> {
public:
    std::string ClassName() const override { return "TprmDBComboBox"; }

    // The selected item's tag, 64-bit; 0 when none is selected.
    Int64 SelectedTag64() const;

    // Selects the item whose tag is the field's integer.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // Always writes the tag: a missing parameter raises "Field is nil".
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    // The first item.
    void ClearData() override;
    // The base parameters, then the field's parameter holds the tag.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
};

// The combo box bound to a text column through its items' names.
class TprmDBNameComboBox : public TprmDBComboBox {
public:
    std::string ClassName() const override { return "TprmDBNameComboBox"; }

    // Selects the item whose name is the field's text.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // Always writes the name ("" when none is selected).
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
};

// The formula edit bound to a text column holding the formula's object text.
// While the form holds it read-only the designer does not open.
class TprmDBFormulaEdit : public TprmDBEditBase<TprmFormulaEdit> {
public:
    std::string ClassName() const override { return "TprmDBFormulaEdit"; }

    // The formula text := the field's text (null: no formula).
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // The formula text; no formula writes null.
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    // The base parameters, then the field's parameter holds the formula text.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;

protected:
    void DoButtonClick() override;
};

// The file edit bound to a text column. The form's read-only state is the
// edit's own, and a read-only edit opens no dialog. Choosing a file, as any
// other change of the text, puts the form into editing.
class TprmDBFileEdit : public TprmDBEditBase<TprmFileEdit> {
public:
    std::string ClassName() const override { return "TprmDBFileEdit"; }

    // The text := the field's text.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // The text as it stands; an empty one writes null.
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    void UpdateReadOnly(bool Value) override { SetReadOnly(Value); }

protected:
    void DoButtonClick() override;
    void DoFileChanged() override;
};

// The colour box bound to an integer column holding a colour (BGR).
class TprmDBColorComboBox : public TprmDBEditBase<TprmColorCombobox> {
public:
    std::string ClassName() const override { return "TprmDBColorComboBox"; }

    // Selects the field's colour (the custom item takes one the list lacks).
    // A null field reads as clNone, "not set"; a colour the box cannot show
    // selects nothing, so the colour of the record read before never stays.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // Always writes the colour, clNone with nothing selected: a missing
    // parameter raises "Field is nil".
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    // clNone.
    void ClearData() override;
    // The base parameters, then the field's parameter holds the colour.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;

private:
    // Selects the colour as a read, nothing when no item shows it.
    void ShowColor(TColor Value);
};

// The typed-value control bound to a text column. What the form reads into
// it or clears never starts editing (an open editor shows the new value
// too); the user's change of the value does.
class TprmDBTypeControl : public TprmTypeControl, public ISQLCommand {
public:
    std::string ClassName() const override { return "TprmDBTypeControl"; }

    const std::string& FieldText() const { return FFieldText; }
    void SetFieldText(const std::string& Value) {
        if (Value != FFieldText) FFieldText = Value;
    }
    TprmDBForm* ParentDBForm() const { return prmDBCtrls::DBFormOf(this); }

    std::string GetDBField() override { return FFieldText; }
    void LoadSecurity(TPrivileges* vPrivileges) override { DoLoadSecurity(vPrivileges); }
    // The value := the field's text.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // Always writes the value as text: a missing parameter raises "Field is nil".
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    // The form's read-only state does not reach the control.
    void UpdateReadOnly(bool /*Value*/) override {}

protected:
    virtual void DoLoadSecurity(TPrivileges* /*vPrivileges*/) {}
    void DoValueChanged() override;

private:
    // Stores the value without the change notice, in an open editor too.
    void ShowValue(const std::string& Value);

    std::string FFieldText;
};
