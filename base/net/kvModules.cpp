/*
 * Reads and writes HTTP messages over a buffered stream: first lines, header fields, cookies and
 * bodies. TmodCommunicate fixes the order (head, header, body) and calls hooks through which the
 * request and response classes read or fill their own fields; the header states keep a header from
 * going out twice. Where a received body ends is decided by proxies pushed on the stream, which
 * switch themselves off there so that the next message can be read. Requests and responses can be
 * renewed for a kept connection, and they find the stream's existing proxies again by class. The
 * resource table is shared by all threads under one lock, while the date and content type texts
 * are cached per thread.
 */
#include "base/net/kvModules.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvMIME.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Bodies are copied and compressed in blocks of this size.
constexpr Integer kBodyBlock = 65536;
// zlib's default compression level (Z_DEFAULT_COMPRESSION).
constexpr TkvCompressLevel kDefaultCompression = -1;
// 365 * 24 * 60 * 60 seconds, handed over as the max-age of cookies set by name and value alone.
constexpr Integer kCookieYear = 31536000;

const TCharSet kCommaItems{U','};

struct TAnswerEntry {
    TmodAnswer Answer;
    Integer Number;
    const char* Text;
};

// Searched from the top in both directions, so each answer and each number should stand here once.
// An answer without an entry has the number 0 and an empty head line, which SendHead then refuses.
constexpr TAnswerEntry kAnswers[] = {
    {hrOK, 200, "200 OK"},
    {hrNoContent, 204, "204 No Content"},
    {hrUnauthorized, 401, "401 Unauthorized"},
    {hrForbidden, 403, "403 Forbidden"},
    {hrError, 500, "500 Internal Server Error"},
    {hrRedirect, 302, "302 Found Redirect"},
    {hrNotModified, 304, "304 Not Modified"},
    {hrMovedTemporarily, 307, "307 Temporary Redirect"},
    {hrPermanentRedirect, 308, "308 Permanent Redirect"},
    {hrMovedPermanently, 301, "301 Moved Permanently"},
    {hrNotFound, 404, "404 Not Found"},
    {hrSwitchingProtocols, 101, "101 Switching Protocols"},
    {hrServiceUnavailable, 503, "503 Service Unavailable"},
};

bool HasLineBreak(std::string_view S) {
    // Two block scans; find_first_of would make a call per byte of the text
    // to look the byte up in the set.
    return S.find('\n') != std::string_view::npos || S.find('\r') != std::string_view::npos;
}

// The word of Line from Start up to the next blank; Start then follows that
// blank, or is npos after the last word.
std::string_view NextWord(std::string_view Line, size_t& Start) {
    // Start must not be npos here, as substr throws past the end; both callers test for it first.
    // In "GET /a HTTP/1.1" a Start of 4 gives "/a" and moves Start to 7.
    const size_t blank = Line.find(' ', Start);
    const std::string_view word =
        Line.substr(Start, blank == std::string_view::npos ? std::string_view::npos : blank - Start);
    Start = blank == std::string_view::npos ? std::string_view::npos : blank + 1;
    return word;
}

// The words of a line at single blanks; empty words between two blanks count.
std::vector<std::string> Words(std::string_view Line) {
    std::vector<std::string> words;
    // The body runs at least once, so even an empty line gives one (empty) word; StatusVersion
    // relies on that when it takes the front.
    for (size_t start = 0; start != std::string_view::npos;)
        words.emplace_back(NextWord(Line, start));
    return words;
}

// The value of a parameter of a header value ("text/html; charset=utf-8"):
// items at ";", the name compared ignoring case (as HTTP parameter names
// are), the value without its double quotes; "" when missing.
std::string HeaderParameter(std::string_view Value, std::string_view Name) {
    std::string result;
    bool found = false;
    kvUtils::StrToStringsCallback(
        Value, nullptr,
        [&](TObject*, int32_t, std::string_view Item, bool& Resume) {
            const size_t equal = Item.find('=');
            // An item without "=" is not a parameter: in "text/html; charset=utf-8" this passes
            // over the type itself.
            if (equal == std::string_view::npos) return;
            if (!rtl::SameText(rtl::Trim(Item.substr(0, equal)), Name)) return;
            result = kvUtils::DequoteStr(rtl::Trim(Item.substr(equal + 1)), "\"");
            found = true;
            Resume = false;
        },
        TCharSet{U';'}, TCharSet{U' ', U'\t'}, TCharSet{U'"'});
    return found ? result : std::string();
}

// The value before a header value's parameters, trimmed.
std::string HeaderBareValue(std::string_view Value) {
    return rtl::Trim(Value.substr(0, Value.find(';')));
}

// Items of a query or parameter text: split at Separator (outside Quotes,
// blanks at item starts skipped, empty items skipped), name before the first
// "=", the value after it dequoted; each piece decoded when Decode.
template <typename Fields>
void AddItems(std::string_view Text, char32_t Separator, const TCharSet& Quotes, bool Decode, Fields& Target) {
    kvUtils::StrToStringsCallback(
        Text, nullptr,
        [&](TObject*, int32_t, std::string_view Item, bool&) {
            if (Item.empty()) return;
            std::string name;
            std::string value;
            kvUtils::SplitStr(Item, "=", name, value);
            // Quotes are taken off before decoding, and the text was split before that, so an
            // encoded quote or separator ("%22", "%26") in a value stays data.
            value = kvUtils::DequoteStr(value);
            if (Decode) {
                name = kvModules::URIDecode(name);
                value = kvModules::URIDecode(value);
            }
            Target.Add(name, value);
        },
        TCharSet{Separator}, TCharSet{U' '}, Quotes);
}

// A Content-Length of digits only; -1 for anything else.
Int64 ParseContentLength(std::string_view Text) {
    const std::string text = rtl::Trim(Text);
    // 18 digits reach at most 999999999999999999, which fits Int64, so the sum below cannot
    // overflow. A sign or an inner blank is no digit and also gives -1.
    if (text.empty() || text.size() > 18) return -1;
    Int64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A text inside double quotes, with quotes and backslashes escaped.
std::string QuotedString(std::string_view S) {
    std::string result = "\"";
    for (char c : S) {
        // A value of a"b becomes "a\"b". Line breaks are not escaped here; SendHeaderWithBody
        // refuses a field that holds one.
        if (c == '"' || c == '\\') result.push_back('\\');
        result.push_back(c);
    }
    return result + "\"";
}

// The 16 upper-case hex digits of the date's 8 bytes in memory order, then
// "-" and the size when it is not 0.
std::string MakeStamp(TDateTime FileDate, Int64 Size) {
    // The same date and size give the same text. It goes out as the ETag and is compared as text
    // with what the client sends back in If-None-Match.
    const double value = FileDate.Value;
    std::string stamp = kvUtils::DataToHex(&value, sizeof value);
    if (Size != 0) stamp += "-" + std::to_string(Size);
    return stamp;
}

// Moves the bytes waiting in the stream's read buffer onto Line, up to the end
// of line or until Line holds Limit bytes, as reading them one at a time
// would: True when the end of line came (and is cut off). Nothing is taken
// while a proxy of the stream is on, since it may change what is read.
bool TakeBufferedLine(TkvBufferStream& Stream, std::string& Line, std::string_view Eol, size_t Limit) {
    // An empty end of line would be found at once in any text, so nothing is taken and the caller
    // goes on byte by byte.
    if (Eol.empty()) return false;
    for (const TkvStreamProxy* proxy = Stream.Proxy(); proxy; proxy = proxy->Over())
        if (proxy->Enabled()) return false;
    TkvReadWriteBuffer& buffer = Stream.ReadBufferObject();
    const size_t waiting = static_cast<size_t>(std::max(buffer.Count(), 0));
    const size_t room = Limit > Line.size() ? Limit - Line.size() : 0;
    const size_t taken = std::min(waiting, room);
    if (taken == 0) return false;
    const size_t before = Line.size();
    Line.append(reinterpret_cast<const char*>(buffer.Pos), taken);
    // The end of line may have begun in the bytes already on Line.
    const size_t from = before >= Eol.size() - 1 ? before - (Eol.size() - 1) : 0;
    const size_t found = Line.find(Eol, from);
    if (found == std::string::npos) {
        buffer.Pos += taken;
        return false;
    }
    // Takes from the buffer only what belongs to this line. In that example found is 2, so 2 + 2 -
    // 3 = 1 byte is taken, the LF; what follows stays for the next read.
    buffer.Pos += found + Eol.size() - before;
    Line.resize(found);
    return true;
}

// Writes all of Count bytes; False when the stream took fewer.
bool WriteAll(TStream& Stream, const void* Data, Int64 Count) {
    const auto* bytes = static_cast<const uint8_t*>(Data);
    while (Count > 0) {
        const Integer piece = static_cast<Integer>(std::min<Int64>(Count, kBodyBlock));
        const Integer written = Stream.Write(bytes, piece);
        // A short write counts as failure and is not tried again with the rest.
        if (written < piece) return false;
        bytes += piece;
        Count -= piece;
    }
    return true;
}

// Size bytes of a stream in pieces of at most kBodyBlock: a stream in memory
// hands out its own bytes, any other is read into one block.
class TBodyReader {
public:
    TBodyReader(TStream& Source, Int64 Size) : FSource(Source), FLeft(Size) {
        if (auto* memory = dynamic_cast<TCustomMemoryStream*>(&Source)) {
            const Int64 position = memory->Position();
            // Clamped at both ends: a position past the end gives 0, and a Size larger than what
            // is left gives what is left.
            const Int64 available = std::max<Int64>(0, std::min(memory->Size() - position, Size));
            // The pointer is moved only when there is something to read, so it does not point
            // outside the memory for a position past the end.
            FMemory = static_cast<const char*>(memory->Memory()) + (available > 0 ? position : 0);
            FMemoryLeft = available;
        }
    }

    // The next piece; empty at the end or when the stream gives nothing more.
    std::string_view Next() {
        if (FLeft <= 0) return {};
        const Integer want = static_cast<Integer>(std::min<Int64>(FLeft, kBodyBlock));
        if (FMemory) {
            const Integer got = static_cast<Integer>(std::min<Int64>(want, FMemoryLeft));
            if (got <= 0) return {};
            // This view points into the source's own memory, so the source must not be changed
            // while the piece is in use. The source is then moved on, as a Read would have done.
            const std::string_view piece(FMemory, static_cast<size_t>(got));
            (void)FSource.Seek(got, soCurrent);
            FMemory += got;
            FMemoryLeft -= got;
            FLeft -= got;
            return piece;
        }
        // Allocated once, at the size of the first piece. Later pieces are no larger, because
        // FLeft only falls.
        if (!FBlock) FBlock = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(want));
        const Integer got = FSource.Read(FBlock.get(), want);
        if (got <= 0) return {};
        FLeft -= got;
        // The view points into the one block that the next call overwrites, so a piece has to be
        // used before Next is called again.
        return {FBlock.get(), static_cast<size_t>(got)};
    }
    // True when all Size bytes were handed out.
    bool Done() const { return FLeft <= 0; }

private:
    TStream& FSource;
    // Falls by what was handed out, so it stays above 0 when the source ends early; SendBody
    // learns through Done that the body came out short.
    Int64 FLeft;
    const char* FMemory = nullptr;
    Int64 FMemoryLeft = 0;
    std::unique_ptr<char[]> FBlock;
};

