#pragma once

// A single-pass JSON reader that reports what it recognises to a callback.
//
// The parser builds nothing: the document tree (kvDON) passes a callback that
// creates tree values, the lint functions one that creates nothing. Input is
// UTF-8 bytes; the whole state lives in the TkvJSONParser record, so a text
// may be fed in pieces of any size (a token, an escape or a CR LF may span two
// pieces) and gives the same result as when fed whole.
//
// Beyond strict JSON every mode takes bare words as names and values (true,
// false, null and any other word), hexadecimal numbers (0x or 0X and up to 64
// bits of hex digits) and the escapes \xHH and \0; jsoModern adds comments,
// single- and back-quoted strings (with the escapes \' and \`), line breaks and
// other control characters inside strings and trailing commas. Anything else
// is refused: a number text that is not a JSON number (or too large for a
// double), another escape, a \u without four hex digits, a control character
// in a strict string. Errors name the line and the column; under jsoSafe they
// are collected in ErrorMessage instead of raised, and reading goes on (a
// refused number is left out), except after an error of the callback, which
// ends it.

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum TJSONParseOption : int { jsoModern, jsoModernPlus, jsoSafe };
using TJSONParseOptions = TSet<TJSONParseOption, 8>;

// Kinds of the values reported. The parser never reports aqComment (comments
// are skipped) nor aqBoolean (true and false arrive as bare words).
enum TkvJsonType : int { aqComment, aqString, aqIdentifier, aqNumber, aqBoolean, aqArray, aqPair, aqObject };

enum TkvJsonStringOption : int { jtoSingleQuote, jtoBackQuote, jtoMultiLine };
using TkvJsonStringOptions = TSet<TkvJsonStringOption, 8>;

// How a string was written: double quotes give no options, single quotes
// {jtoSingleQuote}, back quotes {jtoSingleQuote, jtoBackQuote} with the type
// word in Name; jtoMultiLine when a back-quoted string kept a line break.
struct TkvJsonStringType {
    std::string Name;
    TkvJsonStringOptions Options;

    friend bool operator==(const TkvJsonStringType&, const TkvJsonStringType&) = default;
};

// The callback. The builder stores in AObject what it made for the value, or
// nothing; the parser keeps it only for a pair (it becomes the current pair),
// an array or an object (it becomes the parent of what follows). Value points
// into the parser's input or buffer and is valid during the call only.
using TkvJsonAcquireProc = std::function<void(TObject*& AObject, TObject* AParentObject, std::string_view Value,
                                              TkvJsonType ValueType, const TkvJsonStringType& StringType)>;

// The reader's state. Init, any number of Parse calls, Finish, then read
// ErrorMessage. Parent, Pair and the stacked parents are not owned.
struct TkvJSONParser {
    enum TContext : int { cxPair, cxArray };
    enum TState : int { stNone, stOpen };
    enum TExpect : int { exValue, exName, exAssign, exNext, exEnd };
    enum TToken : int {
        tkNone,
        tkDoubleQuoteString,
        tkSingleQuoteString,
        tkBackQuoteString,
        tkBackQuoteType,
        tkEscape,
        tkEscapeHex,
        tkNumber,
        tkIdentifire,
        tkCommentOpen,
        tkSingleLineComment,
        tkMultiLineComment
    };
    using TContexts = TSet<TContext, 8>;
    using TExpects = TSet<TExpect, 8>;

    struct TStackItem {
        TState State = stNone;
        TContext Context = cxPair;
        TObject* Parent = nullptr;
    };

    // Gathers the text of the token being read. Plain bytes stay in the input
    // from Started on and are copied in one block when an escape, a kept line
    // break, the end of the token or the end of the chunk comes.
    struct TStringCollector {
        std::string Name;      // type word of a back-quoted string
        TToken Token = tkNone; // the token the text belongs to
        size_t Started = 0;    // start of the pending run in the current chunk
        std::string Buffer;    // collected bytes; its capacity is reused
        uint32_t Escape = 0;   // value of the hex digits of \u or \x read so far
        int EscapeDigits = 0;  // how many digits Escape holds
        int EscapeLength = 2;  // 4 for \u, 2 for \x
        bool IsMultiLine = false;
        uint32_t HighSurrogate = 0; // a \u high surrogate waiting for its low half
        bool DropLF = false;        // the next LF belongs to a line break already handled

        void Reset(size_t AIndex, TToken AToken);
        // Copies the pending run from Started up to Index - 1.
        void Collect(const char* Content, size_t Index);
        void Append(std::string_view S) { Buffer.append(S); }
        void AppendChar(char Ch) { Buffer.push_back(Ch); }
        size_t GetSize(size_t Index) const { return Index - Started; }
        TkvJsonStringType GetStringOptions() const;
    };

