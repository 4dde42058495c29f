// The accounting agent, the unit's registries and what the library registers
// when it loads.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlUnicode.h"

#include <charconv>
#include <exception>
#include <future>
#include <utility>

// Keeps the accounting agent's working state in step with its session and holds the registries
// other units add to. DoOpen publishes the agent, loads the number formats, currencies and user
// defaults, and for a user bound to a department group hides the table "Accounts" behind a
// temporary view of the same name; DoClose takes the view away again. The currency methods share
// prmUtils::Currencies and FBaseCur, where an id of 0 means that no base currency is known. The
// delete methods work in the session's own transaction, while most look-ups run in one of their
// own through TRExecute.
const TTypeInfo* RttiEnumTypeInfo(TvqaPeriod) {
    // Built on the first call and kept, so the returned pointer stays valid. The parameter has no
    // name because only its type matters, for choosing the overload.
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TvqaPeriod", {"cpDay", "cpWeek", "cpMonth", "cpQuarter", "cpYear"});
    return &info;
}

namespace {

// The open accounting agent.
TAccAgent*& OpenAccAgent() {
    // Not an owner: DoOpen sets the pointer and DoClose clears it.
    static TAccAgent* agent = nullptr;
    return agent;
}

// This list and the next are function-local statics, so a unit that registers during its own
// static initialisation finds them already built.
std::vector<vqaClasses::TSeedsStep>& AccSeedsSteps() {
    static std::vector<vqaClasses::TSeedsStep> steps;
    return steps;
}

std::vector<TvqeDataRounderClass>& AccDataRounders() {
    static std::vector<TvqeDataRounderClass> rounders;
    return rounders;
}

// Whether the connection of vCommand holds a temporary relation "Accounts".
bool HasTempAccounts(TkvcSQLCommand& vCommand) {
    // pg_my_temp_schema() is this connection's own temporary schema, so neither the permanent
    // table nor another connection's view is counted.
    vCommand.SetSQLText("select count(*) from pg_class where relname = 'Accounts' "
                        "and relnamespace = pg_my_temp_schema()");
    return vCommand.Execute(true) && !vCommand.Done() && kvFields::ReadAsInt64(vCommand.Fields()->Items(0)) != 0;
}

// The view on the connection of vCommand unless it has one; whether it was made.
bool MakeTempAccounts(TkvcSQLCommand& vCommand, const std::string& vSQL) {
    // Creating the view a second time would fail on the existing name. The false returned here
    // also tells the caller that the view is not its own to drop.
    if (HasTempAccounts(vCommand)) return false;
    vCommand.SetSQLText(vSQL);
    (void)vCommand.Execute(false);
    return true;
}

// The integer array text of the ids, for a bound array parameter.
std::string AccIntArrayText(const std::vector<Int64>& vIDs) {
    // The ids 3 and 7 give "{3,7}"; no ids give "{}", which PostgreSQL reads as an empty array.
    std::string text = "{";
    for (size_t i = 0; i < vIDs.size(); ++i) {
        if (i != 0) text += ',';
        text += std::to_string(vIDs[i]);
    }
    return text + "}";
}

} // namespace

// --- the user's defaults ------------------------------------------------------------------------

void TvqaUserOptions::Load(TvqeSession& vSession) {
    // Cleared first, so nothing of an earlier user remains when the new one has no such option or
    // there is no user.
    AccCash = 0;
    Curr = 0;
    if (vSession.UserID() == 0) return;
    for (const auto& [name, value] : vSession.EnumOptions(vSession.UserID(), {"User.AccCash", "User.Currency"})) {
        Integer number = 0;
        // Text that is no number counts as unset, the same as a missing option.
        if (!vqeSessions::TextAsInteger(value, number)) number = 0;
        if (name == "User.AccCash")
            AccCash = number;
        else if (name == "User.Currency")
            Curr = number;
    }
}

// --- the agent ----------------------------------------------------------------------------------

