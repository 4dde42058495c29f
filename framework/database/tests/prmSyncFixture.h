#pragma once

// The replication tests' schema project and a master with its slave built
// from it on the test cluster.
//
//   Groups (Grp, cache item): ID auto-increment, Code, Name, Parent (a row
//     of the same table, 0 for none).
//   Customers (Cus, cache item): ID auto-increment, Code, Name, Group
//     (refers to Groups, no constraint), Balance.
//   Cards (Cca, linked one-to-one to Customers through its key): ID, Note.
//   Invoices (Inv, plain item): ID auto-increment, Number (the code),
//     Customer (refers to Customers), Total.
//   Lines (Inl, detail of Invoices): ID auto-increment, Invoice (the
//     parent's key, deleted with it), Item, Qty. Not synced itself.
//   Entries (Ent, data item): ID (not generated), Serial (base column),
//     Manual (manual column), Code, Amount.
//   Payments (Pay, plain item, no code): ID auto-increment, Customer
//     (refers to Customers), Paid (date), PaidTime (time), Posted
//     (timestamp), Amount (numeric(18,2)), Ref (bigint), Memo.
//   procGetVar reads the session variables the managers set.

#include "framework/database/PGScriptor.h"
#include "framework/database/prmSyncManager.h"

#include "framework/database/tests/prmDBTesting.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlGuid.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace synctest {

