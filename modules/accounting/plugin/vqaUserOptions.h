#pragma once

// The accounting user options ("خيارات المستخدمين"): four firm-wide
// settings of the database registry (the accounts' address descriptor group,
// the books of contacts and of new payers' accounts, and whether financial
// periods are in use) above the grid of each user's cash account and
// currency.
//
// They change what every user's reports and imports do, so the screen opens
// only for an administrator or a user holding its "Update" right, and it
// writes only when closed with OK: the grid and the four settings in one
// transaction, so that a failure keeps everything stored before. Closing any
// other way writes nothing. Main thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/grids/vqaGridsOperations.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDscEdits.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>
#include <string_view>

namespace vqaUserOptions {

inline constexpr std::string_view Caption = "خيارات المستخدمين";
inline constexpr std::string_view SeedName = "vqaUserOptions";
// The right, besides being an administrator, that opens and saves the screen.
inline constexpr std::string_view UpdatePrivilege = "Update";
inline constexpr const char* AccOptionsSection = "AccOptions";
inline constexpr const char* SystemSection = "System";
inline constexpr const char* DcgAddress = "DcgAddress";
inline constexpr const char* ContactsParent = "ContactsParent";
inline constexpr const char* AccParent = "AccParent";
inline constexpr const char* UseAccCycles = "UseAccCycles";

// Whether the logged-in user may open and save the screen: an administrator
// or a holder of its seed's "Update" right.
bool MayChange();

} // namespace vqaUserOptions

class TvqaUserOptionsForm : public TvqrForm {
public:
    TvqaUserOptionsForm();
    ~TvqaUserOptionsForm() override;
    std::string ClassName() const override { return "TvqaUserOptionsForm"; }

    // The privileges of the screen's seed: "Update".
    static void ClassEnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges);

    // The grid and the four settings as stored.
    void LoadData();
    // The grid and the four settings written in one transaction of the
    // session; a failure rolls all of it back and raises.
    void SaveData();
    // With OK: refused (false, "Access denied") to a user who may not change
    // the settings, else SaveData. Any other close writes nothing.
    bool CloseQuery() override;

    TvqeDscGroupsEdit DcgAddressEdit;
    TvqaAccountsEdit ContactsParentEdit;
    TvqaAccountsEdit AccParentEdit;
    TprmCheckBox UseAccCyclesChk;
    std::unique_ptr<TauoGrid> auoGridOwned;
    TauoGrid& auoGrid;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    // The values come from the database, not from saved control defaults.
    std::string DefaultsProfileName() override { return {}; }
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoParamsChanged() override;
};

// The screen's seed: a user who may not change the settings is told
// "Access denied" and no screen opens.
class TvqaUserOptionsSeed : public TprmFormSeed {
public:
    using TprmFormSeed::TprmFormSeed;
    std::string ClassName() const override { return "TvqaUserOptionsSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqaUserOptionsSeed>(Name()); }
};