void TAccAgent::InitSeeds(TSeedItems* vSeeds) {
    TvqeAgent::InitSeeds(vSeeds);
    vqClasses::RegisterMunKind(0, "mkNone");
    vqClasses::RegisterMunKind(1, "mkOpen");
    vqClasses::RegisterMunKind(2, "mkGeneral");
    vqClasses::RegisterMunKind(3, "mkCash");
    // The steps run in the order they were added. One added after this loop is not called for
    // these seeds, and a step must not add another while the loop walks the vector.
    for (const vqaClasses::TSeedsStep& step : AccSeedsSteps())
        step(vSeeds);
}

void TAccAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    OpenAccAgent() = this;
    TprmOptionManager* options = prmEngines::OptionManager();
    prmUtils::DefaultFormat = options->GetOption("aoptDefaultFormat")->AsString();
    prmUtils::MoneyFormat = options->GetOption("aoptMoneyFormat")->AsString();
    prmUtils::QuantityFormat = options->GetOption("aoptQuantityFormat")->AsString();
    // The order matters from here: the base currency must be known before NameSeededBaseCurrency
    // can judge its name.
    ReloadCurrencies();
    NameSeededBaseCurrency();
    SetUnbalancedMessage();
    if (vSession != nullptr) UserOptions.Load(*vSession);
    InitAccounts();
}

void TAccAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    // Clears the pointer only if it is still this agent's, so closing an older agent does not hide
    // one opened after it.
    if (OpenAccAgent() == this) OpenAccAgent() = nullptr;
    // The flag is set only where this agent made the view, so a view it merely found on the
    // connection is left alone.
    if (!FAccountsView) return;
    FAccountsView = false;
    // A connection that outlives the log-in must not carry this user's view
    // to whoever uses it next.
    TkvcSQLConnection* connection = vSession != nullptr ? vSession->GetDB() : nullptr;
    if (connection == nullptr || !connection->Connected()) return;
    vSession->TRExecute([](TkvcSQLCommand& Command) {
        Command.SetSQLText("drop view if exists pg_temp.\"Accounts\"");
        (void)Command.Execute(false);
    });
}

void TAccAgent::DoEnumPrivileges(TCustomPrivileges* vItems) {
    TvqeAgent::DoEnumPrivileges(vItems);
    TPrivilege::Create(vItems, vqaClasses::sAccBalancesPrivilege);
}

void TAccAgent::DoEnumDataRounders(TvqeDataRounderClassList& vList) {
    TvqeAgent::DoEnumDataRounders(vList);
    for (const TvqeDataRounderClass& rounder : AccDataRounders())
        vList.Add(rounder);
}

void TAccAgent::DoReconnect() {
    TvqeAgent::DoReconnect();
    // The connection was made anew: its temporary objects are gone.
    FAccountsView = false;
    // Runs after the flag is cleared, so that the flag then tells whether the view was made on the
    // new connection.
    InitAccounts();
}

// --- currencies -----------------------------------------------------------------------------------

void TAccAgent::InitCurrencies(TCurInfArray& vCurrencies) {
    // Emptied before the session test: without a session the caller gets an empty list, not the
    // old one.
    vCurrencies.clear();
    TvqeSession* session = Session();
    if (session == nullptr || session->GetDB() == nullptr) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select * from \"Currencies\" order by \"CurID\"");
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            const TkvcFields* fields = Command.Fields();
            const Int64 id = kvFields::ReadAsInt64(fields->FieldByName("CurID"));
            // The id becomes an index into the array, so a negative one cannot be stored and a
            // huge one would blow up the array. Such a row is logged and skipped, and the rest
            // still load.
            if (id < 0 || id > vqaClasses::MaxCurrencyID) {
                prmClasses::LogErr(
                    rtl::Format("Currency %d left out: its id is outside 0 to %d", {id, vqaClasses::MaxCurrencyID}));
                continue;
            }
            const size_t n = static_cast<size_t>(id);
            // Grows with room to spare: id 3 on an empty array makes 19 entries, so ids up to 18
            // fit without another resize. Ids that no row uses keep a default entry, so a reader
            // must expect gaps.
            if (n >= vCurrencies.size()) vCurrencies.resize(n + 16);
            TCurInf& entry = vCurrencies[n];
            entry.ID = static_cast<Integer>(id);
            entry.Name = kvFields::ReadAsString(fields->FieldByName("CurName"));
            entry.Code = kvFields::ReadAsString(fields->FieldByName("CurCode"));
            entry.Part = kvFields::ReadAsString(fields->FieldByName("CurPartName"));
            entry.Len = kvFields::ReadAsInteger(fields->FieldByName("CurPartValue"));
            entry.Equ = kvFields::ReadAsDouble(fields->FieldByName("CurEqu"));
            entry.Buy = kvFields::ReadAsDouble(fields->FieldByName("CurBuy"));
            entry.Sale = kvFields::ReadAsDouble(fields->FieldByName("CurSale"));
        }
    });
}

