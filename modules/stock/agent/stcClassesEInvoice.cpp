// E-invoice records of bills: the EInvoices rows, the agent parameters, the
// firm-wide options and the driver registry.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesEInvoice.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/params/pmpClassesValues.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <charconv>
#include <map>

// --- the record ---------------------------------------------------------------------------------

const vqeElements::TRecordTable<TEInvoicesRec>& TEInvoicesRec::Table() {
    using R = TEInvoicesRec;
// Each entry pairs the column's quoted name with the member that holds it; Type and Kind are
// ignored here. The column list is the one that declares the fields in the header, so a column
// added there reaches the table without a change here.
#define STC_EINVOICE_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
    // Built on the first call and shared by all later ones, so the reference handed out stays
    // valid until the program ends.
    static const vqeElements::TRecordTable<R> table{
        "EInvoices", R::IsKeyed, {STC_EINVOICES_COLUMNS(STC_EINVOICE_TABLE_COLUMN)}};
#undef STC_EINVOICE_TABLE_COLUMN
    return table;
}

// The names must match the columns of the table. They are the same three that NewEInvoice and
// UpdateEInvoiceStatus bind with WriteAsForeign instead of as plain numbers.
const std::vector<std::string>& TEInvoicesRec::References() {
    static const std::vector<std::string> names{"EinvRefID", "EinvRefMuniment", "EinvRefElement"};
    return names;
}

namespace {

// Section and name, together with RegData 0, form the key of the options row. Create and Save both
// bind these constants; a changed value would leave the options stored so far unread.
constexpr const char* cEinvRegistrySection = "System";
constexpr const char* cEinvRegistryName = "EInvoiceOptions";

// The driver classes by GUID.
std::map<std::string, TstcEInvoiceClass>& EInvoiceDrivers() {
    // Local to the function, so the map is constructed on first use even when a driver registers
    // during the static initialisation of another unit. No lock guards it.
    static std::map<std::string, TstcEInvoiceClass> drivers;
    return drivers;
}

// Reads vText as a whole number. Use vValue only when the result is true: for "12abc" the integer
// parse has already stored 12 there before the text is refused.
bool EinvTextAsInt64(const std::string& vText, Int64& vValue) {
    const std::string text = rtl::Trim(vText);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), vValue);
    // The parse must end at the end of the text. "1700000000" is done here, while "12.0" stops at
    // the point and goes on to the attempt below.
    if (error == std::errc() && end == text.data() + text.size()) return true;
    // A number written with a fraction ("1.7e9", "12.0").
    try {
        // The fraction is cut off, not rounded: "12.9" gives 12 and "1.7e9" gives 1700000000. The
        // count of characters used refuses trailing text, so "12x" with 2 of 3 used is no number.
        size_t used = 0;
        const double number = std::stod(text, &used);
        if (used != text.size()) return false;
        vValue = static_cast<Int64>(number);
        return true;
    } catch (const std::exception&) {
        // std::stod throws both for a text that is no number and for one out of a double's range;
        // either way the caller just gets false.
        return false;
    }
}

// Only "true" in any letter case and "1" count as true. Any other text, "yes" and the empty one
// included, reads as false and raises nothing.
bool EinvTextAsBoolean(const std::string& vText) {
    const std::string text = rtl::Trim(vText);
    return rtl::SameText(text, "true") || text == "1";
}

// The parsed JSON value of a text that starts with "[" or "{"; nullptr for
// any other text and for one that does not parse.
std::unique_ptr<TDON_Value> EinvJsonValueOf(const std::string& vText) {
    const std::string text = rtl::Trim(vText);
    // The first character decides before the parser is called, so a plain list such as "5,7" never
    // reaches it and stays a string for AsJson.
    if (text.empty() || (text.front() != '[' && text.front() != '{')) return nullptr;
    try {
        return kvDON::JsonParseValueString(text, {});
    } catch (const std::exception&) {
        // A broken text such as "[1," is no error: AsJson then writes it as a plain string, so
        // what was entered is kept.
        return nullptr;
    }
}

} // namespace

