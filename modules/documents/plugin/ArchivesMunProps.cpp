#include "modules/documents/plugin/ArchivesMunProps.h"

#include "modules/documents/plugin/vqrPlace.h"
#include "modules/documents/plugin/vqrTypesScreens.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

TArchivesMunPropsForm::TArchivesMunPropsForm() {
    SetName("_ArchivesMunPropsForm");
    SetCaption(prmLangs::_("الارشيف"));
    SetBiDiMode(bdRightToLeft);
    SetClientSize(460, 190);
    vqrPlace::Labelled(DocTypeEdit, this, "DocTypeEdit", nullptr, "النوع", 12, 0, 430);
    DocTypeEdit.FilterGuid = vqrTypesScreens::DocumentsGuid;
    vqrPlace::Labelled(DscGroupsEdit, this, "DscGroupsEdit", nullptr, "المجموعة", 12, 1, 430);
    vqrPlace::Labelled(UserLevelChk, this, "UserLevelChk", nullptr, "استخدام مستوى المستخدم", 12, 2, 430);
    vqrPlace::Labelled(TreeSingleModeChk, this, "TreeSingleModeChk", nullptr, "اظهار عنصر واحد في شجرة الوثائق", 12,
                       3, 430);
    vqrPlace::Labelled(UseDocTypeChk, this, "UseDocTypeChk", nullptr, "فرض نوع الوثيقه", 12, 4, 430);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TArchivesMunPropsForm::~TArchivesMunPropsForm() {
    vqrPlace::Detach({&DocTypeEdit, &DscGroupsEdit, &UserLevelChk, &TreeSingleModeChk, &UseDocTypeChk});
}

void TArchivesMunPropsForm::ReadData() {
    TMunForm<TArchivesMuniment>::ReadData();
    const TArchivesMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    DocTypeEdit.SetData(kind->DefType());
    DscGroupsEdit.SetData(kind->DscGroup());
    UserLevelChk.SetChecked(kind->UserLevel());
    UseDocTypeChk.SetChecked(kind->UseDocType());
    TreeSingleModeChk.SetChecked(kind->TreeSingleMode());
}

void TArchivesMunPropsForm::WriteData() {
    TMunForm<TArchivesMuniment>::WriteData();
    TArchivesMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetDefType(static_cast<Integer>(DocTypeEdit.Data()));
    kind->SetDscGroup(static_cast<Integer>(DscGroupsEdit.Data()));
    kind->SetUserLevel(UserLevelChk.Checked());
    kind->SetUseDocType(UseDocTypeChk.Checked());
    kind->SetTreeSingleMode(TreeSingleModeChk.Checked());
}

namespace ArchivesMunProps {

void Register() {
    vqClasses::RegisterMunFormSupports(TCustomMunFormClass::Of<TArchivesMunPropsForm>(), {"Archives"});
}

} // namespace ArchivesMunProps
