#pragma once

// The quick material dialog (unit AddNewMaterial): what a materials look-up's
// add-new opens for a name it does not know, a bill line's among them. It
// proposes the typed name, trimmed, and the parent book the user chose last,
// and lists the descriptors of materials; beside them the unit, the class and
// the price a material needs before it is sold. OK creates the material
// under the book with its descriptor values, its unit, class and price in
// one transaction of the session and puts it into the look-up that asked.
// The book is remembered on every close. A book is asked for only while the
// firm keeps books of materials: a new firm's first materials stand at the
// top. The price is that of the asking bill's price kind, else of the
// firm's first price kind.
//
// The seed that opens it is internal: the dialog itself asks for the
// materials card and its insert right, and a user without them, or a dialog
// opened without a look-up, can only cancel. Main thread only.

#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGridsMbrGroups.h"

#include "modules/accounting/dialogs/vqaAddNewBase.h"

#include "framework/controls/prmCtrlsButtons.h"

#include <memory>
#include <string>
#include <string_view>

class TkvcSQLTransaction;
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
    TUnityEdit UnityEdit;
    TMatClassesEdit ClassEdit;
    TprmNumberEdit PriceEdit;
    std::unique_ptr<TMatDescriptorsGrid> MatDescriptorsGridOwned;
    TMatDescriptorsGrid& MatDescriptorsGrid;

protected:
    void DoParamsChanged() override;
    void DoInitInsertValidators() override;
    void SaveOptions() override;
    void InsertRecord() override;

private:
    // The unit, class and price typed, written for the new material vID.
    void WriteUnitClassPrice(TkvcSQLTransaction& vTransaction, Integer vID);
    // The price kind the typed price is of; 0 when the firm has none.
    Integer PriceKind() const;

    bool FNeedsBook = true;
};
