#pragma once

// What the data form tests share (header only): a database of one table on
// the test PostgreSQL cluster, a data form over it and a plain bound field.

#include "framework/database/prmPostgre.h"
#include "framework/database/tests/prmDBTesting.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

namespace prmdbformtest {

// The table items (id bigint key, name unique, amount) and the sequence
// items_seq, whose ids start above 2^31.
struct TItemsDB {
    TItemsDB() {
        Connection = rtl::New<TprmPGConnection>();
        Connection->SetHost(Db.Host());
        Connection->SetPort(std::to_string(Db.Port()));
        Connection->SetUserName(Db.User());
        Connection->SetResource(Db.Name());
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        Exec("create table items (id bigint primary key, name varchar(50) unique, amount numeric(18,4))");
        Exec("create sequence items_seq start with 3000000001");
    }
    ~TItemsDB() {
        Transaction.reset();
        Connection.reset();
    }
    void Exec(const std::string& SQL) {
        Transaction->Start();
        Transaction->Execute(SQL);
        Transaction->Commit();
    }
    // The first column of the first row as text ("" without a row or for null).
    std::string Value(const std::string& SQL) {
        Transaction->Start();
        auto command = Transaction->CreateCommand(SQL);
        std::string result;
        if (command->Execute(true)) result = command->Fields()->Items(0)->GetAsText();
        command.reset();
        Transaction->Commit();
        return result;
    }
    Int64 Count() { return std::stoll(Value("select count(*) from items")); }

    kvtest::TestDatabase Db;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

// Another user of a test database, on a connection of its own.
struct TOtherUser {
    explicit TOtherUser(const kvtest::TestDatabase& vDb) : Connection(rtl::New<TprmPGConnection>()) {
        Connection->SetHost(vDb.Host());
        Connection->SetPort(std::to_string(vDb.Port()));
        Connection->SetUserName(vDb.User());
        Connection->SetResource(vDb.Name());
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
    }
    ~TOtherUser() {
        Transaction.reset();
        Connection.reset();
    }
    void Exec(const std::string& SQL) {
        Transaction->Start();
        Transaction->Execute(SQL);
        Transaction->Commit();
    }
    // The first column of the first row as text ("" without a row or for null).
    std::string Value(const std::string& SQL) {
        Transaction->Start();
        auto command = Transaction->CreateCommand(SQL);
        std::string result;
        if (command->Execute(true)) result = command->Fields()->Items(0)->GetAsText();
        command.reset();
        Transaction->Commit();
        return result;
    }

    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

// A component bound to one column (or to "a@b" columns, read by itself).
class TTestField : public TControl, public ISQLCommand {
public:
    std::string ClassName() const override { return "TTestField"; }
    std::string GetDBField() override { return Field; }
    void LoadSecurity(TPrivileges*) override {}
    void ReadData(Int64, TkvcSQLCommand* vCmd, TkvcField* vField) override {
        ++Reads;
        GotField = vField != nullptr;
        GotCommand = vCmd != nullptr;
        if (vField) Text = vField->GetIsNull() ? std::string() : vField->GetAsString();
    }
    void WriteData(Int64, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction*) override {
        ++Writes;
        WroteWithCommand = vCmd != nullptr;
        if (!vParam) return;
        if (Text.empty())
            vParam->Clear();
        else
            vParam->SetAsString(Text);
    }
    void ClearData() override {
        ++Clears;
        Text.clear();
    }
    void UpdateReadOnly(bool Value) override { ReadOnly = Value; }

    std::string Field;
    std::string Text;
    int Reads = 0, Writes = 0, Clears = 0;
    bool GotField = false, GotCommand = false, WroteWithCommand = false, ReadOnly = false;
};

// Records the record states it is told.
class TStateListener : public TControl, public IDBControl {
public:
    std::string ClassName() const override { return "TStateListener"; }
    void DBStateChanged(TprmDBState State) override { States.push_back(State); }
    std::vector<TprmDBState> States;
};

// The transaction the next items form is made on.
inline TkvcSQLTransaction*& FormTransaction() {
    static TkvcSQLTransaction* transaction = nullptr;
    return transaction;
}

// A data form over items: ids from items_seq (on TprmDBForm or a
// descendant).
template <class TBase> class TItemsFormOf : public TBase {
public:
    std::string ClassName() const override { return "TItemsForm"; }
    bool FormReadOnly = false;
    bool Navigable = true;
    int PostErrors = 0;
    std::string LastPostError;
    std::vector<Int64> LoadedIDs;

protected:
    TkvcSQLTransaction* Transaction() override { return FTransaction; }
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = "items";
        Info.IDField = "id";
    }
    TSQLText GetNewIDSQL() override { return "select nextval('items_seq')"; }
    bool DoGetReadOnly() override { return FormReadOnly; }
    bool DoGetCanNavigate() override { return Navigable; }
    void DoPostError(const std::exception& E) override {
        ++PostErrors;
        LastPostError = E.what();
    }
    void DoLoadID(Int64 vID) override {
        LoadedIDs.push_back(vID);
        TBase::DoLoadID(vID);
    }

private:
    TkvcSQLTransaction* FTransaction = FormTransaction();
};
using TItemsForm = TItemsFormOf<TprmDBForm>;

// Answers every question with Answer and keeps the texts.
class TAnsweringBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        return Answer ? mrYes : mrNo;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    bool Answer = true;
    std::vector<std::string> Messages;
};

// Runs the queued main-thread calls until none is left.
inline void Drain() {
    for (int i = 0; i < 100 && rtl::ProcessPending(); ++i) {
    }
}

} // namespace prmdbformtest
