// The quick material dialog (AddNewMaterial.h).

#include "modules/stock/forms/AddNewMaterial.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/forms/stcDBForms.h"

#include "modules/accounting/dialogs/AddNewAccount.h"

#include "core/screens/vqeDialogControls.h"
#include "core/session/vqeSessions.h"

#include "base/commons/kvFields.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <memory>

namespace {

// The first column of the statement's first row as an integer; 0 for none.
Integer anmScalar(TkvcSQLTransaction& vTransaction, const char* vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInteger(command->Fields()->Items(0));
}

} // namespace

namespace AddNewMaterial {

TSeedItem* RegisterSeed(TSeedItems* vItems) {
    return vqaAddNewBase::RegisterSeed(vItems, Seed, TFormClass::Of<TAddNewMaterialForm>());
}

} // namespace AddNewMaterial

TAddNewMaterialForm::TAddNewMaterialForm()
    : MatDescriptorsGridOwned(rtl::New<TMatDescriptorsGrid>()), MatDescriptorsGrid(*MatDescriptorsGridOwned) {
    vqeDialogControls::Frame(*this, "AddNewMaterialForm", prmLangs::_(std::string(AddNewAccount::Caption)), 469, 355,
                             true);
    PlaceRow(NameEdit, "NameEdit", "الاسم", 8, 0);
    PlaceRow(MatParentEdit, "MatParentEdit", "الدفتر", 38, 1);
    MatParentEdit.SetLeach(lchParents);
    PlaceRow(UnityEdit, "UnityEdit", "الوحدة", 68, 2);
    PlaceRow(ClassEdit, "ClassEdit", "الفئة", 98, 3);
    PlaceRow(PriceEdit, "PriceEdit", "السعر", 128, 4);
    PlaceDescriptors(MatDescriptorsGrid, "MatDescriptorsGrid", 160, 5);
    MatDescriptorsGrid.SetShowCaption(true);
    MatDescriptorsGrid.SetCaption(prmLangs::_("الواصفات"));
    MatDescriptorsGrid.SetRows(9999);
    MatDescriptorsGrid.SetRowHeight(21);
    PlaceButtons(318, 6, true);
    // The rows across the dialog's width, the buttons at its end.
    for (TControl* control :
         std::initializer_list<TControl*>{&NameEdit, &MatParentEdit, &UnityEdit, &ClassEdit, &PriceEdit})
        control->SetBounds(8, control->Top(), 453, 24);
    MatDescriptorsGrid.SetBounds(8, 160, 453, 150);
    OKBtn.SetBounds(265, 318, 96, 28);
    CancelBtn.SetBounds(367, 318, 96, 28);
    FinishLayout(MatDescriptorsGrid);
}

TAddNewMaterialForm::~TAddNewMaterialForm() {
    BeforeDestruction();
    for (TControl* control :
         std::initializer_list<TControl*>{&MatParentEdit, &UnityEdit, &ClassEdit, &PriceEdit, &MatDescriptorsGrid})
        control->SetParent(nullptr);
}

bool TAddNewMaterialForm::CanInsert() const {
    return AddNewAccount::MayInsert("MaterialsCard");
}

void TAddNewMaterialForm::DoParamsChanged() {
    TAddNewElementForm::DoParamsChanged();
    const bool enabled = MayCreate();
    for (TControl* control :
         std::initializer_list<TControl*>{&NameEdit, &MatParentEdit, &UnityEdit, &ClassEdit, &PriceEdit, &OKBtn})
        control->SetEnabled(enabled);
    TvqeSession* session = ConnectedSession();
    if (session == nullptr) return;
    MatParentEdit.SetData(session->UserOptions().GetAsInteger(AddNewMaterial::LastMatParent));
    if (session->Transaction() != nullptr)
        FNeedsBook = anmScalar(*session->Transaction(),
                               "select count(*) from \"Materials\" where coalesce(\"ElmIsBook\", false)") != 0;
}

