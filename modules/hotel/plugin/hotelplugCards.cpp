/*
 * Builds six card forms, each bound to one table or view. They follow the same path: the
 * constructor names the form, places its controls by field, column and row, sizes the client area
 * and mirrors the result; InitDBInfo tells the base form the table, the key and the controls it
 * works with; the destructor takes the controls off again. The cards share no state, so a new
 * field touches only its own class: the member, the constructor and the destructor's list.
 */
#include "modules/hotel/plugin/hotelplugCards.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <memory>

namespace {

// Called first in each constructor, since the mirroring at its end reads the BiDi mode set here.
// Without an Application the form keeps the mode it has. The caption comes untranslated and is
// translated here.
void HpcFrame(TprmDBForm& vCard, const char* vName, const char* vCaption) {
    vCard.SetName(vName);
    vCard.SetCaption(prmLangs::_(vCaption));
    if (Application() != nullptr) vCard.SetBiDiMode(Application()->BiDiMode());
}

} // namespace

// ---- the room states -------------------------------------------------------------------------------

ThotelplugRomStatesCardForm::ThotelplugRomStatesCardForm() {
    HpcFrame(*this, "hotelplugRomStatesCardForm", "حالات الغرف");
    // The two numbers after the label are the column and the row, both from 0: the name stands at
    // 0, 0 and the colour beside it at 1, 0.
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "RmstName", "الاسم", 0, 0);
    vqaPlace::Labelled(ColorBox, this, "ColorBox", "RmstColor", "اللون", 1, 0);
    // Check box captions are translated before the call, while the edits' labels are passed as
    // they are.
    vqaPlace::Labelled(DenyRegisterChk, this, "DenyRegisterChk", "RmstDenyRegister",
                       prmLangs::_("يمنع التسجيل").c_str(), 0, 1);
    vqaPlace::Labelled(DenyCheckInChk, this, "DenyCheckInChk", "RmstDenyCheckIn", prmLangs::_("يمنع الدخول").c_str(), 1,
                       1);
    // The note takes the width of both columns and the 16 between them, so it needs a row to
    // itself.
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "RmstNote", "ملاحظات", 0, 2, 2 * vqaPlace::ColumnWidth + 16);
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16 + 200, vqaPlace::SmallCardHeight);
    // Mirroring comes last, as it works on the places and the client size set above.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members and die before the base form does, so they are detached while both
// still live. A control placed in the constructor but left out of this list would stay with the
// form after its own end.
ThotelplugRomStatesCardForm::~ThotelplugRomStatesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &ColorBox, &DenyRegisterChk, &DenyCheckInChk, &NoteEdit});
}

// The base runs first, so that the values set here are the ones that stay.
void ThotelplugRomStatesCardForm::InitDBInfo(TprmDBInfo& Info) {
    ThtlDBForm::InitDBInfo(Info);
    Info.TableName = "RomStates";
    Info.IDField = "RmstID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // The form gets a maker rather than an edit: each call builds a new look-up and hands over its
    // ownership.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<ThtlRomStatesEdit>()); };
}

// ---- the room classes ------------------------------------------------------------------------------

ThotelplugRomClassesCardForm::ThotelplugRomClassesCardForm() {
    HpcFrame(*this, "hotelplugRomClassesCardForm", "فئات الغرف");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "RmcsName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "RmcsCode", "الرمز", 1, 0);
    vqaPlace::Labelled(PriceEdit, this, "PriceEdit", "RmcsPrice", "السعر", 0, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "RmcsNote", "ملاحظات", 0, 2, 2 * vqaPlace::ColumnWidth + 16);
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16 + 200, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugRomClassesCardForm::~ThotelplugRomClassesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &PriceEdit, &NoteEdit});
}

// The name edit serves both as the default control and as the card's name. Info holds pointers to
// a member, good only while this form lives.
void ThotelplugRomClassesCardForm::InitDBInfo(TprmDBInfo& Info) {
    ThtlDBForm::InitDBInfo(Info);
    Info.TableName = "RomClasses";
    Info.IDField = "RmcsID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<ThtlRomClassesEdit>()); };
}

// ---- the booking classes ---------------------------------------------------------------------------

ThotelplugBokClassesCardForm::ThotelplugBokClassesCardForm() {
    HpcFrame(*this, "hotelplugBokClassesCardForm", "فئات الحجز");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "BkcsName", "الاسم", 0, 0);
    // BkcsElement is what hotelplugCharges::RunDues looks up by the booking's class, so this
    // choice decides what the nights are charged as.
    vqaPlace::Labelled(ServiceEdit, this, "ServiceEdit", "BkcsElement", "الخدمه", 1, 0);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BkcsNote", "ملاحظات", 0, 1, 2 * vqaPlace::ColumnWidth + 16);
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16 + 200, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugBokClassesCardForm::~ThotelplugBokClassesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &ServiceEdit, &NoteEdit});
}

