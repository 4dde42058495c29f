/*
 * Builds the cards for document types and document templates, the attachment management screen,
 * and the modal dialog that asks for a new document's parent and name. The constructors place the
 * controls by rows through vqrPlace and mirror the finished layout last; the destructors detach
 * those same controls before the members go. The cards describe their table to the base form
 * through InitDBInfo, while the attachment screen turns its filter edits into parameters for its
 * grid. DocumentsGuid ties the two cards together: it limits and stamps the types in one and
 * filters the type lookup in the other.
 */
#include "modules/documents/plugin/vqrTypesScreens.h"

#include "modules/documents/plugin/vqrPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsFiles.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

namespace {

// Both cards start their rows at this left edge. The width belongs to the types card: 8 + 420 =
// 428, which leaves 12 free in its client width of 440.
constexpr Integer cTypesCardLeft = 8;
constexpr Integer cTypesCardWidth = 420;

// The quotes are put on by hand and nothing is escaped, so the result is 'Documents' with its
// quotes. That works because DocumentsGuid is a constant without a quote in it; text typed by a
// user must not be built this way.
TSQLText DocumentsGuidValue() {
    return TSQLText::Trusted(std::string("'") + vqrTypesScreens::DocumentsGuid + "'");
}

void TypesScreensFrame(TCustomForm& vForm, const char* vName, const char* vCaption, Integer vWidth, Integer vHeight) {
    vForm.SetName(vName);
    vForm.SetCaption(vCaption);
    // Without an application object the form keeps its own reading direction. The direction has to
    // be set here, before the constructors pass BiDiMode() to MirrorForReading.
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
    vForm.SetClientSize(vWidth, vHeight);
}

} // namespace

// ---------------------------------------------------------------- document types

TDocTypesCardForm::TDocTypesCardForm()
    : FDBDocExtension(rtl::New<TDBDocExtension>()), DBDocExtension(*FDBDocExtension) {
    // FDBDocExtension owns the control and DBDocExtension is a reference to it. The pointer is
    // declared first in the class, so it is initialised before the reference is bound; swapping
    // the declarations would bind the reference through an unset pointer.
    TypesScreensFrame(*this, "DocTypesCardForm", "انواع الوثائق", 440, 300);
    vqrPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", cTypesCardLeft, 0, cTypesCardWidth);
    vqrPlace::Labelled(DepartmentsEdit, this, "DepartmentsEdit", "ElmDepartment", "القسم", cTypesCardLeft, 1,
                       cTypesCardWidth);
    DBDocExtension.SetName("DBDocExtension");
    DBDocExtension.SetParent(this);
    DBDocExtension.SetFieldText("DctExtension");
    // Rows 0 and 1 are taken by the edits, so the extension control starts two row heights below
    // the first row.
    DBDocExtension.SetBounds(cTypesCardLeft, vqrPlace::FirstTop + vqrPlace::RowHeight * 2, cTypesCardWidth, 200);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TDocTypesCardForm::~TDocTypesCardForm() {
    // Called from this destructor's body, while the object still has this class's type and its
    // controls are still alive.
    BeforeDestruction();
    // The controls are members, or owned by one, and so are destroyed before the base form. They
    // must leave the form first, or it would still hold children that no longer exist. A control
    // added to the constructor belongs in this list too.
    vqrPlace::Detach({&NameEdit, &DepartmentsEdit, &DBDocExtension});
}

void TDocTypesCardForm::InitDBInfo(TprmDBInfo& Info) {
    Info.TableName = "DocTypes";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // The factory captures nothing, so it does not depend on this form's lifetime, unlike the two
    // control pointers above. The filter keeps the search to the same class of types as the card
    // itself.
    Info.FindEditClass = []() -> std::unique_ptr<TprmLookupEdit> {
        auto edit = std::make_unique<TvqrDocTypesEdit>();
        edit->FilterGuid = vqrTypesScreens::DocumentsGuid;
        return edit;
    };
}

TSQLText TDocTypesCardForm::MakeSelectSQL(const TSQLGather& Gather) {
    // The gather comes in as const, so the class filter is added to a copy.
    TSQLGather gather = Gather;
    gather.FilterStr(TSQLName("DctGuid"), vqrTypesScreens::DocumentsGuid);
    return TvqrDBForm::MakeSelectSQL(gather);
}

TSQLText TDocTypesCardForm::MakeInsertSQL(const TSQLGather& Gather) {
    // Names and values pair up by position: DctGuid gets 'Documents'. The card has no control for
    // this column, so the insert is where it is filled.
    return Gather.MakeInsertSQL({TSQLName("DctGuid")}, {DocumentsGuidValue()});
}

void TDocTypesCardForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqrDBForm::DoGatherIDSQL(Gather, Way);
    // The same filter as in MakeSelectSQL, added whatever the way of navigation. The two must
    // agree, or navigation could land on an id that the select then finds no row for.
    Gather.FilterStr(TSQLName("DctGuid"), vqrTypesScreens::DocumentsGuid);
}

