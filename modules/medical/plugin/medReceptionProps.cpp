/*
 * Builds three settings pages, for reception, services-payment and prescription kinds, as labelled
 * look-ups on a two-column grid. The dialog's data takes one path each way: ReadData copies the
 * kind's stored values into the controls, and WriteData copies them back to the same kind object.
 * Both run the base class first and stop when the page holds no kind. A setting therefore lives in
 * four places that must stay in step: the constructor, the destructor's list, ReadData and
 * WriteData. Register makes the pages known to the class registry before a dialog can look for
 * them.
 */
#include "modules/medical/plugin/medReceptionProps.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

// Two columns in the properties dialog's page (548 wide).
constexpr Integer cMrpColumn = 258;
// The reception page fills rows 0 to 7 in both columns, which is where the 8 comes from. The other
// two pages use the same height though they fill fewer rows. A control at row 8 would start in the
// bottom margin unless this grows.
constexpr Integer cMrpRows = 8;

// Takes the label untranslated and translates it here, so callers pass the source text. vColumn is
// 0 or 1 on these pages and vRow counts from 0.
template <class TControl>
void MrpPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
              Integer vRow) {
    vqaPlace::Labelled(vControl, vParent, vName, nullptr, prmLangs::_(vLabel).c_str(), vColumn, vRow, cMrpColumn);
    // Resolved at compile time: a control class without SetLabelWidth still goes through this
    // template and keeps its own label width.
    if constexpr (requires { vControl.SetLabelWidth(Integer()); }) vControl.SetLabelWidth(112);
    // Set after Labelled, so these bounds are the ones that stand. Column 1 starts 258 + 8 = 266
    // to the right of column 0, and a control is 24 high in either.
    vControl.SetBounds(vqaPlace::FirstLeft + vColumn * (cMrpColumn + 8), vqaPlace::FirstTop + vqaPlace::RowHeight * vRow,
                       cMrpColumn, 24);
}

// A page is laid out right to left, as the kind's properties dialog lays
// out itself; the dialog turns it with its other pages for a language that
// reads the other way.
void MrpReadRightToLeft(TCustomMunForm& vPage) {
    vPage.SetBiDiMode(bdRightToLeft);
}

// Narrows a look-up's value to the Integer the kind's setters are given, so ids must fit that
// type. An empty look-up's 0 passes through, which is how clearing a field clears the setting.
template <class TEdit> Integer MrpID(const TEdit& vEdit) {
    return static_cast<Integer>(vEdit.Data());
}

} // namespace

