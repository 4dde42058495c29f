#include "core/users/vqPlatformUtils.h"

#include "core/dataserver/vqdsClients.h"
#include "core/dataserver/vqdsDB.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmSQLite.h"
#include "framework/engines/prmFilers.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsRegistry.h"
#include "framework/objects/prmmd5.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <arpa/inet.h>

#include <mutex>
#include <optional>

// ============================================================================
// TprmExSettings
// ============================================================================

TprmSetting* TprmExSettings::Find(std::string_view Name) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), Name)) return Items(i);
    return nullptr;
}

TprmSetting* TprmExSettings::Force(std::string_view Name) {
    if (TprmSetting* setting = Find(Name)) return setting;
    auto setting = rtl::New<TprmSetting>(std::string(Name));
    TprmSetting* added = setting.get();
    Add(std::move(setting));
    return added;
}

std::string TprmExSettings::GetAsJson() const {
    if (Count() == 0) return {};
    auto json = rtl::New<TDON_Object>(nullptr);
    for (Int64 i = 0; i < Count(); ++i)
        json->Add(Items(i)->Name(), std::string(Items(i)->Data()));
    return pmpClasses::JsonText(json.get());
}

void TprmExSettings::SetAsJson(std::string_view Text) {
    Clear();
    const std::unique_ptr<TJSONObject> json = TJSONObjectHelper::ParseJSONObject(Text, false, false);
    if (!json) return;
    for (const TDON_Pair* member : *json)
        GetData(member->Name()).SetAsString(pmpClasses::JsonValueText(member->Value()));
}

std::unique_ptr<TprmSetting> TprmExSettings::DoCreateItem(const std::string& ItemClassName, const std::string&) {
    if (!ItemClassName.empty() && ItemClassName != "TprmSetting") return nullptr;
    return rtl::New<TprmSetting>();
}

namespace {

// The unit's initialisation: the "Items" form of setting lists.
const bool gSettingsFiler = [] {
    prmFilers::RttiRegisterFiler<TJsonObjectListFiler<TprmSetting>>();
    return true;
}();

} // namespace

// ============================================================================
// TMobileDataItem
// ============================================================================

const TPropTable TMobileDataItem::PropTable{
    "TMobileDataItem",
    nullptr,
    {pmpPropTables::MakeProp("ID", &TMobileDataItem::ID), pmpPropTables::MakeProp("Name", &TMobileDataItem::Name),
     pmpPropTables::MakeProp("Guid", &TMobileDataItem::Guid), pmpPropTables::MakeProp("LicID", &TMobileDataItem::LicID),
     pmpPropTables::MakeProp("LicName", &TMobileDataItem::LicName),
     pmpPropTables::MakeProp("LicAccName", &TMobileDataItem::LicAccName),
     pmpPropTables::MakeProp("LicBranch", &TMobileDataItem::LicBranch),
     pmpPropTables::MakeProp("LicRgnName", &TMobileDataItem::LicRgnName),
     pmpPropTables::MakeProp("AppGuid", &TMobileDataItem::AppGuid),
     pmpPropTables::MakeProp("AppVersion", &TMobileDataItem::AppVersion),
     pmpPropTables::MakeProp("Hash", &TMobileDataItem::Hash)},
    {}};

static TPropTableRegistrar MobileDataItemTable(&TMobileDataItem::PropTable);

// ============================================================================
// TvqMobileDataManager
// ============================================================================