// Copies up to Size bytes of Source to Target, less when Source ends early.
void CopyStream(TStream& Source, Int64 Size, TStream& Target) {
    TBodyReader body(Source, Size);
    for (std::string_view piece = body.Next(); !piece.empty(); piece = body.Next())
        Target.Write(piece.data(), static_cast<Integer>(piece.size()));
}

// A buffered stream over memory that gzip-compresses what is written; Finish
// ends the compressed data.
class TGzipMemoryWriter {
public:
    TGzipMemoryWriter() : FWrapper(&Compressed, "\r\n") {
        FProxy =
            FWrapper.AddProxy(std::make_unique<TkvGzipStreamProxy>(TkvStreamCompress{cprsWrite}, kDefaultCompression));
    }
    TkvBufferStream& Stream() { return FWrapper; }
    // Must be called before Compressed is read, as the gzip data is not complete until the proxy
    // is switched off.
    void Finish() { FProxy->SetEnabled(false); }

    // Declared before FWrapper, which holds its address: members are built in this order and
    // destroyed in reverse, so the wrapper never outlives its target.
    TMemoryStream Compressed;

private:
    TkvWrapperStream FWrapper;
    // Not owned: AddProxy took over the object, and this pointer is kept to switch it off in
    // Finish.
    TkvGzipStreamProxy* FProxy;
};

// The stream's proxy of that class (a kept connection reuses the one an
// earlier request pushed), else a new one pushed on it.
template <typename T> T* FindOrPushProxy(TkvBufferStream& Stream) {
    // Walks the whole chain and finds proxies that are switched off too, so the caller still has
    // to enable the one it gets.
    for (TkvStreamProxy* proxy = Stream.Proxy(); proxy; proxy = proxy->Over())
        if (auto* found = dynamic_cast<T*>(proxy)) return found;
    return Stream.AddProxy(std::make_unique<T>());
}

// The Date field of this second: made once a second per thread, since the
// conversion through the time zone takes a process-wide lock.
const std::string& CurrentHTTPDate() {
    // -1 makes the first call on a thread build the text. The reference returned shows the new
    // text after a later call on the same thread, so it should be used up or copied at once.
    thread_local time_t cachedSecond = -1;
    thread_local std::string cachedText;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != cachedSecond) {
        cachedText = kvModules::FormatHTTPDate(rtl::Now());
        cachedSecond = now.tv_sec;
    }
    return cachedText;
}

// The "Content-Type" value of a type and a charset, made again only when
// either differs from the last one on the thread.
const std::string& ContentTypeField(const std::string& ContentType, const std::string& Charset) {
    thread_local std::string cachedType;
    thread_local std::string cachedCharset;
    thread_local std::string cachedText;
    // "text/html" with "utf-8" gives "text/html; Charset=utf-8"; without a charset the type stands
    // alone. The reference returned is overwritten when the thread asks for another pair.
    if (cachedText.empty() || ContentType != cachedType || Charset != cachedCharset) {
        cachedText = ContentType;
        if (!Charset.empty()) cachedText.append("; Charset=").append(Charset);
        cachedType = ContentType;
        cachedCharset = Charset;
    }
    return cachedText;
}

// Guards the resource map. It is held while the map is searched or changed, not while a found text
// is being read.
std::mutex gResourceLock;
std::map<std::string, std::string>& Resources() {
    // A static inside the function is built at its first use, so resources can be registered while
    // other static objects are still being set up.
    static std::map<std::string, std::string> resources;
    return resources;
}

} // namespace

// --- unit routines ---------------------------------------------------------------------

namespace kvModules {

bool AsBoolean(TmodOptionValue Value) {
    // An undefined option counts as true here, so features left open are on. The OptionValue
    // overload below is true for ovYes alone, and the two must not be exchanged.
    return Value != ovNo;
}

std::string AsString(TmodOptionValue Value) {
    switch (Value) {
    case ovNo:
        return "No";
    case ovYes:
        return "Yes";
    default:
        return "Undefined";
    }
}

bool OptionValue(TmodOptionValue Value) {
    return Value == ovYes;
}

TmodOptionValue OptionValue(bool Value) {
    return Value ? ovYes : ovNo;
}

std::string ToString(TmodAnswer Answer) {
    for (const TAnswerEntry& entry : kAnswers)
        if (entry.Answer == Answer) return std::string("HTTP/1.1 ") + entry.Text;
    return {};
}

Integer ToNumber(TmodAnswer Answer) {
    for (const TAnswerEntry& entry : kAnswers)
        if (entry.Answer == Answer) return entry.Number;
    return 0;
}

TmodAnswer FromNumber(Integer Number) {
    // 0 means no answer at all, while a number without an entry, 418 for example, is hrCustom.
    if (Number == 0) return hrNone;
    for (const TAnswerEntry& entry : kAnswers)
        if (entry.Number == Number) return entry.Answer;
    return hrCustom;
}

std::string ComposeHttpURL(std::string_view Protocol, std::string_view Host, std::string_view Port,
                           std::string_view Path) {
    std::string url = std::string(Protocol) + "://" + std::string(Host);
    if (!Port.empty() && ((Protocol == "https" && Port != "443") || (Protocol == "http" && Port != "80")))
        url += ":" + std::string(Port);
    if (!Path.empty()) url += "/" + std::string(Path);
    return url;
}

std::string ComposeHttpURL(bool Secure, std::string_view Host, std::string_view Port, std::string_view Path) {
    return ComposeHttpURL(std::string_view(Secure ? "https" : "http"), Host, Port, Path);
}

std::string URIDecode(std::string_view S) {
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string result;
    result.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        const char c = S[i];
        // "+" is a blank, so a real plus has to come as "%2B". An escape without two hex digits is
        // copied as it stands: "100%" stays "100%". The result may hold any byte, NUL included,
        // which ParseURI checks for.
        if (c == '+') {
            result.push_back(' ');
        } else if (c == '%' && i + 2 < S.size() && hexValue(S[i + 1]) >= 0 && hexValue(S[i + 2]) >= 0) {
            result.push_back(static_cast<char>(hexValue(S[i + 1]) * 16 + hexValue(S[i + 2])));
            i += 2;
        } else {
            result.push_back(c);
        }
    }
    return result;
}

bool ParseHttpHead(std::string_view Line, std::string& Method, std::string& URI, std::string& Protocol) {
    // A request target holds no blanks, so the line is cut at each blank
    // (the first three of Words); quotes in a target ("/it's") are ordinary
    // characters.
    std::string_view words[3];
    // Words that are missing stay empty, and the result is true in any case, so callers have to
    // look at the texts themselves to see whether the line was complete.
    size_t start = 0;
    for (std::string_view& word : words)
        if (start != std::string_view::npos) word = NextWord(Line, start);
    Method = words[0];
    URI = words[1];
    Protocol = words[2];
    return true;
}

bool ParseHttpHead(std::string_view Line, std::string& Method, std::string& URI) {
    std::string protocol;
    return ParseHttpHead(Line, Method, URI, protocol);
}

bool ParseAnswerHead(std::string_view Line, Integer& Code, std::string& Version, std::string& Message) {
    const size_t first = Line.find(' ');
    Version = std::string(Line.substr(0, first));
    std::string_view rest = first == std::string_view::npos ? std::string_view() : Line.substr(first + 1);
    const size_t second = rest.find(' ');
    // "HTTP/1.1 404 Not Found" gives the version "HTTP/1.1", the code 404 and the message "Not
    // Found". A code that is missing or no number becomes 0.
    Code = rtl::StrToIntDef(rest.substr(0, second), 0);
    Message = second == std::string_view::npos ? std::string() : std::string(rest.substr(second + 1));
    return true;
}

bool ParseAnswerHead(std::string_view Line, TmodAnswer& Answer, std::string /*Version*/, std::string& Message) {
    Integer code = 0;
    std::string version;
    ParseAnswerHead(Line, code, version, Message);
    Answer = FromNumber(code);
    return true;
}

bool ParseURI(std::string_view URI, std::string& Path, std::string& Query) {
    const size_t question = URI.find('?');
    // Cut at "?" before decoding, so "%3F" in the path starts no query. The query stays encoded,
    // because ParseQuery has to split it at "&" before it decodes the pieces.
    Path = URIDecode(URI.substr(0, question));
    Query = question == std::string_view::npos ? std::string() : std::string(URI.substr(question + 1));
    // A NUL would cut the path short at every file call.
    if (Path.find('\0') != std::string::npos) throw EmodRequestRefused(400, "Bad request: NUL in the path");
    return true;
}

void ParseQuery(std::string_view Query, TkvFields& Params) {
    // A query as sent is cut at every "&": an apostrophe in it ("q=it's&p=2")
    // opens no quoted run that would swallow the items after it.
    AddItems(Query, U'&', TCharSet{}, true, Params);
}

