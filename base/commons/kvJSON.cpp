#include "base/commons/kvJSON.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace {

using Parser = TkvJSONParser;

// Byte classes, made at compile time: the hot loops read them without the
// guard of a static built on first use.
struct ByteClasses {
    std::array<bool, 256> Number{};     // bytes of a number text
    std::array<int8_t, 256> HexValue{}; // value of a hex digit, -1 for other bytes
    std::array<bool, 256> Word{};       // bytes of a bare word
    std::array<bool, 256> Blank{};      // skipped between tokens
    std::array<bool, 256> StringStop{}; // bytes a string must look at (other than its quote)
    std::array<bool, 256> TypeWordEnd{};

    constexpr ByteClasses() {
        HexValue.fill(-1);
        for (int c = '0'; c <= '9'; ++c) {
            Number[c] = Word[c] = true;
            HexValue[c] = static_cast<int8_t>(c - '0');
        }
        for (int c = 'a'; c <= 'f'; ++c) {
            Number[c] = Number[c - 32] = true;
            HexValue[c] = HexValue[c - 32] = static_cast<int8_t>(c - 'a' + 10);
        }
        for (const char c : {'.', '-', '+', 'h', 'x', 'H', 'X'})
            Number[static_cast<uint8_t>(c)] = true;
        for (int c = 'a'; c <= 'z'; ++c)
            Word[c] = Word[c - 32] = true;
        Word['_'] = true;
        Blank[' '] = Blank['\t'] = Blank[8] = true;
        StringStop['\\'] = true;
        for (int c = 0; c < 0x20; ++c)
            StringStop[c] = true;
        TypeWordEnd[' '] = TypeWordEnd['\r'] = TypeWordEnd['\n'] = true;
    }
};

constexpr ByteClasses JsonClassTable;

constexpr const ByteClasses& Classes() {
    return JsonClassTable;
}

inline uint8_t At(const char* content, size_t index) {
    return static_cast<uint8_t>(content[index]);
}

// The end of the run of bytes of a class from index on, size at the most.
inline size_t RunEnd(const std::array<bool, 256>& inClass, const char* content, size_t index, size_t size) {
    while (index < size && inClass[At(content, index)])
        ++index;
    return index;
}

// Eight bytes at a time: a text of ASCII needs no further UTF-8 check.
bool IsAscii(std::string_view text) {
    constexpr uint64_t highs = 0x8080808080808080ULL;
    const char* p = text.data();
    size_t left = text.size();
    uint64_t seen = 0;
    for (; left >= 8; p += 8, left -= 8) {
        uint64_t block;
        std::memcpy(&block, p, sizeof block);
        seen |= block;
    }
    for (; left > 0; ++p, --left)
        seen |= static_cast<uint8_t>(*p);
    return (seen & highs) == 0;
}

// Whether a text is well-formed UTF-8. ASCII and two-byte sequences (Latin
// letters with marks, Arabic) are checked here; a text with any other lead
// byte, or a two-byte sequence cut or broken, is left to rtl::IsValidUtf8.
bool IsWellFormedUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const auto* const end = p + text.size();
    while (p != end) {
        if (*p < 0x80) {
            ++p;
        } else if (*p >= 0xC2 && *p <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            p += 2;
        } else {
            return rtl::IsValidUtf8(text);
        }
    }
    return true;
}

// The quote that closes a string token.
char QuoteOf(Parser::TToken token) {
    switch (token) {
    case Parser::tkSingleQuoteString:
        return '\'';
    case Parser::tkBackQuoteString:
        return '`';
    default:
        return '"';
    }
}

bool IsStringToken(Parser::TToken token) {
    return token == Parser::tkDoubleQuoteString || token == Parser::tkSingleQuoteString ||
           token == Parser::tkBackQuoteString;
}

const char* ExpectPhrase(Parser::TExpect expect) {
    switch (expect) {
    case Parser::exValue:
        return " a Value";
    case Parser::exName:
        return " a Name";
    case Parser::exAssign:
        return " a Colon `:`";
    case Parser::exNext:
        return " a Comma `,`";
    case Parser::exEnd:
        break;
    }
    return "";
}

std::string HexByte(uint8_t byte) {
    static const char hex[] = "0123456789ABCDEF";
    return {hex[byte >> 4], hex[byte & 15]};
}

// A byte that starts no token, as the error shows it: printable ASCII as
// itself; other bytes (controls, parts of UTF-8 sequences) as "?", the hex
// code that follows naming them exactly.
std::string IllegalCharacterMessage(uint8_t byte) {
    std::string message = "Illigal character: `";
    message += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '?';
    return message + "` " + HexByte(byte);
}

