// Part of the unit vqeSessions: the client of the bill-sending gateway.

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesWebAPI.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/net/kvBase64.h"
#include "base/net/kvHttpClient.h"

#include "platform/rtl/rtlStreams.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* cSection = "Stocks";
constexpr const char* cOptions = "BillExportOptions";

std::string Member(const TDON_Value* vObject, std::string_view vName) {
    const TDON_Value* value = TDON_Value::Values(vObject, vName);
    return value != nullptr ? value->ToString() : std::string();
}

std::unique_ptr<TDON_Value> Failure(const std::string& vMessage) {
    auto object = std::make_unique<TDON_Object>(nullptr);
    object->Add("Exception", vMessage);
    return object;
}

// One request to the gateway; the reply's JSON, nullptr without one.
std::unique_ptr<TDON_Value> Request(const TvqFilerClient& vClient, const std::string& vMethod, const std::string& vURL,
                                    const std::string& vBody) {
    try {
        auto client = rtl::New<TkvHttpClient>();
        client->Request()->PutHeader("Authorization", prmClasses::BasicAuthentication(vClient.User, vClient.Pass));
        if (!vBody.empty()) client->Request()->PutHeader("Content-Type", "application/json");
        if (!client->Execute(vURL, vMethod, vBody) || client->Response()->StatusCode() == 0) return nullptr;
        TMemoryStream body;
        client->ReceiveMemoryStream(body);
        const std::string text(static_cast<const char*>(body.Memory()), static_cast<size_t>(body.Size()));
        return vqeSessions::JsonObjectOf(text);
    } catch (const Exception& E) {
        prmClasses::LogWriteln(E.Message());
        return nullptr;
    }
}

} // namespace

TvqFilerClient::TvqFilerClient(TkvcSQLTransaction& vTransaction) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"RegValue\" from \"Registry\" where \"RegGuid\" = ?Section and \"RegData\" = 0 and "
        "\"RegName\" = ?Name");
    kvFields::WriteAsString(command->Param("Section"), cSection);
    kvFields::WriteAsString(command->Param("Name"), cOptions);
    if (!command->Execute(true) || command->Done()) return;
    std::unique_ptr<TDON_Object> options =
        vqeSessions::JsonObjectOf(kvFields::ReadAsString(command->Fields()->Items(0)));
    if (options == nullptr) return;
    Host = Member(options.get(), "Host");
    User = Member(options.get(), "User");
    LocalCode = Member(options.get(), "LocalCode");
    StartDate = Member(options.get(), "StartDate");
    const std::string pass = Member(options.get(), "Pass");
    // Options written before the password was enciphered hold it in the clear.
    try {
        Pass = prmClasses::prmIsEncryptedText(pass) ? prmClasses::prmTextDecrypt(pass) : pass;
    } catch (const Exception&) {
        prmClasses::LogWriteln(std::string("Cannot decipher the password of \"BillExportOptions\""));
        Pass.clear();
    }
}

void TvqFilerClient::Save(TkvcSQLTransaction& vTransaction) const {
    TDON_Object options(nullptr);
    options.Add("Host", Host);
    options.Add("User", User);
    options.Add("Pass", prmClasses::prmTextEncrypt(Pass));
    options.Add("LocalCode", LocalCode);
    options.Add("StartDate", StartDate);
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values (?Section, 0, ?Name, "
        "?Value) on conflict (\"RegGuid\", \"RegData\", \"RegName\") do update set \"RegValue\" = "
        "excluded.\"RegValue\"");
    kvFields::WriteAsString(command->Param("Section"), cSection);
    kvFields::WriteAsString(command->Param("Name"), cOptions);
    kvFields::WriteAsString(command->Param("Value"), kvDON::JsonSaveString(&options, {}));
    (void)command->Execute(false);
}

std::string TvqFilerClient::URL() const {
    return Valid() ? Host + "/" + User + "/filer/account/" : std::string();
}

std::string TvqFilerClient::URL(const std::string& vKey) const {
    return Valid() && !vKey.empty() ? URL() + "pull/" + vKey : std::string();
}

std::string TvqFilerClient::NormalizePhone(const std::string& vPhone) const {
    std::string digits;
    for (char c : vPhone)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    if (digits.starts_with("00")) return digits.substr(2);
    if (!vPhone.empty() && vPhone.find_first_not_of(" ") != std::string::npos &&
        vPhone[vPhone.find_first_not_of(" ")] == '+')
        return digits;
    if (digits.starts_with("0")) return LocalCode + digits.substr(1);
    return digits;
}

std::unique_ptr<TDON_Value> TvqFilerClient::Upload(const std::string& vFile, const std::string& vPhone,
                                                   const std::string& vMessage, const std::string& vData) const {
    if (!Valid()) return Failure("Server Error");
    std::ifstream file(vFile, std::ios::binary);
    if (!file) return Failure("Cannot open file \"" + std::filesystem::path(vFile).filename().string() + "\"");
    std::ostringstream content;
    content << file.rdbuf();
    TDON_Object body(nullptr);
    body.Add("name", std::filesystem::path(vFile).filename().string());
    body.Add("file", kvBase64::Base64Encode(content.str()));
    body.Add("phone", NormalizePhone(vPhone));
    body.Add("message", vMessage);
    body.Add("data", vData);
    std::unique_ptr<TDON_Value> reply = Request(*this, "POST", URL(), kvDON::JsonSaveString(&body, {}));
    if (reply == nullptr) return Failure("Server Error");
    // A reply of errors goes back as it came: the caller keeps its messages.
    const auto* object = dynamic_cast<const TDON_Object*>(reply.get());
    if (reply->ByPath({"result", "key"}) == nullptr && (object == nullptr || !TJSONObjectHelper::IsError(object)))
        return Failure("Invalid Key");
    return reply;
}

void TvqFilerClient::Delegate(const std::string& vWhat, const TItemsProc& vProc) const {
    if (!Valid()) return;
    std::unique_ptr<TDON_Value> reply = Request(*this, "GET", URL() + vWhat, {});
    const TDON_Value* count = reply ? reply->ByPath({"result", "count"}) : nullptr;
    const TDON_Value* items = reply ? reply->ByPath({"result", "items"}) : nullptr;
    if (count == nullptr || items == nullptr || count->ToString() == "0" || count->ToString().empty()) return;
    vProc(*items);
}

void TvqFilerClient::StatusesDelegate(const TItemsProc& vProc) const {
    Delegate("statuses", vProc);
}

void TvqFilerClient::LogsDelegate(const TItemsProc& vProc) const {
    Delegate("logs", vProc);
}
