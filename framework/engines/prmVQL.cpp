/*
 * Writes objects as nested text blocks and reads them back, choosing each value's form by the kind
 * of the property. On the way in, TVQLParser cuts the filer's buffer into tokens, ReadProperties
 * loops over them, ReadProperty finds the target, and ReadPropertyValue converts and stores, going
 * back to ReadProperties for a nested object. The parsers share the buffer's position, so a nested
 * block has to be consumed through its "}" before the outer loop goes on. The list functions apply
 * the same scheme to blocks of elements, while CheckBlocks tests quotes and braces on the raw
 * bytes without a parser.
 */
#include "framework/engines/prmVQL.h"

#include "framework/engines/prmFilersScan.h"

#include "framework/objects/prmStrings.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Stored numbers always use "." whatever the user's settings.
const TFormatSettings& Numbers() {
    return rtl::InvariantFormatSettings();
}

// Looks the value up among the property's named constants and falls back to decimal digits.
// ReadPropertyValue accepts both forms, trying the name first.
std::string OrdinalText(const TPropInfo& Prop, Int64 Value) {
    std::string ident;
    if (rtl::IntToIdent(Prop.Constants, static_cast<int32_t>(Value), ident)) return ident;
    return rtl::IntToStr(Value);
}

// Builds the bit mask of a set, bit n standing for the element with ordinal n. For "[a,c]", where
// a and c have the ordinals 0 and 2, the mask is 1 | 4 = 5. The brackets are optional, and an
// unknown name raises EConvertError.
Int64 SetFromText(const TPropInfo& Prop, std::string_view Text) {
    std::string body = rtl::Trim(Text);
    if (!body.empty() && body.front() == '[') body.erase(0, 1);
    if (!body.empty() && body.back() == ']') body.pop_back();
    Int64 mask = 0;
    size_t start = 0;
    // The bound is <= so that the piece after the last comma is handled even when it is empty;
    // start then becomes size + 1 and the loop ends. "[]" makes one pass with an empty name and
    // gives 0.
    while (start <= body.size()) {
        size_t comma = body.find(',', start);
        if (comma == std::string::npos) comma = body.size();
        const std::string name = rtl::Trim(std::string_view(body).substr(start, comma - start));
        if (!name.empty()) {
            const Int64 ordinal = rtl::GetEnumValue(Prop.PropType, name);
            if (ordinal < 0) throw EConvertError("Invalid property element: " + name);
            mask |= Int64{1} << ordinal;
        }
        start = comma + 1;
    }
    return mask;
}

std::string FloatText(const TValue& Value, const TPropInfo& Prop) {
    if (Prop.IsCurrency()) return rtl::CurrToStr(Value.AsCurrency(), Numbers());
    return rtl::FloatToStr(Value.AsExtended(), Numbers());
}

std::string TwoDigits(int Value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", Value);
    return text;
}

} // namespace

// --- TVQLWriter ---------------------------------------------------------------------

void TVQLWriter::DeclareEntities() {
    // The base call has to come first: a name can be taken out of the table only once it has been
    // declared.
    TprmfRttiWriter::DeclareEntities();
    for (const char* decodeOnly : {"&obkt&", "&cbkt&", "&scln&"})
        Entities().DeleteName(decodeOnly);
}

void TVQLWriter::Init() {
    TprmfRttiWriter::Init();
    Header().Add("Language=VQL");
    Header().Add("Version=1.0");
}

// Writes the header line, "Name: Class {" for a component with a name and "Class {" otherwise.
// TVQLParser splits at that colon and counts on the blank before the brace.
void TVQLWriter::WriteStart(TObject* Instance) {
    const TprmClassPlan& plan = ClassPlan(Instance);
    WriteIndents();
    if (plan.IsComponent) {
        const auto* component = dynamic_cast<const TComponent*>(Instance);
        if (component != nullptr && !component->Name().empty()) {
            WriteValue(component->Name());
            WriteValue(": ");
        }
    }
    WriteValue(plan.ClassName);
    WritelnText(" {", false);
    // Opened after the header so that the deeper indent starts with the lines inside the block;
    // WriteEnd closes it.
    OpenTag(plan.ClassName);
}

void TVQLWriter::WriteEnd(TObject*) {
    // Closed before the indents are written, so that the brace lines up with the header and not
    // with the properties.
    CloseTag();
    WriteIndents();
    WritelnText("}", false);
}

