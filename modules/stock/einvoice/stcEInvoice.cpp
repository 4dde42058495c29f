// The e-invoice agent base: the serialised creation of one bill's e-invoice,
// the address checks, the compliance entry and the sending of one document.

#include "modules/stock/einvoice/stcEInvoice.h"
#include "modules/stock/einvoice/stcEInvoicePortal.h"

#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqe.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsFiles.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pair names neither bill nor kind, so creations of different bills also exclude each other.
// Taking and releasing the lock must use the same two numbers.
constexpr Integer seiLockClass = -99;
constexpr Integer seiLockID = -1;

// One row of an address check: the key, the length it must have (0: any)
// and its two message ids.
struct TEinvAddressRule {
    // Looked up as a parameter name for the supplier and as a descriptor code for the customer.
    const char* Key;
    size_t Length;
    const char* EmptyID;
    // This pointer, not Length, switches the length check on: a rule with a length but no ErrorID
    // would be tested for emptiness only.
    const char* ErrorID;
};

constexpr TEinvAddressRule cSupplierRules[] = {
    {"CommercialNumber", 0, "stocks->msgSuppEmptyCommercialNumber", nullptr},
    {"TaxNumber", 0, "stocks->msgSuppEmptyTaxNumber", nullptr},
    {"CompanyName", 0, "stocks->msgSuppEmptyCompanyName", nullptr},
    {"Street", 0, "stocks->msgSuppEmptyStreet", nullptr},
    {"BuildingNumber", 4, "stocks->msgSuppEmptyBuildingNumber", "stocks->msgSuppErrorBuildingNumber"},
    {"PlotIdentification", 4, "stocks->msgSuppEmptyPlotIdentification", "stocks->msgSuppErrorPlotIdentification"},
    {"CitySubdivision", 0, "stocks->msgSuppEmptyCitySubdivision", nullptr},
    {"City", 0, "stocks->msgSuppEmptyCity", nullptr},
    {"PostalZone", 5, "stocks->msgSuppEmptyPostalZone", "stocks->msgSuppErrorPostalZone"},
    {"CountrySubentity", 0, "stocks->msgSuppEmptyCountrySubentity", nullptr},
};

// Has no tax number row because CheckCustomer tests that value first and skips these rules when it
// is blank.
constexpr TEinvAddressRule cCustomerRules[] = {
    {"Street", 0, "stocks->msgCustEmptyStreet", nullptr},
    {"BuildingNumber", 4, "stocks->msgCustEmptyBuildingNumber", "stocks->msgCustErrorBuildingNumber"},
    {"PlotIdentification", 4, "stocks->msgCustEmptyPlotIdentification", "stocks->msgCustErrorPlotIdentification"},
    {"CitySubdivision", 0, "stocks->msgCustEmptyCitySubdivision", nullptr},
    {"City", 0, "stocks->msgCustEmptyCity", nullptr},
    {"PostalZone", 5, "stocks->msgCustEmptyPostalZone", "stocks->msgCustErrorPostalZone"},
    {"CountrySubentity", 0, "stocks->msgCustEmptyCountrySubentity", nullptr},
};

// The rule's messages for one value: empty, or of the wrong length (counted
// in UTF-16 units, as the lengths are given).
void EinvCheckValue(const TEinvAddressRule& vRule, const std::string& vValue) {
    // Blanks alone count as empty, and outer blanks do not count towards the length: " 1234 "
    // passes a rule of 4.
    const std::string value = rtl::Trim(vValue);
    (void)TprmValidateItem::Create(value.empty(), prmLangs::_(vRule.EmptyID), vkError);
    // An empty value gets only its "empty" message, not a second one about length. For a rule of
    // 4, "123" is not empty but has length 3, so the length condition is true.
    if (vRule.ErrorID != nullptr && !value.empty())
        (void)TprmValidateItem::Create(static_cast<size_t>(rtl::Utf16Length(value)) != vRule.Length,
                                       prmLangs::_(vRule.ErrorID), vkError);
}

