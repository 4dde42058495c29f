#pragma once

// Barcodes: a text becomes a list of bars (the linear symbologies UPC-A,
// UPC-E, EAN-8, EAN-13 with their 2- and 5-digit add-ons, Interleaved 2 of 5,
// Codabar, Code 11, Code 39, Code 93 and Code 128 A/B/C) or a two-dimensional
// symbol (PDF417, QR code), painted on a canvas by DrawBarcode.
//
// Reports and stickers describe a barcode in a TBarcodeDrawInfo, call
// CalcBarCode to get the bars and DrawBarcode to paint them (or only to
// measure the occupied rectangle). PDF417 and QR symbols are encoded inside
// DrawBarcode from the record's text.
//
// Linear module widths are thousandths of an inch, converted with the
// device's horizontal resolution; PDF417 module widths are tenths of a pixel;
// QR codes are scaled from one pixel per module. No quiet zones are drawn:
// callers leave margins. Characters a symbology cannot encode take value 0,
// except in Code 128, which writes a character of the other set (A or B)
// after a SHIFT, goes on in set B where set C cannot hold a character, and
// gives no bars at all for a text with a character no set holds. Code 93
// and Code 128 always carry their check characters, as their standards ask;
// AddCheckChar adds the optional ones of Interleaved 2 of 5 (modulo 10,
// weights 3 and 1 from the right, ISO/IEC 16390) and Code 11 (C and K,
// weights 1-10 and 1-9 repeating from the right).

#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkFwd.h"
#include "platform/toolkit/tkTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------- description

enum TBarCodeType : int {
    bcNone,
    bcUPC_A,
    bcUPC_E,
    bcEAN_8,
    bcEAN_13,
    bcInterleaved2of5,
    bcCodabar,
    bcCode11,
    bcCode39,
    bcCode93,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcPDF417,
    bcQRCode
};

// Display names indexed by TBarCodeType (the designers list them).
inline constexpr std::array<std::string_view, 15> BarcodeTypeNames = {
    "None",   "UPC_A",  "UPC_E",     "EAN_8",     "EAN_13",    "Interleaved2of5", "Codabar", "Code11",
    "Code39", "Code93", "Code128-A", "Code128-B", "Code128-C", "PDF 417",         "QR"};

enum TCode128CodeSubset : int { csCodeA, csCodeB, csCodeC };

// The drawing options as one set, for callers that keep them so; the barcode
// routines read the record fields of the same names.
enum TBarcodeDrawFlag : int {
    bfCenter,
    bfCalcRect,
    bfShowGuardChars,
    bfExtendedSyntax,
    bfGuardBarAbove,
    bfGuardBarBelow
};
using TBarcodeDrawFlags = TSet<TBarcodeDrawFlag, 8>;

// One barcode to encode and draw. The caller owns it.
struct TBarcodeDrawInfo {
    std::string Code; // the text to encode (UTF-8)
    TRect R;          // where the barcode goes, device pixels
    TBarCodeType BarcodeType = bcNone;
    TColor BarColor = clBlack; // linear types only
    // Linear types: one bar module in thousandths of an inch; PDF417: module
    // width in tenths of a pixel; QR: a scale in tenths.
    Integer BarWidth = 10;
    Integer BarToSpaceRatio = 1; // bar module over space module; 1 or more
    bool ShowCode = false;       // print the human-readable text
    bool ShowGuardChars = false; // Codabar, Code 39: leave start and stop out of the text
    bool ExtendedSyntax = false; // Code 128: backslash escapes switch code sets
    bool BearerBars = false;     // Interleaved 2 of 5
    bool TallGuardBars = false;
    std::string SupplementalCode;     // 2- or 5-digit add-on of UPC/EAN
    Integer BarNarrowToWideRatio = 2; // modules of a wide element (I2of5, Codabar, Code 11)
    bool AddCheckChar = false;        // the optional check characters (Interleaved 2 of 5, Code 11)
    bool Center = false;
    bool CalcRect = false; // measure only (linear and PDF417)
    bool GuardBarAbove = false;
    bool GuardBarBelow = false;
    bool AutoFit = false; // QR: stretch to the rectangle

    // csCodeB for bcCode128B, csCodeC for bcCode128C, csCodeA otherwise.
    TCode128CodeSubset Code128Subset() const;
};

// ---------------------------------------------------------------- bar list

enum TStBarKind : int {
    bkSpace,
    bkBar,
    bkThreeQuarterBar, // add-on bars, starting a quarter of the height lower
    bkHalfBar,         // declared, never produced
    bkGuard,
    bkSupplement, // belongs to the add-on code
    bkBlankSpace  // the gap before the add-on code
};
using TStBarKindSet = TSet<TStBarKind, 8>;