// The outer apostrophes are written raw and the text between them escaped. An apostrophe inside
// must not appear as itself, or it would end the value early and upset the quote count in
// CheckBlocks.
void TVQLWriter::WriteStrValue(std::string_view Value) {
    WriteValue("'");
    WriteText(Value, true);
    WriteValue("'");
}

// Writes the bare value without its type, so a variant property comes back from ReadPropertyValue
// as text, and ReadVariant has to be told the type name. Types not listed, null among them, write
// nothing, which leaves "Name = ;" in the document.
void TVQLWriter::WriteVariant(const Variant& Value) {
    switch (Value.VarType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varSingle:
    case varDouble:
    case varCurrency:
        WriteValue(Value.AsString());
        return;
    case varDate: {
        const TDateTime date = Value.AsDateTime();
        Word year, month, day, hour, minute, second, milli;
        rtl::DecodeDate(date, year, month, day);
        rtl::DecodeTime(date, hour, minute, second, milli);
        std::string text = rtl::IntToStr(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day);
        // A date at midnight is written without a time, as 2024-03-05, any other as 2024-03-05
        // 07:08:09. Milliseconds count in this test but are not part of the text.
        if (hour != 0 || minute != 0 || second != 0 || milli != 0)
            text += " " + TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
        WriteValue(text);
        return;
    }
    case varBoolean:
        WriteValue(Value.AsBoolean() ? "True" : "False");
        return;
    case varOleStr:
    case varString:
    case varUString:
        WriteStrValue(Value.AsString());
        return;
    default:
        return;
    }
}

void TVQLWriter::WriteProperty(TObject* Instance, const TPropInfo& Prop, bool) {
    const TTypeKind kind = Prop.Kind();
    // Tested before the head is written, so that a refused kind leaves no half line behind.
    if (!prmFilers::IsWrittenKind(kind)) return;
    WriteIndentedHead("", "", Prop.Name, " = ");
    if (kind == tkClass) {
        WritelnText(" { ", false);
        OpenTag(Prop.Name);
        TObject* child = PropValue(Instance, Prop).AsObject();
        const auto* component =
            child != nullptr && ClassPlan(child).IsComponent ? dynamic_cast<const TComponent*>(child) : nullptr;
        // A component that is not a subcomponent is treated as a reference: its name is written if
        // references are wanted, otherwise the block stays empty. The reader skips such a block.
        // Other children are written in full between the braces.
        if (component != nullptr && !component->IsSubComponent()) {
            if (WriteRefrences()) WriteValue(component->Name());
        } else {
            WriteObject(child, false);
        }
        CloseTag();
        WriteIndents();
        WritelnText("}", false);
        return;
    }
    if (kind == tkInterface) {
        prmFilers::RttiRegister().WriteInterface(Prop.Name, *this, Instance);
        WritelnText(";", false);
        return;
    }
    if (prmFilers::IsStringKind(kind)) {
        WriteStrValue(PropText(Instance, Prop));
        WriteValue(";\n");
        return;
    }
    const TValue& value = PropValue(Instance, Prop);
    switch (kind) {
    case tkInteger:
        WriteValue(OrdinalText(Prop, value.AsOrdinal()));
        break;
    case tkChar:
    case tkWChar:
        // A character is written as its code, "A" as #65, so that quotes, braces and semicolons
        // need no escaping. CharCode drops the "#" again.
        WriteValue("#" + rtl::IntToStr(value.AsOrdinal()));
        break;
    case tkEnumeration:
        WriteValue(rtl::GetEnumName(Prop.PropType, value.AsOrdinal()));
        break;
    case tkFloat:
        WriteValue(FloatText(value, Prop));
        break;
    case tkSet:
        WriteValue(prmFilers::SetToText(Prop, value.AsOrdinal()));
        break;
    case tkInt64:
        WriteValue(rtl::IntToStr(value.AsInt64()));
        break;
    case tkVariant:
        WriteVariant(value.AsVariant());
        break;
    default:
        break;
    }
    WriteValue(";\n");
}

// --- TVQLParser ---------------------------------------------------------------------

