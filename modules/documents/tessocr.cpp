// Text recognition of scanned pictures: pictures, engines and their registry.

#include "modules/documents/tessocr.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlUnicode.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// Splits a scanned picture into text lines and reads it with Tesseract, keeping one engine per
// language. A picture first makes a one-bit mask of its dark parts, then finds the words in the
// mask and merges them into a strip per text line. An engine reads those strips from the original
// picture, or the whole picture when no line was found or the caller asks for it. The manager
// creates engines on demand and keeps even those that failed to start. The data folder is shared
// by the process behind a lock, and an engine takes its value once, when it is built.
constexpr const char* sTessDataFolder = "/usr/share/tesseract-ocr/5/tessdata";

// Guards the string that TessDataSetting() returns by reference, so that reference is used only
// while this lock is held.
std::mutex gTessDataLock;
std::string& TessDataSetting() {
    static std::string folder;
    return folder;
}

struct TOCRLanguage {
    const char* Token;
    const char* Name;
};

// Searched from the top by exact comparison in both directions, so a repeated token or name would
// hide the later entry. The table doesn't limit recognition: an engine checks only for its data
// file.
constexpr TOCRLanguage sOCRLanguages[] = {{"chi_tra", "Chinese (Traditional)"},
                                          {"chi_sim", "Chinese (Simplified)"},
                                          {"ind", "Indonesian"},
                                          {"swe", "Swedish"},
                                          {"ron", "Romanian"},
                                          {"slv", "Slovene"},
                                          {"srp", "Serbian (Latin)"},
                                          {"tgl", "Tagalog"},
                                          {"tur", "Turkish"},
                                          {"hun", "Hungarian"},
                                          {"fin", "Finnish"},
                                          {"ita", "Italian"},
                                          {"nld", "Dutch"},
                                          {"nor", "Norwegian"},
                                          {"jpn", "Japanese"},
                                          {"vie", "Vietnamese"},
                                          {"spa", "Spanish"},
                                          {"ukr", "Ukrainian"},
                                          {"fra", "French"},
                                          {"slk", "Slovak"},
                                          {"kor", "Korean"},
                                          {"ell", "Greek"},
                                          {"rus", "Russian"},
                                          {"por", "Portuguese"},
                                          {"bul", "Bulgarian"},
                                          {"lav", "Latvian"},
                                          {"lit", "Lithuanian"},
                                          {"pol", "Polish"},
                                          {"deu", "German"},
                                          {"dan", "Danish"},
                                          {"ces", "Czech"},
                                          {"cat", "Catalan"},
                                          {"eng", "English"}};

// The engine's UTF-8 text of its current rectangle; "" when it fails.
std::string OCRText(tesseract::TessBaseAPI& vApi) {
    // GetUTF8Text hands over an array made with new[], so it is copied out and released with
    // delete[]. An exception is treated like a null result, and the caller gets an empty string.
    char* text = nullptr;
    try {
        text = vApi.GetUTF8Text();
    } catch (...) {
        text = nullptr;
    }
    if (text == nullptr) return {};
    std::string result = rtl::ValidUtf8(text);
    delete[] text;
    return result;
}

} // namespace

// ---- TPixImage ---------------------------------------------------------------------------------

TPixImage::TPixImage(const std::string& vFileName) : FPix(pixRead(vFileName.c_str())) {
    Prepare();
}

TPixImage::TPixImage(TMemoryStream& vStream) : FPix(LibLeptUtils::StreamToPix(vStream)) {
    Prepare();
}

TPixImage::TPixImage(const char* vBuffer, Integer vCount)
    : TPixImage(reinterpret_cast<const uint8_t*>(vBuffer), vCount) {}

// The count is tested before the cast because a negative one would become a huge size_t. A null or
// empty buffer leaves no picture, and Prepare then returns at once.
TPixImage::TPixImage(const uint8_t* vBuffer, Integer vCount)
    : FPix(vBuffer != nullptr && vCount > 0 ? pixReadMem(vBuffer, static_cast<size_t>(vCount)) : nullptr) {
    Prepare();
}

TPixImage::TPixImage(LibLeptUtils::TPixPtr vPix) : FPix(std::move(vPix)) {
    Prepare();
}

TPixImage::~TPixImage() = default;

