#pragma once

// The log-in dialog that names the database (unit vqDBUserPass).
//
// vqDBUserPass::DBSelectUserPass is vqUserPass::SelectUserPass in a larger
// layout: a keys picture beside a large heading, and labels that name the
// database (its caption, else its name in upper case) and the server. It is
// offered to callers that log in to a named database; it remembers nothing
// and hands the password only to its caller. Main thread only.

#include "core/users/vqUserPass.h"

class TvqDBUserPassForm : public TvqCustomUserPassForm {
public:
    // The heading's font doubled; the picture from "Pictures/Keys.png" of
    // the application's images folder, none when that file is missing.
    TvqDBUserPassForm();
    ~TvqDBUserPassForm() override;
    std::string ClassName() const override { return "TvqDBUserPassForm"; }

    TImage* Image1() const { return FImage1.get(); }
    TprmLabel* DBNameLbl() const { return FDBNameLbl.get(); }
    TprmLabel* DBHostLbl() const { return FDBHostLbl.get(); }

private:
    std::unique_ptr<TImage> FImage1;
    std::unique_ptr<TprmLabel> FDBNameLbl;
    std::unique_ptr<TprmLabel> FDBHostLbl;
};

namespace vqDBUserPass {

// The dialog for the bag's "DBHost", "UserName" and "DBCaption", else
// "DBName" in upper case; see TvqCustomUserPassForm::Execute.
bool DBSelectUserPass(std::string& vUserName, std::string& vPassword, const std::shared_ptr<IMiscParams>& vParams);

} // namespace vqDBUserPass