// One element of the bar list: its kinds and its width in modules.
class TBarData {
public:
    TBarData(Integer Modules, TStBarKindSet Kind) : FKind(Kind), FModules(Modules) {}
    TStBarKindSet Kind() const { return FKind; }
    void SetKind(TStBarKindSet Value) { FKind = Value; }
    Integer Modules() const { return FModules; }
    void SetModules(Integer Value) { FModules = Value; }

private:
    TStBarKindSet FKind;
    Integer FModules;
};

// The bar list of a linear barcode; owns its elements.
class TBarCodeInfo {
public:
    void Add(Integer ModuleCount, TStBarKindSet BarKind);
    void Clear() { FBars.clear(); }
    // The element at a 0-based index; ERangeError outside the list.
    TBarData& GetBars(Integer Index) const;
    TBarData& Bars(Integer Index) const { return GetBars(Index); }
    Integer Count() const { return Integer(FBars.size()); }

private:
    std::vector<std::unique_ptr<TBarData>> FBars;
};

// The symbol values of the text being encoded. It grows with the text, so a
// long Code 39, 93 or 128 text is encoded whole.
using TStDigitArray = std::vector<Byte>;

// ---------------------------------------------------------------- Reed-Solomon over GF(256)

using TIntegerArray = std::vector<Integer>;

class TGenericGFPoly;

// A Galois field GF(Size) given by its field polynomial. The polynomials made
// over a field belong to it and live as long as it does.
class TGenericGF {
public:
    TGenericGF(Integer Primitive, Integer Size, Integer B);
    ~TGenericGF();
    TGenericGF(const TGenericGF&) = delete;
    TGenericGF& operator=(const TGenericGF&) = delete;

    // The QR code field: x^8 + x^4 + x^3 + x^2 + 1, generator base 0.
    static std::unique_ptr<TGenericGF> CreateQRCodeField256();

    static Integer AddOrSubtract(Integer A, Integer B) { return A ^ B; }
    Integer Exp(Integer A);
    // 0 for 0.
    Integer Inverse(Integer A);
    Integer Multiply(Integer A, Integer B);
    // Coefficient * x^Degree; nullptr for a negative degree.
    TGenericGFPoly* BuildMonomial(Integer Degree, Integer Coefficient);
    TGenericGFPoly* GetZero();
    TGenericGFPoly* GetOne();
    Integer GetGeneratorBase() const { return FGeneratorBase; }
    Integer Size() const { return FSize; }

private:
    friend class TGenericGFPoly;
    void Initialize();
    TGenericGFPoly* Register(std::unique_ptr<TGenericGFPoly> Poly);

    TIntegerArray FExpTable;
    TIntegerArray FLogTable;
    TGenericGFPoly* FZero = nullptr;
    TGenericGFPoly* FOne = nullptr;
    Integer FSize;
    Integer FPrimitive;
    Integer FGeneratorBase;
    bool FInitialized = false;
    std::vector<std::unique_ptr<TGenericGFPoly>> FPolyList;
};

using TGenericGFPolyArray = std::vector<TGenericGFPoly*>;

// A polynomial over a TGenericGF, highest degree first. Created through
// Create, which hands it to the field.
class TGenericGFPoly {
public:
    // Leading zeros are dropped; all zeros give the zero polynomial.
    static TGenericGFPoly* Create(TGenericGF& AField, const TIntegerArray& ACoefficients);

    Integer GetDegree() const { return Integer(FCoefficients.size()) - 1; }
    bool IsZero() const { return FCoefficients[0] == 0; }
    Integer GetCoefficient(Integer Degree) const;
    const TIntegerArray& Coefficients() const { return FCoefficients; }
    const TIntegerArray& GetCoefficients() const { return FCoefficients; }

    // nullptr when Other is nullptr or over another field.
    TGenericGFPoly* AddOrSubtract(TGenericGFPoly* Other);
    TGenericGFPoly* Multiply(TGenericGFPoly* Other);
    TGenericGFPoly* MultiplyByMonomial(Integer Degree, Integer Coefficient);
    // [quotient, remainder]; empty when Other is zero or over another field.
    TGenericGFPolyArray Divide(TGenericGFPoly* Other);

private:
    TGenericGFPoly(TGenericGF& AField, TIntegerArray ACoefficients);

    TGenericGF* FField;
    TIntegerArray FCoefficients;
};

