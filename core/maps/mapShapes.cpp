#include "core/maps/mapShapes.h"

#include "core/maps/mapClasses.h"
#include "platform/toolkit/tkGraphics.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

std::string Printf8(const char* Format, double A, double B) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, Format, A, B);
    return std::string(buffer, size_t(std::max(n, 0)));
}

int64_t Remaining(TStream& Stream) {
    return Stream.Size() - Stream.Position();
}

void ReadExact(TStream& Stream, void* Buffer, int64_t Count) {
    if (Count < 0 || Remaining(Stream) < Count) throw EShapeFileError("Cannot read the shape: the file is cut short");
    if (Count > 0 && Stream.Read(Buffer, int32_t(Count)) != int32_t(Count))
        throw EShapeFileError("Cannot read the shape: the file is cut short");
}

// Raises unless Need bytes fit in the record's content and in what the stream holds.
void CheckFits(TStream& Stream, int64_t Limit, int64_t Need) {
    if (Need < 0 || (Limit >= 0 && Need > Limit))
        throw EShapeFileError("Cannot read the shape: its counts do not fit its content length");
    if (Need > Remaining(Stream)) throw EShapeFileError("Cannot read the shape: the file is cut short");
}

void WritePoints(TStream& Stream, const TDoublePoints& Points) {
    for (const TDoublePoint& p : Points) {
        Stream.WriteBuffer(&p.X, 8);
        Stream.WriteBuffer(&p.Y, 8);
    }
}

TDoublePoints ReadPoints(TStream& Stream, int32_t Count) {
    TDoublePoints points(static_cast<size_t>(Count));
    for (TDoublePoint& p : points) {
        ReadExact(Stream, &p.X, 8);
        ReadExact(Stream, &p.Y, 8);
    }
    return points;
}

std::string PointsLine(const TDoublePoints& Points) {
    std::string line;
    for (const TDoublePoint& p : Points) {
        if (!line.empty()) line += ", ";
        line += Printf8("(%.8f,%.8f)", p.Y, p.X);
    }
    return line;
}

bool SameOrdinate(double A, double B) {
    return std::fabs(A - B) <= std::fabs(B) * 1e-7;
}

int Sign(double Value) {
    return Value > 0 ? 1 : (Value < 0 ? -1 : 0);
}

} // namespace

// --- TBaseShape ----------------------------------------------------------------------------------

TBaseShape::TBaseShape(TShapeFile* File) {
    (void)File; // TShapeFile::Add takes the shape over
}

std::string TBaseShape::AsString() const {
    TMemoryStream stream;
    SaveToStream(stream);
    const auto* bytes = static_cast<const unsigned char*>(stream.Memory());
    std::string text;
    text.reserve(size_t(stream.Size()) * 2);
    for (int64_t i = 0; i < stream.Size(); ++i) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            text += char(b);
        } else {
            text += char(0xC0 | (b >> 6));
            text += char(0x80 | (b & 0x3F));
        }
    }
    return text;
}

void TBaseShape::SetAsString(const std::string& Value) {
    std::string bytes;
    bytes.reserve(Value.size());
    for (size_t i = 0; i < Value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(Value[i]);
        if (c < 0x80) {
            bytes += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < Value.size()) {
            bytes += char(((c & 0x03) << 6) | (static_cast<unsigned char>(Value[++i]) & 0x3F));
        } else {
            throw EShapeFileError("Cannot read the shape text: it holds a character outside Latin-1");
        }
    }
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    stream.Seek(0, soBeginning);
    LoadFromStream(stream);
}

// --- point ---------------------------------------------------------------------------------------

void TPointShape::LoadFromStream(TStream& Stream, int64_t Limit) {
    CheckFits(Stream, Limit, 16);
    ReadExact(Stream, &Point, 16);
}

void TPointShape::SaveToStream(TStream& Stream) const {
    Stream.WriteBuffer(&Point, 16);
}

void TPointShape::Paint(TCanvas& Canvas) const {
    Canvas.SetPixel(Integer(std::lround(Point.X)), Integer(std::lround(Point.Y)), Canvas.Brush().Color());
}

void TPointShape::Save(std::vector<std::string>& Lines) const {
    Lines.push_back(Printf8("%.8f,%.8f", Point.Y, Point.X));
}

// --- multipoint ----------------------------------------------------------------------------------

