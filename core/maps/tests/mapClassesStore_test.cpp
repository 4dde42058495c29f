// The SQLite tile store and the world database.

#include "core/maps/mapClasses.h"
#include "core/maps/mapShapes.h"

#include "base/commons/kvFields.h"
#include "framework/database/prmSQLite.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"
#include "testing/kvPythonHttpServer.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Encodes one solid colour as a PNG in memory. PNG keeps colours exactly, so a test can tell which
// tile it got by comparing a single pixel; the comparisons mask with 0xFFFFFF to leave out the
// alpha byte.
QByteArray StorePng(QRgb Colour) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An output stream does not create folders, so they are made first. The temporary stream closes at
// the end of its statement, so the whole file is on disk before a server or store reads it.
void WriteStoreFile(const fs::path& Path, const QByteArray& Bytes) {
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary).write(Bytes.constData(), Bytes.size());
}

// Polls for up to 500 × 10 ms, about 5 s, until the store has no running task, and only then runs
// the calls queued for this thread. In the other order, a call queued by a task that ends late
// would be left waiting. The ASSERT leaves only this helper; the calling test goes on.
void WaitForTasks(TDBMapCache& Store) {
    for (int i = 0; i < 500 && Store.RunningTasks() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Store.RunningTasks(), 0);
    while (rtl::CheckSynchronize(0)) {
    }
}