// ---------------------------------------------------------------- document templates

TDocTemplatesCardForm::TDocTemplatesCardForm()
    : FDcpItemsGrid(rtl::New<TvqrDcpItemsGrid>()), DcpItemsGrid(*FDcpItemsGrid) {
    TypesScreensFrame(*this, "DocTemplatesCardForm", "نماذج الوثائق", 560, 420);
    vqrPlace::Labelled(NameEdit, this, "NameEdit", "DcpName", "الاسم", cTypesCardLeft, 0, 540);
    vqrPlace::Labelled(DocTypeEdit, this, "DocTypeEdit", "DcpDocType", "النوع", cTypesCardLeft, 1, 540);
    DocTypeEdit.FilterGuid = vqrTypesScreens::DocumentsGuid;
    vqrPlace::Labelled(DscGroupsEdit, this, "DscGroupsEdit", "DcpDscGroup", "الواصفات", cTypesCardLeft, 2, 540);
    DcpItemsGrid.SetName("DcpItemsGrid");
    DcpItemsGrid.SetParent(this);
    // Three labelled rows come first, then a gap of 4, then the grid.
    DcpItemsGrid.SetBounds(0, vqrPlace::FirstTop + vqrPlace::RowHeight * 3 + 4, 560, 300);
    DcpItemsGrid.SetAlign(alBottom);
    DcpItemsGrid.SetCaption("العناصر");
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TDocTemplatesCardForm::~TDocTemplatesCardForm() {
    BeforeDestruction();
    vqrPlace::Detach({&NameEdit, &DocTypeEdit, &DscGroupsEdit, &DcpItemsGrid});
}

void TDocTemplatesCardForm::InitDBInfo(TprmDBInfo& Info) {
    Info.TableName = "DocTemplates";
    Info.IDField = "DcpID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = []() -> std::unique_ptr<TprmLookupEdit> { return std::make_unique<TvqrDocTemplatesEdit>(); };
}

// ---------------------------------------------------------------- attachment management

TAttManagementsForm::TAttManagementsForm()
    : FAttachmentsGrid(rtl::New<TvqrAttachmentsGrid>()), AttachmentsGrid(*FAttachmentsGrid) {
    TypesScreensFrame(*this, "AttManagementsForm", "اداره المرفقات", 900, 560);
    // The edits of this screen are placed with nullptr for the field name, because they hold
    // filter values and not columns of a record.
    vqrPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 8, 0, 280);
    vqrPlace::Labelled(SizeEdit, this, "SizeEdit", nullptr, "الاسم", 8, 1, 280);
    vqrPlace::Labelled(ExtensionsEdit, this, "ExtensionsEdit", nullptr, "اللواحق", 300, 0, 280);
    vqrPlace::Labelled(FilterEdit, this, "FilterEdit", nullptr, "تصفيه", 300, 1, 280);
    vqrPlace::Labelled(OrderSizeChk, this, "OrderSizeChk", nullptr, "ترتيب حسب الحجم", 592, 0, 180);
    vqrPlace::Labelled(ExportBtn, this, "ExportBtn", nullptr, "msgExport", 592, 1, 140);
    ExportBtn.SetCaption(prmLangs::_("msgExport"));
    vqrPlace::Labelled(CompressImagesBtn, this, "CompressImagesBtn", nullptr, "msgCompressImages", 740, 1, 150);
    CompressImagesBtn.SetCaption(prmLangs::_("msgCompressImages"));
    AttachmentsGrid.SetName("AttachmentsGrid");
    AttachmentsGrid.SetParent(this);
    // 72 + 488 = 560, the client height, so these bounds already agree with the bottom alignment.
    AttachmentsGrid.SetBounds(0, 72, 900, 488);
    AttachmentsGrid.SetAlign(alBottom);
    for (TprmEdit* edit : {&NameEdit, &SizeEdit, &ExtensionsEdit, &FilterEdit})
        edit->OnChange = [this] { Reload(); };
    OrderSizeChk.OnChange = [this] { Reload(); };
    ExportBtn.OnClick = [this] { ExportClick(); };
    CompressImagesBtn.OnClick = [this] { CompressImagesClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TAttManagementsForm::~TAttManagementsForm() {
    BeforeDestruction();
    // These handlers capture this and run Reload, so they are cleared before the controls are
    // taken off the form.
    for (TprmEdit* edit : {&NameEdit, &SizeEdit, &ExtensionsEdit, &FilterEdit})
        edit->OnChange = nullptr;
    OrderSizeChk.OnChange = nullptr;
    vqrPlace::Detach({&NameEdit, &SizeEdit, &ExtensionsEdit, &FilterEdit, &OrderSizeChk, &ExportBtn,
                      &CompressImagesBtn, &AttachmentsGrid});
}

void TAttManagementsForm::DoStartUp() {
    TvqrForm::DoStartUp();
    // The first fill of the list; the constructor only wires the handlers.
    Reload();
}

void TAttManagementsForm::Reload() {
    // A filter can change while there is no session, and then the list stays as it is.
    if (vqeSession() == nullptr) return;
    TManagedParams params;
    params.Force("AttName").SetAsString(NameEdit.Text());
    // Text that is no number counts as 0: " 12 " gives 12, while "abc" and an empty edit give 0.
    params.Force("AttSize").SetAsInteger(rtl::StrToIntDef(rtl::Trim(SizeEdit.Text()), 0));
    params.Force("AttExtension").SetAsString(ExtensionsEdit.Text());
    params.Force("Text").SetAsString(FilterEdit.Text());
    params.Force("OrderSize").SetAsBoolean(OrderSizeChk.Checked());
    AttachmentsGrid.Reload(params);
}

void TAttManagementsForm::ExportClick() {
    std::string folder;
    // A cancelled choice and an empty folder name both end here, before any export.
    if (!prmUtils::SelectFolder("Folder", folder) || folder.empty()) return;
    AttachmentsGrid.Export(folder);
}

void TAttManagementsForm::CompressImagesClick() {
    if (!prmEngines::MsgWarning(prmLangs::_(std::string(WrnCompressImages)))) return;
    AttachmentsGrid.CompressImages();
    // Read again so that the list shows the attachments as they are after the compression.
    Reload();
}

// ---------------------------------------------------------------- template name dialog

TSelectDocTemplateNameForm::TSelectDocTemplateNameForm() {
    TypesScreensFrame(*this, "SelectDocTemplateNameForm", "اختيار النموذج", 420, 110);
    SetBorderStyle(bsDialog);
    vqrPlace::Labelled(DocumentEdit, this, "DocumentEdit", nullptr, "الوثيقة", 8, 0, 404);
    vqrPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 8, 1, 404);
    // The bounds read as left, top, right, bottom: 316 - 226 = 90 wide and 28 high. Cancel ends at
    // 412, in line with the edits' right edge, 8 + 404.
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {226, 74, 316, 102});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {322, 74, 412, 102});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TSelectDocTemplateNameForm::~TSelectDocTemplateNameForm() {
    BeforeDestruction();
    vqrPlace::Detach({&DocumentEdit, &NameEdit, &OKBtn, &CancelBtn});
}

void TSelectDocTemplateNameForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    // The name is checked for OK alone, so the dialog can be cancelled with an empty name. The
    // check trims first, so a name made of spaces is refused as well.
    if (vCloseMode != mrOk) return;
    (void)TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_(std::string(MsgEmptyName)),
                                   vkError, &NameEdit);
}

namespace vqrTypesScreens {

bool SelectDocTemplateName(Integer vMuniment, Int64& vParent, std::string& vName) {
    auto* form = TprmForm::CreateModal<TSelectDocTemplateNameForm>();
    // Frees the form on every way out of the function, also when ShowModal or a setter throws.
    const struct TFreeNameForm {
        TCustomForm* Form;
        ~TFreeNameForm() {
            if (Application() != nullptr) Application()->FreeForm(Form);
        }
    } freeing{form};
    // The kind is set before the parent, so that the edit already knows which documents it works
    // on when it gets the id.
    form->DocumentEdit.Muniment = vMuniment;
    form->DocumentEdit.SetData(vParent);
    form->NameEdit.SetText(vName);
    if (form->ShowModal() != mrOk) {
        // The caller's starting values are not kept on cancel: parent 17 with the name "Letter"
        // comes back as 0 and an empty name.
        vParent = 0;
        vName.clear();
        return false;
    }
    // Both results are copied out while the form still exists; the guard frees it on return.
    vParent = form->DocumentEdit.Data();
    vName = form->NameEdit.Text();
    return true;
}

} // namespace vqrTypesScreens