void TAccAgent::ReloadCurrencies() {
    // Reset first, so a base that has gone from the table does not linger.
    FBaseCur = TCurrencyInfo();
    InitCurrencies(prmUtils::Currencies);
    for (size_t i = 0; i < prmUtils::Currencies.size(); ++i) {
        const TCurInf& currency = prmUtils::Currencies[i];
        // The base is the currency whose rate is exactly 1. The walk goes by index, which is the
        // id, so with several such rows the lowest id wins.
        if (currency.Equ != 1.0) continue;
        FBaseCur.ID = static_cast<Integer>(i);
        FBaseCur.Name = currency.Name;
        FBaseCur.Code = currency.Code;
        FBaseCur.Equ = currency.Equ;
        break;
    }
}

// Reads the currencies again on each call for as long as no base is known. The result refers to
// the agent's own member, so a later reload changes what the caller sees.
const TCurrencyInfo& TAccAgent::BaseCur() const {
    if (FBaseCur.ID != 0) return FBaseCur;
    // The table and the base are this agent's cache of the firm's currencies,
    // not its state: reading them again keeps the agent what it was.
    TAccAgent* self = const_cast<TAccAgent*>(this);
    TvqeSession* session = self->Session();
    if (session != nullptr && session->GetDB() != nullptr && session->GetDB()->Connected()) self->ReloadCurrencies();
    return FBaseCur;
}

namespace {

// The language store's text of the message vKey ("section->msgName"), or ""
// where the store has none: the look-up then answers the bare name, which is
// no text to store in a firm.
std::string StoredText(std::string_view vKey) {
    const std::string text = prmLangs::_(vKey);
    constexpr std::string_view mark = "->msg";
    const size_t at = vKey.find(mark);
    // For "accounts->msgLocalCurrency" the bare name is "LocalCurrency"; getting that or the whole
    // key back means the store has no text. A key without the mark is compared as a whole.
    const std::string_view bare = at == std::string_view::npos ? vKey : vKey.substr(at + mark.size());
    return text == bare || text == vKey ? std::string() : text;
}

} // namespace

void TAccAgent::NameSeededBaseCurrency() {
    TvqeSession* session = Session();
    if (FBaseCur.ID == 0 || session == nullptr || session->GetDB() == nullptr) return;
    // Only a name from the seeded list may be replaced; one that the firm chose itself stays.
    bool seeded = false;
    for (const char* name : vqaClasses::sSeededBaseCurrencyNames)
        seeded = seeded || FBaseCur.Name == name;
    const std::string own = StoredText("accounts->msgLocalCurrency");
    if (!seeded || own.empty() || own == FBaseCur.Name) return;
    session->TRExecute([&](TkvcSQLTransaction& Transaction) {
        // The old name is part of the condition, so a currency renamed elsewhere since the last
        // load is not overwritten.
        std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
            "update \"Currencies\" set \"CurName\" = ?Name where \"CurID\" = ?ID and \"CurName\" = ?Seeded");
        kvFields::WriteAsString(command->Param("Name"), own);
        kvFields::WriteAsInteger(command->Param("ID"), FBaseCur.ID);
        kvFields::WriteAsString(command->Param("Seeded"), FBaseCur.Name);
        (void)command->Execute(false);
    });
    // Brings the stored name into both the shared list and FBaseCur.
    ReloadCurrencies();
}

