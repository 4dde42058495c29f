// The account tree (part of the unit vqaReports).
#include "modules/accounting/reports/vqaReportsTree.h"

#include "framework/engines/prmEnginesCaches.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <functional>

namespace {

TNullCurrency vqarTreeLimit(const TkvcSQLCommand& vCommand, const char* vName) {
    const TkvcField* field = vCommand.Field(vName);
    if (field == nullptr || kvFields::ReadIsNull(field)) return {};
    return TNullCurrency(kvFields::ReadAsCurrency(field));
}

Integer vqarTreeIcon(const char* vName) {
    TprmAppResources* resources = prmEngines::AppRes();
    return resources != nullptr ? resources->GetIconIndex(vName) : -1;
}

} // namespace

void TExAccBuffer::DoLoadInfo(const TkvcSQLCommand& vCommand) {
    TAccBuffer::DoLoadInfo(vCommand);
    MinBalance = vqarTreeLimit(vCommand, "AccMinBalance");
    MaxBalance = vqarTreeLimit(vCommand, "AccMaxBalance");
}

void TExAccBuffer::DoClear() {
    TAccBuffer::DoClear();
    MinBalance = TNullCurrency();
    MaxBalance = TNullCurrency();
}

std::unique_ptr<TAccBuffers> TrepAccTree::CreateAccBuffers() {
    return rtl::New<TExAccBuffers>(std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), Params()),
                                   Transaction());
}

void TrepAccTree::FixupParams() {
    if (IMiscParams* params = Params()) {
        const Integer account = prmClasses::ParamAsInteger(params->ItemOfName("Accounts"));
        if (account != 0) params->GetParam("Account")->SetAsInteger(account);
    }
    TrepAccBalances::FixupParams();
}

void TrepAccTree::DoGatherReportParams() {
    TrepAccBalances::DoGatherReportParams();
    prmShowBooks = true;
    prmShowEmpty = true;
    prmShowZero = true;
    prmShowDebit = true;
    prmShowCredit = true;
}

void TrepAccTree::InitCache() {
    TrepAccBalances::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciDepartments, cciEglGroups});
    InitCacheArrays(TvqaCacheItems{ccaAccounts});
}

TExAccBuffer* TrepAccTree::CurrentExAccount() const {
    return dynamic_cast<TExAccBuffer*>(CurrentAccount());
}

void TrepAccTree::DoInitLayouts(TpmrGroups* AGroups) {
    TrepAccBalances::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TObject* vImages,
                         std::function<void(TExAccBuffer&, TkvrCell*)> vValue) {
        AGroups->CreateLayout(
            "Accounts", vClass, vName,
            [this, value = std::move(vValue)](TkvrCell* vCell) {
                if (TExAccBuffer* account = CurrentExAccount())
                    value(*account, vCell);
                else
                    vCell->SetIsNull(true);
            },
            0, 0, vImages, {}, {}, "", "");
    };
    // The icon is the index of "Book" or "Element" in the application's
    // 16-pixel icons (the report painter's image list).
    add(LayoutClassOf<TpmrDataLayout>(), "AccTreeName", nullptr,
        [](TExAccBuffer& a, TkvrCell* vCell) {
            vCell->SetAsString(a.CodeName());
            vCell->SetAsData(a.ID);
            if (auto* cell = dynamic_cast<TpmrDataCell*>(vCell)) cell->SetImageIndex(vqarTreeIcon(a.IsBook ? "Book" : "Element"));
        });
    const auto named = [this](Integer vID, TkvrCell* vCell) {
        vCell->SetAsString(vID != 0 ? ElementsCacheItems(vID) : std::string());
        vCell->SetDataID(vID);
    };
    add(LayoutClassOf<TpmrTextLayout>(), "AccDealer", nullptr,
        [named](TExAccBuffer& a, TkvrCell* vCell) { named(a.AccDealer, vCell); });
    add(LayoutClassOf<TpmrTextLayout>(), "AccDepartment", nullptr,
        [named](TExAccBuffer& a, TkvrCell* vCell) { named(a.Department, vCell); });
    add(LayoutClassOf<TpmrTextLayout>(), "AccGroups", nullptr,
        [this](TExAccBuffer& a, TkvrCell* vCell) { vCell->SetAsString(GetEglNames(a.ID)); });
    add(LayoutClassOf<TpmrTextLayout>(), "DepGroups", nullptr, [this](TExAccBuffer& a, TkvrCell* vCell) {
        vCell->SetAsString(a.Department != 0 ? GetEglNames(a.Department) : std::string());
    });
    // Cells bind to the first layout of a name: the base's three account
    // cells take the tree's values, the limits empty when not set and the
    // final account by its bare name.
    const auto replace = [&](const char* vName, std::function<void(TExAccBuffer&, TkvrCell*)> vValue) {
        TkvrLayout* layout = AGroups->FindLayout(vName);
        if (layout == nullptr) return;
        layout->SetOnRequest([this, value = std::move(vValue)](TkvrCell* vCell) {
            if (TExAccBuffer* account = CurrentExAccount())
                value(*account, vCell);
            else
                vCell->SetIsNull(true);
        });
    };
    replace("AccFinal", [named](TExAccBuffer& a, TkvrCell* vCell) {
        named(a.AccFinal, vCell);
        vCell->SetAsData(a.AccFinal);
    });
    const auto limit = [](const TNullCurrency& vLimit, TkvrCell* vCell) {
        if (vLimit.IsNull)
            vCell->SetIsNull(true);
        else
            vCell->SetAsCurrency(vLimit.Data);
    };
    replace("AccMinBalance", [limit](TExAccBuffer& a, TkvrCell* vCell) { limit(a.MinBalance, vCell); });
    replace("AccMaxBalance", [limit](TExAccBuffer& a, TkvrCell* vCell) { limit(a.MaxBalance, vCell); });
}
