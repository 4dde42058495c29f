#include "framework/engines/prmJson.h"

#include "framework/engines/prmFilersScan.h"

#include "framework/objects/prmStrings.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <cstring>

namespace {

const TFormatSettings& Numbers() {
    return rtl::InvariantFormatSettings();
}

void DeclareJsonEntities(TprmEntities& Entities) {
    Entities.Add("&amp;", "&");
    Entities.Add("\\n", "\n");
    Entities.Add("\\r", "\r");
    Entities.Add("&lsqb;", "[");
    Entities.Add("&rsqb;", "]");
    Entities.Add("&comma;", "'");
    Entities.Add("&quot;", "\"");
    Entities.Add("&slash;", "\\");
    // The other control characters, which JSON strings may not hold as they
    // are: TAB as "\t", the rest as "\u00xx" (either case reads).
    Entities.Add("\\t", "\t");
    for (const char* digits : {"0123456789abcdef", "0123456789ABCDEF"})
        for (int code = 0; code < 0x20; ++code) {
            if (digits[10] == 'A' && (code & 15) < 10) continue; // no letter, declared already
            const std::string name = std::string("\\u00") + digits[code >> 4] + digits[code & 15];
            Entities.Add(name, std::string(1, static_cast<char>(code)));
        }
}

} // namespace

// --- TJsonWriter --------------------------------------------------------------------

void TJsonWriter::DeclareEntities() {
    DeclareJsonEntities(Entities());
}

void TJsonWriter::Init() {
    TprmfRttiWriter::Init();
    Header().Add("Language=Json");
    Header().Add("Version=1.0");
}

void TJsonWriter::BeginMember() {
    if (FValueOpen) WriteText(",\n", false);
    FValueOpen = false;
}

void TJsonWriter::WriteMemberHead(std::string_view Name, std::string_view Close) {
    WriteIndentedHead(FValueOpen ? ",\n" : "", "\"", Name, Close);
    FValueOpen = false;
}

void TJsonWriter::WriteStart(TObject* Instance) {
    WriteIndents();
    WritelnText("{", false);
    FValueOpen = false;
    OpenTag(ClassPlan(Instance).ClassName);
}

void TJsonWriter::WriteEnd(TObject*) {
    CloseTag();
    WriteIndents();
    WritelnText("}", false);
    FValueOpen = false;
}

void TJsonWriter::WriteStrValue(std::string_view Value) {
    WriteText("\"", false);
    WriteText(Value, true);
    WriteText("\"", false);
}

// Infinities and NaN are no JSON numbers: they go as strings, which read back.
void TJsonWriter::WriteNumber(double Value) {
    const std::string text = rtl::FloatToStr(Value, Numbers());
    if (std::isfinite(Value))
        WriteText(text, true);
    else
        WriteStrValue(text);
}

void TJsonWriter::WriteVariant(const Variant& Value) {
    switch (Value.VarType()) {
    case varBoolean:
        WriteText(Value.AsBoolean() ? "true" : "false", false);
        return;
    case varOleStr:
    case varString:
    case varUString:
        WriteStrValue(Value.AsString());
        return;
    case varDate: {
        const TDateTime date = Value.AsDateTime();
        std::string text = rtl::FormatDateTime("yyyy-mm-dd", date);
        if (date.Value != static_cast<double>(static_cast<Int64>(date.Value)))
            text += rtl::FormatDateTime(" hh:nn:ss", date);
        WriteStrValue(text);
        return;
    }
    case varNull:
    case varEmpty:
        // Read back as the empty text, as a missing value was.
        WriteStrValue("");
        return;
    default:
        if (Value.VarType() > varUInt64) return;
        if ((Value.VarType() == varSingle || Value.VarType() == varDouble) && !std::isfinite(Value.AsDouble()))
            WriteStrValue(Value.AsString()); // no JSON number
        else
            WriteText(Value.AsString(), true);
        return;
    }
}

