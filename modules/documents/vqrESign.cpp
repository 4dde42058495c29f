// Electronic signatures: the value, its object form and the dialog.

#include "modules/documents/vqrESign.h"

#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmmd5.h"
#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <utility>

namespace {

// The PNG bytes of a picture.
TBytes ESignPngBytes(const TBitmap& vImage) {
    if (vImage.Empty()) throw Exception("Cannot sign an empty picture");
    TPicture picture;
    picture.Assign(vImage.Image());
    return picture.SaveToBytes("PNG");
}

// The ProcessImage steps: the copy, its enciphered PNG bytes and their check hash.
void ESignMake(const std::string& vHash, const TBitmap& vImage, TBitmap& vCopy, std::string& vData,
               std::string& vDataHash) {
    const TBytes png = ESignPngBytes(vImage);
    TBytesStream stream(png);
    std::string data = prmClasses::prmTextEncrypt(stream);
    vDataHash = vqrESign::CheckHash(png, vHash);
    vData = std::move(data);
    vCopy.Assign(vImage);
}

// The ProcessData check: the picture of the stored texts into vImage when
// they verify against vHash; false (vImage untouched) otherwise.
bool ESignRead(const std::string& vHash, const std::string& vData, const std::string& vDataHash, TBitmap& vImage) {
    if (vData.empty() || vDataHash.empty()) return false;
    TPicture picture;
    try {
        TBytesStream stream;
        prmClasses::prmTextDecrypt(vData, stream);
        if (!rtl::SameText(vqrESign::CheckHash(stream.Bytes(), vHash), vDataHash)) return false;
        picture.LoadFromBytes(stream.Bytes(), "PNG");
    } catch (const Exception& error) {
        prmClasses::LogErr(std::string("Cannot read a stored signature: ") + error.what());
        return false;
    }
    vImage.Assign(picture.Image());
    return true;
}

} // namespace

namespace vqrESign {

std::string CheckHash(const TBytes& vPicture, std::string_view vBinding) {
    const std::string picture = prmmd5::MD5Str(vPicture.data(), static_cast<Cardinal>(vPicture.size()));
    return prmmd5::MD5Str(picture + std::string(vBinding));
}

} // namespace vqrESign

// ---- TvqrESignEx -------------------------------------------------------------------------------

TvqrESignEx::TvqrESignEx() : FImage(std::make_unique<TBitmap>()) {}

TvqrESignEx::TvqrESignEx(const std::string& vHash, const TBitmap& vImage) : TvqrESignEx() {
    ProcessImage(vHash, vImage);
}

TvqrESignEx::TvqrESignEx(const std::string& vHash, const std::string& vData, const std::string& vDataHash)
    : TvqrESignEx() {
    ProcessData(vHash, vData, vDataHash);
}

TvqrESignEx::~TvqrESignEx() = default;

void TvqrESignEx::ProcessImage(const std::string& vHash, const TBitmap& vImage) {
    auto image = std::make_unique<TBitmap>();
    std::string data, dataHash;
    ESignMake(vHash, vImage, *image, data, dataHash);
    FImage = std::move(image);
    FData = std::move(data);
    FDataHash = std::move(dataHash);
    FIsValide = true;
}

void TvqrESignEx::ProcessData(const std::string& vHash, const std::string& vData, const std::string& vDataHash) {
    FData = vData;
    FDataHash = vDataHash;
    FIsValide = false;
    TBitmap image;
    if (!ESignRead(vHash, FData, FDataHash, image)) return;
    if (!FImage) FImage = std::make_unique<TBitmap>();
    FImage->Assign(image);
    FIsValide = true;
}

std::unique_ptr<TBitmap> TvqrESignEx::DetachImage() {
    return std::move(FImage);
}

std::string TvqrESignEx::GetDataJson() const {
    return pmpClasses::MakeJsonString({"Data", "Hash"}, {TValue::From(FData), TValue::From(FDataHash)});
}

// ---- TxxvqrESign -------------------------------------------------------------------------------