void ParseParamsEx(std::string_view S, TkvParams& Params) {
    // Items end at "/" unless it stands in quotes: a=1/b="x/y" gives a with 1 and b with x/y.
    // Nothing is percent-decoded.
    AddItems(S, U'/', TCharSet{U'"', U'\''}, false, Params);
}

std::string FormatHTTPDate(TDateTime DateTime) {
    return kvUtils::DateTimeToRFC2822(DateTime);
}

std::string ExtractDomain(std::string_view URL) {
    for (std::string_view scheme : {"https://", "http://"}) {
        if (URL.size() >= scheme.size() && rtl::SameText(URL.substr(0, scheme.size()), scheme)) {
            URL.remove_prefix(scheme.size());
            break;
        }
    }
    return std::string(URL.substr(0, URL.find_first_of(":/")));
}

bool ReadLimitedLine(TkvBufferStream& Stream, std::string& Line, Integer MaxLength, Integer Status) {
    Line.clear();
    const std::string eol = Stream.EndOfLine();
    // The end of line is counted in, so a line of exactly MaxLength bytes still passes: with 3
    // bytes allowed and CR LF the limit is 5.
    const size_t limit = static_cast<size_t>(std::max(MaxLength, 0)) + eol.size();
    const auto tooLong = [&] {
        return EmodRequestRefused(Status, "Line is longer than " + std::to_string(MaxLength) + " bytes");
    };
    char c = 0;
    // Each Stream.Read of one byte refills the buffer when it is empty; the
    // bytes that then wait there are taken in one piece.
    while (Stream.Read(&c, 1) == 1) {
        Line.push_back(c);
        // Tested before the limit, so a line that ends exactly at the limit is returned and not
        // refused.
        if (!eol.empty() && Line.ends_with(eol)) {
            Line.resize(Line.size() - eol.size());
            return true;
        }
        if (Line.size() >= limit) throw tooLong();
        if (TakeBufferedLine(Stream, Line, eol, limit)) return true;
        if (Line.size() >= limit) throw tooLong();
    }
    // The stream ended without an end of line: a piece already read is returned as a line, and
    // false means that nothing came at all.
    return !Line.empty();
}

bool ReadRequestLine(TkvBufferStream& Stream, std::string& Line, const TmodLimits& Limits) {
    return ReadLimitedLine(Stream, Line, Limits.MaxLineLength, 400);
}

void ReadLimitedHeader(TkvBufferStream& Stream, TkvHeader& Header, const TmodLimits& Limits, Integer Status) {
    const size_t eolSize = Stream.EndOfLine().size();
    size_t total = 0;
    Integer count = 0;
    std::string line;
    // Ends at the empty line, at the end of the stream, or once its read side is closed. Every
    // line is bounded by itself, then the sum and the count are checked, so a header cannot grow
    // without end before the limits apply.
    while (!Stream.State().Contains(cloRead) && ReadLimitedLine(Stream, line, Limits.MaxLineLength, Status)) {
        if (line.empty()) break;
        total += line.size() + eolSize;
        if (total > static_cast<size_t>(std::max(Limits.MaxHeaderSize, 0)))
            throw EmodRequestRefused(Status,
                                     "Header is larger than " + std::to_string(Limits.MaxHeaderSize) + " bytes");
        if (++count > Limits.MaxHeaderCount)
            throw EmodRequestRefused(Status,
                                     "Header has more than " + std::to_string(Limits.MaxHeaderCount) + " fields");
        std::string name;
        std::string value;
        const size_t colon = line.find(':');
        // A line without a colon is kept as a value with an empty name, so it still counts towards
        // the limits.
        if (colon == std::string::npos) {
            value = rtl::Trim(line);
        } else {
            name = rtl::Trim(std::string_view(line).substr(0, colon));
            value = rtl::Trim(std::string_view(line).substr(colon + 1));
        }
        Header.Add(name, value);
    }
}

bool HasToken(const TkvField* Field, std::string_view Token, const TCharSet& Separators) {
    if (Field == nullptr) return false;
    const std::string text = Field->GetAsString();
    // The shortcut below folds ASCII letters only, so a text with other bytes goes straight to
    // Have. The shortcut can only say no; that an item really equals the token is decided by Have.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // An item is a piece of the text as it stands; a text without the token
    // anywhere holds no item equal to it.
    if (ascii && !Token.empty() &&
        std::search(text.begin(), text.end(), Token.begin(), Token.end(), [](char a, char b) {
            const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
            return fold(a) == fold(b);
        }) == text.end())
        return false;
    return kvParams::Have(Field, Token, Separators);
}

bool KeepsConnection(std::string_view Protocol, const TkvHeader& Header) {
    const TkvField* connection = Header.FindField("Connection");
    // Looked for first, so "close" wins over a "Keep-Alive" in the same field and over the default
    // of HTTP/1.1.
    if (kvModules::HasToken(connection, "close", kCommaItems)) return false;
    // HTTP/1.1 keeps the connection unless a side says close (RFC 9112
    // 9.3); HTTP/1.0 only when it asks for it.
    return Protocol == "HTTP/1.1" || kvModules::HasToken(connection, "Keep-Alive", kCommaItems);
}

void SendRefusal(TkvBufferStream& Stream, Integer Status) {
    // A status other than 431 and 413 is sent under its own number with the words "Bad Request".
    // The length of 0 and "Connection: close" tell the client that no body and no further answer
    // follow.
    const char* text = Status == 431   ? "Request Header Fields Too Large"
                       : Status == 413 ? "Payload Too Large"
                                       : "Bad Request";
    const std::string eol = Stream.EndOfLine();
    Stream.WriteUTF8String("HTTP/1.1 " + std::to_string(Status) + " " + text + eol + "Content-Length: 0" + eol +
                           "Connection: close" + eol + eol);
}

void RegisterResource(const std::string& Name, std::string Data) {
    const std::scoped_lock lock(gResourceLock);
    // Names are stored and looked up in lower case, so they match in any spelling. Registering a
    // name again replaces its data.
    Resources()[rtl::LowerCase(Name)] = std::move(Data);
}

const std::string* FindResource(std::string_view Name) {
    const std::scoped_lock lock(gResourceLock);
    const auto found = Resources().find(rtl::LowerCase(Name));
    // The pointer is used after the lock is gone. A std::map leaves its elements in place when
    // others are added, so it stays valid; the same name must not be registered again while
    // someone reads the text.
    return found == Resources().end() ? nullptr : &found->second;
}

} // namespace kvModules

// --- header and cookies -------------------------------------------------------------------

void TmodHeader::Clear() {
    TmodRecycledFields<TkvHeader>::Clear();
    States.Clear();
}

std::string TmodHeader::Host() const {
    const std::string host = Values("Host");
    return host.empty() ? "localhost" : host;
}

std::string TmodHeader::Origin() const {
    const std::string origin = Values("Origin");
    return origin.empty() ? "*" : origin;
}

std::string TmodHeader::Domain() const {
    const std::string origin = Origin();
    // A missing Origin reads as "*", and both cases give an empty domain.
    return origin == "*" ? std::string() : kvModules::ExtractDomain(origin);
}

namespace {

// What ends a cookie's value early in a Set-Cookie line: ";" starts an
// attribute of the sender's choice, a line break a header field. NUL as
// well, which no header carries.
constexpr std::string_view kCookieValueStops{";\r\n\0", 4};
// An attribute's value ("Domain=", "Path=") is one token: a blank or ","
// would also cut it (or the line, for readers that split at ",").
constexpr std::string_view kCookieAttributeStops{"; ,\t\r\n\0", 7};

void CheckCookieText(const std::string& Cookie, std::string_view What, std::string_view Text, std::string_view Stops) {
    // A value such as "a;b" is refused by an exception, since everything after the ";" would be
    // read as an attribute. Callers check before they store, so the cookie keeps its old text.
    if (Text.find_first_of(Stops) == std::string_view::npos) return;
    throw EmodModuleException("Cannot set cookie \"" + Cookie + "\": its " + std::string(What) +
                              " holds a character that would end it early");
}

} // namespace

void TkvwCookie::SetValue(const std::string& AValue) {
    // Not checked here: a received cookie is stored through this as well.
    if (!rtl::SameText(AValue, FValue)) FChanged = true;
    FValue = AValue;
}

void TkvwCookie::SetDomain(const std::string& Value) {
    CheckCookieText(Name(), "domain", Value, kCookieAttributeStops);
    if (!rtl::SameText(Value, FDomain)) FChanged = true;
    FDomain = Value;
}

void TkvwCookie::SetPath(const std::string& Value) {
    CheckCookieText(Name(), "path", Value, kCookieAttributeStops);
    if (!rtl::SameText(Value, FPath)) FChanged = true;
    FPath = Value;
}

// A negative age means no max-age at all, so the cookie lasts as long as the browser session; 0
// ends it at once.
void TkvwCookie::SetAge(Integer Value) {
    if (Value != FAge) FChanged = true;
    FAge = Value;
}

void TkvwCookie::SetOptions(TkvwCookieOptions Value) {
    if (!(Value == FOptions)) FChanged = true;
    FOptions = Value;
}

void TkvwCookie::Delete() {
    // The cookie stays in the list. GenerateValue sends it with "max-age=0", and that makes the
    // browser drop its copy.
    FDeleting = true;
    FChanged = true;
}

