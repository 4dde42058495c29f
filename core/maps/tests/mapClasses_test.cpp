#include "core/maps/mapClasses.h"

#include "framework/params/pmpClasses.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"
#include "testing/kvPythonHttpServer.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The colour of tile (x, y) at zoom z in the served fixtures.
QRgb TileColour(Integer Zoom, Integer X, Integer Y) {
    return qRgb(X & 0xFF, Y & 0xFF, 100 + Zoom);
}

QByteArray TilePng(Integer Zoom, Integer X, Integer Y) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(TileColour(Zoom, X, Y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void WriteFile(const fs::path& Path, const QByteArray& Bytes) {
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary).write(Bytes.constData(), Bytes.size());
}

// PNG tiles for the OpenStreetMap address shape ("/z/x/y.png") of zooms 1..5 around the origin.
class TTileServer {
public:
    TTileServer() {
        for (Integer z = 1; z <= 5; ++z)
            for (Integer x = 0; x < 4; ++x)
                for (Integer y = 0; y < 4; ++y)
                    WriteFile(FDir.Path() / std::to_string(z) / std::to_string(x) / (std::to_string(y) + ".png"),
                              TilePng(z, x, y));
        // Tile (9, 9) at zoom 5 is an error page.
        WriteFile(FDir.Path() / "5" / "9" / "9.png", QByteArray("<html>Not found</html>"));
        FServer = std::make_unique<kvtest::TPythonHttpServer>(FDir.Path().string());
    }
    std::string Base() const { return FServer->BaseURL(); }
    const fs::path& Folder() const { return FDir.Path(); }

private:
    kvtest::TempDir FDir;
    std::unique_ptr<kvtest::TPythonHttpServer> FServer;
};

TTileServer& Server() {
    static TTileServer server;
    return server;
}

void UseServer() {
    mapClasses::ResetProviderHosts();
    const std::string base = Server().Base();
    mapClasses::SetProviderHost("OSMapHosts", base + ";" + base + ";" + base);
}

void WaitForTiles() {
    ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(10000));
    while (rtl::CheckSynchronize(0)) {
    }
}

QRgb PixelOf(const TBitmap* Bitmap, int X, int Y) {
    return Bitmap->Image().pixel(X, Y) & 0xFFFFFF;
}

std::unique_ptr<TCustomMap> OSMap(Integer Zoom) {
    auto map = mapMapClasses().CreateMap("OSMapHttpStream");
    map->SetZoom(Zoom);
    return map;
}

class MapClasses : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        UseServer();
    }
    void TearDown() override { mapClasses::ResetProviderHosts(); }
};

} // namespace

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

TEST(mapClasses, GeometryGivesTheWorkedValues) {
    const TmapPoint riyadh(24.7136, 46.6753, 10);
    EXPECT_EQ(riyadh.ToXY(), (TPoint{165059, 112490}));
    EXPECT_NEAR(riyadh.ToTileXY().X, 644.7653, 1e-4);
    EXPECT_NEAR(riyadh.ToTileXY().Y, 439.4166, 1e-4);
    const TmapPoint back = TmapPoint::FromPixel(165059, 112490, 10);
    EXPECT_NEAR(back.Latitude, 24.714400, 1e-6);
    EXPECT_NEAR(back.Longitude, 46.674042, 1e-6);
    // The error fields record the snap to the pixel.
    EXPECT_NEAR(riyadh.eLat, back.Latitude - 24.7136, 1e-12);
    EXPECT_NEAR(riyadh.eLong, 46.6753 - back.Longitude, 1e-12);
    EXPECT_NEAR(TmapPoint(90, 0, 0).ToWC().Y, -120.66, 0.01);
    EXPECT_NEAR(TmapPoint(-90, 0, 0).ToWC().Y, 376.66, 0.01);
    // Beyond the clamp every latitude lies at the clamp's y.
    EXPECT_EQ(TmapPoint(89.9, 0, 0).ToWC().Y, TmapPoint(89.8, 0, 0).ToWC().Y);
    EXPECT_NEAR(mapClasses::mapDistance(0, 0, 0, 1), 111226.29, 0.01);
    EXPECT_NEAR(mapClasses::mapDistance(24.7136, 46.6753, 21.4858, 39.1925), 845339.12, 0.01);
    EXPECT_NEAR(mapClasses::mapMPP(0, 0), 40041464.47603814 / 256, 1e-6);
    const TPoint far = TmapPoint(-85, 179.99, 19).ToXY();
    EXPECT_GT(far.X, 0);
    EXPECT_GT(far.Y, 0);
    EXPECT_LT(int64_t(far.X), int64_t(256) << 19);
    EXPECT_EQ(mapClasses::TileName(15, 20627, 14060), "15_20627_14060");
    const TmapDoublePoint tile = mapClasses::LatLongToXY(24.7136, 46.6753, 10);
    EXPECT_NEAR(tile.X, 644.7653, 1e-4);
    EXPECT_NEAR(tile.Y, 439.4166, 1e-3);
    EXPECT_NEAR(mapClasses::Angle({0, 0}, {0, 10}), M_PI / 2, 1e-12);
    EXPECT_EQ(TmapPoint::Bound(5, 0, 3), 3);
    EXPECT_EQ(TmapPoint::Bound(-5, 0, 3), 0);
}

