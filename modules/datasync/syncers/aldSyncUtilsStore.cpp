// The Aldelo points' store and paths (part of the unit aldSyncUtils).
//
// The exchange's statements live here by name, each beside the text the
// point's own engine is given: the store runs the first, written for SQLite
// over the Aldelo tables. Two differ from the point's text: the engine's
// "select top 1" is "limit 1", and the two marking updates whose parameters
// share a name (filled by position there) name them apart here.

#include "modules/datasync/syncers/aldSyncUtils.h"

#include "modules/datasync/syncers/vqfxSyncClasses.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvUtils.h"
#include "base/db/kvcSQLite.h"

#include "platform/os/osPing.h"
#include "platform/os/osSettings.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* aldsRootName = "AldeloRoot";
constexpr const char* aldsDefaultRoot = "/mnt";

const std::vector<TaldStatement>& aldsStatements() {
    static const std::vector<TaldStatement> statements = {
        {"LastCashier", "select * from RegisterCashiers order by SignInDateTime desc limit 1",
         "select top 1 * from RegisterCashiers order by SignInDateTime desc"},
        {"NewOrders",
         "select OrderID, OrderDateTime, EmployeeID, StationID, CustomerID, AmountDue, CashDiscountAmount from "
         "OrderHeaders where GlobalID is null order by OrderID",
         "select OrderID, OrderDateTime, EmployeeID, StationID, CustomerID, AmountDue, CashDiscountAmount from "
         "OrderHeaders where GlobalID is null order by OrderID"},
        {"OrderLines",
         "select MenuItemID, MenuItemUnitPrice, DiscountAmountUsed, Quantity, DiscountText from OrderTransactions a "
         "left join Discounts b on b.DiscountID = a.DiscountID where OrderID = :ID order by OrderTransactionID",
         "select MenuItemID, MenuItemUnitPrice, DiscountAmountUsed, Quantity, DiscountText from OrderTransactions a "
         "left join Discounts b on  b.DiscountID = a.DiscountID where OrderID = :ID order by OrderTransactionID"},
        {"MarkOrder", "update OrderHeaders set GlobalID = :GID where OrderID = :OID",
         "update OrderHeaders set GlobalID = :ID where OrderID = :ID "},
        {"NewVoids", "select AutoID, OrderID, VoidReason from OrderVoidLogs where GlobalID is null order by AutoID",
         "select AutoID, OrderID, VoidReason  from OrderVoidLogs where GlobalID is null"},
        // Each record read is marked by its own id: one written after the
        // read stays for the next run.
        {"MarkVoid", "update OrderVoidLogs set GlobalID = 0 where AutoID = :ID",
         "update OrderVoidLogs set GlobalID = 0 where GlobalID is null"},
        {"NewCashiers",
         "select CashierID, EmployeeID, CashTrayID, SignInDateTime, RegisterStartAmount, SignOutDateTime, "
         "RegisterEndAmount, DiscrepancyAmount, DiscrepancyNotes, ManagerEmployeeID, StationID from RegisterCashiers "
         "where (GlobalID is null) order by CashierID",
         "select CashierID, EmployeeID, CashTrayID, SignInDateTime, RegisterStartAmount, SignOutDateTime, "
         "RegisterEndAmount, DiscrepancyAmount, DiscrepancyNotes, ManagerEmployeeID, StationID from RegisterCashiers "
         "where (GlobalID is null)"},
        {"MarkCashier", "update RegisterCashiers set GlobalID = :GID where CashierID = :CID",
         "update RegisterCashiers set GlobalID = :GID where CashierID = :CID "},
    };
    return statements;
}

bool aldsIsLabel(std::string_view vLabel) {
    if (vLabel.empty() || vLabel.size() > 63 || vLabel.front() == '-' || vLabel.back() == '-') return false;
    return std::all_of(vLabel.begin(), vLabel.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
    });
}

} // namespace

