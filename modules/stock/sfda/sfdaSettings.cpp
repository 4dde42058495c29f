/*
 * Keeps the track-and-trace settings as one JSON text in a user option of user 0 and hands out
 * clients logged in as a warehouse. Load runs as construction ends, and a write to the Logins
 * property goes through SetLogins, which enciphers plain passwords; Save then renews those of the
 * older cipher form. The warehouse lookups read the same login array, and Process joins them: it
 * finds the login, deciphers its password and lends a client to the callback.
 */
#include "modules/stock/sfda/sfdaSettings.h"

#include "modules/stock/sfda/sfdaAPP.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlExceptions.h"

namespace {

constexpr std::string_view sfdaPassMember = "Pass";

// The pair of exactly that name; nullptr when none.
TDON_Pair* sfdaMember(const TJSONObject* vLogin, std::string_view vName) {
    // Accepting null here lets LoginPass(nullptr) answer with an empty password.
    if (vLogin == nullptr) return nullptr;
    for (TDON_Pair* pair : vLogin->Pairs())
        if (pair->Name() == vName) return pair;
    return nullptr;
}

// The login's "Pass" when it is a text; nullptr otherwise.
TDON_Value* sfdaPassValue(const TJSONObject* vLogin) {
    TDON_Pair* pair = sfdaMember(vLogin, sfdaPassMember);
    if (pair == nullptr || pair->Value() == nullptr || pair->Value()->DONKind() != TDON_Value::dkString) return nullptr;
    return pair->Value();
}

// The text cipher's present form: what Save leaves every password in.
bool sfdaIsCurrentCipher(std::string_view vText) {
    return vText.starts_with(prmClasses::prmEncryptHeader);
}

// The login must already have a "Pass", as the member found is used unchecked; both callers make
// sure of it through sfdaPassValue. They also copy the old text out first and leave the old value
// alone afterwards.
void sfdaSetPass(const TJSONObject* vLogin, const std::string& vStored) {
    sfdaMember(vLogin, sfdaPassMember)->SetValueObject(std::make_unique<TDON_String>(nullptr, vStored));
}

// Every login object of the array.
template <typename F> void sfdaEachLogin(const TJSONArray& vLogins, F&& vProc) {
    // Items that are no objects are passed over: for [1, {"Warehouse": 5}, null] vProc runs once.
    for (TDON_Value* item : vLogins)
        if (item != nullptr && item->DONKind() == TDON_Value::dkObject) vProc(static_cast<TJSONObject*>(item));
}

} // namespace

const TPropTable TsfdaSettings::Table{
    "TsfdaSettings",
    nullptr,
    {rtl::MakeProp("DscGLN", &TsfdaSettings::DscGLN, &TsfdaSettings::SetDscGLN).WithDefault(0),
     rtl::MakeProp("DscGTIN", &TsfdaSettings::DscGTIN, &TsfdaSettings::SetDscGTIN).WithDefault(0),
     rtl::MakeProp("DscNationalID", &TsfdaSettings::DscNationalID, &TsfdaSettings::SetDscNationalID).WithDefault(0),
     rtl::MakeProp("DscDoctorID", &TsfdaSettings::DscDoctorID, &TsfdaSettings::SetDscDoctorID).WithDefault(0),
     rtl::MakeProp("StartDate", &TsfdaSettings::StartDate, &TsfdaSettings::SetStartDate),
     rtl::MakeProp("Logins", &TsfdaSettings::GetLogins, &TsfdaSettings::SetLogins)},
    {}};

namespace {
// After the table: registered once it is made.
TPropTableRegistrar sfdaSettingsTable(&TsfdaSettings::Table);
} // namespace

// The array exists from the start, so the lookups can dereference it even when Load returns early
// for want of a session.
TsfdaSettings::TsfdaSettings() : FLoginsArr(std::make_unique<TJSONArray>(nullptr)) {}

TsfdaSettings::~TsfdaSettings() = default;

void TsfdaSettings::AfterConstruction() {
    TJsonProfile::AfterConstruction();
    Load();
}

std::string TsfdaSettings::GetLogins() const {
    return pmpClasses::JsonFormatted(FLoginsArr.get(), 2);
}

// The old logins go first, so an unreadable text empties the list and does not keep the former
// one. Pointers got from WhrLogin before this call are no longer valid after it.
void TsfdaSettings::SetLogins(const std::string& vText) {
    FLoginsArr = std::make_unique<TJSONArray>(nullptr);
    std::unique_ptr<TJSONValue> value = pmpClasses::ParseJSONValue(vText);
    if (value == nullptr || value->DONKind() != TDON_Value::dkArray) return;
    // The kind was checked above, which makes the cast valid; release passes ownership to
    // FLoginsArr.
    FLoginsArr.reset(static_cast<TJSONArray*>(value.release()));
    sfdaEachLogin(*FLoginsArr, [](TJSONObject* vLogin) {
        const TDON_Value* pass = sfdaPassValue(vLogin);
        if (pass == nullptr) return;
        const std::string text = pass->GetAsString();
        // A text already enciphered, in the older form too, stays as it is: enciphering it again
        // would nest it, and LoginPass deciphers once.
        if (!text.empty() && !prmClasses::prmIsEncryptedText(text))
            sfdaSetPass(vLogin, prmClasses::prmTextEncrypt(text));
    });
}

