#pragma once

// The own points' users ("المستخدمين", seed "vqposUsers"): the accounts of
// an account group with their POS options, opened on the group its user
// closed it with; and the points' settings per account ("النص", seed
// "VqposAccInfo"), read when it opens and written whole when it goes.

#include "modules/datasync/controls/dasCtrls.h"
#include "modules/datasync/controls/dasDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

namespace vqposUsers {
inline constexpr const char* LastAccGroupOption = "VqposLastAccGroup";
} // namespace vqposUsers

class TvqposUsersForm : public TvqeForm {
public:
    TvqposUsersForm();
    ~TvqposUsersForm() override;
    std::string ClassName() const override { return "TvqposUsersForm"; }

    TPanel TopPanel;
    TvqaAccGroupsEdit AccGroupsEdit;
    std::unique_ptr<TvqposUsersGrid> vqposUsersGridOwned;
    TvqposUsersGrid& vqposUsersGrid;

    void EditUserOptionsClick();
    void EditFingersClick();
    // The group stored as the user's last one, the grid let go of it.
    void DoClose(TCloseAction& Action) override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
    void DoParamsUpdated() override;
};

class TVqposAccInfoForm : public TdasForm {
public:
    TVqposAccInfoForm();
    ~TVqposAccInfoForm() override;
    std::string ClassName() const override { return "TVqposAccInfoForm"; }

    TLabel AccInfoLbl;
    std::unique_ptr<TvqposAccInfoGrid> AccInfoGridOwned;
    TvqposAccInfoGrid& AccInfoGrid;
    // Closing writes the grid; a failed write keeps the form open.
    bool CloseQuery() override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNone; }

private:
    bool FWritten = false;
};
