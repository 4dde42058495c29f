#include "modules/stock/forms/EditBilSerials.h"

#include "modules/stock/forms/EditSerialCoding.h"
#include "modules/stock/forms/ReadBilSerials.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/grids/stcGridsBaseMath.h"
#include "modules/stock/grids/stcGridsSerials.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <algorithm>
#include <initializer_list>
#include <string>

using prmLangs::_;

namespace {

constexpr Integer cEbsWidth = 760;
constexpr Integer cEbsHeight = 440;
constexpr Integer cEbsSerialsWidth = 200;
constexpr Word cEbsVkF3 = 0x72;

std::string ebsCellText(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? cell->GetAsString() : std::string();
}

Integer ebsCellData(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0;
}

void ebsSetCell(TprmCustomColumn* vColumn, Integer vRow, Integer vID, const std::string& vText) {
    TprmGridCell* cell = vColumn->GetForceCells(vRow);
    cell->SetAsString(vText);
    cell->SetAsData64(vID);
}

} // namespace

namespace EditBilSerials {

TEditBilSerialsPrompts& Prompts() {
    static TEditBilSerialsPrompts prompts{&EditSerialCoding::ShowCoding, &ReadBilSerials::DoLookupBilSerial};
    return prompts;
}

bool DoEditBilSerials(TstcBaseGrid& vGrid, bool vAllowInsert) {
    auto* form = TprmForm::CreateModal<TEditBilSerialsForm>();
    form->InitInfo(&vGrid, vAllowInsert);
    const bool ok = form->ShowModal() == mrOk;
    // The serials column shows the current line's serials again.
    if (auto* column = dynamic_cast<TstcMatSerialsColumn*>(vGrid.SerialsCol)) {
        column->SetMatData(nullptr);
        column->SetMatData(vGrid.CurrMatData());
    }
    return ok;
}

void InstallEditBilSerialsDialog() {
    TstcBaseGrid::EditBilSerialsDialog() = [](TstcBaseGrid& Grid, bool AllowInsert) {
        return DoEditBilSerials(Grid, AllowInsert);
    };
}

} // namespace EditBilSerials

void TEditBilSerialsGrid::DblClick() {
    TprmGrid::DblClick();
    if (OnDblClick) OnDblClick();
}

