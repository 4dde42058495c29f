/*
 * Turns pictures into Base64 or enciphered text and back, and shrinks photographs to JPEG. Reading
 * from Base64 or from a file goes through DetectAndLoad, which picks the reader by signature
 * bytes, while image text picks it by the prefix before the first colon. The optimiser flattens
 * the picture onto white, then scales, greys or averages chroma, reduces colours and encodes, and
 * it stores the result only if that is smaller than the input. Colour reduction needs two passes
 * over the bitmap: the octree must have received every pixel before any colour is looked up in it.
 */
#include "framework/objects/prmUtilsImages.h"

#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmTextUtils.h"
#include "platform/rtl/rtlUnicode.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Clamps before rounding, so the cast cannot wrap: 299.7 gives 255, -3 gives 0 and 76.245 gives
// 76.
Byte ClampByte(double Value) {
    if (Value < 0) return 0;
    if (Value > 255) return 255;
    return static_cast<Byte>(std::lround(Value));
}

double Luma(double R, double G, double B) { return 0.299 * R + 0.587 * G + 0.114 * B; }

// Takes one bit of each channel, the highest at Depth 0 and the lowest at Depth 7, and joins them
// as red 4, green 2, blue 1. For (200, 100, 50) the bits at Depth 0 are 1, 0, 0, so the index is
// 4; at Depth 1 they are 1, 1, 0, so it is 6. Depth must stay within 0 to 7, or the shift turns
// negative.
Integer ChildIndex(Byte R, Byte G, Byte B, int Depth) {
    const int shift = 7 - Depth;
    return ((R >> shift) & 1) * 4 + ((G >> shift) & 1) * 2 + ((B >> shift) & 1);
}

TRGB AverageOf(const TOctreeNode& Node) {
    // Guards the divisions below, which drop the fraction: a sum of 21 over 2 pixels gives 10.
    if (Node.PixelCount == 0) return {};
    return {Byte(Node.RedSum / Node.PixelCount), Byte(Node.GreenSum / Node.PixelCount),
            Byte(Node.BlueSum / Node.PixelCount)};
}

// The deepest node that is no leaf and has children; the first found (children
// in index order, depth first) among equals.
void FindReducible(TOctreeNode* Node, int Depth, TOctreeNode*& Best, int& BestDepth) {
    // Leaves end the search, so a tree already folded into its root leaves Best null.
    if (Node->IsLeaf) return;
    const bool hasChildren = std::any_of(Node->Child.begin(), Node->Child.end(), [](const auto& C) { return C != nullptr; });
    if (!hasChildren) return;
    // The strict comparison keeps the first node among equals. Because the deepest parent wins,
    // its children are leaves: an inner child would have children of its own and lie deeper.
    if (Depth > BestDepth) {
        Best = Node;
        BestDepth = Depth;
    }
    for (auto& child : Node->Child)
        if (child) FindReducible(child.get(), Depth + 1, Best, BestDepth);
}

void CollectLeaves(const TOctreeNode* Node, TRGBArray& Palette, Integer& Count) {
    if (Node->IsLeaf) {
        // The bound matters when the maximum is 0: the root still ends up as one leaf, but the
        // palette has no room for it.
        if (Count < Integer(Palette.size())) Palette[size_t(Count++)] = AverageOf(*Node);
        return;
    }
    for (const auto& child : Node->Child)
        if (child) CollectLeaves(child.get(), Palette, Count);
}

// Reads from the current position to the end; a position at or past the end gives empty bytes.
TBytes StreamRest(TStream& Stream) {
    const Int64 size = Stream.Size() - Stream.Position();
    TBytes bytes(size_t(std::max<Int64>(size, 0)));
    if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), Int64(bytes.size()));
    return bytes;
}

TBytes StreamWhole(TStream& Stream) {
    Stream.SetPosition(0);
    return StreamRest(Stream);
}

// The size is tested first, so that data shorter than the signature is not read past its end.
bool StartsWith(const TBytes& Bytes, std::initializer_list<uint8_t> Magic) {
    return Bytes.size() >= Magic.size() && std::equal(Magic.begin(), Magic.end(), Bytes.begin());
}

