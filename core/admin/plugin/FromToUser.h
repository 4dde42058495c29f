#pragma once

// The user-pair dialog: which user's records move to which user.

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

class TFromToUserForm : public TvqeForm {
public:
    TFromToUserForm();
    ~TFromToUserForm() override;
    std::string ClassName() const override { return "TFromToUserForm"; }

    TvqeUsersEdit FromUserEdit;
    TvqeUsersEdit ToUserEdit;
    TButton OKBtn;
    TButton CancelBtn;

private:
    Integer FUser = 0;
};

// Shows the dialog; true only when it closed with OK and both users are
// chosen, with vFrom and vTo their ids (0 otherwise).
bool DoSelectFromToUser(Integer& vFrom, Integer& vTo);