// Sixteen controls, eight to a column. The reading direction is set before anything is placed, and
// the mirroring comes last, when every bound and the client width are final.
TPatientEntriesMunPropsForm::TPatientEntriesMunPropsForm() {
    SetName("_PatientEntriesMunPropsForm");
    SetCaption(prmLangs::_("عام"));
    MrpReadRightToLeft(*this);
    MrpPlace(PntParentEdit, this, "PntParentEdit", "دفتر المرضى", 0, 0);
    // The patients' book is a parent account, hence parents here, while the file-opening service
    // below is set to children.
    PntParentEdit.SetLeach(lchParents);
    MrpPlace(PayMunimentEdit, this, "PayMunimentEdit", "مستند الدفع", 0, 1);
    // The payment and receipt look-ups are of one class; this setting is what tells them apart,
    // debit for payment and credit for receipt.
    PayMunimentEdit.SetPayLeach(plDebit);
    MrpPlace(ReceiptMunimentEdit, this, "ReceiptMunimentEdit", "مستند القبض", 0, 2);
    ReceiptMunimentEdit.SetPayLeach(plCredit);
    MrpPlace(InDscGroupsEdit, this, "InDscGroupsEdit", "واصفات الدخول", 0, 3);
    MrpPlace(OutDscGroupsEdit, this, "OutDscGroupsEdit", "واصفات الخروج", 0, 4);
    MrpPlace(TransDscGroupsEdit, this, "TransDscGroupsEdit", "واصفات التحويل", 0, 5);
    MrpPlace(msrvBillsMunimentsEdit, this, "msrvBillsMunimentsEdit", "فواتير الخدمات", 0, 6);
    MrpPlace(NewPatientServiceEdit, this, "NewPatientServiceEdit", "خدمه فتح ملف", 0, 7);
    NewPatientServiceEdit.SetLeach(lchChilds);
    MrpPlace(msrvPayBillsMunimentsEdit, this, "msrvPayBillsMunimentsEdit", "مستند التسديد", 1, 0);
    MrpPlace(RoomSizeEdit, this, "RoomSizeEdit", "حجم الغرفه", 1, 1);
    // The limits are in place before ReadData sets a position, so the user chooses a size between
    // 5 and 400.
    RoomSizeEdit.SetMin(5);
    RoomSizeEdit.SetMax(400);
    MrpPlace(medSrvGroupsEdit, this, "medSrvGroupsEdit", "مجموعه الخدمات", 1, 2);
    MrpPlace(PrscMunimentsEdit, this, "PrscMunimentsEdit", "مستند الوصفات", 1, 3);
    MrpPlace(QueTerminalsEdit, this, "QueTerminalsEdit", "طرفيه الدور", 1, 4);
    MrpPlace(QueRepExtEdit, this, "QueRepExtEdit", "تقرير الدور", 1, 5);
    MrpPlace(PntLoginSMSTemplatesEdit, this, "PntLoginSMSTemplatesEdit", "نموذج رسائل الدخول", 1, 6);
    MrpPlace(PntLogoutSMSTemplatesEdit, this, "PntLogoutSMSTemplatesEdit", "نموذج رسائل الخروج", 1, 7);
    // The two columns and their gap take 258 + 8 + 258 = 524, and a FirstLeft is added on either
    // side.
    SetClientSize(vqaPlace::FirstLeft * 2 + 2 * cMrpColumn + 8, vqaPlace::FirstTop * 2 + cMrpRows * vqaPlace::RowHeight);
    vqeScreensLayout::MirrorForReading(*this, bdRightToLeft);
}

// The controls are members, so they are destroyed before the base form that is their parent.
// Detaching them in the body happens while both still exist; a control added to the page belongs
// in this list too.
TPatientEntriesMunPropsForm::~TPatientEntriesMunPropsForm() {
    vqaPlace::Detach({&PntParentEdit, &PayMunimentEdit, &ReceiptMunimentEdit, &InDscGroupsEdit, &OutDscGroupsEdit,
                      &TransDscGroupsEdit, &msrvBillsMunimentsEdit, &NewPatientServiceEdit,
                      &msrvPayBillsMunimentsEdit, &RoomSizeEdit, &medSrvGroupsEdit, &PrscMunimentsEdit,
                      &QueTerminalsEdit, &QueRepExtEdit, &PntLoginSMSTemplatesEdit, &PntLogoutSMSTemplatesEdit});
}

// Without a kind the controls keep what they showed before; nothing is cleared.
void TPatientEntriesMunPropsForm::ReadData() {
    TMunForm<TmedPatientEntryMuniment>::ReadData();
    const TmedPatientEntryMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    PntParentEdit.SetData(kind->PntParent());
    PayMunimentEdit.SetData(kind->PayMuniment());
    ReceiptMunimentEdit.SetData(kind->ReceiptMuniment());
    InDscGroupsEdit.SetData(kind->InDscGroup());
    OutDscGroupsEdit.SetData(kind->OutDscGroup());
    TransDscGroupsEdit.SetData(kind->TransDscGroup());
    msrvBillsMunimentsEdit.SetData(kind->msrvBills());
    NewPatientServiceEdit.SetData(kind->NewPatientService());
    msrvPayBillsMunimentsEdit.SetData(kind->msrvPayBills());
    // The room size goes by Position and, further down, the ticket report by Text; the other
    // settings here are ids held in Data.
    RoomSizeEdit.SetPosition(kind->RoomSize());
    medSrvGroupsEdit.SetData(kind->msrvGroup());
    PrscMunimentsEdit.SetData(kind->PrscMun());
    QueTerminalsEdit.SetData(kind->QueTerminal());
    QueRepExtEdit.SetText(kind->QueRepExt());
    PntLoginSMSTemplatesEdit.SetData(kind->PntLoginSMSTemplate());
    PntLogoutSMSTemplatesEdit.SetData(kind->PntLogoutSMSTemplate());
}

