// The unit vqe: look-ups on a caller's transaction and small captions.

#include "core/session/vqe.h"

#include "base/commons/kvFields.h"

#include <memory>

std::string TvqeActivityData::Title() const {
    return "[" + std::to_string(ID) + "] " + Text;
}

namespace vqe {

TSQLText SQLIdent(std::string_view vName) {
    const TSQLName name{std::string(vName)};
    if (vName.empty()) throw ESQLTextError("Cannot use an empty text as an SQL name");
    (void)name.Identifier(); // raises for anything but [A-Za-z_][A-Za-z0-9_]*
    return prmSQL::GDBName(name);
}

std::string LookupFieldText(TkvcSQLTransaction& vTransaction, const std::string& vColumn, const std::string& vTable,
                            const std::string& vKeyColumn, Int64 vKey) {
    const TSQLText sql = TSQLText::Trusted("select " + SQLIdent(vColumn).str() + " from " + SQLIdent(vTable).str() +
                                           " where " + SQLIdent(vKeyColumn).str() + " = ?Key");
    if (vKey == 0) return {};
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql.str());
    kvFields::WriteAsInt64(command->Param("Key"), vKey);
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

bool ZatcaIsProduction(TkvcSQLTransaction& vTransaction, const std::string& vAgentUUID) {
    if (vAgentUUID.empty()) return false;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select coalesce(\"EnvgProduction\", '') <> '' from \"EinvAgents\" where \"EnvgUUID\" = ?UUID");
    kvFields::WriteAsString(command->Param("UUID"), vAgentUUID);
    return command->Execute(true) && !command->Done() && kvFields::ReadAsBoolean(command->Fields()->Items(0));
}

std::string HoldStr(bool vHeld) {
    return vHeld ? "معلّق" : "متاح";
}

Integer HoldColor(bool vHeld) {
    return vHeld ? 0x000080 : 0x008000; // clMaroon, clGreen
}

std::string ChatActionStr(Integer vAction) {
    return std::to_string(vAction);
}

std::string StringArray(Int64 vID) {
    return vID == 0 ? std::string() : "{" + std::to_string(vID) + "}";
}

} // namespace vqe
