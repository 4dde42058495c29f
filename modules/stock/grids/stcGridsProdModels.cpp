// The production quantities and scale-group grids (stcGridsProdModels.h).

#include "modules/stock/grids/stcGridsProdModels.h"

#include "modules/stock/grids/stcGridsMatUnits.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <memory>
#include <string>

namespace {

// Fills three grids from lists kept elsewhere: production models with a quantity to type, and two
// tick lists of scales. The model grid builds its rows as soon as its columns exist and later
// hands each quantity to the report parameters under a name made from the model's id. The scale
// grids load their own list while declaring their table, so that step has to come before rows are
// filled. The last grid keeps scale ids in the row tags, ticks rows from the id array in the
// host's field and turns the ticks back into such an array for the host's parameter.
constexpr const char* gpmProdBill = "ProdBill";

// The session test comes before the old list is replaced, so a call without a session raises and
// leaves vScales as it was. The reference is good only until vScales is reset.
TScaleItems& gpmReloaded(std::unique_ptr<TScaleItems>& vScales, const std::string& vGrid) {
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw Exception("Cannot list the scales of \"" + vGrid + "\": no session is open");
    vScales = std::make_unique<TScaleItems>(*session);
    vScales->Reload();
    return *vScales;
}

} // namespace

// ============================================================================
// TstcProdModelQntGrid
// ============================================================================

TstcProdModelQntGrid::TstcProdModelQntGrid() {
    SetShowFooter(true);
    SetSkinStyle(sknNone);
    SetSolid(true);
    SetMoveVertical(true);
}

void TstcProdModelQntGrid::CreateColumns() {
    TstcGrid::CreateColumns();
    ModelCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "ModelCol", prmLangs::_("النموذج"), 120, "");
    ModelCol->SetReadOnly(true);
    QntCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "QntCol", prmLangs::_("الكميه"), 80, "");
    QntCol->SetReadOnly(false);
    // Comes last because LoadModels writes to both columns.
    LoadModels();
}

void TstcProdModelQntGrid::LoadModels() {
    const prmGrids::TUpdateScope update(*this);
    const std::unique_ptr<TvqeModelItems> models = vqeModels().CreateItems(gpmProdBill);
    if (models == nullptr) return;
    for (Integer i = 0; i < models->Count(); ++i) {
        const TvqeModel* model = models->Items(i);
        SetActiveRow(i);
        // The cell shows the name and carries the id as its data; GatherReportParams builds the
        // parameter name from that id.
        ModelCol->SetDataInfo(model->ID(), model->Name());
        QntCol->SetAsCurrency(Currency());
    }
}

// Model 7 with quantity 12.5 becomes parameter "ProdBill7" = 12.5. The walk moves the active row
// and does not put it back.
void TstcProdModelQntGrid::GatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    if (vParams == nullptr) return;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        vParams->GetParam(gpmProdBill + std::to_string(ModelCol->AsData64()))->SetAsCurrency(QntCol->AsCurrency());
    }
}

// ============================================================================
// TstcSclgGrid
// ============================================================================

TstcSclgGrid::~TstcSclgGrid() = default;

void TstcSclgGrid::DoInitDBInfo() {
    TvqeArrayDBGrid::DoInitDBInfo();
    gpmReloaded(FScales, Name());
    SetDataField("SclgItems");
}

void TstcSclgGrid::DoInitGridData() {
    TvqeArrayDBGrid::DoInitGridData();
    if (FScales == nullptr) return;
    for (Integer i = 0; i < FScales->Count(); ++i) {
        const TScaleItem& scale = FScales->Items(i);
        AddItem(scale.ID, scale.Code, scale.Name);
    }
}

// ============================================================================
// TxxxxstcSclgGrid
// ============================================================================

TxxxxstcSclgGrid::~TxxxxstcSclgGrid() = default;

void TxxxxstcSclgGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    gpmReloaded(FScales, Name());
    SetTableName("SclsGroups");
    using stcGridsMatUnits::TitledColumn;
    CheckedCol = TitledColumn<TprmDBSelectColumn>(*this, "SclsGroups", "SclgChecked", "تحديد", 80);
    CodeCol = TitledColumn<TprmDBStringColumn>(*this, "SclsGroups", "SclgItemCode", "الرمز", 120);
    NameCol = TitledColumn<TprmDBStringColumn>(*this, "SclsGroups", "SclgItemName", "الاسم", 280);
    CodeCol->SetReadOnly(true);
    NameCol->SetReadOnly(true);
    SetSolid(true);
}

// Reading with empty parameters finds no "_Field", so the tick list stays empty and the scales
// come back unticked. DoReadGrid ignores the id, here -1.
void TxxxxstcSclgGrid::ClearData() {
    TstcDBGrid::ClearData();
    ReadGrid(-1, prmClasses::MakeParams());
}

void TxxxxstcSclgGrid::DoReadGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& vParams) {
    TprmIntegerList ticked;
    IParamItem* item = vParams ? vParams->ItemOfName("_Field") : nullptr;
    // A missing item, an object of another type and a null field all mean that nothing is ticked;
    // none of them raises.
    if (auto* field = item != nullptr ? dynamic_cast<TkvcField*>(item->GetAsObject()) : nullptr;
        field != nullptr && !field->GetIsNull())
        ticked.Add(prmClasses::TextToIntArray(kvFields::ReadAsString(field)));
    if (FScales == nullptr) return;
    for (Integer i = 0; i < FScales->Count(); ++i) {
        const TScaleItem& scale = FScales->Items(i);
        SetActiveRow(i);
        CheckedCol->SetAsBoolean(ticked.Find(scale.ID));
        CodeCol->SetAsString(scale.Code);
        NameCol->SetAsString(scale.Name);
        // DoWriteGrid takes the ids from these tags, not from the visible code.
        Columns()->SetActiveTag(scale.ID);
    }
}

void TxxxxstcSclgGrid::DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& vParams) {
    IParamItem* item = vParams ? vParams->ItemOfName("_Param") : nullptr;
    auto* param = item != nullptr ? dynamic_cast<TkvcParam*>(item->GetAsObject()) : nullptr;
    // Without a host parameter there is nowhere to store the ticks, so the call does nothing.
    if (param == nullptr) return;
    TprmIntegerList ticked;
    for (Integer row = 0; row < RowCount(); ++row) {
        const TprmGridCell* cell = CheckedCol->GetCells(row);
        if (cell != nullptr && cell->GetAsBoolean()) ticked.Add(static_cast<Integer>(Columns()->GetRowsTag(row)));
    }
    if (ticked.Count() == 0)
        kvFields::WriteIsNull(param, true);
    else
        param->SetAsString(ticked.GetAsStringArray());
}
