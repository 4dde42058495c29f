// Links: gridworks toolkit PostgreSQL::PostgreSQL
//
// Opening a data form on a record: a data form of 30 bound edits (made, its
// parameters applied, the record with a 64-bit id loaded through its select,
// shown, its first idle moment handled) beside a QDialog of 30 QLineEdits
// filled from the same row read with libpq (PQexecParams, the id bound),
// shown. Both run on one throw-away database of the cluster in KV_BENCH_PG
// (or KV_TEST_PG); the ratio is printed at the end.

#include "framework/dbcontrols/prmDBCtrls.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchPGSession.h"
#include "bench/benchRatio.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int EditCount = 30;
// Above 2147483647, so the id needs a 64-bit path all the way from the parameter to the bigint
// column.
constexpr Int64 RecordID = 3000000007LL;

// Fills three columns row by row, 300 pixels apart across and 28 down: index 7 gives column 1, row
// 2, so X = 308 and Y = 64. Edits 290 wide leave a gap of 10, and the last one ends at 898 by 283,
// inside the 910 by 300 window.
void PlaceAt(int Index, int& X, int& Y) {
    X = 8 + (Index % 3) * 300;
    Y = 8 + (Index / 3) * 28;
}

// The table, the bound fields and the libpq select all take their names from here, so they stay in
// step.
std::string Column(int Index) {
    return "c" + std::to_string(Index);
}

// A database of one table "cards" (id bigint, c0 .. c29 text) and one row.
benchPGSession::TBenchDatabase& Database() {
    // Made on the first call and then shared, so both benchmarks read the same row.
    static benchPGSession::TBenchDatabase database = [] {
        // Both statements stay open while the loop appends a column and its value; the closing
        // brackets are added when they are passed on, create before insert.
        std::string create = "create table cards (id bigint primary key";
        std::string insert = "insert into cards values (" + std::to_string(RecordID);
        for (int i = 0; i < EditCount; ++i) {
            create += ", " + Column(i) + " text";
            insert += ", 'مؤسسة النور للتجارة " + std::to_string(i) + "'";
        }
        return benchPGSession::TBenchDatabase("bench_dbform_", {create + ")", insert + ")"});
    }();
    return database;
}

// Borrowed from the session in the form's benchmark, which must set it before making a form, since
// Transaction() hands it out.
TkvcSQLTransaction* GTransaction = nullptr;

class TCardForm : public TprmDBForm {
public:
    TCardForm() {
        SetClientSize(910, 300);
        for (int i = 0; i < EditCount; ++i) {
            auto edit = std::make_unique<TprmDBEdit>();
            int x = 0, y = 0;
            PlaceAt(i, x, y);
            edit->SetName("Edit" + std::to_string(i));
            edit->SetFieldText(Column(i));
            edit->SetLabelStyle(elsNone);
            edit->SetParent(this);
            edit->SetBounds(x, y, 290, 23);
            Edits.push_back(std::move(edit));
        }
    }
    // The body runs before Edits and the base form are destroyed, so each edit has already left
    // its parent when it is freed.
    ~TCardForm() override {
        for (auto& edit : Edits)
            edit->SetParent(nullptr);
    }
    std::string ClassName() const override { return "TCardForm"; }
    std::vector<std::unique_ptr<TprmDBEdit>> Edits;

protected:
    TkvcSQLTransaction* Transaction() override { return GTransaction; }
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = "cards";
        Info.IDField = "id";
    }
};

void BM_DataFormOf30EditsOnARecord(benchmark::State& state) {
    TApplication& app = tkForms::EnsureApplication();
    // Static, so repeated calls of this function reuse one session and opening it stays out of the
    // timed loop. Database() completes first, so at exit the session is destroyed before the
    // database object.
    static benchPGSession::TFrameworkSession session(Database().Name, false);
    GTransaction = session.Transaction.get();
    for (auto _ : state) {
        auto* form = TprmForm::CreateAs<TCardForm>();
        form->UpdateParams({"ID"}, {TValue::From(RecordID)});
        // Runs pending work until none is reported, so anything queued by then is handled before
        // the form is shown.
        while (rtl::ProcessPending()) {
        }
        form->Show();
        tkAppEvents::Idle();
        app.ProcessMessages();
        // Keeps a form that opened without its record from counting as a result; the last edit
        // stands for column c29. The form is still freed below.
        if (form->ID() != RecordID || form->Edits.back()->Text().empty()) state.SkipWithError("record not loaded");
        app.FreeForm(form);
    }
}
BENCHMARK(BM_DataFormOf30EditsOnARecord)->Unit(benchmark::kMillisecond);

void BM_QDialogOf30LineEditsFromLibpq(benchmark::State& state) {
    tkForms::EnsureApplication();
    PGconn* connection = PQconnectdb(benchPostgre::DatabaseInfo(Database().Name).c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        // The message belongs to the connection, so it is passed on before PQfinish, which is
        // required even after a failed connect.
        state.SkipWithError(PQerrorMessage(connection));
        PQfinish(connection);
        return;
    }
    std::string select = "select ";
    // Columns are listed in edit order, so result column i belongs to edit i.
    for (int i = 0; i < EditCount; ++i)
        select += (i ? ", " : "") + Column(i);
    select += " from cards where id = $1::int8";
    const std::string id = std::to_string(RecordID);
    for (auto _ : state) {
        auto dialog = std::make_unique<QDialog>();
        dialog->resize(910, 300);
        std::vector<QLineEdit*> edits;
        for (int i = 0; i < EditCount; ++i) {
            // The dialog owns the edit and deletes it at the end of the iteration; the vector only
            // borrows the pointers.
            auto* edit = new QLineEdit(dialog.get());
            int x = 0, y = 0;
            PlaceAt(i, x, y);
            edit->setObjectName(QStringLiteral("Edit%1").arg(i));
            edit->setGeometry(x, y, 290, 23);
            edits.push_back(edit);
        }
        // Points into id, which outlives the loop. With no lengths or formats given, libpq sends
        // it as text and the cast in the select makes it a bigint.
        const char* values[] = {id.c_str()};
        PGresult* result = PQexecParams(connection, "begin", 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQclear(result);
        result = PQexecParams(connection, select.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
            for (int i = 0; i < EditCount; ++i)
                edits[size_t(i)]->setText(QString::fromUtf8(PQgetvalue(result, 0, i)));
        else
            state.SkipWithError("row not read");
        // The edits hold their own QString copies by now, so the result can be freed.
        PQclear(result);
        PQclear(PQexecParams(connection, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0));
        dialog->show();
        QApplication::processEvents();
    }
    PQfinish(connection);
}
BENCHMARK(BM_QDialogOf30LineEditsFromLibpq)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The 0 keeps a platform the caller has set. This must come before the application is made,
    // because Qt reads the variable then.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "Set KV_BENCH_PG (or KV_TEST_PG) to the cluster's connection string\n");
        return 2;
    }
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_DataFormOf30EditsOnARecord", "BM_QDialogOf30LineEditsFromLibpq"}});
}