// Error-correction codewords by polynomial division by the generator.
class TReedSolomonEncoder {
public:
    explicit TReedSolomonEncoder(TGenericGF& AField);
    // The generator of a degree (the cache grows up to it).
    TGenericGFPoly* BuildGenerator(Integer Degree);
    // The first length - ECBytes entries are the data; the last ECBytes
    // receive the error-correction codewords.
    void Encode(TIntegerArray& ToEncode, Integer ECBytes);

private:
    TGenericGF* FField;
    std::vector<TGenericGFPoly*> FCachedGenerators;
};

// ---------------------------------------------------------------- QR structures

using TByteArray = std::vector<Byte>;
using T2DByteArray = std::vector<TByteArray>;

// A growable string of bits.
class TBitArray {
public:
    TBitArray() = default;
    // Room for Size bits; the array stays empty.
    explicit TBitArray(Integer Size);

    bool Get(Integer I) const { return (FBits[size_t(I) >> 5] >> (I & 31)) & 1; }
    Integer GetSize() const { return FSize; }
    Integer GetSizeInBytes() const { return (FSize + 7) / 8; }
    void SetBit(Integer Index);
    void AppendBit(bool Bit);
    // The NumBits low bits of Value, most significant first.
    void AppendBits(Integer Value, Integer NumBits);
    void AppendBitArray(const TBitArray& NewBitArray);
    // NumBytes bytes from bit BitOffset on into Source[Offset...], first bit
    // the most significant.
    void ToBytes(Integer BitOffset, TByteArray& Source, Integer Offset, Integer NumBytes) const;
    // Word-wise exclusive or; nothing when the word counts differ.
    void XorOperation(const TBitArray& Other);
    const std::vector<uint32_t>& Bits() const { return FBits; }

private:
    void EnsureCapacity(Integer Size);

    std::vector<uint32_t> FBits;
    Integer FSize = 0;
};

// A matrix of cells 0 (light), 1 (dark) or 255 (empty).
class TByteMatrix {
public:
    TByteMatrix(Integer Width, Integer Height);
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    void Clear(Byte Value);
    // -1 for an empty cell.
    Integer Get(Integer X, Integer Y) const {
        const Byte b = FBytes[size_t(Y)][size_t(X)];
        return b == 255 ? -1 : b;
    }
    void SetBoolean(Integer X, Integer Y, bool Value) { FBytes[size_t(Y)][size_t(X)] = Value ? 1 : 0; }
    void SetInteger(Integer X, Integer Y, Integer Value) { FBytes[size_t(Y)][size_t(X)] = Byte(Value); }
    const T2DByteArray& GetArray() const { return FBytes; }
    // One letter a row, a diagnostic text.
    std::string Hash() const;

private:
    T2DByteArray FBytes;
    Integer FWidth;
    Integer FHeight;
};

class TErrorCorrectionLevel {
public:
    explicit TErrorCorrectionLevel(Integer Bits = 1) : FBits(Bits) {}
    Integer Bits() const { return FBits; }
    void Assign(const TErrorCorrectionLevel& Source) { FBits = Source.FBits; }
    // Every lookup uses the level-L blocks.
    Integer Ordinal() const { return 0; }

private:
    Integer FBits;
};

class TECB {
public:
    TECB(Integer Count, Integer DataCodewords) : FCount(Count), FDataCodewords(DataCodewords) {}
    Integer GetCount() const { return FCount; }
    Integer GetDataCodewords() const { return FDataCodewords; }

private:
    Integer FCount;
    Integer FDataCodewords;
};
using TECBArray = std::vector<TECB>;

class TECBlocks {
public:
    TECBlocks(Integer ECCodewordsPerBlock, TECBArray Blocks)
        : FECCodewordsPerBlock(ECCodewordsPerBlock), FECBlocks(std::move(Blocks)) {}
    const TECBArray& GetECBlocks() const { return FECBlocks; }
    Integer GetECCodewordsPerBlock() const { return FECCodewordsPerBlock; }
    Integer GetNumBlocks() const;
    Integer GetTotalECCodewords() const { return FECCodewordsPerBlock * GetNumBlocks(); }

private:
    Integer FECCodewordsPerBlock;
    TECBArray FECBlocks;
};

// One of the forty QR versions with its blocks for the levels L, M, Q, H.
class TVersion {
public:
    // nullptr outside 1..40.
    static std::unique_ptr<TVersion> GetVersionForNumber(Integer VersionNum);
    // The smallest version whose level data codewords hold NumInputBits;
    // nullptr when none does.
    static std::unique_ptr<TVersion> ChooseVersion(Integer NumInputBits, const TErrorCorrectionLevel& ecLevel);

