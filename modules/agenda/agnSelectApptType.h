#pragma once

// The appointment type chooser: the types whose names hold the search text
// (case kept), the first one selected; Enter in the search takes it, Escape
// cancels, other keys move in the list. Main thread only.

#include "modules/agenda/agnDBForms.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/objects/prmClassesLists.h"

#include <memory>
#include <string_view>

namespace agnSelectApptType {

inline constexpr std::string_view Caption = "تحديد النوع";

// The chosen type's id; 0 when cancelled or nothing is selected.
Integer DoSelectApptType();

} // namespace agnSelectApptType

class TagnSelectApptTypeForm : public TagnForm {
public:
    TagnSelectApptTypeForm();
    ~TagnSelectApptTypeForm() override;
    std::string ClassName() const override { return "TagnSelectApptTypeForm"; }

    TprmEdit FindEdit;
    std::unique_ptr<TvqeDblClickable<TprmListBox>> ListBoxOwned;
    TvqeDblClickable<TprmListBox>& ListBox;
    // The appointment types, indexed by id.
    TKeyArray FTypes;

    // The types that match the search text, the first selected.
    void Reload();
    // The selected type's id; 0 without a selection.
    Integer ApptType() const;
    void ListBoxDblClick();

    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    void DoStartUp() override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};
