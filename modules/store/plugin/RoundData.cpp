#include "modules/store/plugin/RoundData.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/admin/vqdbaNames.h"
#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "base/db/kvcConnections.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

using prmLangs::_;

namespace {

constexpr Integer cRndWidth = vqaPlace::ColumnWidth + 2 * vqaPlace::FirstLeft;
constexpr Integer cRndRows = 7;

// The look-ups remembered per user, under these option names.
std::vector<std::pair<const char*, TprmLookupEdit*>> RndRemembered(TRoundDataForm& vForm) {
    return {{"RoundData.AccProfitLoss", &vForm.AccProfitLossEdit},
            {"RoundData.OrdBuyRequestMun", &vForm.OrdBuyRequestMunEdit},
            {"RoundData.OrdSaleRequestMun", &vForm.OrdSaleRequestMunEdit}};
}

} // namespace

TRoundDataForm::TRoundDataForm() {
    vqeDialogControls::Frame(*this, "RoundDataForm", _("تدوير البيانات"), cRndWidth,
                             vqaPlace::FirstTop + vqaPlace::RowHeight * (cRndRows + 1) + 8, true);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 0);
    vqaPlace::Labelled(AccProfitLossEdit, this, "AccProfitLossEdit", nullptr, "حساب الارباح و الخسائر", 0, 1);
    vqaPlace::Labelled(OrdBuyRequestMunEdit, this, "OrdBuyRequestMunEdit", nullptr, "مستند طلبيات الشراء", 0, 2);
    vqaPlace::Labelled(OrdSaleRequestMunEdit, this, "OrdSaleRequestMunEdit", nullptr, "مستند طلبيات البيع", 0, 3);
    vqaPlace::Labelled(SortCategoryChk, this, "SortCategoryChk", nullptr, "فرز الاصناف", 0, 4);
    vqaPlace::Labelled(SortVarietyChk, this, "SortVarietyChk", nullptr, "فرز الانواع", 0, 5);
    vqaPlace::Labelled(SortBatchChk, this, "SortBatchChk", nullptr, "فرز الوجبات", 0, 6);
    for (TprmCustomEdit* lookup :
         {static_cast<TprmCustomEdit*>(&AccProfitLossEdit), static_cast<TprmCustomEdit*>(&OrdBuyRequestMunEdit),
          static_cast<TprmCustomEdit*>(&OrdSaleRequestMunEdit)})
        lookup->SetLabelWidth(130);
    OrdBuyRequestMunEdit.MunGuids = "ordBuyRequest";
    OrdSaleRequestMunEdit.MunGuids = "ordSaleRequest";
    const Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight * cRndRows;
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {8, top, 104, top + 28});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {110, top, 206, top + 28});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TRoundDataForm::~TRoundDataForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &AccProfitLossEdit, &OrdBuyRequestMunEdit, &OrdSaleRequestMunEdit, &SortCategoryChk,
                      &SortVarietyChk, &SortBatchChk, &OKBtn, &CancelBtn});
}

void TRoundDataForm::DoStartUp() {
    TstfForm::DoStartUp();
    if (TvqeSession* session = GetSession())
        for (const auto& [name, edit] : RndRemembered(*this))
            edit->SetData(session->UserOptions().GetAsInteger(name));
}

void TRoundDataForm::DoInitCloseValidators(Integer vCloseMode) {
    TstfForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(AccProfitLossEdit.Data() == 0, _("accounts->msgEmptyAccount") + "{$t-}", vkError,
                             &AccProfitLossEdit);
}

void TRoundDataForm::DoClose(TCloseAction& Action) {
    if (!FClosed) {
        FClosed = true;
        if (TvqeSession* session = GetSession(); session != nullptr && session->Connected())
            for (const auto& [name, edit] : RndRemembered(*this))
                session->UserOptions().SetAsInteger(name, static_cast<Integer>(edit->Data()));
        if (ModalResult() == mrOk) (void)RoundDB();
    }
    TstfForm::DoClose(Action);
}

std::string TRoundDataForm::RoundDB() {
    TvqeSession* session = GetSession();
    if (session == nullptr || session->DB() == nullptr) return {};
    const std::string target = RoundData::TargetName(*session, NameEdit.Text());
    if (target.empty()) return {};
    // The name becomes a database's: only a plain identifier reaches the scriptor.
    if (!vqdbaNames::IsValidDBName(target)) {
        (void)prmEngines::MsgError("default->msgInvalidName");
        return {};
    }
    prmEngines::ShowStatus(rtl::Format("%s >>>> [ %s ]{$t-}", {_("default->msgRoundDB"), target}));
    const rtl::TScopeExit hide([]() noexcept { prmEngines::HideStatus(); });
    std::shared_ptr<IMiscParams> params = session->DBParams();
    params->AddValue("Template", TValue::From(target));
    params->AddValue("RoundData", TValue::From(true));
    params->AddValue("SortCategory", TValue::From(SortCategoryChk.Checked()));
    params->AddValue("SortVariety", TValue::From(SortVarietyChk.Checked()));
    params->AddValue("SortBatch", TValue::From(SortBatchChk.Checked()));
    params->AddValue("AccProfitLoss", TValue::From(AccProfitLossEdit.Data()));
    params->AddValue("OrdBuyRequestMun", TValue::From(OrdBuyRequestMunEdit.Data()));
    params->AddValue("OrdSaleRequestMun", TValue::From(OrdSaleRequestMunEdit.Data()));
    session->RoundDB(*params);
    params->AddValue("DBName", TValue::From(target));
    prmEngines::RecentItems()->Recent(params);
    session->Reload();
    return target;
}

namespace RoundData {

std::string TargetName(TvqeSession& vSession, const std::string& vTyped) {
    TkvcSQLConnection* connection = vSession.DB();
    if (connection == nullptr) return {};
    std::string name = rtl::Trim(vTyped);
    if (name.empty()) name = vSession.DatabaseName() + "_round";
    return connection->UniqueDBName(name);
}

void RegisterSeed(TSeedItems* vSeeds) {
    if (vSeeds == nullptr || vSeeds->Find(SeedName) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, SeedName, TprmFormSeed::FormClassOf<TRoundDataForm>());
    seed->SetCaption("تدوير البيانات");
    seed->SetParent("GeneralTools");
    seed->SetSecurityLevel(slUser);
    seed->SetIsModal(true);
}

} // namespace RoundData