    Integer VersionNumber() const { return FVersionNumber; }
    const std::vector<Integer>& AlignmentPatternCenters() const { return FAlignmentPatternCenters; }
    Integer GetDimensionForVersion() const { return 17 + 4 * FVersionNumber; }
    const TECBlocks& GetECBlocksForLevel(const TErrorCorrectionLevel& Level) const;
    // The blocks of the levels L, M, Q and H.
    const std::vector<TECBlocks>& ECBlocks() const { return FECBlocks; }
    Integer GetTotalCodewords() const { return FTotalCodewords; }
    Integer ECCodewords() const { return FECCodewords; }

private:
    TVersion(Integer Number, std::vector<Integer> Centers, std::vector<TECBlocks> Blocks);

    Integer FVersionNumber;
    std::vector<Integer> FAlignmentPatternCenters;
    std::vector<TECBlocks> FECBlocks;
    Integer FTotalCodewords;
    Integer FECCodewords;
};

class TMaskUtil {
public:
    // Whether mask MaskPattern inverts the data module in column X, row Y.
    static bool GetDataMaskBit(Integer MaskPattern, Integer X, Integer Y);
    // The penalty of a complete matrix: runs, 2x2 blocks, finder-like
    // patterns and the dark/light balance.
    static Integer CalculateMaskPenalty(const TByteMatrix& Matrix);
};

class TMatrixUtil {
public:
    // Fills Matrix (of the version's dimension) with the function patterns,
    // format and version information and the masked data bits. A matrix of
    // another size is left as it is and MatrixUtilError set.
    void BuildMatrix(const TBitArray& DataBits, const TErrorCorrectionLevel& ECLevel, const TVersion& Version,
                     Integer MaskPattern, TByteMatrix& Matrix);
    // The 15 format bits of a level and mask, and the 18 version bits.
    static TBitArray MakeTypeInfoBits(const TErrorCorrectionLevel& ECLevel, Integer MaskPattern);
    static TBitArray MakeVersionInfoBits(Integer VersionNumber);
    bool MatrixUtilError() const { return FMatrixUtilError; }

private:
    void EmbedBasicPatterns(const TVersion& Version, TByteMatrix& Matrix);
    void EmbedTypeInfo(const TErrorCorrectionLevel& ECLevel, Integer MaskPattern, TByteMatrix& Matrix);
    void EmbedVersionInfo(const TVersion& Version, TByteMatrix& Matrix);
    void EmbedDataBits(const TBitArray& DataBits, Integer MaskPattern, TByteMatrix& Matrix);
    void EmbedPattern(Integer XStart, Integer YStart, const char* const* Rows, Integer Size, TByteMatrix& Matrix);

    bool FMatrixUtilError = false;
};

// ---------------------------------------------------------------- QR encoder

enum TMode : int {
    qmTerminator,
    qmNumeric,
    qmAlphanumeric,
    qmStructuredAppend,
    qmByte,
    qmECI,
    qmKanji,
    qmFNC1FirstPosition,
    qmFNC1SecondPosition,
    qmHanzi
};

enum TQRCodeEncoding : int {
    qrAuto,
    qrNumeric,
    qrAlphanumeric,
    qrISO88591,
    qrUTF8NoBOM, // writes EF BB BF before the UTF-8 bytes (the name is historical)
    qrUTF8BOM    // the UTF-8 bytes alone
};

// The encoder's result.
class TQRCode {
public:
    TMode Mode() const { return FMode; }
    void SetMode(TMode Value) { FMode = Value; }
    const TErrorCorrectionLevel* ECLevel() const { return FECLevel.get(); }
    void SetECLevel(const TErrorCorrectionLevel& NewECLevel);
    Integer Version() const { return FVersion; }
    void SetVersion(Integer Value) { FVersion = Value; }
    Integer MatrixWidth() const { return FMatrixWidth; }
    Integer MaskPattern() const { return FMaskPattern; }
    void SetMaskPattern(Integer Value) { FMaskPattern = Value; }
    Integer NumTotalBytes() const { return FNumTotalBytes; }
    Integer NumDataBytes() const { return FNumDataBytes; }
    Integer NumRSBlocks() const { return FNumRSBlocks; }
    const TByteMatrix* Matrix() const { return FMatrix.get(); }
    void SetMatrix(std::unique_ptr<TByteMatrix> NewMatrix) { FMatrix = std::move(NewMatrix); }
    bool QRCodeError() const { return FQRCodeError; }

