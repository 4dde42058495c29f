#pragma once

// The import of a payment service's activity export as payments of a kind
// (part of the unit vqaClasses; include it itself).
//
// The export is UTF-8 text (a byte-order mark skipped), rows ending at CR or
// LF, cells split at ";" with no quoting, read where they lie (the file's
// text is not copied into cells), by position under a header
// row of exactly 20 cells (another header is refused with one log line, so
// a file of another shape is never read by position). Completed money rows
// become payments through the payment writer, all of the file's together
// once it has been read (a few statements whatever its size), their payer
// accounts found by e-mail address or made on the way; a transaction already
// imported (its id in a payment's document text, looked up for the whole file
// at once, or an earlier row of the file) is skipped, so a file may be
// imported again.
// Every payment of one import carries the MD5 of the file as its group id.
// The whole import is one level of the caller's transaction: any error rolls
// back every payment of the file. Session's thread only.

#include "modules/accounting/agent/vqaClasses.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TPaymentMuniment;
class TkvcSQLTransaction;
struct TPaymentInfo;

class TPaypalPaymentsImporter {
public:
    // The column names, in the order of the file's cells.
    static constexpr Integer ColumnCount = 20;
    static const char* const Columns[ColumnCount];

    // Stores the three and computes the group digest: the MD5 of the file
    // (32 lower-case hexadecimal digits).
    TPaypalPaymentsImporter(TkvcSQLTransaction& vTR, TPaymentMuniment& vMuniment, const std::string& vFile);

    const std::string& FileName() const { return FFileName; }
    const std::string& MD5() const { return FMD5; }
    TPaymentMuniment& Muniment() const { return FMuniment; }
    TkvcSQLTransaction& Transaction() const { return FTransaction; }

    // Imports the file on the open accounting agent; the ids of the payments
    // written, in file order. A file of a header alone, a header of another
    // shape or no e-mail descriptor of accounts give an empty list.
    std::vector<Int64> Execute();

private:
    // The payment of a row in vInfo; false for a row that makes none.
    bool ImportRow(TAccAgent& vAgent, const std::vector<std::string_view>& vCells, TPaymentInfo& vInfo);
    Integer LookupAccount(TAccAgent& vAgent, const std::string& vEmail, const std::string& vName);

    std::string FFileName;
    std::string FMD5;
    TPaymentMuniment& FMuniment;
    TkvcSQLTransaction& FTransaction;
    TCurInfArray FCurs;
    Integer FEmailDsc = 0;
    std::unordered_map<std::string, Int64> FEmails; // account by address in lower case, the first of each
    std::unordered_set<std::string> FImported;      // the transaction ids imported, before or by this file
    Integer FAccParent = 0;
};