// Turns a failed load into nullptr, but only for Exception and its descendants; anything else
// thrown passes through.
std::unique_ptr<TPicture> LoadPictureOrNull(const TBytes& Bytes, std::string_view Format) {
    auto picture = std::make_unique<TPicture>();
    try {
        picture->LoadFromBytes(Bytes, Format);
    } catch (const Exception&) {
        return nullptr;
    }
    return picture;
}

std::unique_ptr<TPicture> DetectAndLoad(const TBytes& Bytes) {
    TBytesStream stream(Bytes);
    const std::string format = prmUtils::FindImageClass(stream);
    if (format.empty()) return nullptr;
    return LoadPictureOrNull(Bytes, format);
}

// The picture over white, as a 24-bit bitmap.
void DrawOnWhite(const QImage& Picture, TBitmap& Bitmap) {
    if (!Picture.hasAlphaChannel()) {
        Bitmap.Assign(Picture);
        return;
    }
    // Blue comes first in this format, the order in which the pixel steps below use p[0], p[1] and
    // p[2].
    QImage flat(Picture.size(), QImage::Format_BGR888);
    // A new QImage has undefined pixels, so the white must be laid down before the picture is
    // blended over it.
    flat.fill(Qt::white);
    {
        // The inner scope ends the painter before the flat image is handed on.
        QPainter painter(&flat);
        painter.drawImage(0, 0, Picture);
    }
    Bitmap.Assign(flat);
}

} // namespace

// ---------------------------------------------------------------- TOctreeQuantizer

TOctreeQuantizer::TOctreeQuantizer(Integer vMaxColors)
    : Palette(size_t(std::max<Integer>(vMaxColors, 0))), FRoot(std::make_unique<TOctreeNode>()), FMaxColors(vMaxColors) {}

TOctreeQuantizer::~TOctreeQuantizer() = default;

// Walks down one level per bit until it meets a leaf, creating missing nodes on the way. The leaf
// may lie higher than the eighth level if an earlier reduction folded that branch; the colour then
// joins its sums. The walk never asks for a ninth bit, since nodes created at depth 7 are leaves.
void TOctreeQuantizer::AddColor(Byte R, Byte G, Byte B) {
    TOctreeNode* node = FRoot.get();
    for (int depth = 0;; ++depth) {
        if (node->IsLeaf) {
            ++node->PixelCount;
            node->RedSum += R;
            node->GreenSum += G;
            node->BlueSum += B;
            break;
        }
        auto& child = node->Child[size_t(ChildIndex(R, G, B, depth))];
        if (!child) {
            child = std::make_unique<TOctreeNode>();
            // The last bit has been used, so the new node is a leaf that starts with this pixel
            // already counted.
            if (depth == 7) {
                *child = TOctreeNode{true, 1, R, G, B, {}};
                ++FLeafCount;
                break;
            }
        }
        node = child.get();
    }
    // Reducing after each pixel keeps the tree small while a large picture is read; which colours
    // get merged therefore depends on the order of the pixels.
    Quantize();
}

void TOctreeQuantizer::Quantize() {
    // A single leaf cannot be reduced further (a maximum below 1).
    while (FLeafCount > FMaxColors && ReduceTree()) {
    }
}

// Folding n leaves lowers the count by n - 1: three children take off 3 and add 1. One step can
// thus go below the maximum, and a parent with a single leaf changes nothing in the count but
// makes the tree shallower, so the loop in Quantize still comes to an end.
bool TOctreeQuantizer::ReduceTree() {
    TOctreeNode* best = nullptr;
    int bestDepth = -1;
    FindReducible(FRoot.get(), 0, best, bestDepth);
    if (!best) return false;
    for (auto& child : best->Child) {
        if (!child) continue;
        // Sums are added, not averages, so each child weighs by its number of pixels.
        best->PixelCount += child->PixelCount;
        best->RedSum += child->RedSum;
        best->GreenSum += child->GreenSum;
        best->BlueSum += child->BlueSum;
        if (child->IsLeaf) --FLeafCount;
        child.reset();
    }
    best->IsLeaf = true;
    ++FLeafCount;
    return true;
}