void TPixImage::Prepare() {
    if (!FPix) return;
    FImageRect = TRect{0, 0, pixGetWidth(FPix.get()), pixGetHeight(FPix.get())};
    const l_int32 depth = pixGetDepth(FPix.get());
    // The mask needs ink as 1 bits. A depth under 4 shares the picture itself, though Process
    // accepts it only at depth 1. Other depths go through 8-bit grey, where a value of 149 becomes
    // ink and 150 background.
    if (depth == 32) {
        // The reference 150 is the colour word 0x00000096: black, give or take 150 a component.
        FMask.reset(pixGenerateMaskByBand32(FPix.get(), 150, 150, 150, 0.0f, 0.0f));
    } else if (depth < 4) {
        FMask = LibLeptUtils::ClonePix(FPix.get());
    } else {
        const LibLeptUtils::TPixPtr grey(pixConvertTo8(FPix.get(), 0));
        if (grey) FMask.reset(pixThresholdToBinary(grey.get(), 150));
    }
    Process();
}

void TPixImage::Process() {
    FCount = 0;
    LineData.clear();
    // Without a one-bit mask there are no lines, and FCount stays 0.
    if (!FMask || pixGetDepth(FMask.get()) != 1) return;
    BOXA* boxes = nullptr;
    PIXA* words = nullptr;
    NUMA* lines = nullptr;
    const l_int32 width = pixGetWidth(FMask.get());
    const l_int32 height = pixGetHeight(FMask.get());
    // Keeps words at least 5 wide and 20 high, and at most 200 high, in pixels. Entry i of lines
    // is the text line that box i belongs to.
    if (pixGetWordsInTextlines(FMask.get(), 5, 20, width, 200, &boxes, &words, &lines) == 0 && boxes != nullptr &&
        lines != nullptr) {
        const l_int32 count = boxaGetCount(boxes);
        Integer largest = -1;
        for (l_int32 i = 0; i < count; ++i) {
            l_int32 line = 0;
            if (numaGetIValue(lines, i, &line) != 0 || line < 0) continue;
            while (static_cast<size_t>(line) >= LineData.size())
                LineData.resize(LineData.size() + 100);
            TLineData& entry = LineData[static_cast<size_t>(line)];
            if (!entry.Hit) {
                entry.Index = line;
                // Top and Bottom start inverted so that the first word sets both, while Left and
                // Right keep the full width. Words at y 100, height 30 and y 95, height 28 give a
                // line from 95 to 130.
                entry.Box = TRect{0, height, width, 0};
                entry.Hit = true;
            }
            const LibLeptUtils::TBoxPtr box(boxaGetBox(boxes, i, L_COPY));
            l_int32 x = 0, y = 0, w = 0, h = 0;
            if (box && boxGetGeometry(box.get(), &x, &y, &w, &h) == 0) {
                if (y < entry.Box.Top) entry.Box.Top = y;
                if (y + h > entry.Box.Bottom) entry.Box.Bottom = y + h;
            }
            largest = std::max<Integer>(largest, line);
        }
        FCount = largest + 1;
        LineData.resize(static_cast<size_t>(FCount));
    }
    // Reached on failure too; these calls accept a pointer that is still null.
    boxaDestroy(&boxes);
    pixaDestroy(&words);
    numaDestroy(&lines);
}

std::string TPixImage::Recognize() {
    // Builds an engine for this one call, so the language data is loaded each time; TOCRManager
    // avoids that for repeated reads.
    TTessOCR engine("ara");
    return engine.Valid() ? engine.Recognize(*this, false) : std::string();
}

// ---- TTessOCR ----------------------------------------------------------------------------------

TTessOCR::TTessOCR(const std::string& vLang)
    : FHandle(std::make_unique<tesseract::TessBaseAPI>()), FLang(vLang), FDataPath(tessocr::DataPath()) {
    // A language without its data file is refused at once: Tesseract would look for it on every read.
    std::string file = FDataPath;
    if (!file.empty() && file.back() != '/') file += '/';
    file += vLang + ".traineddata";
    // The language becomes part of a file name, so path characters are refused. A joined language
    // such as "ara+eng" passes that test but would need a data file of exactly that name.
    if (vLang.empty() || vLang.find_first_of("/\\.") != std::string::npos || ::access(file.c_str(), R_OK) != 0) {
        prmClasses::LogWrite("No OCR data for the language \"" + vLang + "\" in \"" + FDataPath + "\"");
        return;
    }
    // Init returns 0 on success.
    FValid = FHandle->Init(FDataPath.c_str(), vLang.c_str()) == 0;
    if (!FValid) prmClasses::LogWrite("Cannot start OCR for the language \"" + vLang + "\"");
}

