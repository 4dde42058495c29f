// The e-mail account items.

#include "modules/agenda/agnCommons.h"

#include "modules/agenda/agnElements.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesEncoding.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

namespace {

// The stored form of a password: enciphered, empty for none.
std::string EmlaStoredPassword(const std::string& vPassword) {
    return vPassword.empty() ? std::string() : prmClasses::prmTextEncrypt(vPassword);
}

// The password of its stored form; a text of an older program, kept in the
// clear, reads as it is.
std::string EmlaPassword(const std::string& vStored) {
    return prmClasses::prmIsEncryptedText(vStored) ? prmClasses::prmTextDecrypt(vStored) : vStored;
}

void EmlaWriteColumns(TkvcSQLCommand& vCommand, const TEmailAccountItem& vItem) {
    kvFields::WriteAsString(vCommand.Param("Name"), vItem.Name);
    kvFields::WriteAsString(vCommand.Param("POPServer"), vItem.POPServer);
    kvFields::WriteAsString(vCommand.Param("POPPort"), vItem.POPPort);
    kvFields::WriteAsString(vCommand.Param("POPPassword"), EmlaStoredPassword(vItem.POPPassword));
    kvFields::WriteAsString(vCommand.Param("SMTPServer"), vItem.SMTPServer);
    kvFields::WriteAsString(vCommand.Param("SMTPPort"), vItem.SMTPPort);
    kvFields::WriteAsString(vCommand.Param("SMTPPassword"), EmlaStoredPassword(vItem.SMTPPassword));
    kvFields::WriteAsString(vCommand.Param("Account"), vItem.Account);
    kvFields::WriteAsString(vCommand.Param("Email"), vItem.Email);
    kvFields::WriteAsBoolean(vCommand.Param("IsActive"), vItem.Active);
    kvFields::WriteAsString(vCommand.Param("Note"), vItem.Note);
}

} // namespace

void TEmailAccountItem::Save(TkvcSQLTransaction& vTR) {
    prmDB::TRExecute(
        vTR,
        [&](TkvcSQLCommand& Command) {
            if (ID != 0) {
                Command.SetSQLText("update \"EmailAccounts\" set \"ElaName\" = ?Name, \"ElaPOPServer\" = ?POPServer, "
                                   "\"ElaPOPPort\" = ?POPPort, \"ElaPOPPassword\" = ?POPPassword, \"ElaSMTPServer\" = "
                                   "?SMTPServer, \"ElaSMTPPort\" = ?SMTPPort, \"ElaSMTPPassword\" = ?SMTPPassword, "
                                   "\"ElaAccount\" = ?Account, \"ElaEmail\" = ?Email, \"ElaIsActive\" = ?IsActive, "
                                   "\"ElaNote\" = ?Note where \"ElaID\" = ?ID");
                EmlaWriteColumns(Command, *this);
                kvFields::WriteAsInteger(Command.Param("ID"), ID);
                (void)Command.Execute(false);
                return;
            }
            Command.SetSQLText("insert into \"EmailAccounts\" (\"ElaName\", \"ElaPOPServer\", \"ElaPOPPort\", "
                               "\"ElaPOPPassword\", \"ElaSMTPServer\", \"ElaSMTPPort\", \"ElaSMTPPassword\", "
                               "\"ElaAccount\", \"ElaEmail\", \"ElaIsActive\", \"ElaNote\") values (?Name, ?POPServer, "
                               "?POPPort, ?POPPassword, ?SMTPServer, ?SMTPPort, ?SMTPPassword, ?Account, ?Email, "
                               "?IsActive, ?Note) returning \"ElaID\"");
            EmlaWriteColumns(Command, *this);
            if (Command.Execute(true) && !Command.Done()) ID = kvFields::ReadAsInteger(Command.Fields()->Items(0));
        },
        false);
}

void TEmailAccountItem::Delete(TkvcSQLTransaction& vTR) {
    if (ID == 0) return;
    prmDB::TRExecute(
        vTR,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("delete from \"EmailAccounts\" where \"ElaID\" = ?ID");
            kvFields::WriteAsInteger(Command.Param("ID"), ID);
            (void)Command.Execute(false);
        },
        false);
    ID = 0;
}

void TEmailAccountItems::Reload(TkvcSQLTransaction& vTR) {
    Clear();
    prmDB::TRExecute(
        vTR,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select * from \"EmailAccounts\" order by \"ElaID\"");
            for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next()) {
                const TEmailAccountsRec rec = TEmailAccountsRec::Create(Command);
                auto item = rtl::New<TEmailAccountItem>();
                item->ID = rec.ID;
                item->Name = rec.Name;
                item->POPServer = rec.POPServer;
                item->POPPort = rec.POPPort;
                item->POPPassword = EmlaPassword(rec.POPPassword);
                item->SMTPServer = rec.SMTPServer;
                item->SMTPPort = rec.SMTPPort;
                item->SMTPPassword = EmlaPassword(rec.SMTPPassword);
                item->Account = rec.Account;
                item->Email = rec.Email;
                item->Active = rec.IsActive;
                item->Note = rec.Note;
                (void)Add(std::move(item));
            }
        },
        false);
}

TEmailAccountItem* TEmailAccountItems::Find(Integer vID) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->ID == vID) return Items(i);
    return nullptr;
}
