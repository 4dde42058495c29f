// The data-sync agent's operations on the configuration that the screens
// edit and the synchronisers send (part of the unit dasClasses): the own
// points' offers, their rules' grants, the point and POS user options, the
// outside points' offers and their lines, the mobile devices and the
// mobile-data connections' keys. Each is one bound statement on the
// session's main transaction (replacing a device two, in one level of it);
// an id of 0 sends none.

#include "modules/datasync/records/dasClasses.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <memory>
#include <string>

namespace {

std::unique_ptr<TkvcSQLCommand> dascfgCommand(const TdasAgent& vAgent, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText(vSQL);
    return command;
}

// The first column of the statement's row bound to vID; empty without one.
std::string dascfgText(const TdasAgent& vAgent, const std::string& vSQL, Int64 vID) {
    if (vID == 0) return {};
    std::unique_ptr<TkvcSQLCommand> command = dascfgCommand(vAgent, vSQL);
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

std::string dascfgKeyName(const std::string& vGuid) {
    return "vqssData." + vGuid + ".Key";
}

} // namespace

// ---- the own points' offers ---------------------------------------------------------------------

TVqposOffersRec TdasAgent::LookupVqposOfferInfo(Int64 vID, bool vWithData) const {
    TVqposOffersRec offer;
    if (vID == 0) return offer;
    std::unique_ptr<TkvcSQLCommand> command =
        dascfgCommand(*this, std::string("select \"CofrID\", \"CofrName\", \"CofrCode\", \"CofrFromDate\", "
                                         "\"CofrToDate\", \"CofrInActive\"") +
                                 (vWithData ? ", \"CofrData\"" : "") + " from \"VqposOffers\" where \"CofrID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    if (command->Execute(true) && !command->Done()) offer = TVqposOffersRec::Create(*command);
    return offer;
}

std::string TdasAgent::LookupVqposOfferData(Int64 vID) const {
    return dascfgText(*this, "select \"CofrData\" from \"VqposOffers\" where \"CofrID\" = ?ID", vID);
}

std::string TdasAgent::LookupCofrName(Int64 vID) const {
    return dascfgText(*this, "select \"CofrName\" from \"VqposOffers\" where \"CofrID\" = ?ID", vID);
}

std::unique_ptr<TvqposOffer> TdasAgent::CreateVqposOffer(Int64 vID) const {
    auto offer = std::make_unique<TvqposOffer>();
    const TVqposOffersRec row = LookupVqposOfferInfo(vID, true);
    offer->ID = static_cast<Integer>(row.ID);
    offer->Name = row.Name;
    offer->Code = row.Code;
    offer->FromDate = row.FromDate;
    offer->ToDate = row.ToDate;
    offer->InActive = row.InActive;
    offer->Note = row.Note;
    if (!row.Data.empty()) offer->SetAsString(row.Data);
    return offer;
}

Int64 TdasAgent::PostVqposOffer(TvqposOffer& vOffer) const {
    std::unique_ptr<TkvcSQLCommand> command = dascfgCommand(
        *this, vOffer.ID != 0
                   ? std::string("update \"VqposOffers\" set \"CofrName\" = ?Name, \"CofrCode\" = ?Code, \"CofrFromDate\" "
                                 "= ?FromDate, \"CofrToDate\" = ?ToDate, \"CofrInActive\" = ?InActive, \"CofrData\" = "
                                 "?Data where \"CofrID\" = ?ID returning \"CofrID\"")
                   : std::string("insert into \"VqposOffers\" (\"CofrName\", \"CofrCode\", \"CofrFromDate\", "
                                 "\"CofrToDate\", \"CofrInActive\", \"CofrData\") values (?Name, ?Code, ?FromDate, "
                                 "?ToDate, ?InActive, ?Data) returning \"CofrID\""));
    if (vOffer.ID != 0) kvFields::WriteAsInt64(command->Param("ID"), vOffer.ID);
    kvFields::WriteAsString(command->Param("Name"), vOffer.Name);
    kvFields::WriteAsString(command->Param("Code"), vOffer.Code);
    kvFields::WriteAsDate(command->Param("FromDate"), vOffer.FromDate);
    kvFields::WriteAsDate(command->Param("ToDate"), vOffer.ToDate);
    kvFields::WriteAsBoolean(command->Param("InActive"), vOffer.InActive);
    kvFields::WriteAsString(command->Param("Data"), vOffer.AsString());
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

void TdasAgent::DeleteVqposOffer(Int64 vID) const {
    if (vID == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = dascfgCommand(*this, "delete from \"VqposOffers\" where \"CofrID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    command->Execute();
}

// ---- the outside points' offers -----------------------------------------------------------------

namespace {

// The row of vTable whose vKey is vID into vRecord; vRecord as it was for 0
// (no query) or no row.
template <class TRec>
void dascfgLookup(const TdasAgent& vAgent, const char* vTable, const char* vKey, Int64 vID, TRec& vRecord) {
    if (vID == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = dascfgCommand(
        vAgent, std::string("select * from \"") + vTable + "\" where \"" + vKey + "\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    if (command->Execute(true) && !command->Done()) vRecord = TRec::Create(*command);
}

void dascfgDelete(const TdasAgent& vAgent, const char* vTable, const char* vKey, Int64 vID) {
    if (vID == 0) return;
    std::unique_ptr<TkvcSQLCommand> command =
        dascfgCommand(vAgent, std::string("delete from \"") + vTable + "\" where \"" + vKey + "\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    command->Execute();
}

} // namespace

TTrvOffersRec TdasAgent::LookupTrvOffer(Int64 vID) const {
    TTrvOffersRec offer;
    offer.ID = vID;
    dascfgLookup(*this, "TrvOffers", "ShofID", vID, offer);
    return offer;
}

TShofItemsRec TdasAgent::LookupShofItem(Int64 vID) const {
    TShofItemsRec line;
    line.ID = vID;
    dascfgLookup(*this, "ShofItems", "SftmID", vID, line);
    return line;
}

std::string TdasAgent::LookupShofName(Int64 vID) const {
    return dascfgText(*this, "select \"ShofName\" from \"TrvOffers\" where \"ShofID\" = ?ID", vID);
}

void TdasAgent::DeleteTrvOffer(Int64 vID) const {
    dascfgDelete(*this, "TrvOffers", "ShofID", vID);
}

void TdasAgent::DeleteShofItem(Int64 vID) const {
    dascfgDelete(*this, "ShofItems", "SftmID", vID);
}

// ---- the mobile devices -------------------------------------------------------------------------

TMobileDevicesRec TdasAgent::LookupDeviceItem(Integer vID) const {
    TMobileDevicesRec device;
    dascfgLookup(*this, "MobileDevices", "MbdvID", vID, device);
    return device;
}

void TdasAgent::DeleteMobileDevice(Integer vID) const {
    dascfgDelete(*this, "MobileDevices", "MbdvID", vID);
}

void TdasAgent::ReplaceMobileDevice(Integer vID, Integer vBy) const {
    if (vID == 0 || vBy == 0 || vID == vBy) return;
    prmDB::TRExecute(
        *Transaction(),
        [&](TkvcSQLTransaction&) {
            const TMobileDevicesRec by = LookupDeviceItem(vBy);
            if (by.ID == 0) return;
            DeleteMobileDevice(vBy);
            std::unique_ptr<TkvcSQLCommand> command =
                dascfgCommand(*this, "update \"MobileDevices\" set \"MbdvDeviceID\" = ?DeviceID, \"MbdvDeviceInfo\" = "
                                     "?DeviceInfo where \"MbdvID\" = ?ID");
            kvFields::WriteAsInteger(command->Param("ID"), vID);
            kvFields::WriteAsString(command->Param("DeviceID"), by.DeviceID);
            kvFields::WriteAsString(command->Param("DeviceInfo"), by.DeviceInfo);
            command->Execute();
            // The gone row's uploads now name the device that took its place.
            std::unique_ptr<TkvcSQLCommand> uploads = dascfgCommand(
                *this, "update \"MobileData\" set \"MbdtDevice\" = ?ID where \"MbdtDevice\" = ?By");
            kvFields::WriteAsInteger(uploads->Param("ID"), vID);
            kvFields::WriteAsInteger(uploads->Param("By"), vBy);
            uploads->Execute();
        },
        false);
}

// ---- the rules' grants --------------------------------------------------------------------------

std::string TdasAgent::LookupVqposGrants(Integer vRule) const {
    return dascfgText(*this, "select \"CprlGrants\" from \"VqposRules\" where \"CprlID\" = ?ID", vRule);
}

std::unique_ptr<TvqeGrants> TdasAgent::CreateVqposGrants(Integer vRule) const {
    auto grants = std::make_unique<TvqeGrants>(Session());
    const std::string text = LookupVqposGrants(vRule);
    if (!text.empty()) grants->SetStoredText(text);
    return grants;
}

void TdasAgent::SaveVqposGrants(Integer vRule, TGrants& vGrants) const {
    if (vRule == 0) return;
    std::unique_ptr<TkvcSQLCommand> command =
        dascfgCommand(*this, "update \"VqposRules\" set \"CprlGrants\" = ?Grants where \"CprlID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vRule);
    kvFields::WriteAsString(command->Param("Grants"), vGrants.GetAsString());
    command->Execute();
}

// ---- options ------------------------------------------------------------------------------------

std::string TdasAgent::GetvqposOptions(Integer vPos) const {
    return dascfgText(*this, "select \"VqposOptions\" from \"VqePoses\" where \"VqposID\" = ?ID", vPos);
}

void TdasAgent::SetvqposOptions(Integer vPos, const std::string& vOptions) const {
    if (vPos == 0) return;
    std::unique_ptr<TkvcSQLCommand> command =
        dascfgCommand(*this, "update \"VqePoses\" set \"VqposOptions\" = ?Options where \"VqposID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vPos);
    kvFields::WriteAsString(command->Param("Options"), vOptions);
    command->Execute();
}

std::string TdasAgent::GetvqposUserOptions(Integer vUser) const {
    return dascfgText(*this, "select \"CpusOptions\" from \"VqposUsers\" where \"CpusID\" = ?ID", vUser);
}

void TdasAgent::SetvqposUserOptions(Integer vUser, const std::string& vOptions) const {
    if (vUser == 0) return;
    std::unique_ptr<TkvcSQLCommand> command =
        dascfgCommand(*this, "insert into \"VqposUsers\" (\"CpusID\", \"CpusOptions\") values (?ID, ?Options) on "
                             "conflict (\"CpusID\") do update set \"CpusOptions\" = excluded.\"CpusOptions\"");
    kvFields::WriteAsInteger(command->Param("ID"), vUser);
    kvFields::WriteAsString(command->Param("Options"), vOptions);
    command->Execute();
}

// ---- the mobile-data connections' keys ----------------------------------------------------------

std::string TdasAgent::GetvqssDataKey(const std::string& vGuid) const {
    const std::string stored = Session()->ReadProfile(0, dascfgKeyName(vGuid));
    if (stored.empty()) return {};
    try {
        return prmClasses::prmTextDecrypt(stored, prmClasses::TextCipherKey());
    } catch (const std::exception&) {
        // Never the value: it may be a key kept in the clear by an old client.
        prmClasses::LogWriteln("The data key of connection %s cannot be read", {vGuid});
        return {};
    }
}

void TdasAgent::SetvqssDataKey(const std::string& vGuid, const std::string& vKey) const {
    Session()->WriteProfile(0, dascfgKeyName(vGuid),
                            vKey.empty() ? std::string() : prmClasses::prmTextEncrypt(vKey, prmClasses::TextCipherKey()));
}