// The errors of the hot steps, built out of their line: the steps then keep
// no text temporaries in their frames.
[[gnu::cold, gnu::noinline]] void ReportIllegalCharacter(TkvJSONParser& parser, uint8_t byte) {
    parser.Error(IllegalCharacterMessage(byte));
}

[[gnu::cold, gnu::noinline]] void ReportControlCharacter(TkvJSONParser& parser, uint8_t byte) {
    parser.Error("Control character in string: " + HexByte(byte));
}

[[gnu::cold, gnu::noinline]] void ReportEndOfLine(TkvJSONParser& parser) {
    parser.Error("End of line in string!");
}

std::string InvalidEscapeMessage(uint8_t byte) {
    std::string message = "Invalid escape: \\";
    message += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '?';
    return message + " " + HexByte(byte);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t SkipDigits(std::string_view text, size_t i) {
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// Whether a decimal number text that from_chars finds out of range is too
// large (rather than too small, which reads as zero): the power of ten of its
// first significant digit is above zero.
bool Overflows(std::string_view text) {
    size_t i = text[0] == '-' ? 1 : 0;
    int64_t power = 0;
    const size_t wholeEnd = SkipDigits(text, i);
    size_t first = i;
    while (first < wholeEnd && text[first] == '0')
        ++first;
    if (first < wholeEnd) {
        power = static_cast<int64_t>(wholeEnd - first);
    } else if (wholeEnd < text.size() && text[wholeEnd] == '.') {
        size_t j = wholeEnd + 1;
        while (j < text.size() && text[j] == '0')
            ++j;
        power = -static_cast<int64_t>(j - wholeEnd - 1);
    }
    const size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        // Exponents past any double's range saturate; the sign is what counts.
        int64_t exponent = 0;
        size_t j = e + 1;
        const bool negative = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        for (; j < text.size(); ++j)
            exponent = std::min<int64_t>(exponent * 10 + (text[j] - '0'), 1'000'000'000);
        power += negative ? -exponent : exponent;
    }
    return power > 0;
}

} // namespace

namespace kvJSON {

std::string NumberTextFault(std::string_view Text, bool CheckRange) {
    const auto invalid = [Text] { return "Invalid number: " + std::string(Text); };
    if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
        std::string_view digits = Text.substr(2);
        for (const char c : digits)
            if (Classes().HexValue[static_cast<uint8_t>(c)] < 0) return invalid();
        while (digits.size() > 1 && digits[0] == '0')
            digits.remove_prefix(1);
        if (digits.size() > 16) return "Hexadecimal number wider than 64 bits: " + std::string(Text);
        return {};
    }
    size_t i = !Text.empty() && Text[0] == '-' ? 1 : 0;
    if (i >= Text.size() || !IsDigit(Text[i])) return invalid();
    const size_t wholeEnd = Text[i] == '0' ? i + 1 : SkipDigits(Text, i);
    i = wholeEnd;
    if (i < Text.size() && Text[i] == '.') {
        const size_t fractionEnd = SkipDigits(Text, i + 1);
        if (fractionEnd == i + 1) return invalid();
        i = fractionEnd;
    }
    bool exponent = false;
    if (i < Text.size() && (Text[i] == 'e' || Text[i] == 'E')) {
        ++i;
        if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
        const size_t exponentEnd = SkipDigits(Text, i);
        if (exponentEnd == i) return invalid();
        i = exponentEnd;
        exponent = true;
    }
    if (i != Text.size()) return invalid();
    // Only an exponent or a very long whole part reaches past the doubles.
    if (CheckRange && (exponent || wholeEnd > 300)) {
        double value = 0;
        const auto result = std::from_chars(Text.data(), Text.data() + Text.size(), value);
        if (result.ec == std::errc::result_out_of_range && Overflows(Text))
            return "Number out of range: " + std::string(Text);
    }
    return {};
}

} // namespace kvJSON

namespace {

// Made on first use: a std::string is not constant-initialized in every
// compiler's library (clang with GCC's refuses constinit here), and the
// guard costs one predicted branch.
const TkvJsonStringType& EmptyStringType() {
    static const TkvJsonStringType empty;
    return empty;
}

// Whether a number text is a plain decimal (an optional minus, a whole part
// without leading zeros and an optional fraction) that any double takes: such
// a text needs none of kvJSON::NumberTextFault's checks, which the others go
// through.
bool IsPlainDecimal(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p != end && *p == '-') ++p;
    const char* const whole = p;
    while (p != end && IsDigit(*p))
        ++p;
    const size_t wholeDigits = static_cast<size_t>(p - whole);
    if (wholeDigits == 0 || wholeDigits > 300 || (wholeDigits > 1 && *whole == '0')) return false;
    if (p == end) return true;
    if (*p != '.') return false;
    const char* const fraction = ++p;
    while (p != end && IsDigit(*p))
        ++p;
    return p == end && p != fraction;
}

