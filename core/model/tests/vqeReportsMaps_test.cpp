// The map cell of a location: its picture from tiles served on loopback, and
// the web map's search page it opens.
#include "core/model/vqeReports.h"

#include "core/maps/mapClasses.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include "testing/kvPythonHttpServer.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr Integer cZoom = TvqeMapCell::MapZoom;

// The colour of tile (X, Y): one of its own for each tile near the fixture's point.
QRgb TileColour(Integer X, Integer Y) {
    return qRgb(40 + (X % 5) * 40, 40 + (Y % 7) * 30, 180);
}

// PNG tiles of the OpenStreetMap address shape at the cell's zoom around Riyadh.
class TTiles {
public:
    TTiles() {
        for (Integer x = 20628; x <= 20637; ++x)
            for (Integer y = 14056; y <= 14067; ++y) {
                QImage image(256, 256, QImage::Format_RGB32);
                image.fill(TileColour(x, y));
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                const fs::path file =
                    FDir.Path() / std::to_string(cZoom) / std::to_string(x) / (std::to_string(y) + ".png");
                fs::create_directories(file.parent_path());
                std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
            }
        FServer = std::make_unique<kvtest::TPythonHttpServer>(FDir.Path().string());
    }
    std::string Base() const { return FServer->BaseURL(); }

private:
    kvtest::TempDir FDir;
    std::unique_ptr<kvtest::TPythonHttpServer> FServer;
};

// The tile under pixel (X, Y) of a picture of vWidth x vHeight centred on vPoint (the map's own arithmetic).
TPoint TileUnder(const TmapPoint& vPoint, Integer vWidth, Integer vHeight, Integer X, Integer Y) {
    const TmapDoublePoint t = vPoint.ToTileXY();
    const double offX = std::floor((t.X - std::trunc(t.X)) * 256), offY = std::floor((t.Y - std::trunc(t.Y)) * 256);
    const double left = vWidth / 2 - offX, top = vHeight / 2 - offY; // the centre tile's corner
    return {Integer(std::trunc(t.X) + std::floor((X - left) / 256)),
            Integer(std::trunc(t.Y) + std::floor((Y - top) / 256))};
}

class TvqeMapCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        mapClasses::ResetProviderHosts();
    }
    void TearDown() override {
        mapClasses::ResetProviderHosts();
        TvqeMapCell::OpenURLProc() = [](const std::string& vURL) { kvUtils::OpenURL(vURL); };
    }
};

} // namespace

TEST_F(TvqeMapCellTest, TheCellPaintsTheMapAroundItsLocationAtZoomFifteen) {
    TTiles tiles;
    mapClasses::SetProviderHost("OSMapHosts", tiles.Base() + ";" + tiles.Base() + ";" + tiles.Base());
    TvqeMapCell cell;
    cell.SetAsString("24.7136,46.6753");
    EXPECT_EQ(cell.AsString(), "24.7136,46.6753");
    EXPECT_TRUE(cell.OwnerDraw());
    EXPECT_EQ(cell.CellHeight(), 580);

    const Integer w = TvqeMapCell::MapWidth, h = TvqeMapCell::MapHeight;
    TBitmap page(w, h);
    page.Canvas().Brush().SetColor(clWhite);
    cell.Paint(page.Canvas(), {0, 0, w, h}, TPaintInfo());
    const QImage image = page.ToImage();
    image.save(QString::fromStdString((fs::temp_directory_path() / "vqeMapCell.png").string()));
    const TmapPoint point("24.7136,46.6753", cZoom);
    // Tiles in every corner and beside the centre, each in its own colour.
    const TPoint probes[] = {
        {3, 3}, {w - 4, 3}, {3, h - 4}, {w - 4, h - 4}, {w / 2 + 30, h / 2 + 30}, {w / 2 - 40, h / 2 - 90}};
    for (const TPoint& p : probes) {
        SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
        const TPoint tile = TileUnder(point, w, h, p.X, p.Y);
        EXPECT_EQ(image.pixel(p.X, p.Y) & 0xFFFFFF, TileColour(tile.X, tile.Y) & 0xFFFFFF);
    }
    // The centre is marked: its pixel differs from the tile under it.
    const TPoint centre = TileUnder(point, w, h, w / 2, h / 2);
    EXPECT_NE(image.pixel(w / 2, h / 2) & 0xFFFFFF, TileColour(centre.X, centre.Y) & 0xFFFFFF);

    // No location: the cell's colour alone, nothing fetched.
    cell.SetAsString("حي العليا");
    TBitmap blank(w, h);
    blank.Canvas().Brush().SetColor(clWhite);
    cell.Paint(blank.Canvas(), {0, 0, w, h}, TPaintInfo());
    EXPECT_EQ(blank.ToImage().pixel(w / 2, h / 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(TvqeMapCell::CreateMapPicture(TmapPoint()), nullptr);
}

TEST_F(TvqeMapCellTest, ShowGoogleOpensTheWebMapsSearchPageOfALocationOnly) {
    std::vector<std::string> opened;
    TvqeMapCell::OpenURLProc() = [&](const std::string& vURL) { opened.push_back(vURL); };
    TvqeMapCell::ShowGoogle("21.4858,39.1925"); // no web map configured
    EXPECT_TRUE(opened.empty());
    mapClasses::SetProviderHost("WebMapHost", "https://maps.example.net/");
    TvqeMapCell::ShowGoogle("21.4858, 39.1925");
    TvqeMapCell::ShowGoogle("حي العليا & شارع التحلية");
    TvqeMapCell::ShowGoogle("");
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://maps.example.net/maps/search/?api=1&query=21.4858%2C39.1925"}));
}