void TsfdaSettings::Load() {
    TvqeSession* session = vqeSession();
    // Without a connected session the settings quietly stay at their defaults, whereas Save raises
    // when there is no session.
    if (session == nullptr || !session->Connected()) return;
    SetJSONString(TvqeUserOptions(*session).GetUserAsString(0, std::string(OptionName)));
}

void TsfdaSettings::Save() {
    // A password of the older cipher form is enciphered anew under the key in force.
    sfdaEachLogin(*FLoginsArr, [](TJSONObject* vLogin) {
        const TDON_Value* pass = sfdaPassValue(vLogin);
        if (pass == nullptr) return;
        const std::string text = pass->GetAsString();
        // LoginPass raises for a password it cannot decipher. That happens before the option is
        // written, so the stored text stays as it was, though earlier logins may already be
        // renewed in memory.
        if (!text.empty() && !sfdaIsCurrentCipher(text))
            sfdaSetPass(vLogin, prmClasses::prmTextEncrypt(LoginPass(vLogin)));
    });
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw Exception("Cannot save the track-and-trace settings: no session");
    TvqeUserOptions(*session).SetUserAsString(0, std::string(OptionName), JSONString());
}

std::vector<Integer> TsfdaSettings::EnumWarehouses() const {
    std::vector<Integer> warehouses;
    // Repeats are kept: two logins of warehouse 5 give 5 twice.
    for (TDON_Value* item : *FLoginsArr)
        warehouses.push_back(TJSONValueHelper::GetAsInteger(item, "Warehouse"));
    return warehouses;
}

// The result belongs to the login array and must not be freed.
const TJSONObject* TsfdaSettings::WhrLogin(Integer vWarehouse) const {
    const TJSONObject* found = nullptr;
    sfdaEachLogin(*FLoginsArr, [&](TJSONObject* vLogin) {
        // The walk cannot be stopped early, so the null test is what keeps the first match.
        if (found == nullptr && TJSONValueHelper::GetAsInteger(vLogin, "Warehouse") == vWarehouse) found = vLogin;
    });
    return found;
}

std::string TsfdaSettings::WhrGLN(Integer vWarehouse) const {
    const TJSONObject* login = WhrLogin(vWarehouse);
    return login != nullptr ? TJSONValueHelper::GetAsString(login, "GLN") : std::string();
}

std::string TsfdaSettings::LoginUser(const TJSONObject* vLogin) {
    return vLogin != nullptr ? TJSONValueHelper::GetAsString(vLogin, "User") : std::string();
}

bool TsfdaSettings::LoginIsWarehouse(const TJSONObject* vLogin) {
    return vLogin != nullptr && TJSONValueHelper::GetAsBoolean(vLogin, "IsWarehouse");
}

std::string TsfdaSettings::LoginPass(const TJSONObject* vLogin) {
    const TDON_Value* pass = sfdaPassValue(vLogin);
    if (pass == nullptr) return {};
    const std::string text = pass->GetAsString();
    return prmClasses::prmIsEncryptedText(text) ? prmClasses::prmTextDecrypt(text) : text;
}

// The flag matters for sales and their returns alone: "SaleBill" gives saDispatch for a warehouse
// and saPharmacySale otherwise. An unlisted guid gives saNone.
TsfdaAction TsfdaSettings::GuidToAction(bool vIsWarehouse, std::string_view vGuid) {
    if (vGuid == "SaleBill") return vIsWarehouse ? saDispatch : saPharmacySale;
    if (vGuid == "RetSaleBill") return vIsWarehouse ? saDispatchCancel : saPharmacySaleCancel;
    if (vGuid == "BuyBill") return saAccept;
    if (vGuid == "RetBuyBill") return saReturn;
    if (vGuid == "TransBill") return saTransfer;
    return saNone;
}

void TsfdaSettings::Process(Integer vWarehouse, const TsfdaProc& vProc) {
    const TJSONObject* login = WhrLogin(vWarehouse);
    if (login == nullptr) {
        prmClasses::LogErr("missing warehouse [%d]", {vWarehouse});
        return;
    }
    // Deciphering has a try of its own, so that errors raised by vProc are not taken for a bad
    // password.
    std::string pass;
    try {
        pass = LoginPass(login);
    } catch (const Exception&) {
        prmClasses::LogErr("Cannot decipher the track-and-trace password of warehouse [%d]", {vWarehouse});
        return;
    }
    auto app = std::make_unique<TsfdaApp>(LoginUser(login), pass);
    // The client refers back to these settings, which outlive it because it is freed as this
    // method ends.
    app->SetTagData(this);
    vProc(*app);
}

namespace stcClasses {

void sfdaProcess(Integer vWarehouse, const TsfdaProc& vProc) {
    std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    settings->Process(vWarehouse, vProc);
}

} // namespace stcClasses
