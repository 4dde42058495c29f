// Wrap items, the 256-value sets, string-list helpers, the integer list, the
// array text forms, paint columns and key records.

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cmath>

// --- TWrapItem --------------------------------------------------------------------------------

TWrapItem::~TWrapItem() {
    if (FItems != nullptr) FItems->RemoveItem(this);
}

void TWrapItem::SetName(const std::string& Value) {
    FName = Value;
    if (FItems != nullptr) FItems->SetItemName(this);
}

void TWrapItem::SetItems(TWrapItems* Value) {
    if (Value == FItems) return;
    if (FItems != nullptr) FItems->RemoveItem(this);
    if (Value != nullptr) Value->InsertItem(this);
}

Integer TWrapItem::GetIndex() const {
    return FItems == nullptr ? -1 : FItems->IndexOf(this);
}

void TWrapItem::SetIndex(Integer Index) {
    if (FItems == nullptr || Index < 0 || Index >= FItems->Count() || Index == GetIndex()) return;
    FItems->MoveItem(this, Index);
    Changed(true);
}

void TWrapItem::SetDisplayName(const std::string& /*Value*/) {
    Changed(false);
}

void TWrapItem::Changed(bool AllItems) {
    if (FItems != nullptr && !FItems->IsUpdating()) FItems->Update(AllItems ? nullptr : this);
}

// --- TWrapItems -------------------------------------------------------------------------------

TWrapItems::TWrapItems() : FItemClass([] { return std::make_unique<TWrapItem>(); }) {}

TWrapItems::~TWrapItems() {
    BeginUpdate();
    // Listed items leave (owned ones are freed), then owned items listed
    // elsewhere are freed and leave their lists.
    Clear();
    while (!FOwned.empty()) {
        std::unique_ptr<TWrapItem> item = std::move(FOwned.back());
        FOwned.pop_back();
        item->FOwner = nullptr;
    }
}

TWrapItem* TWrapItems::New() {
    std::unique_ptr<TWrapItem> made = FItemClass();
    made->AfterConstruction();
    TWrapItem* item = made.get();
    item->FOwner = this;
    FOwned.push_back(std::move(made));
    item->SetItems(this);
    return item;
}

TWrapItem* TWrapItems::Insert(Integer Index) {
    TWrapItem* item = New();
    item->SetIndex(Index);
    return item;
}

void TWrapItems::InsertItem(TWrapItem* Item) {
    FList.push_back(Item);
    Item->FItems = this;
    Item->FHandle = FNextHandle++;
    SetItemName(Item);
    Notify(Item, wnAdded);
    Changed();
}

void TWrapItems::RemoveItem(TWrapItem* Item) {
    Notify(Item, wnExtracting);
    const auto it = std::find(FList.begin(), FList.end(), Item);
    if (it != FList.end()) FList.erase(it);
    Item->FItems = nullptr;
    Notify(Item, wnExtracted);
    Changed();
}

void TWrapItems::FreeOwned(TWrapItem* Item) {
    TWrapItems* owner = Item->FOwner;
    const auto it = std::find_if(owner->FOwned.begin(), owner->FOwned.end(),
                                 [Item](const std::unique_ptr<TWrapItem>& Owned) { return Owned.get() == Item; });
    std::unique_ptr<TWrapItem> freed = std::move(*it);
    owner->FOwned.erase(it);
    freed.reset(); // its destructor leaves its list
}

void TWrapItems::Delete(Integer Index) {
    TWrapItem* item = GetItem(Index);
    Notify(item, wnDeleting);
    if (item->FOwner != nullptr)
        FreeOwned(item);
    else
        RemoveItem(item);
}

