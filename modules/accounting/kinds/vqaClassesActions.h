#pragma once

// The accounting agent's actions on accounting records (part of the unit
// vqaClasses): holding and releasing a voucher, linking payments and listing
// linked and journal payments, turning a contact or a draft account into an
// account, quick creation of accounts and sub-accounts, printing payments,
// opening the document of a voucher or payment, the information panels of an
// account or sub-account, and the vouchers view of a journal.
//
// Statements run with their values bound on the session's transaction of
// the agent (the quick creations and the contact import in a level of their
// own, rolled back on a failure); database errors propagate. Ids of
// vouchers, payments and journals are 64-bit. The information panels may be
// asked for from any thread: they only queue their events to the main
// thread. Everything else runs on the session's thread.

#include "modules/accounting/agent/vqaClasses.h"

#include "framework/objects/prmClassesEntities.h"

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

namespace vqaClasses {

// ---- holding and linking: both need the "Update" right of the record's
// document kind (an administrator holds all); without it the translation of
// "accounts->msgNoUpdateRight" is raised and nothing is written.

// Sets "VouIsHold" of voucher vID; nothing for 0 or a voucher that does not exist.
void HoldVoucher(TAccAgent& vAgent, Int64 vID, bool vHold);
// With two ids or more every payment of vIDs, the first included, gets the
// first id as its "PayLink"; with fewer nothing happens.
void LinkPayments(TAccAgent& vAgent, const std::vector<Int64>& vIDs);
// The payments whose "PayLink" is vLink, by id: Tag the payment's id (64-bit),
// Data its document kind. Runs for 0 too.
TDataKeyArray EnumPayLinks(TAccAgent& vAgent, Int64 vLink);
// The payments of journal vJournal, by id: Name the kind's name, Tag the
// payment's id, Data its kind; empty for 0.
TDataKeyArray EnumJurPayments(TAccAgent& vAgent, Int64 vJournal);

// ---- accounts of contacts and drafts (the database's procContactToAccount
// and procDraftToAccount)

// The agenda contact vContact becomes an account of the same id under
// vParent (kept as it is when already an account), in a level of its own;
// answers vContact.
Integer ImportContact(TAccAgent& vAgent, Integer vContact, Integer vParent);
// The draft account vID becomes an account of the same id; nothing for 0.
void MakeAccount(TAccAgent& vAgent, Integer vID);

// ---- quick creation: 0 and nothing written for an empty name

// A new account vName (code vCode) under vParent, in a level of its own:
// the parent's type, and its region, final account, dealer and department
// (each null when 0); with vGroup its id joins that account group's items.
// The new account's id.
Integer SpeedInsertAccount(TAccAgent& vAgent, const std::string& vName, const std::string& vCode, Integer vParent,
                           Integer vGroup, bool vIsContact);
Integer SpeedInsertAccount(TAccAgent& vAgent, const std::string& vName, Integer vParent, Integer vGroup,
                           bool vIsContact);
// A new sub-account in the table vTable (one of the registered sub-account
// tables, else EprmException "Cannot add a sub-account to \"<table>\": not a
// sub-account table" and nothing written) under the element vParent (its
// department), of account vAccount (null when 0). The new id.
Integer SpeedInsertSubAccount(TAccAgent& vAgent, const std::string& vName, const std::string& vCode, Integer vParent,
                              Integer vAccount, bool vIsContact, const std::string& vTable);
// The sub-account tables SpeedInsertSubAccount writes to: "SubAccounts",
// and those other modules register (identifiers only, else EprmException).
void RegisterSubAccountTable(const std::string& vTable);
bool IsSubAccountTable(const std::string& vTable);

// ---- printing and opening

// Runs the seed "repPayments" ("Viewer" "pmrPrintViewer", "PayIDs" "{id}",
// "Run" true, "MunGuid" and "SeedName" of the kind) for payment vID of
// payment kind vKind; nothing for 0, a kind that is not a payment kind, or
// with vOnlyAuto a kind whose AutoPrint is off.
void PrintPayment(TAccAgent& vAgent, Int64 vID, Integer vKind, bool vOnlyAuto);
// The same for the payments of an id array text ("{3,4}"), without a kind;
// nothing for "". Text that is not such a list raises EprmException.
void PrintPayment(TAccAgent& vAgent, const std::string& vIDs);
// Opens the document kind of payment / voucher vID with "ID" = vID; a record
// that does not exist shows the stop message "msgNotFound". Nothing for 0.
void RunPayment(TAccAgent& vAgent, Int64 vID);
void RunVoucher(TAccAgent& vAgent, Int64 vID);
// Queued to the main thread (never run inline): "evntShowInfo" (Name
// "Accounts", UID the id), then "evntShowImages" (Guid "Elements", RefID the id).
void ShowAccInfo(Integer vID);
// Queued the same way: "evntShowInfo" (Name "SubAccounts", UID the id), the
// key every other sender of the event uses.
void ShowSbaInfo(Integer vID);
// Runs the seed "ViewJurVoucher" (Journal, ID) when the journal is not 0 and
// the user holds the privilege "ViewJurVoucher"; nothing otherwise.
void ShowJurVouchers(TAccAgent& vAgent, Int64 vJournal, Int64 vVoucher);
// The same for the voucher of document vRefID of kind vKind.
void ShowJurVouchers(TAccAgent& vAgent, Int64 vJournal, Integer vKind, Int64 vRefID);

// The privilege ShowJurVouchers needs, and the seeds the actions run.
inline constexpr const char* sViewJurVoucher = "ViewJurVoucher";
inline constexpr const char* sRepPaymentsSeed = "repPayments";

} // namespace vqaClasses
