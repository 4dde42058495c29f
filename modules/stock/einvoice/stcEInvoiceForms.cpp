// The agent options form and the e-invoice information window.

#include "modules/stock/einvoice/stcEInvoiceForms.h"

#include "modules/stock/einvoice/stcEInvoice.h"
#include "modules/stock/einvoice/stcEInvoicePortal.h"
#include "modules/stock/einvoice/stcZatcaEInvoice.h"
#include "modules/stock/agent/stcClasses.h"

#include "modules/agenda/agnDBForms.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/params/pmpClassesPool.h"
#include "framework/protocols/kvXMLNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextOption>

namespace {

// The edits of the options form and the parameter key of each.
struct TzofEdit {
    TprmEdit TEditZatcaOptionsForm::*Edit;
    const char* Name;
    const char* Label;
    const char* Key;
};

constexpr TzofEdit cZofEdits[] = {
    {&TEditZatcaOptionsForm::CompanyNameEdit, "CompanyNameEdit", "اسم الشركه", "CompanyName"},
    {&TEditZatcaOptionsForm::BusinessCategoryEdit, "BusinessCategoryEdit", "مجال العمل", "BusinessCategory"},
    {&TEditZatcaOptionsForm::BranchEdit, "BranchEdit", "الفرع", "Branch"},
    {&TEditZatcaOptionsForm::BranchCodeEdit, "BranchCodeEdit", "رمز الفرع", "BranchCode"},
    {&TEditZatcaOptionsForm::TaxNumberEdit, "TaxNumberEdit", "الرقم الضريبي", "TaxNumber"},
    {&TEditZatcaOptionsForm::PhoneEdit, "PhoneEdit", "الهاتف", "Phone"},
    {&TEditZatcaOptionsForm::EmailEdit, "EmailEdit", "البريد الالكتروني", "Email"},
    {&TEditZatcaOptionsForm::CommercialNumberEdit, "CommercialNumberEdit", "السجل التجاري", "CommercialNumber"},
    {&TEditZatcaOptionsForm::AddressCodeEdit, "AddressCodeEdit", "رمز العنوان", "AddressCode"},
    {&TEditZatcaOptionsForm::CountrySubentityEdit, "CountrySubentityEdit", "المحافظه", "CountrySubentity"},
    {&TEditZatcaOptionsForm::CityEdit, "CityEdit", "المدينه", "City"},
    {&TEditZatcaOptionsForm::CitySubdivisionEdit, "CitySubdivisionEdit", "الحي", "CitySubdivision"},
    {&TEditZatcaOptionsForm::StreetEdit, "StreetEdit", "الشارع", "Street"},
    {&TEditZatcaOptionsForm::BuildingNumberEdit, "BuildingNumberEdit", "رقم البناء", "BuildingNumber"},
    {&TEditZatcaOptionsForm::PlotIdentificationEdit, "PlotIdentificationEdit", "رقم المخطط", "PlotIdentification"},
    {&TEditZatcaOptionsForm::PostalZoneEdit, "PostalZoneEdit", "الرمز البريدي", "PostalZone"},
    {&TEditZatcaOptionsForm::GatewayEdit, "GatewayEdit", "عنوان البوابة", stcEInvoicePortal::GatewayKey},
};

// The edits that are the company's and the branch's (filled only by a full read).
bool ZofIsBranchKey(std::string_view vKey) {
    return vKey == "Branch" || vKey == "BranchCode";
}

// The gateway's edit shows the default address when the agent names none,
// and the agent keeps an address only when it differs from the default.
std::string ZofShownGateway(TManagedParams& vParams) {
    return stcEInvoicePortal::AgentGateway(vParams);
}
std::string ZofStoredGateway(const std::string& vShown) {
    TManagedParams none;
    const std::string shown = rtl::Trim(vShown);
    const std::string standard = stcEInvoicePortal::AgentGateway(none);
    return shown.empty() || shown == standard || shown + "/" == standard ? std::string() : shown;
}

// Tags, attribute names and values of an XML text, in three colours.
class TzofXMLHighlighter : public QSyntaxHighlighter {
public:
    TzofXMLHighlighter() : QSyntaxHighlighter(static_cast<QObject*>(nullptr)) {
        FTag.setForeground(QColor(0, 0, 160));
        FAttribute.setForeground(QColor(160, 0, 0));
        FValue.setForeground(QColor(0, 110, 0));
    }

protected:
    void highlightBlock(const QString& Text) override {
        static const QRegularExpression tag("</?[A-Za-z_][\\w:.-]*|/?>");
        static const QRegularExpression attribute("\\s([A-Za-z_][\\w:.-]*)=");
        static const QRegularExpression value("\"[^\"]*\"");
        for (auto match = tag.globalMatch(Text); match.hasNext();) {
            const auto m = match.next();
            setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), FTag);
        }
        for (auto match = attribute.globalMatch(Text); match.hasNext();) {
            const auto m = match.next();
            setFormat(static_cast<int>(m.capturedStart(1)), static_cast<int>(m.capturedLength(1)), FAttribute);
        }
        for (auto match = value.globalMatch(Text); match.hasNext();) {
            const auto m = match.next();
            setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), FValue);
        }
    }

