#pragma once

// The material picker (unit stcSelectMaterials): any number of materials
// ticked in a list filtered by a book (its materials at any depth), a
// material group, a category and words that must all occur in the
// material's search text; the user's departments limit the list. The words
// reach the database only as bound values, escaped as like patterns.
//
// The answer is a key array indexed by material id whose ticked entries
// carry Hit 1, or the ticked ids in increasing order. Main thread only.

#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TprmBooleanColumn;
class TprmDataColumn;
class TkvcSQLTransaction;

namespace stcSelectMaterials {

inline constexpr std::string_view Caption = "اختيار مواد";

// What the list shows: 0 or empty for no restriction.
struct TSelectMaterialsFilter {
    Integer Book = 0;
    Integer Group = 0;
    Integer Category = 0;
    std::string Text;
};

struct TSelectMaterialsRow {
    Integer ID = 0;
    std::string Name; // code and name joined
    std::string Parent;
};

// The materials vFilter lists, by code and name (no books).
std::vector<TSelectMaterialsRow> SelectMaterialsRows(TkvcSQLTransaction& vTransaction,
                                                     const TSelectMaterialsFilter& vFilter);

// The dialog: on OK vArr holds the rows (Hit 1 where ticked) and the answer
// is true; otherwise vArr is emptied and the answer false.
bool DoSelectMaterials(TKeyArray& vArr);
// The ticked ids in increasing order; empty on cancel.
std::vector<Integer> DoSelectMaterials();

// The document forms' hook: the ticked ids, true on OK.
void InstallSelectMaterialsDialog();

} // namespace stcSelectMaterials

class TstcSelectMaterialsForm : public TstcForm {
public:
    TstcSelectMaterialsForm();
    ~TstcSelectMaterialsForm() override;
    std::string ClassName() const override { return "TstcSelectMaterialsForm"; }

    void Reload();
    // The array sized from the materials' largest id (and any listed id
    // above it), every listed row's entry named, Hit 1 where ticked.
    void Save(TKeyArray& vArr);

    TprmGrid& EmpGrid() const { return *FGrid; }
    TprmBooleanColumn* CheckedCol = nullptr;
    TprmDataColumn* NameCol = nullptr;
    TprmDataColumn* ParentCol = nullptr;
    TBtmElementsEdit BooksEdit;
    TstcMatGroupsEdit MatGroupEdit;
    TCategoriesEdit CategoryEdit;
    TvqeFilterEdit FilterEdit;
    TButton OKBtn;
    TButton CancelBtn;

private:
    std::unique_ptr<TprmGrid> FGrid;
};