void TAccAgent::SetUnbalancedMessage() {
    TvqeSession* session = Session();
    if (session == nullptr || session->GetDB() == nullptr || !session->GetDB()->Connected()) return;
    // With no text in the store the setting is left untouched, rather than filled with a bare
    // message name.
    const std::string message = StoredText("accounts->msgUnbalancedRefused");
    if (message.empty()) return;
    session->TRExecute([&](TkvcSQLTransaction& Transaction) {
        // The last argument, false, makes the setting last for the database session; with true it
        // would end with this transaction.
        std::unique_ptr<TkvcSQLCommand> command =
            Transaction.CreateCommand("select set_config('kv.msg_unbalanced', ?Message, false)");
        kvFields::WriteAsString(command->Param("Message"), message);
        (void)command->Execute(false);
    });
}

// Reads the table afresh into an array of the caller's own, leaving prmUtils::Currencies and
// FBaseCur as they are.
TCurInfArray TAccAgent::GetCurrencies() {
    TCurInfArray currencies;
    InitCurrencies(currencies);
    return currencies;
}

Integer TAccAgent::UpdateDefCur(const std::string& vName) {
    // Nothing to change: the current id goes back before the right is even checked. The comparison
    // ignores letter case, so "Euro" and "EURO" count as the same name.
    if (vName.empty() || rtl::AnsiSameText(vName, FBaseCur.Name)) return FBaseCur.ID;
    TvqeSession* session = Session();
    if (session == nullptr) return FBaseCur.ID;
    if (!session->IsAllow(vqaClasses::sCurrenciesCardSeed, vqaClasses::sUpdatePrivilege))
        throw EprmException(prmLangs::_("accounts->msgNoCurrencyRight"));
    session->TRExecute([&](TkvcSQLTransaction& Transaction) {
        // With a known base this is a plain rename; its id and rate stay, so amounts that refer to
        // it are not affected.
        if (FBaseCur.ID != 0) {
            std::unique_ptr<TkvcSQLCommand> command =
                Transaction.CreateCommand(prmSQL::ForUpdate("Currencies", {"CurName"}, {"CurID"}).str());
            kvFields::WriteAsString(command->Param("CurName"), vName);
            kvFields::WriteAsInteger(command->Param("CurID"), FBaseCur.ID);
            (void)command->Execute(false);
            return;
        }
        std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
            prmSQL::ForInsert("Currencies", {"CurName", "CurCode", "CurPartName", "CurPartValue", "CurEqu"}, {"CurID"})
                .str());
        kvFields::WriteAsString(command->Param("CurName"), vName);
        kvFields::WriteAsString(command->Param("CurCode"), std::string());
        kvFields::WriteAsString(command->Param("CurPartName"), std::string());
        kvFields::WriteAsInteger(command->Param("CurPartValue"), 2);
        // The rate of 1 is what makes the new row the base, since ReloadCurrencies looks for just
        // that.
        kvFields::WriteAsDouble(command->Param("CurEqu"), 1.0);
        if (!command->Execute(true) || command->Done())
            throw EprmException(rtl::Format("Cannot add the currency \"%s\": the database returned no id", {vName}));
        const Integer id = kvFields::ReadAsInteger(command->Fields()->Items(0));
        // An id of 0 would read as "no base currency" everywhere in this class, so it is refused
        // like a missing one.
        if (id == 0)
            throw EprmException(rtl::Format("Cannot add the currency \"%s\": the database returned no id", {vName}));
        FBaseCur.ID = id;
        FBaseCur.Equ = 1.0;
    });
    FBaseCur.Name = vName;
    return FBaseCur.ID;
}

// --- the user's accounts ------------------------------------------------------------------------

Integer TAccAgent::Departments() const {
    const TvqeSession* session = Session();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    if (user == nullptr || user->IsAdmin) return 0;
    return user->GetDepartments();
}

// The group goes into the text as a number because a view definition cannot take bound parameters.
// The inner "Accounts" still means the permanent table, as the view does not exist yet when the
// name is resolved. Later unqualified uses find the temporary view first, so group 5 then sees
// only accounts whose department is in the items of group 5. An account with a null department
// drops out.
std::string TAccAgent::AccountsViewSQL(Integer vGroup) {
    return rtl::Format("create temp view \"Accounts\" as\r\n"
                       "select \"Accounts\".*\r\n"
                       "from \"Accounts\"\r\n"
                       "inner join \"ElmGroups\" on \"EmgID\" = %d and \"ElmDepartment\" = any(\"EmgItems\")",
                       {vGroup});
}