std::string TkvwCookie::GenerateValue() const {
    using enum TkvwCookieOption;
    // With the value "x", an age of 60, the options Secured and HttpOnly and no domain or path,
    // the text is "x; max-age=60; SameSite=None; Secure; HttpOnly; Path=/".
    std::string text = FValue;
    if (FDeleting || FValue.empty())
        text += "; max-age=0";
    else if (FAge >= 0)
        text += "; max-age=" + std::to_string(FAge);
    if (!FDomain.empty() && !rtl::SameText(FDomain, "localhost")) text += "; Domain=" + rtl::LowerCase(FDomain);
    // Stricted goes before everything else. "None" is chosen only together with Secured, because
    // browsers refuse SameSite=None without Secure; the rest is "Lax".
    if (FOptions.Contains(Stricted))
        text += "; SameSite=Strict";
    else if (FOptions.Contains(Secured) && !FOptions.Contains(SameSiteLax))
        text += "; SameSite=None";
    else
        text += "; SameSite=Lax";
    if (FOptions.Contains(Secured)) text += "; Secure";
    if (FOptions.Contains(HttpOnly)) text += "; HttpOnly";
    if (FOptions.Contains(HostOnly)) text += "; HostOnly";
    text += "; Path=" + (FPath.empty() ? std::string("/") : FPath);
    return text;
}

std::string TkvwCookie::GetText() const {
    return Name() + "=" + GenerateValue();
}

void TkvwCookies::SetRequestText(std::string_view S) {
    // The cookies of the header replace those held before, so an empty text leaves none.
    Clear();
    kvUtils::StrToStringsCallback(
        S, nullptr,
        [this](TObject*, int32_t, std::string_view Item, bool&) {
            const std::string item = rtl::Trim(Item);
            if (item.empty()) return;
            std::string name;
            std::string value;
            kvUtils::SplitStr(item, "=", name, value);
            Add(name, kvUtils::DequoteStr(value));
        },
        TCharSet{U';'}, TCharSet{U'\0', U'\n', U'\r', U' '}, TCharSet{U'"'});
}

std::string TkvwCookies::GetRequestText() const {
    std::string text;
    for (const TkvwCookie* cookie : *this) {
        if (!text.empty()) text += "; ";
        // Name and value only, as "a=1; b=2": domain, path and age belong to Set-Cookie and are
        // not sent back by a client.
        text += cookie->Name() + "=" + cookie->Value();
    }
    return text;
}

TkvwCookie* TkvwCookies::SetCookie(const std::string& Domain, const std::string& Path, const std::string& Name,
                                   const std::string& Value, TkvwCookieOptions Options, Integer Age) {
    // Checked before anything changes: a refused cookie leaves the list as it was.
    CheckCookieText(Name, "name", Name, kCookieAttributeStops);
    CheckCookieText(Name, "value", Value, kCookieValueStops);
    CheckCookieText(Name, "domain", Domain, kCookieAttributeStops);
    CheckCookieText(Name, "path", Path, kCookieAttributeStops);
    // Looked up by name alone, so setting a cookie again with another domain or path changes the
    // one in the list and adds no second.
    TkvwCookie* cookie = Find(Name);
    if (cookie == nullptr)
        cookie = Add(Name, Value);
    else
        cookie->SetValue(Value);
    // These setters check once more, but the texts have passed the same tests above, so they
    // cannot throw halfway.
    cookie->SetDomain(Domain);
    cookie->SetPath(Path);
    cookie->SetAge(Age);
    cookie->SetOptions(Options);
    // Marked even when nothing differs from before, since the caller asked for the cookie to be
    // set.
    cookie->SetChanged();
    return cookie;
}

// --- commands and routes ------------------------------------------------------------------

std::string TkvRoute::GetRoute(int32_t Index) const {
    // An index outside the list gives "", so a caller can ask for a route item without checking
    // the count.
    return Index >= 0 && Index < Count() ? Get(Index) : std::string();
}

std::string TkvRoute::ToPath() const {
    std::string path;
    for (int32_t i = 0; i < Count(); ++i) {
        if (i > 0) path += "/";
        path += Get(i);
    }
    // The items "a" and "b" give "a/b", or "/a/b" when rooted; a rooted route without items is
    // "/".
    return IsRooted ? "/" + path : path;
}

std::unique_ptr<TmodRequest> TkvCustomCommand::CreateRequest(TkvBufferStream* Stream) {
    return rtl::New<TmodRequest>(this, Stream);
}

std::unique_ptr<TmodResponse> TkvCustomCommand::CreateResponse() {
    // The response belongs to the command's current request and reaches the stream through it, so
    // the request is created first.
    return rtl::New<TmodResponse>(FRequest);
}

// --- the chunked-body proxy and the stream control ------------------------------------------

void TmodChunkReadProxy::CloseFragment() {
    // Counts only inside a read, so closing the fragment at another time does not pass for the end
    // of a body.
    if (FReading) FBodyEnded = true;
    TkvChunkStreamProxy::CloseFragment();
}

bool TmodChunkReadProxy::DoRead(void* Buffer, Integer Count, Integer& ResultCount, Integer& RealCount) {
    FReading = true;
    FBodyEnded = false;
    bool result = false;
    {
        // Resets the flag on an exception as well, so that a failed read does not leave later
        // calls taken for reads.
        const rtl::TScopeExit unread([this]() noexcept { FReading = false; });
        result = TkvChunkStreamProxy::DoRead(Buffer, Count, ResultCount, RealCount);
    }
    // The last chunk is read: what follows on the stream is the next message.
    if (FBodyEnded) SetEnabled(false);
    return result;
}

bool TmodChunkReadProxy::DoWrite(const void* Buffer, Integer Count, Integer& ResultCount, Integer& RealCount) {
    // Passes what is written on without chunk framing: this proxy is there for the request's body,
    // and the answer on the same stream frames itself.
    return Lower().Write(Buffer, Count, ResultCount, RealCount);
}

void TmodLengthReadProxy::Start(Int64 Length) {
    FLeft = std::max<Int64>(Length, 0);
    // A body of 0 bytes leaves the proxy off, so the next read belongs to the next message.
    SetEnabled(FLeft > 0);
}

bool TmodLengthReadProxy::DoRead(void* Buffer, Integer Count, Integer& ResultCount, Integer& RealCount) {
    ResultCount = 0;
    RealCount = 0;
    bool result = false;
    // Asks for no more than the rest of the body. With 10 bytes left a read of 4096 becomes one of
    // 10, and the start of a following request stays on the stream.
    if (FLeft > 0)
        result = Lower().Read(Buffer, static_cast<Integer>(std::min<Int64>(Count, FLeft)), ResultCount, RealCount);
    // A negative count stands for a failed read and takes nothing off the rest.
    Consumed(std::max<Integer>(ResultCount, 0));
    return result;
}

void TmodLengthReadProxy::Consumed(Int64 Count) {
    FLeft -= Count;
    if (FLeft <= 0) {
        // The body is read: what follows on the stream is the next message.
        CloseFragment();
        SetEnabled(false);
    }
}

bool TmodDropWriteProxy::DoWrite(const void* /*Buffer*/, Integer Count, Integer& ResultCount, Integer& RealCount) {
    // Reports everything as taken, so the writer sees success and goes on, while no byte reaches
    // the stream below.
    ResultCount = Count;
    RealCount = 0;
    return true;
}

void TmodCommunicateStreamControl::Writing(Integer Count) {
    TkvStreamControl::Writing(Count);
    // The first byte written to the stream thereby sends the header, if that has not happened yet.
    if (Communicate) Communicate->Writing();
}

void TmodCommunicateStreamControl::Reading(Integer Count) {
    TkvStreamControl::Reading(Count);
}

// --- TmodCommunicate ------------------------------------------------------------------------

TmodCommunicate::TmodCommunicate(TkvCustomCommand* AParent)
    : FHeader(std::make_unique<TmodHeader>()), FCookies(std::make_unique<TkvwCookies>()), FParent(AParent),
      FStreamControl(std::make_unique<TmodCommunicateStreamControl>(this)) {}

// The control detaches itself from the stream when it goes.
TmodCommunicate::~TmodCommunicate() = default;

void TmodCommunicate::Reset() {
    // Clears the progress of the message only; head, fields and cookies stay. RenewMessage is the
    // one that empties those.
    FWritingStarted = false;
    FHeader->States.Clear();
}

void TmodCommunicate::Clear() {
    Reset();
}

void TmodCommunicate::RenewMessage(TkvCustomCommand* AParent) {
    FHead.clear();
    FHeader->Clear();
    KeepAlive = false;
    if (FCookies->Count() > 0) FCookies->Clear();
    ContentLength = 0;
    FParent = AParent;
    Stamp.clear();
    Limits = kvModules::DefaultLimits;
    FWritingStarted = false;
    FPendingHeader = nullptr;
}

void TmodCommunicate::ReadHeaderFields() {
    if (TkvBufferStream* stream = GetStream()) kvModules::ReadLimitedHeader(*stream, *FHeader, Limits, 431);
}

void TmodCommunicate::ReceiveHeader(bool WithHead) {
    Reset();
    // Comes before the first read: a request switches off the proxies of the message before it,
    // which would otherwise take the new head for body bytes.
    InitProtocol();
    if (WithHead) {
        TkvBufferStream* stream = GetStream();
        std::string head;
        if (stream) kvModules::ReadLimitedLine(*stream, head, Limits.MaxLineLength, 400);
        SetHead(head);
        FHeader->States.Include(resHeadReceived);
    }
    FHeader->Clear();
    ReadHeaderFields();
    FHeader->States.Include(resHeaderReceived);
    // Called when all fields are there, because the classes derive the framing of the body from
    // them, and no body byte may be read before that.
    DoHeaderReceived();
}

void TmodCommunicate::WriteHeaderLine(const std::string& Line) {
    TkvBufferStream* stream = GetStream();
    if (!stream) return;
    // While SendHeaderWithBody gathers the header, the line joins the pending text, so hooks can
    // add lines without a write of their own. At other times it goes to the stream directly.
    if (FPendingHeader) {
        FPendingHeader->append(Line).append(stream->EndOfLine());
        return;
    }
    stream->WriteUTF8Line(Line);
}

void TmodCommunicate::SendHead() {
    InitProtocol();
    // The head goes out once, and an answer that has no head line stops here before anything is
    // written. The state is set after the line, so a refusal leaves it as it was.
    if (FHeader->States.Contains(resHeadSent)) throw EmodModuleException("Head is sent");
    if (FHead.empty()) throw EmodModuleException("Head is not set");
    WriteHeaderLine(FHead);
    FHeader->States.Include(resHeadSent);
}