inline std::unique_ptr<TprmSQLItem> SyncProject() {
    auto database = rtl::New<TprmSQLItem>();
    database->SetName("Firm");
    database->SetClassing("Database");
    database->SetGuid("{C0000000-0000-0000-0000-000000000001}");
    database->SetText("Priority=1");
    database->Add("procGetVar", "Procedure", "{C0000000-0000-0000-0000-0000000000F1}", 0,
                  "create or replace function procGetVar(vName varchar) returns varchar as $$\r\n"
                  "  select nullif(current_setting('globals.' || vName, true), '')\r\n"
                  "$$ language sql;");

    TprmSQLItem* groups = database->Add("Groups", "Table", "{C0000000-0000-0000-0000-000000000010}", 0,
                                        "Prefix=Grp\rSyncClass=Cache\rSyncKeyFld=GrpID\rSyncCodeFld=GrpCode\r"
                                        "SyncParentFld=GrpParent");
    groups->Add("ID", "Field", "{C0000000-0000-0000-0000-000000000011}", 0,
                "DataType=integer\rPrimary=True\rAutoInc=True");
    groups->Add("Code", "Field", "{C0000000-0000-0000-0000-000000000012}", 0, "DataType=varchar(20)");
    groups->Add("Name", "Field", "{C0000000-0000-0000-0000-000000000013}", 0, "DataType=varchar(50)");
    groups->Add("Parent", "Field", "{C0000000-0000-0000-0000-000000000014}", 0, "DataType=integer");

    TprmSQLItem* customers = database->Add("Customers", "Table", "{C0000000-0000-0000-0000-000000000020}", 0,
                                           "Prefix=Cus\rSyncClass=Cache\rSyncKeyFld=CusID\rSyncCodeFld=CusCode");
    customers->Add("ID", "Field", "{C0000000-0000-0000-0000-000000000021}", 0,
                   "DataType=integer\rPrimary=True\rAutoInc=True");
    customers->Add("Code", "Field", "{C0000000-0000-0000-0000-000000000022}", 0, "DataType=varchar(20)");
    customers->Add("Name", "Field", "{C0000000-0000-0000-0000-000000000023}", 0, "DataType=varchar(50)");
    customers->Add("Group", "Field", "{C0000000-0000-0000-0000-000000000024}", 0,
                   "DataType=integer\rForeignTable=Groups");
    customers->Add("Balance", "Field", "{C0000000-0000-0000-0000-000000000025}", 0, "DataType=numeric(18,4)");

    TprmSQLItem* cards = database->Add("Cards", "Table", "{C0000000-0000-0000-0000-000000000030}", 0,
                                       "Prefix=Cca\rSyncClass=Plain\rSyncKeyFld=CcaID\rSyncLinkTo=Customers");
    cards->Add("ID", "Field", "{C0000000-0000-0000-0000-000000000031}", 0,
               "DataType=integer\rPrimary=True\rAutoInc=True");
    cards->Add("Note", "Field", "{C0000000-0000-0000-0000-000000000032}", 0, "DataType=varchar(50)");

    TprmSQLItem* invoices = database->Add("Invoices", "Table", "{C0000000-0000-0000-0000-000000000040}", 0,
                                          "Prefix=Inv\rSyncClass=Plain\rSyncKeyFld=InvID\rSyncCodeFld=InvNumber");
    invoices->Add("ID", "Field", "{C0000000-0000-0000-0000-000000000041}", 0,
                  "DataType=integer\rPrimary=True\rAutoInc=True");
    invoices->Add("Number", "Field", "{C0000000-0000-0000-0000-000000000042}", 0, "DataType=varchar(20)");
    invoices->Add("Customer", "Field", "{C0000000-0000-0000-0000-000000000043}", 0,
                  "DataType=integer\rForeignTable=Customers\rForeignField=CusID");
    invoices->Add("Total", "Field", "{C0000000-0000-0000-0000-000000000044}", 0, "DataType=numeric(18,4)");

    TprmSQLItem* lines = database->Add("Lines", "Table", "{C0000000-0000-0000-0000-000000000050}", 0,
                                       "Prefix=Inl\rSyncMaster=Invoices\rSyncKeyFld=InlInvoice");
    lines->Add("ID", "Field", "{C0000000-0000-0000-0000-000000000051}", 0,
               "DataType=integer\rPrimary=True\rAutoInc=True");
    lines->Add("Invoice", "Field", "{C0000000-0000-0000-0000-000000000052}", 0,
               "DataType=integer\rForeignTable=Invoices\rForeignField=InvID\rDeleteAction=cascade");
    lines->Add("Item", "Field", "{C0000000-0000-0000-0000-000000000053}", 0, "DataType=varchar(30)");
    lines->Add("Qty", "Field", "{C0000000-0000-0000-0000-000000000054}", 0, "DataType=integer");

    TprmSQLItem* entries =
        database->Add("Entries", "Table", "{C0000000-0000-0000-0000-000000000060}", 0,
                      "Prefix=Ent\rSyncClass=Data\rSyncKeyFld=EntID\rSyncBaseFld=EntSerial\rSyncManualFld=EntManual\r"
                      "SyncCodeFld=EntCode");
    entries->Add("ID", "Field", "{C0000000-0000-0000-0000-000000000061}", 0,
                 "DataType=integer\rPrimary=True\rNotNull=True");
    entries->Add("Serial", "Field", "{C0000000-0000-0000-0000-000000000062}", 0, "DataType=integer");
    entries->Add("Manual", "Field", "{C0000000-0000-0000-0000-000000000063}", 0, "DataType=integer");
    entries->Add("Code", "Field", "{C0000000-0000-0000-0000-000000000064}", 0, "DataType=varchar(20)");
    entries->Add("Amount", "Field", "{C0000000-0000-0000-0000-000000000065}", 0, "DataType=numeric(18,4)");

    TprmSQLItem* payments = database->Add("Payments", "Table", "{C0000000-0000-0000-0000-000000000070}", 0,
                                          "Prefix=Pay\rSyncClass=Plain\rSyncKeyFld=PayID");
    payments->Add("ID", "Field", "{C0000000-0000-0000-0000-000000000071}", 0,
                  "DataType=integer\rPrimary=True\rAutoInc=True");
    payments->Add("Customer", "Field", "{C0000000-0000-0000-0000-000000000072}", 0,
                  "DataType=integer\rForeignTable=Customers");
    payments->Add("Paid", "Field", "{C0000000-0000-0000-0000-000000000073}", 0, "DataType=date");
    payments->Add("PaidTime", "Field", "{C0000000-0000-0000-0000-000000000074}", 0, "DataType=time");
    payments->Add("Posted", "Field", "{C0000000-0000-0000-0000-000000000075}", 0, "DataType=timestamp");
    payments->Add("Amount", "Field", "{C0000000-0000-0000-0000-000000000076}", 0, "DataType=numeric(18,2)");
    payments->Add("Ref", "Field", "{C0000000-0000-0000-0000-000000000077}", 0, "DataType=bigint");
    payments->Add("Memo", "Field", "{C0000000-0000-0000-0000-000000000078}", 0, "DataType=varchar(80)");
    database->SetVersion(1);
    return database;
}

