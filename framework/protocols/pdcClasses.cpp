#include "framework/protocols/pdcClasses.h"

#include "framework/objects/prmStrings.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

// --- routines -------------------------------------------------------------------------------

const TTypeInfo* RttiEnumTypeInfo(TDataHeaderType) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo(
        "TDataHeaderType",
        {"dhtString", "dhtInteger", "dhtCardinal", "dhtBoolean", "dhtCurrency", "dhtDouble", "dhtDateTime", "dhtBytes"},
        sizeof(TDataHeaderType));
    return &info;
}

namespace pdcClasses {

std::string ProtocolName(TDataProtocol Protocol) {
    return Protocol == dpJSON ? "JSON" : "VQL";
}

std::string FormatSize(Int64 Size) {
    return prmStrings::LeadToLeft(rtl::IntToStr(Size), 10, u' ');
}

std::string BytesToText(const TBytes& Bytes) {
    if (Bytes.empty()) return {};
    std::string text = "{";
    for (size_t i = 0; i < Bytes.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(Bytes[i]);
    }
    return text + "}";
}

namespace {

// A whole number of the piece: a fraction is cut, no number gives 0.
Int64 WholeNumber(std::string_view Piece) {
    const std::string text = rtl::Trim(Piece);
    Int64 value = 0;
    if (rtl::TryStrToInt64(text, value)) return value;
    double real = 0;
    if (rtl::TryStrToFloat(text, real, rtl::InvariantFormatSettings()) && std::isfinite(real) &&
        std::fabs(real) < 9.2e18)
        return static_cast<Int64>(real);
    return 0;
}

} // namespace

TBytes TextToBytes(std::string_view Text) {
    if (Text.empty() || Text == "{}" || Text == "[]") return {};
    std::string_view body = Text;
    if (body.front() == '{' || body.front() == '[') body = body.size() >= 2 ? body.substr(1, body.size() - 2) : "";
    TBytes bytes;
    size_t start = 0;
    for (;;) {
        const size_t comma = body.find(',', start);
        const std::string_view piece = body.substr(start, comma == std::string_view::npos ? body.npos : comma - start);
        bytes.push_back(static_cast<Byte>(WholeNumber(piece) & 0xFF));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return bytes;
}

std::string FloatText(double Value) {
    return rtl::FloatToStr(Value, rtl::InvariantFormatSettings());
}

std::string CurrencyText(Currency Value) {
    return rtl::CurrToStr(Value, rtl::InvariantFormatSettings());
}

bool pdcIsNullString(std::string_view Text) {
    return Text == sNullString;
}

bool pdcIsNullString(const char16_t* Chars, Integer Length) {
    if (Length != 5 || Chars == nullptr) return false;
    for (Integer i = 0; i < 5; ++i)
        if (Chars[i] != static_cast<char16_t>(sNullString[static_cast<size_t>(i)])) return false;
    return true;
}

bool pdcIsNullString(const Byte* Bytes, Integer Length) {
    return Length == 5 && Bytes != nullptr && std::memcmp(Bytes, sNullString.data(), 5) == 0;
}

void pdcLog(const std::string& Text) {
    prmClasses::DebugWriteln(Text);
    pmpUtils::LogAppMsg(std::string_view(Text));
}

void pdcLog(std::string_view Format, std::initializer_list<FormatArg> Args) {
    pdcLog(rtl::Format(Format, Args));
}

void pdcLogBeginTick() {
    prmClasses::LogBeginTickDebug();
}

void pdcLogEndTick(const std::string& Title) {
    (void)prmClasses::LogEndTick(Title);
}

void pdcLogEndTick(std::string_view Format, std::initializer_list<FormatArg> Args) {
    pdcLogEndTick(rtl::Format(Format, Args));
}

} // namespace pdcClasses

using namespace pdcClasses;

// --- TStreamDataHeader ------------------------------------------------------------------------

const TPropTable TStreamDataHeader::Table{
    "TStreamDataHeader",
    nullptr,
    {rtl::MakeProp("Guid", &TStreamDataHeader::Guid, &TStreamDataHeader::SetGuid),
     rtl::MakeProp("Name", &TStreamDataHeader::Name, &TStreamDataHeader::SetName),
     rtl::MakeProp("Data", &TStreamDataHeader::Data, &TStreamDataHeader::SetData),
     rtl::MakeProp("DataSize", &TStreamDataHeader::DataSize, &TStreamDataHeader::SetDataSize).WithDefault(0),
     rtl::MakeProp("DataType", &TStreamDataHeader::DataType, &TStreamDataHeader::SetDataType).WithDefault(dhtString)},
    {}};

void TStreamDataHeader::SetGuid(const std::string& Value) {
    FGuid = Value;
    if (FListRenames) FListRenames->fetch_add(1, std::memory_order_acq_rel);
}

void TStreamDataHeader::SetName(const std::string& Value) {
    FName = Value;
    if (FListRenames) FListRenames->fetch_add(1, std::memory_order_acq_rel);
}

void TStreamDataHeader::SetValueText(std::string_view Text, TDataHeaderType Type) {
    FData = rtl::Base64Encode(rtl::Utf8ToUtf16LEBytes(Text));
    FDataType = Type;
}

std::string TStreamDataHeader::AsString() const {
    if (FData.empty()) return {};
    try {
        return rtl::Utf16LEBytesToUtf8(rtl::Base64Decode(FData));
    } catch (const Exception&) {
        return {};
    }
}

Integer TStreamDataHeader::AsInteger() const {
    Integer value = 0;
    return rtl::TryStrToInt(AsString(), value) ? value : 0;
}

Cardinal TStreamDataHeader::AsCardinal() const {
    Int64 value = 0;
    if (!rtl::TryStrToInt64(AsString(), value)) return 0;
    return static_cast<Cardinal>(static_cast<UInt64>(value) & 0xFFFFFFFFu);
}

bool TStreamDataHeader::AsBoolean() const {
    return prmStrings::StrToBoolEx(AsString(), false);
}

Currency TStreamDataHeader::AsCurrency() const {
    Currency value;
    return rtl::TryStrToCurr(AsString(), value, rtl::InvariantFormatSettings()) ? value : Currency();
}

double TStreamDataHeader::AsDouble() const {
    const std::string digits = prmStrings::RemoveNonFloatChar(AsString());
    double value = 0;
    return rtl::TryStrToFloat(digits, value, rtl::InvariantFormatSettings()) ? value : 0.0;
}

Variant TStreamDataHeader::Value() const {
    switch (FDataType) {
    case dhtInteger:
        return Variant(AsInteger());
    case dhtCardinal:
        return Variant(AsCardinal());
    case dhtBoolean:
        return Variant(AsBoolean());
    case dhtCurrency:
        return Variant(AsCurrency());
    case dhtDouble:
        return Variant(AsDouble());
    case dhtDateTime:
        return Variant(AsDateTime());
    case dhtBytes:
        return Variant(TextToBytes(AsString()));
    default: {
        std::string text = AsString();
        if (pdcIsNullString(text)) return Variant::Null();
        return Variant(std::move(text));
    }
    }
}

void TStreamDataHeader::Assign(const TObject* Source) {
    const auto* header = dynamic_cast<const TStreamDataHeader*>(Source);
    if (header == nullptr) return;
    FGuid = header->FGuid;
    FName = header->FName;
    FData = header->FData;
    FDataSize = header->FDataSize;
    FDataType = header->FDataType;
}

// --- TStreamDataHeaders -----------------------------------------------------------------------

const TPropTable TStreamDataHeaders::Table{"TStreamDataHeaders", nullptr, {}, {}};

std::unique_ptr<TVQLItem> TStreamDataHeaders::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TStreamDataHeader>();
}