void TWrapItems::Clear() {
    if (FList.empty()) return;
    BeginUpdate();
    try {
        DoClear();
        while (!FList.empty()) {
            TWrapItem* item = FList.front();
            if (item->FOwner != nullptr)
                FreeOwned(item);
            else
                RemoveItem(item);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWrapItems::Assign(const TObject* Source) {
    const auto* source = dynamic_cast<const TWrapItems*>(Source);
    if (source == nullptr) {
        TkvInterfacedPersistent::Assign(Source);
        return;
    }
    if (source == this) return;
    BeginUpdate();
    try {
        Clear();
        for (const TWrapItem* item : source->FList)
            New()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWrapItems::Changed() {
    if (!IsUpdating()) Update(nullptr);
}

TWrapItem* TWrapItems::FindItemID(Integer Handle) const {
    for (TWrapItem* item : FList)
        if (item->FHandle == Handle) return item;
    return nullptr;
}

TWrapItem* TWrapItems::FindByName(std::string_view Name) const {
    for (TWrapItem* item : FList)
        if (rtl::AnsiSameText(item->Name(), Name)) return item;
    return nullptr;
}

void TWrapItems::SetItem(Integer Index, const TWrapItem* Value) {
    GetItem(Index)->Assign(Value);
}

Integer TWrapItems::IndexOf(const TWrapItem* Item) const {
    const auto it = std::find(FList.begin(), FList.end(), Item);
    return it == FList.end() ? -1 : static_cast<Integer>(it - FList.begin());
}

std::string TWrapItems::GetItemAttr(Integer /*Attribute*/, Integer ItemIndex) const {
    return GetItem(ItemIndex)->GetDisplayName();
}

void TWrapItems::MoveItem(TWrapItem* Item, Integer Index) {
    const Integer from = IndexOf(Item);
    FList.erase(FList.begin() + from);
    FList.insert(FList.begin() + Index, Item);
}

// --- TByteSet and TShortSet -------------------------------------------------------------------

namespace {

// The sets keep Count = min(members, 255).
void IncludeFlag(std::array<Byte, 256>& Data, Byte& Count, Byte Index) {
    if (Data[Index] != 0) return;
    Data[Index] = 1;
    if (Count < 255) ++Count;
}

void ExcludeFlag(std::array<Byte, 256>& Data, Byte& Count, Byte Index) {
    if (Data[Index] == 0) return;
    Data[Index] = 0;
    // At 255 the set may have held all 256 members: count again.
    if (Count == 255)
        Count = static_cast<Byte>(std::min<size_t>(255, std::count(Data.begin(), Data.end(), Byte{1})));
    else
        --Count;
}

} // namespace

TByteSet TByteSet::Create(Byte Value) {
    TByteSet set;
    set.Include(Value);
    return set;
}

TByteSet TByteSet::Create(std::initializer_list<Byte> Values) {
    TByteSet set;
    set.Include(Values);
    return set;
}

void TByteSet::Clear() {
    Data.fill(0);
    Count = 0;
}

void TByteSet::Fill() {
    Data.fill(1);
    Count = 255;
}

void TByteSet::Include(Byte Value) {
    IncludeFlag(Data, Count, Value);
}

void TByteSet::Include(std::initializer_list<Byte> Values) {
    for (Byte value : Values)
        Include(value);
}

void TByteSet::Exclude(Byte Value) {
    ExcludeFlag(Data, Count, Value);
}

void TByteSet::Exclude(std::initializer_list<Byte> Values) {
    for (Byte value : Values)
        Exclude(value);
}

std::string TByteSet::Elements(char Separator) const {
    std::string text;
    if (Count == 0) return text;
    for (Integer value = 0; value < 256; ++value)
        if (Data[static_cast<size_t>(value)] != 0) {
            if (!text.empty()) text += Separator;
            text += rtl::IntToStr(value);
        }
    return text;
}

std::vector<Byte> TByteSet::ElmArray() const {
    std::vector<Byte> values;
    for (Integer value = 0; value < 256; ++value)
        if (Data[static_cast<size_t>(value)] != 0) values.push_back(static_cast<Byte>(value));
    return values;
}

TShortSet TShortSet::Create(Shint Value) {
    TShortSet set;
    set.Include(Value);
    return set;
}

TShortSet TShortSet::Create(std::initializer_list<Shint> Values) {
    TShortSet set;
    set.Include(Values);
    return set;
}

void TShortSet::Clear() {
    Data.fill(0);
    Count = 0;
}

void TShortSet::Fill() {
    Data.fill(1);
    Count = 255;
}

void TShortSet::Include(Shint Value) {
    IncludeFlag(Data, Count, TshintHelper::Index(Value));
}

void TShortSet::Include(std::initializer_list<Shint> Values) {
    for (Shint value : Values)
        Include(value);
}

void TShortSet::Exclude(Shint Value) {
    ExcludeFlag(Data, Count, TshintHelper::Index(Value));
}

void TShortSet::Exclude(std::initializer_list<Shint> Values) {
    for (Shint value : Values)
        Exclude(value);
}

std::string TShortSet::Elements(char Separator) const {
    std::string text;
    if (Count == 0) return text;
    for (Integer value = -128; value < 128; ++value)
        if (Has(static_cast<Shint>(value))) {
            if (!text.empty()) text += Separator;
            text += rtl::IntToStr(value);
        }
    return text;
}

std::vector<Shint> TShortSet::ElmArray() const {
    std::vector<Shint> values;
    for (Integer value = -128; value < 128; ++value)
        if (Has(static_cast<Shint>(value))) values.push_back(static_cast<Shint>(value));
    return values;
}

// --- TprmStringsHelper ------------------------------------------------------------------------

namespace {

void CheckTagList(const TStrings& List) {
    if (const auto* list = dynamic_cast<const TStringList*>(&List); list != nullptr && list->OwnsObjects())
        throw EprmException("A list that owns its objects can not keep tags");
}

TObject* TagObject(Integer Tag) {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(Tag));
}

} // namespace

Integer TprmStringsHelper::AddTag(TStrings& Self, const std::string& Text, Integer Tag) {
    CheckTagList(Self);
    return Self.AddObject(Text, TagObject(Tag));
}

Integer TprmStringsHelper::Add(TStrings& Self, std::string_view Format, std::initializer_list<FormatArg> Args) {
    return Self.Add(rtl::Format(Format, Args));
}

Integer TprmStringsHelper::Add(TStrings& Self, std::string_view Format, std::initializer_list<FormatArg> Args,
                               Integer Tag) {
    return AddTag(Self, rtl::Format(Format, Args), Tag);
}

Integer TprmStringsHelper::Add(TStrings& Self, std::string_view Format, std::initializer_list<FormatArg> Args,
                               TObject* Object) {
    return Self.AddObject(rtl::Format(Format, Args), Object);
}

Integer TprmStringsHelper::TagOf(const TStrings& Self, Integer Index) {
    return static_cast<Integer>(reinterpret_cast<intptr_t>(Self.GetObject(Index)));
}

void TprmStringsHelper::DeleteObject(TStrings& Self, const TObject* Object) {
    const int32_t index = Self.IndexOfObject(Object);
    if (index >= 0) Self.Delete(index);
}

void TprmStringsHelper::RemoveLines(TStrings& Self, const TStringsRemoveProc& Proc) {
    for (int32_t i = Self.Count() - 1; i >= 0; --i) {
        bool remove = false;
        Proc(Self.Get(i), remove);
        if (remove) Self.Delete(i);
    }
}

void TprmStringsHelper::SetAsStringArray(TStrings& Self, const std::vector<std::string>& Lines) {
    Self.Clear();
    Self.AddStrings(Lines);
}

std::string TprmStringsHelper::AsSingleLine(const TStrings& Self) {
    return prmStrings::ToSingleLine(Self.Text());
}

std::string TprmStringsHelper::ReadString(const TStrings& Self, const std::string& Name, const std::string& Default) {
    const int32_t index = Self.IndexOfName(Name);
    return index < 0 ? Default : Self.ValueFromIndex(index);
}

bool TprmStringsHelper::ReadBool(const TStrings& Self, const std::string& Name, bool Default) {
    return rtl::StrToBoolDef(ReadString(Self, Name, "0"), Default);
}

bool TprmStringsHelper::ReadSwitch(const TStrings& Self, const std::string& Name, bool Default,
                                   bool DefaultWhenPresent) {
    const int32_t index = Self.IndexOfName(Name);
    if (index >= 0) {
        const std::string value = Self.ValueFromIndex(index);
        return value.empty() ? DefaultWhenPresent : rtl::StrToBoolDef(value, Default);
    }
    return Self.IndexOf(Name) >= 0 ? DefaultWhenPresent : Default;
}

// --- TprmIntegerList --------------------------------------------------------------------------

Integer TprmIntegerList::Add(Integer Value) {
    if (FCount == FSize) {
        FSize = FSize < 1024 ? FSize + 256 : FSize * 2;
        FList.resize(static_cast<size_t>(FSize));
    }
    FList[static_cast<size_t>(FCount)] = Value;
    return FCount++;
}

Integer TprmIntegerList::Add(const std::vector<Integer>& Values) {
    for (Integer value : Values)
        Add(value);
    return static_cast<Integer>(Values.size());
}

Integer TprmIntegerList::Add(std::string_view Text) {
    return Add(prmClasses::TextToIntArray(Text));
}

std::unique_ptr<TprmIntegerList> TprmIntegerList::Clone() const {
    auto clone = rtl::New<TprmIntegerList>();
    clone->FList = FList;
    clone->FCount = FCount;
    clone->FSize = FSize;
    return clone;
}

Integer TprmIntegerList::IndexOf(Integer Value) const {
    for (Integer i = 0; i < FCount; ++i)
        if (FList[static_cast<size_t>(i)] == Value) return i;
    return -1;
}

Integer TprmIntegerList::GetItems(Integer Index) const {
    return Index >= 0 && Index < FCount ? FList[static_cast<size_t>(Index)] : 0;
}

Integer TprmIntegerList::DeleteIndex(Integer Index) {
    if (Index >= 0 && Index < FCount) {
        std::copy(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
        --FCount;
    }
    return FCount;
}

Integer TprmIntegerList::Delete(Integer Value) {
    const Integer index = IndexOf(Value);
    DeleteIndex(index);
    return index;
}

Integer TprmIntegerList::Delete(const std::vector<Integer>& Values) {
    for (Integer value : Values)
        Delete(value);
    return static_cast<Integer>(Values.size());
}

Integer TprmIntegerList::DeleteNegative() {
    const auto end = std::remove_if(FList.begin(), FList.begin() + FCount, [](Integer V) { return V < 0; });
    FCount = static_cast<Integer>(end - FList.begin());
    return FCount;
}

std::vector<Integer> TprmIntegerList::GetAsArray() const {
    return std::vector<Integer>(FList.begin(), FList.begin() + FCount);
}

void TprmIntegerList::SetAsArray(const std::vector<Integer>& Values) {
    Clear();
    Add(Values);
}

std::string TprmIntegerList::GetAsStringArray() const {
    std::string text = "{";
    for (Integer i = 0; i < FCount; ++i) {
        if (i > 0) text += ',';
        text += rtl::IntToStr(FList[static_cast<size_t>(i)]);
    }
    return text + "}";
}

void TprmIntegerList::SetAsStringArray(std::string_view Text) {
    Clear();
    Add(Text);
}

std::string TprmIntegerList::GetAsCSV() const {
    std::string text;
    for (Integer i = 0; i < FCount; ++i) {
        if (i > 0) text += ';';
        text += rtl::IntToStr(FList[static_cast<size_t>(i)]);
    }
    return text;
}

void TprmIntegerList::SetAsCSV(std::string_view Text) {
    Clear();
    Add(prmClasses::CsvToIntArray(Text));
}

void TprmIntegerList::FastAccess(const std::function<void(TDictionaryEx<Integer, bool>& Values)>& Proc) const {
    auto values = rtl::New<TDictionaryEx<Integer, bool>>(FCount);
    for (Integer i = 0; i < FCount; ++i)
        values->Add(FList[static_cast<size_t>(i)], true);
    Proc(*values);
}

// --- array text forms -------------------------------------------------------------------------

namespace prmClasses {

namespace {

// Drops the first character and the last (whatever they are).
std::string_view Inner(std::string_view Text) {
    const size_t first = rtl::Utf16ToByteOffset(Text, 1);
    const size_t last = rtl::Utf16ToByteOffset(Text, rtl::Utf16Length(Text) - 1);
    return first >= last ? std::string_view() : Text.substr(first, last - first);
}

std::vector<Integer> IntPieces(std::string_view Text, char Separator) {
    std::vector<Integer> values;
    for (const std::string& piece : kvUtils::SplitAt(Text, Separator))
        values.push_back(rtl::StrToIntDef(piece, 0));
    return values;
}

} // namespace

std::vector<Integer> TextToIntArray(std::string_view Text) {
    if (Text.empty() || Text == "{}" || Text == "[]") return {};
    if (Text.front() == '{' || Text.front() == '[') Text = Inner(Text);
    return IntPieces(Text, ',');
}

std::vector<Integer> CsvToIntArray(std::string_view Text) {
    if (Text.empty()) return {};
    return IntPieces(Text, ';');
}

std::vector<Currency> TextToCurrArray(std::string_view Text) {
    if (Text.empty() || Text == "{}") return {};
    if (Text.front() == '{') Text = Inner(Text);
    std::vector<Currency> values;
    for (const std::string& piece : kvUtils::SplitAt(Text, ','))
        values.push_back(rtl::StrToCurrDef(rtl::TrimLeft(piece), Currency()));
    return values;
}

std::vector<std::string> TextToStringArray(std::string_view Text, char16_t Quote) {
    if (Text.empty() || Text == "{}" || Text == "[]") return {};
    std::vector<std::string> values;
    for (const std::string& piece : kvUtils::SplitAt(Inner(Text), ','))
        values.push_back(Quote != 0 ? prmStrings::DequotedStr(piece, Quote) : rtl::Trim(piece));
    return values;
}

std::string StringArrayToText(const std::vector<std::string>& Values) {
    if (Values.empty()) return {};
    std::string text = "{";
    for (size_t i = 0; i < Values.size(); ++i) {
        if (i > 0) text += ',';
        text += Values[i];
    }
    return text + "}";
}

std::unique_ptr<TDictionaryEx<Integer, bool>> TextToIntDisctionary(std::string_view Text) {
    const std::vector<Integer> values = TextToIntArray(Text);
    auto dictionary = rtl::New<TDictionaryEx<Integer, bool>>(static_cast<Int64>(values.size()));
    for (Integer value : values)
        dictionary->Add(value, true);
    return dictionary;
}

std::unique_ptr<TJSONArray> BytesToJsonArr(const Byte* Data, Integer Count) {
    auto array = rtl::New<TJSONArray>(nullptr);
    for (Integer i = 0; i < Count; ++i)
        array->Add(pmpClasses::NewJsonNumber(Int64{Data[i]}));
    return array;
}

std::unique_ptr<TJSONArray> BytesToJsonArr(const TBytes& Bytes) {
    return BytesToJsonArr(Bytes.data(), static_cast<Integer>(Bytes.size()));
}

std::string BytesToJson(const Byte* Data, Integer Count) {
    return pmpClasses::JsonText(BytesToJsonArr(Data, Count).get());
}

std::string BytesToJson(const TBytes& Bytes) {
    return BytesToJson(Bytes.data(), static_cast<Integer>(Bytes.size()));
}

TBytes JsonArrToBytes(const TJSONArray* Array) {
    TBytes bytes;
    if (Array == nullptr) return bytes;
    for (Int64 i = 0; i < Array->Count(); ++i) {
        const TJSONValue* element = Array->Item(i);
        const std::string text = pmpClasses::JsonValueText(element);
        Integer value = 0;
        if (dynamic_cast<const TDON_Number*>(element) == nullptr || !rtl::TryStrToInt(text, value) || value < 0 ||
            value > 255)
            throw EConvertError("'" + text + "' is not a byte value");
        bytes.push_back(static_cast<Byte>(value));
    }
    return bytes;
}

TBytes JsonToBytes(std::string_view Text) {
    const std::unique_ptr<TJSONValue> value = pmpClasses::ParseJSONValue(Text);
    if (!value) return {};
    const auto* array = dynamic_cast<const TJSONArray*>(value.get());
    if (array == nullptr) throw EInvalidCast("Invalid class typecast");
    return JsonArrToBytes(array);
}

} // namespace prmClasses

// --- paint columns and key records ------------------------------------------------------------

const TPropTable TprmPaintColumn::Table{
    "TprmPaintColumn",
    nullptr,
    {pmpPropTables::MakeProp("Name", &TprmPaintColumn::Name, &TprmPaintColumn::SetName),
     pmpPropTables::MakeProp("Width", &TprmPaintColumn::Width, &TprmPaintColumn::SetWidth)},
    {}};

namespace {
const TPropTableRegistrar PaintColumnTable(&TprmPaintColumn::Table);
} // namespace

TprmPaintColumn* TprmPaintColumns::Add() {
    auto column = rtl::New<TprmPaintColumn>();
    TprmPaintColumn* added = column.get();
    TprmObjectList<TprmPaintColumn>::Add(std::move(column));
    return added;
}

TprmPaintColumn* TprmPaintColumns::Add(const std::string& Name, Integer Width) {
    TprmPaintColumn* column = Add();
    column->SetName(Name);
    column->SetWidth(Width);
    return column;
}

void TprmPaintColumns::SetItem(Integer Index, const TprmPaintColumn& Value) {
    TprmPaintColumn* column = Items(Index);
    column->SetName(Value.Name());
    column->SetWidth(Value.Width());
}

Integer TprmPaintColumns::SumWidth() const {
    Integer sum = 0;
    for (const TprmPaintColumn* column : *this)
        sum += column->Width();
    return sum;
}

void TKeyRec::Clear() {
    *this = TKeyRec();
}

std::string TKeyRec::CodeName() const {
    return prmStrings::MergeCode(Code, Name);
}

bool TKeyArrayHelper::IsExists(const TKeyArray& Self, Integer ID) {
    return ID >= 0 && ID < Length(Self) && Self[static_cast<size_t>(ID)].Hit != 0;
}
