/*
 * Splits a script with a TprmSQLScriptBuffer and runs the pieces in order on one Firebird command,
 * ending at the first that raises.
 */
#include "framework/database/prmFirebird.h"

#include "base/db/kvcFirebird.h"

#include "platform/rtl/rtlFormat.h"

void TprmFBDBScript::DoExecute(TkvcSQLTransaction* vTR, const std::string& vScript, const std::string& vName) {
    // A null vTR is refused here too, as its cast also gives null.
    if (dynamic_cast<TkvcFBTransaction*>(vTR) == nullptr)
        throw EkvcException("The Firebird script runner needs a Firebird transaction");
    TprmSQLScriptBuffer buffer;
    std::unique_ptr<TkvcSQLCommand> made = vTR->CreateCommand();
    auto* command = dynamic_cast<TkvcFBCommand*>(made.get());
    if (command == nullptr) throw EkvcException("The Firebird script runner needs a Firebird command");
    buffer.Write(vScript);
    for (buffer.First(); !buffer.Eof(); buffer.Next()) {
        if (buffer.StatementIsEmpty()) continue;
        const std::string statement = buffer.SQLStatement();
        try {
            command->RunSQL(statement);
        } catch (const std::exception& e) {
            // The caught type is lost: callers see Exception with its text.
            throw Exception(rtl::Format("Error %s [%s]: %s", {vName, e.what(), statement}));
        }
    }
}