namespace {

// Text as rtl::SameText compares it: decoded (an ill-formed sequence is one
// replacement character), ASCII letters in upper case.
void AppendFolded(std::string& Key, std::string_view Text) {
    for (size_t pos = 0; pos < Text.size();) {
        const auto c = static_cast<unsigned char>(Text[pos]);
        if (c < 0x80) {
            Key += static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
            ++pos;
            continue;
        }
        rtl::Utf8Encode(rtl::Utf8Decode(Text, pos), Key);
    }
}

// Texts that rtl::SameText finds equal give one key; the key's candidates
// are still compared, since group and name run together in it.
std::string IndexKey(std::string_view Group, std::string_view Name) {
    std::string key;
    key.reserve(Group.size() + Name.size() + 1);
    AppendFolded(key, Group);
    key += '\0';
    AppendFolded(key, Name);
    return key;
}

bool IsHeader(const TStreamDataHeader* Header, std::string_view Group, std::string_view Name) {
    return rtl::SameText(Header->Guid(), Group) && rtl::SameText(Header->Name(), Name);
}

} // namespace

// The headers of each key, in list order; made for the rename count Renames.
struct TStreamDataHeaders::TIndex {
    std::unordered_map<std::string, std::vector<TStreamDataHeader*>> Headers;
    UInt64 Renames = 0;
};