void TMultiPointShape::LoadFromStream(TStream& Stream, int64_t Limit) {
    CheckFits(Stream, Limit, 36);
    ReadExact(Stream, &Header, 36);
    CheckFits(Stream, Limit < 0 ? -1 : Limit - 36, int64_t(Header.Points) * 16);
    Points = ReadPoints(Stream, Header.Points);
}

void TMultiPointShape::SaveToStream(TStream& Stream) const {
    TMultiPointShapeHeader header = Header;
    header.Points = int32_t(Points.size());
    Stream.WriteBuffer(&header, 36);
    WritePoints(Stream, Points);
}

bool TMultiPointShape::InShape(double X, double Y) const {
    return mapShapes::PointInPoly(X, Y, Points);
}

void TMultiPointShape::Paint(TCanvas& Canvas) const {
    Canvas.Polyline(mapShapes::MakePoints(Points));
}

void TMultiPointShape::Save(std::vector<std::string>& Lines) const {
    Lines.push_back(PointsLine(Points));
}

// --- polylines and polygons ----------------------------------------------------------------------

void TPolyShape::LoadFromStream(TStream& Stream, int64_t Limit) {
    CheckFits(Stream, Limit, 40);
    ReadExact(Stream, &Header, 40);
    if (Header.Parts < 0 || Header.Points < 0)
        throw EShapeFileError("Cannot read the shape: its counts do not fit its content length");
    CheckFits(Stream, Limit < 0 ? -1 : Limit - 40, int64_t(Header.Parts) * 4 + int64_t(Header.Points) * 16);
    std::vector<int32_t> starts(size_t(Header.Parts));
    if (!starts.empty()) ReadExact(Stream, starts.data(), int64_t(starts.size()) * 4);
    Parts.clear();
    for (size_t i = 0; i < starts.size(); ++i) {
        const int32_t end = i + 1 < starts.size() ? starts[i + 1] : Header.Points;
        if (starts[i] < 0 || starts[i] > end || end > Header.Points)
            throw EShapeFileError("Cannot read the shape: its part indices are inconsistent");
        TDoublePoints part = ReadPoints(Stream, end - starts[i]);
        if (part.size() > 1 && part.front() == part.back()) part.pop_back();
        Parts.push_back(std::move(part));
    }
    if (starts.empty() && Header.Points > 0) ReadPoints(Stream, Header.Points);
}

void TPolyShape::SaveToStream(TStream& Stream) const {
    TPolyShapeHeader header = Header;
    header.Parts = int32_t(Parts.size());
    int32_t total = 0;
    for (const TDoublePoints& part : Parts)
        total += int32_t(part.size());
    header.Points = total;
    Stream.WriteBuffer(&header, 40);
    int32_t start = 0;
    for (const TDoublePoints& part : Parts) {
        Stream.WriteBuffer(&start, 4);
        start += int32_t(part.size());
    }
    for (const TDoublePoints& part : Parts)
        WritePoints(Stream, part);
}

bool TPolyShape::InShape(double X, double Y) const {
    return mapShapes::PointInPoly(X, Y, Parts);
}

void TPolyShape::Paint(TCanvas& Canvas) const {
    for (const TDoublePoints& part : Parts)
        if (!part.empty()) Canvas.Polygon(mapShapes::MakePoints(part));
}

void TPolyShape::Save(std::vector<std::string>& Lines) const {
    for (const TDoublePoints& part : Parts)
        Lines.push_back(PointsLine(part));
}

// --- registry and file ---------------------------------------------------------------------------

const TShapeClasses::TShapeClass* TShapeClasses::Find(Integer Code) const {
    for (const TShapeClass& item : FItems)
        if (item.ShapeType == (Code & 0xFF)) return &item;
    return nullptr;
}

TShapeClasses& ShapeClasses() {
    static TShapeClasses classes = [] {
        TShapeClasses result;
        result.Register<TPointShape>();
        result.Register<TMultiPointShape>();
        result.Register<TPolyLineShape>();
        result.Register<TPolygonShape>();
        return result;
    }();
    return classes;
}

void TShapeFile::LoadFromFile(const std::string& FileName) {
    TMemoryStream stream;
    stream.LoadFromFile(FileName);
    stream.Seek(0, soBeginning);
    LoadFromStream(stream);
}