bool TVQLParser::Next() {
    // Cuts off the next token and classifies it by its text and the character it stopped at. False
    // means the end of the text or a last piece without a stop character; Kind, Name and value
    // then still belong to the token before.
    TprmStreamBuffer& buffer = FFiler.Buffer();
    buffer.SkipChars(prmFilersScan::Sets().Blanks);
    char16_t stop;
    if (!buffer.Peek(stop)) return false;
    std::string& text = FFiler.TokenText();
    bool matched = false;
    buffer.ReadUntilChars(prmFilersScan::Sets().VQLStops, prmFilersScan::Sets().VQLQuotes, text, matched);
    if (!matched) return false;
    // The stop is looked at but not yet consumed, because the kind of the token depends on it.
    buffer.Peek(stop);
    FOpensBlock = stop == u'{';
    const std::string_view view = text;
    // Tested before the brace, so "Font = {" is a property with an empty value and FOpensBlock
    // set. The split is at the first "=", and later ones stay in the value.
    const size_t equals = view.find('=');
    if (equals != std::string::npos) {
        FKind = ppkProperty;
        FName.assign(prmFilers::TrimView(view.substr(0, equals)));
        FValue.assign(prmFilers::TrimView(view.substr(equals + 1)));
    } else if (stop == u'{') {
        FKind = ppkObject;
        // "Button1: TButton {" gives the name Button1 and the value TButton. Without a colon the
        // class name goes into FName and the value is empty. The last character, the blank, is cut
        // as one byte if it is ASCII and otherwise by UTF-16 length, so that no multibyte
        // character is split.
        const size_t colon = view.find(':');
        if (colon != std::string::npos) {
            FName.assign(prmFilers::TrimView(view.substr(0, colon)));
            FValue.assign(prmFilers::TrimView(view.substr(colon + 1)));
        } else {
            // The writer leaves a blank before "{": the class name stays whole.
            if (!view.empty() && static_cast<unsigned char>(view.back()) < 0x80)
                FName.assign(prmFilers::TrimView(view.substr(0, view.size() - 1)));
            else
                FName = rtl::Trim(rtl::Copy(text, 1, static_cast<int>(rtl::Utf16Length(text)) - 1));
            FValue.clear();
        }
    } else if (stop == u'}') {
        FKind = ppkEOO;
        FName.clear();
        FValue.clear();
    } else {
        // Name and value are left over from an earlier token here and mean nothing for this kind.
        FKind = ppkUnknown;
    }
    buffer.SkipChars(prmFilersScan::Sets().VQLStops);
    return true;
}

// Expects the header of the object to have been read already, so the first unmatched end token is
// its own. For the tokens "A = {", "}", "}" the depth goes to 1, back to 0, and the second brace
// returns. The end of the text also returns, without an error.
void TVQLParser::SkipToEOO() {
    Integer depth = 0;
    while (Next()) {
        if (FKind == ppkObject || (FKind == ppkProperty && FOpensBlock))
            ++depth;
        else if (FKind == ppkEOO) {
            if (depth == 0) return;
            --depth;
        }
    }
}

// Joins several quoted pieces into one quoted value with a carriage return between them, dropping
// what stands outside the quotes: 'ab' 'cd' becomes 'ab, a carriage return, then cd'. An empty
// text stays empty.
std::string TVQLParser::FixValue(const std::string& Value) {
    if (Value.empty()) return {};
    std::string result;
    bool quoted = false;
    bool firstPiece = true;
    // The last character is left out as the closing quote; the return puts one back. Reading it
    // here would add a carriage return after the last piece.
    for (size_t i = 0; i + 1 < Value.size(); ++i) {
        const char c = Value[i];
        if (c == '\'') {
            if (!quoted) {
                if (firstPiece) result += c;
                quoted = true;
            } else {
                result += '\r';
                quoted = false;
                firstPiece = false;
            }
        } else if (quoted) {
            result += c;
        }
    }
    return result + "'";
}

// --- TVQLReader ---------------------------------------------------------------------

void TVQLReader::ReadRoot(TObject* Instance) {
    // The first token is the root's own header; it is passed over without comparing its class name
    // with Instance.
    ReadProperties("", Instance, true);
}

void TVQLReader::ReadObject(TObject* Instance) {
    if (Instance != nullptr) ReadProperties("", Instance, false);
}

