// Writing document trees as JSON text (serializers and the JSON generator),
// and the indenting line writer for mark-up.

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <initializer_list>
#include <iostream>

// --- serializers ---------------------------------------------------------------

void TSerializer::NewLine() {
    if (!Options.Contains(sroCompact)) Add("\r\n");
}

void TSerializer::Add(int32_t Level, std::string_view S) {
    if (!Options.Contains(sroCompact) && Level > 0 && TabWidth > 0) Add(Indent(Level));
    Add(S);
}

void TSerializer::Add(std::string_view S, bool LastOne, std::string_view Separator) {
    Add(S);
    if (!LastOne) Add(Separator);
}

void TSerializer::Serialize(TSerializeGerneratorClass AGerneratorClass, const TDON_Value* AObject) {
    const std::unique_ptr<TSerializeGernerator> generator = AGerneratorClass(this);
    generator->Generate(AObject, true, 0);
    Flush();
}

std::string_view TSerializer::Indent(int32_t Level) {
    const size_t width = static_cast<size_t>(Level) * static_cast<size_t>(TabWidth);
    if (FBlanks.size() < width) FBlanks.assign(width * 2, ' ');
    return std::string_view(FBlanks).substr(0, width);
}

void TStreamSerializer::Add(std::string_view S) {
    if (S.empty()) return;
    if (FIsUTF8) {
        FStream->WriteBuffer(S.data(), static_cast<int64_t>(S.size()));
    } else {
        const TBytes bytes = rtl::Utf8ToUtf16LEBytes(S);
        FStream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

void TStringsSerializer::NewLine() {
    if (Options.Contains(sroCompact)) return;
    FStrings->Add(FLine);
    FLine.clear();
}

void TStringsSerializer::Flush() {
    if (FLine.empty()) return;
    FStrings->Add(FLine);
    FLine.clear();
}

void TConsoleSerializer::NewLine() {
    if (Options.Contains(sroCompact)) return;
    std::cout << FLine << '\n';
    FLine.clear();
}

void TConsoleSerializer::Flush() {
    if (FLine.empty()) return;
    std::cout << FLine << '\n';
    FLine.clear();
}

namespace {

// Appends text to a string: the fast path behind JsonSaveString and the text
// form of containers.
class TTextSerializer : public TSerializer {
public:
    // Start: where the text goes in the string, which may run on beyond it
    // meanwhile (the room is then not filled anew); npos: after what it holds.
    explicit TTextSerializer(std::string& Text, size_t Start = std::string::npos) : FText(Text), FStart(Start) {}
    std::string& Text() { return FText; }
    // Where the next text goes: the start once, then the string's end.
    size_t TakeStart() {
        const size_t start = std::min(FStart, FText.size());
        FStart = std::string::npos;
        return start;
    }
    std::string ClassName() const override { return "TTextSerializer"; }
    using TSerializer::Add;
    void Add(std::string_view S) override { FText.append(S); }

private:
    std::string& FText;
    size_t FStart;
};

} // namespace

// --- the JSON generator ----------------------------------------------------------

TSerializeGernerator::TSerializeGernerator(TSerializer* ASerializer) : Serializer(ASerializer) {}

std::unique_ptr<TSerializeGernerator> TJsonSerializeGernerator::Create(TSerializer* ASerializer) {
    auto generator = std::make_unique<TJsonSerializeGernerator>(ASerializer);
    if (auto* text = dynamic_cast<TTextSerializer*>(ASerializer)) generator->FDirect = &text->Text();
    return generator;
}

namespace {

const char HexDigits[] = "0123456789ABCDEF";

// A name written without quotes under sroModern must read back as a bare word.
bool IsBareWord(std::string_view Name) {
    if (Name.empty()) return false;
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!isLetter(Name[0])) return false;
    for (const char c : Name)
        if (!isLetter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

} // namespace

namespace kvDON {

namespace {

// The first byte from I on that must be escaped; the size of S when none.
size_t EscapedByte(std::string_view S, size_t I, char Quote) {
    I = kvJSON::PlainBytesEnd(S.data(), I, S.size(), Quote);
    while (I < S.size() && static_cast<uint8_t>(S[I]) >= 0x20 && S[I] != '\\' && S[I] != Quote)
        ++I;
    return I;
}

// Whether the lanes of Word (bytes in Ones) hold a byte below 0x20, the quote
// or the backslash.
template <class Word> bool HasSpecialByte(Word Block, char Quote) {
    constexpr Word ones = static_cast<Word>(0x0101010101010101ULL);
    constexpr Word highs = static_cast<Word>(0x8080808080808080ULL);
    const Word quotes = ones * static_cast<uint8_t>(Quote);
    constexpr Word backslashes = ones * static_cast<Word>('\\');
    const Word control = (Block - ones * 0x20) & ~Block;
    const Word quote = ((Block ^ quotes) - ones) & ~(Block ^ quotes);
    const Word backslash = ((Block ^ backslashes) - ones) & ~(Block ^ backslashes);
    return ((control | quote | backslash) & highs) != 0;
}

// Whether S holds a byte to escape, looked at a word at a time, the last
// word overlapping the one before: names and short values are mostly 4 to
// 16 bytes long.
bool NeedsEscape(std::string_view S, char Quote) {
    const char* data = S.data();
    const size_t size = S.size();
    if (size >= 8) {
        const size_t plain = kvJSON::PlainBytesEnd(data, 0, size, Quote);
        if (plain == size) return false;
        if (size - plain >= 8) return true;
        uint64_t last;
        std::memcpy(&last, data + size - 8, 8);
        return HasSpecialByte(last, Quote);
    }
    if (size >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, data, 4);
        std::memcpy(&tail, data + size - 4, 4);
        return HasSpecialByte(head, Quote) || HasSpecialByte(tail, Quote);
    }
    for (size_t i = 0; i < size; ++i)
        if (static_cast<uint8_t>(data[i]) < 0x20 || data[i] == '\\' || data[i] == Quote) return true;
    return false;
}

// Writes S between quotes to Out, which adds a character or a run of them
// (Add) and makes room ahead (Reserve), escaping what JSON text cannot hold
// raw.
template <class Output> void PutQuoted(Output& Out, std::string_view S, char Quote) {
    size_t i = EscapedByte(S, 0, Quote);
    Out.Reserve(S.size() + 2);
    Out.Add(Quote);
    size_t run = 0; // start of the bytes not yet copied
    for (; i < S.size(); i = EscapedByte(S, i, Quote)) {
        const auto c = static_cast<uint8_t>(S[i]);
        Out.Add(S.substr(run, i - run));
        run = i + 1;
        ++i;
        switch (c) {
        case '\b':
            Out.Add("\\b");
            break;
        case '\t':
            Out.Add("\\t");
            break;
        case '\n':
            Out.Add("\\n");
            break;
        case '\r':
            Out.Add("\\r");
            break;
        case '\\':
            Out.Add("\\\\");
            break;
        default:
            if (c == static_cast<uint8_t>(Quote)) {
                const char escaped[2] = {'\\', Quote};
                Out.Add(std::string_view(escaped, 2));
            } else {
                // Other control characters are not allowed raw in JSON text.
                const char escaped[6] = {'\\', 'u', '0', '0', HexDigits[c >> 4], HexDigits[c & 15]};
                Out.Add(std::string_view(escaped, 6));
            }
            break;
        }
    }
    Out.Add(S.substr(run));
    Out.Add(Quote);
}

// Add and Reserve over a plain string.
struct StringOutput {
    std::string& Text;
    void Reserve(size_t Count) { Text.reserve(Text.size() + Count); }
    void Add(std::string_view S) { Text.append(S); }
    void Add(char C) { Text.push_back(C); }
};

} // namespace

void AppendQuoted(std::string& Out, std::string_view S, char Quote) {
    StringOutput output{Out};
    PutQuoted(output, S, Quote);
}

namespace {

// 0x and the 64 bits in upper-case hex digits without leading zeros; a
// negative value shows its two's complement in 16 digits.
std::string HexText(Int64 Value) {
    return "0x" + rtl::IntToHex(Value, 1);
}

// The most a number's text takes in the forms below.
constexpr size_t NumberRoom = 32;

// The shortest text that reads back as Value, as to_chars picks its form, in
// the writer's style: "E" and no plus sign before the exponent. Writes at
// most NumberRoom bytes at Out and answers their end.
char* PutShortest(char* Out, double Value) {
    char text[NumberRoom];
    const char* end = std::to_chars(text, text + sizeof text, Value).ptr;
    for (const char* c = text; c < end; ++c) {
        if (*c != 'e') {
            *Out++ = *c;
            continue;
        }
        *Out++ = 'E';
        if (c[1] == '+') ++c;
    }
    return Out;
}

// The fixed form of a value of 1E-4 up to 1E7 that is the nearest double to
// a decimal of at most 8 places (amounts, rates, quantities), without the
// digit search of to_chars: that decimal has at most 15 digits, so it is the
// one text of 15 digits or fewer that reads back as Value, the shortest one.
// Writes at most NumberRoom bytes at Out and answers their end; nullptr,
// writing nothing, for any other value.
char* PutShortDecimal(char* Out, double Value) {
    constexpr double scale = 1e8;
    constexpr uint64_t power = 100000000;
    const double magnitude = std::fabs(Value);
    if (!(magnitude >= 1e-4 && magnitude < 1e7)) return nullptr;
    // Where Value is the nearest double to such a decimal, the product lies
    // well within half a unit of the decimal counted in hundred-millionths
    // (a whole number below 1E15), so rounding finds it; that number and the
    // scale are exact, so their quotient is the double nearest to the
    // decimal, and equals Value only then.
    const auto scaled = static_cast<uint64_t>(magnitude * scale + 0.5);
    if (static_cast<double>(scaled) / scale != magnitude) return nullptr;
    if (Value < 0) *Out++ = '-';
    Out = std::to_chars(Out, Out + 8, scaled / power).ptr;
    uint64_t fraction = scaled % power;
    if (fraction == 0) return Out;
    // Trailing zeros go four, two, then one at a time.
    int count = 8;
    if (fraction % 10000 == 0) {
        fraction /= 10000;
        count -= 4;
    }
    if (fraction % 100 == 0) {
        fraction /= 100;
        count -= 2;
    }
    if (fraction % 10 == 0) {
        fraction /= 10;
        --count;
    }
    *Out++ = '.';
    for (int i = count - 1; i >= 0; --i) {
        Out[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return Out + count;
}

// The general form with up to 15 significant digits (the form numbers have
// always had), from the shortest digits that read back as Value. Whenever
// those are 15 or fewer, they are what rounding to 15 digits gives too.
// Writes at most NumberRoom bytes at Out and answers their end; answers
// nullptr, writing nothing, when more digits are needed.
char* PutFifteenDigitForm(char* Out, double Value) {
    if (char* end = PutShortDecimal(Out, Value)) return end;
    char text[40];
    const char* end = std::to_chars(text, text + sizeof text, Value, std::chars_format::scientific).ptr;
    const char* c = text; // [-]d[.ddd]e(+|-)x
    const bool negative = *c == '-';
    if (negative) ++c;
    char digits[24];
    int count = 0;
    for (; *c != 'e'; ++c)
        if (*c != '.') digits[count++] = *c;
    if (count > 15) return nullptr;
    int exponent = 0;
    std::from_chars(c + (c[1] == '+' ? 2 : 1), end, exponent);
    const auto put = [&Out](const char* From, int Count) { Out = std::copy(From, From + Count, Out); };
    const auto zeros = [&Out](int Count) { Out = std::fill_n(Out, Count, '0'); };
    if (negative) *Out++ = '-';
    if (exponent >= -4 && exponent < 15) {
        // Fixed: at most 15 digits before the point, and no more than four
        // zeros after it before the first digit.
        if (exponent < 0) {
            put("0.", 2);
            zeros(-exponent - 1);
            put(digits, count);
        } else if (count <= exponent + 1) {
            put(digits, count);
            zeros(exponent + 1 - count);
        } else {
            put(digits, exponent + 1);
            *Out++ = '.';
            put(digits + exponent + 1, count - exponent - 1);
        }
        return Out;
    }
    *Out++ = digits[0];
    if (count > 1) {
        *Out++ = '.';
        put(digits + 1, count - 1);
    }
    *Out++ = 'E';
    return std::to_chars(Out, Out + 8, exponent).ptr;
}

// An amount as it stands, without trailing zeros: "-12.5", "99999999999999.9999".
char* PutAmount(char* Out, Currency Amount) {
    const Int64 raw = Amount.Raw();
    const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    if (raw < 0) *Out++ = '-';
    Out = std::to_chars(Out, Out + NumberRoom, magnitude / Currency::Scale).ptr;
    uint64_t places = magnitude % Currency::Scale;
    if (places == 0) return Out;
    int count = 4;
    while (places % 10 == 0) {
        places /= 10;
        --count;
    }
    *Out++ = '.';
    for (int k = count - 1; k >= 0; --k) {
        Out[k] = static_cast<char>('0' + places % 10);
        places /= 10;
    }
    return Out + count;
}

// The text of a number as the writer puts it, in at most NumberRoom bytes at
// Out; nullptr for the rare forms that NumberToText makes (hex, infinities,
// NaN, zero and subnormal doubles).
char* PutNumber(char* Out, const TDON_Number& Number) {
    if (Number.HasExactInteger() && !Number.IsHex()) return std::to_chars(Out, Out + NumberRoom, Number.ExactInteger()).ptr;
    if (Number.HasExactAmount() && !Number.IsHex()) return PutAmount(Out, Number.ExactAmount());
    const double value = Number.Value();
    if (Number.IsHex() || !std::isfinite(value) || std::fabs(value) < std::numeric_limits<double>::min())
        return nullptr;
    if (char* end = PutFifteenDigitForm(Out, value)) return end;
    return PutShortest(Out, value);
}

std::string Shortest(double Value) {
    char text[NumberRoom];
    return std::string(text, static_cast<size_t>(PutShortest(text, Value) - text));
}

bool ReadsBackAs(const std::string& Text, double Value) {
    double read = 0;
    const auto result = std::from_chars(Text.data(), Text.data() + Text.size(), read);
    return result.ec == std::errc() && result.ptr == Text.data() + Text.size() && read == Value;
}

} // namespace

std::string NumberToText(double Value, bool IsHex) {
    if (IsHex) {
        // The value truncated to 64 bits; whole numbers from 2^63 up to 2^64
        // keep their bits, others out of range give 0.
        const double truncated = std::trunc(Value);
        Int64 whole = 0;
        if (std::isfinite(truncated) && std::fabs(truncated) < 9223372036854775808.0)
            whole = static_cast<Int64>(truncated);
        else if (truncated >= 9223372036854775808.0 && truncated < 18446744073709551616.0)
            whole = static_cast<Int64>(static_cast<uint64_t>(truncated));
        return HexText(whole);
    }
    // The fifteen-digit form wherever it is exact; the shortest exact text
    // where it is not. Infinities and NaN have no JSON form, and subnormal
    // numbers hold fewer than 15 digits: they keep the general form.
    if (!std::isfinite(Value) || std::fabs(Value) < std::numeric_limits<double>::min()) {
        std::string text = rtl::FloatToStr(Value, rtl::InvariantFormatSettings());
        return Value == 0 || !std::isfinite(Value) || ReadsBackAs(text, Value) ? text : Shortest(Value);
    }
    char text[NumberRoom];
    const char* end = PutFifteenDigitForm(text, Value);
    if (end == nullptr) end = PutShortest(text, Value);
    return std::string(text, static_cast<size_t>(end - text));
}

void AppendNumber(std::string& Out, const TDON_Number& Number) {
    char text[NumberRoom];
    if (const char* end = PutNumber(text, Number))
        Out.append(text, static_cast<size_t>(end - text));
    else
        Out.append(NumberToText(Number));
}

std::string NumberToText(const TDON_Number& Number) {
    if (Number.HasExactAmount() && !Number.IsHex()) {
        char text[NumberRoom];
        return std::string(text, static_cast<size_t>(PutAmount(text, Number.ExactAmount()) - text));
    }
    if (!Number.HasExactInteger()) return NumberToText(Number.Value(), Number.IsHex());
    return Number.IsHex() ? HexText(Number.ExactInteger()) : std::to_string(Number.ExactInteger());
}

} // namespace kvDON

namespace {

// A back-quoted string: the text goes unchanged but for the backslash and the
// back quote, which the reader would take as an escape or the end, and byte
// 0, which it would take as a line break.
template <class Output> void PutBackQuoted(Output& Out, std::string_view Text) {
    size_t run = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\\' && Text[i] != '`' && Text[i] != '\0') continue;
        Out.Add(Text.substr(run, i - run));
        Out.Add('\\');
        if (Text[i] == '\0') {
            Out.Add('0');
            run = i + 1;
        } else {
            run = i;
        }
    }
    Out.Add(Text.substr(run));
    Out.Add('`');
}

// Where the generator's text goes. The text sink writes straight into the
// string of a text serializer and walks the tree itself; the serializer sink
// hands every piece to any other serializer and lets the generator's
// Generate write each child.
class TextSink {
public:
    // The text goes at Start, what the string holds from there on is
    // written over.
    TextSink(std::string& Out, size_t Start, const TSerializer& Serializer)
        : Compact(Serializer.Options.Contains(sroCompact)), Modern(Serializer.Options.Contains(sroModern)),
          FOut(Out), FLength(Start), FTabWidth(Serializer.TabWidth) {}
    // The string ends where the text does, also when writing raised.
    ~TextSink() { FOut.resize(FLength); }
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
    const bool Compact;
    const bool Modern;

    void Add(std::string_view S) {
        if (S.empty()) return; // an empty view may have no data to copy from
        Copy(Room(S.size()), S);
        FLength += S.size();
    }
    void Add(char C) {
        *Room(1) = C;
        ++FLength;
    }
    // Level × TabWidth blanks (none when compact).
    void Indent(int32_t Level) {
        if (Compact || Level <= 0 || FTabWidth <= 0) return;
        const size_t count = static_cast<size_t>(Level) * static_cast<size_t>(FTabWidth);
        std::memset(Room(count), ' ', count);
        FLength += count;
    }
    void NewLine() {
        if (!Compact) Add("\r\n");
    }
    // Most texts need no escape: they go in one piece with their quotes.
    void AddQuoted(std::string_view S, char Quote) {
        if (kvDON::NeedsEscape(S, Quote)) {
            kvDON::PutQuoted(*this, S, Quote);
            return;
        }
        char* room = Room(S.size() + 2);
        room[0] = Quote;
        Copy(room + 1, S);
        room[S.size() + 1] = Quote;
        FLength += S.size() + 2;
    }
    void AddBackQuoted(std::string_view S) { PutBackQuoted(*this, S); }
    void AddPairName(std::string_view Name) {
        if (Modern && IsBareWord(Name)) {
            Add(Name);
        } else if (Compact && !kvDON::NeedsEscape(Name, '"')) {
            char* room = Room(Name.size() + 3);
            room[0] = '"';
            Copy(room + 1, Name);
            room[Name.size() + 1] = '"';
            room[Name.size() + 2] = ':';
            FLength += Name.size() + 3;
            return;
        } else {
            AddQuoted(Name, '"');
        }
        Add(Compact ? ":" : ": ");
    }
    void AddNumber(const TDON_Number& Number) {
        char* room = Room(kvDON::NumberRoom);
        if (const char* end = kvDON::PutNumber(room, Number))
            FLength += static_cast<size_t>(end - room);
        else
            Add(kvDON::NumberToText(Number));
    }
    void Child(const TDON_Value* Node, bool LastOne, int32_t Level);

    // For the quoting writers.
    void Reserve(size_t Count) { (void)Room(Count); }

private:
    // The short pieces that make most of a document are copied in place, in
    // two words that may overlap, rather than through a call.
    static void Copy(char* To, std::string_view S) {
        const size_t size = S.size();
        const char* from = S.data();
        if (size >= 8 && size <= 16) {
            uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + size - 8, 8);
            std::memcpy(To, &head, 8);
            std::memcpy(To + size - 8, &tail, 8);
        } else if (size >= 4 && size < 8) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + size - 4, 4);
            std::memcpy(To, &head, 4);
            std::memcpy(To + size - 4, &tail, 4);
        } else if (size < 4) {
            for (size_t i = 0; i < size; ++i)
                To[i] = from[i];
        } else {
            std::memcpy(To, from, size);
        }
    }
    // Room for Count bytes after the text. The string is sized ahead of the
    // text, so that a piece is copied in without a check of its own.
    char* Room(size_t Count) {
        if (FOut.size() - FLength < Count) Grow(Count);
        return FOut.data() + FLength;
    }
    // Doubles the room from what the text needs, not from the string's
    // capacity: a string kept from a large text would otherwise be filled
    // whole for every small one.
    [[gnu::noinline]] void Grow(size_t Count) { FOut.resize(std::max(FOut.size() * 2, FLength + Count + 4096)); }

    std::string& FOut;
    size_t FLength; // the text's end; the string runs on beyond it
    const int32_t FTabWidth;
};

class SerializerSink {
public:
    SerializerSink(TSerializer& Serializer, std::string& Scratch, TSerializeGernerator& Generator)
        : Compact(Serializer.Options.Contains(sroCompact)), Modern(Serializer.Options.Contains(sroModern)),
          FSerializer(Serializer), FScratch(Scratch), FGenerator(Generator) {}
    const bool Compact;
    const bool Modern;

    void Add(std::string_view S) { FSerializer.Add(S); }
    void Add(char C) { FSerializer.Add(std::string_view(&C, 1)); }
    void Indent(int32_t Level) { FSerializer.Add(Level, ""); }
    void NewLine() { FSerializer.NewLine(); }
    void AddQuoted(std::string_view S, char Quote) {
        FScratch.clear();
        kvDON::AppendQuoted(FScratch, S, Quote);
        FSerializer.Add(FScratch);
    }
    void AddBackQuoted(std::string_view S) {
        FScratch.clear();
        kvDON::StringOutput output{FScratch};
        PutBackQuoted(output, S);
        FSerializer.Add(FScratch);
    }
    // The name and its colon in one piece.
    void AddPairName(std::string_view Name) {
        FScratch.clear();
        if (Modern && IsBareWord(Name))
            FScratch.append(Name);
        else
            kvDON::AppendQuoted(FScratch, Name, '"');
        FScratch.append(Compact ? ":" : ": ");
        FSerializer.Add(FScratch);
    }
    void AddNumber(const TDON_Number& Number) { FSerializer.Add(kvDON::NumberToText(Number)); }
    void Child(const TDON_Value* Node, bool LastOne, int32_t Level) { FGenerator.Generate(Node, LastOne, Level); }

private:
    TSerializer& FSerializer;
    std::string& FScratch;
    TSerializeGernerator& FGenerator;
};

// A node that holds no other: apart from WriteNode, so that the frame of the
// recursion through deep trees stays small.
template <class Sink>
[[gnu::noinline]] void WriteLeaf(Sink& Out, const TDON_Value* AObject, TDON_Value::TDON_Kind Kind, bool LastOne) {
    const auto separatorAndEnd = [&] {
        if (!LastOne) Out.Add(',');
        Out.NewLine();
    };
    switch (Kind) {
    case TDON_Value::dkString: {
        const auto* string = static_cast<const TDON_CustomStringValue*>(AObject);
        if (!string->HasType()) {
            Out.AddQuoted(string->Value(), '"');
            separatorAndEnd();
            return;
        }
        const TkvJsonStringType& type = string->StringType();
        if (type.Options.Contains(jtoBackQuote)) {
            Out.Add('`');
            Out.Add(type.Name);
            if (type.Options.Contains(jtoMultiLine) && !Out.Compact)
                Out.NewLine();
            else
                Out.Add(' ');
            Out.AddBackQuoted(string->Value());
        } else {
            Out.AddQuoted(string->Value(), type.Options.Contains(jtoSingleQuote) ? '\'' : '"');
        }
        separatorAndEnd();
        return;
    }
    case TDON_Value::dkIdentifier:
        Out.Add(static_cast<const TDON_CustomStringValue*>(AObject)->Value());
        separatorAndEnd();
        return;
    case TDON_Value::dkNumber:
        Out.AddNumber(*static_cast<const TDON_Number*>(AObject));
        separatorAndEnd();
        return;
    case TDON_Value::dkBoolean:
        Out.Add(static_cast<const TDON_Boolean*>(AObject)->Value() ? "true" : "false");
        separatorAndEnd();
        return;
    case TDON_Value::dkComment: {
        const std::string_view text = static_cast<const TDON_Comment*>(AObject)->Value();
        // A line comment would swallow what follows it on the same line, so
        // compact text and texts with line breaks take the block form.
        if (Out.Compact || text.find_first_of("\r\n") != std::string_view::npos) {
            Out.Add("/*");
            Out.Add(text);
            Out.Add("*/");
        } else {
            Out.Add("//");
            Out.Add(text);
        }
        Out.NewLine();
        return;
    }
    default:
        break;
    }
    separatorAndEnd();
}

template <class Sink> void WritePair(Sink& Out, const TDON_Pair* Pair, bool LastOne, int32_t Level) {
    Out.Indent(Level);
    Out.AddPairName(Pair->Name());
    if (Pair->Value()) {
        Out.Child(Pair->Value(), LastOne, Level);
        return;
    }
    Out.Add("null");
    if (!LastOne) Out.Add(',');
    Out.NewLine();
}

template <class Sink> void WriteNode(Sink& Out, const TDON_Value* AObject, bool LastOne, int32_t Level) {
    const auto separatorAndEnd = [&] {
        if (!LastOne) Out.Add(',');
        Out.NewLine();
    };
    const TDON_Value::TDON_Kind kind = AObject ? AObject->DONKind() : TDON_Value::dkValue;
    switch (kind) {
    case TDON_Value::dkPair:
        WritePair(Out, static_cast<const TDON_Pair*>(AObject), LastOne, Level);
        return;
    case TDON_Value::dkObject: {
        const auto* object = static_cast<const TDON_Object*>(AObject);
        const Int64 count = object->Count();
        if (count == 0) {
            Out.Add("{}");
        } else {
            Out.Add('{');
            Out.NewLine();
            for (Int64 i = 0; i < count; ++i) {
                // The children ahead are fetched while this one is written:
                // the pair after next, and the value of the next pair, which
                // the turn before fetched.
                if (i + 2 < count) __builtin_prefetch(object->Items(i + 2));
                if (i + 1 < count) {
                    if (const TDON_Pair* next = object->Items(i + 1)) __builtin_prefetch(next->Value());
                }
                const TDON_Pair* pair = object->Items(i);
                // An object's children are pairs: the text sink writes them
                // without asking each its kind. Any other sink hands every
                // child to its generator, which may write it its own way.
                if constexpr (std::is_same_v<Sink, TextSink>) {
                    if (pair != nullptr) {
                        WritePair(Out, pair, i == count - 1, Level + 1);
                        continue;
                    }
                }
                Out.Child(pair, i == count - 1, Level + 1);
            }
            Out.Indent(Level);
            Out.Add('}');
        }
        separatorAndEnd();
        return;
    }
    case TDON_Value::dkArray: {
        const auto* array = static_cast<const TDON_Array*>(AObject);
        const Int64 count = array->Count();
        if (count == 0) {
            Out.Add("[]");
        } else {
            Out.Add('[');
            Out.NewLine();
            for (Int64 i = 0; i < count; ++i) {
                if (i + 1 < count) __builtin_prefetch(array->Item(i + 1));
                Out.Indent(Level + 1);
                Out.Child(array->Item(i), i == count - 1, Level + 1);
            }
            Out.Indent(Level);
            Out.Add(']');
        }
        separatorAndEnd();
        return;
    }
    default:
        WriteLeaf(Out, AObject, kind, LastOne);
        return;
    }
}

void TextSink::Child(const TDON_Value* Node, bool LastOne, int32_t Level) {
    WriteNode(*this, Node, LastOne, Level);
}

} // namespace

void TJsonSerializeGernerator::Generate(const TDON_Value* AObject, bool LastOne, int32_t Level) {
    if (FDirect) {
        TextSink sink(*FDirect, static_cast<TTextSerializer*>(Serializer)->TakeStart(), *Serializer);
        WriteNode(sink, AObject, LastOne, Level);
    } else {
        SerializerSink sink(*Serializer, FText, *this);
        WriteNode(sink, AObject, LastOne, Level);
    }
}

// --- writing functions -------------------------------------------------------------

namespace kvDON {

void JsonSaveStream(const TDON_Value* AObject, TStream& vStream, TSerializerOptions Options) {
    TStreamSerializer serializer(&vStream, true);
    serializer.Options = Options;
    serializer.Serialize(TJsonSerializeGernerator::Create, AObject);
}

void JsonSaveFile(const TDON_Value* AObject, const std::string& FileName, TSerializerOptions Options) {
    TFileStream file(FileName, fmCreate);
    // Made whole first and written at once: the stream serializer would make a
    // system call for every token of the file.
    const std::string text = JsonSaveString(AObject, Options);
    if (!text.empty()) file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void JsonSaveString(const TDON_Value* AObject, std::string& S, TSerializerOptions Options) {
    // The string's room from an earlier text is written over, not cleared
    // and filled anew.
    TTextSerializer serializer(S, 0);
    serializer.Options = Options;
    const rtl::TScopeFail clear([&serializer, &S]() noexcept {
        if (serializer.TakeStart() == 0) S.clear(); // no text was begun: none is left
    });
    serializer.Serialize(TJsonSerializeGernerator::Create, AObject);
}

std::string JsonSaveString(const TDON_Value* AObject, TSerializerOptions Options) {
    std::string text;
    JsonSaveString(AObject, text, Options);
    return text;
}

void JsonSerialize(const TDON_Value* AObject, TStrings& Strings, TSerializerOptions Options) {
    TStringsSerializer serializer(&Strings);
    serializer.Options = Options;
    serializer.Serialize(TJsonSerializeGernerator::Create, AObject);
}

void JsonConsoleSerialize(const TDON_Value* AObject, TSerializerOptions Options) {
    TConsoleSerializer serializer;
    serializer.Options = Options;
    serializer.Serialize(TJsonSerializeGernerator::Create, AObject);
    std::cout.flush();
}

} // namespace kvDON

// --- the tidy writer -----------------------------------------------------------------

void TkvTidyWriter::Write(std::string_view S, TkvTidyWriterOptions Options) {
    const bool open = Options.Contains(woOpenIndent);
    const bool close = Options.Contains(woCloseIndent);
    if (close && !open) --Level;
    FLine.clear();
    if (!Compact && NewLine && Level > 0) FLine.append(static_cast<size_t>(Level) * 2, ' ');
    FLine.append(S);
    NewLine = false;
    if (Options.Contains(woEndLine)) {
        NewLine = true;
        if (!Compact) FLine.append("\r\n");
    }
    if (!FLine.empty()) FStream->WriteBuffer(FLine.data(), static_cast<int64_t>(FLine.size()));
    if (open && !close) ++Level;
}

void TkvTidyWriter::WriteLines(std::string_view S, TkvTidyWriterOptions Options) {
    if (S.empty()) {
        WriteLn("", Options);
        return;
    }
    size_t start = 0;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] != '\r' && S[i] != '\n') continue;
        WriteLn(S.substr(start, i - start), Options);
        if (S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < S.size()) WriteLn(S.substr(start), Options);
}

