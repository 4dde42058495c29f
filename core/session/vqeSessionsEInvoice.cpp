// Part of the unit vqeSessions: the e-invoice agents' portal credentials.
//
// The compliance and production credentials of an agent (tokens, secrets,
// keys) are JSON objects kept enciphered by the text cipher in
// "EinvAgents"."EnvgCompliance" and "EnvgProduction". They are deciphered
// only to be handed to a procedure or to the portal, and never logged; the
// portal's one-time password is passed on and kept nowhere. The agent's
// parameters ("EnvgParams", a JSON object with the "csr...." names of the
// certificate request) are kept enciphered by the same cipher; an older row
// that holds them in plain JSON still reads.

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/protocols/prmEInvoices.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/net/kvBase64.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlUnicode.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

// The JSON text of the stored parameters: plain JSON (an older row) as it
// is, else deciphered.
std::string AgentParamsText(const std::string& vStored) {
    const std::string text = rtl::Trim(vStored);
    if (text.empty() || text.front() == '{') return text;
    return prmClasses::prmTextDecrypt(text);
}

struct TAgentRow {
    bool Found = false;
    std::string Params;     // deciphered
    std::string Compliance; // enciphered
    std::string Production; // enciphered
};

TAgentRow ReadAgent(TvqeSession& vSession, const std::string& vUUID) {
    TAgentRow row;
    vSession.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"EnvgParams\", \"EnvgCompliance\", \"EnvgProduction\" from \"EinvAgents\" "
                           "where \"EnvgUUID\" = ?UUID");
        kvFields::WriteAsString(Command.Param("UUID"), vUUID);
        if (Command.Execute(true) && !Command.Done()) {
            row.Found = true;
            row.Params = AgentParamsText(kvFields::ReadAsString(Command.Fields()->Items(0)));
            row.Compliance = kvFields::ReadAsString(Command.Fields()->Items(1));
            row.Production = kvFields::ReadAsString(Command.Fields()->Items(2));
        }
    });
    return row;
}

// The deciphered credentials; nullptr for none. A text that does not
// decipher (another key, changed) raises the cipher's exception.
std::unique_ptr<TDON_Object> Decipher(const std::string& vStored) {
    if (vStored.empty()) return nullptr;
    return vqeSessions::JsonObjectOf(prmClasses::prmTextDecrypt(vStored));
}

std::string Text(const TDON_Object& vObject, std::string_view vName) {
    const TDON_Value* value = vObject.FindItem(vName);
    return value != nullptr ? value->ToString() : std::string();
}

void StoreCredentials(TvqeSession& vSession, const std::string& vUUID, const char* vColumn,
                      const TDON_Object& vCredentials) {
    const std::string stored = prmClasses::prmTextEncrypt(kvDON::JsonSaveString(&vCredentials, {}));
    vSession.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(std::string("update \"EinvAgents\" set \"") + vColumn +
                           "\" = ?Value where \"EnvgUUID\" = ?UUID");
        kvFields::WriteAsString(Command.Param("Value"), stored);
        kvFields::WriteAsString(Command.Param("UUID"), vUUID);
        (void)Command.Execute(false);
    });
}

// Frees OpenSSL objects at the end of a scope.
struct TKeyGuard {
    EVP_PKEY* Key = nullptr;
    X509_REQ* Request = nullptr;
    ~TKeyGuard() {
        if (Request != nullptr) X509_REQ_free(Request);
        if (Key != nullptr) EVP_PKEY_free(Key);
    }
};

constexpr int32_t cZatcaCurve = 714; // secp256k1

} // namespace

void TvqeSession::WithZatcaProduction(const std::string& vUUID, const TZatcaProc& vProc) {
    std::unique_ptr<TDON_Object> credentials = Decipher(ReadAgent(*this, vUUID).Production);
    if (credentials == nullptr) {
        prmClasses::LogWriteln(std::string("zatca not in production"), prmClasses::clLogDarkRed);
        return;
    }
    vProc(*credentials);
}

void TvqeSession::WithZatcaCompliance(const std::string& vUUID, const TZatcaProc& vProc) {
    std::unique_ptr<TDON_Object> credentials = Decipher(ReadAgent(*this, vUUID).Compliance);
    if (credentials != nullptr) vProc(*credentials);
}