private:
    QTextCharFormat FTag, FAttribute, FValue;
};

TkvcSQLTransaction* ZofTransaction() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Transaction() : nullptr;
}

void ZofPlaceButton(TprmButton& vButton, TWinControl* vParent, const char* vName, const char* vCaption, Integer vTop,
                    TNotifyProc vClick) {
    vButton.SetName(vName);
    vButton.SetParent(vParent);
    vButton.SetCaption(vCaption);
    vButton.SetBounds(8, vTop, 424, 28);
    vButton.OnClick = std::move(vClick);
}

// The hooks of the driver, filled when the library loads.
struct TzofHooks {
    TzofHooks() {
        stcEInvoice::EditZatcaOptions() = [](const std::string& UUID) {
            return stcEInvoiceForms::DoEditZatcOptions(UUID);
        };
        stcEInvoice::ViewEInvoiceInfo() = [](Int64 EinvID) { stcEInvoiceForms::DoviewEInvoiceInfo(EinvID); };
    }
} zofHooks;

} // namespace

// --- the options form ---------------------------------------------------------------------------

TEditZatcaOptionsForm::TEditZatcaOptionsForm() {
    // In the reading direction of the application's language (right to left in Arabic).
    vqeDialogControls::Frame(*this, "EditZatcaOptionsForm", stcEInvoiceForms::OptionsCaption, 440, 660, true);
    SetPosition(poScreenCenter);
    Integer top = 8;
    for (const TzofEdit& edit : cZofEdits) {
        if (std::string_view(edit.Key) == "AddressCode") {
            NationalAddressLbl.SetName("NationalAddressLbl");
            NationalAddressLbl.SetParent(this);
            NationalAddressLbl.SetCaption("العنوان الوطني");
            NationalAddressLbl.Font().SetStyle({fsBold});
            NationalAddressLbl.SetBounds(8, top + 4, 424, 20);
            top += 28;
        }
        agnDBForms::PlaceEdit(this->*edit.Edit, this, edit.Name, edit.Label, 8, top, 424, 130);
        top += 30;
    }
    agnDBForms::PlaceEdit(PortalComboBox, this, "PortalComboBox", "البوابه", 8, top, 424, 130);
    top += 30;
    agnDBForms::PlaceEdit(UUIDEdit, this, "UUIDEdit", "المعرف", 8, top, 424, 130);
    UUIDEdit.SetReadOnly(true);
    top += 38;
    ZofPlaceButton(saGenerateCABtn, this, "saGenerateCABtn", "توليد شهاده مصادقه نظام الفوتره السعودي", top,
                   [this] { saGenerateCABtnClick(); });
    ZofPlaceButton(ClearanceInvoicesBtn, this, "ClearanceInvoicesBtn", "فواتير اغراض الامتثال", top + 34,
                   [this] { ClearanceInvoicesBtnClick(); });
    ZofPlaceButton(saGenerateCSIDSBtn, this, "saGenerateCSIDSBtn", "توليد ختم التشفير نظام الفوتره السعودي", top + 68,
                   [this] { saGenerateCSIDSBtnClick(); });
    // The side column comes on top of the client width.
    SetClientSize(440, top + 104);
    // The portal items: caption, name, environment number.
    PortalComboBox.Items()->Add(prmLangs::_("بوابه المطورين"), "Snadbox", 0);
    PortalComboBox.Items()->Add(prmLangs::_("بوابه المحاكاه"), "Simulation", 1);
    PortalComboBox.Items()->Add(prmLangs::_("بوابه الفوتره"), "Core", 2);
    PortalComboBox.SetItemIndex(0);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The heading starts where the labels start.
    NationalAddressLbl.SetAlignment(BiDiMode() == bdRightToLeft ? taRightJustify : taLeftJustify);
}

