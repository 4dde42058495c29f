// The look-up edits installed as the in-cell editors of the accounting
// grids' look-up columns (part of the unit vqaDBCtrls).

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/accounting/controls/vqaGrids.h"

#include <memory>
#include <string>

namespace {

// The maker for edits that take no setting from their column: the column argument is ignored, and
// each call builds a fresh edit that the caller owns.
template <typename TEdit> vqaGrids::TLookupEditMaker vqaColPlain() {
    return [](TprmCustomColumn&) -> std::unique_ptr<TprmCustomEdit> { return std::make_unique<TEdit>(); };
}

// The one object of this type, defined below, runs the constructor while the unit's statics are
// initialised. The names given here are the keys CreateLookupEdit searches by exact text, so one
// must change together with the EditClassName() of the columns that ask for it.
struct TvqaDBCtrlsColumnsRegistrar {
    TvqaDBCtrlsColumnsRegistrar() {
        using vqaGrids::RegisterLookupEdit;
        RegisterLookupEdit("TvqaAccountsEdit", [](TprmCustomColumn& vColumn) -> std::unique_ptr<TprmCustomEdit> {
            auto edit = std::make_unique<TvqaAccountsEdit>();
            // The cast decides only whether a setting is copied: a column of another class still
            // gets an edit, with the leach it was constructed with.
            if (const auto* column = dynamic_cast<const TvqaAccountCol*>(&vColumn)) edit->SetLeach(column->Leach());
            return edit;
        });
        RegisterLookupEdit("TvqaSubAccountsEdit", [](TprmCustomColumn& vColumn) -> std::unique_ptr<TprmCustomEdit> {
            auto edit = std::make_unique<TvqaSubAccountsEdit>();
            if (const auto* column = dynamic_cast<const TvqaSubAccountCol*>(&vColumn))
                edit->SetAccount(column->Account());
            // The setting is read at the time of making; this maker does not follow a later change
            // of the column's account.
            return edit;
        });
        RegisterLookupEdit("TvqaBatchesEdit", [](TprmCustomColumn& vColumn) -> std::unique_ptr<TprmCustomEdit> {
            auto edit = std::make_unique<TvqaBatchesEdit>();
            if (const auto* column = dynamic_cast<const TvqaBatchesCol*>(&vColumn)) {
                // Both settings come from the same column, so they are taken together or, for a
                // column of another class, not at all.
                edit->SetItmElement(column->ItmElement());
                edit->SetFiltered(column->Filtered());
            }
            return edit;
        });
        RegisterLookupEdit("TvqaPayMunimentsEdit", [](TprmCustomColumn& vColumn) -> std::unique_ptr<TprmCustomEdit> {
            auto edit = std::make_unique<TvqaPayMunimentsEdit>();
            if (const auto* column = dynamic_cast<const TvqaPayMunimentsCol*>(&vColumn))
                edit->SetPayLeach(column->PayLeach());
            return edit;
        });
        RegisterLookupEdit("TvqaBranchesEdit", vqaColPlain<TvqaBranchesEdit>());
        RegisterLookupEdit("TvqaCurrenciesEdit", vqaColPlain<TvqaCurrenciesEdit>());
        RegisterLookupEdit("TaccDescriptorsEdit", vqaColPlain<TaccDescriptorsEdit>());
        RegisterLookupEdit("TsbaDescriptorsEdit", vqaColPlain<TsbaDescriptorsEdit>());
        RegisterLookupEdit("TvqaRegionsEdit", vqaColPlain<TvqaRegionsEdit>());
        RegisterLookupEdit("TvqaAccDealersEdit", vqaColPlain<TvqaAccDealersEdit>());
        RegisterLookupEdit("TvqaAccOperationsEdit", vqaColPlain<TvqaAccOperationsEdit>());
    }
} vqaDBCtrlsColumnsRegistrar;

} // namespace