// Reads tokens into Instance up to its end token or the end of the text. A property that raises an
// Exception is logged and the loop goes on, so one bad value does not cost the others. Nested
// reads make their own parsers, so the name and value held here stay valid for the log line.
void TVQLReader::ReadProperties(const std::string&, TObject* Instance, bool SkipFirst) {
    TVQLParser parser(*this);
    if (SkipFirst) (void)parser.Next();
    while (parser.Next() && parser.Kind() != ppkEOO) {
        if (parser.Kind() != ppkProperty && parser.Kind() != ppkObject) continue;
        try {
            ReadProperty(parser.Name(), parser.value(), Instance);
        } catch (const Exception&) {
            prmClasses::LogWriteln("invalid property [" + parser.Name() + "]: " + parser.value());
        }
    }
}

// A declared property takes precedence; other names are offered to the filers registered for the
// class, and a name that none of them takes is ignored.
void TVQLReader::ReadProperty(const std::string& PropName, const std::string& PropValue, TObject* Instance) {
    const TprmClassPlan& plan = ClassPlan(Instance);
    const TPropInfo* prop = plan.FindProperty(PropName);
    if (prop == nullptr) {
        (void)prmFilers::RttiRegister().ReadClassProperty(plan.Filers, PropName, PropValue, *this, Instance);
        return;
    }
    if (!prop->HasGetter()) return;
    // A property without a setter can still be read if it holds an object, since that object is
    // filled in place and not replaced.
    if (!prop->HasSetter()) {
        if (prop->Kind() == tkClass && prop->GetValue(Instance).AsObject() != nullptr)
            ReadPropertyValue(Instance, *prop, PropValue);
        return;
    }
    ReadPropertyValue(Instance, *prop, PropValue);
}