TStreamDataHeaders::TStreamDataHeaders() : TVQLItems(true) {}

TStreamDataHeaders::~TStreamDataHeaders() = default;

void TStreamDataHeaders::Inserted(Integer Index, TVQLItem* Item) {
    TVQLItems::Inserted(Index, Item);
    if (auto* header = dynamic_cast<TStreamDataHeader*>(Item)) header->FListRenames = FRenames;
}

void TStreamDataHeaders::Update() {
    TVQLItems::Update();
    if (!FAppending) FIndexStale.store(true, std::memory_order_release);
}

TStreamDataHeaders::TIndex& TStreamDataHeaders::CurrentIndex() const {
    const UInt64 renames = FRenames->load(std::memory_order_acquire);
    if (FIndex && !FIndexStale.load(std::memory_order_acquire) && FIndex->Renames == renames) return *FIndex;
    auto index = std::make_unique<TIndex>();
    index->Renames = renames;
    index->Headers.reserve(static_cast<size_t>(Count()));
    for (Integer i = 0; i < Count(); ++i) {
        TStreamDataHeader* header = Items(i);
        index->Headers[IndexKey(header->Guid(), header->Name())].push_back(header);
    }
    FIndex = std::move(index);
    FIndexStale.store(false, std::memory_order_release);
    return *FIndex;
}

TStreamDataHeader* TStreamDataHeaders::FindInList(std::string_view Group, std::string_view Name) const {
    for (Integer i = 0; i < Count(); ++i)
        if (IsHeader(Items(i), Group, Name)) return Items(i);
    return nullptr;
}

TStreamDataHeader* TStreamDataHeaders::FindHeader(std::string_view Group, std::string_view Name) const {
    if (Count() < IndexFrom) return FindInList(Group, Name);
    return FindIndexed(IndexKey(Group, Name), Group, Name);
}

TStreamDataHeader* TStreamDataHeaders::FindIndexed(const std::string& Key, std::string_view Group,
                                                   std::string_view Name) const {
    std::lock_guard lock(FIndexLock);
    const TIndex& index = CurrentIndex();
    const auto found = index.Headers.find(Key);
    if (found == index.Headers.end()) return nullptr;
    TStreamDataHeader* first = nullptr;
    for (TStreamDataHeader* header : found->second) {
        if (!IsHeader(header, Group, Name)) continue;
        // Two of one name come only from a reader; an exchange or a sort may
        // have turned their order since the index was made, so the list says.
        if (first != nullptr) return FindInList(Group, Name);
        first = header;
    }
    return first;
}

