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

#include "modules/stock/stcClassesKinds.h"

#include <string>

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
    std::string ClassName() const override { return "ThtlBillMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};


namespace htlClasses {

void RegisterHtlKinds();

} // namespace htlClasses
