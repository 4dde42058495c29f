/*
 * Checks the shapefile reader, the shape classes and the point-in-ring arithmetic against known
 * geometry. A Python script run once for the suite writes small shapefiles into a shared temporary
 * folder, and the fixture tests open them by base name. They read the shapes and send some back
 * out through a stream or a text, damage the bytes in memory and expect a refusal, and compare the
 * CSV export character by character. The ring test needs no files.
 */
#include "core/maps/mapShapes.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Shapefiles written by pyshp (Debian's python3-pyshp).
constexpr const char* FixtureScript = R"(
import sys, shapefile
out = sys.argv[1]
with shapefile.Writer(out + '/points', shapeType=shapefile.POINT) as w:
    w.field('n', 'N')
    w.point(46.6753, 24.7136); w.record(1)
    w.point(1, 2); w.record(2)
with shapefile.Writer(out + '/multipoint', shapeType=shapefile.MULTIPOINT) as w:
    w.field('n', 'N')
    w.multipoint([[0, 0], [4, 0], [4, 4], [0, 4]]); w.record(1)
with shapefile.Writer(out + '/lines', shapeType=shapefile.POLYLINE) as w:
    w.field('n', 'N')
    w.line([[[0, 0], [1, 1], [2, 0]], [[5, 5], [6, 6]]]); w.record(1)
with shapefile.Writer(out + '/polygon', shapeType=shapefile.POLYGON) as w:
    w.field('n', 'N')
    w.poly([[[0, 0], [0, 10], [10, 10], [10, 0], [0, 0]], [[3, 3], [6, 3], [6, 6], [3, 6], [3, 3]]]); w.record(1)
with shapefile.Writer(out + '/pointz', shapeType=shapefile.POINTZ) as w:
    w.field('n', 'N')
    w.pointz(1, 2, 3); w.record(1)
)";

class Shapes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FDir = new kvtest::TempDir;
        // The stream is a temporary that ends with this statement, so the script is flushed and
        // closed before Python opens it.
        std::ofstream(FDir->File("make.py")) << FixtureScript;
        int status = 0;
        const std::string out =
            kvtest::RunTool({"/usr/bin/python3", FDir->File("make.py"), FDir->Path().string()}, status);
        ASSERT_EQ(status, 0) << out;
    }
    static void TearDownTestSuite() {
        delete FDir;
        FDir = nullptr;
    }
    static std::string File(const std::string& Name) { return FDir->File(Name + ".shp"); }
    static kvtest::TempDir* FDir;
};

kvtest::TempDir* Shapes::FDir = nullptr;

std::string ReadText(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(Shapes, ReadsEveryKindFromPyshpFiles) {
    const TShapeFile points(File("points"));
    EXPECT_EQ(points.Header().FileCode, 9994);
    // The header counts 16-bit words: two point records of 28 bytes after the 100-byte header make
    // 156 bytes, stored as 78.
    EXPECT_EQ(points.Header().FileLength * 2, Integer(fs::file_size(File("points"))));
    ASSERT_EQ(points.Count(), 2);
    auto* point = dynamic_cast<TPointShape*>(points.Items(0));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->RecordNumber, 1u);
    EXPECT_EQ(point->Point.X, 46.6753);
    EXPECT_TRUE(point->InShape(46.6753, 24.7136));
    EXPECT_FALSE(point->InShape(46.6753, 24.7137));

    const TShapeFile multipoint(File("multipoint"));
    auto* cloud = dynamic_cast<TMultiPointShape*>(multipoint.Items(0));
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->Points.size(), 4u);
    // (2, 2) is none of the four points, so InShape must accept a place among them and not just a
    // match with one.
    EXPECT_TRUE(cloud->InShape(2, 2));
    EXPECT_EQ(cloud->BoundsRect().P2.X, 4);

    const TShapeFile lines(File("lines"));
    auto* line = dynamic_cast<TPolyLineShape*>(lines.Items(0));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->Parts.size(), 2u);
    EXPECT_EQ(line->Parts[0].size(), 3u);
    EXPECT_EQ(line->Parts[1].size(), 2u);

    const TShapeFile polygons(File("polygon"));
    auto* polygon = dynamic_cast<TPolygonShape*>(polygons.Items(0));
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(polygon->Parts.size(), 2u);
    // The closing points are dropped on reading ...
    EXPECT_EQ(polygon->Parts[0].size(), 4u);
    EXPECT_EQ(polygon->Parts[1].size(), 4u);
    EXPECT_TRUE(polygon->InShape(1, 1));
    EXPECT_FALSE(polygon->InShape(5, 5)); // in the hole
    EXPECT_FALSE(polygon->InShape(20, 5));
    // ... and not written back.
    TMemoryStream stream;
    polygon->SaveToStream(stream);
    // 176 bytes: 40 for the box and the two counts, 8 for the two part starts, 128 for eight
    // points of two doubles. With the closing points there would be ten points and 208 bytes.
    EXPECT_EQ(stream.Size(), 40 + 2 * 4 + 8 * 16);
    TPolyShapeHeader header;
    std::memcpy(&header, stream.Memory(), 40);
    EXPECT_EQ(header.Parts, 2);
    EXPECT_EQ(header.Points, 8);
    int32_t second = 0;
    // Offset 44 skips the header and the first part's start. The second ring starts at point 4
    // because the first has four points left.
    std::memcpy(&second, static_cast<const char*>(stream.Memory()) + 44, 4);
    EXPECT_EQ(second, 4);

    // The text form (one character per byte) gives the shape back.
    const std::string text = polygon->AsString();
    TPolygonShape copy;
    copy.SetAsString(text);
    EXPECT_EQ(copy.Parts, polygon->Parts);
    EXPECT_EQ(copy.AsString(), text);
    // Bytes above 0x7F are characters of two UTF-8 bytes.
    const std::string pointText = point->AsString();
    EXPECT_GT(pointText.size(), 16u);
    TPointShape pointCopy;
    pointCopy.SetAsString(pointText);
    EXPECT_EQ(pointCopy.Point.X, 46.6753);
    EXPECT_EQ(pointCopy.Point.Y, 24.7136);
}

