/*
 * Splits the one table "Users" between two grids by the flag "UsrIsCategory". The shared base sets
 * table, key, sequence and name column; each grid adds its own condition, and the category grid
 * also writes the flag. The conditions must stay opposites, or a row would show in both grids or
 * in neither.
 */
#include "core/admin/vqdbaGrids.h"

#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

namespace {

// One generator for "ElmID" of "Users", whichever grid adds the row.
constexpr const char* UsersIDGenerator = "SeqElmID";
constexpr Integer NameWidth = 180;

} // namespace

// ---- TvqdbaUsersTableBase --------------------------------------------------------------

void TvqdbaUsersTableBase::DoInitDBInfo() {
    TvqeTableGrid::DoInitDBInfo();
    SetTableName("Users");
    SetIDFld("ElmID");
    SetIDGenName(UsersIDGenerator);
    FNameCol = CreateDBColumn<TprmDBStringColumn>("Users", "ElmName", NameWidth);
    FNameCol->SetTitle(prmLangs::_("الاسم"));
}

// ---- TvqeUsersTable --------------------------------------------------------------------

void TvqeUsersTable::DoGatherSQL(TSQLGather& vGather) {
    TvqdbaUsersTableBase::DoGatherSQL(vGather);
    // Null counts as false here: a bare "not" over null yields null, and the row would drop out of
    // this grid.
    vGather.AddWhere("not coalesce(\"UsrIsCategory\", false)");
}

// ---- TvqeUserCategoryTable -------------------------------------------------------------

void TvqeUserCategoryTable::DoGatherSQL(TSQLGather& vGather) {
    TvqdbaUsersTableBase::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("UsrIsCategory"));
    vGather.AddWhere("\"UsrIsCategory\"");
}

void TvqeUserCategoryTable::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    TvqdbaUsersTableBase::DoUpdateParams(vID, vCmd, vState);
    if (vState == upsRead) return;
    // A statement without this parameter is passed over.
    if (TkvcParam* param = vCmd.Params().Param("UsrIsCategory")) kvFields::WriteAsBoolean(param, true);
}