// The expectations and contexts a byte may come in, as bit masks (bit n for
// ordinal n), so that the check of every token is two bit tests.
constexpr unsigned ExpectBit(Parser::TExpect expect) {
    return 1u << expect;
}
constexpr unsigned ContextBit(Parser::TContext context) {
    return 1u << context;
}

namespace Allowed {

constexpr unsigned ValueNameEnd = ExpectBit(Parser::exValue) | ExpectBit(Parser::exName) | ExpectBit(Parser::exEnd);
constexpr unsigned ValueEnd = ExpectBit(Parser::exValue) | ExpectBit(Parser::exEnd);
constexpr unsigned Next = ExpectBit(Parser::exNext);
constexpr unsigned Assign = ExpectBit(Parser::exAssign);
constexpr unsigned Value = ExpectBit(Parser::exValue);
constexpr unsigned ValueName = ExpectBit(Parser::exValue) | ExpectBit(Parser::exName);
constexpr unsigned ValueNext = ExpectBit(Parser::exValue) | ExpectBit(Parser::exNext);
constexpr unsigned NameNext = ExpectBit(Parser::exName) | ExpectBit(Parser::exNext);
constexpr unsigned End = ExpectBit(Parser::exEnd);
constexpr unsigned InBoth = ContextBit(Parser::cxPair) | ContextBit(Parser::cxArray);
constexpr unsigned InPairs = ContextBit(Parser::cxPair);
constexpr unsigned InArray = ContextBit(Parser::cxArray);

} // namespace Allowed

template <typename TheSet> TheSet SetOfBits(unsigned mask) {
    TheSet set;
    for (int ordinal = 0; ordinal < 8; ++ordinal)
        if (mask & (1u << ordinal)) set.Include(static_cast<decltype(*set.begin())>(ordinal));
    return set;
}

// TkvJSONParser::CheckExpected over masks: the sets are made only to report.
[[gnu::always_inline]] inline bool CheckAllowed(Parser& parser, unsigned expects, unsigned contexts) {
    if (((expects >> parser.Expect) & 1u) != 0 && ((contexts >> parser.Context) & 1u) != 0) return true;
    parser.ErrorNotExpected(SetOfBits<Parser::TExpects>(expects), SetOfBits<Parser::TContexts>(contexts));
    return false;
}

} // namespace

// --- collector ---------------------------------------------------------------

void TkvJSONParser::TStringCollector::Reset(size_t AIndex, TToken AToken) {
    Token = AToken;
    Started = AIndex;
    Buffer.clear();
    Escape = 0;
    EscapeDigits = 0;
    EscapeLength = 2;
    IsMultiLine = false;
    HighSurrogate = 0;
    DropLF = false;
}

void TkvJSONParser::TStringCollector::Collect(const char* Content, size_t Index) {
    if (Index > Started) Buffer.append(Content + Started, Index - Started);
    Started = Index;
}

TkvJsonStringType TkvJSONParser::TStringCollector::GetStringOptions() const {
    TkvJsonStringType type;
    switch (Token) {
    case tkSingleQuoteString:
        type.Options.Include(jtoSingleQuote);
        break;
    case tkBackQuoteString:
        type.Name = Name;
        type.Options.Include(jtoSingleQuote).Include(jtoBackQuote);
        break;
    default:
        break;
    }
    if (IsMultiLine) type.Options.Include(jtoMultiLine);
    return type;
}

// --- set-up and errors -------------------------------------------------------

void TkvJSONParser::Init(TObject* AParent, TkvJsonAcquireProc vAcquireProc, TJSONParseOptions vOptions) {
    AcquireProc = std::move(vAcquireProc);
    Stack.assign(100, TStackItem{});
    Parent = AParent;
    Pair = nullptr;
    Context = cxPair;
    State = stOpen;
    StackIndex = 0;
    Expect = exValue;
    LineNumber = 1;
    ColumnNumber = 1;
    Token = tkNone;
    Collector.Reset(0, tkNone);
    Collector.Name.clear();
    Index = 0;
    Options = vOptions;
    ErrorMessage.clear();
    LastChar = 0;
    MaxDepth = 0;
    CheckNumberRange = true;
    Stopped = false;
}