// Sets the session variables the triggers read: "Syncing" for the whole
// run, "SyncID" (the run's tag) when the base run asks.
class TVariablesManager : public TDBSyncManager {
public:
    using TDBSyncManager::TDBSyncManager;
    std::string ClassName() const override { return "TVariablesManager"; }

protected:
    void DoSetVariable(TkvcSQLTransaction& vTransaction, const std::string& vName, const std::string& vValue) override {
        auto* connection = dynamic_cast<TprmPGConnection*>(vTransaction.Connection());
        if (connection == nullptr) throw Exception("Not a PostgreSQL connection");
        connection->SetVariable(vName, vValue);
    }
    void DoStartSync() override {
        SetVariable(*SrcTrans(), "Syncing", "1");
        SetVariable(*DstTrans(), "Syncing", "1");
    }
};

// A data item that shifts the rows it adds, as a manager descendant asks.
class TShiftingDataItem : public TDBDataSyncItem {
public:
    using TDBDataSyncItem::TDBDataSyncItem;
    std::string ClassName() const override { return "TShiftingDataItem"; }
    void DoBeforeExecuteDst(TkvcSQLCommand& vReading, TkvcSQLCommand& vWriting, TSyncAction vAction,
                            TSyncDirection vDirection) override {
        TDBDataSyncItem::DoBeforeExecuteDst(vReading, vWriting, vAction, vDirection);
        if (vAction == saInsert) (void)DoBeforeAddRec(vReading, vWriting);
    }
};

// Master data wins conflicts; data items shift by the start values.
class TMasterWinsManager : public TVariablesManager {
public:
    using TVariablesManager::TVariablesManager;
    std::string ClassName() const override { return "TMasterWinsManager"; }

protected:
    void DoStartSync() override {
        TVariablesManager::DoStartSync();
        SetConflictUseNasterData(true);
        for (TprmSQLItem* table : *Tables())
            if (rtl::SameText(table->GetParam("SyncClass"), "Data"))
                DBSyncItems()->GetSyncHashItem(table, SyncItemClass<TShiftingDataItem>())->Starting();
    }
};

// A PostgreSQL scriptor whose runs use the manager class given.
class TSyncingScriptor : public TPGScriptor {
public:
    std::string ClassName() const override { return "TSyncingScriptor"; }
    TDBSyncManagerClass ManagerClass = nullptr;
    std::vector<std::string> Messages;

    void Created() override {
        TPGScriptor::Created();
        OnMessage = [this](TObject*, const std::string& Msg) {
            Messages.push_back(Msg);
            if (OnEachMessage) OnEachMessage(Msg);
        };
    }
    std::function<void(const std::string&)> OnEachMessage;
    // Every message joined by new lines.
    std::string Text() const {
        std::string text;
        for (const std::string& message : Messages)
            text += message + "\n";
        return text;
    }

protected:
    TDBSyncManagerClass DoGetSyncManagerClass() override { return ManagerClass; }
};

