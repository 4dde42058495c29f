/*
 * Binds the accounting records to their SQL tables and column lists, and adds the special handling
 * two of them need. Exchange rows are selected by a text key through a helper that hands back an
 * open command, from which the record is then filled. Account user records loaded from JSON or a
 * parameter bag pass through one step that hashes any password or token not yet in stored form;
 * the format checks decide which values that step leaves alone. The macros at the end generate the
 * Table() functions that supply names and member pointers.
 */
#include "modules/accounting/records/vqaElements.h"

#include "core/session/vqeSessions.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlStrings.h"

namespace vqaElements {

namespace {

constexpr std::string_view sAccUserTokenPrefix = "sha256:";

} // namespace

// The first column of the table serves as the key, both in the select and as the parameter's name,
// so the column list must keep it first. The command is returned open because the caller still has
// to read its current row.
std::unique_ptr<TkvcSQLCommand> OpenExchangeRow(TkvcSQLTransaction& vTR, const std::string& vUID) {
    const auto& table = TCurExchangesRec::Table();
    // Built on the first call and reused afterwards.
    static const std::vector<TSQLName> fields = [&] {
        std::vector<TSQLName> names;
        for (const auto& column : table.Columns)
            names.emplace_back(column.Name);
        return names;
    }();
    const TSQLText sql = prmSQL::ForSelect(TSQLName(table.TableName), fields, {fields.front()});
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(sql.str());
    kvFields::WriteAsString(command->Param(table.Columns.front().Name), vUID);
    if (!command->Execute(true) || command->Done()) return nullptr;
    return command;
}

std::string HashAccUserToken(const std::string& vToken) {
    if (vToken.empty()) return {};
    // Lower-casing matters: IsStoredToken rejects A-F, so an upper-case digest would be taken for
    // a clear token and hashed again on the next load.
    return std::string(sAccUserTokenPrefix) + rtl::LowerCase(kvUtils::BytesToHex(kvOpenSSL::HashSHA256(vToken)));
}

bool IsStoredPassword(const std::string& vText) {
    // Checks the shape alone: "pbkdf2$a$b$c" splits into 4 parts and passes, "pbkdf2$a" gives 2
    // and fails.
    return vText.starts_with("pbkdf2$") && kvUtils::SplitAt(vText, '$').size() == 4;
}

bool IsStoredToken(const std::string& vText) {
    // The prefix has 7 characters, so a stored token is exactly 71 long.
    if (vText.size() != sAccUserTokenPrefix.size() + 64 || !vText.starts_with(sAccUserTokenPrefix)) return false;
    for (size_t i = sAccUserTokenPrefix.size(); i < vText.size(); ++i)
        if (!((vText[i] >= '0' && vText[i] <= '9') || (vText[i] >= 'a' && vText[i] <= 'f'))) return false;
    return true;
}

} // namespace vqaElements

// --- the records of their own ------------------------------------------------------------------

TCurExchangesRec TCurExchangesRec::Create(TkvcSQLTransaction& vTR, const std::string& vUID) {
    if (vUID.empty()) return TCurExchangesRec();
    const std::unique_ptr<TkvcSQLCommand> command = vqaElements::OpenExchangeRow(vTR, vUID);
    return command ? Create(*command) : TCurExchangesRec();
}

TAccUsersRec TAccUsersRec::Create(const TJSONValue* Json) {
    // The base is named explicitly; an unqualified Create(Json) would call this function again
    // without end.
    TAccUsersRec rec = TvqeRecord<TAccUsersRec>::Create(Json);
    rec.KeepStoredSecrets();
    return rec;
}

void TAccUsersRec::LoadData(TManagedParams& Params) {
    TvqeRecord<TAccUsersRec>::LoadData(Params);
    KeepStoredSecrets();
}

void TAccUsersRec::SetPassword(const std::string& vPassword) {
    Password = vqeSessions::HashPassword(vPassword);
}

bool TAccUsersRec::CheckPassword(const std::string& vPassword) const {
    return vqeSessions::CheckPassword(vPassword, Password);
}

void TAccUsersRec::SetToken(const std::string& vToken) {
    Token = vqaElements::HashAccUserToken(vToken);
}

