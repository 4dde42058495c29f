// Internet messages read apart and written: a table of the message forms
// senders write (plain text, alternatives, attachments named by RFC 2231 or
// encoded words, quoted-printable in other charsets, nested multiparts, no
// closing boundary), and the writer's multipart/mixed read back.
#include "base/net/kvMIMEMessage.h"

#include "base/net/kvBase64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ends each line with CRLF, the last one too, so one more CRLF after the joined headers makes the
// empty line that closes a header block.
std::string Joined(const std::vector<std::string>& vLines) {
    std::string text;
    for (const std::string& line : vLines)
        text += line + "\r\n";
    return text;
}

// Each part is flattened into one string of six fields and compared whole, so a failure shows the
// entire part. An absent field stays empty between its bars: "text/plain|||||body" has a type and
// a content and nothing else. Multipart containers get no entry, so the mixed case, an alternative
// nested beside two attachments, expects a flat list of four.
TEST(kvMIMEMessage, ReadsTheFormsSendersWrite) {
    // The length must be given: the ninth byte is NUL, and a plain C string would end there, after
    // eight bytes.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\x01", 10);
    const struct {
        const char* Name;
        std::string Message;
        std::string Subject;
        // "type|charset|disposition|file|cid|content" per part
        std::vector<std::string> Parts;
    } cases[] = {
        {"plain text", "From: A <a@example.org>\r\nSubject: Hello\r\n\r\nline 1\r\nline 2\r\n", "Hello",
         {"text/plain|||||line 1\r\nline 2\r\n"}},
        {"no content type, folded subject", "Subject: one\r\n two\r\n\r\nbody", "one two", {"text/plain|||||body"}},
        {"alternative, base64 UTF-8 subject",
         "Subject: =?UTF-8?B?2YXZiNi52K/ZgyDYutiv2KfZiw==?=\r\nMIME-Version: 1.0\r\nContent-Type: "
         "multipart/alternative; boundary=\"b1\"\r\n\r\npreamble\r\n--b1\r\nContent-Type: text/plain; "
         "charset=utf-8\r\n\r\nplain\r\n--b1\r\nContent-Type: text/html; charset=\"UTF-8\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nPHA+2YXYsdit2KjYpzwvcD4=\r\n--b1--\r\nepilogue\r\n",
         "موعدك غداً",
         {"text/plain|utf-8||||plain", "text/html|utf-8||||<p>مرحبا</p>"}},
        {"quoted-printable in windows-1256, Q words in two charsets",
         "Subject: =?windows-1256?Q?=C7=E1=DA=D1=D6?= =?iso-8859-1?q?caf=E9_x?=\r\nContent-Type: text/plain; "
         "charset=windows-1256\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n=C7=E1=DA=D1=D6 =3D soft=\r\n "
         "break\r\n",
         "العرضcafé x",
         {"text/plain|windows-1256||||العرض = soft break\r\n"}},
        {"mixed: alternative and two attachments",
         "Subject: quote\r\nContent-Type: multipart/mixed; boundary=outer\r\n\r\n--outer\r\nContent-Type: "
         "multipart/alternative; boundary=inner\r\n\r\n--inner\r\nContent-Type: text/plain\r\n\r\ntext\r\n--inner\r\n"
         "Content-Type: text/html\r\n\r\n<b>html</b>\r\n--inner--\r\n--outer\r\nContent-Type: application/pdf; "
         "name=\"ignored.pdf\"\r\nContent-Disposition: attachment;\r\n filename*=UTF-8''%D8%B9%D8%B1%D8%B6%20"
         "%D8%A7%D9%84%D8%B3%D8%B9%D8%B1.pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n--outer\r\n"
         "Content-Type: image/png; name=\"=?UTF-8?B?2LTYudin2LEucG5n?=\"\r\nContent-ID: <logo@x>\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
             kvBase64::Base64Encode(png) + "\r\n--outer--\r\n",
         "quote",
         {"text/plain|||||text", "text/html|||||<b>html</b>", "application/pdf||attachment|عرض السعر.pdf||%PDF-1.4\n",
          "image/png|||شعار.png|<logo@x>|" + png}},
        {"RFC 2231 sections, no closing boundary",
         "Content-Type: multipart/mixed; boundary=\"=_x\"\r\n\r\n--=_x\r\nContent-Type: text/plain\r\n\r\nhi\r\n--=_x\r\n"
         "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename*0=\"long \"; "
         "filename*1=\"name.bin\"\r\n\r\nraw\r\n",
         "",
         {"text/plain|||||hi", "application/octet-stream||attachment|long name.bin||raw\r\n"}},
        {"bytes that are not UTF-8: one U+FFFD for each bad sequence, an attachment's bytes kept",
         "Subject: =?UTF-8?B?" + kvBase64::Base64Encode("عرض \xFF") +
             "?= \xC7\xE1 raw\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/plain; "
             "charset=utf-8\r\n\r\nنص \xD8 مكسور\r\n--m\r\nContent-Type: text/html; charset=x-unknown\r\n\r\n"
             "<p>\xE1\x80</p>\r\n--m\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
             "filename*=''%D8%B9%FF.bin\r\nContent-ID: <\xFE@x>\r\n\r\n\xFF\xFE\r\n--m--\r\n",
         "عرض \uFFFD \uFFFD\uFFFD raw",
         {"text/plain|utf-8||||نص \uFFFD مكسور", "text/html|x-unknown||||<p>\uFFFD</p>",
          "application/octet-stream||attachment|ع\uFFFD.bin|<\uFFFD@x>|\xFF\xFE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TkvMIMEMessage message = kvMIMEMessage::Parse(c.Message);
        // Asked for in lower case although the messages write "Subject", so header names match in
        // any case. A message without one gives an empty text, as the RFC 2231 case expects.
        EXPECT_EQ(message.Header("subject"), c.Subject);
        ASSERT_EQ(message.Parts.size(), c.Parts.size());
        for (size_t i = 0; i < c.Parts.size(); ++i) {
            const TkvMIMEPart& p = message.Parts[i];
            // Charset is what the part declared, while a text part's content is already UTF-8: the
            // windows-1256 case expects both that name and readable Arabic, and decoding by
            // Charset again would garble it. The line break before a boundary belongs to the
            // boundary, so "plain" comes without one; the last part of the message with no closing
            // boundary keeps its "raw\r\n".
            EXPECT_EQ(p.ContentType + "|" + p.Charset + "|" + p.Disposition + "|" + p.FileName + "|" + p.ContentID +
                          "|" + p.Content,
                      c.Parts[i])
                << i;
        }
    }
    // Index 4 is the case with two attachments; a case put in before it shifts this. Its PNG part
    // has no disposition and still counts as an attachment, unlike the two text bodies, which have
    // no file name either.
    const TkvMIMEMessage mixed = kvMIMEMessage::Parse(cases[4].Message);
    EXPECT_FALSE(mixed.Parts[0].IsAttachment());
    EXPECT_FALSE(mixed.Parts[1].IsAttachment());
    EXPECT_TRUE(mixed.Parts[2].IsAttachment());
    EXPECT_TRUE(mixed.Parts[3].IsAttachment());
}

TEST(kvMIMEMessage, TheMixedMessageWrittenReadsBackWithItsInlinePart) {
    const std::string pdf = std::string("%PDF\0\xff", 6);
    std::vector<std::string> headers, body;
    // The second content ID carries a line break followed by "Bcc: x". The writer drops the CR,
    // the LF and the space, so it reads back as "<logo>Bcc:x" within one header line and no Bcc
    // header arises. The flag before it chooses the disposition: false gives attachment, true
    // inline.
    kvMIMEMessage::BuildMixed("<p>موعدك غداً</p><img src=\"cid:<logo>\">",
                              {{"عرض.pdf", pdf, false, ""}, {"<logo>.png", "PNG", true, "<logo>\r\nBcc: x"}}, headers,
                              body);
    ASSERT_EQ(headers.size(), 2u);
    const TkvMIMEMessage message = kvMIMEMessage::Parse(Joined(headers) + "\r\n" + Joined(body));
    ASSERT_EQ(message.Parts.size(), 3u);
    EXPECT_EQ(message.Parts[0].ContentType, "text/html");
    EXPECT_EQ(message.Parts[0].Content, "<p>موعدك غداً</p><img src=\"cid:<logo>\">");
    EXPECT_EQ(message.Parts[1].FileName, "عرض.pdf");
    EXPECT_EQ(message.Parts[1].Disposition, "attachment");
    EXPECT_EQ(message.Parts[1].Content, pdf);
    EXPECT_EQ(message.Parts[2].Disposition, "inline");
    EXPECT_EQ(message.Parts[2].ContentID, "<logo>Bcc:x") << "nothing that ends the header line";
    EXPECT_EQ(message.Parts[2].ContentType, "image/png");
    for (const std::string& line : body)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

TEST(kvMIMEMessage, Addresses) {
    EXPECT_EQ(kvMIMEMessage::Address("Riyadh Office", "r@example.org"), "\"Riyadh Office\" <r@example.org>");
    EXPECT_EQ(kvMIMEMessage::Address("", "r@example.org"), "<r@example.org>");
    // A name with letters outside ASCII is compared after decoding, so the test does not depend on
    // the exact encoded form. The CRLF after the address must not survive, as it would end the
    // header line.
    EXPECT_EQ(kvMIMEMessage::DecodeWords(kvMIMEMessage::Address("مكتب الرياض", "r@example.org\r\n")),
              "مكتب الرياض <r@example.org>");
    EXPECT_EQ(kvMIMEMessage::BareAddress("\"A\" <a@example.org>"), "a@example.org");
    EXPECT_EQ(kvMIMEMessage::BareAddress(" a@example.org "), "a@example.org");
    // With the two bytes of the Arabic letter this makes 202 bytes, more than one encoded word may
    // hold (75 characters in RFC 2047), and the text must still come back without a gap.
    const std::string longName(200, 'x');
    EXPECT_EQ(kvMIMEMessage::DecodeWords(kvMIMEMessage::EncodeWords("ع" + longName)), "ع" + longName);
    EXPECT_EQ(kvMIMEMessage::ToUtf8("نص", "x-unknown-charset"), "نص") << "an unknown charset keeps the bytes";
    EXPECT_EQ(kvMIMEMessage::ToUtf8("\xC7", "x-unknown-charset"), "\uFFFD") << "but only as valid UTF-8";
    EXPECT_EQ(kvMIMEMessage::ToUtf8("\xC7\xE1", "windows-1256"), "ال");
    // 0xE1 opens a three-byte sequence that breaks off after 0x80, and both bytes together give
    // one U+FFFD. In the subject tested above, 0xC7 and 0xE1 each start a sequence of their own
    // and give two.
    EXPECT_EQ(kvMIMEMessage::ToUtf8("\xE1\x80", "utf-8"), "\uFFFD");
}

} // namespace
