#include "modules/datasync/syncers/vqfxSyncClassesDevices.h"

#include "framework/engines/prmFilers.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlUnicode.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <string>

// --- the property tables ---------------------------------------------------------------------------

#define VQFX_DEVICE_DATA_PROP(Type, Field) rtl::MakeProp(#Field, &TvqfxDeviceData::Field, &TvqfxDeviceData::Set##Field),

const TPropTable TvqfxDeviceData::Table{"TvqfxDeviceData", nullptr, {VQFX_DEVICE_DATA_MEMBERS(VQFX_DEVICE_DATA_PROP)}, {}};

#undef VQFX_DEVICE_DATA_PROP

const TPropTable TvqeBilItem::Table{"TvqeBilItem",
                                    nullptr,
                                    {rtl::MakeProp("Barcode", &TvqeBilItem::Barcode, &TvqeBilItem::SetBarcode),
                                     rtl::MakeProp("Serial", &TvqeBilItem::Serial, &TvqeBilItem::SetSerial),
                                     rtl::MakeProp("Material", &TvqeBilItem::Material, &TvqeBilItem::SetMaterial),
                                     rtl::MakeProp("Qnt", &TvqeBilItem::Qnt, &TvqeBilItem::SetQnt),
                                     rtl::MakeProp("Price", &TvqeBilItem::Price, &TvqeBilItem::SetPrice),
                                     rtl::MakeProp("Discount", &TvqeBilItem::Discount, &TvqeBilItem::SetDiscount),
                                     rtl::MakeProp("TaxRate", &TvqeBilItem::TaxRate, &TvqeBilItem::SetTaxRate),
                                     rtl::MakeProp("Note", &TvqeBilItem::Note, &TvqeBilItem::SetNote)},
                                    {}};

namespace {

const TPropTableRegistrar vqfxDeviceDataTable(&TvqfxDeviceData::Table);
const TPropTableRegistrar vqfxBilItemTable(&TvqeBilItem::Table);

// The unit's initialisation: the "Items" form of line lists.
const bool vqfxBilItemsFiler = [] {
    prmFilers::RttiRegisterFiler<TJsonObjectListFiler<TvqeBilItem>>();
    return true;
}();

std::u32string vqfxCodePoints(const std::string& vText) {
    std::u32string points;
    for (size_t at = 0; at < vText.size();)
        points.push_back(rtl::Utf8DecodeOrByte(vText, at));
    return points;
}

bool vqfxIsWordCharacter(char32_t vChar) {
    return QChar::isLetterOrNumber(vChar);
}

// Whether vText holds vWord bounded by its ends or by characters other than
// letters and digits, in exactly that letter case.
bool vqfxHoldsWord(const std::string& vText, const std::string& vWord) {
    if (vWord.empty()) return false;
    const std::u32string text = vqfxCodePoints(vText);
    const std::u32string word = vqfxCodePoints(vWord);
    for (size_t at = text.find(word); at != std::u32string::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !vqfxIsWordCharacter(text[at - 1]);
        const size_t end = at + word.size();
        if (startsWord && (end == text.size() || !vqfxIsWordCharacter(text[end]))) return true;
    }
    return false;
}

Currency vqfxRounded(double vValue) {
    return Currency::FromDouble(vValue);
}

} // namespace

// --- privileges and the profile --------------------------------------------------------------------

void TvqfxPrivilegeList::CreateItems(const std::vector<std::string>& vNames) {
    for (const std::string& name : vNames) {
        auto privilege = std::make_unique<TvqfxPrivilege>();
        privilege->SetName(name);
        Add(std::move(privilege));
    }
}

TvqfxPrivilege* TvqfxPrivilegeList::Find(const std::string& vName) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

TvqfxDeviceData::TvqfxDeviceData() : FPrivileges(EnumPrivileges()) {}

std::unique_ptr<TvqfxPrivilegeList> TvqfxDeviceData::EnumPrivileges() {
    auto list = std::make_unique<TvqfxPrivilegeList>();
    list->CreateItems({"Sale", "RetSale", "Quotation", "DebitPayment", "CreditPayment", "Buy", "RetBuy", "RepVouItems",
                       "RepAccEntiers", "UseCash", "UseShare", "UsePreview", "UsePrint"});
    return list;
}

bool TvqfxDeviceData::IsAllow(const std::string& vName) const {
    return FPrivileges->IsExisit(vName) && vqfxHoldsWord(FInfo.Rules, vName);
}

// --- a line ----------------------------------------------------------------------------------------

Currency TvqeBilItem::PreTotal() const {
    return FQnt * FPrice;
}

double TvqeBilItem::PreTax() const {
    return PreTotal().ToDouble() - FDiscount;
}

