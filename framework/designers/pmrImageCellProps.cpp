#include "framework/designers/pmrImageCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/reports/pmrNodes.h"

#include "platform/toolkit/tkOpenDialog.h"

TpmrImageCellPropsForm::TpmrImageCellPropsForm() {
    using pmrCellProps::FrameWidth;
    SetName("pmrImageCellPropsForm");
    SetCaption(prmLangs::_("صورة"));
    SetBounds(0, 0, FrameWidth, 240);
    pmrCellProps::Place(Image, this, "Image", 8, 8, FrameWidth - 16, 180);
    Image.SetCenter(true);
    Image.SetStretch(true);
    Image.SetAnchors({akLeft, akTop, akRight, akBottom});
    pmrCellProps::Place(LoadBtn, this, "LoadBtn", FrameWidth - 98, 196, 90, 28);
    LoadBtn.SetCaption("تحميل");
    LoadBtn.SetAnchors({akRight, akBottom});
    LoadBtn.OnClick = [this] { LoadBtnClick(); };
}

bool TpmrImageCellPropsForm::Support(const TpmrLayout* Layout) {
    return dynamic_cast<const TpmrImageLayout*>(Layout) != nullptr;
}

void TpmrImageCellPropsForm::ShowImage() {
    std::unique_ptr<TPicture> picture = FImageText.empty() ? nullptr : prmUtils::TextToImage(FImageText);
    Image.SetPicture(picture ? *picture : TPicture());
}

void TpmrImageCellPropsForm::ReadData() {
    FImageText = Cell()->GetImageData();
    ShowImage();
}

void TpmrImageCellPropsForm::WriteData() {
    if (Locked()) return;
    // The text read is written back as it was: a picture is enciphered again
    // only when a file was loaded.
    Cell()->SetImageData(FImageText);
    pmrCellProps::UpdateView(Cell()->Report(), nullptr);
}

void TpmrImageCellPropsForm::LoadBtnClick() {
    TOpenDialog dialog;
    dialog.SetFilter("PNG Image Files|*.png;*.wmf;*.emf");
    if (!dialog.Execute()) return;
    // Raises for a file that is no picture; the cell keeps its picture.
    FImageText = prmUtils::ImageToText(dialog.FileName());
    ShowImage();
    WriteData();
}