void TAccAgent::InitAccounts() {
    const Integer group = Departments();
    TvqeSession* session = Session();
    if (group == 0 || session == nullptr || session->GetDB() == nullptr) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // Only ever sets the flag: finding the view already there must not clear a mark left by an
        // earlier call.
        if (MakeTempAccounts(Command, AccountsViewSQL(group))) FAccountsView = true;
    });
}

// For further connections. FAccountsView is not touched, since it speaks of the session's
// connection only; here the temporary view ends with the connection itself.
void TAccAgent::InitAccounts(TkvcSQLConnection& vConnection) {
    const Integer group = Departments();
    if (group == 0) return;
    prmDB::TRExecute(vConnection, prmDB::TTRCommandProc([&](TkvcSQLCommand& Command) {
                         (void)MakeTempAccounts(Command, AccountsViewSQL(group));
                     }));
}

// Returns a connected clone of the session's connection that the caller owns, or throws; it does
// not return null.
std::unique_ptr<TkvcSQLConnection> TAccAgent::CreateConnection() {
    TvqeSession* session = Session();
    TkvcSQLConnection* own = session != nullptr ? session->GetDB() : nullptr;
    if (own == nullptr || !own->Connected()) throw EprmException("Cannot open a further connection: not connected");
    std::unique_ptr<TkvcSQLConnection> connection = own->Clone(true);
    if (connection == nullptr || !connection->Connected())
        throw EprmException(
            rtl::Format("Cannot open a further connection to \"%s\": the server refused it", {own->Resource()}));
    // Temporary views belong to one connection, so the clone starts without it. Skipping this
    // would show a restricted user the accounts of all departments.
    InitAccounts(*connection);
    return connection;
}

// Opens the connections side by side, so the wait is nearer to that of the slowest than to the
// sum. For a count of 3, two open on threads of their own and the first on the calling thread. It
// returns all of them or throws.
std::vector<std::unique_ptr<TkvcSQLConnection>> TAccAgent::CreateConnections(size_t vCount) {
    std::vector<std::unique_ptr<TkvcSQLConnection>> connections(vCount);
    // Must come before the reserve below, where 0 - 1 would wrap round to a huge size.
    if (vCount == 0) return connections;
    std::vector<std::future<std::unique_ptr<TkvcSQLConnection>>> others;
    others.reserve(vCount - 1);
    for (size_t i = 1; i < vCount; ++i)
        others.push_back(std::async(std::launch::async, [this] { return CreateConnection(); }));
    std::exception_ptr failure;
    try {
        connections[0] = CreateConnection();
    } catch (...) {
        // Kept rather than thrown at once, so that the other attempts are collected first.
        failure = std::current_exception();
    }
    for (size_t i = 1; i < vCount; ++i) {
        try {
            connections[i] = others[i - 1].get();
        } catch (...) {
            // get() rethrows what failed on the other thread. Only the first failure is kept, with
            // the calling thread's own ahead of the rest.
            if (!failure) failure = std::current_exception();
        }
    }
    // The connections that did open are closed on the way out, as the vector owns them.
    if (failure) std::rethrow_exception(failure);
    return connections;
}

void TAccAgent::FilterDepartments(TSQLGather& vGather, const TSQLName& vField) const {
    if (const TvqeSession* session = Session()) session->FilterDepartments(vGather, vField);
}

// --- look-ups -----------------------------------------------------------------------------------

TkvcSQLTransaction& TAccAgent::SessionTransaction() {
    TvqeSession* session = Session();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) throw Exception("The accounting agent has no session transaction");
    return *transaction;
}

void TAccAgent::DeleteVouchers(const std::vector<Int64>& vIDs) {
    if (!vIDs.empty()) vqaClasses::DeleteVouchers(SessionTransaction(), vIDs);
}