void TAddNewMaterialForm::DoInitInsertValidators() {
    TprmValidateItem::Create(FNeedsBook && MatParentEdit.Data() == 0,
                             prmLangs::_(std::string(AddNewAccount::EmptyParentMsg)), vkError, &MatParentEdit);
    // A price is of a unit: without one it would be lost.
    TprmValidateItem::Create(PriceEdit.AsCurrency() != Currency() && UnityEdit.Data() == 0 && MatParentEdit.Data() == 0,
                             prmLangs::_("stocks->msgEmptyUnity"), vkError, &UnityEdit);
    MatDescriptorsGrid.InitPostValidators();
}

void TAddNewMaterialForm::SaveOptions() {
    if (TvqeSession* session = ConnectedSession())
        session->UserOptions().SetAsInteger(AddNewMaterial::LastMatParent, static_cast<Integer>(MatParentEdit.Data()));
}

void TAddNewMaterialForm::InsertRecord() {
    InsertWith(MatDescriptorsGrid, [this](TAccAgent&, TvqeSession&) -> Integer {
        TstcAgent* agent = stcClasses::stcAgent();
        if (agent == nullptr) throw Exception("Cannot add the material: the stock module is not loaded");
        const Integer id = stcClasses::SpeedInsertMaterial(*agent, rtl::Trim(NameEdit.Text()),
                                                           static_cast<Integer>(MatParentEdit.Data()));
        if (id != 0) WriteUnitClassPrice(agent->SessionTransaction(), id);
        return id;
    });
}

Integer TAddNewMaterialForm::PriceKind() const {
    if (FEditControl != nullptr)
        if (auto* bill = dynamic_cast<TstcMunimentForm*>(FEditControl->ParentDBForm()))
            if (TstcBaseBillMuniment* kind = bill->GetMunItem(); kind != nullptr && kind->Price() > 0)
                return kind->Price();
    TvqeSession* session = ConnectedSession();
    if (session == nullptr || session->Transaction() == nullptr) return 0;
    return anmScalar(*session->Transaction(), "select min(\"SelmID\") from \"Prices\" where \"SelmID\" > 0");
}

void TAddNewMaterialForm::WriteUnitClassPrice(TkvcSQLTransaction& vTransaction, Integer vID) {
    if (ClassEdit.Data() != 0) {
        std::unique_ptr<TkvcSQLCommand> command =
            vTransaction.CreateCommand("update \"Materials\" set \"MatClass\" = ?Class where \"ElmID\" = ?ID");
        kvFields::WriteAsInt64(command->Param("Class"), ClassEdit.Data());
        kvFields::WriteAsInteger(command->Param("ID"), vID);
        (void)command->Execute(false);
    }
    // The typed unit is the base unit of a material that took none from its book.
    Integer unit = static_cast<Integer>(UnityEdit.Data());
    if (unit != 0) {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
            "insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\") "
            "select ?ID, 0, ?Unit, 1, true where not exists (select 1 from \"MatUnits\" where \"MtuElement\" = ?ID)");
        kvFields::WriteAsInteger(command->Param("ID"), vID);
        kvFields::WriteAsInteger(command->Param("Unit"), unit);
        (void)command->Execute(false);
    }
    const Currency price = PriceEdit.AsCurrency().Abs();
    const Integer kind = price != Currency() ? PriceKind() : 0;
    if (kind == 0) return;
    // The price of the typed unit, else of the base unit the book gave.
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") "
        "select ?ID, ?Kind, \"MtuUnity\", ?Value from \"MatUnits\" where \"MtuElement\" = ?ID "
        "order by (\"MtuUnity\" = ?Unit) desc, \"MtuNumber\" limit 1");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    kvFields::WriteAsInteger(command->Param("Kind"), kind);
    kvFields::WriteAsInteger(command->Param("Unit"), unit);
    kvFields::WriteAsCurrency(command->Param("Value"), price);
    (void)command->Execute(false);
}
