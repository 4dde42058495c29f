#pragma once

// The lookup edit: the control with which a data form picks a record of
// another table. It shows the record as "code – name", keeps its 64-bit key as
// the data value, completes the typed text against the table, opens a paged
// drop-down of matching records (prmDBEditDroopy), browses and adds new
// records through its hooks.
// - TprmDBDataEdit: the key-and-text edit bound to a data form (ISQLCommand).
// - TprmDBPopupEdit: adds the drop-down grid that opens under the edit.
// - TprmLookupEdit: binds the edit to a lookup table through the lookup SQL
//   helper (prmDBSQLHelper), which it makes on first use.
// Main thread only.

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"

#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsDropGrids.h"

#include <memory>
#include <string>

class TprmLookupEdit;

// A key-and-text edit that a data form reads and writes.
class TprmDBDataEdit : public TprmDBEditBase<TprmDataEdit> {
public:
    std::string ClassName() const override { return "TprmDBDataEdit"; }

    bool Require() const { return FRequire; }
    void SetRequire(bool Value) { FRequire = Value; }
    // The column of the key; FieldText then names the column of the text.
    const std::string& FieldData() const { return FFieldData; }
    void SetFieldData(const std::string& Value) { FFieldData = Value; }
    bool ReadingData() const { return FReadingData; }

    // FieldData when set, else FieldText.
    std::string GetDBField() override { return DoGetDBField(); }
    // With FieldData: the key from vField (no look-up) and the text from the
    // command's FieldText column, else looked up. Without: the field's text.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // With FieldData: the key, 0 as null. Without: the text trimmed, empty as null.
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    // The base parameters, then <field> the key and <field>_Text the text.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
    bool IsError() const override;
    // Completes, validates and (when required) checks the data, unless
    // read-only or being read.
    void InternalUpdateData();

protected:
    std::string DoGetDBField() override { return FFieldData.empty() ? FieldText() : FFieldData; }
    // A required edit leaving with text and no key: CheckData.
    void ValidateEdit() override;

private:
    bool FRequire = false;
    std::string FFieldData;
    bool FReadingData = false;
};

// Adds the drop-down grid.
class TprmDBPopupEdit : public TprmDBDataEdit {
public:
    std::string ClassName() const override { return "TprmDBPopupEdit"; }
    Integer DropWidth() const { return FDropWidth; }
    void SetDropWidth(Integer Value) { FDropWidth = Value; }
    // The open drop-down grid; nullptr when none is open.
    TprmEditDroopyGrid* PopupGrid() const { return FPopupGrid; }

protected:
    virtual std::unique_ptr<TprmEditDroopyGrid> CreatePopupGrid() { return nullptr; }
    virtual void PrepareDataGrid(TprmEditDroopyGrid& /*vGrid*/) {}
    virtual void UnprepareDataGrid() {}
    // Unless the form made the edit read-only: the grid made, dressed like the
    // edit, placed under it, filled (its first page) and shown without
    // taking the focus.
    void DoDropDown() override;
    void DoCloseUp(bool Accept) override;
    void DoClosedUp(bool Accept) override;

private:
    Integer FDropWidth = 0;
    TprmEditDroopyGrid* FPopupGrid = nullptr;
};

// The helper a lookup edit makes for itself: a copy of the edit's settings
// taken once, its hooks passed on to the edit.
class TprmLookupDBSQLHelper : public TprmDBSQLHelper {
public:
    explicit TprmLookupDBSQLHelper(TprmLookupEdit* vEdit);
    std::string ClassName() const override { return "TprmLookupDBSQLHelper"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    TLeachData DoGetLeach() override;
    TkvcSQLTransaction* DoGetTransaction() override;
    void DoUpdateBrowseSQL(const std::string& vText, Integer vOffset, Integer vCount, TSQLGather& vGather) override;
    void DoUpdateDroopySQL(const std::string& vText, Integer vOffset, Integer vCount, TSQLGather& vGather) override;
    void DoUpdateFindSQL(const std::string& vField, TSQLGather& vGather) override;

private:
    TprmLookupEdit* FEdit;
};

class TprmLookupEdit : public TprmDBPopupEdit {
public:
    TprmLookupEdit();
    ~TprmLookupEdit() override;
    std::string ClassName() const override { return "TprmLookupEdit"; }

    TLeachData Leach() const { return FLeach; }
    void SetLeach(TLeachData Value) { FLeach = Value; }
    bool ShowIgnored() const { return FShowIgnored; }
    void SetShowIgnored(bool Value) { FShowIgnored = Value; }
    bool Sorting() const { return FSorting; }
    void SetSorting(bool Value) { FSorting = Value; }
    const std::string& TableName() const { return FTableName; }
    void SetTableName(const std::string& Value) { FTableName = Value; }

