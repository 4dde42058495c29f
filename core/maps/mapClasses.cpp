#include "core/maps/mapClasses.h"

#include "base/net/kvHttpClient.h"
#include "base/net/kvModules.h"
#include "base/net/kvSockets.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesRecords.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsRegistry.h"
#include "framework/params/pmpClasses.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

namespace {

constexpr double DegToRad = 0.017453292519943295;
constexpr double RadToDeg = 57.29577951308232;
constexpr double XScale = 0.7111111111111111;
constexpr double YScaleForward = 20.371832715762604;
constexpr double YScaleInverse = 40.74366543152521;

std::string Printf(const char* Format, auto... Args) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, Format, Args...);
    return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

std::mutex gHostsLock;
std::map<std::string, std::string> gHosts;
// Every download of the process runs under this lock.
std::mutex gDownloadLock;

} // namespace

std::string mapClasses::MAP_CACHE_PATH;

// --- TmapPoint -----------------------------------------------------------------------------------

TmapPoint::TmapPoint(double ALatitude, double ALongitude, Integer AZoom)
    : Zoom(AZoom), Latitude(ALatitude), Longitude(ALongitude) {
    TmapPoint snapped = *this;
    snapped.FromXY(snapped.ToXY());
    eLat = snapped.Latitude - Latitude;
    eLong = Longitude - snapped.Longitude;
}

TmapPoint::TmapPoint(std::string_view Text, Integer AZoom)
    : TmapPoint(TExtendedPoint::Create(Text).X, TExtendedPoint::Create(Text).Y, AZoom) {}

TmapPoint TmapPoint::FromPixel(Integer X, Integer Y, Integer AZoom) {
    TmapPoint result;
    result.Zoom = AZoom;
    result.FromXY(X, Y);
    return result;
}

std::string TmapPoint::AsString() const {
    if (IsEmpty()) return {};
    return Printf("%.15g,%.15g", Latitude, Longitude);
}

std::string TmapPoint::AsDegrees() const {
    if (IsEmpty()) return {};
    return FormatDegrees(Latitude, true) + ", " + FormatDegrees(Longitude, false);
}

std::string TmapPoint::FormatDegrees(double Value, bool IsLatitude) {
    const char* letter = IsLatitude ? (Value < 0 ? "S" : "N") : (Value < 0 ? "W" : "E");
    return Printf("%.6f\xC2\xB0 %s", std::fabs(Value), letter);
}

std::string TmapPoint::FormatDMS(double Value, bool IsLatitude) {
    const char* letter = IsLatitude ? (Value < 0 ? "S" : "N") : (Value < 0 ? "W" : "E");
    const double value = std::fabs(Value);
    const int degrees = int(std::trunc(value));
    const double minutesAll = (value - degrees) * 60;
    const int minutes = int(std::trunc(minutesAll));
    const double seconds = (minutesAll - minutes) * 60;
    return Printf("%d\xC2\xB0 %.2d' %.3f\" %s", degrees, minutes, seconds, letter);
}

double TmapPoint::Bound(double Value, double Low, double High) {
    return std::min(std::max(Value, Low), High);
}

TmapDoublePoint TmapPoint::ToWC() const {
    const double x = Longitude * XScale + 128;
    const double s = Bound(std::sin(Latitude * DegToRad), -0.99999, 0.99999);
    const double y = std::log((1 + s) / (1 - s)) * -YScaleForward + 128;
    return {x, y};
}

TPoint TmapPoint::ToXY() const {
    const TmapDoublePoint wc = ToWC();
    const double r = std::ldexp(1.0, Zoom);
    return {Integer(std::floor(wc.X * r)), Integer(std::floor(wc.Y * r))};
}

double TmapPoint::FromXY(Integer X, Integer Y) {
    const double r = std::ldexp(1.0, Zoom);
    Longitude = (X / r - 128) / XScale;
    Latitude = (2 * std::atan(std::exp(-(Y / r - 128) / YScaleInverse)) - 1.5707963267948966) * RadToDeg;
    return Latitude;
}

TmapDoublePoint TmapPoint::ToTileXY() const {
    const TmapDoublePoint wc = ToWC();
    const double r = std::ldexp(1.0, Zoom) / mapClasses::TileSize;
    return {wc.X * r, wc.Y * r};
}

TPoint TmapPoint::ToTilePointXY() const {
    const TmapDoublePoint t = ToTileXY();
    return {Integer(std::trunc(t.X)), Integer(std::trunc(t.Y))};
}