void TkvTidyWriter::WriteBOM() {
    // The writer's text is UTF-8, so its mark is the UTF-8 one.
    static const uint8_t mark[] = {0xEF, 0xBB, 0xBF};
    FStream->WriteBuffer(mark, sizeof mark);
}

int64_t TkvTidyWriter::WriteStream(TStream& AStream, int64_t Count) {
    return FStream->CopyFrom(AStream, Count);
}

namespace {

// The pieces of a tag text joined in one string.
std::string Join(std::initializer_list<std::string_view> Pieces) {
    size_t size = 0;
    for (const std::string_view piece : Pieces)
        size += piece.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : Pieces)
        text.append(piece);
    return text;
}

// " " and Text, or nothing when Text is empty.
std::string_view Blank(std::string_view Text) {
    return Text.empty() ? std::string_view() : std::string_view(" ");
}

const TkvTidyWriterOptions LineOpen{woEndLine, woOpenIndent};
const TkvTidyWriterOptions LineClose{woEndLine, woCloseIndent};
const TkvTidyWriterOptions LineLevel{woEndLine, woOpenIndent, woCloseIndent};
const TkvTidyWriterOptions InlineOpen{woOpenIndent};
const TkvTidyWriterOptions InlineLevel{woOpenIndent, woCloseIndent};

} // namespace