TEditZatcaOptionsForm::~TEditZatcaOptionsForm() {
    BeforeDestruction();
    for (const TzofEdit& edit : cZofEdits)
        (this->*edit.Edit).SetParent(nullptr);
    agnDBForms::Detach({&NationalAddressLbl, &PortalComboBox, &UUIDEdit, &saGenerateCABtn, &ClearanceInvoicesBtn,
                        &saGenerateCSIDSBtn});
}

void TEditZatcaOptionsForm::Load(const TEinvAgentsRec& vAgent) {
    FAgent = vAgent;
    ReadData();
}

void TEditZatcaOptionsForm::DoStartUp() {
    TstcForm::DoStartUp();
    SetCaption(Caption() + " " + (FAgent.Name.empty() ? std::string() : "[" + FAgent.Name + "]"));
}

void TEditZatcaOptionsForm::DoBuildLinks() {
    TstcForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("نسخ الاعدادات", [this](TToolLink*) { CopyClick(); });
    (void)RegisterToolLink("لصق الاعدادات", [this](TToolLink*) { PasteClick(); });
}

void TEditZatcaOptionsForm::ReadData() {
    TManagedParams params(stcClasses::EInvoiceParamsText(FAgent.Params));
    ReadData(params, true);
}

void TEditZatcaOptionsForm::ReadData(TManagedParams& vParams, bool vFull) {
    for (const TzofEdit& edit : cZofEdits)
        if (vFull || !ZofIsBranchKey(edit.Key)) (this->*edit.Edit).SetText(vParams.Find(edit.Key).AsString());
    GatewayEdit.SetText(ZofShownGateway(vParams));
    const PDataString portal = vParams.Find("_Portal");
    if (portal) {
        const Integer tag = portal.AsInteger();
        for (Integer i = 0; i < PortalComboBox.Count(); ++i)
            if (PortalComboBox.Items()->Items(i)->Tag() == tag && !portal.AsString().empty()) {
                PortalComboBox.SetItemIndex(i);
                break;
            }
    }
    UUIDEdit.SetText(FAgent.UUID);
}

TManagedParams& TEditZatcaOptionsForm::EinvParams(TManagedParams& vParams) {
    for (const TzofEdit& edit : cZofEdits)
        vParams.Force(edit.Key).SetAsString((this->*edit.Edit).Text());
    vParams.Force(stcEInvoicePortal::GatewayKey).SetAsString(ZofStoredGateway(GatewayEdit.Text()));
    vParams.Force("UUID").SetAsString(FAgent.UUID);
    const Integer index = PortalComboBox.ItemIndex();
    vParams.Force("_Portal").SetAsInteger(
        index >= 0 && index < PortalComboBox.Count() ? static_cast<Integer>(PortalComboBox.Items()->Items(index)->Tag())
                                                     : 0);
    return vParams;
}

void TEditZatcaOptionsForm::WriteData() {
    TManagedParams params(stcClasses::EInvoiceParamsText(FAgent.Params));
    const std::string text = EinvParams(params).GetAsJson();
    TkvcSQLTransaction* transaction = ZofTransaction();
    if (transaction == nullptr) throw EprmException("Cannot store the e-invoice settings: no session is open");
    prmDB::TRExecute(*transaction, prmDB::TTRProc([&] {
                         std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
                             prmSQL::ForUpdate("EinvAgents", {"EnvgParams"}, {"EnvgUUID"}).str());
                         kvFields::WriteAsString(command->Param("EnvgParams"),
                                                 stcClasses::EInvoiceParamsStored(text));
                         kvFields::WriteAsString(command->Param("EnvgUUID"), FAgent.UUID);
                         (void)command->Execute(false);
                     }));
    FAgent.Params = stcClasses::EInvoiceParamsStored(text);
}

