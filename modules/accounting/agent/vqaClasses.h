#pragma once

// The accounting module's session agent and the unit's process-wide registries.
//
// TAccAgent is the agent every module that touches accounting reaches through
// vqaClasses::AccAgent(): while a session has it open it holds the base
// currency (the first currency whose rate is exactly 1), fills the framework's
// currency table (prmUtils::Currencies, indexed by currency id) and number
// formats, and knows the logged-in user's accounting defaults. The library
// registers no agent class of its own: the accounting screens plug-in
// registers its descendant (priority 20, after documents 10 and agenda 15),
// so without it AccAgent() stays nullptr.
//
// A user limited to departments sees only their accounts: on every
// connection of his (the session's own, each one made anew after a lost
// connection, and every further one the agent opens for him) a temporary
// view "Accounts" over the table of that name keeps the accounts of his
// departments, so every statement that names "Accounts" unqualified is
// limited without knowing it. The view is read-only.
//
// Statements run on the session's transaction with their values bound;
// database errors propagate to the caller (a failing DoOpen fails the
// log-in). Main thread only.

#include "core/session/vqeSessions.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAccBalanceItems;
class TManagedParams;
class TkvcSQLConnection;
class TkvcSQLTransaction;
class TSQLGather;
class TSQLName;

// A currency as documents and screens carry it: its id (CurID), name, code
// and rate to the base currency.
struct TCurrencyInfo {
    Integer ID = 0;
    std::string Name;
    std::string Code;
    double Equ = 0;
};

// The logged-in user's accounting defaults: his cash account and his
// currency; 0 when unset.
struct TvqaUserOptions {
    Integer AccCash = 0;
    Integer Curr = 0;

    // The user's options "User.AccCash" and "User.Currency" (Registry
    // section "UserOption"); a missing value or one that is not a number
    // reads as 0. Both 0 without a logged-in user.
    void Load(TvqeSession& vSession);
};

// The unit of an installment step; the ordinals are stored.
enum TvqaPeriod : int { cpDay, cpWeek, cpMonth, cpQuarter, cpYear };
const TTypeInfo* RttiEnumTypeInfo(TvqaPeriod);

// The smallest and largest of a set of values; Tag is the caller's.
template <typename T> struct TMinMax {
    T Min{};
    T Max{};
    Integer Tag = 0;
};

class TAccAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TAccAgent"; }

    static Integer Priority() { return 20; }
    // The base's, then the document-kind categories 0 "mkNone", 1 "mkOpen",
    // 2 "mkGeneral" and 3 "mkCash", then the steps the library's other units
    // added (vqaClasses::AddSeedsStep). Adds no seed. Once per process: a
    // second call raises "general->msgAlreadyExist" and registers nothing.
    static void InitSeeds(TSeedItems* vSeeds);

    // The base's; this agent becomes the open one; the options
    // "aoptDefaultFormat", "aoptMoneyFormat" and "aoptQuantityFormat" become
    // the framework's number formats; the currency table is loaded into
    // prmUtils::Currencies and its first entry rated exactly 1 (from id 0 up)
    // is the base currency (none: id 0, empty name, rate 0); the user's
    // defaults are read; for a user limited to departments the view
    // "Accounts" is made on the session's connection.
    void DoOpen(TvqeSession* vSession) override;
    // The base's, then AccAgent() answers nullptr; the view "Accounts" made
    // for the user goes from a connection that stays open.
    void DoClose(TvqeSession* vSession) override;
    // The base's, then the privilege "AccBalances" (no group, no title):
    // whether the user may see account balances.
    void DoEnumPrivileges(TCustomPrivileges* vItems) override;
    // The base's, then the rounders the library's units added
    // (vqaClasses::AddDataRounder), in that order.
    void DoEnumDataRounders(TvqeDataRounderClassList& vList) override;
    // The connection is a new one: the view "Accounts" is made again.
    void DoReconnect() override;

    // The base currency. While none is known (a firm whose currency was typed
    // in another session or screen after the log-in), the currencies are read
    // again first, so a voucher written now values its lines in it.
    const TCurrencyInfo& BaseCur() const;
    // The logged-in user's accounting defaults, read by DoOpen.
    TvqaUserOptions UserOptions;

    // --- currencies
    // vCurrencies emptied, then one entry per row of "Currencies" at the index
    // of its CurID: id, name, code, part name, part value (decimals), rate,
    // buy and sale rates. When an id does not fit, the table grows to that id
    // + 16 (new entries empty: id 0, rate 0); it never shrinks. A row whose
    // id is negative or above MaxCurrencyID is left out and logged.
    void InitCurrencies(TCurInfArray& vCurrencies);
    // prmUtils::Currencies loaded again and the base currency chosen from it
    // as DoOpen does: a currency saved or re-rated within the session counts
    // at once (else a new firm's first currency is no base until the next
    // log-in, and amounts in it convert to 0).
    void ReloadCurrencies();
    // A freshly loaded table (the caller's copy; prmUtils::Currencies is not touched).
    TCurInfArray GetCurrencies();
    // Names the base currency vName, or creates it when there is none
    // (CurName vName, CurCode and CurPartName empty, CurPartValue 2, CurEqu
    // 1; it becomes the base with rate 1). Nothing is written for an empty
    // name or the base's own name in any letter case. Writing needs the
    // right "CurrenciesCard.Update" (an administrator has it); without it
    // EprmException "accounts->msgNoCurrencyRight" is raised and nothing
    // written. The currency table is not reloaded. Answers the base
    // currency id (0 only when nothing was written and there is no base).
    Integer UpdateDefCur(const std::string& vName);

    // --- the user's accounts
    // For a user limited to departments, makes the temporary view
    // "Accounts" on the session's connection, unless it has one already.
    void InitAccounts();
    // The same on another connection of the session's database (one the
    // caller opened for this user's work), on a transaction of its own.
    void InitAccounts(TkvcSQLConnection& vConnection);
    // A further connection to the session's database, as the session's
    // server login, connected, with the user's view "Accounts" in place (the
    // caller's; freeing it ends the view). Raises when it cannot connect.
    std::unique_ptr<TkvcSQLConnection> CreateConnection();
    // vCount such connections, opened at once (the server starts a backend
    // for each, which takes about as long as the connect): the first on the
    // caller's thread, each other on a thread of its own. Raises the first
    // failure once every connect has ended, none of them kept.
    std::vector<std::unique_ptr<TkvcSQLConnection>> CreateConnections(size_t vCount);
    // The logged-in user's departments group; 0 for none or an administrator.
    Integer Departments() const;
    // The session's FilterDepartments: for a user limited to departments,
    // an inner join keeping the rows whose vField is one of them.
    void FilterDepartments(TSQLGather& vGather, const TSQLName& vField) const;

    // --- look-ups
    // Whether "Branches" holds more than one row.
    bool IsBranchesData();
    // Whether the account is a book; false for 0 or no row.
    bool LookupAccIsBook(Integer vAccount);
    // The first AylcFromDate and the last AylcToDate of the financial
    // periods ("AccyLocks") whose ids vIDs lists as integer array text
    // ("{3,4}"; every period for ""); 0 and 0 when none; Tag 0. Text that is
    // not such a list raises EprmException and runs nothing.
    TMinMax<TDateTime> LookupAccyDates(const std::string& vIDs);
    // Widens [vFrom, vTo] to those periods: vFrom becomes their first date
    // when it is 0 or later (a first date of 0 changes nothing), vTo their
    // last date when that is later. Nothing for an empty vIDs.
    void AccyUpdateFromTo(const std::string& vIDs, TDateTime& vFrom, TDateTime& vTo);

    // --- deletions, for the writer and for the modules that remove documents:
    // each one statement on the session's transaction (nothing is started
    // or committed here), nothing for a key of 0 or an empty list. Raises
    // when there is no session. A screen deleting a user's choice goes
    // through vqaClasses::DeleteVouchersOf, which checks the kinds' rights.
    void DeleteVouchers(const std::vector<Int64>& vIDs);
    void DeleteVouchers(Int64 vID);
    void DeleteVoucher(Integer vMuniment, Int64 vRefID);
    void DeleteJurVouchers(Int64 vJournal);
    void DeleteVouItems(Int64 vVouID);
    void DeleteJournal(Int64 vJournal);
    void DeleteAcopPayments(Int64 vID);

    // Does nothing: the accounting reports need no scriptor settings.
    void PrepareScriptor(TObject* /*vScriptor*/) {}

