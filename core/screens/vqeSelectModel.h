#pragma once

// The model picker: the active saved models of some kinds, found by the
// words of the find edit in the model's or its element's name, limited to
// the user's departments. Every typed word and every kind travels as a
// bound parameter. Main thread only.

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TprmDateColumn;
class TprmStringColumn;

namespace vqeSelectModel {

inline constexpr std::string_view Caption = "تحديد نموذج";

} // namespace vqeSelectModel

class TSelectModelForm : public TvqeForm {
public:
    TSelectModelForm();
    ~TSelectModelForm() override;
    std::string ClassName() const override { return "TSelectModelForm"; }

    // The accepted kinds' GUIDs, separated by ",".
    std::string Guids;

    // The rows again: one per model, tag MdlID, by MdlID.
    void LoadData();
    // The tag of the current row; 0 without one.
    Int64 CurrentModel() const;

    // Holds the find edit above the grid, beside the side column.
    TPanel ClientPanel;
    TprmEdit FindEdit;
    // Made through rtl::New; read-only, whole rows, a double click accepts.
    std::unique_ptr<TvqBrowseGrid> ModelsGridOwned;
    TvqBrowseGrid& ModelsGrid;
    TprmStringColumn* NameCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmStringColumn* ElementCol = nullptr;

    // While the find edit has the focus: Enter accepts, Escape cancels, the
    // moving keys move in the grid.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
};

namespace vqeSelectModel {

// The chosen model of the kinds vGuids: with vElement the find edit starts on
// that element's name; 0 when cancelled.
Int64 DoSelectModel(const std::string& vGuids, Integer vElement);
// The same; true when a model was chosen (vID not 0).
bool DoSelectModel(const std::string& vGuids, Integer vElement, Int64& vID);

} // namespace vqeSelectModel
