#pragma once

// The account descriptor-groups table ("مجموعات واصفات الحساب"): which
// descriptor group each book account gives its accounts, kept in the
// database registry. Closing with OK stores the table in one transaction;
// any other close discards the changes. Enter stays in the grid. Main
// thread only.

#include "modules/accounting/controls/vqaGridsDescriptors.h"

#include "modules/documents/vqrDBCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace AccDcgTable {
inline constexpr std::string_view Caption = "مجموعات واصفات الحساب";
} // namespace AccDcgTable

class TAccDcgTableForm : public TvqrForm {
public:
    TAccDcgTableForm();
    ~TAccDcgTableForm() override;
    std::string ClassName() const override { return "TAccDcgTableForm"; }

    // With OK the assignments replace the stored ones (a failure keeps the
    // form open with its changes and raises); any other close writes nothing.
    bool CloseQuery() override;

    std::unique_ptr<TvqaAccDscGroupsGrid> AccDscGroupsGridOwned;
    TvqaAccDscGroupsGrid& AccDscGroupsGrid;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    // The OK button is not the default one: Enter stays in the grid.
    void DoCreateSidesControls(TprmPanel* vPanel) override;
    void DoParamsChanged() override;
};