// Fills the palette from the leaves as they stand now; colours added later need another call.
// Entries from PaletteCount on are not part of the result.
void TOctreeQuantizer::BuildPalette() {
    PaletteCount = 0;
    CollectLeaves(FRoot.get(), Palette, PaletteCount);
}

// Follows the same path as AddColor but creates nothing, and takes the average from the tree
// rather than from Palette.
TRGB TOctreeQuantizer::GetQuantizedColor(Byte R, Byte G, Byte B) const {
    const TOctreeNode* node = FRoot.get();
    for (int depth = 0; node; ++depth) {
        if (node->IsLeaf) return node->PixelCount == 0 ? TRGB{R, G, B} : AverageOf(*node);
        node = node->Child[size_t(ChildIndex(R, G, B, depth))].get();
    }
    return {R, G, B};
}

// ---------------------------------------------------------------- TOptimizeImage

TBytes TOptimizeImage::EncodeJpeg(const TBytes& vInput) const {
    TPicture picture;
    picture.LoadFromBytes(vInput);
    // A Scale of 1 or more counts as no scaling, so a picture is never enlarged.
    const bool pixelWork = Scale < 1 || Grayscale || ChromaSubsample || MaxColors > 0;
    // Nothing to change in the pixels: encode them as they were read.
    if (!pixelWork && !picture.Image().hasAlphaChannel())
        return tkGraphics::SaveJpegToBytes(picture.Image(), Quality, true);
    // Transparent pictures come here even with no pixel work, because JPEG has no alpha channel.
    TBitmap bitmap(0, 0, pf24bit);
    DrawOnWhite(picture.Image(), bitmap);
    // Scaling comes first, since its smoothing mixes new colours and leaves fewer pixels for the
    // later steps. Quantizing comes last, so that no later step adds colours again. Chroma
    // averaging is skipped for grey pictures, which have no chroma to average.
    if (Scale < 1) DownscaleBitmap(bitmap, Scale);
    if (Grayscale)
        ConvertToGrayscale(bitmap);
    else if (ChromaSubsample)
        ApplyChromaSubsampling(bitmap);
    if (MaxColors > 0) QuantizeWithDithering(bitmap, MaxColors, UseDithering);
    return tkGraphics::SaveJpegToBytes(bitmap.Image(), Quality, true);
}

TOptimizeResult TOptimizeImage::OptimizeImage(TStream& vInput, TStream& vOutput) const {
    // Reads from the stream's current position, not from its start; a caller that has already read
    // from it must rewind first.
    const TBytes input = StreamRest(vInput);
    const TBytes jpeg = EncodeJpeg(input);
    // A picture the encoding does not shrink (a small or flat one, a JPEG
    // already tight) is stored as it came rather than grown.
    const bool kept = jpeg.size() >= input.size();
    const TBytes& output = kept ? input : jpeg;
    vOutput.WriteBuffer(output.data(), Int64(output.size()));
    // JpegSize is the size of the JPEG that was made, even when the input was written instead;
    // compare Kept before taking it as the size of the output.
    return TOptimizeResult{Int64(input.size()), Int64(jpeg.size()), kept};
}

TOptimizeResult TOptimizeImage::OptimizeImage(const std::string& vInputFile, const std::string& vOutputFile) const {
    // The input is opened before the output is created, so an input that fails to open leaves an
    // existing output file untouched.
    TFileStream input(vInputFile, fmOpenRead | fmShareDenyWrite);
    TFileStream output(vOutputFile, fmCreate);
    return OptimizeImage(input, output);
}

