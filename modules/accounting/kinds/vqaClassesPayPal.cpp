/*
 * Turns a semicolon-separated activity export into payments of one kind, in two passes over the
 * same text held in memory. The first pass in Execute counts the rows, measures the header and
 * gathers transaction ids; between the passes the currencies, known e-mail addresses, ids already
 * stored and parent account are loaded into members. The second pass hands the data rows to
 * ImportRow, which filters them, fills a payment and asks LookupAccount for the payer. Both
 * helpers depend on those members, so Execute must have loaded them first. The accepted payments
 * go to WritePayments as one batch.
 */
#include "modules/accounting/kinds/vqaClassesPayPal.h"

#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeElements.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmmd5.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <memory>
#include <random>
#include <string_view>
#include <utility>

namespace {

// Changes ASCII letters alone: the bytes of a multi-byte UTF-8 character lie outside A to Z and
// pass through, so "É" and "é" remain different keys.
std::string ppLower(std::string vText) {
    for (char& c : vText)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return vText;
}

// The result points into the caller's text. For "  ab " the first kept position is 2 and the last
// is 3, so the length is 3 - 2 + 1 = 2. A cell of blanks alone returns early, because there is no
// position to subtract from.
std::string_view ppTrim(std::string_view vText) {
    const size_t first = vText.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return vText.substr(first, vText.find_last_not_of(" \t") - first + 1);
}

// Calls vRow with the cells of each row of the text as they are read: a
// leading byte-order mark skipped, rows ending at CR or LF, empty rows left
// out, cells split at ";" with no quoting. The cells are views of the text,
// valid during the call.
template <class TRow> void ppEachRow(std::string_view vText, TRow&& vRow) {
    if (vText.starts_with("\xEF\xBB\xBF")) vText.remove_prefix(3);
    std::vector<std::string_view> cells;
    size_t start = 0;
    // The position just past the text is still visited, which covers a last row without a line
    // end; start then becomes size + 1 and the loop stops. A CR LF pair yields an empty row
    // between its two characters, dropped by the test below.
    while (start <= vText.size()) {
        size_t end = start;
        while (end < vText.size() && vText[end] != '\r' && vText[end] != '\n')
            ++end;
        const std::string_view row = vText.substr(start, end - start);
        if (!row.empty()) {
            cells.clear();
            size_t cell = 0;
            for (size_t semi = row.find(';'); semi != std::string_view::npos; semi = row.find(';', cell)) {
                cells.push_back(row.substr(cell, semi - cell));
                cell = semi + 1;
            }
            // What follows the last ";" is a cell even when empty: "a;b;" gives three cells, and
            // the header's count depends on this.
            cells.push_back(row.substr(cell));
            vRow(std::as_const(cells));
        }
        start = end + 1;
    }
}

// A money cell; 0 for an empty cell or one that holds no number.
Currency ppMoney(std::string_view vText) {
    const std::string_view text = ppTrim(vText);
    if (text.empty()) return Currency();
    try {
        // Invariant settings keep the reading of separators independent of the machine's regional
        // settings.
        return rtl::StrToCurr(text, rtl::InvariantFormatSettings());
    } catch (const EConvertError&) {
        // An unreadable gross becomes 0 and so drops its row in ImportRow; an unreadable fee
        // counts as no fee.
        return Currency();
    }
}

TFormatSettings ppDateSettings(const char* vSeparator, const char* vFormat) {
    TFormatSettings settings = rtl::InvariantFormatSettings();
    settings.DateSeparator = vSeparator;
    settings.ShortDateFormat = vFormat;
    return settings;
}

// "yyyy-mm-dd[ hh:nn[:ss]]", else "dd/mm/yyyy"; any other text raises.
TDateTime ppDate(std::string_view vText) {
    static const TFormatSettings iso = ppDateSettings("-", "yyyy-mm-dd");
    static const TFormatSettings days = ppDateSettings("/", "dd/mm/yyyy");
    const std::string_view text = ppTrim(vText);
    // A dash at index 4 marks the year-first form. "2024-03-05" has exactly 10 characters and is
    // read as a date, "2024-03-05 14:30" is longer and is read with its time, and "05/03/2024" has
    // a digit at index 4 and goes to the day-first form.
    if (text.size() >= 10 && text[4] == '-')
        return text.size() > 10 ? rtl::StrToDateTime(text, iso) : rtl::StrToDate(text, iso);
    return rtl::StrToDate(text, days);
}

// A row shorter than the header gives empty text for its missing cells instead of reading past the
// vector.
std::string_view ppCell(const std::vector<std::string_view>& vCells, Integer vIndex) {
    return static_cast<size_t>(vIndex) < vCells.size() ? vCells[static_cast<size_t>(vIndex)] : std::string_view();
}

// A cell without its surrounding blanks, as text of its own.
std::string ppText(const std::vector<std::string_view>& vCells, Integer vIndex) {
    return std::string(ppTrim(ppCell(vCells, vIndex)));
}

// Zero-based cell positions, which must agree with the order in Columns: TransactionID is the
// thirteenth name there, hence 12.
enum TppColumn : Integer {
    ppDateCol = 0,
    ppNameCol = 3,
    ppTypeCol = 4,
    ppStatusCol = 5,
    ppCurrencyCol = 6,
    ppGrossCol = 7,
    ppFeeCol = 8,
    ppFromEmailCol = 10,
    ppTransactionIDCol = 12,
    ppInvoiceNumberCol = 16,
};

} // namespace

