#pragma once

// The list of memberships (unit vqaViewMemberships): every membership of
// "viewMemberships" with its order, code, name and points, as the
// memberships card shows them. Main thread only; read on the session's
// transaction.

#include "modules/documents/vqrDBCtrls.h"

#include "core/users/vqClasses.h"

#include <memory>
#include <string>
#include <string_view>

class TprmCurrencyColumn;
class TprmDataColumn;
class TprmIntegerColumn;

class TvqaViewMembershipsForm : public TvqrForm {
public:
    TvqaViewMembershipsForm();
    ~TvqaViewMembershipsForm() override;
    std::string ClassName() const override { return "TvqaViewMembershipsForm"; }

    // The memberships again, in the view's order: row tag the membership's id.
    void LoadData();

    std::unique_ptr<TvqBrowseGrid> AcmpGridOwned;
    TvqBrowseGrid& AcmpGrid;
    TprmIntegerColumn* IndexCol = nullptr;
    TprmDataColumn* CodeCol = nullptr;
    TprmDataColumn* NameCol = nullptr;
    TprmCurrencyColumn* PointsCol = nullptr;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    std::string SupportLangSource() override { return "Accounts"; }
    std::string DefaultsProfileName() override { return {}; }
};

namespace vqaViewMemberships {

inline constexpr std::string_view Caption = "العضويات";

// The list, modal; whether it closed with OK.
bool DoViewMemberships();

} // namespace vqaViewMemberships
