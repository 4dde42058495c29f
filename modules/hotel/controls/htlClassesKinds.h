#pragma once

// The hotel's document kinds (part of the unit htlClasses).
//
// ThtlReceptionMuniment ("htlReception", group "Hotels"): the reception's
// kind, a bill kind carrying the hotel, the sale kind, the due services and
// the payment and receipt kinds the reception works with (option
// "MnoIsHotel"). ThtlBillMuniment ("htlBill"): the hotel's purchase bill
// kind (option "MnoIshtl", which the hotel bills' pickers look for).
// htlClasses::RegisterHtlKinds registers both classes once; the library does
// it when it loads.

#include "modules/stock/agent/stcClassesKinds.h"

#include "core/model/vqeClasses.h"

#include "framework/params/pmpClassesParams.h"

#include <functional>
#include <string>
#include <vector>

class ThtlReceptionMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "ThtlReceptionMuniment"; }
    static const TPropTable& PropTable();

    VQE_KIND_SETTING(Integer, Hotel)
    VQE_KIND_SETTING(Integer, SaleMuniment)
    VQE_KIND_SETTING(Integer, DueServices)
    VQE_KIND_SETTING(Integer, PayMuniment)
    VQE_KIND_SETTING(Integer, ReceiptMuniment)

    // The names of those kinds in the session's list; "" for 0 or none.
    std::string PayMunName() const;
    std::string ReceiptMunName() const;
    std::string SaleMunName() const;

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};

class ThtlBillMuniment : public TBuyBillMuniment {
public:
    // A new kind names the hotel bills' plug-in, so its bills belong to a booking.
    ThtlBillMuniment();
    std::string ClassName() const override { return "ThtlBillMuniment"; }
    // A hotel bill charges the guest for his stay: its lines leave as a
    // sale's do, the guest's account debited, the service's revenue and the
    // output taxes credited (as a purchase the guest would be owed his own
    // nights and their tax lost).
    Integer GetDirection() const override { return -1; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// The hotel bills' plug-in ("htlBillsPlugin"): a new bill of a kind that
// names it belongs to a booking in the house (state 100 or 200) the user
// picks, whose journal, UID, account, guest, code and room ("[101]") the
// bill takes; without a booking picked the new bill is refused.
class ThtlBillsPlugin : public TvqePlugin {
public:
    std::string ClassName() const override { return "ThtlBillsPlugin"; }

    // The picker the plug-in asks for the booking: the chosen UID, "" for none.
    static std::function<std::string(const TManagedParams&)>& SelectBooking();

protected:
    std::string DoGetSupports() const override { return "Bills"; }
    std::vector<std::string> DoGetFields() const override;
    void DoAcceptNew(TkvcSQLTransaction& vTransaction, TManagedParams& vParams, bool& vAccept) override;
};

namespace htlClasses {

// The kinds and the bills' plug-in, once.
void RegisterHtlKinds();

} // namespace htlClasses
