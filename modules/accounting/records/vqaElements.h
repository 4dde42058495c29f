#pragma once

// Records of the accounting tables (unit vqaElements): one plain struct per
// table, T<Table>Rec with its pointer type P<Table>Rec, one field per column
// in column order, made from the column tables of vqaConsts.h, where each
// record's fields are listed with their columns and types. They stand on the
// core records' base TvqeRecord (core/session/vqeElements.h), so every record
// is made the same ways and reads each type as the core records do:
//
//   TVouchersRec a = TVouchersRec::Create(transaction, 42); // select by "VouID"; empty for 0 (no query) or no row
//   TVouchersRec b = TVouchersRec::Create(command);         // the columns present in the command's current row
//   TVouchersRec c = TVouchersRec::Create(params);          // LoadData: the bag's values by column name
//   TVouchersRec d = TVouchersRec::Create(json);            // the object's members by column name
//   TVouchersRec e = TVouchersRec::Create();                // empty; rec.Clear() empties a record
//
// UID() (the key as decimal text, "0" for an empty record) and the select by
// key exist for the records whose IsKeyed is true (their first field is a
// 32-bit or 64-bit key); on the others both raise. TCurExchangesRec is keyed
// by its text field UID and selects by it (Create(transaction, uid)).
//
// What a source lacks reads as the field's empty value: 0, empty text, false,
// date 0; every load leaves _Hit, _Tag and _Data 0 and nil, and a record never
// frees what _Data points at. Doubles read from JSON keep four decimals
// (1.23456 gives 1.2346); from a row or a bag they keep all their digits.
// Date-times in JSON and bags: a whole number is Unix seconds, another number
// a day number, a text an ISO date.
//
// The select by key reads the table by its own name, so in the session of a
// user restricted to departments "Accounts" is the session's view of it.

#include "modules/accounting/records/vqaConsts.h"

#include "core/session/vqeElements.h"

#include <string>

namespace vqaElements {

// The field types the column tables name.
namespace types {
using Integer = ::Integer;
using Int64 = ::Int64;
using Currency = ::Currency;
using Double = double;
using DateTime = TDateTime;
using Text = std::string;
using Boolean = bool;
} // namespace types

// The row of "CurExchanges" whose "CexgUID" is vUID (bound as a parameter, so
// any text, quotes and all, is the whole key), executed with its first row
// loaded; nullptr when no row matches. Database errors propagate.
std::unique_ptr<TkvcSQLCommand> OpenExchangeRow(TkvcSQLTransaction& vTR, const std::string& vUID);

// The stored form of an account user's token: "sha256:" and the lower-case
// hex SHA-256 of the token's UTF-8 bytes, the form the accounting schema
// keeps; empty for an empty token.
std::string HashAccUserToken(const std::string& vToken);
// Whether vText is in the stored form of a password: the core users' salted
// PBKDF2 hash (vqeSessions::HashPassword), the only form the accounting
// schema stores.
bool IsStoredPassword(const std::string& vText);
// Whether vText is in the stored form of a token (HashAccUserToken).
bool IsStoredToken(const std::string& vText);

} // namespace vqaElements

#define VQA_RECORD_FIELD(Column, Field, Type) vqaElements::types::Type Field{};

// The record T<Table>Rec of the table and its pointer type P<Table>Rec, from
// the column table VQA_<TABLE>_COLUMNS.
#define VQA_RECORD(Name, NAME)                                                                                         \
    struct T##Name##Rec : TvqeRecord<T##Name##Rec> {                                                                   \
        static constexpr bool IsKeyed = VQA_##NAME##_KEYED;                                                            \
        VQA_##NAME##_COLUMNS(VQA_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();          \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

// --- master tables ------------------------------------------------------------------------------

VQA_RECORD(Currencies, CURRENCIES);
VQA_RECORD(CurHistory, CURHISTORY);
VQA_RECORD(Memberships, MEMBERSHIPS);
VQA_RECORD(Regions, REGIONS);
VQA_RECORD(Accounts, ACCOUNTS);
VQA_RECORD(DraftAccounts, DRAFTACCOUNTS);
VQA_RECORD(SubAccounts, SUBACCOUNTS);
VQA_RECORD(AccTotals, ACCTOTALS);
VQA_RECORD(AccProcs, ACCPROCS);
VQA_RECORD(Branches, BRANCHES);
VQA_RECORD(Batches, BATCHES);