TEST(mapClasses, TextFormsReadAndWrite) {
    struct Case {
        const char* Text;
        double Latitude, Longitude;
        const char* AsString;
        const char* AsDegrees;
    };
    const Case cases[] = {
        {"24.7136,46.6753", 24.7136, 46.6753, "24.7136,46.6753", "24.713600° N, 46.675300° E"},
        {"(24.7136, 46.6753)", 24.7136, 46.6753, "24.7136,46.6753", "24.713600° N, 46.675300° E"},
        {"-33.5,-70.25", -33.5, -70.25, "-33.5,-70.25", "33.500000° S, 70.250000° W"},
        {"-0,-0", 0, 0, "", ""},
        {"0,0", 0, 0, "", ""},
        {"not a place", 0, 0, "", ""},
        {"()", 0, 0, "", ""},
        {"", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TmapPoint p(std::string_view(c.Text), 3);
        EXPECT_EQ(p.Latitude, c.Latitude);
        EXPECT_EQ(p.Longitude, c.Longitude);
        EXPECT_EQ(p.Zoom, 3);
        EXPECT_EQ(p.AsString(), c.AsString);
        EXPECT_EQ(p.AsDegrees(), c.AsDegrees);
    }
    EXPECT_TRUE(TmapPoint("0,0", 1).IsEmpty());
    EXPECT_EQ(TmapPoint::FormatDMS(24.7136, true), "24° 42' 48.960\" N");
    EXPECT_EQ(TmapPoint::FormatDMS(-46.5, false), "46° 30' 0.000\" W");
    EXPECT_EQ(TmapPoint::FormatDegrees(-0.0, true), "0.000000° N");
    EXPECT_EQ(TmapPoint(1.0 / 3, 2, 0).AsString(), "0.333333333333333,2");
}

TEST_F(MapClasses, EmptyAndLoadingTiles) {
    const auto empty = mapClasses::mapCreateEmptyTileImage();
    ASSERT_EQ(empty->Width(), 256);
    ASSERT_EQ(empty->Height(), 256);
    for (auto [x, y] : {std::pair{0, 0}, {255, 255}, {128, 128}})
        EXPECT_EQ(PixelOf(empty.get(), x, y), qRgb(135, 206, 250) & 0xFFFFFF);
    const auto loading = mapClasses::mapCreateLoadingTileImage();
    // White bold text in the middle band, nothing white at the edges.
    int whiteInBand = 0, whiteOutside = 0, minX = 256, maxX = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The text is smoothed: its pixels are far lighter than the sky blue.
            if (qRed(PixelOf(loading.get(), x, y)) < 200) continue;
            if (y > 108 && y < 148) {
                ++whiteInBand;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            } else {
                ++whiteOutside;
            }
        }
    EXPECT_GT(whiteInBand, 50);
    EXPECT_EQ(whiteOutside, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 128, 4);
    loading->Image().save(QString::fromStdString((fs::temp_directory_path() / "mapLoadingTile.png").string()));
}