TPoint TmapPoint::DiffXY() const {
    const TmapDoublePoint wc = ToWC();
    const double r = std::ldexp(1.0, Zoom);
    return {Integer(std::floor((128 - wc.X) * r)), Integer(std::floor((128 - wc.Y) * r))};
}

// --- unit functions ------------------------------------------------------------------------------

namespace mapClasses {

TmapDoublePoint LatLongToXY(double Latitude, double Longitude, Integer Zoom) {
    const double n = double(std::ldexp(1.0f, Zoom));
    const double s = std::sin(Latitude * DegToRad);
    return {(Longitude + 180) / 360 * n, (0.5 - std::log((1 + s) / (1 - s)) / 12.566370614359172) * n};
}

double mapDistance(double Lat1, double Long1, double Lat2, double Long2) {
    const double p1 = Lat1 * DegToRad, p2 = Lat2 * DegToRad;
    const double dp = std::sin((p2 - p1) / 2), dl = std::sin((Long2 - Long1) * DegToRad / 2);
    const double a = dp * dp + dl * dl * std::cos(p1) * std::cos(p2);
    return std::fabs(2 * std::asin(std::sqrt(a))) * EarthRadius;
}

double mapDistance(const TmapPoint& P1, const TmapPoint& P2) {
    return mapDistance(P1.Latitude, P1.Longitude, P2.Latitude, P2.Longitude);
}

double mapMPP(double Latitude, Integer Zoom) {
    return std::cos(Latitude * DegToRad) * EarthCircumference / std::ldexp(1.0, Zoom + 8);
}

std::string TileName(Integer Zoom, Integer X, Integer Y) {
    return Printf("%d_%d_%d", Zoom, X, Y);
}

double Angle(TPoint P1, TPoint P2) {
    return std::atan2(double(P2.Y - P1.Y), double(P2.X - P1.X));
}

void DrawMark(TCanvas& Canvas, TPoint Point, TColor Color, bool Circle) {
    const Integer x = Point.X, y = Point.Y;
    Canvas.Brush().SetColor(Color);
    Canvas.Pen().SetColor(Color);
    Canvas.Pen().SetWidth(5);
    Canvas.MoveTo(x - 16, y);
    Canvas.LineTo(x + 16, y);
    Canvas.MoveTo(x, y - 16);
    Canvas.LineTo(x, y + 16);
    TRect r{x - 16 + 2, y - 16 + 2, x + 16 - 2, y + 16 - 2};
    Canvas.Pen().SetWidth(1);
    Canvas.Brush().SetStyle(bsClear);
    for (int i = 0; i < 2; ++i) {
        if (Circle)
            Canvas.Ellipse(r);
        else
            Canvas.Rectangle(r);
        r = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    }
}

std::unique_ptr<TBitmap> mapCreateEmptyTileImage() {
    auto bitmap = std::make_unique<TBitmap>(TileSize, TileSize);
    bitmap->Canvas().Brush().SetColor(EmptyTileColor);
    bitmap->Canvas().FillRect({0, 0, TileSize, TileSize});
    bitmap->Canvas().ReleasePainter();
    return bitmap;
}

namespace {

// The empty tile with a caption in its middle.
std::unique_ptr<TBitmap> CaptionedTileImage(std::string_view Caption) {
    auto bitmap = mapCreateEmptyTileImage();
    TCanvas& canvas = bitmap->Canvas();
    canvas.Font().SetColor(clWhite);
    canvas.Font().SetStyle(TFontStyles{fsBold});
    canvas.Brush().SetStyle(bsClear);
    canvas.SetTransparentText(true);
    prmTextUtils::DrawString(canvas, Caption, TRect{0, 0, TileSize, TileSize},
                             TTextFlags{txtCenter, txtMiddle, txtSingleLine});
    canvas.ReleasePainter();
    return bitmap;
}

} // namespace

std::unique_ptr<TBitmap> mapCreateLoadingTileImage() {
    return CaptionedTileImage("Loading ....");
}

std::unique_ptr<TBitmap> mapCreateNoServerTileImage() {
    return CaptionedTileImage("No map server");
}

std::string ProviderHost(const std::string& Name) {
    {
        std::lock_guard lock(gHostsLock);
        auto found = gHosts.find(Name);
        if (found != gHosts.end()) return found->second;
    }
    try {
        std::string value = prmUtils::RegReadStringDef(HKEY_CURRENT_USER, HostsKey, Name, "");
        if (value.empty()) value = prmUtils::RegReadStringDef(HKEY_LOCAL_MACHINE, HostsKey, Name, "");
        return value;
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot read the map setting \"") + Name + "\": " + E.what());
        return {};
    }
}

