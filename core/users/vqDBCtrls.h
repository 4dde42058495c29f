#pragma once

// The ERP's data-aware controls (unit vqDBCtrls).
//
// - vqDBCtrls.cpp: TvqDBForm, the data form every ERP card derives from (the
//   new record's ID by the default SQL dialect, the save checks of the parent
//   and the name, find through the form's find editor, going to a number),
//   GetEditData (opens any lookup editor class's browser for a form), the
//   thin grid classes of the modules and TvqPGLookupEdit, the PostgreSQL
//   lookup edit whose browser is the browse form.
// - vqDBCtrlsTree.cpp: TvqDBTree, the tree of a hierarchical table loaded in
//   one query and built from each row's parent ID.
// - vqDBCtrlsOptions.cpp: the option kinds of a fingerprint device, a map
//   location and a map provider, with the controls that edit them.
// Main thread only.

#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBGrids.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/dbcontrols/prmJsonGrids.h"
#include "framework/dbcontrols/prmLocalOptions.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/dbcontrols/prmTableGrids.h"
#include "framework/grids/prmTrees.h"

#include <string>
#include <string_view>

class TvqDBForm;

namespace vqDBCtrls {

// Opens the browser of a temporary editor of vClass (its leach vLeach; the
// form's DoCreateFindEdit sees it first) and answers the chosen record. ID
// and text start as 0 and ""; false, and nothing opened, for no class. The
// editor is freed in every case.
bool GetEditData(const TprmLookupEditClass& vClass, Int64& vID, std::string& vText, TvqDBForm* vForm,
                 TLeachData vLeach);
bool GetEditData(const TprmLookupEditClass& vClass, Int64& vID, TvqDBForm* vForm, TLeachData vLeach);
// The chosen ID, 0 for none.
Int64 GetEditData(const TprmLookupEditClass& vClass, std::string& vText, TvqDBForm* vForm, TLeachData vLeach);
Int64 GetEditData(const TprmLookupEditClass& vClass, TvqDBForm* vForm, TLeachData vLeach);

// The query of TvqDBForm::CheckParentIsSon: the rows from vID down its
// descendants (by vParentField), filtered to vParentID. The names are written
// in double quotes (one holding a double quote raises ESQLTextError).
TSQLText ParentIsSonSQL(const std::string& vTable, const std::string& vIDField, const std::string& vParentField,
                        Int64 vID, Int64 vParentID);

} // namespace vqDBCtrls

// ============================================================================
// The data form
// ============================================================================

class TvqDBForm : public TExDBForm {
public:
    std::string ClassName() const override { return "TvqDBForm"; }

    // The save checks' messages (translated when added).
    static constexpr std::string_view MsgParentIsSelf = "الاب نفس االعنصر";
    static constexpr std::string_view MsgParentIsSon = "الاب ابن للعنصر";
    static constexpr std::string_view MsgNameRequired = "يجب تحديد الاسم";

    // True when the record vParentID is the current record or one of its
    // descendants, asked on the form's transaction (false without one). A
    // new record (ID 0) has no descendants.
    bool CheckParentIsSon(const std::string& vParentField, Int64 vParentID);

protected:
    friend bool vqDBCtrls::GetEditData(const TprmLookupEditClass& vClass, Int64& vID, std::string& vText,
                                       TvqDBForm* vForm, TLeachData vLeach);

    TColor DefaultColor() override { return clWhite; }
    bool DoUseDefaults() override { return true; }
    // By the default SQL dialect: PostgreSQL "select nextval('Seq<ID>')",
    // Firebird "select gen_id("Gen<ID>", 1) from rdb$database", any other
    // "select coalesce(max(<ID>), 0)+1 from <table>".
    TSQLText GetNewIDSQL() override;
    // The framework's, then: the parent may not be the record itself nor one
    // of its descendants, and the name may not be empty.
    void InitPostValidators() override;
    // The number form; a number is taken only when it closes with OK and is not 0.
    void DoSelectNumber(Int64& Number) override;
    // The record chosen through DBInfo().FindEditClass (all records); 0 for
    // none or without a find class.
    Int64 DoFind() override;
    // "Seq" + the ID field.
    virtual std::string GetIDSeqName();
    // Every temporary find editor the form makes, before its browser opens:
    // descendants set its filters here.
    virtual void DoCreateFindEdit(TprmDataEdit& /*vEdit*/) {}
};

// ============================================================================
// Grids of the modules
// ============================================================================

class TvqDBGrid : public TprmDBGrid {
public:
    std::string ClassName() const override { return "TvqDBGrid"; }
    // The row vNumber becomes the current one.
    virtual void GoToNumber(Integer vNumber) { SetCurRow(vNumber); }
};

class TvqJsonGrid : public TprmJsonGrid {
public:
    std::string ClassName() const override { return "TvqJsonGrid"; }
};

