// The production reports (part of the unit stcReports).

#include "modules/stock/reports/stcReportsProduction.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "modules/stock/agent/stcClassesBills.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const TpmrReportTable stcrpdProdBilPrintTable("TrepProdBilPrint", &TpmrCustomReport::Table);
const TpmrReportTable stcrpdProdModelQntTable("TrepProdModelQnt", &TpmrCustomReport::Table);

constexpr Integer stcrpdInProdID = 20010;
constexpr Integer stcrpdOutProdID = 20011;
// Material ids above this one are not kept in the planned quantities.
constexpr Integer stcrpdMaxArrayID = 1 << 20;

constexpr Integer stcrpdProdMaterialsID = 10006;
// The kind of production bills.
constexpr Byte stcrpdProdKind = 15;

} // namespace

// The base has to register its sections first, since the new one is placed inside its
// "HeaderDetail". The produced lines are read from the same statement as the bill's other lines,
// so this section goes on where DetailFetch stopped.
void TrepProdBilPrint::DoInitSections(TkvrSections* ASections) {
    TrepBilPrint::DoInitSections(ASections);
    TkvrSection* header = ASections != nullptr ? ASections->Find("HeaderDetail") : nullptr;
    if (header == nullptr) return;
    FProdSection = static_cast<TpmrSection*>(header->Sections()->RegisterSection(
        "ProdMaterials", prmLangs::_("المواد المصنعه"), sciDetails, stcrpdProdMaterialsID,
        [this](TkvrFetch& vFetch) { ProdFetch(vFetch); }, slwAuto));
}

void TrepProdBilPrint::DoGatherSQL(TvqaGather& vGather) {
    TrepBilPrint::DoGatherSQL(vGather);
    // The list starts with -1 so that it is never empty. With no connected session, or no kind of
    // production bills, it stays {-1}, and the filter does not widen to bills of other kinds.
    // Kinds 3 and 8 give {-1, 3, 8}.
    std::vector<Int64> kinds{-1};
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        for (const Integer kind : session->Muniments().EnumKinds({stcrpdProdKind}))
            kinds.push_back(kind);
    vGather.FilterCustom(TSQLText("\"BtmMuniment\" = any(") + vGather.BindIntArray(kinds) + ")");
}

// Takes the bill's lines with a quantity of zero or less and leaves the positive ones to
// ProdFetch. This needs the statement to deliver a bill's positive lines last: quantities -4, -2,
// 10 give two lines here and one there, while a negative line after the 10 would be reached by
// neither section.
void TrepProdBilPrint::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    // The first produced line, or the next bill's first line, stays for the sections after.
    if (command->Done() || Int64Of("BilID") != FID || MoneyOf("BtmQnt") > Currency()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.Accepted()) LoadDetails(Fetch);
}

void TrepProdBilPrint::ProdFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The first fetch stays on the row DetailFetch stopped at; advancing here would drop the first
    // produced line.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done() || Int64Of("BilID") != FID || MoneyOf("BtmQnt") <= Currency()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Produced lines go through the same LoadDetails as the others, so the bill's totals and the
    // run's lists cover both sections.
    if (Fetch.Accepted()) LoadDetails(Fetch);
}

// ---- TrepProdModelQnt ----------------------------------------------------------------------------

void TrepProdModelQnt::DoGatherReportParams() {
    TrepMatBalances::DoGatherReportParams();
    SetParam("InadequateMaterials", prmInadequateMaterials, false);
}

void TrepProdModelQnt::DoInitSections(TkvrSections* ASections) {
    TrepMatBalances::DoInitSections(ASections);
    if (ASections == nullptr) return;
    FInProdSection = static_cast<TpmrSection*>(ASections->RegisterSection(
        "InProdSection", prmLangs::_("المواد الاوليه"), sciDetails, stcrpdInProdID,
        [this](TkvrFetch& vFetch) { InProdFetch(vFetch); }, slwAuto));
    FOutProdSection = static_cast<TpmrSection*>(ASections->RegisterSection(
        "OutProdSection", prmLangs::_("المواد المصنعه"), sciDetails, stcrpdOutProdID,
        [this](TkvrFetch& vFetch) { OutProdFetch(vFetch); }, slwAuto));
}

void TrepProdModelQnt::Start() {
    TrepMatBalances::Start();
    // Material ids index the list directly, hence one entry more than the highest id: 300 gives
    // 301 entries. The base's start runs before this, and the assign below clears the quantities
    // of an earlier run, which FillProdQnt would otherwise add to.
    const Integer highest = std::clamp(GetMatBuffers()->MaxID(), 0, stcrpdMaxArrayID);
    FProdQnt.assign(static_cast<size_t>(highest) + 1, Currency());
    FillProdQnt(FProdQnt);
}

