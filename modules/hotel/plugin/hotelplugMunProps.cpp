/*
 * Shows the sale kind of a reception kind in one picker and copies it both ways. ReadData fills
 * the picker from the kind and WriteData puts the picker's value back into the kind object, each
 * after the base form's own step. Register lists the page for the reception kinds.
 */
#include "modules/hotel/plugin/hotelplugMunProps.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

namespace {

constexpr Integer cHmpColumn = 300;

} // namespace

ThotelplugReceptionMunPropsForm::ThotelplugReceptionMunPropsForm() {
    SetName("_htlReceptionMunPropsForm");
    SetCaption(prmLangs::_("الاستقبال"));
    SetBiDiMode(bdRightToLeft);
    SetClientSize(vqaPlace::FirstLeft * 2 + cHmpColumn, vqaPlace::FirstTop * 2 + 2 * vqaPlace::RowHeight);
    vqaPlace::Labelled(SaleMunimentEdit, this, "SaleMunimentEdit", nullptr, prmLangs::_("مستند البيع").c_str(), 0, 0,
                       cHmpColumn);
    SaleMunimentEdit.SetLabelWidth(120);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugReceptionMunPropsForm::~ThotelplugReceptionMunPropsForm() { vqaPlace::Detach({&SaleMunimentEdit}); }

void ThotelplugReceptionMunPropsForm::ReadData() {
    TMunForm<ThtlReceptionMuniment>::ReadData();
    const ThtlReceptionMuniment* kind = GetMuniment();
    // Without a kind the picker keeps what it shows.
    if (kind == nullptr) return;
    SaleMunimentEdit.SetData(kind->SaleMuniment());
}

void ThotelplugReceptionMunPropsForm::WriteData() {
    TMunForm<ThtlReceptionMuniment>::WriteData();
    ThtlReceptionMuniment* kind = GetMuniment();
    // A locked page stores nothing here, so the kind keeps its former sale kind even if the picker
    // shows another.
    if (kind == nullptr || Locked()) return;
    kind->SetSaleMuniment(static_cast<Integer>(SaleMunimentEdit.Data()));
}

void hotelplugMunProps::Register() {
    // Once per process: a client started again in the same process asks again.
    if (vqClasses::MunFormClasses()->Find("ThotelplugReceptionMunPropsForm") != nullptr) return;
    // Reached only when the class is not yet listed, so the page appears once.
    vqClasses::RegisterMunFormSupports(TCustomMunFormClass::Of<ThotelplugReceptionMunPropsForm>(), {"htlReception"});
}