TEST_F(MapClasses, ProvidersAndZoom) {
    const auto& items = mapMapClasses().Items();
    // The four built in, first; a test of the control registers one more.
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0].Name, "GoogleMap");
    EXPECT_EQ(items[1].Name, "YahooMap");
    EXPECT_EQ(items[2].Name, "YahooSat");
    EXPECT_EQ(items[3].Name, "OSMapHttpStream");
    ASSERT_NE(mapMapClasses().Find("osmaphttpstream"), nullptr);
    EXPECT_EQ(mapMapClasses().Find("osmaphttpstream")->Name, "OSMapHttpStream");
    EXPECT_EQ(mapMapClasses().CreateMap("NoSuchMap"), nullptr);

    auto google = mapMapClasses().CreateMap("GoogleMap");
    google->SetZoom(25);
    EXPECT_EQ(google->Zoom(), 17);
    EXPECT_EQ(google->NextZoom(), 17);
    auto osm = OSMap(25);
    EXPECT_EQ(osm->Zoom(), 19);
    osm->SetZoom(1);
    EXPECT_EQ(osm->PriorZoom(), 0);
    osm->SetZoom(0);
    EXPECT_EQ(osm->PriorZoom(), 0);

    // An equal zoom keeps the cache: a pending tile stays pending.
    osm->SetZoom(2);
    auto& cache = static_cast<TMemoryMapCache&>(osm->Cache());
    cache.TileXY(1, 1);
    osm->SetZoom(2);
    EXPECT_EQ(cache.Count(), 1u);
    WaitForTiles();

    osm = OSMap(3);
    mapClasses::SetProviderHost("OSMapHosts", "http://a.test;http://b.test;http://c.test");
    EXPECT_EQ(osm->GetTileURL(1, 2, 3), "http://a.test/3/1/2.png");
    EXPECT_EQ(osm->GetTileURL(1, 2, 3), "http://b.test/3/1/2.png");
    EXPECT_EQ(osm->GetTileURL(1, 2, 3), "http://c.test/3/1/2.png");
    EXPECT_EQ(osm->GetTileURL(1, 2, 3), "http://a.test/3/1/2.png");

    auto yahoo = mapMapClasses().CreateMap("YahooMap");
    static_cast<TYahooMap&>(*yahoo).ServerNumber = [] { return 2; };
    mapClasses::SetProviderHost("YahooMapHost", "http://maps%d.test");
    EXPECT_EQ(yahoo->GetTileURL(3, 1, 3), "http://maps2.test/hx/tl?b=1&v=4.3&.intl=en&x=3&y=2&z=4&r=1");
    mapClasses::SetProviderHost("GoogleHost", "http://mt%d.test");
    EXPECT_EQ(google->GetTileURL(2, 3, 5), "http://mt1.test/vt/lyrs=m@999&hl=ar&x=2&y=3&z=5&s=Gal");
    // Without a configured host nothing is addressed.
    mapClasses::ResetProviderHosts();
    EXPECT_EQ(google->GetTileURL(2, 3, 5), "");
    EXPECT_EQ(osm->GetTileURL(1, 2, 3), "");
}

namespace {

// Tiles coloured by their place, answered at once.
class TColourCache : public TCustomMapCache {
public:
    using TCustomMapCache::TCustomMapCache;

protected:
    TBitmap* DoGetTileXY(const TmapTile& Tile) override {
        auto& slot = FTiles[Tile.RequestName()];
        if (!slot) {
            slot = std::make_unique<TBitmap>(256, 256);
            slot->Canvas().Brush().SetColor(tkGraphics::RGB(Byte(Tile.TX), Byte(Tile.TY), 7));
            slot->Canvas().FillRect({0, 0, 256, 256});
            slot->Canvas().ReleasePainter();
        }
        return slot.get();
    }

private:
    std::map<std::string, std::unique_ptr<TBitmap>> FTiles;
};

} // namespace