// A master "<name>" with rows, and its slave "<name>_slave"; both dropped at the end.
struct TReplica {
    TReplica() {
        prmdbtest::UsePostgreSQLDialect();
        Master = "sync_" + rtl::LowerCase(rtl::GUIDToString(rtl::CreateGUID()).substr(1, 8));
        Slave = Master + "_slave";
        SyncProject()->Save(Dir.File("Firm.psq"));
    }
    ~TReplica() {
        for (auto name = Made.rbegin(); name != Made.rend(); ++name) {
            try {
                kvtest::ExecOnCluster("DROP DATABASE IF EXISTS \"" + *name + "\" WITH (FORCE)");
            } catch (...) {
            }
        }
    }

    template <typename T = TSyncingScriptor> std::unique_ptr<T> Scriptor() const {
        std::unique_ptr<T> scriptor = rtl::New<T>();
        const auto set = [&](const char* Name, const std::string& Value) {
            scriptor->Params()->AddValue(Name, TValue::From(Value));
        };
        set("DBHost", Db.Host());
        set("DBPort", std::to_string(Db.Port()));
        set("DBUserName", Db.User());
        set("DBSlaveHost", Db.Host());
        set("DBSlavePort", std::to_string(Db.Port()));
        set("DBSlaveUserName", Db.User());
        set("DBSlavePassword", std::string("mast'er-pw"));
        scriptor->EnumFiles(Dir.Path().string());
        return scriptor;
    }

    // The master, then Before on it, then the slave made from it.
    void Build(const std::string& Before = {}) {
        CreateMaster(Master);
        if (!Before.empty()) Execute(Master, Before);
        Made.push_back(Slave);
        if (!Scriptor()->CreateSlaveDB(Master, Slave)) throw Exception("Cannot create the slave");
    }
    // A master database of the project; dropped at the end.
    void CreateMaster(const std::string& Name) {
        Made.push_back(Name);
        if (!Scriptor()->Execute(Name, {}, eaCreateMaster, {})) throw Exception("Cannot create " + Name);
    }

    // A scriptor ready to sync the slave with a manager of class Manager.
    std::unique_ptr<TSyncingScriptor> SyncScriptor(TDBSyncManagerClass Manager, const std::string& SlaveName = {}) {
        std::unique_ptr<TSyncingScriptor> scriptor = Scriptor();
        scriptor->ManagerClass = Manager;
        const std::string slave = SlaveName.empty() ? Slave : SlaveName;
        scriptor->Params()->AddValue("DBName", TValue::From(slave));
        std::unique_ptr<TkvcSQLConnection> connection = scriptor->CreateConnection();
        connection->SetResource(slave);
        connection->Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = scriptor->CreateTransaction(*connection);
        prmSyncManager::ReadMasterParams(*scriptor, *transaction);
        return scriptor;
    }

    std::unique_ptr<TkvcPGConnection> Connect(const std::string& Database) const {
        return prmdbtest::ConnectTo(Db, Database);
    }
    // Runs statements as a user would: logged by the triggers.
    void Execute(const std::string& Database, const std::string& SQL) const { Connect(Database)->Execute(SQL); }
    // The first value of the first row; "<null>" for null, "<no row>" without a row.
    std::string Scalar(const std::string& Database, const std::string& SQL) const {
        std::unique_ptr<TkvcPGConnection> connection = Connect(Database);
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
        if (!command->Execute(true) || command->Done()) return "<no row>";
        if (command->Fields()->Items(0)->GetIsNull()) return "<null>";
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }
    // The rows of a query as "a|b|c" lines joined by ";".
    std::string Rows(const std::string& Database, const std::string& Select) const {
        return Scalar(Database, "select coalesce(string_agg(r, ';'), '') from (" + Select + ") q(r)");
    }

    kvtest::TestDatabase Db; // the cluster's details
    kvtest::TempDir Dir;
    std::string Master;
    std::string Slave;
    std::vector<std::string> Made; // the databases to drop
};

} // namespace synctest