void TkvJSONParser::RaiseError(const std::string& Msg, int64_t Line, int64_t Column) {
    ErrorMessage = "JSON: " + Msg;
    if (Line > 0)
        ErrorMessage += " [line: " + std::to_string(Line) + ", column: " + std::to_string(Column) + "]";
    else
        ErrorMessage += " [column: " + std::to_string(Column) + "]";
    if (!Is(jsoSafe)) throw Exception(ErrorMessage);
}

bool TkvJSONParser::CheckExpected(TExpects Expects, TContexts Contexts) {
    if (Expects.Contains(Expect) && Contexts.Contains(Context)) return true;
    ErrorNotExpected(Expects, Contexts);
    return false;
}

void TkvJSONParser::ErrorNotExpected(TExpects Expects, TContexts Contexts) {
    if (!Expects.Contains(Expect)) Error(std::string("Expected") + ExpectPhrase(Expect));
    if (!Contexts.Contains(Context)) Error(Context == cxArray ? "Expected in Array" : "Expected in Pairs");
}

namespace {

// Ends the reading of a chunk once the parser has stopped for good.
struct StopReading {};

} // namespace

void TkvJSONParser::Push() {
    if (MaxDepth > 0 && StackIndex >= MaxDepth) {
        Stopped = true;
        Error("Nesting is too deep");
        throw StopReading{};
    }
    if (StackIndex >= Stack.size()) Stack.resize(Stack.empty() ? 100 : Stack.size() * 2);
    Stack[StackIndex] = TStackItem{State, Context, Parent};
    ++StackIndex;
}

void TkvJSONParser::Pop() {
    if (StackIndex == 0) {
        Error("Expected EOF");
        return;
    }
    --StackIndex;
    const TStackItem& item = Stack[StackIndex];
    Parent = item.Parent;
    Context = item.Context;
    State = item.State;
}

void TkvJSONParser::NewLine() {
    ++LineNumber;
    ColumnNumber = 0; // the advance past the break byte makes the next byte column 1
}

void TkvJSONParser::Acquire(TObject*& AObject, std::string_view Value, TkvJsonType ValueType,
                            const TkvJsonStringType& StringType) {
    AObject = nullptr;
    AcquireProc(AObject, Parent, Value, ValueType, StringType);
}

// --- reading -----------------------------------------------------------------

void TkvJSONParser::Parse(const char* Content, size_t Size, size_t From) {
    if (!AcquireProc) {
        Error("JSON Parser: Acquire is nil");
        return;
    }
    if (Content == nullptr) {
        ++LineNumber;
        return;
    }
    if (From >= Size || Stopped) return;
    Index = From;
    Collector.Started = From;
    try {
        ParseBytes(Content, Size);
    } catch (const StopReading&) {
        // The error is kept in ErrorMessage.
    } catch (const std::exception& e) {
        if (Stopped) throw;
        // Errors of the parser itself have been raised already. An error of
        // the builder leaves the document half made, so reading ends for good
        // (whatever the pieces the text came in); under jsoSafe the error is
        // kept with the position where it happened.
        if (!Is(jsoSafe)) throw;
        RaiseError(e.what(), LineNumber, ColumnNumber);
        Stopped = true;
    }
}

void TkvJSONParser::ParseBytes(const char* Content, size_t Size) {
    size_t& I = Index;
    while (I < Size) {
        switch (Token) {
        case tkNone:
            StepNone(Content, Size, I);
            break;
        case tkDoubleQuoteString:
        case tkSingleQuoteString:
        case tkBackQuoteString:
            StepString(Content, Size, I);
            break;
        case tkEscape:
            StepEscape(Content, I);
            break;
        case tkEscapeHex:
            StepEscapeHex(Content, I);
            break;
        case tkNumber:
        case tkIdentifire:
        case tkBackQuoteType: {
            const auto& classes = Classes();
            const size_t start = I;
            if (Token == tkNumber)
                I = RunEnd(classes.Number, Content, I, Size);
            else if (Token == tkIdentifire)
                I = RunEnd(classes.Word, Content, I, Size);
            else
                while (I < Size && !classes.TypeWordEnd[At(Content, I)])
                    ++I;
            if (I > start) {
                ColumnNumber += static_cast<int64_t>(I - start);
                LastChar = Content[I - 1];
            }
            if (I < Size) {
                if (Token == tkNumber)
                    EndNumber(Content, I);
                else if (Token == tkIdentifire)
                    EndWord(Content, I);
                else
                    EndTypeWord(Content, I);
            }
            break;
        }
        case tkCommentOpen: {
            const char c = Content[I];
            if (c == '/')
                Token = tkSingleLineComment;
            else if (c == '*')
                Token = tkMultiLineComment;
            else
                Error(std::string("Expected / or * for comment, but found ") + c);
            LastChar = c;
            ++I;
            ++ColumnNumber;
            break;
        }
        case tkSingleLineComment:
        case tkMultiLineComment:
            SkipComment(Content, Size, I);
            break;
        }
    }
    // A token still open keeps what this chunk holds of it.
    if (IsStringToken(Token) || Token == tkNumber || Token == tkIdentifire || Token == tkBackQuoteType)
        Collector.Collect(Content, Size);
}