void TAccAgent::DeleteVouchers(Int64 vID) {
    if (vID != 0) vqaClasses::DeleteVouchers(SessionTransaction(), vID);
}

// Both halves of the reference are needed; with either at 0 nothing is deleted.
void TAccAgent::DeleteVoucher(Integer vMuniment, Int64 vRefID) {
    if (vMuniment != 0 && vRefID != 0) vqaClasses::DeleteVoucher(SessionTransaction(), vMuniment, vRefID);
}

void TAccAgent::DeleteJurVouchers(Int64 vJournal) {
    if (vJournal != 0) vqaClasses::DeleteJurVouchers(SessionTransaction(), vJournal);
}

void TAccAgent::DeleteVouItems(Int64 vVouID) {
    if (vVouID != 0) vqaClasses::DeleteVouItems(SessionTransaction(), vVouID);
}

void TAccAgent::DeleteJournal(Int64 vJournal) {
    if (vJournal != 0) vqaClasses::DeleteJournal(SessionTransaction(), vJournal);
}

void TAccAgent::DeleteAcopPayments(Int64 vID) {
    if (vID != 0) vqaClasses::DeleteAcopPayments(SessionTransaction(), vID);
}

bool TAccAgent::IsBranchesData() {
    TvqeSession* session = Session();
    return session != nullptr && session->CountTable("Branches") > 1;
}

// False also stands for an id of 0, a missing session and an account that is not found. As the
// query names plain "Accounts", an account hidden by the user's view counts as not found.
bool TAccAgent::LookupAccIsBook(Integer vAccount) {
    TvqeSession* session = Session();
    if (vAccount == 0 || session == nullptr) return false;
    bool book = false;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"ElmIsBook\" from \"Accounts\" where \"ElmID\" = ?ID");
        kvFields::WriteAsInteger(Command.Param("ID"), vAccount);
        if (Command.Execute(true) && !Command.Done()) book = kvFields::ReadAsBoolean(Command.Fields()->Items(0));
    });
    return book;
}

// Gives the earliest start and the latest end of the listed periods, so gaps between them are
// covered too. The text is checked before the session, so a malformed list throws even when there
// is nothing to query.
TMinMax<TDateTime> TAccAgent::LookupAccyDates(const std::string& vIDs) {
    std::vector<Int64> ids;
    if (!vqaClasses::ParseIntArray(vIDs, ids))
        throw EprmException(rtl::Format("Cannot read the financial periods \"%s\": not a list of ids", {vIDs}));
    TMinMax<TDateTime> result;
    TvqeSession* session = Session();
    if (session == nullptr) return result;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // A blank text means every period, while "{}" goes to the other branch and matches none.
        if (rtl::Trim(vIDs).empty()) {
            Command.SetSQLText("select min(\"AylcFromDate\"), max(\"AylcToDate\") from \"AccyLocks\"");
        } else {
            // The ids are sent as text rebuilt from the parsed numbers and cast by the server, so
            // the caller's own spelling does not reach the query.
            Command.SetSQLText("select min(\"AylcFromDate\"), max(\"AylcToDate\") from \"AccyLocks\" "
                               "where \"AylcID\" = any(cast(?IDs as bigint[]))");
            kvFields::WriteAsString(Command.Param("IDs"), AccIntArrayText(ids));
        }
        if (!Command.Execute(true) || Command.Done()) return;
        result.Min = kvFields::ReadAsDateTime(Command.Fields()->Items(0));
        result.Max = kvFields::ReadAsDateTime(Command.Fields()->Items(1));
    });
    return result;
}

// Only ever widens the range: 10 to 20 with periods from 5 to 15 becomes 5 to 20. An empty text
// leaves it alone, where LookupAccyDates would take the whole table.
void TAccAgent::AccyUpdateFromTo(const std::string& vIDs, TDateTime& vFrom, TDateTime& vTo) {
    if (vIDs.empty()) return;
    const TMinMax<TDateTime> dates = LookupAccyDates(vIDs);
    // A Min of 0 means no date was found, and a vFrom of 0 means no start is set yet, so it takes
    // the first one found.
    if (dates.Min != 0 && (vFrom == 0 || dates.Min < vFrom)) vFrom = dates.Min;
    if (dates.Max > vTo) vTo = dates.Max;
}

