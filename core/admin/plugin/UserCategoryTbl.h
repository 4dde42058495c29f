#pragma once

// The user categories table: every category by name, edited in place.

#include "core/admin/vqdbaGrids.h"

#include <memory>
#include <string>

class TUserCategoryTblForm : public TvqeForm {
    // The owners come first: the references below are bound to them.
    std::unique_ptr<TvqeUserCategoryTable> FUserCategoryGrid;

public:
    TUserCategoryTblForm();
    ~TUserCategoryTblForm() override;
    std::string ClassName() const override { return "TUserCategoryTblForm"; }

    TvqeUserCategoryTable& UserCategoryGrid;
};
