#include "modules/guarantees/grntCtrls.h"

#include "modules/guarantees/grntClasses.h"

#include "modules/stock/stcClassesBuffers.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <set>

// ---------------------------------------------------------------- the kinds' check list

void TgrntBillsMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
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
}

Integer TgrntSerialsGrid::SerialsCount() {
    Integer count = 0;
    for (Integer row = 0; row < RowCount(); ++row)
        if (!Columns()->GetIsEmpty(row)) ++count;
    return count;
}

void TgrntSerialsGrid::DoInitPostValidators() {
    TgrntDBGrid::DoInitPostValidators();
    std::set<std::string> seen;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        const std::string serial = SerialsCol->GetText(row);
        if (!seen.insert(serial).second) TprmValidateItem::Create(true, "سيريال مكرر " + serial, vkError, this);
    }
}

void TgrntSerialsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(TSQLText::Trusted("select \"BtsSerial\", \"BtsSerialID\" from \"BtmSerials\" where \"BtsMaster\" "
                                        "= ?ID order by \"BtsMaster\", \"BtsNumber\", \"BtsIndex\""),
                      "read");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        (void)Columns()->GetForceRows(row);
        SetActiveRow(row++);
        SerialsCol->SetAsString(kvFields::ReadAsString(command->Field("BtsSerial")));
        SerialIDCol->SetAsString(kvFields::ReadAsString(command->Field("BtsSerialID")));
    }
}

void TgrntSerialsGrid::DoNeedDeleteItems(Int64 /*vID*/, bool& vNeed) {
    vNeed = false;
}

void TgrntSerialsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> clear =
        CreateCommand(TSQLText::Trusted("delete from \"BtmSerials\" where \"BtsMaster\" = ?ID"), "delete the rows of");
    kvFields::WriteAsInt64(clear->Param("ID"), vID);
    clear->Execute(false);
    TBtmSerialsBuffer buffer;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        const Int64 reference = SerialIDCol->AsInt64();
        buffer.RegisterSerial(0, SerialsCol->AsString(), reference != 0 ? reference : -1);
    }
    buffer.WriteData(*transaction, vID);
}
