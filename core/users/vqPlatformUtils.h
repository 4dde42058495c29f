#pragma once

// Two utilities of the data-sync screens (unit vqPlatformUtils).
//
// - TprmExSettings: named text settings (names ignore case, insertion order
//   kept) with a flat JSON text form ("name": "data" per setting) beside the
//   list's own object text form (an "Items" array of Name and Data).
// - The mobile-data registry (TvqMobileDataManager): one row per firm
//   database and registering GUID in the table Data of an SQLite registry
//   database, keyed by a short random key that devices later use to fetch the
//   database's connection data.
//
// Safety of the registry. Its place, its server and the password sent to it
// are settings (TvqMobileDataSettings); none has a built-in value. The
// registry server is a data server: it is reached with the process's data
// server secret (vqdsClients::SetSecret) and opens only SQLite files inside
// its allowed folders. The connection data is stored enciphered by the text
// cipher under the key in force; while the shipped key is in force (no key
// was configured) the database password is left out of it, since anyone can
// read what that key hides. Every value reaches SQL as a bound parameter.

#include "framework/database/prmDBProcessed.h"
#include "framework/engines/prmJson.h"
#include "framework/objects/prmClasses.h"
#include "framework/params/pmpClasses.h"

#include <memory>
#include <string>
#include <string_view>

class TkvcSQLConnection;
class TkvcSQLTransaction;

// ============================================================================
// Settings with a JSON text form
// ============================================================================

class TprmExSettings : public TJsonObjectList<TprmSetting> {
public:
    std::string ClassName() const override { return "TprmExSettings"; }

    // The first setting whose name equals Name ignoring case; nullptr when none.
    TprmSetting* Find(std::string_view Name) const;
    // Find, or a new setting of that name appended.
    TprmSetting* Force(std::string_view Name);
    // The data of Force(Name): reading a missing name creates it, empty.
    PDataString GetData(std::string_view Name) { return Force(Name)->PData(); }
    // Empty for no settings; else a JSON object with one string member per
    // setting in list order (empty data included).
    std::string GetAsJson() const;
    // Clears; then for a JSON object text each member sets the setting of
    // its name to the member's value text, in order. Other text leaves the
    // list empty.
    void SetAsJson(std::string_view Text);

    // A TprmSetting for the readers of the list's text form.
    std::unique_ptr<TprmSetting> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

// ============================================================================
// The mobile-data registry
// ============================================================================

// One row of the registry (no connection data).
class TMobileDataItem : public TObject {
public:
    std::string ClassName() const override { return "TMobileDataItem"; }
    static const TPropTable PropTable;

    Integer ID() const { return FID; }
    const std::string& Name() const { return FName; }
    const std::string& Guid() const { return FGuid; }
    const std::string& LicID() const { return FLicID; }
    const std::string& LicName() const { return FLicName; }
    const std::string& LicAccName() const { return FLicAccName; }
    const std::string& LicBranch() const { return FLicBranch; }
    const std::string& LicRgnName() const { return FLicRgnName; }
    const std::string& AppGuid() const { return FAppGuid; }
    const std::string& AppVersion() const { return FAppVersion; }
    const std::string& Hash() const { return FHash; }

private:
    friend class TvqMobileDataManager;