void TkvJSONParser::StepNone(const char* Content, size_t Size, size_t& I) {
    uint8_t c = 0;
    const auto advance = [&] {
        LastChar = static_cast<char>(c);
        ++I;
        ++ColumnNumber;
    };
    // Reads on through the bytes of a number or a word just begun, as the
    // loop of ParseBytes would.
    const auto continueRun = [this](const std::array<bool, 256>& inClass, const char* content, size_t size,
                                    size_t& index) {
        const size_t end = RunEnd(inClass, content, index, size);
        if (end == index) return;
        ColumnNumber += static_cast<int64_t>(end - index);
        LastChar = content[end - 1];
        index = end;
    };
    // Bytes between tokens come in runs ("},{", "]]", ":["): one call reads
    // them all, up to the first byte of a token that stays open.
    do {
        c = At(Content, I);
        switch (c) {
        case ' ':
        case '\t':
        case 8: {
            const auto& blank = Classes().Blank;
            const size_t start = I;
            while (I < Size && blank[At(Content, I)])
                ++I;
            ColumnNumber += static_cast<int64_t>(I - start);
            LastChar = Content[I - 1];
            continue;
        }
        case '\r':
            NewLine();
            advance();
            continue;
        case '\n':
            if (LastChar == '\r')
                ColumnNumber = 0; // the LF of a CR LF belongs to the break
            else
                NewLine();
            advance();
            continue;
        case '"':
            CheckAllowed(*this, Allowed::ValueNameEnd, Allowed::InBoth);
            Collector.Reset(I + 1, tkDoubleQuoteString);
            Token = tkDoubleQuoteString;
            advance();
            // The text at once, without a round through the loop of ParseBytes.
            if (I < Size) StepString(Content, Size, I);
            continue;
        case '\'':
        case '`':
            if (!Is(jsoModern)) break;
            CheckAllowed(*this, Allowed::ValueNameEnd, Allowed::InBoth);
            Token = c == '\'' ? tkSingleQuoteString : tkBackQuoteType;
            Collector.Reset(I + 1, Token);
            advance();
            continue;
        case '/':
            if (!Is(jsoModern)) break;
            Token = tkCommentOpen;
            advance();
            continue;
        case ',':
            CheckAllowed(*this, Allowed::Next, Allowed::InBoth);
            if (Context == cxArray) {
                Expect = exValue;
            } else {
                Pop();
                Expect = exName;
            }
            State = stNone;
            advance();
            continue;
        case ':':
            CheckAllowed(*this, Allowed::Assign, Allowed::InPairs);
            Expect = exValue;
            Push();
            Parent = Pair;
            advance();
            continue;
        case '[':
        case '{': {
            CheckAllowed(*this, Allowed::Value, Allowed::InBoth);
            Push();
            TObject* made = nullptr;
            Acquire(made, {}, c == '[' ? aqArray : aqObject, EmptyStringType());
            Parent = made;
            Context = c == '[' ? cxArray : cxPair;
            Expect = c == '[' ? exValue : exName;
            State = stOpen;
            advance();
            continue;
        }
        case ']':
            if (State == stOpen)
                CheckAllowed(*this, Allowed::ValueNext, Allowed::InArray);
            else if (!Is(jsoModern))
                CheckAllowed(*this, Allowed::Next, Allowed::InArray);
            Pop();
            Expect = exNext;
            advance();
            continue;
        case '}':
            if (State == stOpen)
                CheckAllowed(*this, Allowed::NameNext, Allowed::InPairs);
            else if (!Is(jsoModern))
                CheckAllowed(*this, Allowed::Next, Allowed::InPairs);
            if (Expect == exNext) Pop(); // ends the level of the last pair
            Pop();
            Expect = exNext;
            advance();
            continue;
        default:
            if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
                CheckAllowed(*this, Allowed::ValueEnd, Allowed::InBoth);
                Collector.Reset(I, tkNumber);
                Token = tkNumber;
                advance();
                continueRun(Classes().Number, Content, Size, I);
                if (I < Size) EndNumber(Content, I);
                continue;
            }
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
                CheckAllowed(*this, Allowed::ValueNameEnd, Allowed::InBoth);
                Collector.Reset(I, tkIdentifire);
                Token = tkIdentifire;
                advance();
                continueRun(Classes().Word, Content, Size, I);
                if (I < Size) EndWord(Content, I);
                continue;
            }
            break;
        }
        ReportIllegalCharacter(*this, c);
        advance();
    } while (I < Size && Token == tkNone);
}