// ---- settings and paths ---------------------------------------------------------------------------

std::string aldSyncUtils::StoreRoot() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(vqfxSyncClasses::FBSettingsKey) || !registry.ValueExists(aldsRootName))
        return aldsDefaultRoot;
    const std::string root = registry.ReadString(aldsRootName);
    return root.empty() ? std::string(aldsDefaultRoot) : root;
}

void aldSyncUtils::SetStoreRoot(const std::string& vRoot) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(vqfxSyncClasses::FBSettingsKey, true))
        throw Exception(
            rtl::Format("Cannot open the settings key \"%s\"", {std::string(vqfxSyncClasses::FBSettingsKey)}));
    registry.WriteString(aldsRootName, vRoot);
}

bool aldSyncUtils::IsHostName(std::string_view vHost) {
    if (vHost.empty() || vHost.size() > 253) return false;
    size_t start = 0;
    while (true) {
        const size_t dot = vHost.find('.', start);
        if (!aldsIsLabel(vHost.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

std::string aldSyncUtils::PointDatabase(const std::string& vHost) {
    if (!IsHostName(vHost)) return {};
    const std::string root = kvUtils::ExcludePathDelimiter(kvUtils::ToUnixPathDelimiter(StoreRoot()));
    const std::string path = root + "/" + vHost + "/aldelo/data.mdb";
    // A link in the share's folders must not lead out of the root either.
    return kvUtils::IsPathInside(path, root) ? path : std::string();
}

std::string aldSyncUtils::TemplateName() {
    return pmu::ExePath() + "templates/aldTemplate.mdb";
}

bool aldSyncUtils::HostAnswers(const std::string& vHost, uint32_t vTimeoutMS) {
    const osPing::TEchoResult echo = osPing::Echo(vHost, vTimeoutMS);
    return echo.Socket != osPing::TEchoSocket::None ? echo.Answered : echo.Resolved;
}

// ---- the store ------------------------------------------------------------------------------------

TaldStore::TaldStore(const std::string& vPath) : FPath(vPath) {
    FConnection = rtl::New<TkvcSQLiteConnection>();
    FConnection->SetResource(vPath);
    // Never made here (the template is copied first), and shared.
    FConnection->SetAutoCreate(false);
    FConnection->SetExclusive(false);
    FConnection->Connect();
    FTransaction = FConnection->CreateTransaction();
}

TaldStore::~TaldStore() {
    // An exchange left open goes back; nothing raises out of here.
    try {
        if (FTransaction && FTransaction->Active()) FTransaction->Rollback();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Cannot roll back \"%s\": %s", {FPath, std::string(E.what())});
    }
    FTransaction.reset();
}

const std::vector<TaldStatement>& TaldStore::Statements() {
    return aldsStatements();
}

const TaldStatement& TaldStore::Statement(std::string_view vName) {
    for (const TaldStatement& statement : aldsStatements())
        if (statement.Name == vName) return statement;
    throw Exception(rtl::Format("The Aldelo store has no statement \"%s\"", {std::string(vName)}));
}

TkvcSQLConnection& TaldStore::Connection() {
    return *FConnection;
}

void TaldStore::StartTransaction() {
    FTransaction->Start();
}

void TaldStore::Commit() {
    FTransaction->Commit();
}

void TaldStore::Rollback() {
    if (FTransaction->Active()) FTransaction->Rollback();
}

bool TaldStore::InTransaction() const {
    return FTransaction->Active();
}

std::unique_ptr<TkvcSQLCommand> TaldStore::Command(std::string_view vName) {
    std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand();
    command->SetParamPrefix(':');
    command->SetSQLText(Statement(vName).SQL);
    return command;
}

Integer TaldStore::Execute(TkvcSQLCommand& vCommand) {
    try {
        (void)vCommand.Execute(false);
    } catch (...) {
        prmDB::LogQuery(vCommand);
        throw;
    }
    return vCommand.GetRowsChanged();
}
