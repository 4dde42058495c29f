#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlUnicode.h"

namespace prmClasses {

Cardinal HashData(const void* Data, Integer Length) {
    const auto* bytes = static_cast<const uint8_t*>(Data);
    Cardinal h = 0;
    for (Integer i = 0; i < Length; ++i) {
        h = (h << 4) + bytes[i];
        const Cardinal g = h & 0xF0000000u;
        if (g != 0) h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

Cardinal HashData(const TBytes& Data) {
    return HashData(Data.data(), static_cast<Integer>(Data.size()));
}

Cardinal HashData(std::string_view Text) {
    return HashData(rtl::Utf8ToUtf16LEBytes(Text));
}

Cardinal HashKeyText(std::string_view Text) {
    return HashData(Text.data(), static_cast<Integer>(Text.size()));
}

bool SameKey(const Variant& A, const Variant& B) {
    const bool aText = rtl::VarIsStr(A);
    const bool bText = rtl::VarIsStr(B);
    if (aText || bText) return aText && bText && A.AsString() == B.AsString();
    if (!rtl::VarIsNumeric(A) || !rtl::VarIsNumeric(B)) return false;
    return A == B;
}

} // namespace prmClasses

// --- TprmHashList ----------------------------------------------------------------------------

TprmHashItem* TprmHashList::Add(std::unique_ptr<TprmHashItem> Item) {
    const Cardinal hash = DoHashOf(Item->Key());
    TprmHashItem* added = FChains.Add(std::move(Item), hash);
    DoAdd(added);
    return added;
}

TprmHashItem* TprmHashList::Find(const Variant& Key) {
    return FChains.Find(IndexOf(Key), [&Key](TprmHashItem* item) { return prmClasses::SameKey(item->Key(), Key); });
}

std::unique_ptr<TprmHashItem> TprmHashList::Extract(const Variant& Key) {
    return FChains.Extract(IndexOf(Key), [&Key](TprmHashItem* item) { return prmClasses::SameKey(item->Key(), Key); });
}

void TprmHashList::Process(const TprmHashItemProc& Proc, TObject* Data) const {
    FChains.ForEach([&](TprmHashItem* item) { Proc(item, Data); });
}

std::unique_ptr<TprmHashItems> TprmHashList::EnumItems() const {
    auto items = std::make_unique<TprmHashItems>();
    FChains.ForEach([&](TprmHashItem* item) { items->Add(item); });
    return items;
}

void TprmHashList::First() {
    FChains.SetCurrent(nullptr);
    Next();
}

// --- name/value and name/data lists ----------------------------------------------------------

TprmNameValueItem::TprmNameValueItem(const std::string& AName, const std::string& AValue)
    : FName(AName), FValue(AValue), FKey(rtl::LowerCase(AName)) {}

void TprmNameValueHashList::SetValues(const std::string& Name, const std::string& Value) {
    if (!AutoCheck() || Find(Name) == nullptr) Add(GetItemClass()(Name, Value));
}

std::string TprmNameValueHashList::GetValues(std::string_view Name) {
    const TprmNameValueItem* item = Find(Name);
    return item == nullptr ? std::string() : item->Value();
}

TprmNameValueItemClass TprmNameValueHashList::GetItemClass() const {
    return [](const std::string& Name, const std::string& Value) {
        return std::make_unique<TprmNameValueItem>(Name, Value);
    };
}

TprmNameValueItem* TprmNameValueHashList::Find(std::string_view Name) {
    return static_cast<TprmNameValueItem*>(TprmHashList::Find(Variant(rtl::LowerCase(Name))));
}

Cardinal TprmNameValueHashList::DoHashOf(const Variant& Key) const {
    return prmClasses::HashKeyText(rtl::LowerCase(Key.AsString()));
}

TprmNameDataItem::TprmNameDataItem(const std::string& AName, Integer AData)
    : FName(AName), FData(AData), FKey(rtl::LowerCase(AName)) {}

void TprmNameDataHashList::SetValues(const std::string& Name, Integer Data) {
    if (Find(Name) == nullptr) Add(GetItemClass()(Name, Data));
}

Integer TprmNameDataHashList::GetValues(std::string_view Name) {
    const TprmNameDataItem* item = Find(Name);
    return item == nullptr ? -1 : item->Data();
}

TprmNameDataItemClass TprmNameDataHashList::GetItemClass() const {
    return [](const std::string& Name, Integer Data) { return std::make_unique<TprmNameDataItem>(Name, Data); };
}

TprmNameDataItem* TprmNameDataHashList::Find(std::string_view Name) {
    return static_cast<TprmNameDataItem*>(TprmHashList::Find(Variant(rtl::LowerCase(Name))));
}

Cardinal TprmNameDataHashList::DoHashOf(const Variant& Key) const {
    return prmClasses::HashKeyText(rtl::LowerCase(Key.AsString()));
}

// --- integer map ------------------------------------------------------------------------------

TprmMapHashItem* TprmMapHashList::Add(Integer ID, Integer Data) {
    return static_cast<TprmMapHashItem*>(Add(std::make_unique<TprmMapHashItem>(ID, Data)));
}

Integer TprmMapHashList::GetData(Integer ID) {
    const TprmMapHashItem* item = Find(ID);
    return item == nullptr ? 0 : item->Data();
}

Cardinal TprmMapHashList::DoHashOf(const Variant& Key) const {
    return static_cast<Cardinal>(Key.AsInteger());
}

// --- generic family ---------------------------------------------------------------------------

TprmExNameHashItem* TprmExNameHashList::AddText(const std::string& Name) {
    return static_cast<TprmExNameHashItem*>(Add(std::make_unique<TprmExNameHashItem>(Name)));
}

TprmExNameDataHashItem::TprmExNameDataHashItem(const std::string& AName, TObject* AData, bool AFreeData)
    : TprmExNameHashItem(AName), FFreeData(AFreeData) {
    SetData(AData);
}

void TprmExNameDataHashItem::SetData(TObject* Value) {
    if (Value == FData) return;
    FData = Value;
    if (FFreeData) FOwnedData.reset(Value); // frees the old object
}

TprmExNameDataHashItem* TprmExNameDataHashList::AddData(const std::string& Name, TObject* Data) {
    return static_cast<TprmExNameDataHashItem*>(
        Add(std::make_unique<TprmExNameDataHashItem>(Name, Data, FOwnsObjects)));
}

TObject* TprmExNameDataHashList::GetValues(const std::string& Name) {
    const TprmExNameDataHashItem* item = Find(Name);
    return item == nullptr ? nullptr : item->Data();
}

void TprmExNameDataHashList::SetValues(const std::string& Name, TObject* Data) {
    if (TprmExNameDataHashItem* item = Find(Name))
        item->SetData(Data);
    else
        AddData(Name, Data);
}

// --- string set -------------------------------------------------------------------------------

void TprmStringHashList::Add(std::string_view Text) {
    AddOrSetValue(rtl::AnsiLowerCase(Text), true);
}

bool TprmStringHashList::Exists(std::string_view Text) const {
    return ContainsKey(rtl::AnsiLowerCase(Text));
}