TEST_F(MapClasses, PaintPutsTheCentreInTheMiddle) {
    auto map = rtl::New<TOSMapHttpStream>(
        [](TCustomMap* Map) -> std::unique_ptr<TCustomMapCache> { return std::make_unique<TColourCache>(Map); });
    map->SetZoom(5);
    map->Latitude = 24.7136;
    map->Longitude = 46.6753;
    const TmapDoublePoint t = map->Location().ToTileXY();
    const int offX = int(std::floor((t.X - std::trunc(t.X)) * 256));
    const int offY = int(std::floor((t.Y - std::trunc(t.Y)) * 256));
    const QRgb centreTile = qRgb(Byte(std::trunc(t.X)), Byte(std::trunc(t.Y)), 7) & 0xFFFFFF;
    QRgb plainAtMark = 0;
    for (bool centre : {false, true}) {
        SCOPED_TRACE(centre);
        TBitmap picture(700, 450);
        picture.Canvas().Brush().SetColor(clWhite);
        picture.Canvas().FillRect({0, 0, 700, 450});
        map->Paint(picture.Canvas(), {0, 0, 700, 450}, centre);
        picture.Canvas().ReleasePainter();
        // The centre's tile has its top-left corner at the centre less the centre's offset in it.
        EXPECT_EQ(PixelOf(&picture, 350 - offX, 225 - offY), centreTile);
        EXPECT_NE(PixelOf(&picture, 350 - offX - 1, 225 - offY), centreTile);
        EXPECT_NE(PixelOf(&picture, 350 - offX, 225 - offY - 1), centreTile);
        // Every edge shows a partial tile: no white is left.
        for (auto [x, y] : {std::pair{0, 0}, {699, 0}, {0, 449}, {699, 449}, {350, 0}, {0, 225}, {699, 225}})
            EXPECT_NE(PixelOf(&picture, x, y), 0xFFFFFFu) << x << "," << y;
        // The centre mark's cross only when asked.
        if (!centre) {
            plainAtMark = PixelOf(&picture, 350 + 10, 225);
        } else {
            EXPECT_NE(PixelOf(&picture, 350 + 10, 225), plainAtMark);
            EXPECT_EQ(PixelOf(&picture, 350 + 40, 225), PixelOf(&picture, 350 + 41, 225));
            picture.Image().save(QString::fromStdString((fs::temp_directory_path() / "mapPaint.png").string()));
        }
    }
}

