#pragma once

// The select-data dialog: one record, or several, of any table picked by
// name (and code) with a word filter. Every typed word travels as a bound
// parameter; the table and field names of the request are plain names the
// dialect quotes, its filter SQL of the calling code. Main thread only.

#include "core/model/vqeFilterIDs.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TPanel;
class TprmDrawGrid;
class TprmSelectColumn;
class TprmStringColumn;

namespace vqeSelectData {

inline constexpr std::string_view Caption = "اختيار";
// Between the code and the name of a row.
inline constexpr std::string_view NameSeparator = " – ";

// The words of a filter text: split at spaces, trimmed, empty ones left out.
std::vector<std::string> FilterWords(const std::string& vText);

} // namespace vqeSelectData

// One chosen record.
struct TvqeIDName {
    Int64 ID = 0;
    std::string Name;
    bool operator==(const TvqeIDName&) const = default;
};
using TvqeIDNames = std::vector<TvqeIDName>;

class TvqeSelectDataForm : public TvqeForm {
public:
    TvqeSelectDataForm();
    ~TvqeSelectDataForm() override;
    std::string ClassName() const override { return "TvqeSelectDataForm"; }

    // Copies the request, registers its chosen ids (names still empty),
    // shows the check column only for a multiple choice, builds the rows
    // and the links.
    void InitInfo(const TvqeSelectDataInfo& vInfo);
    const TvqeSelectDataInfo& Info() const { return *FInfo; }
    // The chosen records, in the order they were chosen.
    const TvqeIDNames& List() const { return FList; }

    // The rows: the "none" row (no filter text), then the records matching
    // the caller's filter and every typed word, by id.
    void Reload();
    // A row's check mark changed: the record joins or leaves the choice.
    void RowChecked(Integer vRow, bool vChecked);

    // The checked rows' ids (multiple choice) or the current row's.
    std::vector<Int64> ChosenIDs();
    // Every chosen record (multiple choice) or the current row's.
    TvqeIDNames ChosenList();

    TprmDrawGrid& Grid() { return *FGrid; }
    TprmSelectColumn& CheckColumn() { return *FCheckColumn; }
    TprmStringColumn& NameColumn() { return *FNameColumn; }
    TprmEdit& FilterEdit() { return *FFilterEdit; }
    // The rows' ids and names as shown.
    std::vector<TvqeIDName> Rows();

    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoBuildLinks() override;
    void BiDiModeChanged() override;
    void DoShow() override;

private:
    TvqeIDName* Find(Int64 vID);

    std::unique_ptr<TvqeSelectDataInfo> FInfo;
    TvqeIDNames FList;
    std::unique_ptr<TPanel> FClientPanel;
    std::unique_ptr<TprmDrawGrid> FGrid;
    TprmSelectColumn* FCheckColumn = nullptr;
    TprmStringColumn* FNameColumn = nullptr;
    std::unique_ptr<TprmEdit> FFilterEdit;
    bool FLoading = false;
};

// The first chosen id; with nothing chosen -1 when UseNone, else 0 (with
// UseNone 0 is the "none" row).
Int64 DoSelectID(const TvqeSelectDataInfo& vInfo);
// The chosen ids on OK; nothing on cancel.
std::vector<Int64> DoSelectData(const TvqeSelectDataInfo& vInfo);
// The chosen records on OK (the caller's); nullptr on cancel.
std::unique_ptr<TvqeIDNames> DoSelectList(const TvqeSelectDataInfo& vInfo);