// Execute compares the header's number of cells with ColumnCount, not its texts with these names.
const char* const TPaypalPaymentsImporter::Columns[ColumnCount] = {
    "Date",    "Time",          "TimeZone",  "Name",    "Type",     "Status", "Currency",
    "Gross",   "Fee",           "Net",       "FromEmail", "ToEmail", "TransactionID", "Shipping",
    "SalesTax", "TxnID",        "InvoiceNumber", "ReceiptID", "Balance", "BalanceImpact"};

// The digest is taken here while the text is read in Execute, so the file must stay unchanged
// between the two for the group id to match what was imported. The kind and the transaction are
// held by reference and must outlive the importer.
TPaypalPaymentsImporter::TPaypalPaymentsImporter(TkvcSQLTransaction& vTR, TPaymentMuniment& vMuniment,
                                                 const std::string& vFile)
    : FFileName(vFile), FMD5(prmmd5::MD5File(vFile)), FMuniment(vMuniment), FTransaction(vTR) {}

std::vector<Int64> TPaypalPaymentsImporter::Execute() {
    std::vector<Int64> ids;
    // The file is read twice where it lies: first its header and its
    // transaction ids, then its rows one by one.
    const std::string text = pmpUtils::FileText(FFileName, true);
    // Counts the non-empty rows with the header among them: a header and two data rows give 3.
    size_t rows = 0;
    size_t header = 0;
    TprmDBArrayText docs;
    ppEachRow(text, [&](const std::vector<std::string_view>& vCells) {
        if (rows++ == 0) {
            header = vCells.size();
            return;
        }
        // A blank id or "0" counts as no id; such a row is not looked up and cannot be recognised
        // as a repeat.
        if (const std::string_view id = ppTrim(ppCell(vCells, ppTransactionIDCol)); !id.empty() && id != "0")
            docs.Text(id);
    });
    if (rows < 2) return ids;
    if (header != static_cast<size_t>(ColumnCount)) {
        prmClasses::LogErr("Cannot import \"%s\": its header has %d cells, not %d",
                           {FFileName, static_cast<Integer>(header), ColumnCount});
        return ids;
    }
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw EprmException("No accounting agent is open");

    std::unique_ptr<TkvcSQLCommand> command = FTransaction.CreateCommand(
        "select \"DscID\" from \"Descriptors\" where \"DscGuids\" && '{Accounts}' and \"DscSubTypeName\" = 'Email' "
        "order by \"DscID\" limit 1");
    // 0 stands for no descriptor found. It is settled before any row is imported because
    // LookupAccount needs it to attach an address to a new account.
    FEmailDsc = command->Execute(true) && !command->Done() ? kvFields::ReadAsInteger(command->Fields()->Items(0)) : 0;
    if (FEmailDsc == 0) {
        prmClasses::LogErr("msgInvalidEmailDescriptor");
        return ids;
    }
    // The members are filled afresh on each run, so nothing remembered from an earlier Execute
    // decides about this one's rows.
    FCurs = agent->GetCurrencies();
    FEmails.clear();
    FImported.clear();
    command = FTransaction.CreateCommand(
        "select \"DscdID\", \"DscdValue\" from \"viewDscData\" where \"DscdGuid\" = 'Elements' and \"DscdVersion\" = 0 "
        "and \"DscdDscSubTypeName\" = 'Email' and coalesce(\"DscdValue\", '') <> '' order by \"DscdID\", "
        "\"DscdDescriptor\", \"DscdNumber\"");
    // emplace leaves an existing key alone and the rows come by account id, so an address held by
    // accounts 12 and 40 leads to 12.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        FEmails.emplace(ppLower(kvFields::ReadAsString(command->Fields()->FieldByName("DscdValue"))),
                        kvFields::ReadAsInt64(command->Fields()->FieldByName("DscdID")));
    // The file's transaction ids already among the payments, in one look-up:
    // each id is sought in the payments' index of documents.
    command = FTransaction.CreateCommand(
        "select d from unnest(cast(?Docs as text[])) d where (select true from \"Payments\" p where p.\"PayDoc\" = d "
        "limit 1)");
    kvFields::WriteAsString(command->Param("Docs"), docs.Done());
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        FImported.insert(kvFields::ReadAsString(command->Fields()->Items(0)));
    command = FTransaction.CreateCommand(
        "select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'AccOptions' and \"RegData\" = 0 and "
        "\"RegName\" = 'AccParent' limit 1");
    // A missing, blank, non-numeric or out-of-range option leaves 0. stoi stops at the first
    // character that is no digit, so "15x" gives 15.
    FAccParent = 0;
    if (command->Execute(true) && !command->Done()) {
        const std::string value(ppTrim(kvFields::ReadAsString(command->Fields()->Items(0))));
        try {
            FAccParent = value.empty() ? 0 : std::stoi(value);
        } catch (const std::exception&) {
            FAccParent = 0;
        }
    }
    command.reset();

    // The payments are written together at the end of the file, each as
    // the payment writer writes one.
    prmDB::TRExecute(FTransaction, [&] {
        std::vector<TPaymentInfo> infos;
        // At least two rows are certain here, so taking off the header cannot wrap below zero.
        infos.reserve(rows - 1);
        bool first = true;
        ppEachRow(text, [&](const std::vector<std::string_view>& vCells) {
            if (std::exchange(first, false)) return; // the header
            TPaymentInfo info = TPaymentInfo::Create(FMuniment.ID());
            if (ImportRow(*agent, vCells, info)) infos.push_back(std::move(info));
        });
        // WritePayments answers 0 in the place of a payment it left out; those are dropped and the
        // others keep their order.
        for (const Int64 id : vqaClasses::WritePayments(*agent, infos))
            if (id != 0) ids.push_back(id);
    });
    return ids;
}

