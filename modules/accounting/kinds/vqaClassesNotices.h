#pragma once

// Balance notices of the accounting agent (part of the unit vqaClasses):
// when a voucher or a payment is saved, the contacts whose accounts it
// touches are told by SMS or e-mail what was booked and what their balance
// now is. The texts come from the agenda's message templates
// ("HTMLTemplates"), whose placeholders between percent signs are replaced:
//
//   %ID%         the document id          %RefID%    the journal's JurRefID
//   %MunNumber%  the journal's number     %MunName%  its document kind's name
//   %Date%       today, day first         %AltDate%  today in the other calendar
//   %Account%    the account's name       %Number%   the phone (SMS only)
//   %Email%      the address (e-mail only)
//   %Value%      the account's movement in the voucher, debit - credit (its
//                absolute value in an SMS), in the money format
//   %Balance%    the account's whole balance, debit - credit, the same way
//
// Recipients are accounts marked as contacts ("AccIsContact") with "Phone"
// (SMS) or "Email" (e-mail) descriptor values, one message per value. The
// messages are handed to the agenda's queues: SMS rows in the caller's
// transaction, each e-mail in a level of its own. In an e-mail body every
// value is HTML-escaped. Nothing is sent, and nothing raised, without an open
// agenda agent or a template body. Session's thread only.

#include "modules/accounting/agent/vqaClasses.h"

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

namespace vqaClasses {

// One SMS to send.
struct TSMSData {
    Integer Account = 0;
    std::string Number;
    std::string Message;
};
using TSMSDataArray = std::vector<TSMSData>;

// The SMS texts for the contacts of voucher vVoucher from template
// vTemplate, by account and number; empty without an agenda agent, for
// template 0 or an empty body. vKind is not read.
TSMSDataArray MakeSMSs(TAccAgent& vAgent, Integer vKind, Int64 vID, Int64 vVoucher, Integer vTemplate);
// Each of MakeSMSs, in order, queued through the agenda (automatic, due at
// once, referring to kind vKind, document vID and the voucher).
void SendSMS(TAccAgent& vAgent, Integer vKind, Int64 vID, Int64 vVoucher, Integer vTemplate);
// One e-mail from account vEmailAccount per contact address of the voucher,
// the subject the template's name; nothing unless vKind, vID, vEmailAccount
// and vTemplate are all non-zero and the body is not empty.
void SendEmails(TAccAgent& vAgent, Integer vKind, Int64 vID, Int64 vVoucher, Integer vEmailAccount,
                Integer vTemplate);

} // namespace vqaClasses
