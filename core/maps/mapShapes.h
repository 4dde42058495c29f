#pragma once

// Shapes of the main file of an ESRI Shapefile (points, multipoints,
// polylines, polygons), their text form as stored in database rows, the
// point-in-shape test, painting and a CSV listing. x is longitude and y
// latitude, in degrees.
//
// Reading is bounded: every count is checked against the record's content
// length and the bytes left, so a cut or inconsistent file raises
// EShapeFileError instead of reading past its end or filling with zeros.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TShapeFile;

RTL_DECLARE_EXCEPTION(EShapeFileError, Exception);

struct TDoublePoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TDoublePoint&, const TDoublePoint&) = default;
};

struct TDoubleRect {
    TDoublePoint P1;
    TDoublePoint P2;
};

#pragma pack(push, 1)
struct TShapeFileHeader {
    int32_t FileCode = 0;
    Byte Unused[20] = {};
    int32_t FileLength = 0;
    int32_t Version = 0;
    int32_t ShapeType = 0;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0, ZMin = 0, ZMax = 0, MMin = 0, MMax = 0;
};
struct TShapeRecordHeader {
    uint32_t RecordNumber = 0;
    uint32_t ContentLength = 0;
};
struct TPointShapeData {
    double X = 0, Y = 0;
};
struct TMultiPointShapeHeader {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    int32_t Points = 0;
};
struct TPolyShapeHeader {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    int32_t Parts = 0;
    int32_t Points = 0;
};
#pragma pack(pop)
static_assert(sizeof(TShapeFileHeader) == 100 && sizeof(TMultiPointShapeHeader) == 36 &&
              sizeof(TPolyShapeHeader) == 40);

enum TPointInPolygonResult : int { pprOutside, pprInside, pprBorder };
inline constexpr TPointInPolygonResult PPR_XOR[3] = {pprInside, pprOutside, pprBorder};

using TDoublePoints = std::vector<TDoublePoint>;

class TBaseShape : public TObject {
public:
    // A shape added to File (owned by it) when File is given; else stand-alone.
    explicit TBaseShape(TShapeFile* File = nullptr);
    std::string ClassName() const override { return "TBaseShape"; }

    uint32_t RecordNumber = 0;
    uint32_t ContentLength = 0;

    virtual TDoubleRect BoundsRect() const { return {}; }
    // Reads the content after the type code. Limit is the bytes the content
    // may take (-1: up to the end of the stream).
    virtual void LoadFromStream(TStream& Stream, int64_t Limit = -1) = 0;
    virtual void SaveToStream(TStream& Stream) const = 0;
    virtual Integer ShapeType() const { return 0; }
    virtual bool InShape(double, double) const { return false; }
    bool InShape(TDoublePoint P) const { return InShape(P.X, P.Y); }
    virtual void Paint(TCanvas& Canvas) const = 0;
    virtual void Save(std::vector<std::string>& Lines) const = 0;

    // The content as text, one character per byte (Latin-1).
    std::string AsString() const;
    void SetAsString(const std::string& Value);
};

class TPointShape : public TBaseShape {
public:
    using TBaseShape::TBaseShape;
    std::string ClassName() const override { return "TPointShape"; }
    TPointShapeData Point;
    TDoubleRect BoundsRect() const override { return {{Point.X, Point.Y}, {Point.X, Point.Y}}; }
    void LoadFromStream(TStream& Stream, int64_t Limit = -1) override;
    void SaveToStream(TStream& Stream) const override;
    Integer ShapeType() const override { return 1; }
    bool InShape(double X, double Y) const override { return X == Point.X && Y == Point.Y; }
    void Paint(TCanvas& Canvas) const override;
    void Save(std::vector<std::string>& Lines) const override;
};