void TShapeFile::LoadFromStream(TStream& Stream) {
    ReadExact(Stream, &FHeader, 100);
    FHeader.FileCode = int32_t(mapShapes::BigEndianToInt(uint32_t(FHeader.FileCode)));
    FHeader.FileLength = int32_t(mapShapes::BigEndianToInt(uint32_t(FHeader.FileLength)));
    while (Remaining(Stream) >= 8) {
        TShapeRecordHeader header;
        ReadExact(Stream, &header, 8);
        header.RecordNumber = mapShapes::BigEndianToInt(header.RecordNumber);
        header.ContentLength = mapShapes::BigEndianToInt(header.ContentLength);
        const int64_t content = int64_t(header.ContentLength) * 2;
        if (content < 4 || content > Remaining(Stream))
            throw EShapeFileError("Cannot read the shape file: a record's content length passes the file's end");
        const int64_t end = Stream.Position() + content;
        int32_t type = 0;
        ReadExact(Stream, &type, 4);
        const TShapeClasses::TShapeClass* shapeClass = ShapeClasses().Find(type);
        if (!shapeClass) throw EShapeFileError("Invalide Shape ID");
        std::unique_ptr<TBaseShape> shape = shapeClass->Create();
        shape->RecordNumber = header.RecordNumber;
        shape->ContentLength = header.ContentLength;
        shape->LoadFromStream(Stream, content - 4);
        FItems.push_back(std::move(shape));
        Stream.Seek(end, soBeginning);
    }
}

void TShapeFile::ExportCSV(const std::string& FileName) const {
    std::vector<std::string> lines;
    for (const auto& shape : FItems) {
        shape->Save(lines);
        lines.emplace_back();
    }
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    if (!out) throw EShapeFileError("Cannot create file \"" + FileName + "\": " + std::strerror(errno));
    for (const std::string& line : lines)
        out << line << "\r\n";
    if (!out.flush()) throw EShapeFileError("Cannot write file \"" + FileName + "\": " + std::strerror(errno));
}

// --- unit functions ------------------------------------------------------------------------------

namespace mapShapes {

uint32_t BigEndianToInt(uint32_t Value) {
    return __builtin_bswap32(Value);
}

TPoint DoublePointToPoint(double X, double Y, Integer Zoom) {
    TmapPoint point;
    point.Latitude = Y;
    point.Longitude = X;
    point.Zoom = Zoom;
    return point.ToXY();
}

std::vector<TPoint> MakePoints(const TDoublePoints& Points) {
    std::vector<TPoint> result;
    result.reserve(Points.size());
    for (const TDoublePoint& p : Points)
        if (!(p.X == 0 && p.Y == 0)) result.push_back(DoublePointToPoint(p.X, p.Y, 1));
    return result;
}

TPointInPolygonResult PointInRing(double X, double Y, const TDoublePoints& Ring) {
    const size_t n = Ring.size();
    if (n < 3) return pprOutside;
    struct TEdge {
        TDoublePoint P1, P2;
    };
    std::vector<TEdge> edges;
    edges.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const TDoublePoint& p1 = Ring[i];
        const TDoublePoint& p2 = Ring[(i + 1) % n];
        if (SameOrdinate(p1.Y, p2.Y)) {
            if (SameOrdinate(Y, p1.Y) && X >= std::min(p1.X, p2.X) && X <= std::max(p1.X, p2.X)) return pprBorder;
            continue;
        }
        edges.push_back({p1, p2});
    }
    TPointInPolygonResult result = pprOutside;
    for (size_t k = 0; k < edges.size(); ++k) {
        const TEdge& e = edges[k];
        const TDoublePoint& lo = e.P1.Y < e.P2.Y ? e.P1 : e.P2;
        const TDoublePoint& hi = e.P1.Y < e.P2.Y ? e.P2 : e.P1;
        if (!(lo.Y <= Y && Y <= hi.Y) || Y == e.P1.Y) continue;
        const double g = (hi.X - lo.X) * (Y - lo.Y) - (X - lo.X) * (hi.Y - lo.Y);
        if (std::fabs(g) <= 1e-12) return pprBorder;
        if (g < 0) continue;
        result = PPR_XOR[result];
        if (Y == e.P2.Y) {
            const TEdge& next = edges[(k + 1) % edges.size()];
            if (Sign(e.P1.Y - Y) * Sign(next.P2.Y - Y) == 1) result = PPR_XOR[result];
        }
    }
    return result;
}

bool PointInPoly(double X, double Y, const TDoublePoints& Ring) {
    return PointInRing(X, Y, Ring) != pprOutside;
}

bool PointInPoly(double X, double Y, const std::vector<TDoublePoints>& Rings) {
    bool inside = false;
    for (const TDoublePoints& ring : Rings)
        if (PointInPoly(X, Y, ring)) inside = !inside;
    return inside;
}

} // namespace mapShapes