void TJsonWriter::WriteProperty(TObject* Instance, const TPropInfo& Prop, bool) {
    const TTypeKind kind = Prop.Kind();
    if (!prmFilers::IsWrittenKind(kind)) return;
    WriteMemberHead(Prop.Name, "\": ");
    if (kind == tkClass) {
        WritelnText("{", false);
        OpenTag(Prop.Name);
        TObject* child = PropValue(Instance, Prop).AsObject();
        const auto* component =
            child != nullptr && ClassPlan(child).IsComponent ? dynamic_cast<const TComponent*>(child) : nullptr;
        if (component != nullptr && !component->IsSubComponent()) {
            if (WriteRefrences()) WriteText(component->Name(), false);
        } else {
            WriteObject(child, false);
        }
        CloseTag();
        // Directly after the last member's value, as the object's own end.
        WriteIndents();
        WriteText("}", false);
        FValueOpen = true;
        return;
    }
    if (kind == tkInterface) {
        prmFilers::RttiRegister().WriteInterface(Prop.Name, *this, Instance);
        FValueOpen = true;
        return;
    }
    if (prmFilers::IsStringKind(kind)) {
        WriteStrValue(PropText(Instance, Prop));
        FValueOpen = true;
        return;
    }
    const TValue& value = PropValue(Instance, Prop);
    switch (kind) {
    case tkInteger: {
        // A constant's name is a string to JSON; the reader takes either.
        std::string ident;
        if (rtl::IntToIdent(Prop.Constants, static_cast<int32_t>(value.AsOrdinal()), ident))
            WriteStrValue(ident);
        else
            WriteText(rtl::IntToStr(value.AsOrdinal()), false);
        break;
    }
    case tkChar:
    case tkWChar:
        WriteStrValue(value.AsString());
        break;
    case tkEnumeration: {
        // Booleans are JSON's true and false; other identifiers are strings.
        if (Prop.PropType == rtl::TypeInfoOf<bool>::Get()) {
            const Int64 ordinal = value.AsOrdinal();
            if (ordinal == 0 || ordinal == 1)
                WriteText(ordinal != 0 ? "true" : "false", false);
            else
                WriteText(LowerEnumName(Prop.PropType, ordinal), true);
        } else {
            WriteStrValue(LowerEnumName(Prop.PropType, value.AsOrdinal()));
        }
        break;
    }
    case tkFloat:
        if (Prop.IsCurrency())
            WriteText(rtl::CurrToStr(value.AsCurrency(), Numbers()), true);
        else
            WriteNumber(value.AsExtended());
        break;
    case tkSet:
        WriteStrValue(prmFilers::SetToText(Prop, value.AsOrdinal()));
        break;
    case tkInt64:
        WriteText(rtl::IntToStr(value.AsInt64()), false);
        break;
    case tkVariant:
        WriteVariant(value.AsVariant());
        break;
    default:
        break;
    }
    FValueOpen = true;
}

const std::string& TJsonWriter::LowerEnumName(const TTypeInfo* Type, Int64 Ordinal) {
    std::vector<std::string>& names = FLowerNames[Type];
    if (names.empty() && Type != nullptr)
        for (const std::string& name : Type->EnumNames)
            names.push_back(rtl::LowerCase(name));
    if (Ordinal >= 0 && Ordinal < static_cast<Int64>(names.size())) return names[static_cast<size_t>(Ordinal)];
    FLowerName = rtl::LowerCase(rtl::GetEnumName(Type, Ordinal));
    return FLowerName;
}

void TJsonWriter::WriteListBlock(const std::string& Name, const std::vector<TObject*>& Elements, bool Spaced) {
    if (Elements.empty()) return;
    WriteMemberHead(Name, Spaced ? "\" : [" : "\": [");
    WritelnText("", false);
    OpenTag(Name);
    for (size_t i = 0; i < Elements.size(); ++i) {
        if (i > 0) {
            WriteIndents();
            WritelnText(",", false);
        }
        WriteObject(Elements[i], true);
    }
    CloseTag();
    WriteIndents();
    WritelnText("]", false);
    FValueOpen = false;
}

// --- TJsonParser --------------------------------------------------------------------

bool TJsonParser::Next() {
    TprmStreamBuffer& buffer = FFiler.Buffer();
    buffer.SkipChars(prmFilersScan::Sets().Blanks);
    char16_t stop;
    if (!buffer.Peek(stop)) return false;
    static const TprmCharSet commas = CharSetOf(",");
    std::string& text = FFiler.TokenText();
    bool matched = false;
    buffer.ReadUntilChars(prmFilersScan::Sets().JsonStops, prmFilersScan::Sets().JsonQuotes, text, matched);
    if (!matched) return false;
    buffer.Peek(stop);
    FOpensObject = stop == u'{';
    const std::string_view view = text;
    const size_t colon = view.find(':');
    if (colon != std::string::npos) {
        FKind = TJsonPosKind::ppkProperty;
        FName.assign(prmFilers::DequotedView(prmFilers::TrimView(view.substr(0, colon)), '"'));
        FValue.assign(prmFilers::DequotedView(prmFilers::TrimView(view.substr(colon + 1)), '"'));
        if (stop != u'}') buffer.Step();
        return true;
    }
    buffer.Step();
    switch (stop) {
    case u'[':
        FKind = TJsonPosKind::ppkBOA;
        FName.clear();
        FValue.clear();
        break;
    case u']':
        FKind = TJsonPosKind::ppkEOA;
        FName.clear();
        FValue.clear();
        buffer.SkipChars(commas);
        break;
    case u'{':
        FKind = TJsonPosKind::ppkObject;
        FName.assign(prmFilers::DequotedView(prmFilers::TrimView(view), '"'));
        FValue.clear();
        break;
    case u'}':
        FKind = TJsonPosKind::ppkEOO;
        FName.clear();
        FValue.clear();
        buffer.SkipChars(commas);
        break;
    default:
        FKind = TJsonPosKind::ppkUnknown;
        break;
    }
    return true;
}

