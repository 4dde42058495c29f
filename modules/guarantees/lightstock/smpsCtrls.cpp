/*
 * Runs the serials grid through the stcBillSerials helpers: reading, writing, counting and the
 * check for repeats are each one call that is handed this grid. All but the count also dereference
 * SerialsCol, which is null until DoInitDBInfo has made the column, so that step has to come
 * first.
 */
#include "modules/guarantees/lightstock/smpsCtrls.h"

#include "modules/stock/grids/stcGridsSerials.h"

#include "framework/engines/prmLangs.h"

TTextFlags TsmpsSerialsCol::DoGetTextFlags() {
    return {txtLeft, txtMiddle, txtSingleLine, txtClips, txtNumericsLatin};
}

TsmpsSerialsGrid::TsmpsSerialsGrid() {
    SetSkinStyle(sknNone);
    SetScrollBars(TprmCustomScrollControl::ssNone);
    SetMoveVertical(true);
    SetShowCaption(true);
}

void TsmpsSerialsGrid::DoInitDBInfo() {
    TsmpsDBGrid::DoInitDBInfo();
    SetTableName("BtmSerials");
    SetIDFld("BtsMaster");
    SerialsCol = CreateDBColumn<TsmpsSerialsCol>("BtmSerials", "BtsSerial", 140);
    SerialsCol->SetTitle(prmLangs::_("السيريال"));
}

Integer TsmpsSerialsGrid::SerialsCount() {
    return stcBillSerials::Count(*this);
}

void TsmpsSerialsGrid::DoInitPostValidators() {
    TsmpsDBGrid::DoInitPostValidators();
    stcBillSerials::ValidateRepeated(*this, *SerialsCol);
}

void TsmpsSerialsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // The null last argument, here and in DoWriteGrid, goes with this grid having no reference
    // column.
    stcBillSerials::Read(*this, vID, *SerialsCol, nullptr);
}

void TsmpsSerialsGrid::DoNeedDeleteItems(Int64 /*vID*/, bool& vNeed) {
    vNeed = false;
}

void TsmpsSerialsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    stcBillSerials::Write(*this, vID, *SerialsCol, nullptr);
}
