/*
 * Splits a raw message into decoded leaf parts and builds multipart/mixed messages line by line.
 * Parse gives the bytes to a recursive reader, which cuts the header block from the body, reads
 * the structured fields, and then either descends into the pieces between boundary lines or
 * appends one decoded part. Transfer encodings are undone before charsets are converted, because a
 * charset applies to the decoded bytes. BuildMixed goes the other way: bodies become Base64 lines,
 * and names become encoded words or percent-encoded values. The state kept between calls is one
 * atomic counter, which keeps the boundaries of a process apart.
 */
#include "base/net/kvMIMEMessage.h"

#include "base/net/kvBase64.h"
#include "base/net/kvMIME.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>

namespace {

bool MimePlainAscii(std::string_view vText) {
    // Control characters count as not plain, tab and line breaks included, so EncodeWords turns a
    // text holding one into encoded words instead of putting it raw into a header line. An empty
    // text is plain.
    for (const char c : vText)
        if (static_cast<unsigned char>(c) >= 0x7F || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Printable ASCII only, without quotes: a value from a database row never
// breaks a header line.
std::string MimeHeaderSafe(std::string_view vText) {
    std::string safe;
    // The blank is dropped as well, because the comparison with 0x20 is strict: "a b" comes out as
    // "ab".
    for (const char c : vText)
        if (static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '"') safe += c;
    return safe;
}

int MimeHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 marks a character that is no hex digit; the decoders test both digits for it before they
    // combine them.
    return -1;
}

std::string MimeDecodeBase64Loose(std::string_view vText) {
    // Line breaks, blanks and the "=" signs themselves are filtered out, so the padding has to be
    // rebuilt from the count of characters left. "QUI=" followed by a line break is reduced to
    // "QUI", padded to "QUI=" again and decoded to "AB".
    std::string clean;
    clean.reserve(vText.size());
    for (const char c : vText)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/')
            clean += c;
    // Whole groups only; the padding follows from the length.
    if (clean.size() % 4 == 1) clean.pop_back();
    // A remainder of 1 was removed above, since a single character carries 6 bits and makes no
    // byte. What remains is 0, 2 or 3, so at most two "=" are added.
    while (clean.size() % 4 != 0)
        clean += '=';
    return kvBase64::Base64Decode(clean);
}

// Quoted-printable (RFC 2045); with vWord the "Q" form of encoded words,
// where "_" is a blank.
std::string MimeDecodeQuotedPrintable(std::string_view vText, bool vWord) {
    std::string out;
    out.reserve(vText.size());
    for (size_t i = 0; i < vText.size(); ++i) {
        const char c = vText[i];
        if (c == '=' && !vWord && i + 1 < vText.size() && (vText[i + 1] == '\r' || vText[i + 1] == '\n')) {
            // A soft line break.
            ++i;
            // For CR LF the index moves on to the LF, and the loop's own step then passes it; a
            // lone CR or LF is passed the same way.
            if (vText[i] == '\r' && i + 1 < vText.size() && vText[i + 1] == '\n') ++i;
        } else if (c == '=' && i + 2 < vText.size() && MimeHexValue(vText[i + 1]) >= 0 && MimeHexValue(vText[i + 2]) >= 0) {
            // "=C3" gives 12 * 16 + 3 = 195, one byte of the part's charset and not yet a
            // character.
            out += static_cast<char>(MimeHexValue(vText[i + 1]) * 16 + MimeHexValue(vText[i + 2]));
            i += 2;
        } else if (c == '_' && vWord) {
            out += ' ';
        } else {
            // An "=" without two hex digits after it also lands here and stays in the text, so
            // broken input loses nothing.
            out += c;
        }
    }
    return out;
}

std::string MimePercentDecode(std::string_view vText) {
    // The result is bytes in whatever charset the parameter named; the caller converts them. "+"
    // stays "+", and a "%" without two hex digits is copied as it stands.
    std::string out;
    for (size_t i = 0; i < vText.size(); ++i) {
        if (vText[i] == '%' && i + 2 < vText.size() && MimeHexValue(vText[i + 1]) >= 0 && MimeHexValue(vText[i + 2]) >= 0) {
            out += static_cast<char>(MimeHexValue(vText[i + 1]) * 16 + MimeHexValue(vText[i + 2]));
            i += 2;
        } else {
            out += vText[i];
        }
    }
    return out;
}

// The header block and the body of an entity: split at the first empty line.
void MimeSplitEntity(std::string_view vBytes, std::string_view& vHead, std::string_view& vBody) {
    // Both results are views into vBytes, so its memory must outlive them. "A: 1", an empty line
    // and "hi" give the first line with its line break as head and "hi" as body.
    size_t at = 0;
    while (at < vBytes.size()) {
        const size_t end = vBytes.find('\n', at);
        if (end == std::string_view::npos) break;
        std::string_view line = vBytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            vHead = vBytes.substr(0, at);
            vBody = vBytes.substr(end + 1);
            return;
        }
        at = end + 1;
    }
    // Only header lines (or none at all when the first line holds no colon).
    vHead = vBytes;
    vBody = {};
}

using MimeTHeaders = std::vector<std::pair<std::string, std::string>>;

MimeTHeaders MimeReadHeaders(std::string_view vHead) {
    MimeTHeaders headers;
    size_t at = 0;
    while (at < vHead.size()) {
        size_t end = vHead.find('\n', at);
        // A last line without a line break ends at the end of the text; "at" then lies one past
        // the size and the loop stops.
        if (end == std::string_view::npos) end = vHead.size();
        std::string_view line = vHead.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        if (line.empty()) continue;
        // The continuation is appended with its leading blank, which keeps the words apart. Before
        // any field has been read there is nothing to continue, so such a line is tried as a field
        // of its own.
        if ((line[0] == ' ' || line[0] == '\t') && !headers.empty()) {
            // A folded line continues the field before it.
            headers.back().second += std::string(line);
            continue;
        }
        const size_t colon = line.find(':');
        // A line without a colon, or with nothing before it, is dropped and reading goes on with
        // the next line.
        if (colon == std::string_view::npos || colon == 0) continue;
        headers.emplace_back(rtl::Trim(line.substr(0, colon)), rtl::Trim(line.substr(colon + 1)));
    }
    return headers;
}

std::string MimeFindHeader(const MimeTHeaders& vHeaders, std::string_view vName) {
    // The first field of that name wins when it is repeated. A missing field and an empty one both
    // give "", so callers cannot tell them apart.
    for (const auto& [name, value] : vHeaders)
        if (rtl::SameText(name, vName)) return value;
    return {};
}

// A structured value "main; a=1; b="two"" with RFC 2231 parameters
// ("name*=utf-8''%D8%A7", "name*0=..", "name*1*=..") joined and decoded.
struct MimeTStructured {
    std::string Value; // lower case
    std::map<std::string, std::string> Params; // names in lower case
};

MimeTStructured MimeReadStructured(std::string_view vText) {
    // Works in two passes: first the raw name and value pairs are cut out, then the RFC 2231
    // sections among them are joined, which may stand in any order in the text.
    MimeTStructured result;
    std::vector<std::pair<std::string, std::string>> raw;
    size_t at = vText.find(';');
    result.Value = rtl::LowerCase(rtl::Trim(vText.substr(0, at)));
    while (at != std::string_view::npos && at < vText.size()) {
        ++at;
        while (at < vText.size() && (vText[at] == ' ' || vText[at] == '\t'))
            ++at;
        const size_t equal = vText.find('=', at);
        if (equal == std::string_view::npos) break;
        std::string name = rtl::LowerCase(rtl::Trim(vText.substr(at, equal - at)));
        at = equal + 1;
        while (at < vText.size() && (vText[at] == ' ' || vText[at] == '\t'))
            ++at;
        std::string value;
        if (at < vText.size() && vText[at] == '"') {
            ++at;
            // Inside quotes a ";" belongs to the value, and a backslash makes the next character
            // literal, so an escaped quote does not end the value. A missing closing quote lets
            // the value run to the end.
            while (at < vText.size() && vText[at] != '"') {
                if (vText[at] == '\\' && at + 1 < vText.size()) ++at;
                value += vText[at++];
            }
            // Whatever stands between the closing quote and the next ";" is skipped; with no
            // further ";" the position becomes npos and ends the loop.
            at = vText.find(';', at);
        } else {
            const size_t end = vText.find(';', at);
            value = rtl::Trim(vText.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            at = end;
        }
        raw.emplace_back(std::move(name), std::move(value));
    }
    // RFC 2231: sections joined in order; "*" marks an encoded section.
    std::map<std::string, std::map<int, std::pair<bool, std::string>>> sections;
    for (auto& [name, value] : raw) {
        std::string base = name;
        bool encoded = false;
        // The trailing "*" goes first, so that a star still left can only introduce the section
        // number: "name*1*" is encoded, becomes "name*1", and then splits into base "name" and
        // index 1.
        if (!base.empty() && base.back() == '*') {
            encoded = true;
            base.pop_back();
        }
        int index = -1;
        const size_t star = base.find('*');
        if (star != std::string::npos) {
            index = rtl::StrToIntDef(base.substr(star + 1), 0);
            base = base.substr(0, star);
        }
        if (index < 0 && !encoded) {
            result.Params[base] = kvMIMEMessage::DecodeWords(value);
            continue;
        }
        // "name*" without a number is filed as section 0. A repeated section replaces the earlier
        // one.
        sections[base][index < 0 ? 0 : index] = {encoded, value};
    }
    // Runs after the plain parameters are stored, so for a "filename" and a "filename*" in one
    // field the extended form wins, whichever came first.
    for (auto& [name, parts] : sections) {
        std::string charset, bytes;
        bool first = true;
        for (auto& [index, part] : parts) {
            std::string text = part.second;
            if (part.first) {
                if (first) {
                    // charset'language'value
                    const size_t quote = text.find('\'');
                    const size_t second = quote == std::string::npos ? std::string::npos : text.find('\'', quote + 1);
                    // The charset prefix is cut only when both apostrophes are there:
                    // "utf-8''%D8%A7" gives the charset "utf-8" and the bytes D8 A7. Otherwise the
                    // whole text is the value.
                    if (second != std::string::npos) {
                        charset = text.substr(0, quote);
                        text = text.substr(second + 1);
                    }
                }
                bytes += MimePercentDecode(text);
            } else {
                bytes += text;
            }
            first = false;
        }
        // Converted once, after joining, because a character of several bytes may be divided
        // between two sections.
        result.Params[name] = charset.empty() ? rtl::ValidUtf8(bytes) : kvMIMEMessage::ToUtf8(bytes, charset);
    }
    return result;
}

// The body of an entity with its transfer encoding undone.
std::string MimeDecodeBody(std::string_view vBody, const std::string& vEncoding) {
    // The encoding is compared as it stands, so the caller passes it trimmed and in lower case.
    // Any other name, "7bit" or "8bit" for example, leaves the body as it is.
    if (vEncoding == "base64") return MimeDecodeBase64Loose(vBody);
    if (vEncoding == "quoted-printable") return MimeDecodeQuotedPrintable(vBody, false);
    return std::string(vBody);
}

// The pieces between the boundary lines of a multipart body.
std::vector<std::string_view> MimeSplitMultipart(std::string_view vBody, const std::string& vBoundary) {
    std::vector<std::string_view> pieces;
    const std::string delimiter = "--" + vBoundary;
    // npos until the first delimiter is met, so text before it is not made into a piece.
    size_t start = std::string_view::npos; // start of the current piece
    size_t at = 0;
    while (at <= vBody.size()) {
        size_t end = vBody.find('\n', at);
        const bool last = end == std::string_view::npos;
        if (last) end = vBody.size();
        std::string_view line = vBody.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(delimiter)) {
            std::string_view rest = line.substr(delimiter.size());
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
                rest.remove_suffix(1);
            const bool closing = rest == "--";
            // The rest of the line must be empty or "--": with the boundary "ab", the line "--abc"
            // of another multipart is ordinary content and not a delimiter.
            if (rest.empty() || closing) {
                if (start != std::string_view::npos) {
                    // The line break before the delimiter belongs to it.
                    size_t stop = at;
                    // The comparisons with start keep an empty piece empty: when two delimiter
                    // lines follow each other, stop equals start and there is no line break of the
                    // piece to remove.
                    if (stop > start && vBody[stop - 1] == '\n') --stop;
                    if (stop > start && vBody[stop - 1] == '\r') --stop;
                    pieces.push_back(vBody.substr(start, stop - start));
                }
                // Lines after the closing delimiter are not looked at.
                if (closing) return pieces;
                start = last ? vBody.size() : end + 1;
            }
        }
        if (last) break;
        at = end + 1;
    }
    // No closing delimiter: the last part runs to the end.
    if (start != std::string_view::npos && start < vBody.size()) pieces.push_back(vBody.substr(start));
    return pieces;
}

void MimeReadEntity(std::string_view vBytes, const char* vDefaultType, std::vector<TkvMIMEPart>& vParts,
                MimeTHeaders* vHeaders, int vDepth) {
    // Leaf parts are appended in the order they stand in the message. Nested calls pass no header
    // target, so the header list given back is the one of the outermost entity.
    std::string_view head, body;
    MimeSplitEntity(vBytes, head, body);
    MimeTHeaders headers = MimeReadHeaders(head);
    const MimeTStructured type = MimeReadStructured(MimeFindHeader(headers, "Content-Type"));
    const std::string contentType = type.Value.empty() || type.Value.find('/') == std::string::npos
                                        ? std::string(vDefaultType)
                                        : type.Value;
    // The depth bound limits the recursion on deeply nested input. A multipart past it, or one
    // that names no boundary, is kept as a single leaf part with its body.
    if (contentType.starts_with("multipart/") && type.Params.contains("boundary") && vDepth < 32) {
        const char* inner = contentType == "multipart/digest" ? "message/rfc822" : "text/plain";
        for (const std::string_view piece : MimeSplitMultipart(body, type.Params.at("boundary")))
            MimeReadEntity(piece, inner, vParts, nullptr, vDepth + 1);
    } else {
        TkvMIMEPart part;
        part.ContentType = contentType;
        const auto charset = type.Params.find("charset");
        if (charset != type.Params.end()) part.Charset = rtl::LowerCase(charset->second);
        const MimeTStructured disposition = MimeReadStructured(MimeFindHeader(headers, "Content-Disposition"));
        part.Disposition = disposition.Value;
        const auto file = disposition.Params.find("filename");
        if (file != disposition.Params.end())
            part.FileName = file->second;
        else if (const auto name = type.Params.find("name"); name != type.Params.end())
            part.FileName = name->second;
        part.ContentID = rtl::ValidUtf8(rtl::Trim(MimeFindHeader(headers, "Content-ID")));
        part.Content = MimeDecodeBody(body, rtl::LowerCase(rtl::Trim(MimeFindHeader(headers, "Content-Transfer-Encoding"))));
        // Both tests read ContentType, FileName and Disposition, so these must be set before.
        // Attachments keep their decoded bytes even when they are text, since a file should not
        // change its charset.
        if (part.IsText() && !part.IsAttachment())
            part.Content = kvMIMEMessage::ToUtf8(part.Content, part.Charset.empty() ? "us-ascii" : part.Charset);
        vParts.push_back(std::move(part));
    }
    // Encoded words are decoded only now, after the structured fields were read: decoded text may
    // hold ";" or quotes, which would be taken for syntax.
    if (vHeaders != nullptr) {
        for (auto& [name, value] : headers)
            value = kvMIMEMessage::DecodeWords(value);
        *vHeaders = std::move(headers);
    }
}

// Base64 in lines of 76 characters.
void MimeAppendBase64Lines(const std::string& vBytes, std::vector<std::string>& vBody) {
    const std::string encoded = kvBase64::Base64Encode(vBytes);
    // 76 characters carry 57 bytes. For 60 bytes the text has 80 characters and goes out as lines
    // of 76 and 4; empty content still gives one empty line.
    for (size_t at = 0; at < encoded.size(); at += 76)
        vBody.push_back(encoded.substr(at, 76));
    if (encoded.empty()) vBody.emplace_back();
}

// RFC 2231: UTF-8''percent-encoded.
std::string MimeExtendedValue(const std::string& vText) {
    // Bytes other than ASCII letters, digits, ".", "-" and "_" become "%" and two digits, so the
    // value can stand in a header without quotes: a blank gives "%20". The charset label is fixed,
    // so vText has to be UTF-8.
    static const char* hex = "0123456789ABCDEF";
    std::string value = "UTF-8''";
    for (const char c : vText) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '.' || b == '-' ||
            b == '_')
            value += c;
        else {
            value += '%';
            value += hex[b >> 4];
            value += hex[b & 15];
        }
    }
    return value;
}