void TJsonParser::SkipToEOO() {
    Integer depth = 0;
    while (Next()) {
        if (FKind == TJsonPosKind::ppkObject || (FKind == TJsonPosKind::ppkProperty && FOpensObject))
            ++depth;
        else if (FKind == TJsonPosKind::ppkEOO) {
            if (depth == 0) return;
            --depth;
        }
    }
}

// --- TJsonReader --------------------------------------------------------------------

void TJsonReader::DeclareEntities() {
    DeclareJsonEntities(Entities());
}

void TJsonReader::ReadProperties(const std::string&, TObject* Instance, bool SkipFirst) {
    TJsonParser parser(*this);
    if (SkipFirst) (void)parser.Next();
    while (parser.Next() && parser.Kind() != TJsonPosKind::ppkEOO) {
        if (parser.Kind() == TJsonPosKind::ppkUnknown) continue;
        ReadProperty(parser.Name(), parser.value(), Instance);
    }
}

void TJsonReader::SkipObject() {
    TJsonParser(*this).SkipToEOO();
}

Int64 TJsonReader::CharValue(const std::string& Value) {
    const std::u16string units = rtl::Utf8ToUtf16(EntityDecode(Value));
    return units.empty() ? 0 : units[0];
}

// --- functions ----------------------------------------------------------------------

namespace prmJson {

std::string jsonWriteObject(TObject* Instance) {
    std::string text;
    prmFilers::TextWriter<TJsonWriter>(text)->Process(Instance, Instance);
    return text;
}

void jsonReadObject(TObject* Instance, const std::string& Text) {
    auto reader = prmFilers::TextReader<TJsonReader>(Text);
    reader->Start();
    try {
        reader->ReadObject(Instance);
    } catch (...) {
        reader->Stop();
        throw;
    }
    reader->Stop();
}

} // namespace prmJson

// --- profiles and items -------------------------------------------------------------

std::unique_ptr<TprmfRttiWriter> TJsonProfile::CreateWriter(TStream& Stream) {
    return rtl::New<TJsonWriter>(&Stream, false);
}

std::unique_ptr<TprmfRttiReader> TJsonProfile::CreateReader(TStream& Stream) {
    return rtl::New<TJsonReader>(&Stream, false);
}

Integer TJsonItem::ItemIndex() const {
    return FItems ? FItems->IndexOf(this) : -1;
}

Integer TJsonItems::Add(std::unique_ptr<TJsonItem> Item) {
    Item->FItems = this;
    FList.push_back(std::move(Item));
    return Count() - 1;
}

void TJsonItems::Delete(Integer Index) {
    FList.erase(FList.begin() + Index);
}

Integer TJsonItems::IndexOf(const TJsonItem* Item) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == Item) return static_cast<Integer>(i);
    return -1;
}

std::unique_ptr<TJsonItem> TJsonItems::Extract(TJsonItem* Item) {
    const Integer index = IndexOf(Item);
    if (index < 0) return nullptr;
    std::unique_ptr<TJsonItem> result = std::move(FList[static_cast<size_t>(index)]);
    FList.erase(FList.begin() + index);
    result->FItems = nullptr;
    return result;
}

void TJsonItems::Clear() {
    FList.clear();
    TJsonItem::Clear();
}

TJsonItem* TJsonItems::CreateItem(const std::string& ItemClassName) {
    std::unique_ptr<TJsonItem> item = DoCreateItem(ItemClassName);
    if (!item) return nullptr;
    TJsonItem* raw = item.get();
    Add(std::move(item));
    return raw;
}

std::unique_ptr<TJsonItem> TJsonItems::DoCreateItem(const std::string& ItemClassName) {
    auto factory = TprmReadableClasses<TJsonItem>::Instance().Find(ItemClassName);
    if (!factory) return nullptr;
    std::unique_ptr<TJsonItem> item = factory();
    item->AfterConstruction();
    return item;
}

