#pragma once

// Small modal pickers of the core: naming a new row straight from a look-up
// edit (the seed "AddNew" a leaf element look-up runs), picking a date, and
// setting or clearing the firm's lock date. Main thread only.

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/grids/prmTags.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSeedItems;

namespace vqePickers {

inline constexpr std::string_view AddNewSeed = "AddNew";
inline constexpr std::string_view AddNewPrivilege = "Insert";
inline constexpr std::string_view AddNewCaption = "تحديد الاسم";
inline constexpr std::string_view EmptyNameMsg = "يجب ادخال اسم";
inline constexpr std::string_view NoInsertRightMsg = "لا تملك صلاحية الاضافة";
inline constexpr std::string_view SelectParamCaption = "اختيار";
inline constexpr std::string_view SelectDateCaption = "اختيار تاريخ";
inline constexpr std::string_view LockDateCaption = "قفل البيانات";
inline constexpr std::string_view ConfirmDeleteMsg = "messages->msgConfirmDelete";
// The modal result of the lock date dialog's Clear button.
inline constexpr Integer mrClearLockDate = 7;

// Lists the modal seed "AddNew" (privilege "Insert") that opens
// TvqeAddNewForm, once; the seed already listed otherwise. It is internal
// (doInternal): no menu shows it, the look-ups' add-new runs it.
TSeedItem* RegisterSeeds(TSeedItems* vItems);

// The look-up edit of that name: on the active form first, then on every
// form of the application; nullptr when none has one.
TprmLookupEdit* FindLookupEdit(const std::string& vName);

} // namespace vqePickers

// Names a new row of the look-up edit's table. The parameters "EditControl"
// (the edit's name, or the edit itself in the object slot) and "EditText"
// (what the user typed) come from the look-up's add-new. Confirmed only with
// an edit, a name and the user's "Insert" right on the seed; then the row
// holding only that name is inserted (once) and the edit takes its key.
class TvqeAddNewForm : public TvqForm {
public:
    TvqeAddNewForm();
    ~TvqeAddNewForm() override;
    std::string ClassName() const override { return "TvqeAddNewForm"; }

    TprmLookupEdit* EditControl() const { return FEditControl; }
    // Enables the name and OK only with an edit; an edit without data yet
    // gives the name its trimmed text vText.
    void SetEditControl(TprmLookupEdit* vEdit, const std::string& vText = {});
    // Whether the logged-in user may add rows here.
    bool CanInsert();
    // The key of the row inserted; 0 before.
    Int64 NewID() const { return FNewID; }

    // After the inherited checks, an OK close inserts the row.
    bool CloseQuery() override;

    TprmEdit NameEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoParamsChanged() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    void InsertName();

    TprmLookupEdit* FEditControl = nullptr;
    Int64 FNewID = 0;
};

// One record of a set, each shown as a tag; a click picks it and closes.
class TvqeSelectParamIDForm : public TvqeForm {
public:
    TvqeSelectParamIDForm();
    ~TvqeSelectParamIDForm() override;
    std::string ClassName() const override { return "TvqeSelectParamIDForm"; }

    // A tag per record, in order: id the id field's value as integer, text
    // the name field, code the code field, no colour; the first selected.
    void LoadTags(std::vector<TManagedParams>& vParams, const std::string& vIDField, const std::string& vNameField,
                  const std::string& vCodeField);
    // Keeps the tag's id and closes with OK.
    void TagClick(TCustomTag* vTag);
    Integer ID() const { return FID; }

private:
    // Made with rtl::New: the control builds its tag list once created.
    std::unique_ptr<TTagsControl> FTagsControl;

public:
    TTagsControl& ElementsTagControl;

private:
    Integer FID = 0;
};

// A month grid to pick one day.
class TvqeSelectDateForm : public TvqeForm {
public:
    TvqeSelectDateForm();
    ~TvqeSelectDateForm() override;
    std::string ClassName() const override { return "TvqeSelectDateForm"; }

    TprmDateGrid DateGrid;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
};

// The firm's lock date on a month grid, with OK, Cancel and Clear.
class TvqeEditLockDateForm : public TvqeForm {
public:
    TvqeEditLockDateForm();
    ~TvqeEditLockDateForm() override;
    std::string ClassName() const override { return "TvqeEditLockDateForm"; }

    // Asks "messages->msgConfirmDelete"; on yes closes with mrClearLockDate.
    void ClearClick();

    TprmDateGrid DateGrid;
    TButton OKBtn;
    TButton CancelBtn;
    TButton ClearBtn;
};

// The records as tags; true with vID the picked record's id when one with
// an id was picked, else vID 0 and false.
bool DoSelectParam(std::vector<TManagedParams>& vParams, const std::string& vIDField, const std::string& vNameField,
                   const std::string& vCodeField, Integer& vID);
// The date grid on vDate (today for 0); on OK vDate becomes the chosen day:
// true. Otherwise false, vDate unchanged.
bool DoSelectDate(TDateTime& vDate);
// The lock date dialog on the stored lock date (today when none is): OK
// stores the chosen day, Clear removes the stored date; true for both, false
// on Cancel.
bool DoEditLockDate();
