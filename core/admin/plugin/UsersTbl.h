#pragma once

// The users table: every user (no category) by name, edited in place.

#include "core/admin/vqdbaGrids.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>

class TUsersTblForm : public TvqeForm {
    // The owners come first: the references below are bound to them.
    std::unique_ptr<TvqeUsersTable> FUsersGrid;

public:
    TUsersTblForm();
    ~TUsersTblForm() override;
    std::string ClassName() const override { return "TUsersTblForm"; }

    TvqeUsersTable& UsersGrid;
    // The status line under the grid: the number of users.
    TPanel StatusBar;
    void UpdateStatus();
};