// Ends the call however it ends: the time taken is logged, the lock let go.
struct TEinvLockScope {
    TkvcSQLTransaction& Transaction;
    Int64 BilID;
    // A reference to the agent's own FTransaction, so that the destructor clears the member and
    // not a copy.
    TkvcSQLTransaction*& Current;
    ~TEinvLockScope() {
        // A destructor is noexcept by default, so an exception leaving it would end the program; a
        // failed release is logged instead.
        try {
            (void)prmClasses::LogEndTick("CreateEInvoice[%d]", {BilID});
            (void)prmPostgre::pgAdvisoryUnlock(Transaction, seiLockClass, seiLockID);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string("Cannot release the e-invoice lock: ") + E.what());
        }
        // Stands outside the try so that it also runs after a failed release. From then on
        // Transaction() falls back to the session's transaction.
        Current = nullptr;
    }
};

} // namespace

TstcEInvoiceAgent::TstcEInvoiceAgent(std::string AUUID) : TstcEInvoice(std::move(AUUID)) {}

void TstcEInvoiceAgent::DoCreated() {
    // When either is missing the parameters stay as constructed, and LoadParams has to be called
    // later to fill them.
    if (vqeSession() != nullptr && stcClasses::stcAgent() != nullptr) LoadParams();
}

TvqeSession& TstcEInvoiceAgent::Session() const {
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw EprmException("Cannot create the e-invoice: no session is open");
    return *session;
}

// Lets helpers such as LookupEInvoiceBill work on the transaction given to CreateEInvoice without
// passing it along. Outside such a call it needs the stock agent and throws without it.
TkvcSQLTransaction& TstcEInvoiceAgent::Transaction() const {
    if (FTransaction != nullptr) return *FTransaction;
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw EprmException("Cannot create the e-invoice: the stock agent is not open");
    return agent->SessionTransaction();
}

TstcBaseBillMuniment* TstcEInvoiceAgent::MunItem() const {
    TstcAgent* agent = stcClasses::stcAgent();
    return agent != nullptr ? agent->FindBilMuniment(MunID) : nullptr;
}

void TstcEInvoiceAgent::LoadParams() {
    // Replaces the whole parameter set, so changes not yet stored with SaveParams are lost.
    // Without a stock agent, loading and saving both do nothing and report nothing.
    if (TstcAgent* agent = stcClasses::stcAgent()) Params() = agent->LoadEInvoiceParams(UUID());
}

void TstcEInvoiceAgent::SaveParams() {
    if (TstcAgent* agent = stcClasses::stcAgent()) agent->SaveEInvoiceParams(UUID(), Params());
}

std::string TstcEInvoiceAgent::Title() const {
    return prmLangs::_("msg" + Guid());
}

bool TstcEInvoiceAgent::CreateEInvoice(Int64 vBilID) {
    return CreateEInvoice(Transaction(), vBilID);
}

// Takes the lock, fetches the bill's JSON text, parses it and hands the object to the driver's
// hook. A busy lock, a blank document or text that is not JSON returns false; JSON of another
// shape, a failing query or an exception of the hook is thrown to the caller.
bool TstcEInvoiceAgent::CreateEInvoice(TkvcSQLTransaction& vTransaction, Int64 vBilID) {
    bool result = false;
    // Returns before the scope below exists, so a lock this call did not obtain is not released by
    // it.
    if (!prmPostgre::pgTryAdvisoryLock(vTransaction, seiLockClass, seiLockID)) {
        (void)prmClasses::LogErr("Lock Failed Bill[%d - %d]", {MunID, vBilID});
        return false;
    }
    prmClasses::LogBeginTick();
    FTransaction = &vTransaction;
    // Declared ahead of the remaining work so that each later return or exception releases the
    // lock. Being destroyed in reverse order, the gateway scope below ends before the lock is let
    // go.
    const TEinvLockScope scope{vTransaction, vBilID, FTransaction};
    const std::string document = LookupEInvoiceBill(vBilID);
    if (rtl::Trim(document).empty()) {
        (void)prmClasses::LogErr("Invalid Bill[%d - %d]", {MunID, vBilID});
        return false;
    }
    std::unique_ptr<TDON_Value> parsed;
    try {
        parsed = kvDON::JsonParseValueString(document, {});
    } catch (const Exception&) {
        return false; // not JSON
    }
    if (parsed == nullptr) return false;
    const auto* data = dynamic_cast<const TDON_Object*>(parsed.get());
    // Reached by valid JSON that is not an object, such as [1, 2].
    if (data == nullptr) throw EInvalidCast("Invalid class typecast");
    const stcEInvoicePortal::TGatewayScope gateway(Params());
    // The result starts as false, so a hook that leaves it untouched reports failure.
    DoCreateEInvoice(*data, result);
    return result;
}

