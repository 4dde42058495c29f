#include "modules/datasync/records/dasClasses.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"

// ---- entry kinds ------------------------------------------------------------------------------

namespace dasClasses {

namespace {

// The message of a kind both families share; nullptr for the others.
const char* SharedKindMsg(Integer vKind) {
    switch (vKind) {
        case knNone: return "syncplug->msgKindNone";
        case knSale: return "syncplug->msgKindSale";
        case knRetSale: return "syncplug->msgKindRetSale";
        case knBuy: return "syncplug->msgKindBuy";
        case knRetBuy: return "syncplug->msgKindRetBuy";
        case knReceive: return "syncplug->msgKindReceive";
        case knPay: return "syncplug->msgKindPay";
        case knSpend: return "syncplug->msgKindSpend";
        case knSaleOrder: return "syncplug->msgKindSaleOrder";
        case knBuyOrder: return "syncplug->msgKindBuyOrder";
        default: return nullptr;
    }
}

std::string Translated(const char* vMsg) {
    return vMsg == nullptr ? std::string() : prmLangs::_(vMsg);
}

} // namespace

std::string vqposKindStr(Integer vKind) {
    if (vKind == knDeliver) return prmLangs::_("syncplug->msgKindDeliver");
    return Translated(SharedKindMsg(vKind));
}

std::string trvKindStr(Integer vKind) {
    switch (vKind) {
        case knTrans: return prmLangs::_("syncplug->msgKindTrans");
        case knOut: return prmLangs::_("syncplug->msgKindOut");
        case knIn: return prmLangs::_("syncplug->msgKindIn");
        default: return Translated(SharedKindMsg(vKind));
    }
}

Byte SyncItemsToByte(const TvqposSyncItems& vItems) {
    Byte value = 0;
    for (TvqposSyncItem item : vItems)
        value |= static_cast<Byte>(1u << item);
    return value;
}

TvqposSyncItems SyncItemsOfByte(Byte vValue) {
    TvqposSyncItems items;
    for (TvqposSyncItem item : {csiElements, csiData, csiImages, csiDelivers, csiCheck})
        if (vValue & (1u << item)) items.Include(item);
    return items;
}

} // namespace dasClasses

// ---- TposSummaryInfo --------------------------------------------------------------------------

namespace {

std::string NameAndHost(const std::string& vName, const std::string& vHost) {
    return rtl::Format("%s [%s]", {vName, vHost});
}

} // namespace

Currency TposSummaryInfo::SaleNet() const {
    return Sale.Abs() - RejectSale.Abs();
}

Currency TposSummaryInfo::Others() const {
    return Cash.Abs() - SaleCash.Abs();
}

void TposSummaryInfo::Add(const TposSummaryInfo& vOther) {
    Sale += vOther.Sale;
    SaleDebt += vOther.SaleDebt;
    SaleCash += vOther.SaleCash;
    RejectSale += vOther.RejectSale;
    RejectBuy += vOther.RejectBuy;
    Buy += vOther.Buy;
    Trans += vOther.Trans;
    Paid += vOther.Paid;
    Cash += vOther.Cash;
    Debt += vOther.Debt;
    Bank += vOther.Bank;
    Receive += vOther.Receive;
    Rebate += vOther.Rebate;
    Addition += vOther.Addition;
    Payments += vOther.Payments;
    PayCount += vOther.PayCount;
    Commissions += vOther.Commissions;
    Count += vOther.Count;
}

// ---- point information ------------------------------------------------------------------------

std::string TtrvPosesInfo::NameHost() const {
    return NameAndHost(Data.Name, Data.Host);
}

std::string TVqePosesInfo::NameHost() const {
    return NameAndHost(Data.Name, Data.Host);
}

bool TVqePosesInfo::SyncData() const {
    return SyncItems.Contains(csiData) && !Data.ExportOnly;
}

bool TVqePosesInfo::CheckData() const {
    return SyncItems.Contains(csiCheck) && !Data.ExportOnly;
}

TstcBaseBillMuniment* TVqePosesInfo::MunItem(Integer vKind) const {
    switch (vKind) {
        case dasClasses::knSale: return munSale;
        case dasClasses::knRetSale: return munRetSale;
        case dasClasses::knBuy: return munBuy;
        case dasClasses::knRetBuy: return munRetBuy;
        case dasClasses::knDeliver: return munDeliver;
        default: return nullptr;
    }
}

Integer TVqePosesInfo::PayMunID(Integer vKind) const {
    switch (vKind) {
        case dasClasses::knSale:
        case dasClasses::knRetBuy:
        case dasClasses::knDeliver:
        case dasClasses::knReceive: return Data.ReceiptMuniment;
        case dasClasses::knRetSale:
        case dasClasses::knBuy:
        case dasClasses::knPay:
        case dasClasses::knSpend: return Data.PayMuniment;
        default: return 0;
    }
}

Integer TVqePosesInfo::RetPayMunID(Integer vKind) const {
    switch (vKind) {
        case dasClasses::knSale:
        case dasClasses::knRetBuy:
        case dasClasses::knDeliver: return Data.PayMuniment;
        case dasClasses::knRetSale:
        case dasClasses::knBuy: return Data.ReceiptMuniment;
        default: return 0;
    }
}