std::string MimeNewBoundary() {
    // The counter separates boundaries made at the same clock value. The delimiter cannot appear
    // inside a part either, because the bodies are Base64, which has no "-" or "_".
    static std::atomic<Integer> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "=_velqor_" + rtl::IntToHex(static_cast<Int64>(now), 16) + "_" + std::to_string(++counter);
}

} // namespace

bool TkvMIMEPart::IsText() const {
    return ContentType == "text/plain" || ContentType == "text/html";
}

bool TkvMIMEPart::IsAttachment() const {
    return !FileName.empty() || Disposition == "attachment" || !IsText();
}

std::string TkvMIMEMessage::Header(std::string_view vName) const {
    return MimeFindHeader(Headers, vName);
}

namespace kvMIMEMessage {

TkvMIMEMessage Parse(std::string_view vBytes) {
    TkvMIMEMessage message;
    MimeReadEntity(vBytes, "text/plain", message.Parts, &message.Headers, 0);
    return message;
}

std::string ToUtf8(std::string_view vBytes, std::string_view vCharset) {
    const std::string charset = rtl::LowerCase(rtl::Trim(vCharset));
    // With no charset to convert from, or with plain ASCII bytes, iconv is not needed; ValidUtf8
    // still replaces bad sequences.
    if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" || MimePlainAscii(vBytes))
        return rtl::ValidUtf8(vBytes);
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return rtl::ValidUtf8(vBytes);
    // Four bytes for each byte read, the longest UTF-8 form of a character, plus some room. Should
    // it not suffice, iconv fails and the fallback below applies.
    std::string out(vBytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(vBytes.data());
    size_t inLeft = vBytes.size();
    char* to = out.data();
    size_t toLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    // A failure at any byte gives up the whole conversion, so the caller gets the full text from
    // the original bytes and not a piece cut off at the bad one.
    if (done == static_cast<size_t>(-1)) return rtl::ValidUtf8(vBytes);
    out.resize(out.size() - toLeft);
    return out;
}

std::string DecodeWords(std::string_view vText) {
    std::string out;
    size_t at = 0;
    // Says that the last thing written was an encoded word; blanks up to the next word are then
    // dropped. "=?utf-8?Q?a_b?= =?utf-8?Q?c?=" gives "a bc".
    bool afterWord = false;
    std::string pendingBlank;
    while (at < vText.size()) {
        const size_t start = vText.find("=?", at);
        if (start == std::string_view::npos) break;
        // =?charset?X?text?=
        const size_t q1 = vText.find('?', start + 2);
        const size_t q2 = q1 == std::string_view::npos ? q1 : vText.find('?', q1 + 1);
        // Searched from behind the third "?", since a Q text may begin with "=": in
        // "=?utf-8?Q?=41?=" the first "?=" is not the end of the word.
        const size_t end = q2 == std::string_view::npos ? q2 : vText.find("?=", q2 + 1);
        // The kind has to be exactly one character. Anything else is no encoded word: its "=?" is
        // copied as text and the search goes on right behind it, so a real word further on is
        // still found.
        if (end == std::string_view::npos || q2 != q1 + 2) {
            out += vText.substr(at, start + 2 - at);
            at = start + 2;
            afterWord = false;
            continue;
        }
        const std::string_view between = vText.substr(at, start - at);
        // Blanks between two encoded words are dropped.
        if (!(afterWord && between.find_first_not_of(" \t\r\n") == std::string_view::npos)) out += between;
        std::string charset(vText.substr(start + 2, q1 - start - 2));
        // Cuts the language that RFC 2231 allows behind the charset, as in "utf-8*en".
        if (const size_t star = charset.find('*'); star != std::string::npos) charset.resize(star);
        const char kind = vText[q1 + 1];
        const std::string_view text = vText.substr(q2 + 1, end - q2 - 1);
        std::string bytes;
        if (kind == 'B' || kind == 'b')
            bytes = MimeDecodeBase64Loose(text);
        else if (kind == 'Q' || kind == 'q')
            bytes = MimeDecodeQuotedPrintable(text, true);
        else
            bytes = std::string(vText.substr(start, end + 2 - start));
        out += ToUtf8(bytes, charset);
        at = end + 2;
        afterWord = true;
    }
    out += vText.substr(at);
    // Raw 8-bit bytes between the words, or a word of no known form.
    return rtl::ValidUtf8(out);
}

std::string EncodeWords(const std::string& vText) {
    if (MimePlainAscii(vText)) return vText;
    // Words of at most 45 bytes, cut between characters.
    std::string words;
    size_t at = 0;
    while (at < vText.size()) {
        // 45 bytes make 60 Base64 characters, and with the 12 around them a word of 72, below the
        // 75 that RFC 2047 allows.
        size_t end = std::min(vText.size(), at + 45);
        // Steps back while the byte at the cut is a UTF-8 continuation byte: with a two-byte
        // character at 44 and 45 the cut moves to 44, and the character goes whole into the next
        // word.
        while (end < vText.size() && end > at && (static_cast<unsigned char>(vText[end]) & 0xC0) == 0x80)
            --end;
        // A run of continuation bytes alone would move the cut back to the start and the loop
        // would not advance; it is then cut at 45 bytes regardless.
        if (end == at) end = std::min(vText.size(), at + 45);
        if (!words.empty()) words += ' ';
        words += "=?UTF-8?B?" + kvBase64::Base64Encode(vText.substr(at, end - at)) + "?=";
        at = end;
    }
    return words;
}

std::string Address(const std::string& vName, const std::string& vAddress) {
    const std::string address = "<" + MimeHeaderSafe(vAddress) + ">";
    if (vName.empty()) return address;
    if (MimePlainAscii(vName) && vName.find_first_of("\"\\") == std::string::npos) return "\"" + vName + "\" " + address;
    return EncodeWords(vName) + " " + address;
}

std::string BareAddress(std::string_view vText) {
    // The last "<" is taken, so one inside the display name does not matter. Without a ">" the
    // rest of the text is the address.
    const size_t open = vText.rfind('<');
    if (open == std::string_view::npos) return rtl::Trim(vText);
    const size_t close = vText.find('>', open);
    return rtl::Trim(vText.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

void BuildMixed(const std::string& vHtmlBody, const std::vector<TkvMIMEOutPart>& vParts,
                std::vector<std::string>& vHeaders, std::vector<std::string>& vBody) {
    const std::string boundary = MimeNewBoundary();
    // Both output lists are replaced, so earlier contents are lost.
    vHeaders = {"MIME-Version: 1.0", "Content-Type: multipart/mixed; charset=UTF-8; boundary=\"" + boundary + "\""};
    vBody = {"This is a multi-part message in MIME format.",
             "",
             "--" + boundary,
             "Content-Type: text/html; charset=UTF-8",
             "Content-Transfer-Encoding: base64",
             ""};
    MimeAppendBase64Lines(vHtmlBody, vBody);
    for (const TkvMIMEOutPart& part : vParts) {
        vBody.push_back("--" + boundary);
        const std::string type = kvMIME::ContentTypeOf(part.Name);
        // The name is given twice: here as a plain ASCII parameter, and below as "filename*",
        // which carries the full UTF-8 name.
        vBody.push_back("Content-Type: " + type + "; name=\"" + MimeHeaderSafe(EncodeWords(part.Name)) + "\"");
        vBody.push_back("Content-Transfer-Encoding: base64");
        vBody.push_back(std::string("Content-Disposition: ") + (part.Inline ? "inline" : "attachment") +
                        "; filename*=" + MimeExtendedValue(part.Name));
        if (part.Inline) vBody.push_back("Content-ID: " + MimeHeaderSafe(part.ContentID));
        // The empty line ends the part's own header; without it the Base64 lines would be read as
        // header fields.
        vBody.emplace_back();
        MimeAppendBase64Lines(part.Content, vBody);
    }
    vBody.push_back("--" + boundary + "--");
}

} // namespace kvMIMEMessage