bool TvqeSession::ZatcaCreateCompliance(const std::string& vUUID) {
    const TAgentRow agent = ReadAgent(*this, vUUID);
    if (!agent.Found) throw Exception("Agent not found");
    if (!agent.Compliance.empty()) throw Exception("certificate already exists");
    std::unique_ptr<TDON_Object> params = vqeSessions::JsonObjectOf(agent.Params);
    if (params == nullptr) params = std::make_unique<TDON_Object>(nullptr);
    const std::string portalText = Text(*params, "Portal");
    TZatcaPortal portal = 0;
    if (!portalText.empty()) (void)vqeSessions::TextAsInteger(portalText, portal);

    const std::string otp = OnZatcaOTP ? OnZatcaOTP(prmEInvoices::OPTMsg(portal)) : std::string();
    if (otp.empty()) return false;

    kvOpenSSL::InitOpenSSL();
    TKeyGuard guard;
    guard.Key = kvOpenSSL::GenerateEckey(cZatcaCurve);
    if (guard.Key == nullptr) throw Exception("Cannot make the e-invoice key");
    TAltNameEntries names;
    names.Add(GEN_DIRNAME, TDirNames{{"SN", Text(*params, "csr.serial.number")},
                                     {"UID", Text(*params, "csr.organization.identifier")},
                                     {"title", Text(*params, "csr.invoice.type")},
                                     {"registeredAddress", Text(*params, "csr.location.address")},
                                     {"businessCategory", Text(*params, "csr.industry.business.category")}});
    TReqExtensions extensions;
    extensions.Add("1.3.6.1.4.1.311.20.2", "ASN1:PRINTABLESTRING:" + prmEInvoices::TemplateName(portal));
    guard.Request = kvOpenSSL::CreateECCsr({.Cn = Text(*params, "csr.common.name"),
                                            .O = Text(*params, "csr.organization.name"),
                                            .Ou = Text(*params, "csr.organization.unit.name"),
                                            .C = Text(*params, "csr.country.name")},
                                           names, extensions, guard.Key);
    if (guard.Request == nullptr) throw Exception("Cannot make the e-invoice certificate request");
    const std::string csr = kvOpenSSL::CsrToString(guard.Request);

    std::unique_ptr<TDON_Value> answer = ZatcaApiCompliance(csr, otp, portal);
    std::unique_ptr<TDON_Object> stored =
        answer ? vqeSessions::JsonObjectOf(kvDON::JsonSaveString(answer.get(), {})) : nullptr;
    if (stored == nullptr) return false;
    stored->SetPair("PrivateKey", kvOpenSSL::KeyToString(guard.Key));
    stored->SetPair("PublicKey", kvOpenSSL::PublicKeyToString(guard.Key));
    stored->SetPair("CSR", csr);
    stored->SetPair("Portal", Integer(portal));
    StoreCredentials(*this, vUUID, "EnvgCompliance", *stored);
    return true;
}

bool TvqeSession::ZatcaCreateProduction(const std::string& vUUID, const std::string& vOTP) {
    const TAgentRow agent = ReadAgent(*this, vUUID);
    if (!agent.Found) throw Exception("Agent not found");
    if (!agent.Production.empty()) throw Exception("ZatcaIsProduction");
    std::unique_ptr<TDON_Object> compliance = Decipher(agent.Compliance);
    if (compliance == nullptr) return false;
    TZatcaPortal portal = 0;
    (void)vqeSessions::TextAsInteger(Text(*compliance, "Portal"), portal);

    std::unique_ptr<TDON_Value> answer =
        ZatcaApiProduction(Text(*compliance, "binarySecurityToken"), Text(*compliance, "secret"),
                           Text(*compliance, "CSR"), Text(*compliance, "requestID"), vOTP, portal);
    std::unique_ptr<TDON_Object> stored =
        answer ? vqeSessions::JsonObjectOf(kvDON::JsonSaveString(answer.get(), {})) : nullptr;
    if (stored == nullptr || Text(*stored, "dispositionMessage") != "ISSUED") return false;
    // The token is the Base64 of the certificate's own Base64 text.
    stored->SetPair("Certificate", kvBase64::Base64Decode(Text(*stored, "binarySecurityToken")));
    stored->SetPair("PublicKey", Text(*compliance, "PublicKey"));
    stored->SetPair("PrivateKey", Text(*compliance, "PrivateKey"));
    stored->SetPair("Portal", Integer(portal));
    StoreCredentials(*this, vUUID, "EnvgProduction", *stored);
    return true;
}

void TvqeSession::WithEInvoiceOptions(const std::function<void(const TDON_Object& Options)>& vProc) {
    std::unique_ptr<TDON_Object> options = vqeSessions::JsonObjectOf(ReadRegistry("System", 0, "EInvoiceOptions"));
    if (options == nullptr) options = std::make_unique<TDON_Object>(nullptr);
    vProc(*options);
}