TStreamDataHeader* TStreamDataHeaders::ForceHeader(const std::string& Group, const std::string& Name) {
    const bool indexed = Count() >= IndexFrom;
    const std::string key = indexed ? IndexKey(Group, Name) : std::string();
    if (TStreamDataHeader* found = indexed ? FindIndexed(key, Group, Name) : FindInList(Group, Name)) return found;
    auto header = rtl::New<TStreamDataHeader>();
    header->SetGuid(Group);
    header->SetName(Name);
    TStreamDataHeader* added = header.get();
    {
        // The index takes the new header below instead of being made again.
        struct TAppending {
            bool& Flag;
            ~TAppending() { Flag = false; }
        } appending{FAppending};
        FAppending = true;
        Add(std::move(header));
    }
    std::lock_guard lock(FIndexLock);
    if (FIndex && !FIndexStale.load(std::memory_order_acquire) &&
        FIndex->Renames == FRenames->load(std::memory_order_acquire))
        FIndex->Headers[indexed ? key : IndexKey(Group, Name)].push_back(added);
    return added;
}

namespace {

TStreamDataHeader* Store(TStreamDataHeader* Header, std::string_view Text, TDataHeaderType Type) {
    Header->SetValueText(Text, Type);
    return Header;
}

// The text and header type of a variant.
void VariantText(const Variant& Value, std::string& Text, TDataHeaderType& Type) {
    Type = dhtString;
    switch (Value.VarType() & ~(varArray | varByRef)) {
    case varNull:
        Text = std::string(sNullString);
        return;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        if (Value.VarType() == varByteArray) {
            Type = dhtBytes;
            Text = BytesToText(Value.AsBytes());
            return;
        }
        Type = dhtInteger;
        Text = rtl::IntToStr(Value.AsInt64());
        return;
    case varSingle:
    case varDouble:
        Type = dhtDouble;
        Text = FloatText(Value.AsDouble());
        return;
    case varDate:
        Type = dhtDateTime;
        Text = FloatText(Value.AsDateTime().Value);
        return;
    case varCurrency:
        Type = dhtCurrency;
        Text = CurrencyText(Value.AsCurrency());
        return;
    case varBoolean:
        Type = dhtBoolean;
        Text = Value.AsBoolean() ? "True" : "False";
        return;
    default:
        Text = Value.IsEmpty() ? std::string() : Value.AsString();
        return;
    }
}

} // namespace

TStreamDataHeader* TStreamDataHeaders::RegisterHeader(const std::string& Group, const std::string& Name,
                                                      std::string_view Value) {
    return Store(ForceHeader(Group, Name), Value, dhtString);
}

TStreamDataHeader* TStreamDataHeaders::RegisterHeader(const std::string& Group, const std::string& Name,
                                                      Integer Value) {
    return Store(ForceHeader(Group, Name), rtl::IntToStr(Value), dhtInteger);
}

TStreamDataHeader* TStreamDataHeaders::RegisterHeader(const std::string& Group, const std::string& Name,
                                                      Cardinal Value) {
    return Store(ForceHeader(Group, Name), std::to_string(Value), dhtCardinal);
}

TStreamDataHeader* TStreamDataHeaders::RegisterHeader(const std::string& Group, const std::string& Name, bool Value) {
    return Store(ForceHeader(Group, Name), Value ? "True" : "False", dhtBoolean);
}

TStreamDataHeader* TStreamDataHeaders::RegisterHeader(const std::string& Group, const std::string& Name,
                                                      Currency Value) {
    return Store(ForceHeader(Group, Name), CurrencyText(Value), dhtCurrency);
}

TStreamDataHeader* TStreamDataHeaders::RegisterHeader(const std::string& Group, const std::string& Name, double Value) {
    return Store(ForceHeader(Group, Name), FloatText(Value), dhtDouble);
}

TStreamDataHeader* TStreamDataHeaders::RegisterHeader(const std::string& Group, const std::string& Name,
                                                      TDateTime Value) {
    return Store(ForceHeader(Group, Name), FloatText(Value.Value), dhtDateTime);
}

