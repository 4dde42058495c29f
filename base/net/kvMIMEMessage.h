#pragma once

// Internet messages (RFC 5322 with MIME, RFC 2045-2047 and 2231): a reader
// that takes a message as it came off the wire (a POP3 retrieval) apart into
// its header values and leaf parts, and a writer of the multipart/mixed
// messages the mail agent sends through the SMTP client.
//
//   TkvMIMEMessage message = kvMIMEMessage::Parse(bytes);
//   for (const TkvMIMEPart& part : message.Parts) if (part.IsAttachment()) ...
//
// The reader never raises on what a sender wrote: an unknown charset keeps
// the bytes, a broken encoding decodes what it can, a missing boundary ends
// the part at the end of the message. Header texts come back as UTF-8 with
// their encoded words decoded; text parts come back decoded and converted
// to UTF-8; other parts as their decoded bytes. Every text it gives is valid
// UTF-8: a byte sequence that is not (an unknown or wrong charset, raw 8-bit
// header bytes) becomes U+FFFD, one for each bad sequence.
//
// The writer puts only printable ASCII into header lines: names and subjects
// that are not plain ASCII go as encoded words (UTF-8, Base64), file names
// as RFC 2231 values, and a content id from a database row loses every
// character that could end the header line.

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One leaf part of a message (a message without parts is one part itself).
struct TkvMIMEPart {
    std::string ContentType; // lower case, "text/plain" when the part gives none
    std::string Charset;     // lower case, as the part gives it
    std::string Disposition; // lower case: "inline", "attachment" or empty
    std::string FileName;    // the disposition's file name, else the type's name
    std::string ContentID;   // as written, angle brackets included
    std::string Content;     // decoded; a text part in UTF-8
    bool IsText() const;
    // A part that is not the message's text: it has a file name, or it is
    // named as an attachment, or it is neither text/plain nor text/html.
    bool IsAttachment() const;
};

struct TkvMIMEMessage {
    // The header fields in their order, names as written, values unfolded
    // and decoded.
    std::vector<std::pair<std::string, std::string>> Headers;
    std::vector<TkvMIMEPart> Parts;
    // The first value of a header field (name compared ignoring case); empty
    // when the message has none.
    std::string Header(std::string_view vName) const;
};

// One part of a message to write.
struct TkvMIMEOutPart {
    std::string Name;    // the file name
    std::string Content; // the bytes
    bool Inline = false;
    std::string ContentID;
};

namespace kvMIMEMessage {

TkvMIMEMessage Parse(std::string_view vBytes);

// The text with its encoded words ("=?charset?B|Q?...?=") decoded to UTF-8
// (valid UTF-8, as ToUtf8 gives it).
std::string DecodeWords(std::string_view vText);
// The text as encoded words (UTF-8, Base64) when it is not plain ASCII.
std::string EncodeWords(const std::string& vText);
// "Name <address>", the name quoted, or as encoded words when it is not
// plain ASCII; "<address>" without a name.
std::string Address(const std::string& vName, const std::string& vAddress);
// The bare address of "Name <address>" or of an address alone.
std::string BareAddress(std::string_view vText);
// The bytes converted from the charset to UTF-8; the bytes as they are for an
// unknown charset or one that iconv cannot read them in, every sequence that
// is not valid UTF-8 then U+FFFD.
std::string ToUtf8(std::string_view vBytes, std::string_view vCharset);

// A multipart/mixed message: its two MIME header lines (the SMTP client
// sends its own From, To, Date and Subject before them) and its body lines:
// one text/html UTF-8 part holding the body, then one part per attachment,
// inline with its content id where asked.
void BuildMixed(const std::string& vHtmlBody, const std::vector<TkvMIMEOutPart>& vParts,
                std::vector<std::string>& vHeaders, std::vector<std::string>& vBody);

} // namespace kvMIMEMessage