void TkvTidyWriter::OpenTag(std::string_view Tag) {
    Write(Join({"<", Tag, ">"}), LineOpen);
}

void TkvTidyWriter::OpenTag(std::string_view TagName, std::string_view TagAttributes, std::string_view TagText) {
    Write(Join({"<", TagName, Blank(TagAttributes), TagAttributes, ">", TagText}), LineOpen);
}

void TkvTidyWriter::OpenTagA(std::string_view TagName, std::string_view Classes, std::string_view TagAttributes,
                             std::string_view TagText) {
    const std::string classes = Classes.empty() ? std::string() : Join({" class=\"", Classes, "\""});
    Write(Join({"<", TagName, classes, Blank(TagAttributes), TagAttributes, ">", TagText}), LineOpen);
}

void TkvTidyWriter::OpenInlineTag(std::string_view TagName, std::string_view TagAttributes, std::string_view TagText) {
    Write(Join({"<", TagName, Blank(TagAttributes), TagAttributes, ">", TagText}), InlineOpen);
}

void TkvTidyWriter::CloseTag(std::string_view Tag, std::string_view TrailText) {
    Write(Join({TrailText, "</", Tag, ">"}), LineClose);
}

void TkvTidyWriter::AddShortTag(std::string_view TagName, std::string_view TagAttributes) {
    Write(Join({"<", TagName, Blank(TagAttributes), TagAttributes, ">"}), LineLevel);
}

