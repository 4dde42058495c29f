/*
 * Finds and deletes vouchers and inserts payment rows with commands created on a transaction that
 * the caller owns. Both lookups bind their keys as parameters and end in CrossFirstID, which turns
 * an empty result into 0, so 0 stands for "not found". The insert instead reads its new key back
 * from the row the statement returns.
 */
#include "modules/accounting/records/vqacross.h"

#include "framework/database/prmDB.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

namespace {

// The first column of the first row, 0 without a row.
Int64 CrossFirstID(TkvcSQLCommand& vCommand) {
    // Done() straight after Execute means an empty result, so it is tested before Fields() is
    // read. An Execute that answers false gives the same 0, and a caller cannot tell the two
    // apart.
    if (!vCommand.Execute(true) || vCommand.Done()) return 0;
    return kvFields::ReadAsInt64(vCommand.Fields()->Items(0));
}

} // namespace

Int64 vqa::VouExistsID(TkvcSQLTransaction& vTR, Integer vMun, Int64 vRefID) {
    if (vMun == 0 || vRefID == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"VouID\" from \"Vouchers\" where \"VouMuniment\" = ?Muniment and \"VouRefID\" = ?RefID");
    kvFields::WriteAsInteger(command->Param("Muniment"), vMun);
    kvFields::WriteAsInt64(command->Param("RefID"), vRefID);
    return CrossFirstID(*command);
}

Int64 vqa::VouExistsID(TkvcSQLTransaction& vTR, Int64 vID) {
    if (vID == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("select \"VouID\" from \"Vouchers\" where \"VouID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    return CrossFirstID(*command);
}

std::string vqa::VouDelete(TkvcSQLTransaction& vTR, Int64 vID) {
    return std::to_string(prmDB::DeleteTableRows(vTR, "Vouchers", "VouID", vID));
}

Int64 TMunPaysRecHelper::Insert(const TMunPaysRec& Self, TkvcSQLTransaction& vTR) {
    // The last list names the column the insert hands back. The parameters below carry the names
    // of the first list, so a column added there needs its own write.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        prmSQL::ForInsert("MunPays",
                          {"MnpyMuniment", "MnpyDate", "MnpyAccount", "MnpyBranch", "MnpySubAccount", "MnpyDealer",
                           "MnpyDebit", "MnpyCredit", "MnpyDoc", "MnpyNote", "MnpyItems", "MnpyLocation"},
                          {"MnpyID"})
            .str());
    kvFields::WriteAsForeign(command->Param("MnpyMuniment"), Self.Muniment);
    kvFields::WriteAsDateTime(command->Param("MnpyDate"), Self.Date);
    kvFields::WriteAsForeign(command->Param("MnpyAccount"), Self.Account);
    kvFields::WriteAsForeign(command->Param("MnpyBranch"), Self.Branch);
    kvFields::WriteAsForeign(command->Param("MnpySubAccount"), Self.SubAccount);
    kvFields::WriteAsForeign(command->Param("MnpyDealer"), Self.Dealer);
    kvFields::WriteAsCurrency(command->Param("MnpyDebit"), Self.Debit);
    kvFields::WriteAsCurrency(command->Param("MnpyCredit"), Self.Credit);
    kvFields::WriteAsString(command->Param("MnpyDoc"), Self.Doc);
    kvFields::WriteAsString(command->Param("MnpyNote"), Self.Note);
    kvFields::WriteAsString(command->Param("MnpyItems"), Self.Items);
    kvFields::WriteAsString(command->Param("MnpyLocation"), Self.Location);
    // The new id is known from the returned row alone, so a missing row raises instead of passing
    // for an id of 0.
    if (!command->Execute(true) || command->Done())
        throw Exception("Cannot write the payment bundle: the database answered its insert with no row");
    return kvFields::ReadAsInt64(command->Fields()->FieldByName("MnpyID"));
}
