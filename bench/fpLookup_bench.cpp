// Links: userkit
// Finding a patient by a finger among 5,000 enrolled templates
// (KV_BENCH_FP_TEMPLATES), two ways, in one run:
//   - as the clinics' patient look-up does it: the patients' enrolled fingers
//     read from "ElmFingers" and each matched against the sample through the
//     client's reader (the reader-library device on the simulated reader
//     library of testing/fakefp, its capture thread running) until one
//     matches; the sample is the last patient's finger, so every template is
//     read and matched;
//   - psql reading the same rows with the same query into /dev/null.
// Before timing, the look-up's answer is checked to be the last patient. The
// ratio at the end is psql's time over ours (above 1: we are faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG); bench/fpLookup_bench.sh starts a cluster
// and runs this.

#include "core/fingerprint/zkClasses.h"
#include "core/fingerprint/zkfpAPI.h"
#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesEncoding.h"

#include "base/commons/kvFields.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include "testing/fakefp/fakefp.h"

#include "platform/toolkit/tkForms.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_fp";
const long long kTemplates = benchPostgre::SizeFromEnvironment("KV_BENCH_FP_TEMPLATES", 5000, 10);
// The clinics' look-up query.
constexpr const char* kLookup = "select f.\"EmfElement\", f.\"EmfFMD\" from \"ElmFingers\" f join \"Patients\" p on "
                                "p.\"PntID\" = f.\"EmfElement\"";

// A patient's 512-byte template: the patient's number in its first eight
// bytes, then a pattern of it.
TBytes Finger(long long vPatient) {
    TBytes bytes(512);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i < 8 ? (vPatient >> (8 * i)) & 0xFF
                                              : (static_cast<long long>(i) * 31 + vPatient * 7) & 0xFF);
    return bytes;
}

void Fill() {
    static const bool filled = [] {
        const std::string info = benchPostgre::NewDatabase(kDatabase);
        // The templates as the reader hands them: Base64 of the bytes, built by the server alike.
        const std::string script =
            "create table \"Patients\" (\"PntID\" bigint primary key, \"PntName\" varchar(120));\n"
            "create table \"ElmFingers\" (\"EmfID\" bigserial primary key, \"EmfElement\" bigint, \"EmfFinger\" "
            "integer, \"EmfFMD\" text);\n"
            "insert into \"Patients\" select 9007199254740000 + i, 'مريض رقم ' || i from generate_series(1, " +
            std::to_string(kTemplates) +
            ") i;\n"
            "insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\") select 9007199254740000 + i, 2, "
            "replace(encode((select string_agg(set_byte('\\x00'::bytea, 0, (case when b < 8 then (i::bigint >> (8 * b)) & 255 "
            "else (b * 31 + i * 7) & 255 end)::int), '' order by b) from generate_series(0, 511) b), 'base64'), "
            "E'\\n', '') from generate_series(1, " +
            std::to_string(kTemplates) +
            ") i order by i;\n"
            "analyze;\n";
        const benchPostgre::TScriptFile file(script);
        benchPostgre::Psql(info, {"-f", file.Path()});
        return true;
    }();
    (void)filled;
}

struct TLookup {
    TLookup() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        tkForms::EnsureApplication();
        Fill();
        // The simulated reader, lying idle: no finger on it while the look-up runs.
        void* fake = ::dlopen(KV_FAKEFP, RTLD_NOW | RTLD_LOCAL);
        auto setInt = reinterpret_cast<void (*)(const char*, int)>(::dlsym(fake, "fakefp_SetInt"));
        setInt("Fingers", 0);
        zkfpAPI::SetLibraryFileName(KV_FAKEFP);
        Device = vqClasses::FingerPrintDevices()->CreateDevice("ZKDLLFingerPrintDevice");
        if (!Device || !Device->Connect()) throw std::runtime_error("the simulated reader did not open");
        Connection = benchFirm::Connect(kDatabase);
        Transaction = Connection->CreateTransaction();
        Sample = prmClasses::prmBase64Encode(Finger(kTemplates));
    }
    ~TLookup() {
        Transaction.reset();
        Device.reset();
    }
    std::unique_ptr<TCustomFingerPrintDevice> Device;
    std::unique_ptr<TkvcPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::string Sample;
};

TLookup& Lookup() {
    static TLookup lookup;
    return lookup;
}

Int64 LookupThroughReader() {
    TLookup& lookup = Lookup();
    std::unique_ptr<TkvcSQLCommand> command = lookup.Transaction->CreateCommand();
    command->SetSQLText(kLookup);
    while (command->Fetch())
        if (lookup.Device->Verify(kvFields::ReadAsString(command->Field("EmfFMD")), lookup.Sample))
            return kvFields::ReadAsInt64(command->Field("EmfElement"));
    return 0;
}

void LookupThroughPsql() {
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-At", "-o", "/dev/null", "-c", kLookup});
}

void Compared() {
    static const bool compared = [] {
        const Int64 found = LookupThroughReader();
        const std::string ours = std::to_string(found);
        const std::string peer = benchPostgre::PsqlFirstLine(
            benchPostgre::DatabaseInfo(kDatabase),
            "select max(\"EmfElement\") || ' ' || count(*) from (" + std::string(kLookup) + ") q");
        const std::string expected = std::to_string(9007199254740000LL + kTemplates);
        benchPostgre::RequireSameRows(ours == expected && peer == expected + " " + std::to_string(kTemplates),
                                      "fplookup", "the finger look-up", ours, peer);
        // The server's Base64 is the reader's: the last patient's stored text is the sample.
        const std::string stored = benchPostgre::PsqlFirstLine(
            benchPostgre::DatabaseInfo(kDatabase),
            "select \"EmfFMD\" from \"ElmFingers\" where \"EmfElement\" = " + expected);
        benchPostgre::RequireSameRows(stored == Lookup().Sample, "fplookup", "the stored template", Lookup().Sample,
                                      stored);
        std::printf("the look-up finds patient %s after matching %lld templates\n", ours.c_str(), kTemplates);
        return true;
    }();
    (void)compared;
}

void BM_FingerLookupReader(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchmark::DoNotOptimize(LookupThroughReader());
    State.SetItemsProcessed(State.iterations() * kTemplates);
}

void BM_FingerLookupPsql(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        LookupThroughPsql();
    State.SetItemsProcessed(State.iterations() * kTemplates);
}

BENCHMARK(BM_FingerLookupReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FingerLookupPsql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "fpLookup_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_FingerLookupReader/iterations:5/real_time", "BM_FingerLookupPsql/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    Lookup().Device.reset();
    return result;
}