void TkvTidyWriter::AddInlineShortTag(std::string_view TagName, std::string_view TagAttributes) {
    Write(Join({"<", TagName, Blank(TagAttributes), TagAttributes, ">"}), InlineLevel);
}

void TkvTidyWriter::AddTag(std::string_view TagName, std::string_view TagAttributes) {
    Write(Join({"<", TagName, Blank(TagAttributes), TagAttributes, "></", TagName, ">"}), LineLevel);
}

void TkvTidyWriter::AddTag(std::string_view TagName, std::string_view TagAttributes, std::string_view Value) {
    Write(Join({"<", TagName, Blank(TagAttributes), TagAttributes, ">", Value, "</", TagName, ">"}), LineLevel);
}

void TkvTidyWriter::AddInlineTag(std::string_view TagName, std::string_view TagAttributes, std::string_view Value) {
    Write(Join({"<", TagName, Blank(TagAttributes), TagAttributes, ">", Value, "</", TagName, ">"}), InlineLevel);
}

void TkvTidyWriter::AddComment(std::string_view Comment) {
    Write(Join({"<!--", Comment, "-->"}), LineLevel);
}

void TkvTidyWriter::AddSpace() {
    Write("&nbsp;", {});
}

void TkvTidyWriter::AddEmbedScript(std::string_view TagAttributes, std::string_view Text, bool Defer) {
    OpenTag(Join({"script", Blank(TagAttributes), TagAttributes, Defer ? " defer" : ""}));
    WriteLines(Text);
    CloseTag("script");
}

