// Links: docvault
// Importing attachments over a firm database made from the schema projects,
// in one run, two ways:
//   - through the documents library: vqrUtils::AttImportList of 10,000 files
//     in one call, each read from disk, its text extracted by the indexer of
//     its type, stored as a large object and inserted with its search text,
//     all in one level of the session's transaction, as the import dialog
//     runs it;
//   - psql running the same inserts as one script in one transaction: each
//     file's bytes through lo_from_bytea and its text through
//     to_tsvector('english', ...).
// Then a two-word search ("فاتورة Riyadh", each word a prefix) over the
// 10,000 rows, both ways: the library's query text bound on the session's
// transaction, and psql running the same select.
// The files are short Arabic and English invoices and delivery notes (.txt
// and .html), with long Arabic names. Before timing, both imports are run
// once and compared row by row (name, size, the stored bytes' MD5), and both
// searches must find the same rows of the library's import; the ratios at the end are psql's time over
// the library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqrAttImport_bench.sh
// starts a cluster and runs this.

#include "modules/documents/vqrUtils.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr const char* kDatabase = "kv_bench_attachments";
constexpr const char* kPassword = "bench-password";
constexpr const char* kSearch = "فاتورة Riyadh";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        benchPostgre::Psql(firm, {"-c", "insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", "
                                        "\"UsrIsCategory\", \"UsrPassword\") values (500, 'أمين الأرشيف', 'archivist', "
                                        "false, '" +
                                            vqeSessions::HashPassword(kPassword) + "')"});
        return true;
    }();
    (void)filled;
}

// The file i: an invoice or a delivery note, Arabic or English, text or HTML.
struct TBenchFile {
    std::string Name;
    std::string Bytes;
};

TBenchFile BenchFile(int i) {
    const std::string number = std::to_string(100000 + i);
    const std::string amount = std::to_string(100 + i % 9000) + "." + std::to_string(10 + i % 90);
    switch (i % 4) {
    case 0:
        return {"فاتورة ضريبية مبسطة للعميل مؤسسة النور للتجارة رقم " + number + ".txt",
                "فاتورة ضريبية رقم " + number + " للعميل مؤسسة النور للتجارة في الرياض، المبلغ " + amount +
                    " ريال شامل الضريبة، تاريخ الاستحقاق ٢٠٢٦/٠٣/١٥"};
    case 1:
        return {"invoice-" + number + ".txt", "Tax invoice " + number + " for Al Noor Trading, Riyadh: " + amount +
                                                  " SAR including VAT, due 2026-03-15, paid by bank transfer"};
    case 2:
        return {"سند تسليم البضاعة إلى مستودع جدة رقم " + number + ".html",
                "<html><body dir=\"rtl\"><h1>سند تسليم رقم " + number +
                    "</h1><p>تم تسليم ٢٤ صندوقا إلى مستودع جدة مع الفاتورة المرفقة</p></body></html>"};
    default:
        return {"delivery-note-" + number + ".html",
                "<html><body><h1>Delivery note " + number +
                    "</h1><p>24 boxes delivered to the Jeddah warehouse with invoice attached</p></body></html>"};
    }
}