// Reads the file through the sqlite3 program, a separate process, so the answer shows what is
// really in the file and not what a store holds in memory. Columns come separated by '|' and each
// row ends with a line break, which the expected texts include.
std::string Sql(const std::string& File, const std::string& Statement) {
    int status = 0;
    const std::string out = kvtest::RunTool({"sqlite3", File, Statement}, status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

} // namespace

TEST(mapClassesStore, KeepsTilesInItsFile) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    // The OpenStreetMap tiles (zoom 3) in blue, the Google tile of the same place in green,
    // and an error page.
    WriteStoreFile(dir.Path() / "www" / "3" / "1" / "2.png", StorePng(qRgb(0, 0, 200)));
    WriteStoreFile(dir.Path() / "www" / "3" / "2" / "2.png", StorePng(qRgb(0, 0, 201)));
    // The Google address has no '?', so the part from "lyrs=" on belongs to the path and can be
    // served as a plain file of that name.
    WriteStoreFile(dir.Path() / "www" / "vt" / "lyrs=m@999&hl=ar&x=1&y=2&z=3&s=Gal", StorePng(qRgb(0, 200, 0)));
    WriteStoreFile(dir.Path() / "www" / "3" / "5" / "5.png", QByteArray("<html>error</html>"));
    kvtest::TPythonHttpServer server((dir.Path() / "www").string());
    ASSERT_TRUE(server.Running());
    // Hosts are used in turn, so the same server is given for all three places and each request
    // finds the same files.
    mapClasses::SetProviderHost("OSMapHosts", server.BaseURL() + ";" + server.BaseURL() + ";" + server.BaseURL());
    mapClasses::SetProviderHost("GoogleHost", server.BaseURL());
    // Set before any store is built: a store created without a file name opens mapData001.maps in
    // this folder, which the test itself does not create.
    mapClasses::MAP_CACHE_PATH = (dir.Path() / "cache").string();
    const std::string file = (dir.Path() / "cache" / "mapData001.maps").string();

    auto osm = mapMapClasses().CreateMap("OSMapHttpStream");
    osm->SetZoom(3);
    int repaints = 0;
    osm->OnRequestFinish = [&](TObject*) { ++repaints; };
    {
        TDBMapCache store(osm.get());
        ASSERT_TRUE(store.Database().Opened());
        EXPECT_EQ(store.Database().DBName(), file);
        EXPECT_EQ(Sql(file, ".schema"), "CREATE TABLE maps (\n  MapGuid text,\n  MapName text,\n  MapData blob,\n"
                                        "  MapCreateDae datetime default current_timestamp,\n"
                                        "  primary key (MapGuid, MapName));\n");
        // Outside the world: the empty tile.
        EXPECT_EQ(store.TileXY(-1, 0)->Image().pixel(0, 0) & 0xFFFFFF, qRgb(135, 206, 250) & 0xFFFFFF);
        // One loading image is shared by the tiles still on their way, (1, 2) and (5, 5) alike, so
        // comparing pointers is enough to tell whether a tile has arrived.
        TBitmap* loading = store.TileXY(1, 2);
        EXPECT_EQ(store.TileXY(1, 2), loading);
        EXPECT_EQ(store.TileXY(5, 5), loading);
        WaitForTasks(store);
        // Two tiles were requested but only (1, 2) brought a picture; the error page for (5, 5)
        // causes no repaint.
        EXPECT_EQ(repaints, 1);
        // Now read from the file.
        EXPECT_EQ(store.Database().Find("OSMapHttpStream", "3_1_2").substr(0, 8), "iVBORw0K");
        TBitmap* tile = store.TileXY(1, 2);
        ASSERT_NE(tile, loading);
        EXPECT_EQ(tile->Image().pixel(3, 3) & 0xFFFFFF, qRgb(0, 0, 200) & 0xFFFFFF);
        // The error page is asked for again and never saved.
        EXPECT_FALSE(store.IsRequested("OSMapHttpStream_3_5_5"));
        EXPECT_EQ(store.TileXY(5, 5), loading);
        WaitForTasks(store);
        // The same tile saved twice leaves one row.
        TMemoryStream again;
        // Blue 202 differs from the 201 that the server gives for the same tile, so the two
        // pictures can be told apart.
        const QByteArray bytes = StorePng(qRgb(0, 0, 202));
        again.WriteBuffer(bytes.constData(), bytes.size());
        store.Database().Save("OSMapHttpStream", "3_2_2", again);
        // The primary key (MapGuid, MapName) allows no second row, so the repeated save has to
        // cope with the row already there.
        store.Database().Save("OSMapHttpStream", "3_2_2", again);
        // Offline stops only the direct fetch.
        EXPECT_NE(store.TileFromUrl(2, 2), nullptr);
        osm->Offline = true;
        EXPECT_EQ(store.TileFromUrl(2, 2), nullptr);
        // The map outlives this store and serves later ones, which need downloads again.
        osm->Offline = false;
    }
    // There is no 3_5_5 row, as the error page was never stored.
    EXPECT_EQ(Sql(file, "select MapGuid, MapName from maps order by MapName"),
              "OSMapHttpStream|3_1_2\nOSMapHttpStream|3_2_2\n");
    // Base64 text of the PNG file.
    const std::string text =
        Sql(file, "select typeof(MapData), substr(MapData, 1, 8) from maps where MapName = '3_1_2'");
    // A column declared blob converts nothing in SQLite, so typeof reports how the value was
    // really stored.
    EXPECT_EQ(text, "text|iVBORw0K\n");

    // A second store of another provider shares the file, apart.
    auto google = mapMapClasses().CreateMap("GoogleMap");
    google->SetZoom(3);
    {
        TDBMapCache store(google.get());
        ASSERT_TRUE(store.Database().Opened());
        // The file already has a 3_1_2 row, but under the other provider's name, so this lookup
        // must miss it.
        EXPECT_EQ(store.TileFromDB(1, 2), nullptr);
        store.TileXY(1, 2);
        WaitForTasks(store);
        TBitmap* tile = store.TileXY(1, 2);
        EXPECT_EQ(tile->Image().pixel(3, 3) & 0xFFFFFF, qRgb(0, 200, 0) & 0xFFFFFF);
    }
    {
        // A new store has no tiles in memory, and nothing is waited for here: blue on the first
        // call means the tile came from the file.
        TDBMapCache store(osm.get());
        EXPECT_EQ(store.TileXY(1, 2)->Image().pixel(3, 3) & 0xFFFFFF, qRgb(0, 0, 200) & 0xFFFFFF);
    }
    EXPECT_EQ(Sql(file, "select MapGuid, MapName from maps order by MapGuid, MapName"),
              "GoogleMap|3_1_2\nOSMapHttpStream|3_1_2\nOSMapHttpStream|3_2_2\n");

    // A file that is no database: the store works from downloads.
    WriteStoreFile(dir.Path() / "broken.maps", QByteArray(4096, 'x'));
    {
        TDBMapCache store(osm.get(), (dir.Path() / "broken.maps").string());
        EXPECT_FALSE(store.Database().Opened());
        TBitmap* loading = store.TileXY(1, 2);
        WaitForTasks(store);
        TBitmap* tile = store.TileXY(1, 2);
        ASSERT_NE(tile, loading);
        EXPECT_EQ(tile->Image().pixel(3, 3) & 0xFFFFFF, qRgb(0, 0, 200) & 0xFFFFFF);
    }
    // These settings are shared by the whole process and would otherwise carry over into the tests
    // that follow.
    mapClasses::MAP_CACHE_PATH.clear();
    mapClasses::ResetProviderHosts();
}