void TOptimizeImage::DownscaleBitmap(TBitmap& Bitmap, double vScale) {
    // Rounds to the nearest pixel and keeps at least one: 1001 at 0.5 gives 501, and 3 at 0.1
    // gives 1 instead of 0.
    const int width = std::max(1, int(std::lround(Bitmap.Width() * vScale)));
    const int height = std::max(1, int(std::lround(Bitmap.Height() * vScale)));
    Bitmap.Assign(Bitmap.Image().scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void TOptimizeImage::ConvertToGrayscale(TBitmap& Bitmap) {
    for (Integer y = 0; y < Bitmap.Height(); ++y) {
        uint8_t* p = Bitmap.ScanLine(y);
        for (Integer x = 0; x < Bitmap.Width(); ++x, p += 3) {
            // The weights add up to 1, so a pixel that is already grey keeps its value; pure red
            // (255, 0, 0) becomes 76.
            const Byte grey = ClampByte(Luma(p[2], p[1], p[0]));
            p[0] = p[1] = p[2] = grey;
        }
    }
}

// Averages colour but not brightness over blocks of 2 by 2 pixels, in three passes: chroma is
// computed for the whole bitmap, averaged in the planes, then joined with each pixel's own luma.
// The bitmap keeps its size.
void TOptimizeImage::ApplyChromaSubsampling(TBitmap& Bitmap) {
    const Integer width = Bitmap.Width();
    const Integer height = Bitmap.Height();
    std::vector<double> cb(size_t(width) * size_t(height));
    std::vector<double> cr(cb.size());
    auto at = [width](Integer x, Integer y) { return size_t(y) * size_t(width) + size_t(x); };
    for (Integer y = 0; y < height; ++y) {
        const uint8_t* p = Bitmap.ScanLine(y);
        for (Integer x = 0; x < width; ++x, p += 3) {
            const double r = p[2], g = p[1], b = p[0];
            cb[at(x, y)] = -0.1687 * r - 0.3313 * g + 0.5 * b + 128;
            cr[at(x, y)] = 0.5 * r - 0.4187 * g - 0.0813 * b + 128;
        }
    }
    // Only full blocks are averaged. With a width of 5, blocks start at x 0 and 2, and column 4
    // keeps its own chroma; an odd last row does likewise. One red pixel (cr 255.5) among three
    // white ones (cr 128) gives all four a cr of 159.875.
    for (Integer y = 0; y + 1 < height; y += 2)
        for (Integer x = 0; x + 1 < width; x += 2)
            for (auto* plane : {&cb, &cr}) {
                auto& v = *plane;
                const double mean = (v[at(x, y)] + v[at(x + 1, y)] + v[at(x, y + 1)] + v[at(x + 1, y + 1)]) / 4;
                v[at(x, y)] = v[at(x + 1, y)] = v[at(x, y + 1)] = v[at(x + 1, y + 1)] = mean;
            }
    for (Integer y = 0; y < height; ++y) {
        uint8_t* p = Bitmap.ScanLine(y);
        for (Integer x = 0; x < width; ++x, p += 3) {
            // Luma is read from the pixel before its bytes are overwritten below; the averaged
            // chroma can push a channel out of range, hence the clamping.
            const double luma = Luma(p[2], p[1], p[0]);
            const double dcb = cb[at(x, y)] - 128, dcr = cr[at(x, y)] - 128;
            p[2] = ClampByte(luma + 1.402 * dcr);
            p[1] = ClampByte(luma - 0.344136 * dcb - 0.714136 * dcr);
            p[0] = ClampByte(luma + 1.772 * dcb);
        }
    }
}

void TOptimizeImage::QuantizeWithDithering(TBitmap& Bitmap, Integer vMaxColors, bool vUseDithering) {
    const Integer width = Bitmap.Width();
    TOctreeQuantizer quantizer(vMaxColors);
    // The whole picture goes into the tree before the first look-up, because each addition can
    // merge leaves and shift their averages.
    for (Integer y = 0; y < Bitmap.Height(); ++y) {
        const uint8_t* p = Bitmap.ScanLine(y);
        for (Integer x = 0; x < width; ++x, p += 3) quantizer.AddColor(p[2], p[1], p[0]);
    }
    quantizer.Quantize();
    quantizer.BuildPalette();

    struct TError {
        double R = 0, G = 0, B = 0;
    };
    // One spare slot on each side lets the first and last pixels spread their error without a
    // bounds test. Pixel x reads slot x + 1, so what lands in slot 0 or slot width + 1 is never
    // read.
    std::vector<TError> current(size_t(width) + 2), next(size_t(width) + 2);
    for (Integer y = 0; y < Bitmap.Height(); ++y) {
        uint8_t* p = Bitmap.ScanLine(y);
        // After the swap this row holds errors that have already been used, so it is cleared
        // before it collects new ones.
        std::fill(next.begin(), next.end(), TError{});
        for (Integer x = 0; x < width; ++x, p += 3) {
            if (!vUseDithering) {
                const TRGB c = quantizer.GetQuantizedColor(p[2], p[1], p[0]);
                p[2] = c.R, p[1] = c.G, p[0] = c.B;
                continue;
            }
            const TError& e = current[size_t(x) + 1];
            // Clamping keeps carried error from pushing a channel out of the byte range and
            // building up along the row.
            const double r = std::clamp(p[2] + e.R, 0.0, 255.0);
            const double g = std::clamp(p[1] + e.G, 0.0, 255.0);
            const double b = std::clamp(p[0] + e.B, 0.0, 255.0);
            const TRGB c = quantizer.GetQuantizedColor(ClampByte(r), ClampByte(g), ClampByte(b));
            // The error is measured from the unrounded value, so the fraction lost in the look-up
            // is carried on too.
            const TError err{r - c.R, g - c.G, b - c.B};
            p[2] = c.R, p[1] = c.G, p[0] = c.B;
            auto spread = [&err](TError& Target, double Share) {
                Target.R += err.R * Share;
                Target.G += err.G * Share;
                Target.B += err.B * Share;
            };
            // The shares add up to 1. An error of 16 sends 7 to the right, 3 below left, 5 below
            // and 1 below right; these pixels are still to be visited, as rows run left to right
            // and top to bottom.
            spread(current[size_t(x) + 2], 7.0 / 16);
            spread(next[size_t(x)], 3.0 / 16);
            spread(next[size_t(x) + 1], 5.0 / 16);
            spread(next[size_t(x) + 2], 1.0 / 16);
        }
        std::swap(current, next);
    }
}

void TOptimizeImage::SaveJpegToStream(const TBitmap& Bitmap, TStream& Stream, Integer vQuality) {
    const TBytes jpeg = tkGraphics::SaveJpegToBytes(Bitmap.Image(), vQuality, true);
    Stream.WriteBuffer(jpeg.data(), Int64(jpeg.size()));
}

// ---------------------------------------------------------------- TImageHelper

std::string TImageHelper::AsBase64() const {
    const TPicture& picture = FImage.Picture();
    return picture.Empty() ? std::string() : prmUtils::prmImageBase64Text(&picture);
}

void TImageHelper::SetAsBase64(std::string_view Value) {
    const auto picture = prmUtils::prmBase64Image(Value);
    FImage.SetPicture(picture ? *picture : TPicture());
}

// ---------------------------------------------------------------- prmUtils

namespace prmUtils {

// The file's bytes are encoded without being read as a picture, so any regular file gives text; a
// directory gives an empty string, as a missing file does.
std::string prmImageBase64Text(const std::string& FileName) {
    if (!std::filesystem::is_regular_file(FileName)) return {};
    TMemoryStream stream;
    stream.LoadFromFile(FileName);
    return prmImageBase64Text(stream);
}

std::string prmImageBase64Text(const TPicture* Graphic) {
    if (!Graphic) return {};
    return prmClasses::prmBase64Encode(Graphic->SaveToBytes());
}

std::string prmImageBase64Text(TCustomMemoryStream& Stream) {
    return prmClasses::prmBase64Encode(Stream.Memory(), Integer(Stream.Size()));
}

// The name returned is passed on by DetectAndLoad as the format to load, so a new kind needs both
// its signature here and a reader for that name.
std::string FindImageClass(TStream& Stream) {
    const TBytes bytes = StreamWhole(Stream);
    Stream.SetPosition(0);
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return "JPEG";
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "PNG";
    return {};
}

std::unique_ptr<TPicture> prmBase64Image(std::string_view Text) {
    if (Text.empty()) return nullptr;
    return DetectAndLoad(prmClasses::prmBase64Decode(Text));
}

// The content decides, not the extension: a PNG named .jpg loads as PNG, while BMP or TIFF data
// gives nullptr even though IsImageFile accepts those extensions.
std::unique_ptr<TPicture> prmLoadImage(const std::string& FileName) {
    if (!std::filesystem::is_regular_file(FileName)) return nullptr;
    TMemoryStream stream;
    stream.LoadFromFile(FileName);
    return DetectAndLoad(StreamWhole(stream));
}

bool IsImageFile(std::string_view Extension) {
    const std::string ext = rtl::LowerCase(Extension);
    return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".tiff";
}

namespace {

// TextToImage splits at the first colon, so Extension must not contain one. Without a prefix the
// text is read back as PNG.
std::string EncipherImage(const TBytes& Bytes, std::string_view Extension) {
    TBytesStream stream(Bytes);
    const std::string text = prmClasses::prmTextEncrypt(stream);
    return Extension.empty() ? text : std::string(Extension) + ":" + text;
}

} // namespace

// Extension is not compared with the picture's format, yet TextToImage chooses its reader by it,
// so the caller must pass one that matches.
std::string ImageToText(const TPicture* Graphic, std::string_view Extension) {
    if (!Graphic) return {};
    return EncipherImage(Graphic->SaveToBytes(), Extension);
}

std::string ImageToText(const std::string& FileName) {
    // The file must load as a picture; its own bytes are then kept as they are.
    TPicture picture;
    picture.LoadFromFile(FileName);
    TMemoryStream file;
    file.LoadFromFile(FileName);
    std::string ext = std::filesystem::path(FileName).extension().string();
    // Drops the point, which the prefix does not carry: "photo.JPEG" goes from ".JPEG" to "JPEG",
    // then "jpeg", then "jpg".
    if (!ext.empty()) ext.erase(0, 1);
    ext = rtl::LowerCase(ext);
    if (ext == "jpeg") ext = "jpg";
    return EncipherImage(StreamWhole(file), ext);
}

std::unique_ptr<TPicture> TextToImage(std::string_view Text, std::string& vExt) {
    // Cleared first, so it stays empty for empty text and for text without a prefix, even though
    // the latter is read as PNG.
    vExt.clear();
    if (Text.empty()) return nullptr;
    std::string_view body = Text;
    std::string format = "PNG";
    if (const size_t colon = Text.find(':'); colon != std::string_view::npos) {
        // Set before the kind is checked, so the caller learns the prefix of a text that gives no
        // picture: "WMF:" yields "wmf" and nullptr. A text that starts with a colon has an empty
        // prefix and is refused too, not taken as PNG.
        vExt = rtl::LowerCase(Text.substr(0, colon));
        body = Text.substr(colon + 1);
        if (vExt == "png")
            format = "PNG";
        else if (vExt == "jpg" || vExt == "jpeg")
            format = "JPEG";
        else
            return nullptr;  // metafiles have no reader here; other kinds are unknown
    }
    TBytesStream plain;
    prmClasses::prmTextDecrypt(body, plain);
    // StreamWhole goes back to the start first, wherever the deciphering left the position.
    return LoadPictureOrNull(StreamWhole(plain), format);
}

std::unique_ptr<TPicture> TextToImage(std::string_view Text) {
    std::string ext;
    return TextToImage(Text, ext);
}

std::unique_ptr<TPicture> CreateLoadingImage(Integer Width, Integer Height) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas lives only in this scope, so drawing has ended before the image is converted.
        TCanvas canvas(&image);
        canvas.Font().SetSize(8);
        canvas.Font().SetColor(clRed);
        canvas.Font().SetStyle({fsBold});
        canvas.Brush().SetStyle(bsClear);
        prmTextUtils::DrawString(canvas, "Loading ....", TRect{0, 0, Width, Height},
                                 TTextFlags{txtCenter, txtMiddle, txtSingleLine, txtClear});
    }
    // The added alpha channel makes transparency possible, and 64 bits per pixel match the QRgba64
    // access below.
    image = image.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
        // Only exact white turns transparent; the paler reds at the smoothed edges of letters stay
        // opaque.
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == QRgba64::fromRgba(255, 255, 255, 255)) line[x] = QRgba64::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0);
    }
    auto picture = std::make_unique<TPicture>();
    picture->Assign(image);
    return picture;
}

} // namespace prmUtils
