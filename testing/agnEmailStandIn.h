#pragma once

// The e-mail half of the mail agent, as the agenda's tests run it until the
// mail agent program is built: one pass over a firm database that sends, for
// every e-mail account in ElaID order, the account's queued outgoing e-mails
// (EmlDirection -1, not yet EmlIsSent, in EmlDocID order) through the SMTP
// client and records each sent one with an EmlStates row (state 4, True) of
// the acting user (the first administrator), from which the database marks
// it EmlIsSent. So a second pass sends nothing.
//
// The SMTP client logs in as the account's address with its SMTP password
// (deciphered from the account's row), on ElaSMTPServer and ElaSMTPPort (25
// when empty or not a number). Each message is MIME, multipart/mixed: From
// the account's name and address, To the stored address, the subject, one
// text/html UTF-8 part with the body, then one part per attachment of the
// e-mail (Attachments of AttRefMuniment the e-mail kind and AttRefID the
// e-mail), named AttName + AttExtension; an AttName beginning with "<" makes
// the part inline with that content id. An SMTP failure ends the sending of
// that account (logged); the other accounts still run. Without the e-mail
// kind nothing is sent.

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

class TkvcSQLConnection;

namespace agntest {

struct TEmailStandInPass {
    // The e-mails sent, by DocID, in the order they went.
    std::vector<Int64> Sent;
    // The lines the pass logged ("Sending <account>[<id>]", "<account><<address>> Send <n> messages", failures).
    std::vector<std::string> Log;
};

// One pass on the open connection to the firm database.
TEmailStandInPass SendQueuedEmails(TkvcSQLConnection& vConnection);

// The MIME text of one message as the pass sends it (the header lines the
// SMTP client adds after its own, then the body lines), for tests of the form.
struct TEmailStandInPart {
    std::string Name;    // AttName + AttExtension
    std::string Content; // the bytes
    bool Inline = false;
    std::string ContentID; // AttName of an inline part
};
void BuildMimeMessage(const std::string& vHtmlBody, const std::vector<TEmailStandInPart>& vParts,
                      std::vector<std::string>& vHeaders, std::vector<std::string>& vBody);
// "Name <address>" with the name as an RFC 2047 word when it is not plain ASCII.
std::string MimeAddress(const std::string& vName, const std::string& vAddress);
// The text as RFC 2047 words (UTF-8, Base64) when it is not plain ASCII.
std::string MimeWords(const std::string& vText);

} // namespace agntest