bool TPaypalPaymentsImporter::ImportRow(TAccAgent& vAgent, const std::vector<std::string_view>& vCells,
                                        TPaymentInfo& info) {
    // Read ahead of the skip tests below, so an unreadable date ends the import even on a row that
    // would have been left out.
    const TDateTime date = ppDate(ppCell(vCells, ppDateCol));
    const Currency gross = ppMoney(ppCell(vCells, ppGrossCol));
    const Currency fee = ppMoney(ppCell(vCells, ppFeeCol));
    const std::string status = ppText(vCells, ppStatusCol);
    const std::string type = ppText(vCells, ppTypeCol);
    const std::string transactionID = ppText(vCells, ppTransactionIDCol);
    const std::string invoice = ppText(vCells, ppInvoiceNumberCol);
    const std::string email = ppText(vCells, ppFromEmailCol);
    const std::string name = ppText(vCells, ppNameCol);
    const std::string currency = ppText(vCells, ppCurrencyCol);
    // Invoice "A7" with type "Payment" gives "[A7]: Payment"; without an invoice the type stands
    // alone.
    const std::string note = invoice.empty() ? type : rtl::Format("[%s]: %s", {invoice, type});

    const bool keyed = !transactionID.empty() && transactionID != "0";
    const bool imported = keyed && FImported.contains(transactionID);
    // Tested before the repeat check, so rows that carry no completed money are passed over
    // without a log line. It also guarantees a gross other than 0 for the division further down.
    if (gross == Currency() || ppLower(type).starts_with("reserve") || ppLower(status) != "completed") return false;
    if (imported) {
        prmClasses::LogErr("[%s] imported", {transactionID});
        return false;
    }
    const TCurInf* found = nullptr;
    // Entries without an id or a code are passed over, and codes are compared without regard to
    // case.
    for (const TCurInf& cur : FCurs)
        if (cur.ID != 0 && !cur.Code.empty() && ppLower(cur.Code) == ppLower(currency)) {
            found = &cur;
            break;
        }
    const Integer account = LookupAccount(vAgent, email, name);
    if (found == nullptr) {
        prmClasses::LogErr("[%s] currency is null", {transactionID});
        return false;
    }
    info.AccBenefit = account;
    info.AccMove = FMuniment.AccMove();
    info.AccDealer = FMuniment.AccDealer();
    info.Branch = FMuniment.Branch();
    info.Date = date;
    info.Cur = found->ID;
    info.Equ = found->Equ;
    // The amount is kept without its sign: a gross of -20.00 is stored as 20.00, and the kind's
    // direction decides between debit and credit.
    info.Value = gross < Currency() ? -gross : gross;
    // The fee as a percentage of the gross, without sign: a fee of -3.20 on 100.00 gives 3.2. A
    // fee of 0 gives 0, for which PayCommissionRate takes the kind's own rate.
    info.CommissionRate = std::fabs(fee.ToDouble() * 100 / gross.ToDouble());
    info.Doc = transactionID;
    info.Note = note;
    info.GroupGuid = FMD5;
    // A later row of the same transaction is taken as imported.
    if (keyed) FImported.insert(transactionID);
    return true;
}