const TPropTable TJsonDataItem::Table{"TJsonDataItem",
                                      nullptr,
                                      {rtl::MakeProp("Name", &TJsonDataItem::Name, &TJsonDataItem::SetName),
                                       rtl::MakeProp("Text", &TJsonDataItem::Text, &TJsonDataItem::SetText),
                                       rtl::MakeProp("Data", &TJsonDataItem::Data, &TJsonDataItem::SetData)
                                           .WithDefault(0)},
                                      {}};

TJsonDataItem* TJsonDataItems::Find(const std::string& Name) const {
    if (Name.empty()) return nullptr;
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(GetItem(i)->Name(), Name)) return GetItem(i);
    return nullptr;
}

Integer TJsonDataItems::FindData(const std::string& Name) const {
    const TJsonDataItem* item = Find(Name);
    return item ? item->Data() : 0;
}

void TJsonDataItems::RegisterItem(const std::string& Name, const std::string& Text, Integer Data) {
    if (Name.empty() || Name[0] == '_' || (Text.empty() && Data == 0)) return;
    auto item = rtl::New<TJsonDataItem>();
    item->SetName(Name);
    item->SetText(Text);
    item->SetData(Data);
    Add(std::move(item));
}

std::unique_ptr<TJsonItem> TJsonDataItems::DoCreateItem(const std::string&) {
    return rtl::New<TJsonDataItem>();
}

// --- filers -------------------------------------------------------------------------

void TJsonItemsObjectsFiler::DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) {
    auto* items = dynamic_cast<TJsonItems*>(Instance);
    auto* writer = dynamic_cast<TJsonWriter*>(&Writer);
    if (items == nullptr || writer == nullptr) throw EprmException("Not support this class");
    std::vector<TObject*> elements;
    for (Integer i = 0; i < items->Count(); ++i)
        elements.push_back(items->GetItem(i));
    writer->WriteListBlock("Objects", elements, true);
}

void TJsonItemsObjectsFiler::DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) {
    auto* items = dynamic_cast<TJsonItems*>(Instance);
    if (items == nullptr) throw EprmException("Not support this class");
    TJsonParser parser(Reader);
    while (parser.Next() && parser.Kind() != TJsonPosKind::ppkEOA) {
        TJsonItem* item = items->CreateItem(parser.Name());
        if (item != nullptr)
            Reader.ReadObject(item);
        else if (parser.Kind() == TJsonPosKind::ppkObject)
            parser.SkipToEOO();
    }
}

void TJsonHashList::SetAsString(const std::string& Text) {
    if (Text.empty()) return;
    prmFilers::TextReader<TJsonReader>(Text)->Process(this, this);
}

void TJsonHashListFiler::DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) {
    auto* list = dynamic_cast<TJsonHashList*>(Instance);
    auto* writer = dynamic_cast<TJsonWriter*>(&Writer);
    if (list == nullptr || writer == nullptr) throw EprmException("Not support this class");
    writer->WriteListBlock("Items", prmVQL::SortedHashItems(*list), false);
}

void TJsonHashListFiler::DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) {
    auto* list = dynamic_cast<TJsonHashList*>(Instance);
    if (list == nullptr) throw EprmException("Not support this class");
    prmJson::ReadItemsBlock(
        Reader, [list](const std::string& Name) -> std::unique_ptr<TObject> { return list->CreateItem(Name, ""); },
        [list](std::unique_ptr<TObject>& Object) {
            if (!list->DoAcceptItem(static_cast<TprmHashItem*>(Object.get()))) return false;
            list->Add(std::unique_ptr<TprmHashItem>(static_cast<TprmHashItem*>(Object.release())));
            return true;
        });
}

namespace prmJson {

void ReadItemsBlock(TprmfRttiReader& Reader, const std::function<std::unique_ptr<TObject>(const std::string&)>& Create,
                    const std::function<bool(std::unique_ptr<TObject>&)>& Accept) {
    TJsonParser parser(Reader);
    while (parser.Next() && parser.Kind() != TJsonPosKind::ppkEOA && parser.Kind() != TJsonPosKind::ppkEOO) {
        std::unique_ptr<TObject> element = Create(parser.Name());
        if (!element) {
            if (parser.Kind() == TJsonPosKind::ppkObject) parser.SkipToEOO();
            continue;
        }
        try {
            Reader.ReadObject(element.get());
            Accept(element);
        } catch (const Exception&) {
            // The element is freed with `element` unless Accept took it; reading goes on.
        }
    }
}

} // namespace prmJson

namespace {
struct TJsonRegistrar {
    TJsonRegistrar() {
        prmFilers::RttiRegisterFiler<TJsonItemsObjectsFiler>();
        prmFilers::RttiRegisterFiler<TJsonHashListFiler>();
    }
} jsonRegistrar;
TPropTableRegistrar jsonDataItemTable(&TJsonDataItem::Table);
} // namespace