void TmodCommunicate::SendHeader(bool /*WithHead*/) {
    (void)SendHeaderWithBody({});
}

bool TmodCommunicate::SendHeaderWithBody(std::string_view Body) {
    if (FHeader->States.Contains(resHeaderSent)) throw EmodModuleException("Header is sent");
    // Set before the hooks run: a write to the stream from inside one finds this state in Writing
    // and does not start a second header.
    FHeader->States.Include(resHeaderSending);
    // The hooks put their fields first, because the fields are turned into text right below and
    // later changes would not be seen.
    DoPrepareHeader();
    if (FParent) FParent->DoPrepareHeader(*this);
    DoSetCookies();
    TkvBufferStream* stream = GetStream();
    const std::string_view endOfLine = stream ? stream->EndOfLine() : std::string_view();
    // A line break inside a field would let its text start fields (or a body)
    // of its own: nothing of such a header goes out.
    std::string fieldLines = std::move(FFieldText);
    fieldLines.clear();
    // Gives the buffer back on every way out, exceptions included, so that its memory serves the
    // next header.
    const rtl::TScopeExit keepFieldText([this, &fieldLines]() noexcept { FFieldText = std::move(fieldLines); });
    for (const TkvField* field : *FHeader) {
        const std::string value = field->GetAsString();
        if (HasLineBreak(field->Name()) || HasLineBreak(value))
            throw EmodModuleException("Header field holds a line break: " + field->Name());
        fieldLines.append(field->Name()).append(": ").append(value).append(endOfLine);
    }
    // Cookies are checked here, although their lines are made later, since after SendHead a
    // refusal would leave a header begun.
    for (const TkvwCookie* cookie : *FCookies)
        if (HasLineBreak(cookie->GetText())) throw EmodModuleException("Cookie holds a line break: " + cookie->Name());

    // The buffer of the last header, taken while this one is made (a hook that
    // sent a header of its own would find none).
    std::string text = std::move(FSendText);
    text.clear();
    text.reserve(fieldLines.size() + FHead.size() + Body.size() + 64);
    const rtl::TScopeExit keepBuffer([this, &text]() noexcept { FSendText = std::move(text); });
    FPendingHeader = &text;
    {
        // The pointer leads to a local text, so it must be null again before that text goes, also
        // when a hook throws.
        const rtl::TScopeExit unpend([this]() noexcept { FPendingHeader = nullptr; });
        SendHead();
        if (stream) text.append(fieldLines);
        // Comes after the fields, so lines written by a hook, such as the cookies, stand last in
        // the header.
        DoSendHeader();
        if (FParent) FParent->DoSendHeader(*this);
    }
    // One write for the whole header and the body that follows it: a send
    // per piece costs a system call and a segment each.
    bool written = true;
    if (stream) {
        // The end of line added here makes the empty line that separates header and body.
        text.append(endOfLine).append(Body);
        written = stream->WriteUTF8String(text) == static_cast<Integer>(text.size());
    }
    // Set even after a short write: part of the header may be out, so it cannot be sent again. The
    // caller learns of the failure through the result.
    FHeader->States.Include(resHeaderSent);
    FHeader->States.Exclude(resHeaderSending);
    DoHeaderSent();
    if (FParent) FParent->DoHeaderSent(*this);
    return written;
}

void TmodCommunicate::Writing() {
    // Sending the header writes to the stream and so leads back here; the flag ends that circle.
    if (FWritingStarted) return;
    FWritingStarted = true;
    const rtl::TScopeExit unstarted([this]() noexcept { FWritingStarted = false; });
    if (!FHeader->States.Contains(resHeaderSending) && !FHeader->States.Contains(resHeaderSent)) SendHeader(true);
}

void TmodCommunicate::AddHeader(const std::string& Name, const std::string& Value) {
    if (IsHeaderSent()) throw EmodModuleException("Header is already sent: " + FHead);
    // Adds a field even when one of that name exists, as repeated fields need; PutHeader replaces
    // the value of the existing one.
    FHeader->Add(Name, Value);
}

void TmodCommunicate::AddHeader(const std::string& Name, TDateTime Value) {
    AddHeader(Name, kvModules::FormatHTTPDate(Value));
}

void TmodCommunicate::AddHeader(const std::string& Name, const std::vector<std::string>& Values) {
    std::string joined;
    for (const std::string& value : Values) {
        // Several values become one field: "a" and "b" give "a, b", the list form that HTTP reads
        // like repeated fields.
        if (!joined.empty()) joined += ", ";
        joined += value;
    }
    AddHeader(Name, joined);
}

void TmodCommunicate::PutHeader(const std::string& Name, const std::string& Value) {
    if (IsHeaderSent()) throw EmodModuleException("Header is sent");
    // As FHeader->SetValues does, without the value copied on its way.
    if (TkvField* field = FHeader->FindField(Name))
        field->SetAsString(Value);
    else
        FHeader->Add(Name, Value);
}

TkvwCookie* TmodCommunicate::SetCookie(const std::string& Name, const std::string& Value) {
    // No domain and no path are given, so the cookie belongs to the answering host and goes out
    // with "Path=/" and an age of one year.
    return FCookies->SetCookie("", "", Name, Value, {}, kCookieYear);
}

std::string TmodCommunicate::GetCookie(const std::string& NameSpace, const std::string& Name) const {
    // The name space is a prefix: "app" and "id" read the cookie "app.id".
    return FCookies->Values(NameSpace.empty() ? Name : NameSpace + "." + Name);
}

void TmodCommunicate::SetTrigger(bool TriggerHeader) {
    TkvBufferStream* stream = GetStream();
    if (!stream) return;
    if (TriggerHeader)
        stream->SetControl(FStreamControl.get());
    else if (stream->Control() == FStreamControl.get())
        stream->SetControl(nullptr);
}

// --- TmodRequest ----------------------------------------------------------------------------

TmodRequest::TmodRequest(TkvCustomCommand* AParent, TkvBufferStream* AStream)
    : TmodCommunicate(AParent), FParams(std::make_unique<TmodRecycledFields<TkvFields>>()), FStream(AStream),
      FRoute(std::make_unique<TkvRoute>()) {
    FRoute->SetDelimiter('/');
}

TmodRequest::~TmodRequest() {
    // What is written after this request (a refusal of the next one) goes out.
    TkvStreamProxy::Disable(FDropProxy);
}

bool TmodRequest::Connected() {
    return FStream != nullptr && FStream->Connected();
}

void TmodRequest::SetStream(TkvBufferStream* AStream, bool TriggerHeader) {
    // Taken off while FStream still names the old stream; afterwards that stream would keep a
    // control pointing to this object.
    SetTrigger(false);
    FStream = AStream;
    if (TriggerHeader) SetTrigger(true);
}

bool TmodRequest::ReadLine(std::string& S) {
    S.clear();
    return FStream && FStream->ReadLineUTF8(S, true);
}

void TmodRequest::CheckBodySize(Int64 Size) const {
    // A body of exactly the limit passes; one byte more is refused with 413.
    if (Size > Limits.MaxBodySize)
        throw EmodRequestRefused(413, "Request body is larger than " + std::to_string(Limits.MaxBodySize) + " bytes");
}

bool TmodRequest::ReadChunkedString(std::string& S) {
    const auto block = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kBodyBlock));
    for (;;) {
        const Integer got = FStream->Read(block.get(), kBodyBlock);
        if (got <= 0) break;
        // Checked before the piece is appended, so S does not grow past the limit although a
        // chunked body announces no length.
        CheckBodySize(static_cast<Int64>(S.size()) + got);
        S.append(block.get(), static_cast<size_t>(got));
        // After the last chunk the stream stands at the next request.
        if (!FChunkedProxy->Enabled()) break;
    }
    // An empty chunked body gives false, just like a length of 0 in ReadString.
    return !S.empty();
}

bool TmodRequest::ReadString(std::string& S) {
    S.clear();
    if (!FStream) return false;
    // A chunked body has no length: it ends with its last chunk.
    if (FChunkedProxy && FChunkedProxy->Enabled()) return ReadChunkedString(S);
    if (ContentLength <= 0) return false;
    // The declared length is checked before a byte is read, so an oversized body costs no memory.
    CheckBodySize(ContentLength);
    return FStream->ReadUTF8String(S, static_cast<Integer>(std::min<Int64>(ContentLength, INT32_MAX)));
}

bool TmodRequest::ReadString(std::string& S, Integer Count) {
    S.clear();
    // A negative count asks for the whole body, which a chunked one can give only by reading to
    // its last chunk.
    if (Count < 0 && FChunkedProxy && FChunkedProxy->Enabled() && FStream) return ReadChunkedString(S);
    CheckBodySize(Count);
    return FStream && FStream->ReadUTF8String(S, Count);
}

std::string TmodRequest::CollectURI() const {
    // The path "a" with the query "x=1" gives "/a?x=1"; a path that has its slash gets no second
    // one.
    std::string uri = Info.Path.starts_with('/') ? Info.Path : "/" + Info.Path;
    if (!Info.Query.empty()) uri += "?" + Info.Query;
    return uri;
}

void TmodRequest::SetChunkedProxy(TkvChunkStreamProxy* Value) {
    // A second proxy is refused, since two on one stream would both take chunk frames off. Setting
    // null is allowed at any time.
    if (Value && FChunkedProxy) throw EmodModuleException("Chunked class is already set!");
    FChunkedProxy = Value;
}

void TmodRequest::InitProxies(bool Chunked) {
    if (!Chunked) {
        TkvStreamProxy::Disable(FChunkedProxy);
        return;
    }
    // A proxy left on the stream by an earlier request is taken again, so a kept connection does
    // not pile up one per request.
    if (!FChunkedProxy && FStream) SetChunkedProxy(FindOrPushProxy<TmodChunkReadProxy>(*FStream));
    TkvStreamProxy::Enable(FChunkedProxy);
}