TEST_F(MapClasses, MemoryCacheQueuesEachTileOnce) {
    auto map = OSMap(5);
    auto& cache = static_cast<TMemoryMapCache&>(map->Cache());
    int repaints = 0;
    map->OnRequestFinish = [&](TObject*) { ++repaints; };
    // Outside the world: the empty tile, nothing queued.
    EXPECT_EQ(cache.TileXY(-1, 0), cache.EmptyImage());
    EXPECT_EQ(cache.TileXY(32, 0), cache.EmptyImage());
    EXPECT_EQ(cache.Count(), 0u);
    // Two paints before the tile arrives: one download. The tile may come
    // from the local server between the two, so the second shows either.
    EXPECT_EQ(cache.TileXY(1, 2), cache.LoadingImage());
    TBitmap* second = cache.TileXY(1, 2);
    EXPECT_TRUE(second == cache.LoadingImage() || second == cache.TileXY(1, 2)) << "the loading image or the tile";
    EXPECT_EQ(cache.Count(), 1u);
    WaitForTiles();
    EXPECT_EQ(repaints, 1);
    TBitmap* tile = cache.TileXY(1, 2);
    ASSERT_NE(tile, cache.LoadingImage());
    EXPECT_EQ(PixelOf(tile, 10, 10), TileColour(5, 1, 2) & 0xFFFFFF);
    // A body that is no picture is no tile: the next paint does not ask again
    // before the pause after a failure has passed.
    EXPECT_EQ(cache.TileXY(9, 9), cache.LoadingImage());
    WaitForTiles();
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.TileXY(9, 9), cache.LoadingImage());
    EXPECT_FALSE(cache.IsPending("OSMapHttpStream_5_9_9"));
    EXPECT_TRUE(cache.IsWaitingToRetry("OSMapHttpStream_5_9_9"));
    WaitForTiles();

    // A zoom change drops what is queued and empties the table.
    for (Integer x = 0; x < 4; ++x)
        for (Integer y = 0; y < 4; ++y)
            cache.TileXY(x, y);
    map->SetZoom(4);
    EXPECT_EQ(cache.Count(), 0u);
    WaitForTiles();
    EXPECT_EQ(cache.Count(), 0u);

    // The mosaic: zoom 5 at full scale, zoom 6 at 4 pixels a tile, zoom 13 refused.
    map->SetZoom(5);
    cache.TileXY(1, 2);
    WaitForTiles();
    const std::string full = cache.SaveImage();
    QImageReader::setAllocationLimit(512);
    EXPECT_EQ(QImageReader(QString::fromStdString(full)).size(), QSize(8192, 8192));
    QImage fullImage(QString::fromStdString(full));
    EXPECT_EQ(fullImage.pixel(256 + 5, 512 + 5) & 0xFFFFFF, TileColour(5, 1, 2) & 0xFFFFFF);
    fs::remove(full);
    fullImage = QImage();
    map->SetZoom(6);
    EXPECT_EQ(cache.Count(), 0u);
    const std::string small = cache.SaveImage();
    EXPECT_EQ(QImageReader(QString::fromStdString(small)).size(), QSize(256, 256));
    fs::remove(small);
    map->SetZoom(13);
    EXPECT_THROW(cache.SaveImage(), Exception);
}

namespace {

// A listening socket on a free loopback port.
int ListenOnLoopback(int& Port) {
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listening, 16);
    socklen_t length = sizeof address;
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
    Port = ntohs(address.sin_port);
    return listening;
}

// Answers one HTTP request with a PNG after a pause.
class TSlowServer {
public:
    explicit TSlowServer(QByteArray Body) : FBody(std::move(Body)) {
        FSocket = ListenOnLoopback(FPort);
        FThread = std::thread([this] {
            const int client = ::accept(FSocket, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            (void)!::recv(client, buffer, sizeof buffer, 0);
            Started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(FBody.size()) +
                "\r\nConnection: close\r\n\r\n";
            (void)!::send(client, head.data(), head.size(), MSG_NOSIGNAL);
            (void)!::send(client, FBody.constData(), size_t(FBody.size()), MSG_NOSIGNAL);
            ::close(client);
        });
    }
    ~TSlowServer() {
        ::shutdown(FSocket, SHUT_RDWR);
        ::close(FSocket);
        FThread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(FPort); }
    std::atomic<bool> Started{false};

private:
    QByteArray FBody;
    int FSocket = -1;
    int FPort = 0;
    std::thread FThread;
};

} // namespace