namespace {

constexpr const char* SettingsKey = "Software\\Velqor\\MobileData";

std::mutex gSettingsLock;
std::optional<TvqMobileDataSettings> gSettings;

// The user's value, else the machine's (never for a secret).
std::string ReadSetting(const std::string& Name, bool Secret, const std::string& Default) {
    std::string value = prmUtils::RegReadStringDef(HKEY_CURRENT_USER, SettingsKey, Name, "");
    if (value.empty() && !Secret) value = prmUtils::RegReadStringDef(HKEY_LOCAL_MACHINE, SettingsKey, Name, "");
    return value.empty() ? Default : value;
}

// The bag's text of Name; empty when missing (the bag gains nothing).
std::string Text(const IMiscParams& Params, std::string_view Name) {
    const IParamItem* item = Params.ItemOfName(Name);
    return item ? item->GetAsString() : std::string();
}

void WriteText(TkvcCommand& Command, std::string_view Name, const std::string& Value) {
    kvFields::WriteAsString(Command.Param(Name), Value);
}

// The columns written from the bag, with the bag's names.
struct TColumn {
    TSQLName Column;
    const char* Param;
};
const TColumn BagColumns[] = {{"DatName", "DataName"},         {"DatGuid", "Guid"},
                              {"DatLicID", "LicID"},           {"DatLicName", "LicName"},
                              {"DatLicAccName", "LicAccName"}, {"DatLicBranch", "LicBranch"},
                              {"DatLicRgnName", "LicRgnName"}, {"DatAppGuid", "AppGuid"},
                              {"DatAppVersion", "AppVersion"}};

// DatKey (and DatHash for a new row), the bag's columns and DatConnection.
void WriteRow(const IMiscParams& Params, std::vector<TSQLName>& Fields, prmDB::TTypedValues& Values) {
    for (const TColumn& column : BagColumns) {
        Fields.push_back(column.Column);
        Values.push_back(TValue::From(Text(Params, column.Param)));
    }
    Fields.push_back("DatConnection");
    Values.push_back(TValue::From(TvqMobileDataManager::ConnectionData(Params)));
}

} // namespace

TMobileDataTransaction::~TMobileDataTransaction() {
    Transaction.reset();
    Connection.reset();
}

TvqMobileDataSettings TvqMobileDataManager::Settings() {
    {
        std::lock_guard lock(gSettingsLock);
        if (gSettings) return *gSettings;
    }
    TvqMobileDataSettings settings;
    try {
        settings.Host = ReadSetting("Host", false, "");
        settings.Port = ReadSetting("Port", false, "");
        settings.DBName = ReadSetting("DBName", false, settings.DBName);
        settings.Password = ReadSetting("Password", true, "");
        settings.TrustFile = ReadSetting("TrustFile", false, "");
        const std::string plain = ReadSetting("PlainOnLoopback", false, "");
        settings.PlainOnLoopback = plain == "1" || rtl::SameText(plain, "true");
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot read the mobile-data registry settings: ") + E.what());
    }
    return settings;
}

void TvqMobileDataManager::SetSettings(const TvqMobileDataSettings& Value) {
    std::lock_guard lock(gSettingsLock);
    gSettings = Value;
}

void TvqMobileDataManager::ResetSettings() {
    std::lock_guard lock(gSettingsLock);
    gSettings.reset();
}

std::unique_ptr<TkvcSQLConnection> TvqMobileDataManager::CreateConnection(const std::string& Host) {
    const TvqMobileDataSettings settings = Settings();
    std::unique_ptr<TkvcSQLConnection> connection;
    if (Host.empty()) {
        auto local = rtl::New<TprmSQLiteConnection>();
        local->SetAutoCreate(false);
        connection = std::move(local);
    } else {
        const std::string port = settings.Port == "0" ? std::string() : settings.Port;
        if (!(settings.PlainOnLoopback && IsLoopbackHost(Host)) && !vqdsClients::UseTLSFor(Host, port)) {
            // The registry's password and the devices' connection data go only
            // over TLS; the process's other data servers keep their own way.
            try {
                vqdsClients::SetTLSFor(Host, port, true, settings.TrustFile);
            } catch (const std::exception& E) {
                prmClasses::LogWriteln(std::string("Cannot reach the mobile-data registry over TLS: ") + E.what());
                return nullptr;
            }
        }
        auto remote = rtl::New<TvqdsLiteConnection>();
        remote->SetHost(Host);
        if (settings.Port != "0") remote->SetServicePort(settings.Port);
        remote->SetUserName("sysdba");
        remote->SetPassword(settings.Password);
        remote->SetAppName("vqMobileData");
        connection = std::move(remote);
    }
    connection->SetResource(settings.DBName);
    try {
        connection->Connect();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot connect to the mobile-data registry: ") + E.what());
        return nullptr;
    }
    return connection;
}

bool TvqMobileDataManager::IsLoopbackHost(const std::string& Host) {
    if (rtl::SameText(Host, "localhost") || Host == "::1") return true;
    in_addr address{};
    if (::inet_pton(AF_INET, Host.c_str(), &address) != 1) return false;
    return (ntohl(address.s_addr) & 0xFF000000u) == 0x7F000000u;
}