void TEditZatcaOptionsForm::CopyClick() {
    TManagedParams params;
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, EinvParams(params).GetAsJson());
}

void TEditZatcaOptionsForm::PasteClick() {
    TManagedParams params(prmUtils::GetClipboardText(osDesktop::CF_UNICODETEXT));
    if (params.Count() > 0) ReadData(params, false);
}

std::string TEditZatcaOptionsForm::GatewayRefusal() const {
    return stcEInvoicePortal::GatewayRefusal(GatewayEdit.Text());
}

bool TEditZatcaOptionsForm::CloseQuery() {
    // OK with a portal address that cannot be taken: said, and the form stays with its edits.
    if (ModalResult() == mrOk)
        if (const std::string refusal = GatewayRefusal(); !refusal.empty()) {
            prmEngines::MsgError(refusal);
            return false;
        }
    return TstcForm::CloseQuery();
}

void TEditZatcaOptionsForm::saGenerateCABtnClick() {
    if (const std::string refusal = GatewayRefusal(); !refusal.empty()) {
        prmEngines::MsgError(refusal);
        return;
    }
    WriteData();
    TvqeSession* session = vqeSession();
    bool done = false;
    try {
        TManagedParams params(stcClasses::EInvoiceParamsText(FAgent.Params));
        const stcEInvoicePortal::TGatewayScope gateway(params);
        done = session != nullptr && session->ZatcaCreateCompliance(FAgent.UUID);
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Compliance certificate: ") + E.what());
    }
    if (done)
        prmEngines::MsgInformation(prmLangs::_("stocks->msgZatcaComplianceCreated"));
    else
        prmEngines::MsgError(prmLangs::_("stocks->msgOperationError"));
}

void TEditZatcaOptionsForm::ClearanceInvoicesBtnClick() {
    // The agent reads the stored parameters, not the unsaved edits.
    std::unique_ptr<TstcEInvoice> agent = stcClasses::stcCreateEInvoice("ZatcaEInvoice", FAgent.UUID);
    if (auto* zatca = dynamic_cast<TZatcaEInvoice*>(agent.get())) (void)zatca->CreateComplianceInvoices();
}

void TEditZatcaOptionsForm::saGenerateCSIDSBtnClick() {
    TvqeSession* session = vqeSession();
    bool done = false;
    try {
        TManagedParams params(stcClasses::EInvoiceParamsText(FAgent.Params));
        const stcEInvoicePortal::TGatewayScope gateway(params);
        done = session != nullptr && session->ZatcaCreateProduction(FAgent.UUID, "");
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Production certificate: ") + E.what());
    }
    if (done)
        prmEngines::MsgInformation(prmLangs::_("stocks->msgDone"));
    else
        prmEngines::MsgError(prmLangs::_("stocks->msgError"));
}

// --- the information window ---------------------------------------------------------------------

TviewEInvoiceInfoForm::TviewEInvoiceInfoForm() {
    vqeDialogControls::Frame(*this, "viewEInvoiceInfoForm", stcEInvoiceForms::InfoCaption, 760, 560, false);
    agnDBForms::PlaceEdit(UIDEdit, this, "UIDEdit", "UID", 8, 8, 744, 100);
    agnDBForms::PlaceEdit(NumberEdit, this, "NumberEdit", "Number", 8, 38, 744, 100);
    agnDBForms::PlaceEdit(HashEdit, this, "HashEdit", "Hash", 8, 68, 744, 100);
    agnDBForms::PlaceEdit(CreateDateEdit, this, "CreateDateEdit", "CreateDate", 8, 98, 744, 100);
    agnDBForms::PlaceControl(XMLMemo, this, "XMLMemo", {8, 130, 752, 552});
    for (TprmEdit* edit : {&UIDEdit, &NumberEdit, &HashEdit, &CreateDateEdit})
        edit->SetReadOnly(true);
    XMLMemo.SetReadOnly(true);
    XMLMemo.SetWordWrap(false);
    XMLMemo.Font().SetName("Courier New");
    FHighlighter = std::make_unique<TzofXMLHighlighter>();
    FHighlighter->setDocument(XMLMemo.Memo()->document());
    SetClientSize(760, 560);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The XML reads left to right whatever the window's direction.
    XMLMemo.SetBiDiMode(bdLeftToRight);
    QPlainTextEdit* memo = XMLMemo.Memo();
    memo->setLayoutDirection(Qt::LeftToRight);
    QTextOption option = memo->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    memo->document()->setDefaultTextOption(option);
}