void TkvJSONParser::UnpairedSurrogate() {
    Collector.HighSurrogate = 0;
    Error("Unpaired surrogate in \\u escape");
    rtl::Utf8Encode(0xFFFD, Collector.Buffer);
}

void TkvJSONParser::StepString(const char* Content, size_t Size, size_t& I) {
    const uint8_t c = At(Content, I);
    const bool dropLF = Collector.DropLF;
    Collector.DropLF = false;
    const auto advance = [&] {
        LastChar = static_cast<char>(c);
        ++I;
        ++ColumnNumber;
    };
    if (Collector.HighSurrogate != 0 && c != '\\') UnpairedSurrogate();
    if (c == static_cast<uint8_t>(QuoteOf(Token))) {
        CloseString(Content, I);
        advance();
        return;
    }
    if (c == '\\') {
        Collector.Collect(Content, I);
        Collector.Started = I + 1;
        Token = tkEscape;
        advance();
        return;
    }
    if (c == '\r' || c == '\n' || c == 0) {
        const bool secondHalfOfCRLF = c == '\n' && LastChar == '\r';
        if (secondHalfOfCRLF) ColumnNumber = 0;
        if (!Is(jsoModern)) {
            ReportEndOfLine(*this);
            // Under jsoSafe the byte stays in the text.
            if (!secondHalfOfCRLF && c != 0) NewLine();
        } else if (secondHalfOfCRLF) {
            // The CR has ended the line. A back-quoted string keeps its line
            // breaks whole; every other string drops them whole.
            if (dropLF || Token != tkBackQuoteString) {
                Collector.Collect(Content, I);
                Collector.Started = I + 1;
            }
        } else {
            if (c != 0 && Token == tkBackQuoteString) {
                Collector.IsMultiLine = true;
                Collector.Collect(Content, I + 1);
            } else {
                Collector.Collect(Content, I);
            }
            Collector.Started = I + 1;
            NewLine();
        }
        advance();
        return;
    }
    // Strict text takes control characters only escaped; under jsoSafe the
    // byte stays in the text. Relaxed text keeps them as they are.
    if (c < 0x20 && !Is(jsoModern)) ReportControlCharacter(*this, c);
    // A run of plain bytes.
    const auto& stop = Classes().StringStop;
    const char quote = QuoteOf(Token);
    const size_t start = I;
    I = kvJSON::PlainBytesEnd(Content, I + 1, Size, quote);
    while (I < Size && !stop[At(Content, I)] && Content[I] != quote)
        ++I;
    ColumnNumber += static_cast<int64_t>(I - start);
    LastChar = Content[I - 1];
    // The closing quote at once, as the next step would read it: the run
    // has cleared the line break to drop and the high surrogate waiting.
    if (I < Size && Content[I] == quote) {
        CloseString(Content, I);
        LastChar = quote;
        ++I;
        ++ColumnNumber;
    }
}

void TkvJSONParser::StepEscape(const char* Content, size_t& I) {
    const uint8_t c = At(Content, I);
    const auto finish = [&] {
        LastChar = static_cast<char>(c);
        ++I;
        ++ColumnNumber;
        Collector.Started = I;
        Token = Collector.Token;
    };
    if (Collector.HighSurrogate != 0 && c != 'u') UnpairedSurrogate();
    if (c == '\r' || c == '\n' || c == 0) {
        if (!Is(jsoModern)) {
            ReportEndOfLine(*this);
            Collector.AppendChar(static_cast<char>(c));
            if (c != 0) NewLine();
        } else {
            // A backslash at the end of a line continues the string on the
            // next line: the break adds nothing to the text.
            NewLine();
            if (c == '\r') Collector.DropLF = true;
        }
        finish();
        return;
    }
    switch (c) {
    case 'n':
        Collector.AppendChar('\n');
        break;
    case '0':
        Collector.AppendChar('\0');
        break;
    case 'b':
        Collector.AppendChar('\b');
        break;
    case 'f':
        Collector.AppendChar('\f');
        break;
    case 'r':
        Collector.AppendChar('\r');
        break;
    case 't':
        Collector.AppendChar('\t');
        break;
    case 'u':
    case 'x':
        Collector.Escape = 0;
        Collector.EscapeDigits = 0;
        Collector.EscapeLength = c == 'u' ? 4 : 2;
        LastChar = static_cast<char>(c);
        ++I;
        ++ColumnNumber;
        Collector.Started = I;
        Token = tkEscapeHex;
        return;
    case '"':
    case '\\':
    case '/':
        Collector.AppendChar(static_cast<char>(c));
        break;
    case '\'':
    case '`':
        // The quotes of relaxed strings.
        if (!Is(jsoModern)) Error(InvalidEscapeMessage(c));
        Collector.AppendChar(static_cast<char>(c));
        break;
    default:
        // Under jsoSafe the byte stays in the text.
        Error(InvalidEscapeMessage(c));
        Collector.AppendChar(static_cast<char>(c));
        break;
    }
    finish();
}

