// The parameter bag: its items, the bag and the routines that make bags.

#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

namespace {

PDataString Text(std::string& Data) {
    return PDataString(&Data);
}

// For reads: PDataString's getters never write.
PDataString View(const std::string& Data) {
    return PDataString(const_cast<std::string*>(&Data));
}

} // namespace

// --- TParamItem ---------------------------------------------------------------------------

Int64 TParamItem::GetAsInt64() const {
    return View(FData).AsInt64();
}

Integer TParamItem::GetAsInteger() const {
    return View(FData).AsInteger();
}

bool TParamItem::GetAsBoolean() const {
    return View(FData).AsBoolean();
}

Currency TParamItem::GetAsCurrency() const {
    return View(FData).AsCurrency();
}

double TParamItem::GetAsDouble() const {
    return View(FData).AsDouble();
}

TDateTime TParamItem::GetAsDateTime() const {
    // Text from outside may name no date at all; a bag never raises on reads.
    try {
        return View(FData).AsDateTime();
    } catch (const Exception&) {
        return 0;
    }
}

void TParamItem::SetAsInt64(Int64 Value) {
    FObject = nullptr;
    Text(FData).SetAsInt64(Value);
}

void TParamItem::SetAsInteger(Integer Value) {
    FObject = nullptr;
    Text(FData).SetAsInteger(Value);
}

void TParamItem::SetAsBoolean(bool Value) {
    FObject = nullptr;
    Text(FData).SetAsBoolean(Value);
}

void TParamItem::SetAsString(const std::string& Value) {
    FObject = nullptr;
    FData = Value;
}

void TParamItem::SetAsObject(TObject* Value) {
    // The text shows the address for display; GetAsObject reads the slot only.
    FData = rtl::IntToStr(static_cast<Int64>(reinterpret_cast<intptr_t>(Value)));
    FObject = Value;
}

void TParamItem::SetAsCurrency(Currency Value) {
    FObject = nullptr;
    Text(FData).SetAsCurrency(Value);
}

void TParamItem::SetAsDouble(double Value) {
    FObject = nullptr;
    Text(FData).SetAsDouble(Value);
}

void TParamItem::SetAsDateTime(TDateTime Value) {
    FObject = nullptr;
    Text(FData).SetAsDateTime(Value);
}

void TParamItem::LoadValue(const TValue& Value) {
    if (Value.Kind() == tkClass) {
        SetAsObject(Value.AsObject());
        return;
    }
    FObject = nullptr;
    Text(FData).LoadValue(Value);
}

void TParamItem::AssignValue(const TParamItem& Source) {
    FData = Source.FData;
    FObject = Source.FObject;
}

// --- TMiscParams ----------------------------------------------------------------------------

TMiscParams::TMiscParams() {
    FItems.reserve(16);
    FIndex.reserve(256);
}

TMiscParams::~TMiscParams() = default;

std::string TMiscParams::KeyOf(std::string_view Name) {
    return rtl::AnsiLowerCase(Name);
}

TParamItem* TMiscParams::Find(std::string_view Name) const {
    const auto it = FIndex.find(KeyOf(Name));
    return it == FIndex.end() ? nullptr : it->second;
}

TParamItem* TMiscParams::Param(std::string_view Name) {
    std::string key = KeyOf(Name);
    if (const auto it = FIndex.find(key); it != FIndex.end()) return it->second;
    auto item = rtl::New<TParamItem>(std::string(Name));
    TParamItem* added = item.get();
    FItems.push_back(std::move(item));
    FIndex.emplace(std::move(key), added);
    return added;
}

IParamItem* TMiscParams::AddValue(std::string_view Name, const TValue& Value) {
    TParamItem* item = Param(Name);
    item->LoadValue(Value);
    return item;
}

bool TMiscParams::IsEmpty(std::string_view Name) const {
    const TParamItem* item = Find(Name);
    return item == nullptr || item->GetIsEmpty();
}

void TMiscParams::Clear() {
    FIndex.clear();
    FItems.clear();
}

void TMiscParams::Process(const TprmEnumProc& Proc, TObject* Data) const {
    for (const auto& item : FItems)
        if (!item->GetName().empty()) Proc(item.get(), Data);
}

TMiscParamsList TMiscParams::EnumItems() const {
    TMiscParamsList list;
    Process([&list](IParamItem* Item, TObject*) { list.Add(Item); }, nullptr);
    return list;
}

void TMiscParams::Merge(const IMiscParams* Source) {
    if (Source == nullptr || Source == this) return;
    for (IParamItem* item : Source->EnumItems()) {
        TParamItem* target = Param(item->GetName());
        if (const auto* source = dynamic_cast<const TParamItem*>(item))
            target->AssignValue(*source);
        else if (TObject* object = item->GetAsObject())
            target->SetAsObject(object);
        else
            target->SetAsString(item->GetAsString());
    }
}

void TMiscParams::AssignParams(const IMiscParams* Source) {
    if (Source == this) return;
    Clear();
    Merge(Source);
}

std::string TMiscParams::GetText() const {
    std::string text;
    Process(
        [&text](IParamItem* Item, TObject*) {
            text += Item->GetName();
            text += '=';
            text += Item->GetAsString();
            text += "\r\n";
        },
        nullptr);
    return text;
}

void TMiscParams::SetText(std::string_view Value) {
    TStringList lines;
    lines.SetText(Value);
    AssignStrings(&lines);
}

void TMiscParams::AssignStrings(const TStrings* Lines) {
    if (Lines == nullptr) return;
    const char separator = Lines->NameValueSeparator();
    for (int32_t i = 0; i < Lines->Count(); ++i) {
        const std::string line = Lines->Get(i);
        const size_t at = line.find(separator);
        if (at == std::string::npos)
            Param("")->SetAsString(line);
        else
            Param(std::string_view(line).substr(0, at))->SetAsString(line.substr(at + 1));
    }
}

namespace prmClasses {

namespace {

std::shared_ptr<TMiscParams> NewBag() {
    return kvClasses::NewShared<TMiscParams>();
}

} // namespace

std::shared_ptr<IMiscParams> MakeParams() {
    return NewBag();
}

std::shared_ptr<IMiscParams> MakeParams(std::string_view Text, const std::string& Name) {
    auto bag = NewBag();
    bag->SetText(Text);
    bag->SetName(Name);
    return bag;
}

std::shared_ptr<IMiscParams> MakeParams(const std::vector<std::string>& Names, const std::vector<TValue>& Values,
                                        const std::string& Name) {
    auto bag = NewBag();
    const size_t count = std::min(Names.size(), Values.size());
    for (size_t i = 0; i < count; ++i)
        bag->Param(Names[i])->LoadValue(Values[i]);
    bag->SetName(Name);
    return bag;
}

std::shared_ptr<IMiscParams> MakeParams(const TStrings* Lines, const std::string& Name) {
    auto bag = NewBag();
    bag->AssignStrings(Lines);
    bag->SetName(Name);
    return bag;
}

std::shared_ptr<IMiscParams> MakeParams(const IMiscParams* Source, const std::string& Name) {
    auto bag = NewBag();
    bag->Merge(Source);
    bag->SetName(Name);
    return bag;
}

std::unique_ptr<TJSONObject> JsonOfParams(const IMiscParams* Params) {
    if (Params == nullptr) return nullptr;
    auto json = rtl::New<TJSONObject>(nullptr);
    Params->Process(
        [&json](IParamItem* Item, TObject*) {
            TJSONObjectHelper::AddData(json.get(), Item->GetName(), std::string_view(Item->GetAsString()));
        },
        nullptr);
    return json;
}

} // namespace prmClasses