// --- the options --------------------------------------------------------------------------------

TEinvOptions TEinvOptions::Create(const std::string& vText) {
    // Starts from a cleared record and overwrites only what the text holds. Keys are matched
    // without regard to letter case, unknown keys are passed over, and of two equal keys the later
    // one wins.
    TEinvOptions options;
    TManagedParams members(vText);
    if (members.Count() == 0) return options;
    for (const TManagedParam& pair : members.Pairs()) {
        const std::string value = pair.Value;
        if (rtl::SameText(pair.Key, "StartDate")) {
            Int64 seconds = 0;
            // Stored as seconds since 1 January 1970, so 86400 becomes 2 January 1970. A value
            // that is no number leaves the date cleared.
            if (EinvTextAsInt64(value, seconds)) options.StartDate = rtl::UnixToDateTime(seconds);
        } else if (rtl::SameText(pair.Key, "RoundTax")) {
            options.RoundTax = EinvTextAsBoolean(value);
        } else if (rtl::SameText(pair.Key, "UseSbaDescriptor")) {
            options.UseSbaDescriptor = EinvTextAsBoolean(value);
        } else if (rtl::SameText(pair.Key, "BilDscAccount")) {
            Int64 account = 0;
            if (EinvTextAsInt64(value, account)) options.BilDscAccount = static_cast<Integer>(account);
        } else if (rtl::SameText(pair.Key, "Muniments")) {
            // Taken as text first, which is right for a plain string. An array or object is
            // replaced below by its compact JSON, the form AsJson can turn back into a value, so
            // that Create and AsJson round-trip.
            options.Muniments = value;
        }
    }
    // A list of kinds kept as a JSON array or object reads as its JSON text.
    if (std::unique_ptr<TDON_Object> json = vqeSessions::JsonObjectOf(vText))
        if (const TDON_Value* kinds = json->FindItem("Muniments");
            kinds != nullptr && (kinds->DONKind() == TDON_Value::dkArray || kinds->DONKind() == TDON_Value::dkObject))
            options.Muniments = kvDON::JsonSaveString(kinds, {sroCompact});
    return options;
}

// Reads the registry row and hands its text to the other Create. Without a row the text stays
// empty and the options come back cleared, so a database that never saved any needs no special
// case.
TEinvOptions TEinvOptions::Create(TkvcSQLTransaction& vTR) {
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand(prmSQL::ForSelect("Registry", {"RegValue"}, {"RegGuid", "RegData", "RegName"}).str());
    kvFields::WriteAsString(command->Param("RegGuid"), cEinvRegistrySection);
    kvFields::WriteAsInt64(command->Param("RegData"), 0);
    kvFields::WriteAsString(command->Param("RegName"), cEinvRegistryName);
    std::string text;
    if (command->Execute(true) && !command->Done()) text = kvFields::ReadAsString(command->Fields()->Items(0));
    return Create(text);
}

// The inverse of Create for a text: each member name here must match one that Create looks for, or
// the option is lost on the next read.
std::string TEinvOptions::AsJson() const {
    TDON_Object json(nullptr);
    json.SetPair("StartDate", rtl::DateTimeToUnix(StartDate));
    json.SetPair("RoundTax", RoundTax);
    json.SetPair("UseSbaDescriptor", UseSbaDescriptor);
    json.SetPair("BilDscAccount", BilDscAccount);
    // A text "[3,5]" is embedded as a real array, where writing it as a string would store it
    // quoted; "3,5" does not parse and goes out as a string.
    if (std::unique_ptr<TDON_Value> value = EinvJsonValueOf(Muniments))
        json.SetPair("Muniments", std::move(value));
    else
        json.SetPair("Muniments", Muniments);
    return kvDON::JsonSaveString(&json, {sroCompact});
}