TviewEInvoiceInfoForm::~TviewEInvoiceInfoForm() {
    BeforeDestruction();
    if (FHighlighter) FHighlighter->setDocument(nullptr);
    agnDBForms::Detach({&UIDEdit, &NumberEdit, &HashEdit, &CreateDateEdit, &XMLMemo});
}

void TviewEInvoiceInfoForm::Load(TManagedParams& vInfo) {
    UIDEdit.SetText(vInfo.Find("EinvUUID").AsString());
    NumberEdit.SetText(vInfo.Find("EinvNumber").AsString());
    HashEdit.SetText(vInfo.Find("EinvHash").AsString());
    CreateDateEdit.SetText(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", vInfo.Find("EinvCreateDate").AsDateTime()));
    XMLMemo.SetText(kvXMLNodes::FormatXML(vInfo.Find("EinvInvoice").AsString()));
}

// --- the unit's routines ------------------------------------------------------------------------

namespace stcEInvoiceForms {

bool DoEditZatcOptions(const std::string& vUUID) {
    TkvcSQLTransaction* transaction = ZofTransaction();
    if (transaction == nullptr || vUUID.empty()) return false;
    TManagedParams row = prmDB::LookupRowEx(*transaction, TSQLName("EinvAgents"), TSQLName("EnvgUUID"), vUUID);
    if (row.Find("EnvgUUID").AsString() != vUUID) return false;
    TEinvAgentsRec agent = TEinvAgentsRec::Create(row);
    auto* form = TprmForm::CreateModal<TEditZatcaOptionsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(agent);
    if (form->ShowModal() != mrOk) return false;
    form->WriteData();
    return true;
}

TManagedParams LookupEInvoice(Int64 vEinvID) {
    TkvcSQLTransaction* transaction = ZofTransaction();
    if (transaction == nullptr || vEinvID == 0) return {};
    return prmDB::LookupRowEx(*transaction, TSQLName("EInvoices"), TSQLName("EinvID"), vEinvID);
}

TManagedParams LookupEInvoice(Int64 vBilID, Integer vMunID) {
    TkvcSQLTransaction* transaction = ZofTransaction();
    if (transaction == nullptr || vBilID == 0 || vMunID == 0) return {};
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"EinvID\" from \"EInvoices\" where \"EinvRefID\" = ?RefID and \"EinvRefMuniment\" = ?RefMun "
        "order by \"EinvID\" limit 1");
    kvFields::WriteAsInt64(command->Param("RefID"), vBilID);
    kvFields::WriteAsInteger(command->Param("RefMun"), vMunID);
    if (!command->Execute(true) || command->Done()) return {};
    const Int64 id = kvFields::ReadAsInt64(command->Fields()->Items(0));
    command.reset();
    return LookupEInvoice(id);
}

void DoviewEInvoiceInfo(const TManagedParams& vInfo) {
    TManagedParams info = vInfo;
    if (info.Find("EinvID").AsInt64() == 0) return;
    // After the event that asked for it, also on the main thread.
    pmpClasses::ForceQueue([info]() mutable {
        auto* form = TprmForm::CreateModal<TviewEInvoiceInfoForm>();
        form->UpdateParams(prmClasses::MakeParams());
        form->LoadDefaults(false);
        form->Load(info);
        (void)form->ShowModal();
    });
}

void DoviewEInvoiceInfo(Int64 vEinvID) {
    if (vEinvID != 0) DoviewEInvoiceInfo(LookupEInvoice(vEinvID));
}

void DoviewEInvoiceInfo(Int64 vBilID, Integer vMunID) {
    if (vBilID != 0 && vMunID != 0) DoviewEInvoiceInfo(LookupEInvoice(vBilID, vMunID));
}

} // namespace stcEInvoiceForms