void SetProviderHost(const std::string& Name, const std::string& Value) {
    std::lock_guard lock(gHostsLock);
    gHosts[Name] = Value;
}

void ResetProviderHosts() {
    std::lock_guard lock(gHostsLock);
    gHosts.clear();
}

std::string UserAgent() {
    const std::string value = ProviderHost("UserAgent");
    return value.empty() ? std::string("curl/7.55.1") : value;
}

void TDownloadAbort::Abort() {
    std::lock_guard lock(FLock);
    FAborted = true;
    if (FSocket) FSocket->Interrupt();
}

void TDownloadAbort::Attach(TkvCustomSocket* Socket) {
    std::lock_guard lock(FLock);
    FSocket = Socket;
    if (FSocket && FAborted) FSocket->Interrupt();
}

namespace {

// The download's connection is its abort's while the download runs.
class TAbortAttachment {
public:
    TAbortAttachment(TDownloadAbort* Abort, const TkvHttpClient& Client) : FAbort(Abort) {
        if (!FAbort) return;
        if (auto* connection = dynamic_cast<TkvSocketStream*>(Client.Stream())) FAbort->Attach(connection->Socket());
    }
    ~TAbortAttachment() {
        if (FAbort) FAbort->Attach(nullptr);
    }
    TAbortAttachment(const TAbortAttachment&) = delete;
    TAbortAttachment& operator=(const TAbortAttachment&) = delete;

private:
    TDownloadAbort* FAbort;
};

// The body of the answer to a GET into Target, within the download's bounds.
void Download(const std::string& Address, TMemoryStream& Target, const TDownloadCancelled& Cancelled,
              TDownloadAbort* Abort) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TileDeadlineMs);
    const auto left = [&] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<Integer>(std::max<int64_t>(ms.count(), 0));
    };
    auto client = rtl::New<TkvHttpClient>();
    client->Request()->UserAgent = UserAgent();
    client->ConnectTimeout = TileWaitMs;
    client->ReadTimeout = TileWaitMs;
    if (!client->Connect(Address)) throw Exception("Cannot connect to \"" + Address + "\"");
    const TAbortAttachment attached(Abort, *client);
    // Every read of the answer, its header included, ends at the deadline.
    if (TkvConnectionStream* connection = client->Stream()) connection->SetReadDeadline(left());
    if (!client->Get()) throw Exception("Cannot download \"" + Address + "\": no answer");
    const Integer status = client->Response()->StatusCode();
    if (status < 200 || status >= 300)
        throw Exception("Cannot download \"" + Address + "\": the server answered " + std::to_string(status));
    if (client->Response()->ContentLength > MaxTileBytes)
        throw Exception("Cannot download \"" + Address + "\": its " + std::to_string(client->Response()->ContentLength) +
                        " bytes pass the limit of " + std::to_string(MaxTileBytes));
    TProgressWriteStream bounded("", Target, 0);
    const std::string tooLarge = "it passes the limit of " + std::to_string(MaxTileBytes) + " bytes";
    std::string refused;
    bounded.OnProgress = [&](TObject*, const std::string&, Int64, Int64 Written, bool& Cancel) {
        if (Written > MaxTileBytes)
            refused = tooLarge;
        else if (left() == 0)
            refused = "it takes longer than " + std::to_string(TileDeadlineMs) + " ms";
        else if ((Cancelled && Cancelled()) || (Abort && Abort->Aborted()))
            refused = "its map was closed";
        Cancel = !refused.empty();
    };
    try {
        (void)client->ReceiveStream(bounded, MaxTileBytes);
    } catch (const EHttpDownloadCanceled&) {
        throw Exception("Cannot download \"" + Address + "\": " + refused);
    } catch (const EmodBodyTooLarge&) {
        throw Exception("Cannot download \"" + Address + "\": " + tooLarge);
    }
    // A read ended by the deadline leaves the body short of its length.
    const Int64 declared = client->Response()->ContentLength;
    if (left() == 0 || (declared > 0 && bounded.Written() < declared))
        throw Exception("Cannot download \"" + Address + "\": it is not whole within " +
                        std::to_string(TileDeadlineMs) + " ms");
}

} // namespace

