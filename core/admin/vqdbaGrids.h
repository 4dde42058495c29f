#pragma once

// The administration package's table grids over "Users": the users (rows
// that are no category) and the user categories. Both number new rows from
// the one sequence of "ElmID" ("SeqElmID", unquoted like every sequence the
// schema makes), and read and write on the ERP session's transaction.

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <string>

// What both grids share: "Users", "ElmID", "SeqElmID" and the name column
// over "ElmName", 180 wide.
class TvqdbaUsersTableBase : public TvqeTableGrid {
public:
    std::string ClassName() const override { return "TvqdbaUsersTableBase"; }

protected:
    void DoInitDBInfo() override;
    TprmDBStringColumn* FNameCol = nullptr;
};

// The users, never a category; one name column.
class TvqeUsersTable : public TvqdbaUsersTableBase {
public:
    std::string ClassName() const override { return "TvqeUsersTable"; }
    TprmDBStringColumn* UsrNameCol() const { return FNameCol; }

protected:
    // The base statement kept to rows whose "UsrIsCategory" is not true.
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The user categories; every row it writes is a category.
class TvqeUserCategoryTable : public TvqdbaUsersTableBase {
public:
    std::string ClassName() const override { return "TvqeUserCategoryTable"; }
    TprmDBStringColumn* UsgNameCol() const { return FNameCol; }

protected:
    // The base statement with "UsrIsCategory", kept to the categories.
    void DoGatherSQL(TSQLGather& vGather) override;
    // The base parameters, then "UsrIsCategory" true on every write and delete.
    void DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) override;
};