// Writes every control, changed or not, so ReadData must have filled the page first: writing from
// a page never read would replace the stored settings with the controls' initial values.
void TPatientEntriesMunPropsForm::WriteData() {
    TMunForm<TmedPatientEntryMuniment>::WriteData();
    TmedPatientEntryMuniment* kind = GetMuniment();
    // A locked page still runs the base class's write above, but leaves the settings below
    // untouched.
    if (kind == nullptr || Locked()) return;
    kind->SetPntParent(MrpID(PntParentEdit));
    kind->SetPayMuniment(MrpID(PayMunimentEdit));
    kind->SetReceiptMuniment(MrpID(ReceiptMunimentEdit));
    kind->SetInDscGroup(MrpID(InDscGroupsEdit));
    kind->SetOutDscGroup(MrpID(OutDscGroupsEdit));
    kind->SetTransDscGroup(MrpID(TransDscGroupsEdit));
    kind->SetmsrvBills(MrpID(msrvBillsMunimentsEdit));
    kind->SetNewPatientService(MrpID(NewPatientServiceEdit));
    kind->SetmsrvPayBills(MrpID(msrvPayBillsMunimentsEdit));
    kind->SetRoomSize(RoomSizeEdit.Position());
    kind->SetmsrvGroup(MrpID(medSrvGroupsEdit));
    kind->SetPrscMun(MrpID(PrscMunimentsEdit));
    kind->SetQueTerminal(MrpID(QueTerminalsEdit));
    kind->SetQueRepExt(QueRepExtEdit.Text());
    kind->SetPntLoginSMSTemplate(MrpID(PntLoginSMSTemplatesEdit));
    kind->SetPntLogoutSMSTemplate(MrpID(PntLogoutSMSTemplatesEdit));
}

// ---- services-payment kinds ---------------------------------------------------------------------

TServicesPayMunPropsForm::TServicesPayMunPropsForm() {
    // Five rows in the first column only; the second stays empty, yet the page keeps the
    // two-column size of the others.
    SetName("_ServicesPayMunPropsForm");
    SetCaption(prmLangs::_("حسابات"));
    MrpReadRightToLeft(*this);
    MrpPlace(CurrenciesEdit, this, "CurrenciesEdit", "العملة", 0, 0);
    MrpPlace(AccBrokerEdit, this, "AccBrokerEdit", "حـ.. وسيط", 0, 1);
    // Broker and cash are set to child accounts, unlike the patients' book of a reception kind,
    // which is set to parents.
    AccBrokerEdit.SetLeach(lchChilds);
    MrpPlace(AccCashEdit, this, "AccCashEdit", "حـ.. النقدية", 0, 2);
    AccCashEdit.SetLeach(lchChilds);
    MrpPlace(PayMunimentEdit, this, "PayMunimentEdit", "مستند الدفع", 0, 3);
    PayMunimentEdit.SetPayLeach(plDebit);
    MrpPlace(ReceiptMunimentEdit, this, "ReceiptMunimentEdit", "مستند القبض", 0, 4);
    ReceiptMunimentEdit.SetPayLeach(plCredit);
    SetClientSize(vqaPlace::FirstLeft * 2 + 2 * cMrpColumn + 8, vqaPlace::FirstTop * 2 + cMrpRows * vqaPlace::RowHeight);
    vqeScreensLayout::MirrorForReading(*this, bdRightToLeft);
}