class TMultiPointShape : public TBaseShape {
public:
    using TBaseShape::TBaseShape;
    std::string ClassName() const override { return "TMultiPointShape"; }
    TMultiPointShapeHeader Header;
    TDoublePoints Points;
    TDoubleRect BoundsRect() const override { return {{Header.XMin, Header.YMin}, {Header.XMax, Header.YMax}}; }
    void LoadFromStream(TStream& Stream, int64_t Limit = -1) override;
    void SaveToStream(TStream& Stream) const override;
    Integer ShapeType() const override { return 8; }
    bool InShape(double X, double Y) const override;
    void Paint(TCanvas& Canvas) const override;
    void Save(std::vector<std::string>& Lines) const override;
};

class TPolyShape : public TBaseShape {
public:
    using TBaseShape::TBaseShape;
    std::string ClassName() const override { return "TPolyShape"; }
    TPolyShapeHeader Header;
    std::vector<TDoublePoints> Parts;
    TDoubleRect BoundsRect() const override { return {{Header.XMin, Header.YMin}, {Header.XMax, Header.YMax}}; }
    void LoadFromStream(TStream& Stream, int64_t Limit = -1) override;
    void SaveToStream(TStream& Stream) const override;
    bool InShape(double X, double Y) const override;
    void Paint(TCanvas& Canvas) const override;
    void Save(std::vector<std::string>& Lines) const override;
};

class TPolyLineShape : public TPolyShape {
public:
    using TPolyShape::TPolyShape;
    std::string ClassName() const override { return "TPolyLineShape"; }
    Integer ShapeType() const override { return 3; }
};

class TPolygonShape : public TPolyShape {
public:
    using TPolyShape::TPolyShape;
    std::string ClassName() const override { return "TPolygonShape"; }
    Integer ShapeType() const override { return 5; }
};

// The registry of shape classes.
class TShapeClasses {
public:
    struct TShapeClass {
        Integer ShapeType;
        std::function<std::unique_ptr<TBaseShape>()> Create;
    };
    template <typename T> void Register() {
        FItems.push_back({T().ShapeType(), [] { return std::make_unique<T>(); }});
    }
    // The first class whose type equals the low byte of Code; nullptr when none.
    const TShapeClass* Find(Integer Code) const;

private:
    std::vector<TShapeClass> FItems;
};

TShapeClasses& ShapeClasses();

// The shapes of a Shapefile's main file, in file order.
class TShapeFile : public TObject {
public:
    TShapeFile() = default;
    explicit TShapeFile(const std::string& FileName) { LoadFromFile(FileName); }
    std::string ClassName() const override { return "TShapeFile"; }
    void LoadFromFile(const std::string& FileName);
    void LoadFromStream(TStream& Stream);
    // Each shape's Save lines, then an empty line.
    void ExportCSV(const std::string& FileName) const;
    const TShapeFileHeader& Header() const { return FHeader; }
    Integer Count() const { return Integer(FItems.size()); }
    TBaseShape* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
    void Add(std::unique_ptr<TBaseShape> Shape) { FItems.push_back(std::move(Shape)); }

private:
    TShapeFileHeader FHeader;
    std::vector<std::unique_ptr<TBaseShape>> FItems;
};

namespace mapShapes {

uint32_t BigEndianToInt(uint32_t Value);
inline TDoublePoint DoublePoint(double X, double Y) {
    return {X, Y};
}
inline TDoubleRect DoubleRect(double X1, double Y1, double X2, double Y2) {
    return {{X1, Y1}, {X2, Y2}};
}
// The pixel of longitude X, latitude Y at the zoom.
TPoint DoublePointToPoint(double X, double Y, Integer Zoom);
std::vector<TPoint> MakePoints(const TDoublePoints& Points);
TPointInPolygonResult PointInRing(double X, double Y, const TDoublePoints& Ring);
bool PointInPoly(double X, double Y, const TDoublePoints& Ring);
bool PointInPoly(double X, double Y, const std::vector<TDoublePoints>& Rings);

} // namespace mapShapes