private:
    // The statement that makes the view for the departments group vGroup.
    static std::string AccountsViewSQL(Integer vGroup);
    // The session's transaction; raises without a session or transaction.
    TkvcSQLTransaction& SessionTransaction();
    // The base currency a new firm was made with, still under the name the
    // schema gave it, takes its name in the user's language.
    void NameSeededBaseCurrency();
    // The message the schema gives, in the user's language, when a voucher
    // that does not balance is refused at commit (kv.msg_unbalanced).
    void SetUnbalancedMessage();
    // Whether the view was made on the session's connection.
    bool FAccountsView = false;
    TCurrencyInfo FBaseCur;
};

// A balance alterer of the year closing: another module's balances added to
// those the closing carries forward.
class TAccBalanceAlter : public TprmObject {
public:
    std::string ClassName() const override { return "TAccBalanceAlter"; }
    void Alter(TkvcSQLTransaction& vTR, TAccBalanceItems& vBalances, TManagedParams& vParams) {
        DoAlter(vTR, vBalances, vParams);
    }

protected:
    virtual void DoAlter(TkvcSQLTransaction& /*vTR*/, TAccBalanceItems& /*vBalances*/, TManagedParams& /*vParams*/) {}
};

// The alterers, owned, in the order their classes were registered.
class TAccBalanceAlters {
public:
    using TMaker = std::function<std::unique_ptr<TAccBalanceAlter>()>;
    // One alterer made by vMaker joins the list; its position.
    Integer RegisterClass(const TMaker& vMaker);
    template <std::derived_from<TAccBalanceAlter> T> Integer RegisterClass() {
        return RegisterClass([] { return std::unique_ptr<TAccBalanceAlter>(rtl::New<T>()); });
    }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TAccBalanceAlter* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TAccBalanceAlter>> FItems;
};

// A voucher reference-data provider: a table whose rows name documents by
// id (IDFld) and document kind (MunFld) and give a text (TextFld) for each.
struct TVouRefData {
    std::string TableName;
    std::string IDFld;
    std::string MunFld;
    std::string TextFld;

    // The record, a copy of which joins the unit's provider list.
    static TVouRefData Create(const std::string& vTblName, const std::string& vIDFld, const std::string& vMunFld,
                              const std::string& vTextFld);
};
using TVouRefDataArr = std::vector<TVouRefData>;
using TVouRefDataProc = std::function<void(const TVouRefData& Data)>;

namespace vqaClasses {

// The open accounting agent; nullptr before log-in and after log-out.
TAccAgent* AccAgent();

// The highest currency id the currency table holds an entry for.
inline constexpr Integer MaxCurrencyID = 65535;

// The descriptor classes of the accounting tables.
inline constexpr const char* DscGuidAccounts = "Accounts";

// The privilege that shows account balances.
inline constexpr const char* sAccBalancesPrivilege = "AccBalances";
// The right UpdateDefCur needs: seed "CurrenciesCard", privilege "Update".
inline constexpr const char* sCurrenciesCardSeed = "CurrenciesCard";
// The names the schema gives the local currency it makes with a new firm, in
// each language of the client; the first log-in names it in its own.
inline constexpr const char* sSeededBaseCurrencyNames[] = {"العملة المحلية", "Local currency"};
inline constexpr const char* sUpdatePrivilege = "Update";

// The year closing's balance alterers, made on first use; freed with the library.
TAccBalanceAlters& AccBalanceAlters();

// The voucher reference-data providers, in registration order.
TVouRefDataArr& VouRefDatas();
// A copy of vData joins the list; its position.
Integer RegisterVouRefData(const TVouRefData& vData);
// vProc once per provider, in registration order.
void VouRefDataLoop(const TVouRefDataProc& vProc);

// What TAccAgent::InitSeeds runs after its own registrations, in the order
// added: the library's units that register classes when the application
// collects seeds (document kinds' archive managers, the voucher model ...)
// add theirs from their initialisation.
using TSeedsStep = std::function<void(TSeedItems* Seeds)>;
void AddSeedsStep(TSeedsStep vStep);
// The data rounders TAccAgent::DoEnumDataRounders adds, in the order added.
void AddDataRounder(TvqeDataRounderClass vClass);

// The integers of an integer array text ("{1,2,3}", blanks allowed, "{}" or
// "" for none); false, with vIDs untouched, for any other text.
[[nodiscard]] bool ParseIntArray(const std::string& vText, std::vector<Int64>& vIDs);

} // namespace vqaClasses

// The unit's topic headers.
#include "modules/accounting/agent/vqaClassesParsers.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