TEditBilSerialsForm::TEditBilSerialsForm() {
    vqeDialogControls::Frame(*this, "EditBilSerialsForm", _(std::string(EditBilSerials::Caption)), cEbsWidth,
                             cEbsHeight, true);
    SetKeyPreview(true);
    SerialsEdit.SetName("SerialsEdit");
    SerialsEdit.SetParent(this);
    SerialsEdit.SetLabelStyle(elsNone);
    SerialsEdit.SetAlignment(eaCenter);
    SerialsEdit.SetBounds(8, 8, cEbsWidth - 16, 34);
    SerialsEdit.Font().SetName("Courier New");
    SerialsEdit.Font().SetSize(14);
    TFontStyles bold;
    bold.Include(fsBold);
    SerialsEdit.Font().SetStyle(bold);

    const Integer top = 8 + 34 + 8;
    const Integer height = cEbsHeight - top - 8;
    FMaterialsGrid = rtl::New<TEditBilSerialsGrid>();
    TEditBilSerialsGrid& materials = *FMaterialsGrid;
    materials.SetName("MaterialsGrid");
    materials.SetParent(this);
    materials.SetBounds(8, top, cEbsWidth - cEbsSerialsWidth - 24, height);
    materials.SetReadOnly(true);
    materials.SetRowSelect(true);
    materials.SetCaption(_("المواد"));
    materials.SetShowCaption(true);
    MatCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&materials, "MatCol", _("الاسم"), 180, "");
    CategoryCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&materials, "CategoryCol", _("الصنف"), 90, "");
    VarietyCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&materials, "VarietyCol", _("النوع"), 90, "");
    QntCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&materials, "QntCol", _("الكمية"), 70, "");
    SerCountCol = TprmCustomColumn::AutoCreate<TprmDrawColumn>(&materials, "SerCountCol", _("عدد السيريال"), 80, "");
    SerCountCol->OnGetCellText = [this](TObject*, Integer Row, Integer, std::string& Text) {
        const TMatData* data = MatDataAt(Row);
        const auto count = data != nullptr ? data->Serials().Count() : 0;
        Text = count != 0 ? std::to_string(count) : std::string();
    };
    materials.OnGetRowColor = [this](TprmCustomGrid*, Integer Row, TColor& Color) {
        if (Row < 0 || Row >= MatCount()) return;
        Color = prmGraphics::LightenColor(MatValid(Row) ? TColor(0x8000) : TColor(128), 240);
    };
    materials.OnDblClick = [this] { MatSerialClick(); };
    materials.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer NewRow) {
        if (FSelecting || NewRow < 0 || NewRow >= MatCount()) return;
        SetMatIndex(NewRow);
        LoadSerials({});
    };

    FSerialsGrid = rtl::New<TprmGrid>();
    TprmGrid& serials = *FSerialsGrid;
    serials.SetName("SerialsGrid");
    serials.SetParent(this);
    serials.SetBounds(cEbsWidth - cEbsSerialsWidth - 8, top, cEbsSerialsWidth, height);
    serials.SetReadOnly(true);
    serials.SetRowSelect(true);
    serials.SetCanForceDeleteRow(true);
    serials.SetShowCaption(true);
    SerialsCol = TprmCustomColumn::AutoCreate<TprmDrawColumn>(&serials, "SerialsCol", _("الارقام التسلسلية"), 160, "");
    SerialsCol->OnGetCellText = [this](TObject*, Integer Row, Integer, std::string& Text) {
        Text.clear();
        if (FMatData != nullptr && Row >= 0 && Row < static_cast<Integer>(FMatData->Serials().Count()))
            Text = FMatData->Serials().Items(Row)->Serial;
    };
    serials.OnDeleteRow = [this](TprmCustomGrid*, Integer Row) { DeleteSerial(Row); };
    serials.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) { Modified(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SerialsEdit.SetBiDiMode(bdLeftToRight);
}

TEditBilSerialsForm::~TEditBilSerialsForm() {
    BeforeDestruction();
    if (FMaterialsGrid != nullptr) FMaterialsGrid->OnDblClick = nullptr;
    for (TprmGrid* grid : {static_cast<TprmGrid*>(FMaterialsGrid.get()), FSerialsGrid.get()}) {
        if (grid == nullptr) continue;
        grid->OnGetRowColor = nullptr;
        grid->OnRowChanged = nullptr;
        grid->OnDeleteRow = nullptr;
        grid->OnCellChanged = nullptr;
        grid->SetParent(nullptr);
    }
    SerialsEdit.SetParent(nullptr);
    FMaterialsGrid.reset();
    FSerialsGrid.reset();
}

void TEditBilSerialsForm::DoBuildLinks() {
    TstcForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink("ترميز", [this](TToolLink*) { CodingClick(); });
    (void)RegisterToolLink("بحث  F3", [this](TToolLink*) { FindSerial(); });
    (void)RegisterToolLink("استيراد من ملف", [this](TToolLink*) { ImportClick(); });
    (void)RegisterToolLink("سيريال الماده", [this](TToolLink*) { MatSerialClick(); });
}

void TEditBilSerialsForm::InitInfo(TstcBaseGrid* vGrid, bool vAllowInsert) {
    FGrid = vGrid;
    FAllowInsert = vAllowInsert;
    BuildLinks();
    Reload({});
}

TMatData* TEditBilSerialsForm::MatDataAt(Integer vIndex) const {
    return vIndex >= 0 && vIndex < MatCount() ? FLines[static_cast<size_t>(vIndex)].Data : nullptr;
}

bool TEditBilSerialsForm::MatValid(Integer vIndex) const {
    const TMatData* data = MatDataAt(vIndex);
    return data != nullptr && FLines[static_cast<size_t>(vIndex)].Qnt == static_cast<Integer>(data->Serials().Count());
}

void TEditBilSerialsForm::Reload(const std::string& vSerial) {
    TprmGrid& materials = *FMaterialsGrid;
    {
        const prmGrids::TUpdateScope updateMaterials(materials);
        const prmGrids::TUpdateScope updateSerials(*FSerialsGrid);
        FSelecting = true;
        materials.Clear();
        FLines.clear();
        FMatIndex = -1;
        FMatData = nullptr;
        FMatQnt = 0;
        if (FGrid != nullptr) {
            for (Integer row = 0; row < FGrid->RowCount(); ++row) {
                TMatData* data = FGrid->RowMatData(row);
                if (data == nullptr || !data->IsSerial()) continue;
                FGrid->SetActiveRow(row);
                TLine line;
                line.Data = data;
                line.Qnt = stcGrids::SerialUnits(FGrid->ActiveQnt());
                line.Category = ebsCellData(FGrid->CategoryCol, row);
                line.Variety = ebsCellData(FGrid->VarietyCol, row);
                const Integer at = MatCount();
                materials.Columns()->GetForceRows(at)->SetTag(data->ID());
                materials.SetActiveRow(at);
                materials.Columns()->SetActiveData(data);
                ebsSetCell(MatCol, at, data->ID(), prmStrings::MergeCode(data->Code(), data->Name()));
                ebsSetCell(CategoryCol, at, line.Category, ebsCellText(FGrid->CategoryCol, row));
                ebsSetCell(VarietyCol, at, line.Variety, ebsCellText(FGrid->VarietyCol, row));
                QntCol->GetForceCells(at)->SetAsCurrency(Currency(line.Qnt));
                FLines.push_back(line);
            }
        }
        FSelecting = false;
    }
    Integer index = -1;
    if (!vSerial.empty())
        for (Integer i = 0; i < MatCount(); ++i)
            if (FLines[static_cast<size_t>(i)].Data->Serials().Find(vSerial) != nullptr) index = i;
    for (Integer i = 0; index < 0 && i < MatCount(); ++i)
        if (!MatValid(i)) index = i;
    if (index < 0) index = 0;
    SetMatIndex(index);
    LoadSerials(vSerial);
}

void TEditBilSerialsForm::SetMatIndex(Integer vIndex) {
    FMatIndex = vIndex;
    FMatData = MatDataAt(vIndex);
    FMatQnt = FMatData != nullptr ? FLines[static_cast<size_t>(vIndex)].Qnt : 0;
    if (FMatData != nullptr && FMaterialsGrid->CurRow() != vIndex) {
        FSelecting = true;
        FMaterialsGrid->SetCurRow(vIndex);
        FSelecting = false;
    }
}

void TEditBilSerialsForm::LoadSerials(const std::string& vSerial) {
    TprmGrid& serials = *FSerialsGrid;
    {
        const prmGrids::TUpdateScope update(serials);
        serials.Clear();
        if (FMatData != nullptr) {
            const Integer rows = std::max(FMatQnt, static_cast<Integer>(FMatData->Serials().Count()));
            for (Integer row = 0; row < rows; ++row)
                (void)serials.Columns()->GetForceRows(row);
            serials.SetCaption(prmStrings::MergeCode(FMatData->Code(), FMatData->Name()));
            const Integer at = vSerial.empty() ? -1 : FMatData->Serials().IndexOfSerial(vSerial);
            if (at >= 0) serials.SetCurRow(at);
        }
    }
    serials.Invalidate();
    FMaterialsGrid->Invalidate();
}

Integer TEditBilSerialsForm::LookupMatIndex(const std::string& vSerial) const {
    for (Integer i = 0; i < MatCount(); ++i)
        if (FLines[static_cast<size_t>(i)].Data->Serials().Find(vSerial) != nullptr) return i;
    return -1;
}

Integer TEditBilSerialsForm::LookupMatIndex(Integer vMaterial, Integer vCategory, Integer vVariety) const {
    for (Integer i = 0; i < MatCount(); ++i) {
        const TLine& line = FLines[static_cast<size_t>(i)];
        if (line.Data->ID() == vMaterial && line.Category == vCategory && line.Variety == vVariety) return i;
    }
    return -1;
}

bool TEditBilSerialsForm::ShowSerial(const std::string& vSerial) {
    const Integer index = LookupMatIndex(vSerial);
    if (index < 0) return false;
    SetMatIndex(index);
    LoadSerials(vSerial);
    return true;
}

bool TEditBilSerialsForm::CheckSerial() {
    TstcBaseBillMuniment* kind = FGrid != nullptr ? FGrid->GetMunItem() : nullptr;
    return kind != nullptr && kind->IsReadSerials();
}

void TEditBilSerialsForm::Modified() {
    if (FGrid != nullptr) FGrid->SetModified(true);
}

std::string TEditBilSerialsForm::AddSerial(TMatData& vData, Integer vQnt, const std::string& vSerial) {
    // Without insertion a line takes no more serials than its whole units.
    if (!FAllowInsert && static_cast<Integer>(vData.Serials().Count()) >= vQnt) return {};
    (void)TMatSerialNumber::Create(vData, vSerial);
    Modified();
    return vSerial;
}

std::string TEditBilSerialsForm::ProcessSerial(const std::string& vSerial) {
    if (vSerial.empty() || ShowSerial(vSerial)) return {};
    if (!CheckSerial()) {
        if (FMatData == nullptr) return {};
        return AddSerial(*FMatData, FMatQnt, vSerial);
    }
    TMatSerialInfo info;
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr || !info.Lookup(*agent, vSerial)) {
        const auto& lookup = EditBilSerials::Prompts().LookupSerial;
        info = lookup ? lookup(0, vSerial) : TMatSerialInfo();
    }
    if (info.Serial.empty() || ShowSerial(info.Serial)) return {};
    const Integer index = LookupMatIndex(info.ElmID, info.CatID, info.VarID);
    if (index >= 0) {
        SetMatIndex(index);
        return AddSerial(*FMatData, FMatQnt, info.Serial);
    }
    if (!FAllowInsert || FGrid == nullptr) return {};
    FGrid->LoadSerials(info);
    Reload(info.Serial);
    Modified();
    return info.Serial;
}

