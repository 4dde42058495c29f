#pragma once

// Text recognition of scanned pictures with Tesseract on Leptonica: a picture
// prepared for recognition (its text lines found from a mask of its dark
// parts), one engine per language, and the process-wide set of engines.
//
// The language data are read from DataPath(): the setting
// "TESSDATA_PREFIX" when the environment names it, else Debian's tessdata
// folder. Recognised text stays UTF-8 (nothing goes through a code page, so
// Arabic is kept). Engines are used on the main thread only.

#include "modules/documents/LibLeptUtils.h"

#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlStreams.h"

#include <memory>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

// One word of a line; declared for word-level results, left empty.
struct TWordData {
    std::string Text;
    Integer Start = 0;
    Integer Length = 0;
    TRect Box;
    uint8_t Confidence = 0;
};

// One text line found in a picture: the full width of the picture and the
// height of its words.
struct TLineData {
    Integer Index = 0;
    bool Hit = false;
    TRect Box;
    Integer WordCount = 0;
    std::vector<TWordData> Words;
};

// A picture prepared for recognition. A picture that cannot be read leaves
// an empty object (no picture, no lines).
class TPixImage : public TObject {
public:
    explicit TPixImage(const std::string& vFileName);
    explicit TPixImage(TMemoryStream& vStream);
    TPixImage(const char* vBuffer, Integer vCount);
    TPixImage(const uint8_t* vBuffer, Integer vCount);
    // Takes ownership of the picture.
    explicit TPixImage(LibLeptUtils::TPixPtr vPix);
    ~TPixImage() override;
    std::string ClassName() const override { return "TPixImage"; }

    Pix* GetPix() const { return FPix.get(); }
    Pix* Mask() const { return FMask.get(); }
    const TRect& ImageRect() const { return FImageRect; }
    Integer Count() const { return FCount; }
    const std::vector<TLineData>& Lines() const { return LineData; }

    // Finds the text lines: Leptonica's word search on the mask (words of 5 x
    // 20 pixels at least, up to the picture's width and 200 pixels high).
    void Process();
    // Every line read in Arabic by a new engine; "" without the data.
    std::string Recognize();

    std::vector<TLineData> LineData;

private:
    void Prepare();

    LibLeptUtils::TPixPtr FPix;
    LibLeptUtils::TPixPtr FMask;
    TRect FImageRect;
    Integer FCount = 0;
};

// One Tesseract engine for one language.
class TTessOCR : public TObject {
public:
    // Made and initialised with DataPath() and the token; Valid() tells
    // whether the language's data were found.
    explicit TTessOCR(const std::string& vLang);
    ~TTessOCR() override;
    std::string ClassName() const override { return "TTessOCR"; }

    tesseract::TessBaseAPI* Handle() const { return FHandle.get(); }
    const std::string& Lang() const { return FLang; }
    const std::string& DataPath() const { return FDataPath; }
    bool Valid() const { return FValid; }

    // The text of the picture: line by line when it has lines and not
    // vFullImage (each line's strip with a margin of a quarter of its height,
    // 8 pixels at least), else of the whole picture in one pass. "" without a
    // picture.
    std::string Recognize(TPixImage& vPix, bool vFullImage);

private:
    std::unique_ptr<tesseract::TessBaseAPI> FHandle;
    std::string FLang;
    std::string FDataPath;
    bool FValid = false;
};

// The process-wide engines, one per language, made on first request.
class TOCRManager : public TObject {
public:
    std::string ClassName() const override { return "TOCRManager"; }
    // The engine of the token (case ignored), made when missing; null when
    // the language has no data.
    TTessOCR* GetOCR(const std::string& vLang);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TTessOCR>> FItems;
};

namespace tessocr {

// The folder of the language data (see the header).
std::string DataPath();
// Another folder (tests); "" goes back to the default.
void SetDataPath(const std::string& vFolder);

// The 33 languages' names by token and tokens by name; "" when absent.
std::string GetLanguageFromToken(const std::string& vToken);
std::string GetLanguageToken(const std::string& vName);

} // namespace tessocr

TOCRManager& OCRManager();
