/*
 * Narrows the bill kinds' list to guarantee kinds and sets up the two-column grid of a bill's
 * serials. DoInitDBInfo binds the grid to its table and creates the columns, which the validator,
 * reader and writer then hand to the shared stcBillSerials routines. Those routines do the
 * counting, checking and storage; the grid supplies itself, the bill's id and the columns.
 */
#include "modules/guarantees/grntCtrls.h"

#include "modules/guarantees/grntClasses.h"

#include "modules/stock/grids/stcGridsSerials.h"

#include "framework/engines/prmLangs.h"


// ---------------------------------------------------------------- the kinds' check list

void TgrntBillsMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // Joined with "and", so it narrows whatever the base has already filtered instead of replacing
    // it.
    vGather.FilterCustom(TSQLText::Trusted("\"MnoIsGrnt\""), "and");
}

// ---------------------------------------------------------------- columns

TTextFlags TgrntSerialsCol::DoGetTextFlags() {
    return {txtLeft, txtMiddle, txtSingleLine, txtClips, txtNumericsLatin};
}

TTextFlags TgrntSerialIDCol::DoGetTextFlags() {
    return {txtLeft, txtMiddle, txtSingleLine, txtClips, txtNumericsLatin};
}

// ---------------------------------------------------------------- the serials grid

TgrntSerialsGrid::TgrntSerialsGrid() {
    SetSkinStyle(sknNone);
    SetScrollBars(TprmCustomScrollControl::ssNone);
    SetMoveVertical(true);
}

void TgrntSerialsGrid::DoInitDBInfo() {
    TgrntDBGrid::DoInitDBInfo();
    SetTableName("BtmSerials");
    SetIDFld("BtsMaster");
    SerialsCol = CreateDBColumn<TgrntSerialsCol>("BtmSerials", "BtsSerial", 140);
    SerialIDCol = CreateDBColumn<TgrntSerialIDCol>("BtmSerials", "BtsSerialID", 80);
    SerialIDCol->SetReadOnly(true);
    SerialsCol->SetTitle(prmLangs::_("السيريال"));
    SerialIDCol->SetTitle(prmLangs::_("المرجع"));
}

Integer TgrntSerialsGrid::SerialsCount() {
    return stcBillSerials::Count(*this);
}

void TgrntSerialsGrid::DoInitPostValidators() {
    TgrntDBGrid::DoInitPostValidators();
    stcBillSerials::ValidateRepeated(*this, *SerialsCol);
}

void TgrntSerialsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // SerialsCol is dereferenced here, as in the validator and the writer, so DoInitDBInfo must
    // have created the columns first. SerialIDCol goes as a pointer.
    stcBillSerials::Read(*this, vID, *SerialsCol, SerialIDCol);
}

void TgrntSerialsGrid::DoNeedDeleteItems(Int64 /*vID*/, bool& vNeed) {
    vNeed = false;
}

void TgrntSerialsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    stcBillSerials::Write(*this, vID, *SerialsCol, SerialIDCol);
}