void TmodRequest::InitLengthProxy(Int64 Length) {
    if (Length <= 0) {
        TkvStreamProxy::Disable(FLengthProxy);
        return;
    }
    if (!FStream) return;
    if (!FLengthProxy) FLengthProxy = FindOrPushProxy<TmodLengthReadProxy>(*FStream);
    // Start sets the count afresh, which is needed because the proxy may have served an earlier
    // body.
    FLengthProxy->Start(Length);
}

bool TmodRequest::DiscardBody(Int64 MaxCount) {
    if (!FLengthProxy || !FLengthProxy->Enabled()) return true;
    // A rest larger than MaxCount is left unread and reported as false; the stream then still
    // stands inside this body.
    if (!FStream || FLengthProxy->Left() > MaxCount) return false;
    const Integer size = static_cast<Integer>(std::clamp<Int64>(FLengthProxy->Left(), 1, kBodyBlock));
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
    // The proxy switches itself off with the last byte of the body, and that ends the loop. A
    // stream that gives nothing before that means failure.
    while (FLengthProxy->Enabled())
        if (FStream->Read(block.get(), size) <= 0) return false;
    return true;
}

void TmodRequest::DropWrites() {
    if (!FStream) return;
    if (!FDropProxy) FDropProxy = FindOrPushProxy<TmodDropWriteProxy>(*FStream);
    // Stays on until Finish, ResetProxies or the destructor switches it off; whatever is written
    // in between is lost on purpose.
    FDropProxy->SetEnabled(true);
}

void TmodRequest::ResetProxies() {
    TkvStreamProxy::Disable(FChunkedProxy);
    TkvStreamProxy::Disable(FLengthProxy);
    TkvStreamProxy::Disable(FDropProxy);
    TkvStreamProxy::Disable(ProtcolProxy);
}

void TmodRequest::InitProtocol() {
    // Called at the start of a received message, so that its first line and header are read
    // without any body framing.
    ResetProxies();
}

void TmodRequest::Clear() {
    // Each text emptied in place keeps its buffer for the next request line.
    Info.Raw.clear();
    Info.Method.clear();
    Info.Protocol.clear();
    Info.URI.clear();
    Info.Path.clear();
    Info.Query.clear();
    Info.Command.clear();
    Info.Client.clear();
    Info.IsSecure = false;
}

void TmodRequest::ClearParams() {
    FParams->Clear();
}

bool TmodRequest::Renewable() const {
    // Compares the exact class: a derived one may hold fields that Renew does not know, and these
    // would pass from one request to the next.
    return typeid(*this) == typeid(TmodRequest) || typeid(*this) == typeid(TwebRequest);
}

void TmodRequest::Renew(TkvBufferStream* AStream) {
    // The parent is emptied too, so the renewed request belongs to no command for now.
    RenewMessage(nullptr);
    FParams->Clear();
    RequestType = rtNormal;
    FProtcolClass = nullptr;
    ProtcolProxy = nullptr;
    LastOnConnection = false;
    // A new request finds the proxies an earlier one pushed on the stream's
    // chain again when it needs them; until then it switches none of them.
    FChunkedProxy = nullptr;
    FLengthProxy = nullptr;
    FDropProxy = nullptr;
    Mode.Clear();
    NameSpace.clear();
    FRoute->Clear();
    FRoute->IsRooted = false;
    Charset.clear();
    ContentType.clear();
    CurrentPath.clear();
    BasePath.clear();
    Clear();
    Use = TmodCommunicateUsing();
    FStream = AStream;
    // Last, so that a derived class resets its own fields on top of a base that is already
    // renewed.
    DoRenew();
}

void TmodRequest::Finish() {
    // As the destructor does: what is written next (a refusal of the next
    // request) goes out.
    TkvStreamProxy::Disable(FDropProxy);
    // Needs FStream, so it comes before the pointer is dropped below.
    SetTrigger(false);
    // Only the pointers go. The proxies are owned by the stream's chain and stay there for the
    // next request.
    FChunkedProxy = nullptr;
    FLengthProxy = nullptr;
    FDropProxy = nullptr;
    ProtcolProxy = nullptr;
    FStream = nullptr;
}

std::unique_ptr<TwebResponse> TmodRequest::TakeResponse() {
    if (FKeptResponse) FKeptResponse->Renew(this);
    // Moving leaves FKeptResponse null, so a kept response is handed out once; null comes back
    // when none was kept, and the caller makes a new one.
    return std::move(FKeptResponse);
}

void TmodRequest::KeepResponse(std::unique_ptr<TmodResponse> Response) {
    // Only a response of exactly this class, made for this request, can be renewed; any other is
    // destroyed when the method returns.
    if (!Response || typeid(*Response) != typeid(TwebResponse) || Response->Request() != this) return;
    Response->SetTrigger(false);
    FKeptResponse.reset(static_cast<TwebResponse*>(Response.release()));
}

// --- TmodResponse ---------------------------------------------------------------------------

TmodResponse::TmodResponse(TmodRequest* ARequest)
    : TmodCommunicate(ARequest ? ARequest->Parent() : nullptr), FRequest(ARequest) {}

TkvBufferStream* TmodResponse::GetStream() {
    // A response has no stream of its own: it writes to the one its request came on, and without a
    // request the sending methods return false.
    return FRequest ? FRequest->Stream() : nullptr;
}

void TmodResponse::Renew(TmodRequest* ARequest) {
    RenewMessage(ARequest ? ARequest->Parent() : nullptr);
    FAnswer = hrNone;
    ContentType.clear();
    DispositionFile.clear();
    Charset = "utf-8";
    FRequest = ARequest;
    DoRenew();
}

void TmodResponse::DoHeaderSent() {
    TmodCommunicate::DoHeaderSent();
    // An answer to HEAD has a header but no body. From here on body writes are swallowed, so a
    // command can answer HEAD with the same code as GET.
    if (FRequest && FRequest->Method() == "HEAD") FRequest->DropWrites();
}

void TmodResponse::SetAnswer(TmodAnswer Value) {
    if (IsHeaderSent()) throw EmodModuleException("Header is already sent");
    FAnswer = Value;
    // Calls the base method on purpose: the SetHead of this class would turn the answer just
    // stored into hrCustom.
    TmodCommunicate::SetHead(kvModules::ToString(Value));
}

void TmodResponse::SetHead(const std::string& Value) {
    TmodCommunicate::SetHead(Value);
    FAnswer = hrCustom;
}

bool TmodResponse::WriteString(std::string_view S) {
    TkvBufferStream* stream = GetStream();
    return stream && stream->WriteUTF8String(S) > 0;
}

bool TmodResponse::WriteLine(std::string_view S) {
    TkvBufferStream* stream = GetStream();
    return stream && stream->WriteUTF8Line(S) > 0;
}

bool TmodResponse::SendUTF8String(std::string_view S) {
    TPointerStream body(S.data(), static_cast<Int64>(S.size()));
    return SendStream(body, static_cast<Int64>(S.size()));
}

bool TmodResponse::SendString(std::string_view S) {
    return SendUTF8String(S);
}

bool TmodResponse::Compressing(TmodSendOptions Options) const {
    // gzip is used when the request allows it and the content is not compressed already.
    return FRequest && kvModules::AllowCompress(FRequest->Mode) && !Options.Contains(sndoAlreadyCompressed);
}

void TmodResponse::SendBodyHeader(Int64 Size, bool Compressed) {
    if (IsHeaderSent()) return;
    // Set before the header goes, because the hook that prepares the fields writes Content-Length
    // from it.
    ContentLength = Size;
    if (Compressed) PutHeader("Content-Encoding", "gzip");
    SendHeader(true);
}

bool TmodResponse::SendCompressed(TMemoryStream& Compressed) {
    // Writing left the position at the end, and SendBody reads from the current position.
    Compressed.SetPosition(0);
    return SendBody(Compressed, Compressed.Size(), true);
}

bool TmodResponse::SendBody(TStream& Source, Int64 Size, bool Compressed) {
    TkvBufferStream* stream = GetStream();
    if (!stream) return false;
    TBodyReader body(Source, Size);
    // Fetched before the header, so that both can leave in one write; a small body then needs no
    // second one.
    std::string_view piece = body.Next();
    if (!IsHeaderSent()) {
        ContentLength = Size;
        if (Compressed) PutHeader("Content-Encoding", "gzip");
        // The answer to HEAD drops its body once the header is out.
        if (FRequest && FRequest->Method() == "HEAD") {
            // The header goes alone here, since a body joined to it would leave before the drop
            // proxy is on. The pieces written below are then swallowed.
            SendHeader(true);
        } else {
            if (!SendHeaderWithBody(piece)) return false;
            piece = body.Next();
        }
    }
    for (; !piece.empty(); piece = body.Next())
        if (!WriteAll(*stream, piece.data(), static_cast<Int64>(piece.size()))) return false;
    // False when the source ended before Size bytes: the header has then announced more than was
    // sent.
    return body.Done();
}

bool TmodResponse::SendStream(TStream& Stream, Int64 Size, TmodSendOptions Options) {
    TkvBufferStream* stream = GetStream();
    if (!stream) return false;
    if (Size == 0) {
        SendBodyHeader(0, false);
        return true;
    }
    if (Compressing(Options)) {
        // The header carries the compressed length: the whole body is
        // compressed first.
        TGzipMemoryWriter gzip;
        // A source that ends early sends what it gave.
        CopyStream(Stream, Size, gzip.Stream());
        gzip.Finish();
        return SendCompressed(gzip.Compressed);
    }
    return SendBody(Stream, Size, false);
}

bool TmodResponse::SendStream(IkvStreamPersist& Persist, Int64 Count, TmodSendOptions Options) {
    TkvBufferStream* stream = GetStream();
    if (!stream) return false;
    if (Count == 0) {
        SendBodyHeader(0, false);
        return true;
    }
    if (Compressing(Options)) {
        TGzipMemoryWriter gzip;
        Persist.SaveToStream(gzip.Stream(), Count);
        gzip.Finish();
        return SendCompressed(gzip.Compressed);
    }
    // The header has to leave first with the length, as the object writes its bytes straight to
    // the stream.
    SendBodyHeader(Count, false);
    Persist.SaveToStream(*stream, Count);
    return true;
}