Currency TvqeBilItem::Tax() const {
    return vqfxRounded(PreTax() * FTaxRate.ToDouble() / 100);
}

Currency TvqeBilItem::Total() const {
    return vqfxRounded(PreTotal().ToDouble() - FDiscount + Tax().ToDouble());
}

void TvqeBilItem::SetTotal(Currency vTotal) {
    FDiscount = PreTotal().ToDouble() - vTotal.ToDouble() / (1 + FTaxRate.ToDouble() / 100);
}

Currency TvqeBilItem::BaseValue() const {
    return vqfxRounded(PreTotal().ToDouble() * (1 + FTaxRate.ToDouble() / 100));
}

double TvqeBilItem::DiscountRate() const {
    const double preTotal = PreTotal().ToDouble();
    if (FDiscount == 0 || preTotal == 0) return 0;
    return std::fabs(FDiscount / preTotal * 100);
}

void TvqeBilItem::UpdateQnt(Currency vQnt) {
    FQnt = vQnt;
    if (FAccDiscountRate != Currency()) FDiscount = PreTotal().ToDouble() * FAccDiscountRate.ToDouble() / 100;
}

std::string TvqeBilItem::QntStr() const {
    return rtl::Format("%g x %g", {FQnt.ToDouble(), FPrice.ToDouble()});
}

std::string TvqeBilItem::TaxStr() const {
    return rtl::Format("[%g %%] %g", {FTaxRate.ToDouble(), Tax().ToDouble()});
}

std::string TvqeBilItem::DiscountStr() const {
    const Currency shown = vqfxRounded(-FDiscount);
    if (shown == Currency()) return {};
    return rtl::FormatCurr("#,##0.##;(#,##0.##)", shown);
}

// --- the lines -------------------------------------------------------------------------------------

Integer TvqeBilItems::BarcodeIndex(const std::string& vBarcode) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->Barcode() == vBarcode) return static_cast<Integer>(i);
    return -1;
}

Integer TvqeBilItems::SerialIndex(const std::string& vSerial) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->Serial() == vSerial) return static_cast<Integer>(i);
    return -1;
}

Currency TvqeBilItems::PreTax() const {
    Currency sum;
    for (Int64 i = 0; i < Count(); ++i)
        sum = vqfxRounded(sum.ToDouble() + Items(i)->PreTax());
    return sum;
}

Currency TvqeBilItems::Tax() const {
    Currency sum;
    for (Int64 i = 0; i < Count(); ++i)
        sum += Items(i)->Tax();
    return sum;
}

Currency TvqeBilItems::Total() const {
    Currency sum;
    for (Int64 i = 0; i < Count(); ++i)
        sum += Items(i)->Total();
    return sum;
}

TBalanceArr TvqeBilItems::EnumTaxes() const {
    TBalanceArr taxes;
    for (Int64 i = 0; i < Count(); ++i) {
        const TvqeBilItem& item = *Items(i);
        auto at = std::find_if(taxes.begin(), taxes.end(),
                               [&](const TBalance& vTax) { return vTax.Debit == item.TaxRate(); });
        if (at == taxes.end()) at = taxes.insert(taxes.end(), TBalance(item.TaxRate(), Currency()));
        at->Credit += item.Tax();
    }
    return taxes;
}

std::unique_ptr<TvqeBilItem> TvqeBilItems::DoCreateItem(const std::string&, const std::string&) {
    return std::make_unique<TvqeBilItem>();
}

// --- devices ---------------------------------------------------------------------------------------

TvqfxDevice::TvqfxDevice(Integer vID, std::string vName)
    : FID(vID), FName(std::move(vName)), FData(rtl::New<TvqfxDeviceData>()) {
    FData->SetID(FID);
    FData->SetName(FName);
}

void TvqfxDeviceList::Load(TkvcSQLTransaction& vTR, const std::string& vKind) {
    std::unique_ptr<TkvcSQLCommand> devices =
        vTR.CreateCommand("select * from \"MobileDevices\" where \"MbdvGuid\" = ?Kind order by \"MbdvID\"");
    kvFields::WriteAsString(devices->Param("Kind"), vKind);
    for (bool row = devices->Execute(true); row && !devices->Done(); row = devices->Next()) {
        auto device = std::make_unique<TvqfxDevice>(kvFields::ReadAsInteger(devices->Field("MbdvID")),
                                                    kvFields::ReadAsString(devices->Field("MbdvName")));
        device->Data().SetAsString(kvFields::ReadAsString(devices->Field("MbdvData")));
        Add(std::move(device));
    }
}

TvqfxDevice* TvqfxDeviceList::Find(Integer vID) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->ID() == vID) return Items(i);
    return nullptr;
}