TStreamDataHeader* TStreamDataHeaders::RegisterHeader(const std::string& Group, const std::string& Name,
                                                      const Variant& Value) {
    std::string text;
    TDataHeaderType type = dhtString;
    VariantText(Value, text, type);
    return Store(ForceHeader(Group, Name), text, type);
}

TStreamDataHeader* TStreamDataHeaders::RegisterHeader(const TStreamDataHeader* Header) {
    return RegisterHeader(Header->Guid(), Header->Name(), Header->AsString());
}

std::string TStreamDataHeaders::GetAsString(std::string_view Group, std::string_view Name) const {
    const TStreamDataHeader* header = FindHeader(Group, Name);
    return header ? header->AsString() : std::string();
}

Integer TStreamDataHeaders::GetAsInteger(std::string_view Group, std::string_view Name) const {
    const TStreamDataHeader* header = FindHeader(Group, Name);
    return header ? header->AsInteger() : 0;
}

Cardinal TStreamDataHeaders::GetAsCardinal(std::string_view Group, std::string_view Name) const {
    const TStreamDataHeader* header = FindHeader(Group, Name);
    return header ? header->AsCardinal() : 0;
}

bool TStreamDataHeaders::GetAsBoolean(std::string_view Group, std::string_view Name) const {
    const TStreamDataHeader* header = FindHeader(Group, Name);
    return header && header->AsBoolean();
}

Currency TStreamDataHeaders::GetAsCurrency(std::string_view Group, std::string_view Name) const {
    const TStreamDataHeader* header = FindHeader(Group, Name);
    return header ? header->AsCurrency() : Currency();
}

double TStreamDataHeaders::GetAsDouble(std::string_view Group, std::string_view Name) const {
    const TStreamDataHeader* header = FindHeader(Group, Name);
    return header ? header->AsDouble() : 0.0;
}

TDateTime TStreamDataHeaders::GetAsDateTime(std::string_view Group, std::string_view Name) const {
    const TStreamDataHeader* header = FindHeader(Group, Name);
    return header ? header->AsDateTime() : TDateTime(0.0);
}

TStreamDataHeader* TStreamDataHeaders::SysError(const std::string& Message) {
    TStreamDataHeader* header = RegisterHeader("System", "Error", Message);
    DoSysError(Message);
    return header;
}

TStreamDataHeader* TStreamDataHeaders::SysError(std::string_view Format, std::initializer_list<FormatArg> Args) {
    return SysError(rtl::Format(Format, Args));
}

TStreamDataHeader* TStreamDataHeaders::SysWarning(const std::string& Name, const std::string& Text) {
    return RegisterHeader("Warning", Name, Text);
}

std::unique_ptr<TJSONObject> TStreamDataHeaders::MakeJSON() {
    auto json = std::make_unique<TJSONObject>(nullptr);
    TJSONArray* items = json->AddArray("Items");
    for (Integer i = 0; i < Count(); ++i) {
        const TStreamDataHeader* header = Items(i);
        TJSONObject* item = items->AddObject();
        item->Add("Guid", header->Guid());
        item->Add("Name", header->Name());
        item->Add("Data", header->AsString());
        item->Add("DataSize", header->DataSize());
        item->Add("DataType", static_cast<Integer>(header->DataType()));
    }
    DoMakeJSON(json.get());
    return json;
}

namespace {

std::string JsonText(const TJSONValue* Object, std::string_view Name) {
    const TJSONValue* value = Object->FindItem(Name);
    if (value == nullptr || pmpClasses::JsonIsNull(value)) return {};
    return pmpClasses::JsonValueText(value);
}

Integer JsonInteger(const TJSONValue* Object, std::string_view Name) {
    const TJSONValue* value = Object->FindItem(Name);
    if (value == nullptr || value->DONKind() != TDON_Value::dkNumber) return 0;
    const double number = value->GetAsDouble();
    if (!std::isfinite(number) || std::fabs(number) > 2147483647.0) return 0;
    return static_cast<Integer>(number);
}

} // namespace

