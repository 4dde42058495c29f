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

#include "platform/rtl/rtlCurrency.h"

#include <memory>
#include <string>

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

} // namespace stfClasses
