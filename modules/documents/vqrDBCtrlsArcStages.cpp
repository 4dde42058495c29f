// The workflow stages table and the descriptor list controls of vqrDBCtrls.

#include "modules/documents/vqrDBCtrlsArcStages.h"

#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"

// ---------------------------------------------------------------- TvqrDscListsGrid

TvqrDscListsGrid::TvqrDscListsGrid() {
    SetShowFooter(false);
    SetSkinStyle(sknNone);
    SetReadOnly(true);
}

// ---------------------------------------------------------------- TvqrArcStagesTable

TvqrArcStagesTable::TvqrArcStagesTable() = default;

void TvqrArcStagesTable::SetDocType(Integer Value) {
    FDocType = Value;
    // Without a transaction the type is only stored, and DoGatherSQL applies it at whichever read
    // comes later. An unchanged value is not filtered out, so it reads the grid again too.
    if (Transaction() != nullptr) ReadGrid();
}

void TvqrArcStagesTable::DoInitDBInfo() {
    TvqrTableGrid::DoInitDBInfo();
    SetTableName("ArcStages");
    SetIDFld("AcsID");
    SetIDGenName("SeqAcsID");
    FAcsNameCol = CreateDBColumn<TprmDBStringColumn>("ArcStages", "AcsName", 180);
}

void TvqrArcStagesTable::DoGatherSQL(TSQLGather& vGather) {
    TvqrTableGrid::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("AcsType"));
    // Type 7, for example, adds the condition AcsType = 7, joined with "and".
    if (FDocType != 0) vGather.FilterNumber(TSQLName("AcsType"), Int64(FDocType), "=", "and");
}

void TvqrArcStagesTable::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    TvqrTableGrid::DoUpdateParams(vID, vCmd, vState);
    if (vState == upsRead) return;
    // Every state but upsRead gets here. The parameter is looked up by name and may be absent from
    // the statement; then nothing is written. The value comes from FDocType, not from the row.
    if (TkvcParam* param = vCmd.Params().Param("AcsType")) kvFields::WriteAsForeign(param, FDocType);
}