void TkvJSONParser::StepEscapeHex(const char* Content, size_t& I) {
    const uint8_t c = At(Content, I);
    const int8_t digit = Classes().HexValue[c];
    if (digit >= 0 && Collector.EscapeDigits < Collector.EscapeLength) {
        Collector.Escape = Collector.Escape * 16 + static_cast<uint32_t>(digit);
        ++Collector.EscapeDigits;
        LastChar = static_cast<char>(c);
        ++I;
        ++ColumnNumber;
        if (Collector.EscapeDigits < Collector.EscapeLength) return;
    }
    // The escape is complete, or this byte cuts it short and is read again
    // inside the string (under jsoSafe, with the digits read so far).
    if (Collector.EscapeDigits < Collector.EscapeLength)
        Error(std::string(Collector.EscapeLength == 4 ? "\\u" : "\\x") + " escape needs " +
              std::to_string(Collector.EscapeLength) + " hex digits");
    EndEscapeHex();
    Collector.Started = I;
    Token = Collector.Token;
}

void TkvJSONParser::EndEscapeHex() {
    auto& collector = Collector;
    if (collector.EscapeDigits == 0) {
        if (collector.HighSurrogate != 0) UnpairedSurrogate();
        return;
    }
    const uint32_t value = collector.Escape;
    collector.Escape = 0;
    collector.EscapeDigits = 0;
    if (value >= 0xD800 && value <= 0xDBFF) {
        if (collector.HighSurrogate != 0) UnpairedSurrogate();
        collector.HighSurrogate = value;
        return;
    }
    if (value >= 0xDC00 && value <= 0xDFFF) {
        if (collector.HighSurrogate == 0) {
            UnpairedSurrogate();
            return;
        }
        const uint32_t high = collector.HighSurrogate;
        collector.HighSurrogate = 0;
        rtl::Utf8Encode(static_cast<char32_t>(0x10000 + ((high - 0xD800) << 10) + (value - 0xDC00)), collector.Buffer);
        return;
    }
    if (collector.HighSurrogate != 0) UnpairedSurrogate();
    rtl::Utf8Encode(static_cast<char32_t>(value), collector.Buffer);
}

std::string_view TkvJSONParser::TokenText(const char* Content, size_t I) {
    std::string_view text;
    if (Collector.Buffer.empty()) {
        text = Content ? std::string_view(Content + Collector.Started, I - Collector.Started) : std::string_view();
        Collector.Started = I;
    } else {
        if (Content) Collector.Collect(Content, I);
        text = Collector.Buffer;
    }
    if (IsAscii(text) || IsWellFormedUtf8(text)) return text;
    // Ill-formed UTF-8 reads as U+FFFD, one for each maximal ill-formed part.
    ValidText = rtl::ValidUtf8(text);
    return ValidText;
}

void TkvJSONParser::CloseString(const char* Content, size_t I) {
    const std::string_view text = TokenText(Content, I);
    TObject* made = nullptr;
    if (Expect == exName) {
        Acquire(made, text, aqPair, EmptyStringType());
        Pair = made;
        Expect = exAssign;
    } else if (Expect == exValue) {
        if (Collector.Token == tkDoubleQuoteString && !Collector.IsMultiLine)
            Acquire(made, text, aqString, EmptyStringType());
        else
            Acquire(made, text, aqString, Collector.GetStringOptions());
        Expect = exNext;
    } else {
        CheckAllowed(*this, Allowed::ValueName, ContextBit(Context));
    }
    Token = tkNone;
    Collector.Token = tkNone;
}

