#pragma once

// The quick material dialog (unit AddNewMaterial): what a materials look-up's
// add-new opens for a name it does not know. It proposes the typed name,
// trimmed, and the parent book the user chose last, and lists the
// descriptors of materials; OK creates the material under the book with its
// descriptor values in one transaction of the session and puts it into the
// look-up that asked. The book is remembered on every close.
//
// The seed that opens it is internal: the dialog itself asks for the
// materials card and its insert right, and a user without them, or a dialog
// opened without a look-up, can only cancel. Main thread only.

#include "modules/stock/stcDBCtrls.h"
#include "modules/stock/stcGridsMbrGroups.h"

#include "modules/accounting/vqaAddNewBase.h"

#include <memory>
#include <string>
#include <string_view>

class TSeedItem;
class TSeedItems;

namespace AddNewMaterial {

inline constexpr std::string_view Seed = "AddNewMaterial";
// The user option of the parent book chosen last.
inline constexpr const char* LastMatParent = "LastMatParent";

// Lists the internal modal seed that opens TAddNewMaterialForm, once.
TSeedItem* RegisterSeed(TSeedItems* vItems);

} // namespace AddNewMaterial

class TAddNewMaterialForm : public TAddNewElementForm {
public:
    TAddNewMaterialForm();
    ~TAddNewMaterialForm() override;
    std::string ClassName() const override { return "TAddNewMaterialForm"; }

    // The materials card's insert right.
    bool CanInsert() const override;

    TMaterialsEdit MatParentEdit;
    std::unique_ptr<TMatDescriptorsGrid> MatDescriptorsGridOwned;
    TMatDescriptorsGrid& MatDescriptorsGrid;

protected:
    void DoParamsChanged() override;
    void DoInitInsertValidators() override;
    void SaveOptions() override;
    void InsertRecord() override;
};