class TvqPGTableGrid : public TprmPGTableGrid {
public:
    std::string ClassName() const override { return "TvqPGTableGrid"; }
};

class TvqSQLiteTableGrid : public TprmSQLiteTableGrid {
public:
    std::string ClassName() const override { return "TvqSQLiteTableGrid"; }
};

// ============================================================================
// The PostgreSQL lookup edit
// ============================================================================

// The lookup edit of the ERP's PostgreSQL sessions: its browser is a browse
// form of BrowserClass, shown modally.
class TvqPGLookupEdit : public TPGLookupEdit {
public:
    std::string ClassName() const override { return "TvqPGLookupEdit"; }
    // TvqBrowseForm; descendants name their own (extra columns).
    virtual TvqBrowseFormClass BrowserClass();

protected:
    // Without a class nothing opens. Picked on OK with a record (Data not
    // 0): its Data and Text; otherwise the text is what was typed in the
    // form's search box and vData stays.
    void DoShowBrowser(Int64& vData, std::string& vText, bool& vPicked) override;
};

// ============================================================================
// The data tree
// ============================================================================

// The tree of one hierarchical table: the owner names the table and columns
// before the first load, gives the transaction (GetTransaction) and calls
// Reload whenever the data changed.
class TvqDBTree : public TprmIDTree {
public:
    std::string ClassName() const override { return "TvqDBTree"; }

    std::string TableName;
    std::string FieldKey;    // the integer ID
    std::string FieldCode;   // or empty
    std::string FieldText;   // shown as the node's text
    std::string FieldName;   // the node's name; empty: FieldText
    std::string FieldParent; // 0 or an ID not loaded: top level
    std::string FieldIsBook; // the Boolean group flag, or empty
    std::string ReportName;  // empty: no print commands

    // The captions of the print commands.
    static constexpr std::string_view PrintTreeCaption = "طباعة الدليل";
    static constexpr std::string_view PrintElementCaption = "طباعة جزء الدليل";

    TkvcSQLTransaction* Transaction() { return GetTransaction(); }

    // Cleared, the table and the six columns (empty ones left out), then DoGatherSQL.
    TSQLGather& GatherSQL(TSQLGather& vGather);
    // Every node again from one query, the selection kept by ID; nothing without a transaction.
    void Reload();
    // The row of vID as a new node under its parent's node (the top level
    // when its parent is not loaded), selected when vMoveTo.
    void LoadID(Integer vID, bool vMoveTo);

protected:
    // The ID tree's menu, then with a report name a separator and the two print commands.
    void DoBuildMenu(TPoint& MousePos, bool& Handled) override;
    void DoRefresh() override;
    virtual TkvcSQLTransaction* GetTransaction() { return nullptr; }
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
    // Each node Reload makes, with vCommand on its row.
    virtual void DoIDNodeCreated(TkvcSQLCommand& /*vCommand*/, TprmIDNode& /*vNode*/) {}
    virtual void PrintTreeClick(TObject* /*Sender*/) {}
    virtual void PrintElementClick(TObject* /*Sender*/) {}

private:
    // The column's integer; one past 32 bits raises instead of reading as another ID.
    static Integer ReadID(TkvcSQLCommand& vCommand, const std::string& vField);
    // FieldCode's text; "" without FieldCode.
    std::string ReadCode(TkvcSQLCommand& vCommand) const;
};

// ============================================================================
// Option kinds of the devices and the map
// ============================================================================

// An empty item, then one item per registered fingerprint device class in
// registration order, captioned and named by the class's Name and tagged with
// its index in the list.
class TvqFingerPrintDevicesBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TvqFingerPrintDevicesBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// The fingerprint device's name; a stored name stays selected, the empty
// item stores "" (no device).
class TprmFingerPrintDevicesOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TprmFingerPrintDevicesOption"; }

protected:
    TOptionControlClass ControlClass() const override;
    void DoUpdateControlValue() override;
    std::string GetControlValue() const override;
};

// A map location's text form, read-only, whose ellipsis button opens the
// location editor on it; a chosen point replaces the text, a cancelled or
// empty answer leaves it.
class TvqeMapEdit : public TprmCustomEdit {
public:
    TvqeMapEdit();
    std::string ClassName() const override { return "TvqeMapEdit"; }

protected:
    void DoButtonClick() override;
};

class TvqMapEditOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TvqMapEditOption"; }

protected:
    TOptionControlClass ControlClass() const override;
};

// The map names of the OpenStreetMap provider and of the Google map, in that order.
class TvqMapDevicesBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TvqMapDevicesBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

class TvqMapDeviceOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TvqMapDeviceOption"; }

protected:
    TOptionControlClass ControlClass() const override;
    void DoUpdateControlValue() override;
    std::string GetControlValue() const override;
};
