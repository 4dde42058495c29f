#include "core/admin/vqdbaGrids.h"

#include "base/commons/kvFields.h"

namespace {

// One generator for "ElmID" of "Users", whichever grid adds the row.
constexpr const char* UsersIDGenerator = "SeqElmID";
constexpr Integer NameWidth = 180;

} // namespace

// ---- TvqeUsersTable --------------------------------------------------------------------

void TvqeUsersTable::DoInitDBInfo() {
    TvqeTableGrid::DoInitDBInfo();
    SetTableName("Users");
    SetIDFld("ElmID");
    SetIDGenName(UsersIDGenerator);
    FUsrNameCol = CreateDBColumn<TprmDBStringColumn>("Users", "ElmName", NameWidth);
}

void TvqeUsersTable::DoGatherSQL(TSQLGather& vGather) {
    TvqeTableGrid::DoGatherSQL(vGather);
    vGather.AddWhere("not coalesce(\"UsrIsCategory\", false)");
}

// ---- TvqeUserCategoryTable -------------------------------------------------------------

void TvqeUserCategoryTable::DoInitDBInfo() {
    TvqeTableGrid::DoInitDBInfo();
    SetTableName("Users");
    SetIDFld("ElmID");
    SetIDGenName(UsersIDGenerator);
    FUsgNameCol = CreateDBColumn<TprmDBStringColumn>("Users", "ElmName", NameWidth);
}

void TvqeUserCategoryTable::DoGatherSQL(TSQLGather& vGather) {
    TvqeTableGrid::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("UsrIsCategory"));
    vGather.AddWhere("\"UsrIsCategory\"");
}

void TvqeUserCategoryTable::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    TvqeTableGrid::DoUpdateParams(vID, vCmd, vState);
    if (vState == upsRead) return;
    if (TkvcParam* param = vCmd.Params().Param("UsrIsCategory")) kvFields::WriteAsBoolean(param, true);
}
