// Part of the unit vqeSessions: the application log, bonds, activities,
// uploads and inbound documents.

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include <variant>

namespace {

// The JSON text of the object vKeys -> vValues: Booleans and whole numbers
// keep their kind, everything else is text.
std::string KeysJson(const std::vector<std::string>& vKeys, const std::vector<Variant>& vValues) {
    TDON_Object object(nullptr);
    for (size_t i = 0; i < vKeys.size(); ++i) {
        const Variant value = i < vValues.size() ? vValues[i] : Variant();
        const Variant::Storage& stored = value.Value();
        if (std::holds_alternative<bool>(stored))
            object.Add(vKeys[i], std::get<bool>(stored));
        else if (std::holds_alternative<int32_t>(stored) || std::holds_alternative<int64_t>(stored))
            object.Add(vKeys[i], value.AsInt64());
        else
            object.Add(vKeys[i], value.IsAssigned() ? value.AsString() : std::string());
    }
    return kvDON::JsonSaveString(&object, {});
}

void BindBond(TkvcSQLCommand& vCommand, const std::string& vGuid, const std::string& vName) {
    kvFields::WriteAsString(vCommand.Param("Guid"), vGuid);
    kvFields::WriteAsString(vCommand.Param("Name"), vName);
}

} // namespace

// --- the application log ----------------------------------------------------------------------

void TvqeSession::AppLogs(const std::string& vGuid, const std::string& vName, const std::string& vText, Int64 vRefID,
                          Int64 vRefNumber, const std::string& vRefUID, const std::string& vParams) {
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgText\", \"AplgRefID\", "
                           "\"AplgRefNumber\", \"AplgRefUID\", \"AplgParams\") "
                           "values (?Guid, ?Name, ?Text, ?RefID, ?RefNumber, ?RefUID, ?Params)");
        kvFields::WriteAsString(Command.Param("Guid"), vGuid);
        kvFields::WriteAsString(Command.Param("Name"), vName);
        kvFields::WriteAsNullString(Command.Param("Text"), vText);
        kvFields::WriteAsForeign(Command.Param("RefID"), vRefID);
        kvFields::WriteAsForeign(Command.Param("RefNumber"), vRefNumber);
        kvFields::WriteAsNullString(Command.Param("RefUID"), vRefUID);
        kvFields::WriteAsNullString(Command.Param("Params"), vParams);
        (void)Command.Execute(false);
    });
}

void TvqeSession::AppLogsDB(const std::string& vName, const std::string& vAction, Int64 vID,
                            const std::vector<std::string>& vKeys, const std::vector<Variant>& vValues) {
    if (vName.empty() || !DBConnected()) return;
    const TprmCustomOption* option = prmEngines::OptionManager()->GetOption("aoptLogDBActions");
    if (option == nullptr || !option->AsBoolean()) return;
    AppLogs("DBAction", vName, vAction, vID, 0, {}, vKeys.empty() ? std::string() : KeysJson(vKeys, vValues));
}

void TvqeSession::LogReportPrinted(const std::string& vName, Int64 vID) {
    if (vID == 0) return;
    AppLogs("PrintReport", vName, "", vID);
}

Integer TvqeSession::ReportPrintCount(const std::string& vKind, Int64 vID) {
    if (!DBConnected()) return 0;
    Integer count = 0;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(
            "select \"PrntCount\" from \"PrintTotals\" where \"PrntGuid\" = ?Kind and \"PrntRefID\" = ?ID");
        kvFields::WriteAsString(Command.Param("Kind"), vKind);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) count = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    return count;
}

// --- bonds ------------------------------------------------------------------------------------

void TvqeSession::WriteBond(const std::string& vGuid, const std::string& vName, Int64 vID, const std::string& vData) {
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"Bonds\" (\"BndGuid\", \"BndName\", \"BndID\", \"BndData\") "
                           "values (?Guid, ?Name, ?ID, ?Data) on conflict (\"BndGuid\", \"BndName\", \"BndID\") "
                           "do update set \"BndData\" = excluded.\"BndData\"");
        BindBond(Command, vGuid, vName);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        kvFields::WriteAsString(Command.Param("Data"), vData);
        (void)Command.Execute(false);
    });
}