    TkvJsonAcquireProc AcquireProc;
    std::vector<TStackItem> Stack;
    TObject* Parent = nullptr;
    TObject* Pair = nullptr;
    TContext Context = cxPair;
    TState State = stOpen;
    size_t StackIndex = 0;
    TExpect Expect = exValue;
    int64_t LineNumber = 1;
    int64_t ColumnNumber = 1;
    TToken Token = tkNone;
    TStringCollector Collector;
    size_t Index = 0;
    TJSONParseOptions Options;
    std::string ErrorMessage;
    char LastChar = 0;
    // The deepest nesting (pushed levels: arrays, objects and pairs) that is
    // read; 0 for no limit. Deeper text fails with "Nesting is too deep" and
    // the rest of the input is not read, also under jsoSafe. Init sets 0.
    size_t MaxDepth = 0;
    // Whether a number beyond the range of a double is refused ("Number out
    // of range"); Init sets true. A reader that keeps number texts as they
    // are may take them.
    bool CheckNumberRange = true;

    void Init(TObject* AParent, TkvJsonAcquireProc vAcquireProc, TJSONParseOptions vOptions);
    // Reads Content[From] .. Content[Size - 1]. A null Content counts one line
    // and reads nothing.
    void Parse(const char* Content, size_t Size, size_t From = 0);
    void Parse(std::string_view Content) { Parse(Content.data(), Content.size(), 0); }
    // Closes the input: completes a number or word still open, then checks
    // that the document is complete.
    void Finish();

    // Sets ErrorMessage to "JSON: <Msg> [line: L, column: C]" and, without
    // jsoSafe, raises it.
    void RaiseError(const std::string& Msg, int64_t Line, int64_t Column);
    void Error(const std::string& Msg) { RaiseError(Msg, LineNumber, ColumnNumber); }
    // True when Expect is in Expects and Context in Contexts; otherwise reports
    // the error (raised, or stored under jsoSafe) and answers false.
    bool CheckExpected(TExpects Expects, TContexts Contexts);
    void ErrorNotExpected(TExpects Expects, TContexts Contexts);
    void Push();
    void Pop();

private:
    bool Is(TJSONParseOption Option) const { return Options.Contains(Option); }
    void ParseBytes(const char* Content, size_t Size);
    void NewLine();
    void Acquire(TObject*& AObject, std::string_view Value, TkvJsonType ValueType, const TkvJsonStringType& StringType);
    // The text of the token ending at Index, valid until the collector changes.
    std::string_view TokenText(const char* Content, size_t Index);
    void StepNone(const char* Content, size_t Size, size_t& I);
    void StepString(const char* Content, size_t Size, size_t& I);
    void StepEscape(const char* Content, size_t& I);
    void StepEscapeHex(const char* Content, size_t& I);
    void EndEscapeHex();
    void CloseString(const char* Content, size_t I);
    void EndNumber(const char* Content, size_t I);
    void EndWord(const char* Content, size_t I);
    void EndTypeWord(const char* Content, size_t I);
    void SkipComment(const char* Content, size_t Size, size_t& I);
    void UnpairedSurrogate();
    std::string ValidText; // scratch for a token text that needed repair
    bool Stopped = false;  // reading ended for good (nesting too deep, an error of the builder)
};

namespace kvJSON {

// Init, one Parse of the whole UTF-8 Content, Finish; Error := ErrorMessage.
void JsonParseCallback(std::string_view Content, std::string& Error, TObject* AParent,
                       const TkvJsonAcquireProc& AcquireProc, TJSONParseOptions Options);
// The error text of S, empty when S is valid. Without jsoSafe an invalid text
// raises instead.
std::string JsonLintString(std::string_view S, TJSONParseOptions Options);
// As JsonLintString, feeding S in pieces of ChunkSize bytes (at least 1).
std::string JsonLintChunks(std::string_view S, TJSONParseOptions Options, size_t ChunkSize);
// The first position from I on where a block of eight bytes holds a byte a
// quoted string must look at (Quote, a backslash or a control byte), or where
// fewer than eight bytes are left: the bytes from I up to it are plain.
inline size_t PlainBytesEnd(const char* Content, size_t I, size_t Size, char Quote) {
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t highs = 0x8080808080808080ULL;
    const uint64_t quotes = ones * static_cast<uint8_t>(Quote);
    const uint64_t backslashes = ones * static_cast<uint8_t>('\\');
    while (Size - I >= 8) {
        uint64_t block;
        std::memcpy(&block, Content + I, sizeof block);
        // A byte below 0x20, or one equal to the quote or the backslash, sets
        // the high bit of its lane (bytes from 0x80 up are masked out).
        const uint64_t control = (block - ones * 0x20) & ~block;
        const uint64_t quote = ((block ^ quotes) - ones) & ~(block ^ quotes);
        const uint64_t backslash = ((block ^ backslashes) - ones) & ~(block ^ backslashes);
        if ((control | quote | backslash) & highs) break;
        I += 8;
    }
    return I;
}
// Why a number text is refused, empty when it is taken: a JSON number whose
// value a double holds (a value too small for one reads as zero; without
// CheckRange any magnitude), or 0x or 0X and hex digits of at most 64 bits.
std::string NumberTextFault(std::string_view Text, bool CheckRange = true);

} // namespace kvJSON