std::string TstcEInvoiceAgent::LookupEInvoiceBill(Int64 vBilID) {
    TstcBaseBillMuniment* kind = MunItem();
    if (kind == nullptr) return {};
    // The name is joined into the SQL text because a function name cannot be a bound parameter.
    // With kind 3, bill 120 and the function fnBilEInvoice, the query is "select * from
    // fnBilEInvoice(3, 120)".
    const std::string function = kind->EInvoiceFunction();
    // The function's name comes from the kind's class, never from data.
    for (const char c : function)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            throw EprmException("Cannot read the e-invoice document: \"" + function + "\" is no function name");
    std::unique_ptr<TkvcSQLCommand> command = Transaction().CreateCommand(
        "select * from " + function + "(" + std::to_string(MunID) + ", " + std::to_string(vBilID) + ")");
    if (!command->Execute(true) || command->Done()) return {};
    // Only the first column of the first row is used.
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// The first matching key decides, even when its value field is missing: the answer is then "" and
// later elements are not looked at. With "EmdDscCode" of "City" and "EmdText" of "Jeddah", the
// code "city" gives "Jeddah".
std::string TstcEInvoiceAgent::LookupDescriptor(const TDON_Array* vArray, const std::string& vCode,
                                                const std::string& vKeyField, const std::string& vValueField) {
    if (vArray == nullptr) return {};
    for (const TDON_Value* element : *vArray) {
        const TDON_Value* key = TDON_Value::Values(element, vKeyField);
        if (key == nullptr || !rtl::SameText(key->ToString(), vCode)) continue;
        const TDON_Value* value = TDON_Value::Values(element, vValueField);
        return value != nullptr ? value->ToString() : std::string();
    }
    return {};
}

bool TstcEInvoiceAgent::CheckSupplier() {
    for (const TEinvAddressRule& rule : cSupplierRules) {
        const PDataString value = Params().Find(rule.Key);
        EinvCheckValue(rule, value.AsString());
    }
    // Called once after the loop, so that all the rules have been tried before the messages are
    // shown.
    return prmEngines::Validator()->Validate();
}

bool TstcEInvoiceAgent::CheckCustomer(const TDON_Array* vDescriptors) {
    // Both early returns answer true without calling the validator, as there is no address to
    // judge.
    if (vDescriptors == nullptr) return true;
    // A buyer without a tax number is a consumer: a simplified invoice.
    if (rtl::Trim(LookupDescriptor(vDescriptors, "TaxNumber", "EmdDscCode", "EmdText")).empty()) return true;
    for (const TEinvAddressRule& rule : cCustomerRules)
        EinvCheckValue(rule, LookupDescriptor(vDescriptors, rule.Key, "EmdDscCode", "EmdText"));
    return prmEngines::Validator()->Validate();
}

bool TstcEInvoiceAgent::CreateComplianceInvoices() {
    // Checked before the status is shown or the hook is called, so a refused run has nothing to
    // undo.
    if (vqe::ZatcaIsProduction(Transaction(), UUID())) {
        (void)prmClasses::LogErr(std::string("ZatcaIsProduction"));
        return false;
    }
    bool done = false;
    prmEngines::ShowStatus(std::string("Create Compliance Invoices"));
    // Hides the status on return and on an exception alike; the gateway scope, declared later,
    // ends first.
    struct THide {
        ~THide() { prmEngines::HideStatus(); }
    } hide;
    const stcEInvoicePortal::TGatewayScope gateway(Params());
    DoComplianceInvoices(done);
    return done;
}

void TstcEInvoiceAgent::Reporting(const TDON_Object& vData, bool vCheck, const TReplyProc& vProc) {
    std::unique_ptr<TDON_Value> reply;
    try {
        // The gateway scope covers just the hook and has ended by the time vProc runs.
        const stcEInvoicePortal::TGatewayScope gateway(Params());
        DoReporting(vData, reply, vCheck);
    } catch (const std::exception& E) {
        auto error = std::make_unique<TDON_Object>(nullptr);
        error->SetPair("error", std::string(E.what()));
        reply = std::move(error);
    }
    // Called outside the try, so an exception thrown by vProc reaches the caller and is not turned
    // into an error reply.
    if (reply != nullptr && vProc) vProc(*reply);
}

std::string TstcEInvoiceAgent::EinvWorkPath() {
    std::string folder = prmUtils::GetVQRoamingFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "einvoices/";
    std::error_code error;
    // A folder that already exists is no error here. The error_code form keeps the library from
    // throwing its own exception type, so that callers get an EprmException naming the folder.
    std::filesystem::create_directories(folder, error);
    if (error) throw EprmException("Cannot create folder \"" + folder + "\": " + error.message());
    return folder;
}

namespace stcEInvoice {

std::function<void(Int64 EinvID)>& ViewEInvoiceInfo() {
    // A function-local static is constructed at first use, so the hook can be set from any other
    // unit's start-up code. The returned reference lets the same slot be both assigned and called.
    static std::function<void(Int64 EinvID)> hook;
    return hook;
}

std::function<bool(const std::string& UUID)>& EditZatcaOptions() {
    static std::function<bool(const std::string& UUID)> hook;
    return hook;
}

// Works byte by byte, so a two-byte UTF-8 letter becomes two dashes: "INV/7é" gives "INV-7--". A
// dot is replaced too, so an extension has to be added afterwards. Different texts can give the
// same name, as "a/b" and "a-b" do.
std::string SafeFileName(const std::string& vText) {
    std::string name;
    for (const char c : vText)
        name += (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) || c == '-'
                    ? c
                    : '-';
    return name.empty() ? std::string("x") : name;
}

void WriteWorkFile(const std::string& vFolder, const std::string& vName, const std::string& vText) {
    // The two parts are joined as they are, so vFolder must end with "/", as the result of
    // EinvWorkPath does.
    const std::string target = vFolder + vName;
    // Lies in the target's folder because rename replaces a file in one step only within a single
    // file system.
    std::string temporary = vFolder + ".einv-XXXXXX";
    // mkstemp writes the chosen name over the X characters, which is why the string is not const
    // and why the later steps use it again.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw EprmException(rtl::CannotText("create file", temporary, errno));
    bool moved = false;
    struct TRemove {
        const std::string& Path;
        const bool& Moved;
        ~TRemove() {
            // Reads the flag through a reference when the function ends, so every failure after
            // this point removes the temporary file.
            if (!Moved) ::unlink(Path.c_str());
        }
    } remove{temporary, moved};
    size_t written = 0;
    // One write may take fewer bytes than asked: if 6 of 10 are taken, the next round starts at
    // offset 6 and asks for 4.
    while (written < vText.size()) {
        const ssize_t count = ::write(fd, vText.data() + written, vText.size() - written);
        if (count <= 0) break;
        written += static_cast<size_t>(count);
    }
    const int writeError = errno;
    // The data is flushed to disk before the rename, so that the final name is not given to
    // contents still waiting to be written.
    const bool whole = written == vText.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!whole) throw EprmException(rtl::CannotText("write file", temporary, writeError));
    ::chmod(temporary.c_str(), 0644);
    // mkstemp creates the file readable by its owner only; the mode is widened just before this,
    // so the file has its final rights when it appears under the target name.
    if (::rename(temporary.c_str(), target.c_str()) != 0) throw EprmException(rtl::CannotText("write file", target, errno));
    // Set only once the rename has succeeded, when the temporary name is gone and there is nothing
    // left to remove.
    moved = true;
}

} // namespace stcEInvoice