// Finds the payer's account by address in any case, or makes one. An answer of 0 means that none
// could be made; the payment writer then refuses the payment by raising, which ends the import.
Integer TPaypalPaymentsImporter::LookupAccount(TAccAgent& vAgent, const std::string& vEmail, const std::string& vName) {
    const std::string wanted = ppLower(vEmail);
    if (const auto found = FEmails.find(wanted); found != FEmails.end()) return static_cast<Integer>(found->second);
    // A payer without a name is named by his address.
    const Integer account =
        vqaClasses::SpeedInsertAccount(vAgent, vName.empty() ? vEmail : vName, std::string(), FAccParent, 0, true);
    if (account == 0) return 0;
    // Stored under the same guid and version that Execute reads its addresses from, so a later
    // import finds this account by the address.
    TDscDataRec value;
    value.Guid = "Elements";
    value.Version = 0;
    value.ID = account;
    static std::mt19937 numbers{std::random_device{}()};
    // Both bounds are included, so the number has five digits.
    value.Number = std::uniform_int_distribution<Integer>(10000, 99999)(numbers);
    value.Descriptor = FEmailDsc;
    value.Value = vEmail;
    vAgent.Session()->InsertDscData(value);
    // Later rows of the same payer find the new account here instead of making a second one.
    FEmails.emplace(wanted, account);
    return account;
}
