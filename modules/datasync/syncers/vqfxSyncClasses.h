#pragma once

// The base of the synchronisers that work on the firm database and on the
// Firebird databases of the selling points (unit vqfxSyncClasses): commands
// on a transaction, the data server's script object, a Firebird connection to
// a point through the data server, logged execution and two scalar queries.
// Also the POS report class whose designs live in the firm database.
//
// The Firebird login of the points is a setting of the current user's
// settings store (platform/os/osSettings.h) under FBSettingsKey: "FBUserName"
// (default "sysdba"), "FBPassword" (kept enciphered by the framework's text
// cipher under the installation's key; there is no built-in password) and
// "DataServerPort" (the data server's TCP port on the points; empty means
// 979). The password is deciphered only to be handed to the connection and
// is never logged.

#include "modules/pos/vqposReports.h"

#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TkvcSQLCommand;
class TkvcSQLConnection;
class TkvcSQLTransaction;
class TprmDBScript;
class TprmSQLScriptBuffer;

namespace vqfxSyncClasses {

inline constexpr std::string_view FBSettingsKey = "\\Software\\Velqor\\syncdesk\\";
inline constexpr std::string_view DefaultFBUserName = "sysdba";

// The points' Firebird login user; "sysdba" when not set.
std::string FBUserName();
// The deciphered password; empty when not set. A stored value that is not
// of the cipher's form (or was enciphered under another key) raises.
std::string FBPassword();
// Stores the user and the password (enciphered; empty clears it).
void SetFBLogin(const std::string& vUserName, const std::string& vPassword);
// The data server's port on the points; empty for its default (979).
std::string DataServerPort();
void SetDataServerPort(const std::string& vPort);

} // namespace vqfxSyncClasses

class TdasSyncer : public TprmObject {
public:
    TdasSyncer() = default;
    ~TdasSyncer() override;
    std::string ClassName() const override { return "TdasSyncer"; }

    // A new command on vTR (CreateQRY: for selects).
    std::unique_ptr<TkvcSQLCommand> CreateCMD(TkvcSQLTransaction& vTR) const;
    std::unique_ptr<TkvcSQLCommand> CreateQRY(TkvcSQLTransaction& vTR) const;
    // The data server's script runner on vTR.
    std::unique_ptr<TprmDBScript> CreateDBScript(TkvcSQLTransaction& vTR) const;
    // A connected Firebird connection to the database vResource ("vqtill",
    // "data") on the data server of vHost, logged in with the points' login.
    // A failure logs "Error Connection: [<message>]" and raises; no
    // connection is left.
    std::unique_ptr<TkvcSQLConnection> CreateFBConnection(const std::string& vHost, const std::string& vResource) const;
    // Runs the command (its SQL text to the recent-SQL log first); whether a
    // row is there. An error writes the command to the query log and raises.
    bool ExecuteCMD(TkvcSQLCommand& vCMD) const;
    // The next row of the command, executing it first when it has not run or
    // its last result has ended; the SQL text goes to the recent-SQL log once
    // per execution. Whether a row was fetched. Errors as ExecuteCMD.
    bool CurlCMD(TkvcSQLCommand& vCMD) const;

    // ---- the export steps both point families run
    // A new script of statements in the points' dialect.
    static std::unique_ptr<TprmSQLScriptBuffer> NewPointScript();
    // What vRow writes of each row of vSQL (bound by vBind) appended to
    // vScript, read in a level of the firm transaction vFirm of its own;
    // vRows, when given, counts the rows.
    void AppendFirmRows(TkvcSQLTransaction& vFirm, TprmSQLScriptBuffer& vScript, const std::string& vSQL,
                        const std::function<void(TkvcSQLCommand&)>& vBind,
                        const std::function<void(TprmSQLScriptBuffer&, const TkvcSQLCommand&)>& vRow,
                        size_t* vRows = nullptr) const;
    // Runs the script on the point's transaction vPoint under vTitle;
    // nothing for none or an empty one. A failing statement logs the script
    // ("Error Executing [...]": its values, never a password in the clear)
    // and raises.
    void RunPointScript(const std::string& vTitle, const TprmSQLScriptBuffer* vScript,
                        TkvcSQLTransaction& vPoint) const;
    // The rows of the table; the largest value of the field, 0 when the table
    // is empty. The names come from the program, never from users.
    Int64 GetCount(TkvcSQLTransaction& vTR, std::string_view vTable) const;
    Int64 GetMAX(TkvcSQLTransaction& vTR, std::string_view vTable, std::string_view vField) const;
};

// A POS report whose designs are listed, loaded and saved through the firm
// database.
class TvqevqposCustomReport : public TvqposCustomReport {
public:
    using TvqposCustomReport::TvqposCustomReport;
    std::string ClassName() const override { return "TvqevqposCustomReport"; }

protected:
    TkvrProfilerClass DoGetProfilerClass() const override;
};