namespace {

// Keeps the characters a number may contain and parses the rest: "#65" gives 65. A text that does
// not form an integer gives 0.
Int64 CharCode(const std::string& Text) {
    std::string digits;
    for (char c : Text)
        if (c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e') digits += c;
    return rtl::StrToIntDef(digits, 0);
}

} // namespace

// Conversion comes before SetValue, so a value that fails to convert leaves the property as it
// was; ReadProperties catches and logs the error.
void TVQLReader::ReadPropertyValue(TObject* Instance, const TPropInfo& Prop, const std::string& Value) {
    switch (Prop.Kind()) {
    case tkInteger: {
        int32_t number = 0;
        // A text that is neither a named constant nor a number becomes 0, whereas an unknown
        // enumeration name below raises.
        if (!rtl::IdentToInt(Prop.Constants, Value, number)) number = rtl::StrToIntDef(Value, 0);
        Prop.SetValue(Instance, TValue::FromOrdinal(Prop.PropType, number));
        break;
    }
    case tkChar:
    case tkWChar:
        Prop.SetValue(Instance, TValue::FromOrdinal(Prop.PropType, CharValue(Value)));
        break;
    case tkEnumeration: {
        const Int64 ordinal = rtl::GetEnumValue(Prop.PropType, Value);
        if (ordinal < 0) throw EConvertError("Invalid property value: " + Value);
        Prop.SetValue(Instance, TValue::FromOrdinal(Prop.PropType, ordinal));
        break;
    }
    case tkFloat:
        if (Prop.IsCurrency())
            Prop.SetValue(Instance, TValue::From(rtl::StrToCurr(Value, Numbers())));
        else
            Prop.SetValue(Instance, TValue::FromFloat(Prop.PropType, rtl::StrToFloat(Value, Numbers())));
        break;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        FDecoded.clear();
        // The quotes are removed before the entities are decoded; the other way round, a decoded
        // apostrophe at the edge of the text could be taken for a quote.
        EntityDecodeInto(FDecoded, prmFilers::DequoteView(Value, '\''));
        Prop.SetValue(Instance, TValue::From(FDecoded));
        break;
    case tkSet:
        Prop.SetValue(Instance, TValue::FromOrdinal(Prop.PropType, SetFromText(Prop, Value)));
        break;
    case tkClass: {
        TObject* child = Prop.GetValue(Instance).AsObject();
        const auto* component =
            child != nullptr && ClassPlan(child).IsComponent ? dynamic_cast<const TComponent*>(child) : nullptr;
        // Objects are filled in place, not created. With no child, or with a reference to a
        // component, the block must still be consumed, or its end token would be taken for the end
        // of the outer object.
        if (child == nullptr || (component != nullptr && !component->IsSubComponent())) {
            SkipObject();
            break;
        }
        ReadProperties("", child, false);
        break;
    }
    case tkVariant:
        Prop.SetValue(Instance, TValue::From(Variant(EntityDecode(prmFilers::DequoteView(Value, '\'')))));
        break;
    case tkInt64:
        Prop.SetValue(Instance, TValue::FromOrdinal(Prop.PropType, rtl::StrToInt64(Value)));
        break;
    default:
        break;
    }
}

void TVQLReader::SkipObject() {
    // A temporary parser is enough, because what it consumes stays consumed in the shared buffer.
    TVQLParser(*this).SkipToEOO();
}

Int64 TVQLReader::CharValue(const std::string& Value) {
    return CharCode(Value);
}

// Makes a variant of the named type. Narrow types are cast without a range check, so "300" as Byte
// gives 300 - 256 = 44. An unknown type name keeps the value as text.
Variant TVQLReader::ReadVariant(const std::string& Value, const std::string& TypeName) {
    if (TypeName == "Byte") return Variant(static_cast<uint8_t>(rtl::StrToInt(Value)));
    if (TypeName == "ShortInt" || TypeName == "SmallInt") return Variant(static_cast<int16_t>(rtl::StrToInt(Value)));
    if (TypeName == "Word") return Variant(static_cast<uint16_t>(rtl::StrToInt(Value)));
    if (TypeName == "Integer") return Variant(rtl::StrToInt(Value));
    if (TypeName == "Single") return Variant(static_cast<float>(rtl::StrToFloat(Value, Numbers())));
    if (TypeName == "Double") return Variant(rtl::StrToFloat(Value, Numbers()));
    if (TypeName == "Currency") return Variant(rtl::StrToCurr(Value, Numbers()));
    // LongWord is read as 64 bits because its upper half, from 2147483648, does not fit a signed
    // 32-bit integer.
    if (TypeName == "Int64" || TypeName == "LongWord") return Variant(rtl::StrToInt64(Value));
    if (TypeName == "Boolean") {
        if (rtl::SameText(Value, "true")) return Variant(true);
        if (rtl::SameText(Value, "false")) return Variant(false);
        return Variant(rtl::StrToInt(Value) != 0);
    }
    if (TypeName == "Date") {
        // Order: year, month, day, hour, minute, second. Parts that are absent stay 0, so a date
        // alone means midnight, and parts after the sixth are dropped.
        int parts[6] = {};
        size_t part = 0;
        std::string current;
        auto flush = [&] {
            if (part < 6) parts[part++] = rtl::StrToIntDef(current, 0);
            current.clear();
        };
        for (char c : Value) {
            if (c == ' ' || c == '-' || c == ':')
                flush();
            else
                current += c;
        }
        // The last part has no separator after it and would be lost without this call.
        flush();
        const TDateTime date = rtl::EncodeDate(static_cast<Word>(parts[0]), static_cast<Word>(parts[1]),
                                               static_cast<Word>(parts[2]));
        // The time is a fraction of a day: 12:30:00 gives (43200 + 1800) / 86400, about 0.5208,
        // which is added to the whole days of the date.
        const double time = (parts[3] * 3600.0 + parts[4] * 60.0 + parts[5]) / 86400.0;
        return Variant(TDateTime(date.Value + time));
    }
    return Variant(Value);
}

// --- functions ----------------------------------------------------------------------

namespace prmVQL {

std::string vqlWriteObject(TObject* Instance) {
    std::string text;
    prmFilers::TextWriter<TVQLWriter>(text)->Process(Instance, Instance);
    return text;
}

void vqlReadObject(TObject* Instance, const std::string& Text) {
    auto reader = prmFilers::TextReader<TVQLReader>(Text);
    reader->Start();
    try {
        reader->ReadObject(Instance);
    } catch (...) {
        // Stop has to follow Start on both paths, so it is called here before the error is passed
        // on and again after a normal read.
        reader->Stop();
        throw;
    }
    reader->Stop();
}

void CheckBlocks(const uint8_t* Utf16, size_t Size, const std::string& Source) {
    auto refuse = [&Source](const std::string& Reason) {
        throw EprmException("Cannot read \"" + Source + "\": " + Reason);
    };
    // The lines of the blocks open, innermost last.
    std::vector<Integer> open;
    Integer line = 1;
    Integer quoteLine = 0;
    bool quoted = false;
    bool any = false;
    for (size_t at = 0; at + 1 < Size; at += 2) {
        // Joins the low and the high byte: 7B 00 gives 0x007B, "{". The loop bound leaves out an
        // odd last byte.
        const char16_t unit = char16_t(Utf16[at] | (Utf16[at + 1] << 8));
        // Line breaks are tested before the quoted state, so that lines inside a quoted value are
        // counted too.
        if (unit == u'\n') {
            ++line;
        } else if (unit == u'\'') {
            quoted = !quoted;
            // Also set by a closing quote, which does no harm: it is used only while a quote is
            // open, and then it holds the line of the opening one.
            quoteLine = line;
        } else if (quoted) {
            continue;
        } else if (unit == u'{') {
            open.push_back(line);
            any = true;
        } else if (unit == u'}') {
            // refuse throws, so pop_back is not reached with an empty list.
            if (open.empty())
                refuse(any ? "line " + std::to_string(line) + " closes a block that is not open"
                           : "line " + std::to_string(line) + " closes a block before any opens");
            open.pop_back();
        }
    }
    // Tested first because an open quote hides the braces after it; the unfinished value is then
    // the better explanation than the unclosed block.
    if (quoted && !open.empty())
        refuse("the text ends at line " + std::to_string(line) + " inside the value begun at line " +
               std::to_string(quoteLine));
    if (!open.empty())
        refuse("the text ends at line " + std::to_string(line) + " before the block opened at line " +
               std::to_string(open.back()) + " is closed");
}

void CheckBlocks(TStream& Stream, const std::string& Source) {
    const int64_t start = Stream.Position();
    const int64_t size = Stream.Size() - start;
    if (size <= 0) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t filled = 0;
    while (filled < bytes.size()) {
        // Read counts in 32 bits and may return less than asked for, hence pieces of at most
        // 1048576 bytes and a loop until the buffer is full or nothing more comes.
        const auto chunk = static_cast<int32_t>(std::min<size_t>(bytes.size() - filled, 1 << 20));
        const int32_t read = Stream.Read(bytes.data() + filled, chunk);
        if (read <= 0) break;
        filled += static_cast<size_t>(read);
    }
    // Put back before the check, so that the stream is at its old position even when the check
    // throws.
    Stream.SetPosition(start);
    CheckBlocks(bytes.data(), filled, Source);
}

void WriteListBlock(TprmfRttiWriter& Writer, const std::string& Name, const std::vector<TObject*>& Elements) {
    // No block at all for an empty list, so a reader finds no token for it and its list filer is
    // not called.
    if (Elements.empty()) return;
    Writer.WriteIndents();
    Writer.WriteText(Name, false);
    Writer.WritelnText(" = {", false);
    Writer.OpenTag(Name);
    for (TObject* element : Elements)
        Writer.WriteObject(element, true);
    Writer.CloseTag();
    Writer.WriteIndents();
    Writer.WritelnText("}", false);
}

void ReadListBlock(TprmfRttiReader& Reader, const std::function<std::unique_ptr<TObject>(const std::string&)>& Create,
                   const std::function<bool(std::unique_ptr<TObject>&)>& Accept) {
    // Starts inside the block, after its "Name = {" has been read.
    TVQLParser parser(Reader);
    while (parser.Next() && parser.Kind() != ppkEOO) {
        std::unique_ptr<TObject> element;
        try {
            element = Create(parser.Name());
        } catch (const Exception&) {
            element.reset();
        }
        if (!element) {
            // An element that was not created still has its block in the buffer; without this skip
            // its "}" would end the list. Tokens that are not object headers are just passed over.
            if (parser.Kind() == ppkObject) parser.SkipToEOO();
            continue;
        }
        try {
            // Reads through the element's own "}", so the next token is the next header or the end
            // of the list. Accept gets the pointer by reference and can release it to take
            // ownership.
            Reader.ReadObject(element.get());
            (void)Accept(element);
        } catch (const Exception&) {
            // The element is freed with `element` unless Accept took it.
        }
    }
}

} // namespace prmVQL