namespace {

// A tile server on loopback that answers every request one hostile way, and
// counts the requests.
class THostileServer {
public:
    enum TMode { hmEndless, hmDrip, hmHugeLength, hmErrorPage, hmSlowStream, hmSilent };
    explicit THostileServer(TMode Mode) : FMode(Mode) {
        FSocket = ListenOnLoopback(FPort);
        FThread = std::thread([this] { Serve(); });
    }
    ~THostileServer() {
        FStop = true;
        ::shutdown(FSocket, SHUT_RDWR);
        ::close(FSocket);
        FThread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(FPort); }
    std::atomic<int> Requests{0};

private:
    void Serve() {
        for (;;) {
            const int client = ::accept(FSocket, nullptr, nullptr);
            if (client < 0 || FStop) {
                if (client >= 0) ::close(client);
                return;
            }
            char buffer[4096];
            (void)!::recv(client, buffer, sizeof buffer, 0);
            ++Requests;
            Answer(client);
            ::close(client);
        }
    }
    bool Send(int Client, const std::string& Text) {
        return ::send(Client, Text.data(), Text.size(), MSG_NOSIGNAL) == ssize_t(Text.size());
    }
    void Answer(int Client) {
        const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::string piece(65536, 'x');
        switch (FMode) {
        case hmEndless:
            if (!Send(Client, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n")) return;
            while (!FStop && std::chrono::steady_clock::now() < stopAt && Send(Client, piece)) {
            }
            return;
        case hmHugeLength:
            if (!Send(Client, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 8589934592\r\n\r\n"))
                return;
            while (!FStop && std::chrono::steady_clock::now() < stopAt && Send(Client, piece)) {
            }
            return;
        case hmDrip: {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n";
            if (!Send(Client, head)) return;
            while (!FStop && std::chrono::steady_clock::now() < stopAt && Send(Client, "x"))
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return;
        }
        case hmSlowStream: {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 3000000\r\n\r\n";
            if (!Send(Client, head)) return;
            while (!FStop && std::chrono::steady_clock::now() < stopAt && Send(Client, piece.substr(0, 16384)))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return;
        }
        case hmSilent:
            // A head and a few bytes of the body, then nothing until the
            // client goes (its end read here) or the server stops.
            if (!Send(Client, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n\x89PNG"))
                return;
            while (!FStop && std::chrono::steady_clock::now() < stopAt) {
                char byte;
                if (::recv(Client, &byte, 1, MSG_DONTWAIT) == 0) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return;
        case hmErrorPage: {
            // A picture, but the answer of an error.
            const QByteArray png = TilePng(3, 1, 1);
            (void)Send(Client, "HTTP/1.1 404 Not Found\r\nContent-Type: image/png\r\nContent-Length: " +
                                   std::to_string(png.size()) + "\r\nConnection: close\r\n\r\n" +
                                   std::string(png.constData(), size_t(png.size())));
            return;
        }
        }
    }

    TMode FMode;
    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

} // namespace

// Each download has a byte limit, declared or received, a deadline and a 2xx
// answer to give: none of these hostile servers gives a tile, and none holds
// the download longer than its deadline.
TEST_F(MapClasses, HostileTileServersGiveNoTileWithinTheDeadline) {
    const struct {
        const char* Title;
        THostileServer::TMode Mode;
    } cases[] = {
        {"an endless body", THostileServer::hmEndless},
        {"a drip", THostileServer::hmDrip},
        {"8 GB declared", THostileServer::hmHugeLength},
        {"an error page holding a picture", THostileServer::hmErrorPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        THostileServer server(c.Mode);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_ANY_THROW((void)mapClasses::GetUrlImage(server.Base() + "/3/1/1.png"));
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(mapClasses::TileDeadlineMs + 3000));
        EXPECT_EQ(server.Requests.load(), 1);
    }
    // A download whose owner goes ends at its next received block.
    THostileServer drip(THostileServer::hmSlowStream);
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        closed = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_ANY_THROW((void)mapClasses::GetUrlData(drip.Base() + "/3/1/1.png", [&] { return closed.load(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    closer.join();
}

// A download's owner ends it at once, though it waits on a server that sends
// nothing more: the download alone, a map's zoom change and a map's close each
// return well before one wait of the download is over, and keep no tile.
TEST_F(MapClasses, AnOwnersCloseEndsItsDownloadAtOnce) {
    const auto prompt = std::chrono::milliseconds(mapClasses::TileWaitMs / 3);
    const auto waitForRequests = [](THostileServer& Server, int Count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Server.Requests.load() < Count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The download is in its read by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return Server.Requests.load() == Count;
    };
    {
        SCOPED_TRACE("the download alone");
        THostileServer silent(THostileServer::hmSilent);
        mapClasses::TDownloadAbort abort;
        std::chrono::steady_clock::time_point aborted;
        std::thread owner([&] {
            (void)waitForRequests(silent, 1);
            aborted = std::chrono::steady_clock::now();
            abort.Abort();
        });
        EXPECT_ANY_THROW((void)mapClasses::GetUrlData(silent.Base() + "/3/1/1.png", {}, &abort));
        const auto ended = std::chrono::steady_clock::now();
        owner.join();
        EXPECT_LT(ended - aborted, prompt);
        // Aborted once, it stays so: the next download with it does not start.
        EXPECT_ANY_THROW((void)mapClasses::GetUrlData(silent.Base() + "/3/1/1.png", {}, &abort));
        EXPECT_EQ(silent.Requests.load(), 1);
    }
    THostileServer silent(THostileServer::hmSilent);
    mapClasses::SetProviderHost("OSMapHosts", silent.Base());
    auto map = OSMap(3);
    auto& cache = static_cast<TMemoryMapCache&>(map->Cache());
    int repaints = 0;
    map->OnRequestFinish = [&](TObject*) { ++repaints; };
    {
        SCOPED_TRACE("a zoom change");
        (void)cache.TileXY(1, 1);
        ASSERT_TRUE(waitForRequests(silent, 1));
        const auto start = std::chrono::steady_clock::now();
        map->SetZoom(4);
        EXPECT_LT(std::chrono::steady_clock::now() - start, prompt);
        WaitForTiles();
        EXPECT_EQ(cache.Count(), 0u);
    }
    {
        SCOPED_TRACE("the map's close");
        (void)cache.TileXY(2, 2);
        ASSERT_TRUE(waitForRequests(silent, 2));
        const auto start = std::chrono::steady_clock::now();
        map.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, prompt);
    }
    WaitForTiles();
    EXPECT_EQ(repaints, 0) << "no tile arrived";
    EXPECT_EQ(silent.Requests.load(), 2);
}

// A shown map asks for its tiles at every paint: with no host it asks nobody
// and draws the "no map server" tile; against a server of error pages each
// tile is asked again only after a growing pause, and nothing repaints in a loop.
TEST_F(MapClasses, PaintsWithoutAHostOrAgainstErrorsAskAFewTimesNotThousands) {
    const auto paintFor = [](TCustomMap& Map, std::chrono::milliseconds Span) {
        const auto until = std::chrono::steady_clock::now() + Span;
        while (std::chrono::steady_clock::now() < until) {
            for (Integer x = 0; x < 2; ++x)
                for (Integer y = 0; y < 2; ++y)
                    (void)Map.Cache().TileXY(x, y);
            while (rtl::CheckSynchronize(0)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    mapClasses::ResetProviderHosts();
    {
        auto map = OSMap(3);
        int repaints = 0;
        map->OnRequestFinish = [&](TObject*) { ++repaints; };
        EXPECT_EQ(map->Cache().TileXY(1, 1), map->Cache().NoServerImage());
        paintFor(*map, std::chrono::milliseconds(2000));
        EXPECT_EQ(static_cast<TMemoryMapCache&>(map->Cache()).Count(), 0u) << "nothing requested";
        EXPECT_EQ(repaints, 0);
    }
    THostileServer errors(THostileServer::hmErrorPage);
    mapClasses::SetProviderHost("OSMapHosts", errors.Base());
    auto map = OSMap(3);
    int repaints = 0;
    map->OnRequestFinish = [&](TObject*) { ++repaints; };
    paintFor(*map, std::chrono::milliseconds(5000));
    WaitForTiles();
    // Four tiles, each asked at 0 s, then after 1 s, 2 s, 4 s of pause: at most four times in 5 s.
    EXPECT_GE(errors.Requests.load(), 4);
    EXPECT_LE(errors.Requests.load(), 16);
    EXPECT_LE(repaints, errors.Requests.load());
}

TEST_F(MapClasses, ZoomChangeDuringASlowDownloadDropsIt) {
    TSlowServer slow(TilePng(3, 1, 1));
    mapClasses::SetProviderHost("OSMapHosts", slow.Base() + ";" + slow.Base() + ";" + slow.Base());
    auto map = OSMap(3);
    auto& cache = static_cast<TMemoryMapCache&>(map->Cache());
    int repaints = 0;
    map->OnRequestFinish = [&](TObject*) { ++repaints; };
    cache.TileXY(1, 1);
    while (!slow.Started)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The interface thread waits for the download to end; the pool thread
    // never waits for it, so this returns.
    const auto start = std::chrono::steady_clock::now();
    map->SetZoom(4);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    WaitForTiles();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(repaints, 0);
}

TEST_F(MapClasses, AnHTTPSProviderServesTilesOnlyWhenItsCertificateIsTrusted) {
    if (!kvtest::HaveTool("openssl")) GTEST_SKIP() << "no openssl program";
    // A certificate of the loopback address, made for this test.
    const kvtest::TempDir keys;
    const std::string certificate = (keys.Path() / "tiles.crt").string();
    const std::string key = (keys.Path() / "tiles.key").string();
    int status = 0;
    (void)kvtest::RunTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out",
                           certificate},
                          status);
    ASSERT_EQ(status, 0);
    kvtest::TPythonHttpServer tls(Server().Folder().string(), certificate, key);
    ASSERT_TRUE(tls.Running());
    ASSERT_EQ(tls.BaseURL().rfind("https://", 0), 0u);
    mapClasses::SetProviderHost("OSMapHosts", tls.BaseURL() + ";" + tls.BaseURL() + ";" + tls.BaseURL());
    auto map = rtl::New<TOSMapHttpStream>(TDirectMapCache::Class());
    map->SetZoom(4);
    {
        // Trusted as the system's certificates would be.
        kvtest::ScopedEnvironment trust("SSL_CERT_FILE", certificate);
        TBitmap* tile = map->GetTileImage(2, 3);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(PixelOf(tile, 1, 1), TileColour(4, 2, 3) & 0xFFFFFF);
    }
    // Untrusted: no picture comes (the cache logs the refusal), and a fetch of its own raises.
    kvtest::ScopedEnvironment untrusted("SSL_CERT_FILE", "/nonexistent/ca.pem");
    EXPECT_EQ(map->GetTileImage(3, 2), nullptr);
    EXPECT_ANY_THROW((void)mapClasses::GetUrlData(tls.BaseURL() + "/4/3/2.png"));
}

TEST_F(MapClasses, DirectCacheDownloadsAtOnce) {
    auto map = rtl::New<TOSMapHttpStream>(TDirectMapCache::Class());
    map->SetZoom(4);
    TBitmap* first = map->GetTileImage(2, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PixelOf(first, 1, 1), TileColour(4, 2, 3) & 0xFFFFFF);
    // The next call frees the last picture and answers a new one.
    TBitmap* second = map->GetTileImage(3, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(PixelOf(second, 1, 1), TileColour(4, 3, 2) & 0xFFFFFF);
    EXPECT_EQ(map->GetTileImage(-1, 2), map->Cache().EmptyImage());
    mapClasses::ResetProviderHosts();
    EXPECT_EQ(map->GetTileImage(2, 3), map->Cache().NoServerImage()) << "no host: nothing fetched";
}

TEST_F(MapClasses, OneTwoOrThreeHostsAreEachUsedInTurn) {
    const struct {
        const char* Hosts;
        std::vector<std::string> Order;
    } cases[] = {
        {"http://a.test", {"a", "a", "a", "a"}},
        {"http://a.test;http://b.test", {"a", "b", "a", "b"}},
        {"http://a.test;http://b.test;http://c.test", {"a", "b", "c", "a"}},
        {" http://a.test ; ;http://b.test;", {"a", "b", "a", "b"}},
        {"", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Hosts);
        mapClasses::SetProviderHost("OSMapHosts", c.Hosts);
        auto map = OSMap(3);
        for (const std::string& host : c.Order)
            EXPECT_EQ(map->GetTileURL(1, 2, 3), host.empty() ? "" : "http://" + host + ".test/3/1/2.png");
    }
}