    // The cell; a value other than 0 and 1 (or no cell there) sets QRCodeError.
    Integer At(Integer X, Integer Y);
    static bool IsValidMaskPattern(Integer MaskPattern) { return MaskPattern >= 0 && MaskPattern < 8; }
    bool IsValid() const;
    void SetAll(Integer VersionNum, Integer NumBytes, Integer NumDataBytes, Integer NumRSBlocks, Integer NumECBytes,
                Integer MatrixWidth);

private:
    TMode FMode = qmTerminator;
    std::unique_ptr<TErrorCorrectionLevel> FECLevel;
    Integer FVersion = -1;
    Integer FMatrixWidth = -1;
    Integer FMaskPattern = -1;
    Integer FNumTotalBytes = -1;
    Integer FNumDataBytes = -1;
    Integer FNumECBytes = -1;
    Integer FNumRSBlocks = -1;
    std::unique_ptr<TByteMatrix> FMatrix;
    bool FQRCodeError = false;
};

class TBlockPair {
public:
    TBlockPair(TByteArray BA1, TByteArray BA2) : FDataBytes(std::move(BA1)), FErrorCorrectionBytes(std::move(BA2)) {}
    const TByteArray& GetDataBytes() const { return FDataBytes; }
    const TByteArray& GetErrorCorrectionBytes() const { return FErrorCorrectionBytes; }

private:
    TByteArray FDataBytes;
    TByteArray FErrorCorrectionBytes;
};

class TEncoder {
public:
    // Encodes Content (UTF-8) into QRCode: mode, level, version, mask and matrix.
    void EncodeText(std::string_view Content, TQRCodeEncoding Encoding, const TErrorCorrectionLevel& ECLevel,
                    TQRCode& QRCode);
    bool EncoderError() const { return FEncoderError; }

private:
    bool FEncoderError = false;
};

// Columns of rows; true is a dark module.
using T2DBooleanArray = std::vector<std::vector<bool>>;

namespace prmBarcodes {

// ---------------------------------------------------------------- linear codes

// Clears BarInfo and, for a linear type and a non-empty Code, fills it with
// the symbol's elements (and the add-on's). Digits receives the symbol values.
void CalcBarCode(const TBarcodeDrawInfo& DrawInfo, TStDigitArray& Digits, TBarCodeInfo& BarInfo);
// The human-readable text of a linear barcode.
std::string BarcodeDisplayText(const TBarcodeDrawInfo& DrawInfo);

// ---------------------------------------------------------------- QR

// The mask of lowest penalty for the final codeword bits (the lower number on
// equal scores); Matrix is working space of the version's dimension.
Integer ChooseMaskPattern(const TBitArray& Bits, const TErrorCorrectionLevel& Level, const TVersion& Version,
                          TByteMatrix& Matrix);
// The symbol's modules at level L; empty when the text does not fit version 40.
T2DBooleanArray QRCodeMatrix(std::string_view Text, TQRCodeEncoding Encoding);
// One pixel per module, black for dark and white for light; an empty bitmap
// when the text does not fit version 40.
std::unique_ptr<TBitmap> QRCodeBitmap(std::string_view Text);

// ---------------------------------------------------------------- PDF417

// Bar/space patterns of codewords 0..928 for the clusters 0, 3 and 6, in that
// order: 17 bits, bit 16 the leftmost module, a set bit a bar module.
extern const std::array<uint32_t, 3 * 929> StPDF417Codewords;

// The codewords of a PDF417 symbol as DrawBarcode lays them out.
struct TPDF417Symbol {
    std::vector<Integer> Codewords; // length descriptor, data, pads, error correction
    Integer Level = 0;              // error-correction level 2..5
    Integer Columns = 0;
    Integer Rows = 0;
    bool Fits = false; // false: too much data for 30 x 90
};
// Byte compaction of Text's UTF-8 bytes.
std::vector<Integer> PDF417DataCodewords(std::string_view Text);
TPDF417Symbol PDF417Encode(std::string_view Text);
// The error-correction coefficients of a level (2^(Level+1) values over
// GF(929), generator 3), lowest degree first as the standard lists them.
const std::vector<Integer>& PDF417Coefficients(Integer Level);
std::vector<Integer> PDF417ErrorCorrection(const std::vector<Integer>& Data, Integer Level);

// ---------------------------------------------------------------- drawing

// Paints the barcode, or with CalcRect only measures it. A non-nil Rect
// receives the occupied rectangle; for a QR code it means: measure only.
void DrawBarcode(TCanvas& Canvas, const TBarcodeDrawInfo& DrawInfo, const TBarCodeInfo& BarInfo, TRect* Rect = nullptr);

} // namespace prmBarcodes