void TkvJSONParser::EndNumber(const char* Content, size_t I) {
    if (Expect == exValue) {
        const std::string_view text = TokenText(Content, I);
        const std::string fault = IsPlainDecimal(text) ? std::string() : kvJSON::NumberTextFault(text, CheckNumberRange);
        if (fault.empty()) {
            TObject* made = nullptr;
            Acquire(made, text, aqNumber, EmptyStringType());
        } else {
            // Under jsoSafe the number is left out rather than read as 0.
            Error(fault);
        }
        Expect = exNext;
    } else {
        CheckAllowed(*this, Allowed::Value, ContextBit(Context));
    }
    Token = tkNone;
    Collector.Token = tkNone;
}

void TkvJSONParser::EndWord(const char* Content, size_t I) {
    TObject* made = nullptr;
    if (Expect == exName) {
        Acquire(made, TokenText(Content, I), aqPair, EmptyStringType());
        Pair = made;
        Expect = exAssign;
    } else if (Expect == exValue) {
        Acquire(made, TokenText(Content, I), aqIdentifier, EmptyStringType());
        Expect = exNext;
    } else {
        CheckAllowed(*this, Allowed::ValueName, ContextBit(Context));
    }
    Token = tkNone;
    Collector.Token = tkNone;
}

void TkvJSONParser::EndTypeWord(const char* Content, size_t I) {
    // The separator after the type word (one blank or one line break) belongs
    // to the form, not to the text.
    const uint8_t c = At(Content, I);
    Collector.Name = std::string(TokenText(Content, I));
    Collector.Reset(I + 1, tkBackQuoteString);
    Token = tkBackQuoteString;
    if (c == '\r') {
        NewLine();
        Collector.DropLF = true;
    } else if (c == '\n') {
        NewLine();
    }
    LastChar = static_cast<char>(c);
    ++Index; // the separator is read
    ++ColumnNumber;
}

void TkvJSONParser::SkipComment(const char* Content, size_t Size, size_t& I) {
    while (I < Size) {
        const char c = Content[I];
        if (c == '\n' && LastChar == '\r') {
            ColumnNumber = 0;
        } else if (c == '\r' || c == '\n') {
            NewLine();
            if (Token == tkSingleLineComment) Token = tkNone;
        } else if (Token == tkSingleLineComment && c == 0) {
            NewLine();
            Token = tkNone;
        } else if (Token == tkMultiLineComment && c == '/' && LastChar == '*') {
            Token = tkNone;
        }
        LastChar = c;
        ++I;
        ++ColumnNumber;
        if (Token == tkNone) return;
    }
}

void TkvJSONParser::Finish() {
    if (Stopped) return;
    // A number or bare word that runs to the end of the input is complete.
    if (Token == tkNumber || Token == tkIdentifire) {
        try {
            if (Token == tkNumber)
                EndNumber(nullptr, 0);
            else
                EndWord(nullptr, 0);
        } catch (const std::exception& e) {
            if (!Is(jsoSafe)) throw;
            RaiseError(e.what(), LineNumber, ColumnNumber);
            Stopped = true;
            return;
        }
    }
    switch (Expect) {
    case exNext:
        if (StackIndex > 0) Error(Context == cxArray ? "Expected ] but found EOF" : "Expected } but found EOF");
        break;
    case exEnd:
        break;
    default:
        CheckAllowed(*this, Allowed::End, ContextBit(Context));
        break;
    }
}

// --- free functions ------------------------------------------------------------

namespace kvJSON {

void JsonParseCallback(std::string_view Content, std::string& Error, TObject* AParent,
                       const TkvJsonAcquireProc& AcquireProc, TJSONParseOptions Options) {
    TkvJSONParser parser;
    parser.Init(AParent, AcquireProc, Options);
    parser.Parse(Content.data() ? Content.data() : "", Content.size(), 0);
    parser.Finish();
    Error = parser.ErrorMessage;
}

namespace {

void AcquireNothing(TObject*& AObject, TObject*, std::string_view, TkvJsonType, const TkvJsonStringType&) {
    AObject = nullptr;
}

} // namespace

std::string JsonLintString(std::string_view S, TJSONParseOptions Options) {
    std::string error;
    JsonParseCallback(S, error, nullptr, AcquireNothing, Options);
    return error;
}

std::string JsonLintChunks(std::string_view S, TJSONParseOptions Options, size_t ChunkSize) {
    if (ChunkSize < 1) ChunkSize = 1;
    TkvJSONParser parser;
    parser.Init(nullptr, AcquireNothing, Options);
    for (size_t from = 0; from < S.size(); from += ChunkSize) {
        const std::string_view piece = S.substr(from, ChunkSize);
        parser.Parse(piece.data(), piece.size(), 0);
    }
    parser.Finish();
    return parser.ErrorMessage;
}

} // namespace kvJSON
