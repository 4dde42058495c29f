// Links: docvault corebook toolkit
//
// The documents look-up's drop-down search over 100,000 documents of a firm
// database made from the schema projects (core and documents), each with
// five descriptor values: typing two words into a TvqrDocumentsEdit and
// reloading its open drop-down's first page (the statement built with its
// parent-name and descriptor expressions, the words bound, the page read
// into the grid), beside psql running a query written by hand for the same
// search (every word in the name, the code, the parent's name or one of the
// document's descriptor values; an equal name first) with the same words,
// prepared once and executed per search in one script, same run. Each
// iteration runs the same number of searches on both sides; the ratio is
// printed at the end. The cluster is KV_BENCH_PG (or KV_TEST_PG); see
// bench/vqrDBCtrls_bench.sh.

#include "modules/documents/vqrDBCtrls.h"

#include "framework/dbcontrols/prmDBEditDroopy.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchDroopy.h"
#include "bench/benchFirm.h"
#include "bench/benchPGSession.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>


#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSearches = 10;
constexpr const char* kDatabase = "kv_bench_vqrdocuments";

// The firm database with 100,000 documents under 1,000 folders and five
// descriptor values each, made once.
const std::string& Database() {
    static const std::string info = [] {
        const std::string made = benchFirm::CreateFirmDatabase(kDatabase);
        benchPostgre::Psql(
            made,
            {"-c",
             "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocParent\", \"DocMuniment\", "
             "\"DocVersion\") select 5000000000 + g, case when g <= 1000 then 'ملف ' || g else 'عقد ' || "
             "(array['إيجار', 'توريد', 'صيانة', 'عمل', 'شراكة'])[1 + g % 5] || ' رقم ' || g end, lpad(g::text, 6, "
             "'0'), case when g <= 1000 then 0 else 5000000000 + 1 + g % 1000 end, 31, 0 "
             "from generate_series(1, 100000) g",
             "-c",
             "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\") select 90 + i, 'وصف ' || i, 0 from "
             "generate_series(1, 5) i",
             "-c",
             "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdDescriptor\", \"DscdValue\", \"DscdVersion\") "
             "select 'Documents', 5000000000 + g, 90 + i, case i when 1 then 'الرياض-' || (g % 50) when 2 then 'سنة "
             "' || (2000 + g % 25) when 3 then 'مورد ' || (g % 977) when 4 then 'حالة ' || (g % 7) else 'ملاحظة "
             "رقم ' || g end, 0 from generate_series(1, 100000) g, generate_series(1, 5) i",
             "-c", "analyze \"Documents\"", "-c", "analyze \"DscData\""});
        return made;
    }();
    return info;
}

benchPGSession::TFrameworkSession& Session() {
    static benchPGSession::TFrameworkSession session(kDatabase, true);
    return session;
}

// The documents look-up on the benchmark's transaction (no ERP session nor
// documents agent: no level or department scope, as for an administrator).
class TBenchDocumentsEdit : public TvqrDocumentsEdit {
public:
    TBenchDocumentsEdit() { SetBounds(0, 0, 320, 24); }
    TkvcSQLTransaction* Transaction() override { return Session().Transaction.get(); }
};

// Two words as a user types them: a kind of contract and a number part.
std::string Typed(int vIndex) {
    static const char* const kinds[] = {"إيجار", "توريد", "صيانة", "عمل", "شراكة"};
    return std::string(kinds[vIndex % 5]) + " " + std::to_string(1000 + vIndex * 4111);
}

void BM_DocumentsDropDownSearch(benchmark::State& state) {
    benchDroopy::ReloadPages<TBenchDocumentsEdit>(state, kSearches, Typed);
}
BENCHMARK(BM_DocumentsDropDownSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string Literal(const std::string& vValue) {
    std::string quoted = "'";
    for (char c : vValue)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// The search as one would write it by hand: $1 and $2 the two words.
constexpr const char* kHandWritten =
    "prepare s(text, text, integer) as "
    "select d.\"DocID\", d.\"DocName\", d.\"DocCode\", d.\"DocParent\", p.\"DocName\" as \"PrntName\" "
    "from \"Documents\" d left join \"Documents\" p on p.\"DocID\" = d.\"DocParent\" "
    "where (lower(d.\"DocName\") like '%' || lower($1) || '%' or lower(d.\"DocCode\") like '%' || lower($1) || '%' "
    "or lower(p.\"DocName\") like '%' || lower($1) || '%' or exists (select 1 from \"DscData\" v where "
    "v.\"DscdGuid\" = 'Documents' and v.\"DscdID\" = d.\"DocID\" and lower(v.\"DscdValue\") like '%' || "
    "lower($1) || '%')) "
    "and (lower(d.\"DocName\") like '%' || lower($2) || '%' or lower(d.\"DocCode\") like '%' || lower($2) || '%' "
    "or lower(p.\"DocName\") like '%' || lower($2) || '%' or exists (select 1 from \"DscData\" v where "
    "v.\"DscdGuid\" = 'Documents' and v.\"DscdID\" = d.\"DocID\" and lower(v.\"DscdValue\") like '%' || "
    "lower($2) || '%')) "
    "order by d.\"DocName\" = $1 desc, lower(d.\"DocName\") like lower($1) || '%' desc, d.\"DocName\" "
    "limit $3;\n";

void BM_PsqlHandWrittenSearch(benchmark::State& state) {
    TBenchDocumentsEdit edit;
    TprmDBEditDroopyGrid* grid = benchDroopy::Open(edit, state);
    if (grid == nullptr) return;
    const Integer page = std::max<Integer>(grid->GetCompletedRows(), 1) + 1;
    edit.CloseUp(false);
    QCoreApplication::sendPostedEvents();
    std::string script = kHandWritten;
    for (int i = 0; i < kSearches; ++i) {
        const std::string typed = Typed(i);
        const size_t blank = typed.find(' ');
        script += "execute s(" + Literal(typed.substr(0, blank)) + ", " + Literal(typed.substr(blank + 1)) + ", " +
                  std::to_string(page) + ");\n";
    }
    const benchPostgre::TScriptFile file(script);
    for (auto _ : state)
        benchPostgre::Psql(Database(), {"-f", file.Path()});
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_PsqlHandWrittenSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqrDBCtrls_bench: set KV_BENCH_PG (or KV_TEST_PG) to the cluster's connection string\n");
        return 2;
    }
    tkForms::EnsureApplication(); // the look-up edits are widgets
    Database();
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_DocumentsDropDownSearch/real_time", "BM_PsqlHandWrittenSearch/real_time"}},
                                     benchRatio::TTimeKind::Real);
}
