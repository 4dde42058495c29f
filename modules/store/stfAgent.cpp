/*
 * Keeps a process-wide pointer to the open store agent and gives that agent its statements for
 * coupons, orders, web users, shipping rates, site settings and depreciation rows. DoOpen sets the
 * pointer; DoClose and the destructor clear it. The writing methods get their transaction from
 * RequireTransaction, which throws when there is none, while the lookups answer a default record
 * or object instead. Inserts whose key matters run through ExecuteReturningKey. Coupon activations
 * and order rejections also record the log-in's session.
 */
#include "modules/store/stfAgent.h"

#include "core/model/vqeClasses.h"

#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

namespace {

// The static is returned by reference, so reading and setting go through one variable, and it is
// ready at first use whatever the order of static construction. It does not own the agent.
TstfAgent*& OpenStfAgent() {
    static TstfAgent* agent = nullptr;
    return agent;
}

// A coupon code: 12 letters and digits (prmStrings draws them from getrandom).
constexpr Integer kCouponCodeLength = 12;

// A date of the template; an empty one stays null.
void WriteDateOrNull(TkvCustomField* vField, TDateTime vValue) {
    // Empty means equal to a default-constructed TDateTime, so a value equal to that default ends
    // up as null too.
    if (vValue == TDateTime())
        vField->Clear();
    else
        kvFields::WriteAsDateTime(vField, vValue);
}

// Runs vCommand and reads the first column of its first row (the returning key).
Int64 ExecuteReturningKey(TkvcSQLCommand& vCommand) {
    // A refused execution and an empty result both throw, so the inserting methods need no check
    // of their own for a missing key.
    if (!vCommand.Execute(true) || vCommand.Done()) throw Exception("The insert returned no key");
    return kvFields::ReadAsInt64(vCommand.Fields()->Items(0));
}

// What the library registers, once per process: the descriptor class of the
// production activities (the agent itself is registered by the plug-in).
struct TStorefrontRegistrar {
    TStorefrontRegistrar() {
        // Looked up first, so a guid that is already registered is not registered a second time.
        if (vqeDscGuids().Find(stfClasses::DscGuidProdActivities) == nullptr)
            vqeClasses::RegisterDscGuid(0, stfClasses::DscGuidProdActivities, dckEntry);
    }
} storefrontRegistrar;

} // namespace

namespace stfClasses {

TstfAgent* stfAgent() {
    return OpenStfAgent();
}

} // namespace stfClasses

TstfAgent::~TstfAgent() {
    // Covers an agent destroyed without DoClose. The comparison keeps a dying agent from clearing
    // the pointer of another one opened since.
    if (OpenStfAgent() == this) OpenStfAgent() = nullptr;
}

// The base opens first: if it throws, the pointer is not set and stfAgent() does not answer a
// half-opened agent.
void TstfAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    OpenStfAgent() = this;
}

// The pointer still answers this agent while the base closes, and is cleared afterwards only if it
// is still this one.
void TstfAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    if (OpenStfAgent() == this) OpenStfAgent() = nullptr;
}

// Answers 0 both without a session and without a logged-in user; callers bind it with
// WriteAsForeign, which stores 0 as null.
Int64 TstfAgent::LoginSessionID() const {
    const TUserItem* user = Session() == nullptr ? nullptr : Session()->LoginUser();
    return user == nullptr ? 0 : user->SessionID;
}

std::string TstfAgent::LoginUserName() const {
    const TUserItem* user = Session() == nullptr ? nullptr : Session()->LoginUser();
    return user == nullptr ? std::string() : user->Name;
}

// Turns a missing transaction into an exception before any statement is built. The transaction
// stays the session's, so callers must not end it.
TkvcSQLTransaction& TstfAgent::RequireTransaction() const {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("The store agent has no open session");
    return *transaction;
}

// --- coupons ------------------------------------------------------------------------------------

Int64 TstfAgent::ActivateUserCoupon(Integer vID, Integer vUser) const {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(&RequireTransaction());
    command->SetSQLText("insert into \"UserCoupons\" (\"UcopCoupon\", \"UcopUser\", \"UcopAppSession\") values "
                        "(?Coupon, ?User, ?Session) returning \"UcopID\"");
    // The coupon and the user are bound as given, so a 0 is sent as 0; only the session may become
    // null.
    kvFields::WriteAsInt64(command->Param("Coupon"), vID);
    kvFields::WriteAsInteger(command->Param("User"), vUser);
    kvFields::WriteAsForeign(command->Param("Session"), LoginSessionID());
    return ExecuteReturningKey(*command);
}