bool TmodResponse::SendStream(TStream& Stream, const std::string& Alias, Int64 Size, TDateTime FileDate,
                              TmodFileDispositions Dispositions, const std::string& AContentType) {
    Stamp = MakeStamp(FileDate, Size);
    // The client already holds this state. The answer becomes 304 and the result false, with
    // nothing written here; fdResend and developer mode send the content anyway.
    if (!kvUtils::DeveloperMode && !Dispositions.Contains(fdResend) && FRequest && FRequest->Stamp == Stamp) {
        SetAnswer(hrNotModified);
        return false;
    }
    if (FileDate.Value > 0) PutHeader("Last-Modified", kvModules::FormatHTTPDate(FileDate));

    std::string disposition;
    if (Dispositions.Contains(fdInline))
        disposition = "inline";
    else if (Dispositions.Contains(fdAttachment))
        disposition = "attachment";

    // A type given by the caller goes first; when it names no known entry the type is found by the
    // alias.
    TkvMIMEItem* mime = AContentType.empty() ? nullptr : kvMIME::ContentTypeToMIME(AContentType);
    if (!mime) mime = kvMIME::DocumentToMIME(Alias);
    TmodSendOptions options;
    if (mime) {
        ContentType = mime->ContentType;
        // A binary type is offered as a download, but only when the caller has not chosen inline
        // or attachment.
        if (mime->Features.Contains(TMIMEFeature::Binary) && disposition.empty()) disposition = "attachment";
        // Keeps content that is compressed by nature from being compressed a second time.
        if (mime->Features.Contains(TMIMEFeature::Compressed)) options.Include(sndoAlreadyCompressed);
    }
    if (!disposition.empty()) {
        if (!Alias.empty()) disposition += "; filename=" + QuotedString(Alias);
        PutHeader("Content-Disposition", disposition);
    }
    // The first form lets a client use its copy for an hour. "no-cache" allows it to keep one but
    // makes it ask each time, and the stamp then answers with 304.
    PutHeader("Cache-Control",
              kvModules::ClientCacheMode ? "public, max-age=3600, must-revalidate" : "public, no-cache");
    if (Size >= 1) return SendStream(Stream, Size, options);
    // With a size of 0 nothing is sent and the result is false; the answer and the fields put
    // above remain set.
    return false;
}

bool TmodResponse::SendFile(const std::string& FileName, const std::string& Alias, TmodFileDispositions Dispositions,
                            const std::string& AContentType) {
    // The name is taken as it is: no masks, and a NUL (which would cut the
    // name short) finds nothing.
    struct stat status {};
    // A directory or a device counts as not found as well, because only regular files are served.
    if (FileName.find('\0') != std::string::npos || ::stat(FileName.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        SetAnswer(hrNotFound);
        return false;
    }
    // "dir/a.txt" gives "a.txt". Without a separator npos + 1 is 0, so the whole name is taken.
    const std::string alias = Alias.empty() ? FileName.substr(FileName.find_last_of("/\\") + 1) : Alias;
    SetAnswer(hrOK);
    // Seconds and nanoseconds become milliseconds: 1 s and 500000000 ns give 1500.
    const Int64 milliSeconds =
        static_cast<Int64>(status.st_mtim.tv_sec) * 1000 + static_cast<Int64>(status.st_mtim.tv_nsec / 1000000);
    const TDateTime fileDate = rtl::UnixMsToDateTime(milliSeconds, false);
    const Int64 size = static_cast<Int64>(status.st_size);
    Stamp = MakeStamp(fileDate, size);
    // Compared before the file is opened, so an unchanged file costs one stat call.
    if (!kvUtils::DeveloperMode && !Dispositions.Contains(fdResend) && FRequest && FRequest->Stamp == Stamp) {
        SetAnswer(hrNotModified);
        return false;
    }
    TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
    // fdResend is added because the stamp has just been compared, and SendStream need not do it
    // again.
    return SendStream(file, alias, size, fileDate, Dispositions + TmodFileDispositions{fdResend}, AContentType);
}

bool TmodResponse::SendResource(const std::string& ResName, const std::string& Alias) {
    // "logo.png" is looked up as "logo"; the name with its extension is still used below to find
    // the content type.
    const std::string name = ResName.substr(0, ResName.rfind('.'));
    const std::string* data = kvModules::FindResource(name);
    if (!data) throw EResNotFound("Resource " + name + " not found");
    TPointerStream body(data->data(), static_cast<Int64>(data->size()));
    // Resources have no date of their own, so the instance date stands in for it in the stamp.
    return SendStream(body, Alias.empty() ? ResName : Alias, static_cast<Int64>(data->size()), kvUtils::InstanceDate(),
                      {});
}

bool TmodResponse::InflateReceived() const {
    const TmodOptionValue accept = FRequest ? FRequest->Use.AcceptCompressing : ovUndefined;
    // An undefined option counts as yes, so gzip is left unopened only when it was switched off or
    // the sender did not use it.
    return kvModules::AsBoolean(accept) &&
           kvModules::HasToken(Header().FindField("Content-Encoding"), "gzip", kCommaItems);
}

namespace {

// A received body as a stream to read from: its declared length or, without
// one, up to the end of the connection or of its last chunk. Every read counts
// what came off the connection and raises past MaxBytes (0: no limit), so a
// body is refused as it grows, before anything holds or inflates all of it.
class TReceivedBodyStream : public TStream {
public:
    TReceivedBodyStream(TkvBufferStream& Source, Int64 Length, Int64 MaxBytes)
        : FSource(Source), FLength(Length), FLeft(Length), FMaxBytes(MaxBytes) {}
    std::string ClassName() const override { return "TReceivedBodyStream"; }

    using TStream::Read;
    using TStream::Write;
    int32_t Read(void* Buffer, int32_t Count) override {
        if (FEnded || Count <= 0) return 0;
        // With a length, no more than the rest is asked for; without one, whatever the reader
        // wants.
        const Integer want = static_cast<Integer>(FLength > 0 ? std::min<Int64>(FLeft, Count) : Count);
        const Integer got = std::max<Integer>(FSource.Read(Buffer, want), 0);
        FReceived += got;
        FLeft -= got;
        // A body without a length ends with the connection or its last chunk.
        FEnded = got == 0 || !FSource.CanRead() || (FLength > 0 && FLeft <= 0);
        // Tested after each read and before the bytes are handed on, so the target does not get
        // the piece that passed the limit.
        if (FMaxBytes > 0 && FReceived > FMaxBytes)
            throw EmodBodyTooLarge("The received body passes the limit of " + std::to_string(FMaxBytes) + " bytes");
        return got;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        // A seek by 0 from the current position or the end answers with the count so far, which
        // serves position queries; a real move cannot work on a connection.
        if (Offset == 0 && Origin != soBeginning) return FReceived;
        throw EkvStreamException("A received body cannot seek");
    }
    Int64 Received() const { return FReceived; }

private:
    TkvBufferStream& FSource;
    const Int64 FLength;
    Int64 FLeft;
    const Int64 FMaxBytes;
    // Counts bytes as they came off the connection, that is before any inflating.
    Int64 FReceived = 0;
    bool FEnded = false;
};

} // namespace

Int64 TmodResponse::ReceiveStream(TStream& Target, Int64 MaxReceived) {
    TkvBufferStream* stream = GetStream();
    if (!stream) return 0;
    // MaxReceived limits the bytes received; the size after inflating gets no bound of its own
    // here.
    TReceivedBodyStream body(*stream, ContentLength, MaxReceived);
    // Inflated as it comes: what the target takes grows with what arrived.
    if (InflateReceived()) return kvStreamUtils::gzipDecompressStream(body, Target, std::numeric_limits<Int64>::max());
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(kBodyBlock));
    for (Integer got = body.Read(block.get(), kBodyBlock); got > 0; got = body.Read(block.get(), kBodyBlock))
        Target.WriteBuffer(block.get(), got);
    return body.Received();
}

Int64 TmodResponse::ReceiveStream(IkvStreamPersist& Persist, Int64 Count) {
    TkvBufferStream* stream = GetStream();
    if (!stream) return 0;
    if (InflateReceived()) {
        TMemoryStream inflated;
        const Int64 size = kvStreamUtils::gzipDecompressStream(*stream, inflated, Count);
        // Inflating left the position at the end, and the object loads from the current position.
        inflated.SetPosition(0);
        Persist.LoadFromStream(inflated, size);
        return size;
    }
    Persist.LoadFromStream(*stream, Count);
    return Count;
}

// --- TwebRequest ----------------------------------------------------------------------------

void TwebRequest::DoHeaderReceived() {
    const TmodHeader& header = Header();
    Host = header.Values("Host");
    // "host:port", or "[IPv6]:port".
    const size_t portColon = Host.starts_with('[') ? Host.find(':', Host.find(']')) : Host.find(':');
    FDomain = Host.substr(0, portColon);
    FPort = portColon == std::string::npos ? std::string() : Host.substr(portColon + 1);

    Origin = kvUtils::DequoteStr(header.Values("Origin"));
    // Takes off the quotes that the ETag was sent with, so the stamp compares equal to the one
    // MakeStamp builds.
    Stamp = kvUtils::DequoteStr(header.Values("If-None-Match"));

    const bool chunked = kvModules::HasToken(header.FindField("Transfer-Encoding"), "chunked", kCommaItems);
    ContentLength = 0;
    if (const TkvField* length = header.FindField("Content-Length"); length && !chunked) {
        // A chunked body's own framing wins over a length beside it.
        ContentLength = ParseContentLength(length->GetAsString());
        // Refused rather than ignored: without a valid length the end of the body is unknown, and
        // its bytes could be taken for the next request.
        if (ContentLength < 0) throw EmodRequestRefused(400, "Bad request: invalid Content-Length");
    }
    if (const TkvField* type = header.FindField("Content-Type")) {
        ContentType = HeaderBareValue(type->GetAsString());
        Charset = HeaderParameter(type->GetAsString(), "Charset");
    }
    Cookies().SetRequestText(header.Values("Cookie"));
    Accept = header.Values("Accept");

    // Both sides have a say: the server's own option must not be "no", and the client must not
    // have asked to close.
    KeepAlive = kvModules::AsBoolean(Use.KeepAlive) && kvModules::KeepsConnection(Protocol(), header);

    Mode.Clear();
    if (kvModules::HasToken(header.FindField("Content-Encoding"), "gzip", kCommaItems)) Mode.Include(smRequestCompress);
    // smAllowCompress needs the client's consent and the server's option, and it is what
    // Compressing looks at later.
    if (kvModules::HasToken(header.FindField("Accept-Encoding"), "gzip", kCommaItems) &&
        kvModules::AsBoolean(Use.Compressing))
        Mode.Include(smAllowCompress);
    // For a chunked body ContentLength is still 0, so the length proxy is switched off below and
    // the two framings are not on together.
    InitProxies(chunked);
    // Body readers stop at the body's end, and what a command leaves unread
    // is known when it is done.
    InitLengthProxy(ContentLength);
}