std::string TEditBilSerialsForm::ProcessSerial(const std::string& vSerial, bool vReload) {
    const std::string added = ProcessSerial(vSerial);
    if (vReload && !added.empty()) LoadSerials(added);
    return added;
}

void TEditBilSerialsForm::ProcessEditSerial() {
    const std::string serial = rtl::Trim(SerialsEdit.Text());
    SerialsEdit.SetText("");
    (void)ProcessSerial(serial, true);
}

void TEditBilSerialsForm::FindSerial() {
    std::string serial;
    if (!prmEngines::MsgInput(serial, _("ادخل السيريال"))) return;
    if (!ShowSerial(serial)) (void)prmEngines::MsgError(_(std::string(EditBilSerials::MsgNotFound)));
}

void TEditBilSerialsForm::MatSerialClick() {
    const TMatData* data = FMatData;
    if (data == nullptr || data->ID() == 0) return;
    const auto& lookup = EditBilSerials::Prompts().LookupSerial;
    if (!lookup) return;
    const TMatSerialInfo info = lookup(data->ID(), {});
    if (!info.Serial.empty()) (void)ProcessSerial(info.Serial, true);
}

void TEditBilSerialsForm::CodingClick() {
    const auto& coding = EditBilSerials::Prompts().Coding;
    std::string serial;
    Integer count = 0;
    if (!coding || !coding(serial, count)) return;
    std::string last;
    {
        const prmGrids::TUpdateScope update(*FSerialsGrid);
        last = ProcessSerial(serial, false);
        // The next serials by the number at their end, until one is refused.
        for (Integer i = 1; i < count && !last.empty(); ++i) {
            std::string next = last;
            prmStrings::IncStrNum(next, 1);
            last = ProcessSerial(next, false);
        }
    }
    LoadSerials(last);
}