// As on the reception page, the members leave their parent before they are destroyed.
TServicesPayMunPropsForm::~TServicesPayMunPropsForm() {
    vqaPlace::Detach({&CurrenciesEdit, &AccBrokerEdit, &AccCashEdit, &PayMunimentEdit, &ReceiptMunimentEdit});
}

void TServicesPayMunPropsForm::ReadData() {
    TMunForm<TSrvPayMuniment>::ReadData();
    const TSrvPayMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    CurrenciesEdit.SetData(kind->DefCur());
    AccBrokerEdit.SetData(kind->AccBroker());
    AccCashEdit.SetData(kind->AccCash());
    PayMunimentEdit.SetData(kind->PayMuniment());
    ReceiptMunimentEdit.SetData(kind->ReceiptMuniment());
}

// The counterpart of ReadData, setting for setting; it follows the same rule of reading before
// writing.
void TServicesPayMunPropsForm::WriteData() {
    TMunForm<TSrvPayMuniment>::WriteData();
    TSrvPayMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetDefCur(MrpID(CurrenciesEdit));
    kind->SetAccBroker(MrpID(AccBrokerEdit));
    kind->SetAccCash(MrpID(AccCashEdit));
    kind->SetPayMuniment(MrpID(PayMunimentEdit));
    kind->SetReceiptMuniment(MrpID(ReceiptMunimentEdit));
}

// ---- prescription kinds -------------------------------------------------------------------------

TPrscMunPropsForm::TPrscMunPropsForm() {
    SetName("_PrscMunPropsForm");
    SetCaption(prmLangs::_("عام"));
    MrpReadRightToLeft(*this);
    MrpPlace(DoctorsEdit, this, "DoctorsEdit", "الطبيب", 0, 0);
    // Children for both look-ups, so that one doctor and one clinic are meant and not a group of
    // them.
    DoctorsEdit.SetLeach(lchChilds);
    MrpPlace(ClinicsEdit, this, "ClinicsEdit", "العياده", 0, 1);
    ClinicsEdit.SetLeach(lchChilds);
    SetClientSize(vqaPlace::FirstLeft * 2 + 2 * cMrpColumn + 8, vqaPlace::FirstTop * 2 + cMrpRows * vqaPlace::RowHeight);
    vqeScreensLayout::MirrorForReading(*this, bdRightToLeft);
}

TPrscMunPropsForm::~TPrscMunPropsForm() {
    vqaPlace::Detach({&DoctorsEdit, &ClinicsEdit});
}

void TPrscMunPropsForm::ReadData() {
    TMunForm<TmedPrescriptionsMuniment>::ReadData();
    const TmedPrescriptionsMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    DoctorsEdit.SetData(kind->Doctor());
    ClinicsEdit.SetData(kind->Clinic());
}

// A look-up left empty stores 0, the value for a new prescription without a preset doctor or
// clinic.
void TPrscMunPropsForm::WriteData() {
    TMunForm<TmedPrescriptionsMuniment>::WriteData();
    TmedPrescriptionsMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetDoctor(MrpID(DoctorsEdit));
    kind->SetClinic(MrpID(ClinicsEdit));
}

// The reception page's class name stands for all three in the check below: once it is found, none
// is registered again. A page added here is covered by the same check as long as it is registered
// in this function.
void medReceptionProps::Register() {
    // Once per process: a client started again in the same process asks again.
    if (vqClasses::MunFormClasses()->Find("TPatientEntriesMunPropsForm") != nullptr) return;
    vqClasses::RegisterMunFormSupports(TCustomMunFormClass::Of<TPatientEntriesMunPropsForm>(), {"PatientEntry"});
    vqClasses::RegisterMunFormSupports(TCustomMunFormClass::Of<TPrscMunPropsForm>(), {"medPrescription"});
    // The library lists the page for "MsrvPay" by its name; the class is ours.
    vqClasses::MunFormClasses()->RegisterClass(TCustomMunFormClass::Of<TServicesPayMunPropsForm>());
}