    // Copied by the helper on first use: set them before the first look-up.
    std::string KeyField;
    std::string NameField;
    std::string CodeField;
    std::string BarcodeField;
    std::string ParentField;
    std::string IsBookField;
    std::string IsIgnoredField;
    std::string LevelField;
    std::string FindField;
    bool ExactFind = false;
    std::string AddNewGuid;
    std::string MatchFunction;

    std::string ChainGuid() { return DoGetChainGuid(); }
    TprmDBSQLHelper& DBSQLHelper();

    // The lookup table's description: key, name, code, barcode, parent and
    // book fields, vWhere, the leach and ignored conditions, DoGatherSQL.
    void GatherSQL(TSQLGather& vGather, const TSQLText& vWhere = {});
    TSQLText GetFindSQL(const std::string& vField) { return DBSQLHelper().GetFindSQL(vField); }
    TprmLookupStatement GetBrowseSQL(const std::string& vText, Integer vOffset, Integer vCount) {
        return DBSQLHelper().GetBrowseSQL(vText, vOffset, vCount);
    }
    // The helper's drop-down page for LookupText(true); a text ending in two
    // blanks asks for "x_o_x" instead.
    TprmLookupStatement GetDroopySQL(Integer vOffset, Integer vCount);
    std::string GetCodePart() const { return prmDBCtrls::ExtractCodePart(Text()); }
    std::string GetNamePart() const { return prmDBCtrls::ExtractNamePart(Text()); }
    // DoStartBrowser, DoShowBrowser, DoEndBrowser; whether a record was picked.
    bool ShowBrowser(Int64& vData, std::string& vText);
    // The text searched for. Smart: the selection (its separator a blank), or
    // the part of the text on the caret's side of the separator, used only
    // while there is no key or it differs from the whole text; else the name
    // part. Quotes are kept: every statement binds the text.
    std::string LookupText(bool vSmart);
    virtual TkvcSQLTransaction* Transaction() { return nullptr; }

    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoEnter() override;

    static constexpr std::string_view MissingText = "[********************]";
    static constexpr std::string_view NoDataText = "No Data";
    static constexpr std::string_view NothingText = "x_o_x";

protected:
    friend class TprmLookupDBSQLHelper;

    std::unique_ptr<TprmEditDroopyGrid> CreatePopupGrid() override;

    virtual void DoUpdateFindSQL(const std::string& /*vField*/, TSQLGather& /*vGather*/) {}
    virtual void DoUpdateSQL(const std::string& /*vText*/, Integer /*vOffset*/, Integer /*vCount*/, bool /*vDroopy*/,
                             TSQLGather& /*vGather*/) {}
    // The edit has the focus, a text and a key.
    virtual bool CanSendEvent();
    virtual void SendEvent() {}
    virtual std::string DoGetAddNewGuid() { return AddNewGuid; }
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
    virtual void DoRunAssociate() {}
    // Runs the seed DoGetAddNewGuid names with "EditText" and "EditControl"
    // (the edit's name: the bags hold no controls).
    virtual void DoAddNew(bool& vDone, const std::string& vText);
    virtual bool FindNameFirst() { return false; }
    virtual bool UseOnlyCode() { return false; }
    virtual std::string DoGetChainGuid() { return {}; }
    virtual void DoStartBrowser(Int64 /*vData*/, const std::string& /*vText*/) {}
    virtual void DoShowBrowser(Int64& /*vData*/, std::string& /*vText*/, bool& /*vPicked*/) {}
    virtual void DoEndBrowser(Int64 /*vData*/, const std::string& /*vText*/) {}

    // "code – name" of the key, "[********************]" for a key not in the table.
    void DoLookup(Int64 vData, std::string& vText) override;
    void DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume,
                        bool& More) override;
    // Takes the completed record's 64-bit key (the completion passes 32 bits).
    void DoAfterComplete(bool Full, const std::string& Text, Integer Data, bool Resume, bool& More) override;
    void DoBrowse(bool Smart, bool& Handled) override;
    void InternalDataChanged() override;
    // "No Data" and the text; the focus stays; the operation stops silently.
    void CheckData() override;

private:
    TLeachData FLeach = lchAll;
    bool FShowIgnored = false;
    bool FSorting = true;
    std::string FTableName;
    std::unique_ptr<TprmDBSQLHelper> FDBSQLHelper;
    Int64 FCompletedData = 0;
};

// The lookups of the PostgreSQL and SQLite sessions.
class TPGLookupEdit : public TprmLookupEdit {
public:
    std::string ClassName() const override { return "TPGLookupEdit"; }
};

class TsqliteLookupEdit : public TprmLookupEdit {
public:
    std::string ClassName() const override { return "TsqliteLookupEdit"; }
};