void TEditBilSerialsForm::ImportFile(const std::string& vFile) {
    TStringList lines;
    lines.LoadFromFile(vFile);
    {
        const prmGrids::TUpdateScope update(*FSerialsGrid);
        for (int32_t i = 0; i < lines.Count(); ++i) {
            const std::string line = lines.Strings(i);
            if (!line.empty()) (void)ProcessSerial(line, false);
        }
    }
    LoadSerials({});
}

void TEditBilSerialsForm::ImportClick() {
    TOpenDialog dialog;
    dialog.SetFilter(_("All Files") + "|*.*");
    if (dialog.Execute()) ImportFile(dialog.FileName());
}

void TEditBilSerialsForm::DeleteSerial(Integer vRow) {
    if (FMatData == nullptr || vRow < 0 || vRow >= static_cast<Integer>(FMatData->Serials().Count())) return;
    FMatData->Serials().Delete(vRow);
    Modified();
    FSerialsGrid->Invalidate();
    FMaterialsGrid->Invalidate();
}

bool TEditBilSerialsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (Key == cEbsVkF3) {
        FindSerial();
        return true;
    }
    if (Key == tkKeys::VkReturn && SerialsEdit.Focused()) {
        ProcessEditSerial();
        return true;
    }
    return TstcForm::PreviewKeyDown(Key, Shift);
}