void ThotelplugBokClassesCardForm::InitDBInfo(TprmDBInfo& Info) {
    ThtlDBForm::InitDBInfo(Info);
    Info.TableName = "BokClasses";
    Info.IDField = "BkcsID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<ThtlBokClassesEdit>()); };
}

// ---- the hotels and their rooms --------------------------------------------------------------------

ThotelplugRoomsCardForm::ThotelplugRoomsCardForm() {
    HpcFrame(*this, "hotelplugRoomsCardForm", "الفنادق والغرف");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 1, 0);
    vqaPlace::Labelled(ParentEdit, this, "ParentEdit", "ElmParent", "الفندق", 0, 1);
    // A room hangs under another row of Hotels, so this edit takes lchParents, where the account
    // edits of the guests and the services take lchChilds.
    ParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", prmLangs::_("فندق").c_str(), 1, 1);
    vqaPlace::Labelled(RomClassesEdit, this, "RomClassesEdit", "HtlClass", "فئه الغرفه", 0, 2);
    vqaPlace::Labelled(RomStatesEdit, this, "RomStatesEdit", "HtlState", "حالة الغرفه", 1, 2);
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16 + 200, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugRoomsCardForm::~ThotelplugRoomsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &ParentEdit, &IsBookChk, &RomClassesEdit, &RomStatesEdit});
}

void ThotelplugRoomsCardForm::InitDBInfo(TprmDBInfo& Info) {
    ThtlDBForm::InitDBInfo(Info);
    Info.TableName = "Hotels";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // Only this card has a parent field, ElmParent, so only here is a parent edit named.
    Info.ParentEdit = &ParentEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<THotelsEdit>()); };
}

// ---- the guests ------------------------------------------------------------------------------------

ThotelplugGuestsCardForm::ThotelplugGuestsCardForm() {
    HpcFrame(*this, "hotelplugGuestsCardForm", "النزلاء");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 1, 0);
    vqaPlace::Labelled(AccountEdit, this, "AccountEdit", "SbaAccount", "الحساب", 0, 1);
    AccountEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(BirthdayEdit, this, "BirthdayEdit", "GstBirthday", "تاريخ الميلاد", 1, 1);
    vqaPlace::Labelled(IsAgencyChk, this, "IsAgencyChk", "GstIsAgency", prmLangs::_("وكالة").c_str(), 0, 2);
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16 + 200, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugGuestsCardForm::~ThotelplugGuestsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &AccountEdit, &BirthdayEdit, &IsAgencyChk});
}

// The key and the name are Elm fields, while birthday and agency are Gst ones; Guests has to offer
// both sets.
void ThotelplugGuestsCardForm::InitDBInfo(TprmDBInfo& Info) {
    ThtlDBForm::InitDBInfo(Info);
    Info.TableName = "Guests";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<ThtlGuestsEdit>()); };
}

// ---- the services a stay is billed as --------------------------------------------------------------

ThotelplugServicesCardForm::ThotelplugServicesCardForm() {
    HpcFrame(*this, "hotelplugServicesCardForm", "خدمات الفنادق");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 1, 0);
    vqaPlace::Labelled(SrvAccEdit, this, "SrvAccEdit", "SrvAccount", "حساب الخدمة", 0, 1);
    SrvAccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DirectionBox, this, "DirectionBox", "SrvDirection", "نوع الخدمة", 1, 1);
    // The box's choices are built once it has its parent and field; the other controls here get no
    // such call.
    DirectionBox.RebuildItems();
    vqaPlace::Labelled(PriceEdit, this, "PriceEdit", "SrvPrice", "السعر", 0, 2);
    vqaPlace::Labelled(ClassEdit, this, "ClassEdit", "MtsClass", "الفئة", 1, 2);
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16 + 200, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugServicesCardForm::~ThotelplugServicesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &SrvAccEdit, &DirectionBox, &PriceEdit, &ClassEdit});
}

void ThotelplugServicesCardForm::InitDBInfo(TprmDBInfo& Info) {
    ThtlDBForm::InitDBInfo(Info);
    // The card works through viewMatServices, so the fields bound above, from ElmName to MtsClass,
    // must be found there.
    Info.TableName = "viewMatServices";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // Finding a service here uses the look-up class that the booking classes card uses for
    // BkcsElement.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TMatServicesEdit>()); };
}