void TstfAgent::CreateUserCoupon(const TWsitCouponsRec& vInfo, Integer vCount) const {
    // Tested before RequireTransaction, so a count of 0 needs no open session.
    if (vCount <= 0) return;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(&RequireTransaction());
    command->SetSQLText(
        "insert into \"WsitCoupons\" (\"WcopSite\", \"WcopCode\", \"WcopName\", \"WcopBarcode\", \"WcopElement\", "
        "\"WcopMbrGroup\", \"WcopFromDate\", \"WcopToDate\", \"WcopDiscountRate\", \"WcopNote\", \"WcopForUser\", "
        "\"WcopDepartment\") values (?Site, ?Code, ?Name, ?Barcode, ?Element, ?MbrGroup, ?FromDate, ?ToDate, "
        "?DiscountRate, ?Note, ?ForUser, ?Department) returning \"WcopID\"");
    // These values are bound once and hold for every execution below; the loop replaces only Code.
    kvFields::WriteAsForeign(command->Param("Site"), vInfo.Site);
    kvFields::WriteAsString(command->Param("Name"), vInfo.Name);
    kvFields::WriteAsString(command->Param("Barcode"), vInfo.Barcode);
    kvFields::WriteAsForeign(command->Param("Element"), vInfo.Element);
    kvFields::WriteAsForeign(command->Param("MbrGroup"), vInfo.MbrGroup);
    WriteDateOrNull(command->Param("FromDate"), vInfo.FromDate);
    WriteDateOrNull(command->Param("ToDate"), vInfo.ToDate);
    kvFields::WriteAsCurrency(command->Param("DiscountRate"), vInfo.DiscountRate);
    kvFields::WriteAsString(command->Param("Note"), vInfo.Note);
    kvFields::WriteAsBoolean(command->Param("ForUser"), true);
    kvFields::WriteAsForeign(command->Param("Department"), vInfo.Department);
    // A count of 3 executes the same command three times, each with a fresh code. If one insert
    // throws, the loop ends and the rows already made stay in the caller's transaction, to be
    // committed or rolled back there.
    for (Integer i = 0; i < vCount; ++i) {
        kvFields::WriteAsString(command->Param("Code"), prmStrings::MakeRandomString(kCouponCodeLength));
        (void)ExecuteReturningKey(*command);
    }
}

TWsitCouponsRec TstfAgent::LookupWsitCoupon(Integer vID) const {
    if (vID == 0 || Transaction() == nullptr) return {};
    return TWsitCouponsRec::Create(*Transaction(), vID);
}

// --- orders -------------------------------------------------------------------------------------

TWebOrdersRec TstfAgent::LookupWebOrder(Int64 vID) const {
    // Id 0 and a missing transaction both give a default-constructed record without a query.
    if (vID == 0 || Transaction() == nullptr) return {};
    return TWebOrdersRec::Create(*Transaction(), vID);
}

// Adds a log entry only; the order's own row is not updated by this statement, so any change of
// its state comes from the database.
Int64 TstfAgent::RejectWebOrder(Int64 vID) const {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(&RequireTransaction());
    command->SetSQLText("insert into \"WordLogs\" (\"WorlgOrder\", \"WorlgClass\", \"WorlgData\", \"WorlgGUID\", "
                        "\"WorlgRefID\", \"WorlgAppSession\", \"WorlgNote\") values (?Order, 100, -1, 'ORVIK', null, "
                        "?Session, ?Note) returning \"WorlgID\"");
    kvFields::WriteAsInt64(command->Param("Order"), vID);
    kvFields::WriteAsForeign(command->Param("Session"), LoginSessionID());
    // For a user named "clerk" the note reads "ERP Rejected [clerk]"; without a log-in the
    // brackets are empty.
    kvFields::WriteAsString(command->Param("Note"), rtl::Format("ERP Rejected [%s]", {LoginUserName()}));
    return ExecuteReturningKey(*command);
}

// --- web users, shipping, sites -----------------------------------------------------------------

bool TstfAgent::DeleteWebUser(Integer vID) const {
    if (vID == 0) return false;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(&RequireTransaction());
    command->SetSQLText("delete from \"WebUsers\" where \"WusrID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    command->Execute(false);
    // True means the statement ran, not that a row was found: an unknown id gives true as well.
    return true;
}

void TstfAgent::DeleteWzonRates(const std::string& vZone, const std::string& vShipper) const {
    if (vZone.empty() || vShipper.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(&RequireTransaction());
    command->SetSQLText("delete from \"WzonRates\" where \"WznrZone\" = ?Zone and \"WznrShipper\" = ?Shipper");
    kvFields::WriteAsString(command->Param("Zone"), vZone);
    kvFields::WriteAsString(command->Param("Shipper"), vShipper);
    command->Execute(false);
}

std::unique_ptr<TwebSitesData> TstfAgent::LookupSiteData(Integer vID) const {
    // Made before any test, so each return hands back an object and not null.
    auto data = rtl::New<TwebSitesData>();
    // Id 0 names no site: the defaults, never whichever site comes first.
    if (vID == 0 || Transaction() == nullptr) return data;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(Transaction());
    command->SetSQLText("select \"WsitData\" from \"WebSites\" where \"WsitID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    if (command->Execute(true) && !command->Done())
        data->SetJSONString(kvFields::ReadAsString(command->Fields()->Items(0)));
    return data;
}

// --- production ---------------------------------------------------------------------------------

Int64 TstfAgent::WritePactDepreciation(Int64 vPactID, Int64 vBilID, Currency vDebit, Currency vCredit,
                                       Currency vProdQnt, const std::string& vNote) const {
    // Debit, credit and quantity share the type Currency, so swapped arguments would still
    // compile; keep the order in step with the callers.
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(&RequireTransaction());
    command->SetSQLText("insert into \"PactDepreciations\" (\"PtdpActivity\", \"PtdpBill\", \"PtdpDebit\", "
                        "\"PtdpCredit\", \"PtdpProdQnt\", \"PtdpNote\") values (?Activity, ?Bill, ?Debit, ?Credit, "
                        "?ProdQnt, ?Note) returning \"PtdpID\"");
    kvFields::WriteAsInt64(command->Param("Activity"), vPactID);
    kvFields::WriteAsForeign(command->Param("Bill"), vBilID);
    kvFields::WriteAsCurrency(command->Param("Debit"), vDebit);
    kvFields::WriteAsCurrency(command->Param("Credit"), vCredit);
    kvFields::WriteAsCurrency(command->Param("ProdQnt"), vProdQnt);
    kvFields::WriteAsString(command->Param("Note"), vNote);
    return ExecuteReturningKey(*command);
}
