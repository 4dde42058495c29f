#pragma once

// Pictures as Base64 and as image text (the file bytes enciphered, led by
// "ext:"), picture detection, the "Loading ...." placeholder, and the JPEG
// optimiser that shrinks photographs before they are stored: white behind
// transparent parts, optional scaling down, grey, chroma averaging and colour
// reduction by an octree (with Floyd-Steinberg dithering), written as a
// progressive JPEG.
//
// A "graphic" is the toolkit's TPicture; its Format() names its class
// ("PNG", "JPEG"). Metafiles ("wmf", "emf") have no reader here: such image
// texts give no picture.

#include "framework/graphics/prmGraphics.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkGraphics.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// TRGB (R, G, B bytes) is the painting code's.
using TRGBArray = std::vector<TRGB>;

struct TOctreeNode {
    bool IsLeaf = false;
    Cardinal PixelCount = 0;
    Cardinal RedSum = 0;
    Cardinal GreenSum = 0;
    Cardinal BlueSum = 0;
    std::array<std::unique_ptr<TOctreeNode>, 8> Child;
};

// Reduces the colours added to it to at most MaxColors averages.
class TOctreeQuantizer {
public:
    explicit TOctreeQuantizer(Integer vMaxColors);
    ~TOctreeQuantizer();
    TOctreeQuantizer(const TOctreeQuantizer&) = delete;
    TOctreeQuantizer& operator=(const TOctreeQuantizer&) = delete;

    // Adds one pixel, then reduces while there are more leaves than MaxColors.
    void AddColor(Byte R, Byte G, Byte B);
    void Quantize();
    void BuildPalette();
    // The average of the colour's leaf; the colour itself when its path ends
    // before a leaf or at a leaf without pixels.
    TRGB GetQuantizedColor(Byte R, Byte G, Byte B) const;

    Integer LeafCount() const { return FLeafCount; }
    Integer MaxColors() const { return FMaxColors; }

    TRGBArray Palette;
    Integer PaletteCount = 0;

private:
    // Folds the deepest parent of leaves into one leaf; false when none is left.
    bool ReduceTree();

    std::unique_ptr<TOctreeNode> FRoot;
    Integer FLeafCount = 0;
    Integer FMaxColors = 0;
};

// What OptimizeImage wrote: the JPEG it made, or the input unchanged when
// that JPEG was not smaller (Kept), with both sizes.
struct TOptimizeResult {
    Int64 InputSize = 0;
    Int64 JpegSize = 0;
    bool Kept = false;
};

// Settings of the optimiser; OptimizeImage passes every error on.
struct TOptimizeImage {
    Integer Quality = 0;
    Integer MaxColors = 0;
    double Scale = 1.0;
    bool UseDithering = false;
    bool ChromaSubsample = false;
    bool Grayscale = false;
    // Carried with the settings; the optimisation neither reads nor writes it.
    Int64 OriginalSize = 0;

    // The input re-encoded as a progressive JPEG with the settings, or the
    // input itself when that JPEG is not smaller.
    TOptimizeResult OptimizeImage(TStream& vInput, TStream& vOutput) const;
    TOptimizeResult OptimizeImage(const std::string& vInputFile, const std::string& vOutputFile) const;
    // The JPEG the settings make of a picture file's bytes.
    TBytes EncodeJpeg(const TBytes& vInput) const;

    // The steps, on a 24-bit bitmap (public for their tests).
    static void DownscaleBitmap(TBitmap& Bitmap, double vScale);
    static void ConvertToGrayscale(TBitmap& Bitmap);
    static void ApplyChromaSubsampling(TBitmap& Bitmap);
    static void QuantizeWithDithering(TBitmap& Bitmap, Integer vMaxColors, bool vUseDithering);
    static void SaveJpegToStream(const TBitmap& Bitmap, TStream& Stream, Integer vQuality);
};

// The Base64 text of a picture control's picture, and back.
class TImageHelper {
public:
    explicit TImageHelper(TImage& vImage) : FImage(vImage) {}
    // prmImageBase64Text of the picture; empty without one.
    std::string AsBase64() const;
    // The picture read from the text; text that gives none empties it.
    void SetAsBase64(std::string_view Value);

private:
    TImage& FImage;
};

namespace prmUtils {

// The file's bytes as Base64; empty when it does not exist.
std::string prmImageBase64Text(const std::string& FileName);
// The picture in its own format as Base64; empty for nullptr.
std::string prmImageBase64Text(const TPicture* Graphic);
// The whole stream, from its start, as Base64.
std::string prmImageBase64Text(TCustomMemoryStream& Stream);
// "JPEG" when the stream holds JPEG data, else "PNG" for PNG data, else "" (by
// the signature bytes from its start; the position is left at 0).
std::string FindImageClass(TStream& Stream);
// A picture of the detected class read from the Base64 text; nullptr for
// empty text, an unknown class or bytes that do not load.
std::unique_ptr<TPicture> prmBase64Image(std::string_view Text);
// The same for a file; nullptr when it does not exist.
std::unique_ptr<TPicture> prmLoadImage(const std::string& FileName);
// Extension with its point: ".bmp", ".jpg", ".jpeg", ".png" or ".tiff", any case.
bool IsImageFile(std::string_view Extension);

// The picture's bytes enciphered; "ext:" before them for a non-empty extension.
std::string ImageToText(const TPicture* Graphic, std::string_view Extension);
// The file read as a picture, its extension lower-cased, "jpeg" written as
// "jpg" so that TextToImage reads it back. A file that does not load raises.
std::string ImageToText(const std::string& FileName);
// The picture of an image text: "png:" (or no prefix) PNG, "jpg:" JPEG (a
// "jpeg:" text of old writers too); every other prefix, and text that does
// not load, gives nullptr. vExt receives the prefix in lower case.
std::unique_ptr<TPicture> TextToImage(std::string_view Text, std::string& vExt);
std::unique_ptr<TPicture> TextToImage(std::string_view Text);

// A white PNG (16 bits per sample) with "Loading ...." in red in its middle;
// white is transparent.
std::unique_ptr<TPicture> CreateLoadingImage(Integer Width, Integer Height);

} // namespace prmUtils
