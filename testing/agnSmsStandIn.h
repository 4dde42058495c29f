#pragma once

// A stand-in for the mail agent's SMS step, for the tests of the programs
// that queue messages until the mail agent itself is built: one pass over
// the SMS queue of a firm database, as the agent makes it.
//
// The firm-wide profile "SMSSender" (Registry: RegData 0, RegGuid
// "Profile") names the sender kind of the framework's registry
// (prmEngines::SMSSenders, found ignoring case); the profile of the kind's
// own name holds its settings. Without a known kind nothing is sent. The
// due rows of "viewSMSs" that are not sent yet go out in SmsID order: with
// the profile "SMSCurrentDate" on, those due today up to now, else those due
// up to now. A row the sender counts as sent gets SmsIsSent at once (each
// update commits on its own); a failed one stays queued for the next pass.
// The statements bind every value.

#include "framework/engines/prmEngines.h"

#include "base/db/kvcSQL.h"

#include <functional>
#include <string>
#include <vector>

namespace agntest {

struct TSmsPass {
    // The sender kind named by the profile; nullptr when none is known.
    TprmCustomSMSSender* Sender = nullptr;
    // The rows tried, in order.
    std::vector<Int64> Tried;
    // The rows the sender counted as sent, now marked.
    std::vector<Int64> Sent;
};

// One pass. vPrepare, when given, gets the sender after its settings were
// loaded and before the first row: the tests point its deployment settings
// (gateway address, TLS context) at their recorder there.
TSmsPass SendQueuedSMSs(TkvcSQLConnection& vConnection, const std::function<void(TprmCustomSMSSender&)>& vPrepare = {});

} // namespace agntest