void TwebRequest::DoPrepareHeader() {
    PutHeader("Host", Host);
    if (ContentLength > 0) PutHeader("Content-Length", std::to_string(ContentLength));
    if (!Accept.empty()) PutHeader("Accept", Accept);
    // An undefined option writes no Connection field, which leaves the choice to the default of
    // the protocol.
    if (Use.KeepAlive == ovNo)
        PutHeader("Connection", "close");
    else if (Use.KeepAlive == ovYes)
        PutHeader("Connection", "Keep-Alive");
    // Only gzip is decoded on receiving, so only gzip is asked for.
    if (kvModules::AsBoolean(Use.AcceptCompressing)) PutHeader("Accept-Encoding", "gzip");
    PutHeader("User-Agent", UserAgent);
}

void TwebRequest::DoRenew() {
    TmodRequest::DoRenew();
    Accept.clear();
    Host.clear();
    Origin.clear();
    UserAgent = kvModules::DefaultUserAgent;
    FDomain.clear();
    FPort.clear();
}

void TwebRequest::DoSendHeader() {
    const std::string cookies = Cookies().GetRequestText();
    // Goes out through the hook, so the cookies are not kept as a field that a renewed header
    // would have to lose.
    if (!cookies.empty()) WriteHeaderLine("Cookie: " + cookies);
}

// --- TwebResponse ---------------------------------------------------------------------------

TwebRequest* TwebResponse::Request() const {
    auto* request = dynamic_cast<TwebRequest*>(TmodResponse::Request());
    // Raised for a missing request too, since the cast of null gives null; methods that can do
    // without one call TmodResponse::Request instead.
    if (!request) throw EInvalidCast("Invalid class typecast");
    return request;
}

void TwebResponse::SetIsResponded(bool Value) {
    // Setting true repeatedly calls Responded once, as long as the flag is set in between; setting
    // false only clears the flag.
    if (Value && !FIsResponded) Responded();
    if (!Value) FIsResponded = false;
}

void TwebResponse::DoPrepareHeader() {
    PutHeader("server", "kivolib.server/v1");
    PutHeader("Date", CurrentHTTPDate());
    if (ContentLength > 0) PutHeader("Content-Length", std::to_string(ContentLength));
    if (!ContentType.empty()) PutHeader("Content-Type", ContentTypeField(ContentType, Charset));
    // The quotes belong to the ETag syntax; the receiving side takes them off again before it
    // compares.
    if (!Stamp.empty()) PutHeader("ETag", "\"" + Stamp + "\"");
    if (!Redirect.empty()) PutHeader("Location", Redirect);
}

void TwebResponse::DoRenew() {
    TmodResponse::DoRenew();
    Redirect.clear();
    PublicPath.clear();
    FIsResponded = false;
}

void TwebResponse::DoSendHeader() {
    // One line for each cookie, because their attributes are separated by ";" and could not be
    // told apart in a joined field.
    for (const TkvwCookie* cookie : Cookies())
        WriteHeaderLine("Set-Cookie: " + cookie->GetText());
}

void TwebResponse::DoHeaderReceived() {
    const TmodHeader& header = Header();
    if (const TkvField* length = header.FindField("Content-Length")) {
        const Int64 value = ParseContentLength(length->GetAsString());
        // An invalid length is passed over here and the value stays as it was, whereas a request
        // with one is refused.
        if (value >= 0) ContentLength = value;
    }
    if (const TkvField* type = header.FindField("Content-Type")) {
        Charset = HeaderParameter(type->GetAsString(), "Charset");
        ContentType = HeaderBareValue(type->GetAsString());
    }
    DispositionFile = HeaderParameter(header.Values("Content-Disposition"), "filename");
    Stamp = kvUtils::DequoteStr(header.Values("ETag"));
    // Without the field the value set before stays as it is.
    if (header.FindField("Connection")) KeepAlive = rtl::SameText(header.Values("Connection"), "Keep-Alive");
    if (TmodRequest* request = TmodResponse::Request())
        request->InitProxies(kvModules::HasToken(header.FindField("Transfer-Encoding"), "chunked", kCommaItems));
}

void TwebResponse::SendBody(std::string_view Body) {
    // Sent before Responded, so that whoever is told finds the header and body already written.
    SendUTF8String(Body);
    Responded();
}

void TwebResponse::Respond(TmodAnswer AAnswer) {
    SetAnswer(AAnswer);
    Responded();
}

void TwebResponse::Respond(TmodAnswer AAnswer, const std::string& AContentType) {
    SetAnswer(AAnswer);
    ContentType = AContentType;
    Responded();
}

void TwebResponse::RespondText(std::string_view S, TmodAnswer AAnswer) {
    SetAnswer(AAnswer);
    // The type must be set before SendBody, which sends the header along with the first piece.
    ContentType = "text/plain";
    SendBody(S);
}

void TwebResponse::RespondHTML(std::string_view S) {
    SetAnswer(hrOK);
    ContentType = kvMIME::ContentTypeOf(".html");
    SendBody(S);
}

void TwebResponse::RespondJSON(std::string_view S, TmodAnswer AAnswer) {
    SetAnswer(AAnswer);
    ContentType = kvMIME::ContentTypeOf(".json");
    SendBody(S);
}

void TwebResponse::RespondJSON(const TDON_Object& Object, TmodAnswer AAnswer) {
    RespondJSON(kvDON::JsonSaveString(&Object, {}), AAnswer);
}

void TwebResponse::RespondJSON(std::string_view ResultType, std::string_view State, std::string_view Message,
                               TmodAnswer AAnswer) {
    // All three texts are escaped, so a quote or line break in a message cannot break the object.
    // The braces and names are written by hand, which makes the members' order fixed.
    RespondJSON("{\"type\": \"" + kvUtils::EscapeJSONString(ResultType) + "\", \"state\": \"" +
                    kvUtils::EscapeJSONString(State) + "\", \"message\": \"" + kvUtils::EscapeJSONString(Message) +
                    "\"}",
                AAnswer);
}

void TwebResponse::RespondJSON(std::string_view ResultType, std::string_view State, std::string_view Message,
                               std::string_view ARedirect, TmodAnswer AAnswer) {
    RespondJSON("{\"type\": \"" + kvUtils::EscapeJSONString(ResultType) + "\", \"state\": \"" +
                    kvUtils::EscapeJSONString(State) + "\", \"message\": \"" + kvUtils::EscapeJSONString(Message) +
                    "\", \"redirect\":\"" + kvUtils::EscapeJSONString(ARedirect) + "\"}",
                AAnswer);
}

void TwebResponse::RespondCSV(std::string_view S, TmodAnswer AAnswer) {
    SetAnswer(AAnswer);
    ContentType = kvMIME::ContentTypeOf(".csv");
    SendBody(S);
}

void TwebResponse::RespondNoContent() {
    SetAnswer(hrNoContent);
    // No Content-Length and no body go with this answer, so a length left from before is cleared.
    ContentLength = 0;
    Responded();
}

void TwebResponse::RespondNotFound() {
    RespondText("404 Not Found", hrNotFound);
}

void TwebResponse::RespondForbidden() {
    RespondText("403 Forbidden", hrForbidden);
}

void TwebResponse::RespondUnauthorized() {
    RespondText("401 Unauthorized", hrUnauthorized);
}

void TwebResponse::RespondRedirectTo(const std::string& NewURL, bool WithQuery) {
    SetAnswer(hrRedirect);
    const TmodRequest* request = TmodResponse::Request();
    Redirect = NewURL;
    // The query of the current request is carried over: "/new" with "a=1" gives "/new?a=1". An
    // empty query adds no "?".
    if (WithQuery && request && !request->Query().empty()) Redirect += "?" + request->Query();
    SendHeader(true);
    Responded();
}

void TwebResponse::RespondRedirectBack(const std::string& FallbackURL, bool WithQuery) {
    const TmodRequest* request = TmodResponse::Request();
    // A response can exist without a request; the referer is then empty and the fallback is used.
    const std::string referer = request ? request->Header().Values("Referer") : std::string();
    if (referer.empty())
        RespondRedirectTo(FallbackURL, WithQuery);
    else
        RespondRedirectTo(referer, false);
}

Integer TwebResponse::StatusCode() const {
    const std::vector<std::string> words = Words(Head());
    // For "HTTP/1.1 404 Not Found" the second word gives 404; a head with fewer words, or no
    // number there, gives 0.
    return words.size() > 1 ? rtl::StrToIntDef(words[1], 0) : 0;
}

std::string TwebResponse::StatusResult() const {
    const std::vector<std::string> words = Words(Head());
    // The third word of the head, "OK" in "HTTP/1.1 200 OK", or "" when the line ends before it.
    return words.size() > 2 ? words[2] : std::string();
}

std::string TwebResponse::StatusVersion() const {
    // Words gives at least one entry, so front is valid even for an empty head and then returns
    // "".
    return Words(Head()).front();
}