TxxvqrESign::TxxvqrESign(const TDocStateInfo& vInfo) : FImage(std::make_unique<TBitmap>()), FInfo(vInfo) {}

TxxvqrESign::TxxvqrESign(const TDocStateInfo& vInfo, const TBitmap& vImage) : TxxvqrESign(vInfo) {
    ESignMake(FInfo.Hash(), vImage, *FImage, FData, FHash);
    FIsValide = true;
}

TxxvqrESign::TxxvqrESign(const TDocStateInfo& vInfo, const std::string& vData, const std::string& vHash)
    : TxxvqrESign(vInfo) {
    FData = vData;
    FHash = vHash;
    FIsValide = ESignRead(FInfo.Hash(), FData, FHash, *FImage);
}

TxxvqrESign::~TxxvqrESign() = default;

// ---- TvqrESignForm -----------------------------------------------------------------------------

namespace {

constexpr Integer ESignFormWidth = 560;
constexpr Integer ESignFormHeight = 192;
constexpr Integer ESignButtonWidth = 90;
constexpr Integer ESignButtonHeight = 28;

} // namespace

TvqrESignForm::TvqrESignForm() {
    SetName("vqrESignForm");
    SetCaption(std::string(vqrESign::Caption));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Laid out right to left; the language turns it when it reads the other way.
    SetBiDiMode(bdRightToLeft);
    SetClientSize(ESignFormWidth, ESignFormHeight);

    SignImage.SetName("SignImage");
    SignImage.SetParent(this);
    SignImage.SetBounds(0, 0, ESignFormWidth, ESignFormHeight);
    SignImage.SetAlign(alClient);

    // At the bottom edge, from the right: OK, Clear, Cancel.
    const struct {
        TprmImageButton* Button;
        const char* Name;
        const char* Caption;
        Integer ModalResult;
    } buttons[] = {{&OKBtn, "OKBtn", "موافق", mrOk},
                   {&ClearBtn, "ClearBtn", "مسح", mrNo},
                   {&CancelBtn, "CancelBtn", "إلغاء", mrCancel}};
    Integer right = ESignFormWidth;
    Integer order = 0;
    for (const auto& [button, name, caption, result] : buttons) {
        button->SetName(name);
        button->SetParent(this);
        button->SetCaption(caption);
        button->SetModalResult(result);
        button->SetBounds(right - ESignButtonWidth, ESignFormHeight - ESignButtonHeight, ESignButtonWidth,
                          ESignButtonHeight);
        button->SetAnchors({akRight, akBottom});
        button->SetTabOrder(order++);
        button->Loaded();
        right -= ESignButtonWidth;
    }
}

TvqrESignForm::~TvqrESignForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&OKBtn, &ClearBtn, &CancelBtn, &SignImage})
        control->SetParent(nullptr);
}

namespace vqrESign {

bool EditESign(TColor vPenColor, std::unique_ptr<TBitmap>& vBitmap) {
    auto* form = TprmForm::CreateModal<TvqrESignForm>();
    // Freed when this ends, whatever happens (a form its close released is gone already).
    struct TFreeESignForm {
        TCustomForm* Form;
        ~TFreeESignForm() {
            if (Application() != nullptr) Application()->FreeForm(Form);
        }
    } freeing{form};
    form->UpdateParams(prmClasses::MakeParams());
    if (vBitmap) form->SignImage.LoadPicture(*vBitmap);
    form->SignImage.SetPenColor(vPenColor);
    switch (form->ShowModal()) {
    case mrOk: {
        auto bitmap = std::make_unique<TBitmap>(form->SignImage.Width(), form->SignImage.Height(), pf24bit);
        if (const TBitmap* picture = form->SignImage.PictureBitmap()) bitmap->Canvas().Draw(0, 0, *picture);
        vBitmap = std::move(bitmap);
        break;
    }
    case mrNo:
        vBitmap.reset();
        break;
    default:
        break;
    }
    return true;
}

} // namespace vqrESign
