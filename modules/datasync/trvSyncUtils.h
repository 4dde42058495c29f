#pragma once

// The outside Firebird POS synchroniser's export (unit trvSyncUtils): the
// firm's master data written into one outside point's database, in ten
// steps of one point transaction ("Employees", "Accounts",
// "AccDescriptorsScript", "Banks", "Varieties", "Groups", "Units",
// "Materials", "SubMaterials", "Offers"), each a script of one statement a
// row (dasPointScript.h) run by the data server's script runner and timed as
// "Sync [<step>]". Which rows go to a point is chosen by its configuration
// (TTrvPosesRec): its groups, descriptors, price kinds and offer code.
//
// The outside product checks its cashiers by the MD5 (lower-case hex) of
// name, " ", password, " ", salt in the system's ANSI code page. The salt is
// a setting ("TrvPasswordSalt" under vqfxSyncClasses::FBSettingsKey), never
// logged; while it is not set the cashiers are not sent (logged) and the
// other steps go. The cashiers' passwords are kept enciphered (TrvUsers) and
// deciphered only for the digest.

#include "modules/datasync/dasClasses.h"
#include "modules/datasync/vqfxSyncClasses.h"

#include "framework/sql/prmSQL.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TkvcSQLConnection;
class TkvcSQLTransaction;
class TkvcSQLCommand;

namespace trvSyncUtils {
// The outside product's password salt; empty while not set.
std::string PasswordSalt();
void SetPasswordSalt(const std::string& vSalt);
// The cashier's digest: MD5 of vName + " " + vPassword + " " + vSalt in the
// system's ANSI code page, 32 lower-case hexadecimal digits.
std::string PasswordDigest(const std::string& vName, const std::string& vPassword, const std::string& vSalt);
} // namespace trvSyncUtils

// What every export step of one outside point works with.
struct TtrvSyncData {
    TkvcSQLConnection* FBDB = nullptr;
    TkvcSQLTransaction* FBTR = nullptr;
    // The session's transaction on the firm database.
    TkvcSQLTransaction* PGTR = nullptr;
    TTrvPosesRec Pos;
    Int64 Session = 0;
};

class TtrvSyncer : public TdasSyncer {
public:
    using TCreateScriptProcedure = std::function<std::unique_ptr<TprmSQLScriptBuffer>(TtrvSyncer&, TtrvSyncData&)>;
    struct TExportStep {
        std::string Name;
        TCreateScriptProcedure Builder;
    };
    // The export's steps in the order a point runs them.
    static const std::vector<TExportStep>& ExportSteps();

    // The firm is read through the open data-sync agent (which must be open).
    TtrvSyncer();
    std::string ClassName() const override { return "TtrvSyncer"; }

    // Every step into the point's database vDatabase, in one transaction of
    // it: true when it committed; false, the point left as it was, when a
    // step failed ("Sync.................Error", the message and the failing
    // script logged).
    bool ExportPos(const TTrvPosesRec& vPos, TkvcSQLConnection& vDatabase, Int64 vSession = 0);
    // One step: the builder's script run on the point's transaction; none
    // (nothing run, nothing logged) when the builder gives none.
    void SyncScript(const std::string& vName, const TCreateScriptProcedure& vBuilder, TtrvSyncData& vData);

    // The cashiers of the point's employee group with their settings and
    // password digests (none while the salt is not set).
    std::unique_ptr<TprmSQLScriptBuffer> SyncEmployeesScript(TtrvSyncData& vData);
    // The accounts of the customer, expense and revenue groups and the banks'
    // accounts, one statement an account with the flags of every group it is in.
    std::unique_ptr<TprmSQLScriptBuffer> SyncAccountsScript(TtrvSyncData& vData);
    // None without an account descriptor group.
    std::unique_ptr<TprmSQLScriptBuffer> SyncAccDescriptorsScript(TtrvSyncData& vData);
    // The payment ways; none without a bank group.
    std::unique_ptr<TprmSQLScriptBuffer> SyncBanksScript(TtrvSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> SyncVarietiesScript(TtrvSyncData& vData);
    // The list values of the point's group descriptor with their colours.
    std::unique_ptr<TprmSQLScriptBuffer> SyncGroupsScript(TtrvSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> SyncUnitsScript(TtrvSyncData& vData);
    // Every synchronised barcode (of the point's material group) as a
    // material, priced by the point's price kinds (the barcode's own price
    // when its kind gives none); a discount rate of -1 goes as discount 0
    // and no discount.
    std::unique_ptr<TprmSQLScriptBuffer> SyncMaterialsScript(TtrvSyncData& vData);
    // The sub-items replaced whole, numbered from 1.
    std::unique_ptr<TprmSQLScriptBuffer> SyncSubMaterialsScript(TtrvSyncData& vData);
    // The offers of the point's code (every offer for no code) and, when
    // there is any, their lines.
    std::unique_ptr<TprmSQLScriptBuffer> SyncOffersScript(TtrvSyncData& vData);

private:
    // A script of the firm's rows: the reset statements, then what vRow
    // writes of each row of vSQL (bound by vBind), read in a firm
    // transaction level of its own; vRows counts them.
    void AppendFirmRows(TtrvSyncData& vData, TprmSQLScriptBuffer& vScript, const std::string& vSQL,
                        const std::function<void(TkvcSQLCommand&)>& vBind,
                        const std::function<void(TprmSQLScriptBuffer&, const TkvcSQLCommand&)>& vRow,
                        size_t* vRows = nullptr) const;
    static std::unique_ptr<TprmSQLScriptBuffer> NewScript();

    TdasAgent& FAgent;
};