std::string TvqeSession::ReadBond(const std::string& vGuid, const std::string& vName, Int64 vID) {
    if (!DBConnected()) return {};
    std::string data;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"BndData\" from \"Bonds\" "
                           "where \"BndGuid\" = ?Guid and \"BndName\" = ?Name and \"BndID\" = ?ID");
        BindBond(Command, vGuid, vName);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) data = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    return data;
}

void TvqeSession::DeleteBond(const std::string& vGuid, const std::string& vName, Int64 vID) {
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(
            "delete from \"Bonds\" where \"BndGuid\" = ?Guid and \"BndName\" = ?Name and \"BndID\" = ?ID");
        BindBond(Command, vGuid, vName);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        (void)Command.Execute(false);
    });
}

void TvqeSession::DeleteBond(const std::string& vGuid, const std::string& vName) {
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("delete from \"Bonds\" where \"BndGuid\" = ?Guid and \"BndName\" = ?Name");
        BindBond(Command, vGuid, vName);
        (void)Command.Execute(false);
    });
}

TvqeBondItem::TvqeBondItem() = default;
TvqeBondItem::~TvqeBondItem() = default;

std::unique_ptr<TDON_Object> vqeSessions::JsonObjectOf(std::string_view vText) {
    std::unique_ptr<TDON_Value> value;
    try {
        value = kvDON::JsonParseValueString(vText, {jsoSafe});
    } catch (const Exception&) {
        return nullptr; // no JSON text
    }
    if (value == nullptr || value->DONKind() != TDON_Value::dkObject) return nullptr;
    return std::unique_ptr<TDON_Object>(static_cast<TDON_Object*>(value.release()));
}

void TvqeBondItem::SetData(std::string vData) {
    Data = std::move(vData);
    FJsonData = vqeSessions::JsonObjectOf(Data);
}

Integer TvqeBonds::Load(const std::string& vGuid, const std::string& vName, const std::vector<Int64>& vIDs) {
    FItems.clear();
    if (FSession.GetDB() == nullptr || !FSession.GetDB()->Connected()) return 0;
    std::string ids;
    for (Int64 id : vIDs)
        ids += (ids.empty() ? "" : ",") + std::to_string(id);
    FSession.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(
            "select \"BndID\", \"BndData\" from \"Bonds\" where \"BndGuid\" = ?Guid and "
            "\"BndName\" = ?Name" +
            std::string(vIDs.empty() ? "" : " and \"BndID\" = any(string_to_array(?IDs, ',')::bigint[])") +
            " order by \"BndID\"");
        BindBond(Command, vGuid, vName);
        if (!vIDs.empty()) kvFields::WriteAsString(Command.Param("IDs"), ids);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            auto item = std::make_unique<TvqeBondItem>();
            item->ID = kvFields::ReadAsInt64(Command.Fields()->Items(0));
            item->Guid = vGuid;
            item->Name = vName;
            item->SetData(kvFields::ReadAsString(Command.Fields()->Items(1)));
            FItems.push_back(std::move(item));
        }
    });
    return Count();
}

const TvqeBondItem* TvqeBonds::Find(Int64 vID) const {
    for (const auto& item : FItems)
        if (item->ID == vID) return item.get();
    return nullptr;
}

// --- activities -------------------------------------------------------------------------------