// --- vouchers, installments, settlements, payments and exchanges --------------------------------

VQA_RECORD(Vouchers, VOUCHERS);
VQA_RECORD(VouHolds, VOUHOLDS);
VQA_RECORD(VouInfo, VOUINFO);
VQA_RECORD(VouItems, VOUITEMS);
VQA_RECORD(Installments, INSTALLMENTS);
VQA_RECORD(InstItems, INSTITEMS);
VQA_RECORD(AccPays, ACCPAYS);
VQA_RECORD(AccpItems, ACCPITEMS);
VQA_RECORD(Payments, PAYMENTS);

// A currency exchange, keyed by its text field UID ("CexgUID"); it has no
// UID() operation (the field hides it), and its select by key takes the text.
struct TCurExchangesRec : TvqeRecord<TCurExchangesRec> {
    static constexpr bool IsKeyed = false;
    VQA_CUREXCHANGES_COLUMNS(VQA_RECORD_FIELD)

    using TvqeRecord<TCurExchangesRec>::Create;
    // The exchange of that key, read on the caller's transaction: empty for an
    // empty key, which sends no statement, and when there is no row.
    static TCurExchangesRec Create(TkvcSQLTransaction& vTR, const std::string& vUID);

    static const vqeElements::TRecordTable<TCurExchangesRec>& Table();
};
using PCurExchangesRec = TCurExchangesRec*;

// --- operations, reconcilements, points, cycles, bundles and account users ----------------------

VQA_RECORD(AccSheets, ACCSHEETS);
VQA_RECORD(AccOperations, ACCOPERATIONS);
VQA_RECORD(AcopItems, ACOPITEMS);
VQA_RECORD(AcopVouchers, ACOPVOUCHERS);
VQA_RECORD(ApvuItems, APVUITEMS);
VQA_RECORD(AcopPayments, ACOPPAYMENTS);
VQA_RECORD(AccReconcilement, ACCRECONCILEMENT);
VQA_RECORD(AcrcItems, ACRCITEMS);
VQA_RECORD(PointData, POINTDATA);
VQA_RECORD(AccMemberships, ACCMEMBERSHIPS);
VQA_RECORD(AccCycles, ACCCYCLES);
VQA_RECORD(AccyLocks, ACCYLOCKS);
VQA_RECORD(MunPays, MUNPAYS);

// A user attached to an account. Password and Token hold only the stored
// forms: the salted PBKDF2 hash of the password (as the core's users keep
// theirs) and the SHA-256 of the token. A row is read as stored; a JSON object or a bag, the
// forms and requests a record comes from, may carry the secrets in the clear,
// and their loaders keep only the stored forms of them. Nothing here logs or
// shows either.
struct TAccUsersRec : TvqeRecord<TAccUsersRec> {
    static constexpr bool IsKeyed = false;
    VQA_ACCUSERS_COLUMNS(VQA_RECORD_FIELD)

    using TvqeRecord<TAccUsersRec>::Create;
    // As the base's, keeping only the stored forms of the secrets
    // (Create(params) loads through this LoadData).
    static TAccUsersRec Create(const TJSONValue* Json);
    void LoadData(TManagedParams& Params);

    // Password := the salted hash of vPassword (empty for an empty one).
    void SetPassword(const std::string& vPassword);
    // Whether vPassword matches the stored hash (false for none or a malformed one).
    [[nodiscard]] bool CheckPassword(const std::string& vPassword) const;
    // Token := the hash of vToken (empty for an empty one).
    void SetToken(const std::string& vToken);
    // Whether vToken hashes to the stored one, compared in constant time.
    [[nodiscard]] bool CheckToken(const std::string& vToken) const;

    static const vqeElements::TRecordTable<TAccUsersRec>& Table();

private:
    // A password or token not in its stored form becomes it.
    void KeepStoredSecrets();
};
using PAccUsersRec = TAccUsersRec*;

#undef VQA_RECORD
#undef VQA_RECORD_FIELD
