// The stock detail grid base and the stock look-up columns.

#include "modules/stock/grids/stcGrids.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatLookups.h"

#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <memory>
#include <string>

// ---------------------------------------------------------------- the grid base

TstcDBGrid::~TstcDBGrid() {
    FPrices.reset();
}

// The transaction is checked before anything is built, so a call that raises leaves the list unset
// and a later call tries again.
TPrices& TstcDBGrid::Prices() {
    if (FPrices == nullptr) {
        TkvcSQLTransaction* transaction = Transaction();
        if (transaction == nullptr) throw Exception("Cannot read the price kinds: the grid has no transaction");
        FPrices = std::make_unique<TPrices>(*transaction);
    }
    return *FPrices;
}

// ---------------------------------------------------------------- look-up columns

std::unique_ptr<TprmCustomEdit> TUnityCol::CreateDataEdit() {
    auto edit = std::make_unique<TUnityEdit>();
    // The editor gets the column's material as it is on creation; setting the column afterwards
    // does not reach an editor already made.
    edit->SetBtmElement(FBtmElement);
    return edit;
}

std::unique_ptr<TprmCustomEdit> TPricesCol::CreateDataEdit() {
    auto edit = std::make_unique<TPricesEdit>();
    edit->SetPriceLeach(TPricesLeach{plManual});
    return edit;
}

std::unique_ptr<TprmCustomEdit> TVarietiesCol::CreateDataEdit() {
    return std::make_unique<TVarietiesEdit>();
}

std::unique_ptr<TprmCustomEdit> TCategoriesCol::CreateDataEdit() {
    auto edit = std::make_unique<TCategoriesEdit>();
    edit->SetLeach(lchChilds);
    edit->SetBtmElement(FBtmElement);
    edit->ParentID = FParentID;
    return edit;
}

std::unique_ptr<TprmCustomEdit> TWarehousesCol::CreateDataEdit() {
    return std::make_unique<TWarehousesEdit>();
}

std::unique_ptr<TprmCustomEdit> TMatSerialsCol::CreateDataEdit() {
    return std::make_unique<TMatSerialsEdit>();
}

std::unique_ptr<TprmCustomEdit> TBtmElementCol::CreateDataEdit() {
    auto edit = std::make_unique<TExBtmElementsEdit>();
    // The quick material dialog finds the cell's editor by its name.
    edit->SetName("BtmElementEdit");
    edit->SetLeach(lchChilds);
    edit->SetMatGroup(FMatGroup);
    edit->SetDiretion(FDirection);
    edit->SetHideAssets(!FShowAssets);
    edit->HideInactive = true;
    return edit;
}

void TBtmElementCol::DoRowChanged(Integer OldRow, Integer NewRow) {
    TprmDBDataColumn::DoRowChanged(OldRow, NewRow);
    // DoShowMatInfo takes no argument, so the new row is passed through FShownRow for this one
    // call. Putting it back to -1 makes later calls use the grid's active row again.
    FShownRow = NewRow;
    DoShowMatInfo();
    FShownRow = -1;
}

void TBtmElementCol::DoShowMatInfo() {
    TprmCustomGrid* grid = Grid();
    if (grid == nullptr || !grid->Focused()) return;
    const TprmGridCell* cell = GetCells(FShownRow >= 0 ? FShownRow : grid->ActiveRow());
    // A row without a cell asks for material 0.
    stcClasses::ShowMatInfo(cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0);
}

void TBtmElementCol::FixData(const TprmIntegerList& vRows) {
    TstcAgent* agent = stcClasses::stcAgent();
    for (Integer i = 0; i < vRows.Count(); ++i) {
        TprmGridCell* cell = GetCells(vRows[i]);
        // An id already present is never looked up again, so running this twice leaves resolved
        // rows alone.
        if (cell == nullptr || cell->GetAsData64() != 0) continue;
        const std::string text = cell->GetAsString();
        if (text.empty()) continue;
        const std::string code = stcGrids::MatCodeOf(text);
        // "A10 – Sugar" is looked up as "A10". Text that starts with the dash gives an empty code
        // and gets 0 without a lookup.
        cell->SetAsData64(agent != nullptr && !code.empty() ? stcClasses::LookupMatCodeID(*agent, code) : 0);
    }
}

namespace stcGrids {

// Works byte by byte on UTF-8, where a quote byte cannot be part of a longer character. For
// example, "AB – ""5""" – Pipe gives AB – "5": the first dash is quoted and kept, each doubled
// quote becomes one, and the second dash ends the code.
std::string MatCodeOf(const std::string& vText) {
    static constexpr std::string_view enDash = "\xE2\x80\x93";
    std::string code;
    bool quoted = false;
    for (size_t i = 0; i < vText.size(); ++i) {
        const char c = vText[i];
        if (c == '"') {
            // A doubled quote inside quotes is one quote character.
            if (quoted && i + 1 < vText.size() && vText[i + 1] == '"') {
                code += '"';
                ++i;
            } else {
                // Quotes only switch the state and are not copied. One left open protects every
                // later dash, so the rest of the text becomes part of the code.
                quoted = !quoted;
            }
            continue;
        }
        // The dash is three bytes long, so the comparison covers all three; near the end of the
        // text it compares fewer and does not match.
        if (!quoted && vText.compare(i, enDash.size(), enDash) == 0) break;
        code += c;
    }
    return rtl::Trim(code);
}

} // namespace stcGrids