void TStreamDataHeaders::LoadJSON(const Byte* Bytes, Int64 Count) {
    std::unique_ptr<TJSONValue> parsed = pmpClasses::ParseJSONValue(Bytes, Count, {jpoIsUTF8});
    if (!parsed) return;
    const auto* json = dynamic_cast<const TJSONObject*>(parsed.get());
    if (json == nullptr) throw EInvalidCast("Invalid class typecast");
    const TJSONValue* items = json->FindItem("Items");
    if (items != nullptr && items->DONKind() == TDON_Value::dkArray) {
        for (const TJSONValue* element : static_cast<const TJSONArray&>(*items)) {
            auto header = rtl::New<TStreamDataHeader>();
            header->SetGuid(JsonText(element, "Guid"));
            header->SetName(JsonText(element, "Name"));
            header->SetValueText(JsonText(element, "Data"), dhtString);
            header->SetDataSize(JsonInteger(element, "DataSize"));
            const Integer type = JsonInteger(element, "DataType");
            header->SetDataType(type >= dhtString && type <= dhtBytes ? static_cast<TDataHeaderType>(type) : dhtString);
            Add(std::move(header));
        }
    }
    DoLoadJSON(json);
}

// --- TStreamData ------------------------------------------------------------------------------

const TPropTable TStreamData::Table{"TStreamData",
                                    &TStreamDataHeaders::Table,
                                    {rtl::MakeProp("Name", &TStreamData::Name, &TStreamData::SetName),
                                     rtl::MakeProp("Data", &TStreamData::Data, &TStreamData::SetData)},
                                    {}};

TStreamData::TStreamData() : FBuffer(std::make_unique<TprmBuffer>()) {}

TStreamData::~TStreamData() = default;

void TStreamData::Created() {
    TStreamDataHeaders::Created();
    Init();
}

void TStreamData::Init() {
    RegisterHeader("System", "Version", "1.0.0.1");
    RegisterHeader("System", "Compressed", "False");
    DoInit();
}

void TStreamData::Clear() {
    TStreamDataHeaders::Clear();
    FName.clear();
    FData.clear();
    FBuffer->Clear();
}

bool TStreamData::IsOK() const {
    return rtl::SameText(FName, "OK");
}

std::unique_ptr<TStreamDataHeaders> TStreamData::EnumHeaders(std::string_view Group) const {
    auto list = rtl::New<TStreamDataHeaders>();
    EnumHeaders(Group, *list);
    return list;
}

void TStreamData::EnumHeaders(std::string_view Group, TStreamDataHeaders& List) const {
    List.TStreamDataHeaders::Clear();
    for (Integer i = 0; i < Count(); ++i) {
        const TStreamDataHeader* header = Items(i);
        if (!rtl::SameText(header->Guid(), Group)) continue;
        auto copy = rtl::New<TStreamDataHeader>();
        copy->Assign(header);
        List.Add(std::move(copy));
    }
}

void TStreamData::RegisterHeaders(const TStreamDataHeaders* List) {
    if (List == nullptr) return;
    for (Integer i = 0; i < List->Count(); ++i) {
        const TStreamDataHeader* header = List->Items(i);
        ForceHeader(header->Guid(), header->Name())->Assign(header);
    }
}

void TStreamData::DoSysError(const std::string&) {
    FName = "Error";
}

void TStreamData::DoMakeJSON(TJSONObject* Json) {
    if (FBuffer->Count() > 0) Json->Add("Buffer", FBuffer->GetAsBase64());
}

void TStreamData::DoLoadJSON(const TJSONObject* Json) {
    FBuffer->Clear();
    const TJSONValue* buffer = Json->FindItem("Buffer");
    if (buffer != nullptr && !pmpClasses::JsonIsNull(buffer)) FBuffer->SetAsBase64(pmpClasses::JsonValueText(buffer));
}

namespace {
TPropTableRegistrar headerTable(&TStreamDataHeader::Table);
TPropTableRegistrar headersTable(&TStreamDataHeaders::Table);
TPropTableRegistrar dataTable(&TStreamData::Table);
} // namespace