// Each production model has a parameter named by its GuidID that holds how many times it is to be
// made, and every line's quantity is multiplied by it. A count of 3 on a model with -2 of material
// 5 and 1 of material 9 adds -6 and 3. Models that share a material add into one entry, so what
// one produces offsets what another uses.
void TrepProdModelQnt::FillProdQnt(std::vector<Currency>& vProdQnt) {
    TkvcSQLTransaction* transaction = Transaction();
    const IMiscParams* params = Params();
    if (transaction == nullptr || params == nullptr) return;
    const std::unique_ptr<TvqeModelItems> models = vqeModels().CreateItems(*transaction, "ProdBill");
    if (models == nullptr) return;
    for (const std::unique_ptr<TvqeModel>& model : *models) {
        const IParamItem* count = params->ItemOfName(model->GuidID());
        // A missing or empty parameter counts as zero, and the model is then left out.
        const Currency times = count != nullptr && !count->GetIsEmpty() ? count->GetAsCurrency() : Currency();
        if (times == Currency()) continue;
        for (Integer i = 0; i < model->Count(); ++i) {
            const auto* line = dynamic_cast<const TBilItemModel*>(model->Items(i));
            if (line == nullptr) continue;
            const Integer id = line->Element();
            // The id is tested before it becomes an index; ids above the list's end but within the
            // cap make the list grow.
            if (id < 0 || id > stcrpdMaxArrayID) continue;
            if (static_cast<size_t>(id) >= vProdQnt.size()) vProdQnt.resize(static_cast<size_t>(id) + 1);
            vProdQnt[static_cast<size_t>(id)] += times * line->Qnt();
        }
    }
}

Currency TrepProdModelQnt::ProdQnt(Integer vID) const {
    if (vID < 0 || static_cast<size_t>(vID) >= FProdQnt.size()) return {};
    return FProdQnt[static_cast<size_t>(vID)];
}

// A negative net is a need and is returned as a positive figure. If one model makes 4 of a
// material and another uses 10, the net is -6: InProdQnt gives 6 and OutProdQnt gives 0, so a
// material appears in one of the two lists at most.
Currency TrepProdModelQnt::InProdQnt() const {
    const Currency net = ProdQnt(SubPos);
    return net < Currency() ? -net : Currency();
}

Currency TrepProdModelQnt::OutProdQnt() const {
    const Currency net = ProdQnt(SubPos);
    return net > Currency() ? net : Currency();
}

// The part of the need that the balance does not cover, never below zero: a need of 6 with a
// balance of 4 gives 2, with a balance of 9 gives 0. The need is found by SubPos and the balance
// by the current material, so both must name the same material, which StepProd sees to. Without a
// current material the whole need is short.
Currency TrepProdModelQnt::ShortQnt() {
    const TMatBuffer* material = GetMatBuffers()->Current();
    const Currency balance = material != nullptr ? material->Balance.GetValue() : Currency();
    return std::max(Currency(), InProdQnt() - balance);
}

// Walks the planned quantities with SubPos as the material id and returns true only for a row to
// show. Both lists run over the same entries, and a material with nothing in the asked direction
// is skipped.
bool TrepProdModelQnt::StepProd(TkvrFetch& Fetch, bool vIn) {
    if (!Fetch.Step(SubPos, static_cast<Integer>(FProdQnt.size()))) return false;
    if (!Fetch.Accepted()) return false;
    const Currency qnt = vIn ? InProdQnt() : OutProdQnt();
    if (qnt == Currency()) {
        Fetch.AcceptMode = acmSkip;
        return false;
    }
    // Makes the row's material current, which the balance test in InProdFetch and the cell
    // "ShortQnt" depend on.
    SetMaterial(SubPos);
    return true;
}

void TrepProdModelQnt::InProdFetch(TkvrFetch& Fetch) {
    // A refused row already carries its accept mode, and its material was not made current, so the
    // balance must not be tested for it.
    if (!StepProd(Fetch, true)) return;
    // With InadequateMaterials: only a need the balance does not cover.
    const TMatBuffer* material = GetMatBuffers()->Current();
    if (prmInadequateMaterials && material != nullptr && material->Balance.GetValue() > InProdQnt())
        Fetch.AcceptMode = acmSkip;
}

void TrepProdModelQnt::OutProdFetch(TkvrFetch& Fetch) {
    (void)StepProd(Fetch, false);
}

// The added cells read SubPos as a material id, so their figures are meant for the two production
// sections, where StepProd sets it that way.
void TrepProdModelQnt::DoInitLayouts(TpmrGroups* AGroups) {
    TrepMatBalances::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    AGroups->CreateLayout(
        "Materials", money, "InProdQnt", [this](TkvrCell* vCell) { vCell->SetAsCurrency(InProdQnt()); }, 0, 0,
        nullptr, {}, {}, "", "InProdQnt");
    AGroups->CreateLayout(
        "Materials", money, "ShortQnt", [this](TkvrCell* vCell) { vCell->SetAsCurrency(ShortQnt()); }, 0, 0,
        nullptr, {}, {}, "", "ShortQnt");
    AGroups->CreateLayout(
        "Materials", money, "OutProdQnt", [this](TkvrCell* vCell) { vCell->SetAsCurrency(OutProdQnt()); }, 0, 0,
        nullptr, {}, {}, "", "OutProdQnt");
}