void TkvTidyWriter::AddEmbedScript(std::string_view Text, bool Defer) {
    AddEmbedScript("", Text, Defer);
}

void TkvTidyWriter::AddEmbedStyle(std::string_view TagAttributes, std::string_view Text) {
    if (!TagAttributes.empty())
        OpenTag("style", TagAttributes, "");
    else
        OpenTag("style");
    WriteLines(Text);
    CloseTag("style");
}

void TkvTidyWriter::AddLinkScript(std::string_view TagAttributes, std::string_view src, std::string_view Integrity,
                                  bool Defer, bool Cross) {
    // The blank after the source's closing quote is part of the form pages
    // have always had.
    const std::string integrity = Integrity.empty() ? std::string() : Join({" integrity=\"", Integrity, "\""});
    AddTag("script", Join({"src=\"", src, "\" ", Blank(TagAttributes), TagAttributes, integrity,
                           Cross ? " crossorigin=\"anonymous\"" : "", Defer ? " defer" : ""}));
}

void TkvTidyWriter::AddLinkStyle(std::string_view TagAttributes, std::string_view src, std::string_view Integrity,
                                 bool Cross, bool Disabled) {
    const std::string integrity = Integrity.empty() ? std::string() : Join({" integrity=\"", Integrity, "\""});
    AddShortTag("link", Join({"rel=\"stylesheet\" href=\"", src, "\"", Blank(TagAttributes), TagAttributes, integrity,
                              Cross ? " crossorigin=\"anonymous\"" : "", Disabled ? " disabled" : ""}));
}

void TkvTidyWriter::AddLinkStyle(std::string_view src, std::string_view Integrity, bool Cross) {
    AddLinkStyle("", src, Integrity, Cross, false);
}

void TkvTidyWriter::ReadFromFile(const std::string& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    std::string text(static_cast<size_t>(file.Size()), '\0');
    if (!text.empty()) file.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    // Every line of the file, without its line break.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        WriteLn(std::string_view(text).substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) WriteLn(std::string_view(text).substr(start));
}
