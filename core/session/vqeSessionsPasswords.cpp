// Part of the unit vqeSessions: password hashes and the first administrator.

#include "core/session/vqeSessions.h"

#include "core/maps/mapSessions.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClasses.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

namespace vqeSessions {

// The GPS application's salted hashes, of the same form and count; a firm never stored MD5 texts.
static_assert(PasswordIterations == mapSessions::PasswordIterations);

std::string HashPassword(const std::string& vPassword) {
    return mapSessions::HashPassword(vPassword);
}

bool CheckPassword(const std::string& vPassword, const std::string& vStored) {
    return mapSessions::IsSaltedHash(vStored) && mapSessions::CheckPassword(vPassword, vStored);
}

namespace {

// 18 random bytes in Base64: 24 characters, no padding.
std::string NewPassword() {
    return rtl::Base64Encode(mapSessions::RandomBytes(18));
}

} // namespace

std::string CreateFirstAdministrator(TkvcSQLTransaction& vTransaction, const std::string& vName,
                                     const std::string& vPassword) {
    const std::string trimmed = rtl::Trim(vName);
    if (trimmed.empty()) throw EprmException("Cannot create \"administrator\": the name is empty");
    const std::string password = vPassword.empty() ? NewPassword() : vPassword;
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            // Two first starts at once: the second waits here and then finds the first one's administrator.
            Command.SetSQLText("select pg_advisory_xact_lock(hashtext('Users.FirstAdministrator'))");
            (void)Command.Execute(true);
            Command.SetSQLText("select count(*) from \"Users\" where not coalesce(\"UsrIsCategory\", false)");
            if (Command.Execute(true) && !Command.Done() && kvFields::ReadAsInt64(Command.Fields()->Items(0)) > 0)
                throw EprmException(rtl::Format("Cannot create \"%s\": the database has users already", {trimmed}));
            Command.SetSQLText("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrRealName\", "
                               "\"UsrIsAdmin\", \"UsrIsCategory\", \"UsrPassword\") "
                               "values (?Name, ?Name, ?Name, true, false, ?Hash)");
            kvFields::WriteAsString(Command.Param("Name"), trimmed);
            kvFields::WriteAsString(Command.Param("Hash"), HashPassword(password));
            (void)Command.Execute(false);
        },
        false);
    return password;
}

} // namespace vqeSessions