    std::string FName;
    std::string FLicBranch;
    std::string FHash;
    std::string FLicAccName;
    Integer FID = 0;
    std::string FAppGuid;
    std::string FLicRgnName;
    std::string FGuid;
    std::string FAppVersion;
    std::string FLicID;
    std::string FLicName;
};

class TMobileDataItems : public TprmObjectList<TMobileDataItem> {
public:
    std::string ClassName() const override { return "TMobileDataItems"; }
};

// Where the registry is. Read from the settings store, key
// "Software\Velqor\MobileData" (values "Host", "Port", "DBName",
// "TrustFile" and "PlainOnLoopback" of the current user, else of the
// machine; "Password" of the current user only), unless a program set them
// with TvqMobileDataManager::SetSettings.
//
// A registry server is reached over TLS: the first connection to one turns
// TLS on for that server (vqdsClients::SetTLSFor with TrustFile; the
// process's other data servers, the points' among them, keep their own way),
// so the registry's password and the devices' connection data never cross a
// network in the clear. Only a
// registry server on a loopback host (127.0.0.0/8, ::1, "localhost") may be
// reached in the clear, and only while PlainOnLoopback allows it.
struct TvqMobileDataSettings {
    // The registry server (a data server); empty: the local registry file.
    std::string Host;
    // The data server's port; "" or "0": its default port.
    std::string Port;
    // Sent as the password of the registry database on the server.
    std::string Password;
    // The registry database: locally a file path, on the server a path
    // inside the server's SQLite folders.
    std::string DBName = "vqMobileData.db";
    // PEM certificates of the authorities the registry server's certificate
    // must chain to; empty: the system's.
    std::string TrustFile;
    // A registry server on a loopback host may be reached in the clear
    // (stored as "1" or "true").
    bool PlainOnLoopback = false;
};

// A registry transaction and the connection it runs on (freed after it).
struct TMobileDataTransaction {
    std::unique_ptr<TkvcSQLConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    ~TMobileDataTransaction();
    TkvcSQLTransaction& operator*() const { return *Transaction; }
};

class TvqMobileDataManager : public TObject {
public:
    std::string ClassName() const override { return "TvqMobileDataManager"; }

    static TvqMobileDataSettings Settings();
    static void SetSettings(const TvqMobileDataSettings& Value);
    // Back to the settings store.
    static void ResetSettings();
    static std::string DBName() { return Settings().DBName; }

    // Registers or updates the row of the bag's database and GUID; writes
    // "DataKey" and "Error" (empty on success). Never raises.
    static void UpdateData(IMiscParams& Params);
    // The rows of the local registry, with a non-empty find text only those
    // whose name or customer fields contain it. An unreachable database gives
    // an empty list, any other failure nullptr.
    static std::unique_ptr<TMobileDataItems> EnumItems(const std::string& FindText);
    // The enciphered connection data of the row whose key equals Key
    // ignoring case, stamping its DatLastAccess; empty when the registry
    // cannot be reached or no row matches.
    static std::string LookupKeyData(const std::string& Key);

    // --- the steps, public for their tests
    // "localhost", "::1" or an IPv4 address of 127.0.0.0/8.
    static bool IsLoopbackHost(const std::string& Host);
    // Empty host: the local registry file; else the registry server. nullptr
    // when connecting fails.
    static std::unique_ptr<TkvcSQLConnection> CreateConnection(const std::string& Host);
    // A started transaction with the connection it owns; nullptr when connecting fails.
    static std::unique_ptr<TMobileDataTransaction> CreateTransaction(const std::string& Host);
    // Commits what the transaction did (rolls back after a failed
    // statement), disconnects and frees the connection with it.
    static void FreeConnection(std::unique_ptr<TMobileDataTransaction> Transaction);
    static bool KeyExists(TkvcSQLTransaction& Transaction, const std::string& Key);
    // 10 upper-case hexadecimal digits that no row has as its key.
    static std::string ConnectionKey(TkvcSQLTransaction& Transaction);
    // The MD5 (32 lower-case hexadecimal digits) of "LicID_vq_Guid_vq_DataName_DataGuid";
    // empty unless DataName, DataGuid and LicID are all given.
    static std::string ConnectionHash(const IMiscParams& Params);
    // The connection-parameter profile of the bag, enciphered by the text cipher.
    static std::string ConnectionData(const IMiscParams& Params);
    // The DatID of the row with that hash; 0 when none.
    static Integer LookupHashID(TkvcSQLTransaction& Transaction, const std::string& Hash);
};