// Writes on the caller's transaction and therefore lasts only if that commits. Other TEinvOptions
// records are not told; they see the new values when Hit next reads the row.
void TEinvOptions::Save(TkvcSQLTransaction& vTR) const {
    // One value per key: a second save replaces the first.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        prmSQL::ForUpsert("Registry", {"RegGuid", "RegData", "RegName", "RegValue"}, {"RegGuid", "RegData", "RegName"})
            .str());
    kvFields::WriteAsString(command->Param("RegGuid"), cEinvRegistrySection);
    kvFields::WriteAsInt64(command->Param("RegData"), 0);
    kvFields::WriteAsString(command->Param("RegName"), cEinvRegistryName);
    kvFields::WriteAsString(command->Param("RegValue"), AsJson());
    (void)command->Execute(false);
}

void TEinvOptions::Hit(TkvcSQLTransaction& vTR) {
    Hit(vTR, pmpClasses::GetTickCount64());
}

void TEinvOptions::Hit(TkvcSQLTransaction& vTR, uint64_t vNow) {
    // FRead, not a tick of 0, marks a record that was never read. A first call at tick 5000 would
    // otherwise see a difference of only 5000, not above RefreshMS, and work on cleared options.
    if (!FRead || vNow - FTick > RefreshMS) {
        *this = Create(vTR);
        // Must follow the assignment above, which copies a new record over this one, private
        // fields included, and so sets FRead back to false.
        FRead = true;
    }
    FTick = vNow;
}

// --- the agent's e-invoice operations -----------------------------------------------------------