std::unique_ptr<TMobileDataTransaction> TvqMobileDataManager::CreateTransaction(const std::string& Host) {
    auto result = std::make_unique<TMobileDataTransaction>();
    result->Connection = CreateConnection(Host);
    if (!result->Connection) return nullptr;
    try {
        result->Transaction = result->Connection->CreateTransaction();
        result->Transaction->Start();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot start a mobile-data registry transaction: ") + E.what());
        return nullptr;
    }
    return result;
}

void TvqMobileDataManager::FreeConnection(std::unique_ptr<TMobileDataTransaction> Transaction) {
    if (!Transaction) return;
    try {
        if (Transaction->Transaction && Transaction->Transaction->Active()) {
            if (Transaction->Transaction->Failed())
                Transaction->Transaction->Rollback();
            else
                Transaction->Transaction->Commit();
        }
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot end the mobile-data registry transaction: ") + E.what());
    }
    Transaction->Transaction.reset();
    try {
        if (Transaction->Connection && Transaction->Connection->Connected()) Transaction->Connection->Disconnect();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot disconnect the mobile-data registry: ") + E.what());
    }
}

bool TvqMobileDataManager::KeyExists(TkvcSQLTransaction& Transaction, const std::string& Key) {
    std::unique_ptr<TkvcSQLCommand> command =
        Transaction.CreateCommand("select DatID from Data where DatKey = ?DatKey");
    WriteText(*command, "DatKey", rtl::UpperCase(Key));
    return command->Fetch();
}

std::string TvqMobileDataManager::ConnectionKey(TkvcSQLTransaction& Transaction) {
    for (;;) {
        const std::string key = prmStrings::MakeRandomHex(10, rhsUpper);
        if (!KeyExists(Transaction, key)) return key;
    }
}

std::string TvqMobileDataManager::ConnectionHash(const IMiscParams& Params) {
    const std::string dataName = Text(Params, "DataName");
    const std::string dataGuid = Text(Params, "DataGuid");
    const std::string licID = Text(Params, "LicID");
    if (dataName.empty() || dataGuid.empty() || licID.empty()) return {};
    const std::string text = licID + "_vq_" + Text(Params, "Guid") + "_vq_" + dataName + "_" + dataGuid;
    return prmmd5::MD5Str(text.data(), static_cast<Cardinal>(text.size()));
}

std::string TvqMobileDataManager::ConnectionData(const IMiscParams& Params) {
    auto profile = rtl::New<TDataConnectionParams>();
    profile->SetDBName(Text(Params, "DBName"));
    profile->SetDBHost(Text(Params, "DBHost"));
    profile->SetDBPort(Text(Params, "DBPort"));
    profile->SetDBUser(Text(Params, "DBUserName"));
    // Under the shipped key the cipher hides nothing: no password then.
    if (prmClasses::TextCipherKey() != prmClasses::DefaultTextCipherKey())
        profile->SetDBPass(Text(Params, "DBPassword"));
    profile->SetSVPort(Text(Params, "ServicePort"));
    return prmClasses::prmTextEncrypt(profile->GetAsString());
}

Integer TvqMobileDataManager::LookupHashID(TkvcSQLTransaction& Transaction, const std::string& Hash) {
    TManagedParams row = prmDB::LookupRowEx(Transaction, "Data", "DatHash", Hash, {"DatID"});
    return row.Find("DatID").AsInteger();
}

