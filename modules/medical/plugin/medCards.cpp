#include "modules/medical/plugin/medCards.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <memory>

namespace {

constexpr Integer cClinicsCardWidth = 660;
constexpr Integer cClinicsCardHeight = 360;

} // namespace

TmedClinicsCardBase::TmedClinicsCardBase(const char* vName, const char* vCaption, bool vBooks) : FBooks(vBooks) {
    SetName(vName);
    SetCaption(prmLangs::_(vCaption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 1, 0);
    vqaPlace::Labelled(IndexEdit, this, "IndexEdit", "ClncIndex", "الترتيب", 0, 1);
    vqaPlace::Labelled(ColorBox, this, "ColorBox", "ClncColor", "اللون", 1, 1);
    SetClientSize(cClinicsCardWidth, vBooks ? vqaPlace::SmallCardHeight : cClinicsCardHeight);
}

TmedClinicsCardBase::~TmedClinicsCardBase() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &IndexEdit, &ColorBox});
}

void TmedClinicsCardBase::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    Info.TableName = "viewClinics";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    const bool books = FBooks;
    Info.FindEditClass = [books] {
        auto edit = std::make_unique<TmedClinicsEdit>();
        edit->SetLeach(books ? lchParents : lchChilds);
        return std::unique_ptr<TprmLookupEdit>(std::move(edit));
    };
    Info.NameEdit = &NameEdit;
}

void TmedClinicsCardBase::DoGatherIDSQL(TSQLGather& vGather, TprmIDWay vWay) {
    TmedDBForm::DoGatherIDSQL(vGather, vWay);
    const TSQLText book = vGather.DBName(TSQLName("ElmIsBook"));
    if (FBooks)
        vGather.FilterCustom("coalesce(%s, false)", {book}, "and");
    else
        vGather.FilterCustom("not coalesce(%s, false)", {book}, "and");
}

TClinicsCardForm::TClinicsCardForm() : TmedClinicsCardBase("ClinicsCardForm", "العيادات", false) {
    vqaPlace::Labelled(ParentEdit, this, "ParentEdit", "ElmParent", "التصنيف", 0, 2);
    ParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(SrvGroupEdit, this, "SrvGroupEdit", "ClncSrvGroup", "المعالجات", 1, 2);
    vqaPlace::Labelled(DrGroupEdit, this, "DrGroupEdit", "ClncDrGroup", "مجموعه الاطباء", 0, 3);
    vqaPlace::Labelled(CheckupEdit, this, "CheckupEdit", "ClncSrvCheckup", "خدمه الكشف", 1, 3);
    CheckupEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(ChartBox, this, "ChartBox", "ClncChart", "المخطط", 0, 4);
    ChartBox.CreateRuntimeItems();
    vqaPlace::Labelled(TemplateEdit, this, "TemplateEdit", "ClncHTMLTemplate", "نموذج النداء", 1, 4);
    vqaPlace::Labelled(DepartmentEdit, this, "DepartmentEdit", "ElmDepartment", "القسم", 0, 5);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TClinicsCardForm::~TClinicsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&ParentEdit, &SrvGroupEdit, &DrGroupEdit, &CheckupEdit, &ChartBox, &TemplateEdit,
                      &DepartmentEdit});
}

TBookClinicsCardForm::TBookClinicsCardForm() : TmedClinicsCardBase("BookClinicsCardForm", "تصنيف العيادات", true) {
    IsBookChk.SetName("IsBookChk");
    IsBookChk.SetParent(this);
    IsBookChk.SetFieldText("ElmIsBook");
    IsBookChk.SetVisible(false);
    IsBookChk.SetChecked(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TBookClinicsCardForm::~TBookClinicsCardForm() {
    BeforeDestruction();
    IsBookChk.SetParent(nullptr);
}

void TBookClinicsCardForm::DoClearData(TprmDBAction vAction, bool vKeepControls) {
    TmedClinicsCardBase::DoClearData(vAction, vKeepControls);
    IsBookChk.SetChecked(true);
}
