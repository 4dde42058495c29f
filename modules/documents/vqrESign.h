#pragma once

// Electronic signatures: a picture drawn on the signature pad, kept as text
// with a check hash that binds it to what was signed, and the dialog the
// user draws it in.
//
// The stored texts are the picture's PNG bytes under the framework's text
// cipher (prmClasses::prmTextEncrypt of a stream: the key in force) and the
// check hash: MD5Str of the UTF-16LE text made of the PNG bytes' MD5 (32
// lower-case hexadecimal digits) and the binding text. The binding text names
// what was signed (a workflow move's TDocStateInfo::Hash, a bill's own text),
// so a picture copied to another record, or a record changed after signing,
// no longer verifies and is not shown. The hash has no key: it tells copies
// apart, not forgeries.
//
// The workflow stores the two texts in "DocStageItems" ("DstmESign",
// "DstmEHash"); other modules store the JSON form {"Data": ..., "Hash": ...}.

#include "modules/documents/WinTab.h"
#include "modules/documents/vqrDBCtrlsStateInfo.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsImageButtons.h"

#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkGraphics.h"

#include <memory>
#include <string>
#include <string_view>

namespace vqrESign {

inline constexpr std::string_view Caption = "التوقيع الالكترني";

// The check hash of the PNG bytes vPicture bound to vBinding.
std::string CheckHash(const TBytes& vPicture, std::string_view vBinding);

} // namespace vqrESign

// A signature value: made from a picture (ProcessImage) or rebuilt from its
// stored texts and checked (ProcessData). It owns its picture and is never
// copied.
class TvqrESignEx {
public:
    // Invalid, no texts, an empty picture.
    TvqrESignEx();
    // ProcessImage(vHash, vImage).
    TvqrESignEx(const std::string& vHash, const TBitmap& vImage);
    // ProcessData(vHash, vData, vDataHash).
    TvqrESignEx(const std::string& vHash, const std::string& vData, const std::string& vDataHash);
    ~TvqrESignEx();
    TvqrESignEx(const TvqrESignEx&) = delete;
    TvqrESignEx& operator=(const TvqrESignEx&) = delete;

    // Copies vImage, keeps its PNG bytes enciphered as Data and their check
    // hash bound to vHash as DataHash; valid. An empty picture raises
    // Exception, and the value stays as it was.
    void ProcessImage(const std::string& vHash, const TBitmap& vImage);
    // Keeps vData and vDataHash, then checks them against vHash (the hash's
    // case ignored). Valid, with the stored picture, only when both are given,
    // the data deciphers, its check hash matches and it reads as PNG;
    // otherwise invalid with the picture as it was. Never raises for what is
    // stored: a text that does not decipher or read is logged and invalid.
    void ProcessData(const std::string& vHash, const std::string& vData, const std::string& vDataHash);
    // The picture, which the caller now owns; the value is left without one
    // (Image() is then nullptr).
    std::unique_ptr<TBitmap> DetachImage();
    // {"Data": Data, "Hash": DataHash}, compact; members with empty text are
    // left out, so a value without texts gives empty text.
    std::string GetDataJson() const;

    bool IsValide() const { return FIsValide; }
    const TBitmap* Image() const { return FImage.get(); }
    const std::string& Data() const { return FData; }
    const std::string& DataHash() const { return FDataHash; }

private:
    bool FIsValide = false;
    std::unique_ptr<TBitmap> FImage;
    std::string FData;
    std::string FDataHash;
};

// The object form of a signature bound to a workflow move: the binding text
// is always the move's TDocStateInfo::Hash. The framework's object helpers
// (TObjectHelper) serve it as every object.
class TxxvqrESign : public TObject {
public:
    // A copy of vInfo and an empty picture; invalid.
    explicit TxxvqrESign(const TDocStateInfo& vInfo);
    // Then the ProcessImage steps on vImage.
    TxxvqrESign(const TDocStateInfo& vInfo, const TBitmap& vImage);
    // Then the ProcessData steps on the stored texts.
    TxxvqrESign(const TDocStateInfo& vInfo, const std::string& vData, const std::string& vHash);
    ~TxxvqrESign() override;
    std::string ClassName() const override { return "TxxvqrESign"; }

    const TBitmap& Image() const { return *FImage; }
    const std::string& Data() const { return FData; }
    // The check hash.
    const std::string& Hash() const { return FHash; }
    bool IsValide() const { return FIsValide; }
    const TDocStateInfo& Info() const { return FInfo; }

private:
    bool FIsValide = false;
    std::string FHash;
    std::unique_ptr<TBitmap> FImage;
    std::string FData;
    TDocStateInfo FInfo;
};

// The signature dialog: the pad filling the client area and, at its bottom
// edge from the reading side, OK, Clear (modal result mrNo) and Cancel.
class TvqrESignForm : public TvqrForm {
public:
    TvqrESignForm();
    ~TvqrESignForm() override;
    std::string ClassName() const override { return "TvqrESignForm"; }

    TSignImage SignImage;
    TprmImageButton OKBtn;
    TprmImageButton ClearBtn;
    TprmImageButton CancelBtn;

protected:
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};

namespace vqrESign {

// Lets the user draw a signature in vPenColor over vBitmap (none: a blank
// pad). OK: vBitmap becomes a new 24-bit bitmap of the pad's size holding
// the pad's picture at its top-left corner (blank where nothing was drawn).
// Clear: vBitmap becomes null. Cancel or a closed dialog: vBitmap stays as
// it was. Always true.
bool EditESign(TColor vPenColor, std::unique_ptr<TBitmap>& vBitmap);

} // namespace vqrESign