Int64 TstcAgent::NewEInvoice(const std::string& vAgent, const std::string& vCode, const std::string& vBranch,
                             Int64 vRefID, Integer vRefMun, TDateTime vRefDate) {
    // Inserts only the agent, code, branch and reference columns. The tax, hash, invoice and
    // status columns are written later by UpdateEInvoiceStatus, which finds the row by the id
    // returned here.
    std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(
        prmSQL::ForInsert("EInvoices",
                          {"EinvAgent", "EinvCode", "EinvBranch", "EinvRefID", "EinvRefMuniment", "EinvRefDate"},
                          {"EinvID"})
            .str());
    kvFields::WriteAsString(command->Param("EinvAgent"), vAgent);
    kvFields::WriteAsString(command->Param("EinvCode"), vCode);
    kvFields::WriteAsString(command->Param("EinvBranch"), vBranch);
    kvFields::WriteAsForeign(command->Param("EinvRefID"), vRefID);
    kvFields::WriteAsForeign(command->Param("EinvRefMuniment"), vRefMun);
    kvFields::WriteAsDateTime(command->Param("EinvRefDate"), vRefDate);
    // An insert that gives no id back raises, so a caller never carries on with an id of 0.
    if (!command->Execute(true) || command->Done())
        throw EprmException("Cannot add the e-invoice row: the database returned no id");
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

// Replaces all listed columns from vRec at once, so vRec has to be a fully loaded record: a field
// left empty overwrites what is stored. The columns NewEInvoice wrote are not touched, apart from
// those in this list.
Int64 TstcAgent::UpdateEInvoiceStatus(const TEInvoicesRec& vRec) {
    std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(
        prmSQL::ForUpdate("EInvoices",
                          {"EinvTaxNumber", "EinvRefNumbers", "EinvRefElement", "EinvRefTax", "EinvRefTotal", "EinvPIH",
                           "EinvHash", "EinvBarcode", "EinvIsStandard", "EinvInvoice", "EinvClearedInvoice",
                           "EinvStatus", "EinvValidate", "EinvReported"},
                          {"EinvID"}, {"EinvID"})
            .str());
    // EinvID is the condition of the update and is never changed by it.
    kvFields::WriteAsInt64(command->Param("EinvID"), vRec.ID);
    kvFields::WriteAsString(command->Param("EinvTaxNumber"), vRec.TaxNumber);
    kvFields::WriteAsString(command->Param("EinvRefNumbers"), vRec.RefNumbers);
    kvFields::WriteAsForeign(command->Param("EinvRefElement"), vRec.RefElement);
    kvFields::WriteAsCurrency(command->Param("EinvRefTax"), vRec.RefTax);
    kvFields::WriteAsCurrency(command->Param("EinvRefTotal"), vRec.RefTotal);
    kvFields::WriteAsString(command->Param("EinvPIH"), vRec.PIH);
    kvFields::WriteAsString(command->Param("EinvHash"), vRec.Hash);
    kvFields::WriteAsString(command->Param("EinvBarcode"), vRec.Barcode);
    kvFields::WriteAsBoolean(command->Param("EinvIsStandard"), vRec.IsStandard);
    kvFields::WriteAsString(command->Param("EinvInvoice"), vRec.Invoice);
    kvFields::WriteAsString(command->Param("EinvClearedInvoice"), vRec.ClearedInvoice);
    kvFields::WriteAsString(command->Param("EinvStatus"), vRec.Status);
    kvFields::WriteAsBoolean(command->Param("EinvValidate"), vRec.Validate);
    kvFields::WriteAsBoolean(command->Param("EinvReported"), vRec.Reported);
    // No row with this id gives 0 instead of an exception, so the caller has to test the result.
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

// True as soon as one kind in the view has an agent's UUID. The result is not kept; each call runs
// the query.
bool TstcAgent::UseEInvoice() {
    std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(
        "select 1 from \"viewEnvgMuniments\" where \"EnvgUUID\" is not null limit 1");
    return command->Execute(true) && !command->Done();
}

void TstcAgent::UpdateMunEInvoices() {
    TvqeSession* session = Session();
    // Without a session there are no kinds to fill and without a transaction nothing to read from,
    // so the call does nothing in either case.
    if (session == nullptr || GetTransaction() == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(
        "select \"EnvgMuniment\", \"EnvgUUID\", \"EnvgGuid\" from \"viewEnvgMuniments\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const TkvcFields* fields = command->Fields();
        const Integer kind = kvFields::ReadAsInteger(fields->Items(0));
        const std::string uuid = kvFields::ReadAsString(fields->Items(1));
        const std::string guid = kvFields::ReadAsString(fields->Items(2));
        // Both ids are needed. A kind lacking one is skipped, and its options keep the values they
        // had.
        if (uuid.empty() || guid.empty()) continue;
        TCustomMunimentItem* item = session->Muniments().Find(kind);
        // The view may name a kind this session does not hold; it is passed over and the loop goes
        // on.
        if (item == nullptr) continue;
        item->Options()->SetAsString("EnvgUUID", uuid);
        item->Options()->SetAsString("EnvgGuid", guid);
    }
}

TManagedParams TstcAgent::LoadEInvoiceParams(const std::string& vUID) {
    TManagedParams params;
    // "0" stands for no agent just as the empty text does; both give empty parameters without a
    // query.
    if (vUID.empty() || vUID == "0") return params;
    std::unique_ptr<TkvcSQLCommand> command =
        SessionTransaction().CreateCommand(prmSQL::ForSelect("EinvAgents", {"EnvgParams"}, {"EnvgUUID"}).str());
    kvFields::WriteAsString(command->Param("EnvgUUID"), vUID);
    std::string stored;
    if (command->Execute(true) && !command->Done()) stored = kvFields::ReadAsString(command->Fields()->Items(0));
    // Accepts enciphered rows and older plain JSON alike. An agent that is not found takes the
    // same way with an empty text.
    params.SetAsJson(stcClasses::EInvoiceParamsText(stored));
    return params;
}

// The counterpart of LoadEInvoiceParams. It only updates: for an agent without a row nothing is
// stored and nothing is reported.
void TstcAgent::SaveEInvoiceParams(const std::string& vUID, const TManagedParams& vParams) {
    if (vUID.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(
        prmSQL::ForUpdate("EinvAgents", {"EnvgParams"}, {"EnvgUUID"}, {"EnvgUUID"}).str());
    // Always goes through the cipher, so an older row in plain JSON becomes enciphered the first
    // time its parameters are saved.
    kvFields::WriteAsString(command->Param("EnvgParams"), stcClasses::EInvoiceParamsStored(vParams.GetAsJson()));
    kvFields::WriteAsString(command->Param("EnvgUUID"), vUID);
    (void)command->Execute(true);
}

void TstcAgent::RunIRN(const std::string& vIRN) {
    TvqeSession* session = Session();
    if (vIRN.empty() || session == nullptr) return;
    Int64 refID = 0;
    Integer refMun = 0;
    {
        // The block destroys the command before RunMuniment is called, so this query is no longer
        // open while the document is being opened.
        std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(
            "select \"EinvRefID\", \"EinvRefMuniment\" from \"EInvoices\" where \"EinvNumber\" = ?Number limit 1");
        kvFields::WriteAsString(command->Param("Number"), vIRN);
        // An unknown number opens nothing and raises nothing.
        if (!command->Execute(true) || command->Done()) return;
        refID = kvFields::ReadAsInt64(command->Fields()->Items(0));
        refMun = kvFields::ReadAsInteger(command->Fields()->Items(1));
    }
    session->RunMuniment(refMun, refID);
}

// Gives the firm's name and tax number from the program options. The id is not used, so the result
// is the same for every document.
std::unique_ptr<TDON_Object> TstcAgent::MakeEInvoiseData(const std::string& /*vID*/) {
    auto data = std::make_unique<TDON_Object>(nullptr);
    TprmOptionManager* options = prmEngines::OptionManager();
    // A missing option manager or option reads as an empty text, so both members are present in
    // the object in any case.
    const auto text = [&](const char* Name) {
        TprmCustomOption* option = options != nullptr ? options->GetOption(Name) : nullptr;
        return option != nullptr ? option->AsString() : std::string();
    };
    data->SetPair("CompanyName", text("aoptCompanyName"));
    data->SetPair("CompanyTaxNumber", text("aoptCompanyTaxNumber"));
    return data;
}

// --- the drivers and the stored parameters ------------------------------------------------------

namespace stcClasses {

// Replacing a class assigns into the existing map entry. A pointer obtained earlier from
// stcEInvoiceAgent therefore stays valid and shows the new class.
void RegisterEInvoiceDriver(TstcEInvoiceClass vClass) {
    const std::string guid = vClass.Guid;
    EInvoiceDrivers()[guid] = std::move(vClass);
}

void UnregisterEInvoiceDriver(const std::string& vGuid) {
    // Ends the life of the entry, so no pointer from stcEInvoiceAgent for this GUID may be used
    // afterwards. An unknown GUID is ignored.
    EInvoiceDrivers().erase(vGuid);
}

const TstcEInvoiceClass* stcEInvoiceAgent(const std::string& vGuid) {
    if (vGuid.empty()) return nullptr;
    // The GUID is compared character by character, letter case and braces included, so it must be
    // written exactly as it was registered.
    const auto found = EInvoiceDrivers().find(vGuid);
    // Points into the map. Other registrations do not move the entry, so the pointer holds until
    // this GUID is unregistered.
    return found != EInvoiceDrivers().end() ? &found->second : nullptr;
}

std::unique_ptr<TstcEInvoice> stcCreateEInvoice(const std::string& vGuid, const std::string& vUUID) {
    const TstcEInvoiceClass* driver = stcEInvoiceAgent(vGuid);
    // A class registered without a maker counts as no driver; calling its empty function would
    // throw.
    if (driver == nullptr || !driver->Make) return nullptr;
    return driver->Make(vUUID);
}

std::string EInvoiceParamsStored(const std::string& vJson) {
    return vJson.empty() ? std::string() : prmClasses::prmTextEncrypt(vJson);
}

std::string EInvoiceParamsText(const std::string& vStored) {
    const std::string text = rtl::Trim(vStored);
    // The first character alone tells plain JSON from cipher text. This holds only as long as the
    // cipher's output never begins with a brace.
    if (text.empty() || text.front() == '{') return text;
    return prmClasses::prmTextDecrypt(text);
}

} // namespace stcClasses