TEST_F(Shapes, RefusesUnknownCutAndInconsistentFiles) {
    try {
        TShapeFile pointz(File("pointz"));
        FAIL() << "a PointZ file was read";
    } catch (const EShapeFileError& E) {
        EXPECT_STREQ(E.what(), "Invalide Shape ID");
    }
    const std::string bytes = ReadText(File("polygon"));
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    std::string counts = bytes;
    // The polygon's point count (record header 8, type 4, box 32, parts 4) made huge.
    const int32_t huge = 0x10000000;
    // At 16 bytes a point this count needs 2^32 bytes, which is zero in 32-bit arithmetic, so a
    // size check must be made in a wider type to refuse it.
    std::memcpy(counts.data() + 100 + 8 + 4 + 32 + 4, &huge, 4);
    std::string parts = bytes;
    // The first part starts after the second.
    const int32_t starts[2] = {9, 7};
    // The file holds ten points, closing ones included, so 9 and 7 are both valid indexes and just
    // their order is wrong.
    std::memcpy(parts.data() + 100 + 8 + 44, starts, 8);
    // The whole file is 320 bytes. Cutting 20 takes the last point and a quarter of the one
    // before; 118 bytes end six bytes into the box; 60 do not fill the file header.
    const Case cases[] = {
        {"cut in the points", bytes.substr(0, bytes.size() - 20)},
        {"cut in the box", bytes.substr(0, 100 + 8 + 10)},
        {"counts past the content", counts},
        {"parts past the points", parts},
        {"no header", bytes.substr(0, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream;
        stream.WriteBuffer(c.Bytes.data(), int64_t(c.Bytes.size()));
        // Writing leaves the position at the end; without the rewind every case would fail for
        // want of data, whatever its damage.
        stream.Seek(0, soBeginning);
        TShapeFile file;
        EXPECT_THROW(file.LoadFromStream(stream), EShapeFileError);
    }
}

TEST(mapShapes, PointInPolygon) {
    const TDoublePoints square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const TDoublePoints diamond = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // A spike pointing down to (3, 2) from the top edge.
    const TDoublePoints spike = {{0, 0}, {4, 0}, {4, 4}, {3, 4}, {3, 2}, {2, 4}, {0, 4}};
    const TDoublePoints triangle = {{0, 0}, {4, 0}, {0, 4}};
    struct Case {
        const char* Name;
        // A reference is enough even for the ring written inside the last case: aggregate
        // initialisation keeps that temporary alive as long as the array.
        const TDoublePoints& Ring;
        double X, Y;
        TPointInPolygonResult Result;
    };
    // The ray cases guard the counting of vertices. From (-2, 0) a ray to the right meets the
    // diamond at two corners and must count as outside. At y = 2 the spike's tip is touched but
    // not crossed, and the points on its two sides cover a ray going either way.
    const Case cases[] = {
        {"inside", square, 0.5, 0.5, pprInside},
        {"outside", square, 2, 0.5, pprOutside},
        {"on a vertical edge", square, 1, 0.5, pprBorder},
        {"on the bottom edge", square, 0.5, 0, pprBorder},
        {"on the top edge", square, 0.5, 1, pprBorder},
        {"ray through two vertices, outside", diamond, -2, 0, pprOutside},
        {"ray through a vertex, inside", diamond, 0, 0, pprInside},
        {"ray touching a spike", spike, 1, 2, pprInside},
        {"right of the spike", spike, 3.5, 2, pprInside},
        {"a triangle of three points", triangle, 1, 1, pprInside},
        {"on the triangle's slope", triangle, 2, 2, pprBorder},
        {"two points hold nothing", TDoublePoints{{0, 0}, {1, 1}}, 0.5, 0.5, pprOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(mapShapes::PointInRing(c.X, c.Y, c.Ring), c.Result);
    }
    const std::vector<TDoublePoints> withHole = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                                 {{3, 3}, {6, 3}, {6, 6}, {3, 6}}};
    EXPECT_TRUE(mapShapes::PointInPoly(1, 1, withHole));
    EXPECT_FALSE(mapShapes::PointInPoly(4, 4, withHole));
}

TEST_F(Shapes, ExportCSVListsLatitudeFirst) {
    kvtest::TempDir out;
    TShapeFile(File("points")).ExportCSV(out.File("points.csv"));
    // The file holds X 46.6753 and Y 24.7136, and Y is written first. A blank line follows each
    // shape, while the parts of one shape, as in the polyline below, take a line each without a
    // blank one between.
    EXPECT_EQ(ReadText(out.File("points.csv")), "24.71360000,46.67530000\r\n\r\n2.00000000,1.00000000\r\n\r\n");
    TShapeFile(File("multipoint")).ExportCSV(out.File("multipoint.csv"));
    EXPECT_EQ(ReadText(out.File("multipoint.csv")),
              "(0.00000000,0.00000000), (0.00000000,4.00000000), (4.00000000,4.00000000), (4.00000000,0.00000000)"
              "\r\n\r\n");
    TShapeFile(File("lines")).ExportCSV(out.File("lines.csv"));
    EXPECT_EQ(ReadText(out.File("lines.csv")),
              "(0.00000000,0.00000000), (1.00000000,1.00000000), (0.00000000,2.00000000)\r\n"
              "(5.00000000,5.00000000), (6.00000000,6.00000000)\r\n\r\n");
}