bool TAccUsersRec::CheckToken(const std::string& vToken) const {
    // Besides refusing empty input, this guarantees that Token is as long as the computed hash,
    // which keeps Token[i] below in range.
    if (vToken.empty() || !vqaElements::IsStoredToken(Token)) return false;
    const std::string hash = vqaElements::HashAccUserToken(vToken);
    unsigned char difference = 0;
    // Differences accumulate with no early exit, so the time taken doesn't reveal where a mismatch
    // lies; 'a' against 'c' leaves 2, and later equal characters can't clear it.
    for (size_t i = 0; i < hash.size(); ++i)
        difference |= static_cast<unsigned char>(hash[i] ^ Token[i]);
    return difference == 0;
}

// Repeating this is harmless for a token, since a hashed one passes IsStoredToken and is left as
// it is.
void TAccUsersRec::KeepStoredSecrets() {
    if (!Password.empty() && !vqaElements::IsStoredPassword(Password)) SetPassword(Password);
    if (!Token.empty() && !vqaElements::IsStoredToken(Token)) SetToken(Token);
}

// --- the column tables -------------------------------------------------------------------------

#define VQA_TABLE_COLUMN(Column, Field, Type) {#Column, &R::Field},

// VQA_TABLE(Regions, REGIONS) defines TRegionsRec::Table() from VQA_REGIONS_KEYED and
// VQA_REGIONS_COLUMNS, with "Regions" as the SQL name. The alias R lets the column macro form
// &R::Field for whichever record is being expanded.
#define VQA_TABLE(Name, NAME)                                                                                          \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{                                                               \
            #Name, VQA_##NAME##_KEYED, {VQA_##NAME##_COLUMNS(VQA_TABLE_COLUMN)}};                                      \
        return table;                                                                                                  \
    }

// A record declared in the header needs its line here, or uses of its Table() won't link.
VQA_TABLE(Currencies, CURRENCIES)
VQA_TABLE(CurHistory, CURHISTORY)
VQA_TABLE(Memberships, MEMBERSHIPS)
VQA_TABLE(Regions, REGIONS)
VQA_TABLE(Accounts, ACCOUNTS)
VQA_TABLE(DraftAccounts, DRAFTACCOUNTS)
VQA_TABLE(SubAccounts, SUBACCOUNTS)
VQA_TABLE(AccTotals, ACCTOTALS)
VQA_TABLE(AccProcs, ACCPROCS)
VQA_TABLE(Branches, BRANCHES)
VQA_TABLE(Batches, BATCHES)

VQA_TABLE(Vouchers, VOUCHERS)
VQA_TABLE(VouHolds, VOUHOLDS)
VQA_TABLE(VouInfo, VOUINFO)
VQA_TABLE(VouItems, VOUITEMS)
VQA_TABLE(Installments, INSTALLMENTS)
VQA_TABLE(InstItems, INSTITEMS)
VQA_TABLE(AccPays, ACCPAYS)
VQA_TABLE(AccpItems, ACCPITEMS)
VQA_TABLE(Payments, PAYMENTS)
VQA_TABLE(CurExchanges, CUREXCHANGES)

VQA_TABLE(AccSheets, ACCSHEETS)
VQA_TABLE(AccOperations, ACCOPERATIONS)
VQA_TABLE(AcopItems, ACOPITEMS)
VQA_TABLE(AcopVouchers, ACOPVOUCHERS)
VQA_TABLE(ApvuItems, APVUITEMS)
VQA_TABLE(AcopPayments, ACOPPAYMENTS)
VQA_TABLE(AccReconcilement, ACCRECONCILEMENT)
VQA_TABLE(AcrcItems, ACRCITEMS)
VQA_TABLE(PointData, POINTDATA)
VQA_TABLE(AccMemberships, ACCMEMBERSHIPS)
VQA_TABLE(AccCycles, ACCCYCLES)
VQA_TABLE(AccyLocks, ACCYLOCKS)
VQA_TABLE(MunPays, MUNPAYS)
VQA_TABLE(AccUsers, ACCUSERS)

#undef VQA_TABLE
#undef VQA_TABLE_COLUMN