void TvqeSession::WriteActivity(TActivitiesRec& vRec) {
    if (vRec.Guid.empty() || (vRec.RefID == 0 && vRec.RefUID.empty())) return;
    TRExecute([&](TkvcSQLCommand& Command) {
        if (vRec.UID.empty())
            Command.SetSQLText("insert into \"Activities\" (\"ActvGuid\", \"ActvRefUID\", \"ActvRefID\", "
                               "\"ActvRefNumber\", \"ActvName\", \"ActvDate\", \"ActvNote\", \"ActvValue\") "
                               "values (?Guid, ?RefUID, ?RefID, ?RefNumber, ?Name, ?Date, ?Note, ?Value) "
                               "returning \"ActvUID\"");
        else
            Command.SetSQLText("update \"Activities\" set \"ActvGuid\" = ?Guid, \"ActvRefUID\" = ?RefUID, "
                               "\"ActvRefID\" = ?RefID, \"ActvRefNumber\" = ?RefNumber, \"ActvName\" = ?Name, "
                               "\"ActvDate\" = ?Date, \"ActvNote\" = ?Note, \"ActvValue\" = ?Value "
                               "where \"ActvUID\" = ?UID returning \"ActvUID\"");
        kvFields::WriteAsString(Command.Param("Guid"), vRec.Guid);
        kvFields::WriteAsNullString(Command.Param("RefUID"), vRec.RefUID);
        kvFields::WriteAsForeign(Command.Param("RefID"), vRec.RefID);
        kvFields::WriteAsInteger(Command.Param("RefNumber"), vRec.RefNumber);
        kvFields::WriteAsString(Command.Param("Name"), vRec.Name);
        if (vRec.Date.Value != 0)
            kvFields::WriteAsDateTime(Command.Param("Date"), vRec.Date);
        else
            kvFields::WriteAsNullString(Command.Param("Date"), "");
        kvFields::WriteAsString(Command.Param("Note"), vRec.Note);
        kvFields::WriteAsCurrency(Command.Param("Value"), vRec.Value);
        if (!vRec.UID.empty()) kvFields::WriteAsString(Command.Param("UID"), vRec.UID);
        if (Command.Execute(true) && !Command.Done()) vRec.UID = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
}

std::vector<std::shared_ptr<IMiscParams>> TvqeSession::EnumActivities(const std::string& vKind, Int64 vID,
                                                                      Integer vNumber) {
    std::vector<std::shared_ptr<IMiscParams>> items;
    if (vKind.empty() || vID == 0 || !DBConnected()) return items;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"ActvUID\", \"ActvName\", \"ActvValue\", \"ActvNote\" from \"Activities\" "
                           "where \"ActvGuid\" = ?Kind and \"ActvRefID\" = ?ID" +
                           std::string(vNumber != 0 ? " and \"ActvRefNumber\" = ?Number" : "") +
                           " order by \"ActvCreateDate\", \"ActvUID\"");
        kvFields::WriteAsString(Command.Param("Kind"), vKind);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (vNumber != 0) kvFields::WriteAsInteger(Command.Param("Number"), vNumber);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
            params->AddValue("ActvUID", TValue::From(kvFields::ReadAsString(Command.Fields()->Items(0))));
            params->AddValue("ActvName", TValue::From(kvFields::ReadAsString(Command.Fields()->Items(1))));
            params->AddValue("ActvValue", TValue::From(kvFields::ReadAsCurrency(Command.Fields()->Items(2))));
            params->AddValue("ActvNote", TValue::From(kvFields::ReadAsString(Command.Fields()->Items(3))));
            items.push_back(std::move(params));
        }
    });
    return items;
}

// --- uploads and inbound documents ------------------------------------------------------------

void TvqeSession::RegisterUpload(const TUploadsRec& vRec) {
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"Uploads\" (\"UpsAgent\", \"UpsGuid\", \"UpsID\", \"UpsNumber\", \"UpsCode\", "
                           "\"UpsMessage\", \"UpsIsError\", \"UpsKey\", \"UpsData\") "
                           "values (?Agent, ?Guid, ?ID, ?Number, ?Code, ?Message, ?IsError, ?Key, ?Data)");
        kvFields::WriteAsString(Command.Param("Agent"), vRec.Agent);
        kvFields::WriteAsString(Command.Param("Guid"), vRec.Guid);
        kvFields::WriteAsInt64(Command.Param("ID"), vRec.ID);
        kvFields::WriteAsInt64(Command.Param("Number"), vRec.Number);
        kvFields::WriteAsString(Command.Param("Code"), vRec.Code);
        kvFields::WriteAsString(Command.Param("Message"), vRec.Message);
        kvFields::WriteAsBoolean(Command.Param("IsError"), vRec.IsError);
        kvFields::WriteAsString(Command.Param("Key"), vRec.Key);
        kvFields::WriteAsString(Command.Param("Data"), vRec.Data);
        (void)Command.Execute(false);
    });
}

Integer TvqeSession::InboundReaded(const std::string& vUUID) {
    if (vUUID.empty() || !DBConnected()) return 0;
    Integer reader = 0;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("update \"Inbounds\" set \"InbUser\" = coalesce(\"InbUser\", ?User) "
                           "where \"InbUUID\" = ?UUID returning \"InbUser\"");
        kvFields::WriteAsForeign(Command.Param("User"), UserID());
        kvFields::WriteAsString(Command.Param("UUID"), vUUID);
        if (Command.Execute(true) && !Command.Done()) reader = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    return reader;
}
