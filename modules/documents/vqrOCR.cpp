// The OCR dialog of image attachments.

#include "modules/documents/vqrOCR.h"
#include "modules/documents/vqrUtils.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include <QImage>

#include <filesystem>
#include <initializer_list>

namespace {

constexpr Integer OCRFormWidth = 533;
constexpr Integer OCRFormHeight = 622;
// The picture runs from 8 to 512, the language row from 516 to 542, the buttons from 550 to 580
// and the status bar from 600 to 622. The rows are placed from this height, so a larger value
// pushes them down and needs a taller form.
constexpr Integer OCRImageHeight = 504;

// The languages of the box: caption and token.
constexpr std::pair<const char*, const char*> sOCRBoxLanguages[] = {
    {"العربية", "ara"}, {"English", "eng"}, {"France", "fra"}, {"Turkey", "tur"}};

} // namespace

TvqrOCRForm::TvqrOCRForm() {
    SetName("vqrOCRForm");
    SetCaption(std::string(vqrOCR::Caption));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Laid out right to left; the language turns it when it reads the other way.
    SetBiDiMode(bdRightToLeft);
    SetClientSize(OCRFormWidth, OCRFormHeight);

    Image.SetName("Image");
    Image.SetParent(this);
    Image.SetBounds(8, 8, OCRFormWidth - 16, OCRImageHeight);
    Image.SetAnchors({akLeft, akTop, akRight, akBottom});
    Image.SetCenter(true);

    LangBox.SetName("LangBox");
    LangBox.SetParent(this);
    LangBox.SetLabelStyle(elsLabel);
    LangBox.SetLabelWidth(60);
    LangBox.SetLabelText("اللغة");
    LangBox.SetBounds(OCRFormWidth - 8 - 240, OCRImageHeight + 12, 240, 26);
    LangBox.SetAnchors({akRight, akBottom});
    LangBox.SetTabOrder(0);

    FullImageChk.SetName("FullImageChk");
    FullImageChk.SetParent(this);
    FullImageChk.SetCaption("قراءة الصورة دفعة واحدة");
    FullImageChk.SetBounds(8, OCRImageHeight + 12, 250, 26);
    FullImageChk.SetAnchors({akLeft, akBottom});
    FullImageChk.SetChecked(true);
    FullImageChk.SetTabOrder(1);

    ReadBtn.SetName("ReadBtn");
    ReadBtn.SetParent(this);
    ReadBtn.SetCaption("قراءة");
    ReadBtn.SetBounds(OCRFormWidth - 8 - 96, OCRImageHeight + 46, 96, 30);
    ReadBtn.SetAnchors({akRight, akBottom});
    ReadBtn.SetTabOrder(2);
    ReadBtn.OnClick = [this] { ReadBtnClick(); };

    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetParent(this);
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetBounds(8, OCRImageHeight + 46, 96, 30);
    CloseBtn.SetAnchors({akLeft, akBottom});
    CloseBtn.SetTabOrder(3);
    CloseBtn.Loaded();

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, OCRFormHeight - 22, OCRFormWidth, 22);
    StatusBar.SetAlign(alBottom);
    TpmrStatusBar::TPanel& first = StatusBar.AddPanel();
    first.Width = 100;
    first.Alignment = taCenter;
    StatusBar.AddPanel().Width = 200;

    prmClasses::MsgBox()->ShowStatus(nullptr, "Loading OCR");
    // Hides the status on the way out of the constructor, also when loading an engine throws.
    struct THideOCRStatus {
        ~THideOCRStatus() { prmClasses::MsgBox()->HideStatus(nullptr); }
    } hiding;
    // Each item carries its engine as Data, and ReadBtnClick casts that pointer back. The order of
    // the table is the order of the box, so index 0 below selects "ara".
    for (const auto& [caption, token] : sOCRBoxLanguages)
        LangBox.Items()->Add(caption, token, 0, OCRManager().GetOCR(token));
    LangBox.SetItemIndex(0);
}

// The controls are members, so they are gone before the base destructor runs. Detaching them here
// leaves the form no child that has already been destroyed.
TvqrOCRForm::~TvqrOCRForm() {
    BeforeDestruction();
    for (TControl* control :
         std::initializer_list<TControl*>{&Image, &LangBox, &FullImageChk, &ReadBtn, &CloseBtn, &StatusBar})
        control->SetParent(nullptr);
}

// Only the shown copy is scaled down: in the 517 x 504 room a 2068 x 1000 picture becomes 517 x
// 250, and a smaller one keeps its size. FPix is made from the file itself, so the reading does
// not depend on the display size.
void TvqrOCRForm::LoadPicture(const std::string& vFileName) {
    QImage image(QString::fromStdString(vFileName));
    if (!image.isNull()) {
        const QSize room(Image.Width(), Image.Height());
        if (image.width() > room.width() || image.height() > room.height())
            image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        TPicture picture;
        picture.Assign(image);
        Image.SetPicture(picture);
    }
    FPix = std::make_unique<TPixImage>(vFileName);
}

// An empty reading leaves the dialog open, so the user can pick another language or change the
// tick and try again.
void TvqrOCRForm::ReadBtnClick() {
    const Integer index = LangBox.ItemIndex();
    if (index < 0 || index >= LangBox.Count() || !FPix) return;
    // The cast gives null both for an item without an engine and for an object of another class.
    auto* engine = dynamic_cast<TTessOCR*>(LangBox.Items()->Items(index)->Data());
    if (engine == nullptr) return;
    prmClasses::MsgBox()->ShowStatus(nullptr, "Processing Image ...");
    struct THideOCRStatus {
        ~THideOCRStatus() { prmClasses::MsgBox()->HideStatus(nullptr); }
    } hiding;
    FText = engine->Recognize(*FPix, FullImageChk.Checked());
    if (!FText.empty()) SetModalResult(mrOk);
}

namespace vqrOCR {

// A copy that throws and a copy that is missing afterwards end in the same message and an empty
// result. Past that point the two guards below clean up on every way out.
std::string ocrExtractText(const std::string& vName, const std::string& vExtension, TStream& vStream) {
    std::string file;
    try {
        file = vqrUtils::SaveTempCopy(0, vName, vExtension, vStream);
    } catch (const std::exception& e) {
        prmClasses::LogWrite(std::string("Cannot copy the picture to read: ") + e.what());
        file.clear();
    }
    if (file.empty() || !std::filesystem::exists(file)) {
        prmClasses::MsgBox()->MsgError(prmLangs::_(TempFileCreateErrorMsg));
        return {};
    }
    // The copy goes when the dialog has been dealt with.
    struct TRemoveOCRCopy {
        std::string File;
        ~TRemoveOCRCopy() {
            // Taking an error code keeps remove from throwing, since an exception leaving a
            // destructor would end the program.
            std::error_code failed;
            std::filesystem::remove(File, failed);
        }
    } removing{file};
    auto* form = TprmForm::CreateModal<TvqrOCRForm>();
    // Declared after the file's guard and so run before it: the form, with the picture it loaded,
    // is freed first and the copy is deleted last.
    struct TFreeOCRForm {
        TCustomForm* Form;
        ~TFreeOCRForm() {
            if (Application() != nullptr) Application()->FreeForm(Form);
        }
    } freeing{form};
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadPicture(file);
    // The text is copied into the result before the guards run, so it outlives the form that held
    // it.
    return form->ShowModal() == mrOk ? form->Text() : std::string();
}

} // namespace vqrOCR