TTessOCR::~TTessOCR() {
    if (FHandle) FHandle->End();
}

std::string TTessOCR::Recognize(TPixImage& vPix, bool vFullImage) {
    if (!FValid || vPix.GetPix() == nullptr) return {};
    std::string text;
    if (vPix.Count() > 0 && !vFullImage) {
        // Each line is read from a copy of its strip with a margin above and
        // below: Tesseract reads a rectangle that ends at the letters' edges
        // as next to nothing.
        const TRect& all = vPix.ImageRect();
        for (const TLineData& line : vPix.LineData) {
            if (!line.Hit) continue;
            const Integer margin = std::max<Integer>(8, (line.Box.Bottom - line.Box.Top) / 4);
            const Integer top = std::max(all.Top, line.Box.Top - margin);
            const Integer bottom = std::min(all.Bottom, line.Box.Bottom + margin);
            const LibLeptUtils::TPixPtr strip =
                LibLeptUtils::CropPix(vPix.GetPix(), line.Box.Left, top, line.Box.Right - line.Box.Left, bottom - top);
            if (!strip) continue;
            FHandle->SetImage(strip.get());
            text += OCRText(*FHandle);
        }
    } else {
        FHandle->SetImage(vPix.GetPix());
        const TRect& all = vPix.ImageRect();
        FHandle->SetRectangle(all.Left, all.Top, all.Right - all.Left, all.Bottom - all.Top);
        text = OCRText(*FHandle);
    }
    // Drops the picture and its results but keeps the loaded language for the next call.
    FHandle->Clear();
    return text;
}

// ---- TOCRManager -------------------------------------------------------------------------------

TTessOCR* TOCRManager::GetOCR(const std::string& vLang) {
    // Case is ignored. A failed engine stays in the list, so its language gives null on later
    // calls without another try or log entry, until the list is cleared.
    for (const std::unique_ptr<TTessOCR>& item : FItems)
        if (rtl::SameText(item->Lang(), vLang)) return item->Valid() ? item.get() : nullptr;
    FItems.push_back(std::make_unique<TTessOCR>(rtl::LowerCase(vLang)));
    if (!FItems.back()->Valid()) return nullptr;
    // Tesseract's own caches, made by the first engine, are freed at exit
    // before statics made earlier: the process-wide engines go first.
    static std::once_flag releasing;
    if (this == &OCRManager()) std::call_once(releasing, [] { (void)std::atexit([] { OCRManager().Clear(); }); });
    // The engine stays owned by the manager. The pointer survives the adding of further engines,
    // but not Clear().
    return FItems.back().get();
}

TOCRManager& OCRManager() {
    static TOCRManager manager;
    return manager;
}

namespace tessocr {

std::string DataPath() {
    {
        // The folder set by SetDataPath wins, then a non-empty TESSDATA_PREFIX, then the built-in
        // default. The result is copied before the lock is released.
        const std::lock_guard guard(gTessDataLock);
        if (!TessDataSetting().empty()) return TessDataSetting();
    }
    const char* prefix = std::getenv("TESSDATA_PREFIX");
    return prefix != nullptr && *prefix != '\0' ? std::string(prefix) : std::string(sTessDataFolder);
}

void SetDataPath(const std::string& vFolder) {
    const std::lock_guard guard(gTessDataLock);
    // Affects only engines built afterwards. An empty folder brings back the environment variable
    // or the default.
    TessDataSetting() = vFolder;
}

std::string GetLanguageFromToken(const std::string& vToken) {
    // The comparison is case-sensitive, unlike GetOCR; an unknown token gives an empty string.
    for (const TOCRLanguage& language : sOCRLanguages)
        if (vToken == language.Token) return language.Name;
    return {};
}

std::string GetLanguageToken(const std::string& vName) {
    for (const TOCRLanguage& language : sOCRLanguages)
        if (vName == language.Name) return language.Token;
    return {};
}

} // namespace tessocr
