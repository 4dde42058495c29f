#pragma once

// Activities: dated notes (name, date, value, remark) that users attach to
// any record. TvqeActivitiesGrid lists the activities of one record from
// "viewActivities"; TvqeManageActivitiesForm is the list dialog the forms'
// activities link opens (it fills vqeDBCtrls::ManageActivitiesProc), and
// TvqeEditActivityForm edits or shows one activity. Writes go through the
// session's WriteActivity and DeleteID. Main thread only.

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>

// The activities of one record, read-only, ordered by creation. Make it
// with rtl::New, which creates its columns. Each row's
// name is the activity's ActvUID and its tag the day number of ActvDID.
class TvqeActivitiesGrid : public TvqGrid {
public:
    std::string ClassName() const override { return "TvqeActivitiesGrid"; }

    // The session the grid reads and writes with; the global one when unset.
    TvqeSession* Session() const;
    void SetSession(TvqeSession* Value) { FSession = Value; }

    // Stores vData and reads.
    void InitFilter(const TvqeActivityData& vData);
    // The rows again; empty when the record is not valid.
    void ReadData();
    // A new activity of the record; when saved, re-read with the cursor on the last row.
    void NewActivity();
    // The current row's activity; when saved, re-read. False without a row.
    bool EditSelected();
    // Deletes the current row's activity (no question asked here); re-read
    // when a row went. False without a row.
    bool DeleteSelected();
    // The current row's ActvUID; "" without one.
    std::string SelectedUID() const;

    TvqeActivityData& ActivityData() { return FData; }
    const std::string& FilterName() const { return FFilterName; }
    // A different text is stored and the rows are read again.
    void SetFilterName(const std::string& Value);

    TprmStringColumn* NameCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmCurrencyColumn* ValueCol = nullptr;
    TprmStringColumn* UserCol = nullptr;
    TprmDateColumn* CreateDateCol = nullptr;

    void DblClick() override;

protected:
    void CreateColumns() override;

private:
    std::string FFilterName;
    TvqeActivityData FData;
    TvqeSession* FSession = nullptr;
};

// One activity: name, date, value and note. OK needs a name.
class TvqeEditActivityForm : public TvqeForm {
public:
    TvqeEditActivityForm();
    ~TvqeEditActivityForm() override;
    std::string ClassName() const override { return "TvqeEditActivityForm"; }

    // Reads the row of vUID from "viewActivities" (an unknown or empty UID
    // gives an empty row, a new activity) and loads it.
    void LoadData(const TvqeActivityData& vData, const std::string& vUID);
    // The row's fields by name (ActvUID, ActvName, ActvDate, ActvValue,
    // ActvNote); a new activity dates today; "ReadOnly" of the form's params
    // disables the edits.
    void LoadData(const TvqeActivityData& vData, const std::shared_ptr<IMiscParams>& vRow);
    // Writes the activity through the session (inserted when new).
    void SaveData();
    const std::string& UID() const { return FUID; }

    TprmEdit NameEdit;
    TprmDateEdit DateEdit;
    TprmNumberEdit ValueEdit;
    TprmEdit NoteEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    TvqeActivityData FData;
    std::string FUID;
};

// The activities of one record with New, Edit, Delete and Refresh.
class TvqeManageActivitiesForm : public TvqeForm {
public:
    TvqeManageActivitiesForm();
    ~TvqeManageActivitiesForm() override;
    std::string ClassName() const override { return "TvqeManageActivitiesForm"; }

    // The title label, the grid's session and record.
    void InitData(const TvqeActivityData& vData, TvqeSession* vSession);
    // Asks "default->msgDeleteSelected" and deletes the current activity on Yes.
    void DeleteClick();
    // Kept for the callers that name one; nothing reads it.
    void SetModelClass(const std::string& Value) { FModelClass = Value; }

    std::unique_ptr<TLabel> TextLbl;
    // Made through rtl::New (its columns are made when it is created).
    std::unique_ptr<TvqeActivitiesGrid> ActivitiesGridOwned;
    TvqeActivitiesGrid& ActivitiesGrid;
    TprmEdit FilterEdit;
    TButton NewBtn;
    TButton EditBtn;
    TButton DeleteBtn;
    TButton RefreshBtn;
    TprmCloseBtn CloseBtn;
    TButton DesignBtn;
    TButton BrowseBtn;
    TButton PrintBtn;
    TButton AttachmentsBtn;

private:
    std::string FModelClass;
};

namespace vqeActivities {

// Opens the list dialog of vData modally; false at once (nothing opened)
// when vData is not valid. vSession: the global ERP session when nullptr.
bool DoManageActivities(const TvqeActivityData& vData, TvqeSession* vSession = nullptr);
// Edits the activity vUID of vData (a new one for ""); on OK it is saved.
// Whether OK was pressed; false at once when vData is not valid.
bool DoEditActivity(const TvqeActivityData& vData, const std::string& vUID, TvqeSession* vSession = nullptr);
// Shows the activity vUID read-only; false (nothing opened) when there is no such row.
bool DoShowActivity(const std::string& vUID, TvqeSession* vSession = nullptr);

// Fills vqeDBCtrls::ManageActivitiesProc with DoManageActivities (done
// when the library loads).
void Register();

// Runs each of the dialogs above modally and answers its modal result;
// ShowModal unless a caller (a test) puts its own.
using TShowDialog = std::function<Integer(TvqeForm& Form)>;
TShowDialog& ShowDialogHook();

// The caption of the list dialog, of the edit dialog and the message of an empty name.
inline constexpr const char* ManageCaption = "الفعاليات";
inline constexpr const char* EditCaption = "تعديل";
inline constexpr const char* NameNeededText = "يجب ادخال اسم";

} // namespace vqeActivities
