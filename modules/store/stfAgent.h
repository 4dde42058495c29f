#pragma once

// The store agent (part of the unit stfClasses).
//
// TstfAgent is the store module's agent of the ERP session (priority 9999:
// opened after every other module's agent, closed before them). No unit of
// the library registers it: the store plug-in registers the one descendant
// the session makes (tests register one alike). While it is open
// stfClasses::stfAgent() answers it. Its writes run on the session's main
// transaction and neither start, commit nor roll it back; database errors
// reach the caller. Values are bound as statement parameters throughout.

#include "modules/store/stfClasses.h"
#include "modules/store/webElements.h"

#include "core/session/vqeSessions.h"

#include "framework/protocols/prmREST.h"

#include "platform/rtl/rtlCurrency.h"

#include <memory>
#include <string>
#include <vector>

class TstfAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~TstfAgent() override;
    std::string ClassName() const override { return "TstfAgent"; }

    static Integer Priority() { return 9999; }
    static void InitSeeds(TSeedItems* vSeeds) { TvqeAgent::InitSeeds(vSeeds); }

    // The base's; this agent becomes stfClasses::stfAgent().
    void DoOpen(TvqeSession* vSession) override;
    // The base's; stfClasses::stfAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;

    // --- coupons
    // A UserCoupons row of coupon vID for web user vUser in the log-in's
    // session; its UcopID.
    Int64 ActivateUserCoupon(Integer vID, Integer vUser) const;
    // vCount personal coupons (WcopForUser) made from the template: its
    // site, name, barcode, element, member group, dates, rate, note and
    // department (0 as null), each with its own code of 12 letters and
    // digits from the system's secure random source. The template's own
    // code, user and user group are not used; a count of 0 or less makes none.
    void CreateUserCoupon(const TWsitCouponsRec& vInfo, Integer vCount) const;
    // The coupon's row; cleared for 0 (no query) or no row.
    TWsitCouponsRec LookupWsitCoupon(Integer vID) const;

    // --- orders
    TWebOrdersRec LookupWebOrder(Int64 vID) const;
    // A state entry of class 100, data -1, "ORVIK", noted "ERP Rejected
    // [<user>]" with the log-in's session; its WorlgID. The schema's state
    // rule moves the order to -1 when no bill was made from it.
    Int64 RejectWebOrder(Int64 vID) const;

    // --- web users, shipping, sites
    // Deletes web user vID; false and nothing done for 0.
    bool DeleteWebUser(Integer vID) const;
    // Deletes the zone's rates of that shipper; nothing when either is empty.
    void DeleteWzonRates(const std::string& vZone, const std::string& vShipper) const;
    // Site vID's settings, the caller's: the settings' defaults for 0 or no row.
    std::unique_ptr<TwebSitesData> LookupSiteData(Integer vID) const;

    // --- web users and their accounts (an account's e-mail is its descriptor
    // value of the descriptor "WebSettings" names as DscAccEmail)
    // The account whose e-mail is vEmail; 0 without DscAccEmail or a match.
    Integer LookupWebUserAccount(const std::string& vEmail) const;
    // The web user's WusrAccount; 0 for none, no user or id 0.
    Integer LookupWebUserAccount(Integer vUser) const;
    // A web user of that e-mail (its name the e-mail); its WusrID. An empty
    // e-mail logs "not registered :(" and answers 0; a database error (a
    // second user of one e-mail) reaches the caller.
    Integer RegisterWebUser(const std::string& vEmail) const;
    // Links the web user to the account unless it has one.
    void UpdateWebUserAccount(Integer vUser, Integer vAccount) const;
    // A web user for every account that has an e-mail and no web user yet,
    // in one transaction level of its own (rolled back and raised again on
    // an error); whether any was made. Without DscAccEmail: logged, false.
    bool WebSyncAccounts() const;
    // An account for every web user without one who has ordered: the
    // account whose e-mail is the user's, else a new contact account
    // "<e-mail> – <name>" under AccParent with the parent's type, region,
    // final account, dealer and department. In one transaction level; the
    // users stay locked until it ends. False when no user needed one or
    // DscAccEmail is not set (logged).
    bool WebSyncUsers() const;

    // --- the maker's world web API (a JSON POST to WorldAPIAddress())
    // {"accesskey": WorldAPIKey, "command", "method", "params": {key: value
    // ...}} in the keys' order; the caller's. Keys without a value are left out.
    std::unique_ptr<TJSONObject> WebWorldAPIRequest(const std::string& vCommand, const std::string& vMethod,
                                                    const std::vector<std::string>& vKeys,
                                                    const std::vector<std::string>& vValues) const;
    // "List" / "States" with "CntCode".
    std::unique_ptr<TJSONObject> WebStatesRequest(const std::string& vCountry) const;
    // The names of the country's state codes ("StaNames" of the first
    // "data" element); the codes themselves when the call fails or is
    // refused, and no call for empty codes.
    std::string WebStateNames(const std::string& vCountry, const std::string& vCodes) const;
    // Posts the request to the world web API (the REST client posts once
    // more on a dropped connection). The answer's error and notice are logged;
    // the body (it holds the access key) never is. No address: no call.
    TRespondResult PostWorldAPI(const TJSONObject& vRequest) const;

    // --- production
    // A PactDepreciations row (bill 0 as null); its PtdpID.
    Int64 WritePactDepreciation(Int64 vPactID, Int64 vBilID, Currency vDebit, Currency vCredit, Currency vProdQnt,
                                const std::string& vNote) const;
    TPactOptions PactOptions() const { return TPactOptionsHelper::Load(); }

private:
    // The log-in's Sessions row; 0 before log-in.
    Int64 LoginSessionID() const;
    std::string LoginUserName() const;
    TkvcSQLTransaction& RequireTransaction() const;
};

namespace stfClasses {

// The descriptor class of the production activities.
inline constexpr const char* DscGuidProdActivities = "ProdActivities";

// The store agent of the open session; nullptr while none is open.
TstfAgent* stfAgent();

// The world web API's address from WebSettings' WorldAPIURL: a scheme,
// host, port and path, each given or its default (http, port 82, "/world"),
// so "https://world.example" is "https://world.example:82/world". Empty when
// no host is set.
std::string WorldAPIAddress(const std::string& vSetting);

} // namespace stfClasses