// The folder of the generated files, made once and removed at the end.
class TBenchFolder {
public:
    TBenchFolder() : FPath(fs::temp_directory_path() / ("kv_bench_attachments_" + std::to_string(::getpid()))) {
        fs::create_directories(FPath);
        for (int i = 0; i < kFiles; ++i) {
            const TBenchFile file = BenchFile(i);
            std::ofstream out(FPath / file.Name, std::ios::binary);
            out << file.Bytes;
            FFiles.push_back((FPath / file.Name).string());
        }
    }
    ~TBenchFolder() {
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    const std::vector<std::string>& Files() const { return FFiles; }

private:
    fs::path FPath;
    std::vector<std::string> FFiles;
};

const TBenchFolder& Folder() {
    static const TBenchFolder folder;
    return folder;
}

TAttachmentsInfo Target() {
    TAttachmentsInfo target;
    target.Guid = "Documents";
    target.RefMuniment = 3;
    target.RefID = 2147483001;
    target.RefNumber = 2147483002;
    target.RefName = "أرشيف فواتير المبيعات";
    return target;
}

// The process's session (the one the import works in), logged in as the
// archivist.
TvqeSession& Session() {
    static TvqeSession* session = [] {
        Fill();
        tkForms::EnsureApplication();
        std::unique_ptr<TvqeSession> made = rtl::New<TvqeSession>();
        TvqeSession* kept = made.get();
        prmEngines::Core()->Sessions()->Add(std::move(made));
        if (!kept->Connect(benchFirm::LogInParams(kDatabase, "archivist", kPassword)))
            throw std::runtime_error("Cannot log in as the archivist");
        return kept;
    }();
    return *session;
}

std::string FirmInfo() {
    Fill();
    return benchPostgre::DatabaseInfo(kDatabase);
}

// Empties the attachments and their large objects.
void ClearAttachments() {
    benchPostgre::Psql(FirmInfo(),
                       {"-o", "/dev/null", "-c",
                        "select lo_unlink(\"AttOID\"::oid) from \"Attachments\"; delete from \"Attachments\"", "-c",
                        "vacuum analyze \"Attachments\""});
}

void ImportThroughLibrary() {
    (void)Session();
    vqrUtils::AttImportList(Target(), Folder().Files());
}

std::string HexBytes(const std::string& vBytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(vBytes.size() * 2);
    for (const unsigned char c : vBytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string Quoted(const std::string& vText) {
    std::string quoted = "'";
    for (const char c : vText)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// The peer's script: the same rows, the search text the file's own words
// (its text, or its HTML without the tags, as the indexers read them).
const benchPostgre::TScriptFile& PeerScript() {
    static const benchPostgre::TScriptFile script = [] {
        std::string sql = "begin;\n";
        for (int i = 0; i < kFiles; ++i) {
            const TBenchFile file = BenchFile(i);
            const fs::path name(file.Name);
            const std::string text = name.extension() == ".html"
                                         ? "regexp_replace(" + Quoted(file.Bytes) + ", '<[^>]*>', ' ', 'g')"
                                         : Quoted(file.Bytes);
            sql += "insert into \"Attachments\" (\"AttGuid\", \"AttRefMuniment\", \"AttRefID\", \"AttRefNumber\", "
                   "\"AttName\", \"AttSize\", \"AttExtension\", \"AttType\", \"AttOID\", \"AttData\", \"AttCaption\") "
                   "values ('Documents', 3, 2147483001, 2147483002, " +
                   Quoted(file.Name) + ", " + std::to_string(file.Bytes.size()) + ", " +
                   Quoted(name.extension().string()) + ", 0, lo_from_bytea(0, '\\x" + HexBytes(file.Bytes) +
                   "')::text, to_tsvector('english', " + text + "), " + Quoted(name.stem().string()) + ");\n";
        }
        sql += "commit;\n";
        return benchPostgre::TScriptFile(sql);
    }();
    return script;
}

void ImportThroughPsql() {
    benchPostgre::Psql(FirmInfo(), {"-f", PeerScript().Path()});
}

// What psql prints for vSQL, its output in one text.
std::string PsqlOutput(const std::string& vSQL) {
    return benchPostgre::PsqlText(FirmInfo(), vSQL);
}

// Each row's name, size and stored bytes' digest, in name order.
std::string StoredRows() {
    return PsqlOutput("select string_agg(concat_ws('|', \"AttName\", \"AttSize\", md5(lo_get(\"AttOID\"::oid))), "
                      "E'\\n' order by \"AttName\") from \"Attachments\"");
}

const std::string& SearchSQL() {
    static const std::string sql = "select \"AttName\" from \"Attachments\" where \"AttData\" @@ to_tsquery('english', "
                                   "?Query) order by \"AttName\"";
    return sql;
}

// The names the library's search finds.
std::vector<std::string> SearchThroughLibrary() {
    std::vector<std::string> names;
    prmDB::TRExecute(
        *Session().GetTransaction(),
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(SearchSQL());
            kvFields::WriteAsString(Command.Param("Query"), vqrUtils::to_tsQuery(kSearch));
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
                names.push_back(kvFields::ReadAsString(Command.Fields()->Items(0)));
        },
        false);
    return names;
}

std::string PeerSearchSQL() {
    std::string sql = SearchSQL();
    sql.replace(sql.find("?Query"), 6, Quoted(vqrUtils::to_tsQuery(kSearch)));
    return sql;
}

// Imports once each way and compares; leaves the library's rows in place for
// the searches.
size_t Compared() {
    static const size_t found = [] {
        (void)Session();
        ClearAttachments();
        ImportThroughPsql();
        const std::string peer = StoredRows();
        ClearAttachments();
        ImportThroughLibrary();
        const std::string ours = StoredRows();
        if (ours != peer) throw std::runtime_error("the imported rows and psql's differ");
        // Both searches over the library's rows, whose search text also
        // holds the Arabic words' other spellings.
        const std::string peerFound = PsqlOutput(PeerSearchSQL());
        std::string ourFound;
        const std::vector<std::string> names = SearchThroughLibrary();
        for (const std::string& name : names)
            ourFound += name + "\n";
        if (ourFound != peerFound) throw std::runtime_error("the searches find other rows");
        std::printf("the import and psql agree on %d rows; both searches find %zu\n", kFiles, names.size());
        return names.size();
    }();
    return found;
}

void BM_AttImportList(benchmark::State& State) {
    (void)Compared();
    for (auto _ : State) {
        State.PauseTiming();
        ClearAttachments();
        State.ResumeTiming();
        ImportThroughLibrary();
    }
    State.SetItemsProcessed(State.iterations() * kFiles);
}

void BM_PsqlAttImport(benchmark::State& State) {
    (void)Compared();
    for (auto _ : State) {
        State.PauseTiming();
        ClearAttachments();
        State.ResumeTiming();
        ImportThroughPsql();
    }
    State.SetItemsProcessed(State.iterations() * kFiles);
}

void BM_AttSearch(benchmark::State& State) {
    const size_t expected = Compared();
    ClearAttachments();
    ImportThroughLibrary();
    for (auto _ : State)
        if (SearchThroughLibrary().size() != expected) State.SkipWithError("the search found other rows");
}

void BM_PsqlAttSearch(benchmark::State& State) {
    (void)Compared();
    const std::string sql = PeerSearchSQL();
    for (auto _ : State)
        benchPostgre::Psql(FirmInfo(), {"-o", "/dev/null", "-c", sql});
}

BENCHMARK(BM_AttImportList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlAttImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AttSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlAttSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqrAttImport_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // The import shows its status text: an application without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_AttImportList/iterations:3/real_time", "BM_PsqlAttImport/iterations:3/real_time"},
         {"BM_AttSearch/iterations:20/real_time", "BM_PsqlAttSearch/iterations:20/real_time"}},
        benchRatio::TTimeKind::Real);
}