std::unique_ptr<TMemoryStream> GetUrlData(const std::string& Address, const TDownloadCancelled& Cancelled,
                                          TDownloadAbort* Abort) {
    auto stream = std::make_unique<TMemoryStream>();
    if (Address.empty()) return stream;
    std::lock_guard lock(gDownloadLock);
    const auto start = std::chrono::steady_clock::now();
    struct TElapsed {
        const std::string& Address;
        std::chrono::steady_clock::time_point Start;
        ~TElapsed() {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
            prmClasses::DebugWriteln("map tile " + std::to_string(ms) + " ms [" + Address + "]", prmClasses::clLogNavy);
        }
    } elapsed{Address, start};
    const auto aborted = [Abort] { return Abort && Abort->Aborted(); };
    const std::string closed = "Cannot download \"" + Address + "\": its map was closed";
    if (aborted()) throw Exception(closed);
    try {
        Download(Address, *stream, Cancelled, Abort);
    } catch (...) {
        // An abort shows as a connection cut short: say why it was.
        if (aborted()) throw Exception(closed);
        throw;
    }
    if (aborted()) throw Exception(closed);
    stream->Seek(0, soBeginning);
    return stream;
}

std::unique_ptr<TBitmap> DecodeTileImage(const void* Data, size_t Size) {
    const auto* bytes = static_cast<const unsigned char*>(Data);
    const char* format = nullptr;
    if (Size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        format = "JPEG";
    else if (Size >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        format = "PNG";
    if (!format) return nullptr;
    QImage image;
    if (!image.loadFromData(bytes, int(Size), format) || image.isNull()) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(image);
    return bitmap;
}

std::unique_ptr<TBitmap> GetUrlImage(const std::string& Address, const TDownloadCancelled& Cancelled,
                                     TDownloadAbort* Abort) {
    std::unique_ptr<TMemoryStream> data = GetUrlData(Address, Cancelled, Abort);
    if (!data || data->Size() == 0) return nullptr;
    try {
        return DecodeTileImage(data->Memory(), size_t(data->Size()));
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::recursive_mutex& TileLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace mapClasses

// --- tile maps -----------------------------------------------------------------------------------

TCustomMap::TCustomMap(TMapCacheClass CacheClass) : FCacheClass(std::move(CacheClass)) {}

void TCustomMap::Created() {
    if (FCacheClass) FCache = FCacheClass(this);
    Init();
}

TCustomMap::~TCustomMap() {
    if (!FCache) return;
    SkipPool();
    TLock lock(pmpClasses::poolServices().Lock());
    FCache.reset();
}

void TCustomMap::SetZoom(Integer Value) {
    if (Value > MaxZoom()) Value = MaxZoom();
    if (Value == FZoom) return;
    FZoom = Value;
    // The download running is let finish and dropped before the table empties,
    // so that no tile of the old zoom comes back into it.
    SkipPool();
    if (FCache) FCache->Clear();
}

Integer TCustomMap::NextZoom() const {
    return std::min(FZoom + 1, MaxZoom());
}

Integer TCustomMap::PriorZoom() const {
    return FZoom >= 2 ? FZoom - 1 : 0;
}

std::string TCustomMap::GetMapName() const {
    return ClassName().substr(1);
}

std::string TCustomMap::GetTileURL(Integer, Integer, Integer) {
    return {};
}

TBitmap* TCustomMap::GetTileImage(Integer X, Integer Y) {
    return FCache ? FCache->TileXY(X, Y) : nullptr;
}

void TCustomMap::InvalidateRect(const TRect& R) {
    DoInvalidateRect(R);
    if (FControl) FControl->Invalidate();
}

void TCustomMap::RequestFinished() {
    if (OnRequestFinish)
        OnRequestFinish(this);
    else if (FControl)
        FControl->Invalidate();
}

void TCustomMap::Paint(TCanvas& Canvas, const TRect& R, bool ShowCenter) {
    const Integer w = R.Width(), h = R.Height();
    const TmapDoublePoint t = Location().ToTileXY();
    const Integer offX = Integer(std::floor((t.X - std::trunc(t.X)) * 256));
    const Integer offY = Integer(std::floor((t.Y - std::trunc(t.Y)) * 256));
    const Integer cols = Integer(std::ceil((w + offX) / 256.0));
    const Integer rows = Integer(std::ceil((h + offY) / 256.0));
    const Integer cx = R.Left + w / 2, cy = R.Top + h / 2;
    const Integer kx = Integer(std::ceil((cx - offX) / 256.0));
    const Integer ky = Integer(std::ceil((cy - offY) / 256.0));
    const Integer firstX = Integer(std::trunc(t.X)) - kx, firstY = Integer(std::trunc(t.Y)) - ky;
    const Integer x0 = cx - offX - 256 * kx, y0 = cy - offY - 256 * ky;
    for (Integer i = 0; i <= cols; ++i)
        for (Integer j = 0; j <= rows; ++j) {
            const Integer x = x0 + 256 * i, y = y0 + 256 * j;
            if (x + 256 <= R.Left || x >= R.Right || y + 256 <= R.Top || y >= R.Bottom) continue;
            if (TBitmap* tile = GetTileImage(firstX + i, firstY + j)) Canvas.Draw(x, y, *tile);
        }
    if (ShowCenter) {
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetColor(clRed);
        Canvas.Pen().SetMode(pmNotXor);
        mapClasses::DrawMark(Canvas, {cx, cy}, clRed, false);
        Canvas.Pen().SetMode(pmCopy);
    }
}

namespace {

std::string Host(const char* Setting, Integer Server) {
    std::string host = mapClasses::ProviderHost(Setting);
    const size_t at = host.find("%d");
    if (at != std::string::npos) host.replace(at, 2, std::to_string(Server));
    return host;
}

} // namespace

std::string TGoogleBaseMap::GetTileURL(Integer X, Integer Y, Integer Zoom) {
    const std::string host = Host("GoogleStaticHost", 0);
    if (host.empty()) return {};
    const TmapPoint centre = TmapPoint::FromPixel(X, Y, Zoom);
    return host +
           Printf("/maps/api/statimap?center=%f,%f&zoom=%d&size=%dx%d&maptype=", centre.Latitude, centre.Longitude,
                  Zoom, 600, 400) +
           MapType() + "&sensor=false&format=png";
}

std::string TGoogleMap::GetTileURL(Integer X, Integer Y, Integer Zoom) {
    const std::string host = Host("GoogleHost", (X + Y) & 3);
    if (host.empty()) return {};
    return host + Printf(Layer(), X, Y, Zoom);
}

std::string TYahooMap::GetTileURL(Integer X, Integer Y, Integer Zoom) {
    Integer server;
    if (ServerNumber) {
        server = ServerNumber();
    } else {
        thread_local std::minstd_rand random{std::random_device{}()};
        server = Integer(random() % 2) + 1;
    }
    const std::string host = Host(HostSetting(), server);
    if (host.empty()) return {};
    const Integer half = Integer(std::ldexp(1.0, Zoom) / 2);
    return host + Printf(Layer(), X, half - Y - 1, Zoom + 1);
}

std::string TOSMapHttpStream::GetTileURL(Integer X, Integer Y, Integer Zoom) {
    // The hosts given (one, two or three), each in turn.
    std::vector<std::string> hosts;
    std::string rest = mapClasses::ProviderHost("OSMapHosts") + ";";
    for (size_t at; (at = rest.find(';')) != std::string::npos; rest.erase(0, at + 1))
        if (std::string host = rtl::Trim(rest.substr(0, at)); !host.empty() && hosts.size() < 3)
            hosts.push_back(std::move(host));
    if (hosts.empty()) return {};
    const size_t index = FSubIndex % hosts.size();
    FSubIndex = Byte((index + 1) % hosts.size());
    return hosts[index] + Printf("/%d/%d/%d.png", Zoom, X, Y);
}

const TMapClasses::TMapClass* TMapClasses::Find(std::string_view Name) const {
    for (const TMapClass& item : FItems)
        if (rtl::SameText(item.Name, Name)) return &item;
    return nullptr;
}

std::unique_ptr<TCustomMap> TMapClasses::CreateMap(std::string_view Name) const {
    const TMapClass* item = Find(Name);
    return item ? item->Create(TMemoryMapCache::Class()) : nullptr;
}

TMapClasses& mapMapClasses() {
    static TMapClasses classes = [] {
        TMapClasses result;
        result.RegisterMapClass<TGoogleMap>();
        result.RegisterMapClass<TYahooMap>();
        result.RegisterMapClass<TYahooSat>();
        result.RegisterMapClass<TOSMapHttpStream>();
        return result;
    }();
    return classes;
}