void TvqMobileDataManager::UpdateData(IMiscParams& Params) {
    const std::string hash = ConnectionHash(Params);
    if (hash.empty()) {
        Params.GetParam("Error")->SetAsString("Fail Connection Hash");
        return;
    }
    std::unique_ptr<TMobileDataTransaction> transaction = CreateTransaction(Settings().Host);
    if (!transaction) {
        Params.GetParam("Error")->SetAsString("Fail connecting VQ");
        return;
    }
    Params.GetParam("Error")->SetAsString("");
    try {
        TkvcSQLTransaction& tr = **transaction;
        TManagedParams row = prmDB::LookupRowEx(tr, "Data", "DatHash", hash, {"DatID", "DatKey"});
        std::vector<TSQLName> fields;
        prmDB::TTypedValues values;
        const Integer id = row.Find("DatID").AsInteger();
        if (id != 0) {
            fields.push_back("DatKey");
            values.push_back(TValue::From(rtl::UpperCase(row.Find("DatKey").AsString())));
            WriteRow(Params, fields, values);
            prmDB::UpdateTableData(tr, "Data", "DatID", id, fields, values);
        } else {
            fields = {"DatKey", "DatHash"};
            values = {TValue::From(ConnectionKey(tr)), TValue::From(hash)};
            WriteRow(Params, fields, values);
            prmDB::InsertTableData(tr, "Data", fields, values, {});
        }
        std::unique_ptr<TkvcSQLCommand> command = tr.CreateCommand("select DatKey from Data where DatHash = ?DatHash");
        WriteText(*command, "DatHash", hash);
        if (command->Fetch()) {
            Params.GetParam("DataKey")->SetAsString(kvFields::ReadAsString(command->Field("DatKey")));
        } else {
            Params.GetParam("DataKey")->SetAsString("");
            Params.GetParam("Error")->SetAsString("Empty Key");
        }
    } catch (const std::exception& E) {
        Params.GetParam("Error")->SetAsString(E.what());
        transaction->Transaction->MarkFailed();
    }
    FreeConnection(std::move(transaction));
}

std::unique_ptr<TMobileDataItems> TvqMobileDataManager::EnumItems(const std::string& FindText) {
    std::unique_ptr<TMobileDataTransaction> transaction = CreateTransaction("");
    auto items = std::make_unique<TMobileDataItems>();
    if (!transaction) return items;
    try {
        std::string sql = "select DatID, DatHash, DatName, DatGuid, DatLicID, DatLicName, DatLicAccName, DatLicBranch, "
                          "DatLicRgnName, DatAppGuid, DatAppVersion from Data";
        if (!FindText.empty())
            sql += " where DatName like ?Find or DatLicName like ?Find or DatLicAccName like ?Find or "
                   "DatLicBranch like ?Find or DatLicRgnName like ?Find";
        sql += " order by DatID";
        std::unique_ptr<TkvcSQLCommand> command = (**transaction).CreateCommand(sql);
        if (!FindText.empty()) WriteText(*command, "Find", "%" + FindText + "%");
        while (command->Fetch()) {
            auto item = rtl::New<TMobileDataItem>();
            const auto field = [&command](std::string_view Name) {
                return kvFields::ReadAsString(command->Field(Name));
            };
            item->FID = kvFields::ReadAsInteger(command->Field("DatID"));
            item->FHash = field("DatHash");
            item->FName = field("DatName");
            item->FGuid = field("DatGuid");
            item->FLicID = field("DatLicID");
            item->FLicName = field("DatLicName");
            item->FLicAccName = field("DatLicAccName");
            item->FLicBranch = field("DatLicBranch");
            item->FLicRgnName = field("DatLicRgnName");
            item->FAppGuid = field("DatAppGuid");
            item->FAppVersion = field("DatAppVersion");
            items->Add(std::move(item));
        }
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot read the mobile-data registry: ") + E.what());
        items.reset();
    }
    FreeConnection(std::move(transaction));
    return items;
}

std::string TvqMobileDataManager::LookupKeyData(const std::string& Key) {
    std::unique_ptr<TMobileDataTransaction> transaction = CreateTransaction(Settings().Host);
    if (!transaction) return {};
    std::string data;
    try {
        TkvcSQLTransaction& tr = **transaction;
        std::unique_ptr<TkvcSQLCommand> command =
            tr.CreateCommand("select DatConnection from Data where lower(DatKey) = ?DatKey");
        WriteText(*command, "DatKey", rtl::LowerCase(Key));
        if (command->Fetch()) {
            data = kvFields::ReadAsString(command->Field("DatConnection"));
            std::unique_ptr<TkvcSQLCommand> stamp =
                tr.CreateCommand("update Data set DatLastAccess = current_timestamp where DatKey = ?DatKey");
            WriteText(*stamp, "DatKey", rtl::UpperCase(Key));
            stamp->Execute(false);
        }
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot look up a mobile-data key: ") + E.what());
        transaction->Transaction->MarkFailed();
    }
    FreeConnection(std::move(transaction));
    return data;
}