// --- the unit's registries ------------------------------------------------------------------------

Integer TAccBalanceAlters::RegisterClass(const TMaker& vMaker) {
    FItems.push_back(vMaker());
    return static_cast<Integer>(FItems.size()) - 1;
}

// Making the data also registers it: the registry keeps a copy, and the caller gets its own.
TVouRefData TVouRefData::Create(const std::string& vTblName, const std::string& vIDFld, const std::string& vMunFld,
                                const std::string& vTextFld) {
    TVouRefData data{vTblName, vIDFld, vMunFld, vTextFld};
    (void)vqaClasses::RegisterVouRefData(data);
    return data;
}

namespace vqaClasses {

TAccAgent* AccAgent() {
    return OpenAccAgent();
}

TAccBalanceAlters& AccBalanceAlters() {
    static TAccBalanceAlters alters;
    return alters;
}

TVouRefDataArr& VouRefDatas() {
    static TVouRefDataArr providers;
    return providers;
}

Integer RegisterVouRefData(const TVouRefData& vData) {
    VouRefDatas().push_back(vData);
    return static_cast<Integer>(VouRefDatas().size()) - 1;
}

void VouRefDataLoop(const TVouRefDataProc& vProc) {
    for (const TVouRefData& data : VouRefDatas())
        vProc(data);
}

// Has to be called before the agent's InitSeeds, which is where the steps are run.
void AddSeedsStep(TSeedsStep vStep) {
    AccSeedsSteps().push_back(std::move(vStep));
}

void AddDataRounder(TvqeDataRounderClass vClass) {
    AccDataRounders().push_back(std::move(vClass));
}

// Accepts "{1, 2}" with blanks round the numbers; blank text and "{}" both give an empty list. On
// false vIDs keeps what it held, because the numbers are gathered in a local list first.
bool ParseIntArray(const std::string& vText, std::vector<Int64>& vIDs) {
    const std::string text = rtl::Trim(vText);
    if (text.empty()) {
        vIDs.clear();
        return true;
    }
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
    std::vector<Int64> ids;
    const std::string body = rtl::Trim(std::string_view(text).substr(1, text.size() - 2));
    if (!body.empty()) {
        size_t start = 0;
        // The <= lets the loop run once more after a trailing comma: for "1," start reaches 2, the
        // size of the body, and the empty item found there is refused.
        while (start <= body.size()) {
            const size_t comma = std::min(body.find(',', start), body.size());
            const std::string item = rtl::Trim(std::string_view(body).substr(start, comma - start));
            Int64 value = 0;
            const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
            // The whole item must be a number that fits 64 bits: "12a" stops before its end, and a
            // value too large sets the error.
            if (item.empty() || error != std::errc() || end != item.data() + item.size()) return false;
            ids.push_back(value);
            start = comma + 1;
        }
    }
    vIDs = std::move(ids);
    return true;
}

} // namespace vqaClasses

namespace {

// What the library registers, once per process: the descriptor classes of
// the accounting tables and the period names. No agent class: the accounting
// screens plug-in registers its own. The balance alterers and the voucher
// reference-data providers go with the library (function-local statics).
struct TLedgerwiseRegistrar {
    // Runs through the global object declared below, while the library loads. Nothing refers to
    // that object by name, yet removing it would drop all these registrations.
    TLedgerwiseRegistrar() {
        vqeClasses::RegisterDscGuid(20, vqaClasses::DscGuidAccounts, dckElement, 20);
        vqeClasses::RegisterDscGuid(21, "SubAccounts", dckElement, 20);
        vqeClasses::RegisterDscGuid(22, "Batches", dckElement, 20);
        vqeClasses::RegisterDscGuid(30, "VouItems", dckEntry, 20);
        vqeClasses::RegisterDscGuid(31, "Payments", dckEntry, 20);
        vqeClasses::RegisterDscGuid(0, "CurExchanges", dckEntry, 20);
        prmLangs::RegisterLangEnum<TvqaPeriod>("types");
    }
} ledgerwiseRegistrar;

} // namespace
