// Links: mapkit
//
// 10,000 map tiles read by key through the SQLite tile store, beside the
// sqlite3 shell reading the same 10,000 rows by the same key in one run of a
// script of 10,000 statements.

#include "core/maps/mapClasses.h"
#include "bench/benchRatio.h"
#include "testing/kvRunTool.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both benchmarks read the same tiles from one SQLite file, which StoreFile builds on its first
// call, outside the timed loops. One finds them through TMapSQLiteConnection, the other pipes a
// script to the sqlite3 shell. main compares their real times, then deletes the folder.
constexpr int Side = 100; // 100 x 100 tiles

// X and Y run from 0 to 99, giving 10000 to 10099 and 6000 to 6099; the fill and both readers must
// build their keys here to match.
std::string TileKey(int X, int Y) {
    return mapClasses::TileName(14, 10000 + X, 6000 + Y);
}

// A store of 10,000 tiles of about 4 KB of PNG each, made once.
const std::string& StoreFile() {
    static const std::string file = [] {
        const fs::path folder = fs::temp_directory_path() / "mapTileStore_bench";
        // Clears what an interrupted run may have left, so the store starts empty.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string name = (folder / "mapData001.maps").string();
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(qRgb(135, 206, 250));
        {
            // The block ends the painter before the image is saved.
            QPainter painter(&image);
            for (int i = 0; i < 40; ++i)
                painter.drawLine(i * 7, 0, 255 - i * 5, 255);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        TMapSQLiteConnection store(name);
        for (int x = 0; x < Side; ++x)
            for (int y = 0; y < Side; ++y) {
                // Every tile holds the same PNG bytes; only the key differs.
                TMemoryStream data;
                data.WriteBuffer(bytes.constData(), bytes.size());
                store.Save("OSMapHttpStream", TileKey(x, y), data);
            }
        return name;
    }();
    return file;
}

void BM_StoreFind(benchmark::State& State) {
    const std::string& file = StoreFile();
    // Opened before the loop, so connecting is not timed.
    TMapSQLiteConnection store(file);
    for (auto _ : State) {
        size_t total = 0;
        for (int x = 0; x < Side; ++x)
            for (int y = 0; y < Side; ++y)
                total += store.Find("OSMapHttpStream", TileKey(x, y)).size();
        benchmark::DoNotOptimize(total);
        if (total == 0) State.SkipWithError("no tiles read");
    }
    State.SetItemsProcessed(State.iterations() * Side * Side);
}

void BM_Sqlite3Shell(benchmark::State& State) {
    const std::string& file = StoreFile();
    // The script is built untimed, but each iteration pays for starting the shell and collecting
    // its output.
    std::string script;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            script +=
                "select MapData from Maps where MapGuid = 'OSMapHttpStream' and MapName = '" + TileKey(x, y) + "';\n";
    for (auto _ : State) {
        int status = 0;
        const std::string out = kvtest::RunTool({"sqlite3", file}, script, status);
        benchmark::DoNotOptimize(out.size());
        if (status != 0 || out.empty()) State.SkipWithError("sqlite3 failed");
    }
    State.SetItemsProcessed(State.iterations() * Side * Side);
}

} // namespace

// Real time counts the shell's work, done in a child process, and adds the "/real_time" suffix
// that main's names must match.
BENCHMARK(BM_StoreFind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3Shell)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    const int result = benchRatio::RunAndCompare(argc, argv, {{"BM_StoreFind/real_time", "BM_Sqlite3Shell/real_time"}},
                                                 benchRatio::TTimeKind::Real);
    // Must name the folder StoreFile made; if it was never made, this does nothing.
    fs::remove_all(fs::temp_directory_path() / "mapTileStore_bench");
    return result;
}