namespace {

// A world database of two countries and a row without a country.
void MakeWorld(const std::string& File) {
    // The file does not exist yet, so automatic creation is switched on before connecting. Tables
    // and rows are all written in one transaction and become visible to TWorldDB with its commit.
    auto connection = rtl::New<TprmSQLiteConnection>();
    connection->SetResource(File);
    connection->SetAutoCreate(true);
    connection->Connect();
    auto transaction = connection->CreateTransaction();
    transaction->Start();
    for (const char* sql :
         {"create table TimeZoneShapes (TzsName text, TzsType integer, TzsData text, TzsTimeZone integer, "
          "TzsXMin real, TzsXMax real, TzsYMin real, TzsYMax real)",
          "create table Countries (CtyName text, CtyCode text)",
          "create table Cities (CtiCity text, CtiCountry text, CtiLatitude real, CtiLongitude real)",
          "insert into Countries values ('السعودية', 'SA'), ('Square', 'SQ')",
          "insert into Cities values ('الرياض', 'SA', 24.7136, 46.6753), ('جدة', 'SA', 21.4858, 39.1925), "
          "('Corner', 'SQ', 10, 10)"})
        transaction->CreateCommand(sql)->Execute();
    // One command serves every shape row, with values bound by name. The shape's content holds
    // arbitrary bytes as characters, which could not simply be written into the statement's text.
    auto insert = transaction->CreateCommand(
        "insert into TimeZoneShapes values (?Name, ?Type, ?Data, ?Zone, ?XMin, ?XMax, ?YMin, ?YMax)");
    auto add = [&](const std::string& Name, const std::vector<TDoublePoints>& Parts, Integer Zone) {
        TPolygonShape shape;
        shape.Parts = Parts;
        // The box starts inside out, so the first point sets all four limits. The triangle below
        // ends with X and Y both from -40 to -20.
        double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
        for (const auto& part : Parts)
            for (const TDoublePoint& p : part) {
                xmin = std::min(xmin, p.X), xmax = std::max(xmax, p.X);
                ymin = std::min(ymin, p.Y), ymax = std::max(ymax, p.Y);
            }
        // The header takes the box as XMin, YMin, XMax, YMax, whereas the table's columns run
        // XMin, XMax, YMin, YMax.
        shape.Header = {xmin, ymin, xmax, ymax, 0, 0};
        kvFields::WriteAsString(insert->Param("Name"), Name);
        kvFields::WriteAsInteger(insert->Param("Type"), 5);
        kvFields::WriteAsString(insert->Param("Data"), shape.AsString());
        kvFields::WriteAsInteger(insert->Param("Zone"), Zone);
        kvFields::WriteAsDouble(insert->Param("XMin"), xmin);
        kvFields::WriteAsDouble(insert->Param("XMax"), xmax);
        kvFields::WriteAsDouble(insert->Param("YMin"), ymin);
        kvFields::WriteAsDouble(insert->Param("YMax"), ymax);
        insert->Execute();
        // Ends this run of the command so that the next call can bind new values and execute it
        // again.
        insert->Close();
    };
    // A rough Saudi Arabia around Riyadh and Jeddah.
    add("السعودية", {{{36, 16}, {56, 16}, {56, 32}, {36, 32}}}, 0);
    // Another row of the same area of another time zone is never searched.
    add("Other", {{{36, 16}, {56, 16}, {56, 32}, {36, 32}}}, 1);
    // Two overlapping squares: the first row wins.
    add("Square", {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}}, 0);
    add("Overlap", {{{5, 5}, {25, 5}, {25, 25}, {5, 25}}}, 0);
    // A triangle without a Countries row, its box wider than itself.
    add("Nowhere", {{{-40, -40}, {-20, -40}, {-40, -20}}}, 0);
    // The command is released before its transaction is committed.
    insert.reset();
    transaction->Commit();
}

} // namespace

// Checks the search in its two steps, first the row's box and then the polygon itself, and the
// names joined from Countries and Cities. GetInfo takes latitude first, while the shapes above
// list longitude first.
TEST(mapClassesStore, WorldDatabaseNamesCountryAndCity) {
    kvtest::TempDir dir;
    const std::string file = dir.File("world.sqlite");
    MakeWorld(file);
    TWorldDB world(file);
    ASSERT_TRUE(world.Opened());
    struct Case {
        double Latitude, Longitude;
        const char* Country;
        const char* City;
    };
    // The triangle's slanted side is the line where latitude and longitude add up to -60: (-30,
    // -30) lies on it and is found, while (-21, -21) adds up to -42 and is outside, though within
    // the box. (22, 22) is past the first square's limit of 20, so only Overlap holds it; having
    // no Countries row, it gets empty brackets and no city.
    const Case cases[] = {
        {24.70, 46.70, "السعودية (SA)", "الرياض"},
        {21.50, 39.20, "السعودية (SA)", "جدة"},
        // On the box's edge: that row is not searched.
        {16, 40, "", ""},
        // The polygon's border counts as inside (the box is wider than the triangle's slanted side).
        {-30, -30, "Nowhere ()", ""},
        {10, 10, "Square (SQ)", "Corner"},
        // In both squares: the first row.
        {10, 15, "Square (SQ)", "Corner"},
        {22, 22, "Overlap ()", ""},
        // Inside the triangle's box, outside the triangle.
        {-21, -21, "", ""},
        {60, 60, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Latitude) + "," + std::to_string(c.Longitude));
        const TTimeZoneInfo info = world.GetInfo(c.Latitude, c.Longitude);
        EXPECT_EQ(info.Country, c.Country);
        EXPECT_EQ(info.City, c.City);
    }
    // A missing file does not raise: the object stays closed and answers an empty country, even
    // for a point that the database above places in a country.
    TWorldDB missing(dir.File("none.sqlite"));
    EXPECT_FALSE(missing.Opened());
    EXPECT_EQ(missing.GetInfo(24.7, 46.7).Country, "");
}
