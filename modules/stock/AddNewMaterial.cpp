// The quick material dialog (AddNewMaterial.h).

#include "modules/stock/AddNewMaterial.h"

#include "modules/stock/stcClassesAgent.h"
#include "modules/stock/stcClassesMatLookups.h"

#include "modules/accounting/AddNewAccount.h"

#include "core/screens/vqeDialogControls.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace AddNewMaterial {

// Runs the small dialog in which a new material is entered. The constructor lays out the fields,
// DoParamsChanged enables them by MayCreate and brings back the last parent, and
// DoInitInsertValidators sets the checks that precede the insert. InsertRecord hands InsertWith
// the step that creates the material, together with the descriptor grid. SaveOptions writes the
// parent to a user option, which is how the choice passes from one opening to the next.
TSeedItem* RegisterSeed(TSeedItems* vItems) {
    return vqaAddNewBase::RegisterSeed(vItems, Seed, TFormClass::Of<TAddNewMaterialForm>());
}

} // namespace AddNewMaterial

// The reference is bound to the object the unique_ptr owns, so the pointer must stay declared
// before the reference in the class: members are initialised in declaration order.
TAddNewMaterialForm::TAddNewMaterialForm()
    : MatDescriptorsGridOwned(rtl::New<TMatDescriptorsGrid>()), MatDescriptorsGrid(*MatDescriptorsGridOwned) {
    vqeDialogControls::Frame(*this, "AddNewMaterialForm", prmLangs::_(std::string(AddNewAccount::Caption)), 469, 265,
                             true);
    PlaceRow(NameEdit, "NameEdit", "الاسم", 8, 0);
    PlaceRow(MatParentEdit, "MatParentEdit", "الدفتر", 38, 1);
    MatParentEdit.SetLeach(lchParents);
    PlaceDescriptors(MatDescriptorsGrid, "MatDescriptorsGrid", 70, 2);
    MatDescriptorsGrid.SetShowCaption(true);
    MatDescriptorsGrid.SetCaption(prmLangs::_("الواصفات"));
    MatDescriptorsGrid.SetRows(9999);
    MatDescriptorsGrid.SetRowHeight(21);
    PlaceButtons(228, 3, true);
    // The rows across the dialog's width, the buttons at its end.
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &MatParentEdit})
        control->SetBounds(8, control->Top(), 453, 24);
    // The grid ends at 70 + 150 = 220, which leaves 8 above the buttons at 228.
    MatDescriptorsGrid.SetBounds(8, 70, 453, 150);
    OKBtn.SetBounds(265, 228, 96, 28);
    CancelBtn.SetBounds(367, 228, 96, 28);
    FinishLayout(MatDescriptorsGrid);
}

TAddNewMaterialForm::~TAddNewMaterialForm() {
    // Called here because virtual calls made from a base destructor no longer reach this class's
    // overrides.
    BeforeDestruction();
    // Both controls are destroyed before the base form is, so they leave their parent first and
    // the form keeps no pointer to a dead child.
    for (TControl* control : std::initializer_list<TControl*>{&MatParentEdit, &MatDescriptorsGrid})
        control->SetParent(nullptr);
}

bool TAddNewMaterialForm::CanInsert() const {
    return AddNewAccount::MayInsert("MaterialsCard");
}

void TAddNewMaterialForm::DoParamsChanged() {
    TAddNewElementForm::DoParamsChanged();
    const bool enabled = MayCreate();
    NameEdit.SetEnabled(enabled);
    MatParentEdit.SetEnabled(enabled);
    OKBtn.SetEnabled(enabled);
    // Without a connected session the parent keeps the value it has.
    if (TvqeSession* session = ConnectedSession())
        MatParentEdit.SetData(session->UserOptions().GetAsInteger(AddNewMaterial::LastMatParent));
}

void TAddNewMaterialForm::DoInitInsertValidators() {
    // The first argument is the failing condition: a parent of 0 means none was chosen and gives
    // the error at MatParentEdit.
    TprmValidateItem::Create(MatParentEdit.Data() == 0, prmLangs::_(std::string(AddNewAccount::EmptyParentMsg)),
                             vkError, &MatParentEdit);
    MatDescriptorsGrid.InitPostValidators();
}

void TAddNewMaterialForm::SaveOptions() {
    if (TvqeSession* session = ConnectedSession())
        session->UserOptions().SetAsInteger(AddNewMaterial::LastMatParent, static_cast<Integer>(MatParentEdit.Data()));
}

void TAddNewMaterialForm::InsertRecord() {
    InsertWith(MatDescriptorsGrid, [this](TAccAgent&, TvqeSession&) -> Integer {
        TstcAgent* agent = stcClasses::stcAgent();
        // stcAgent() is nullptr while no stock agent is open, so this must come before the
        // dereference below.
        if (agent == nullptr) throw Exception("Cannot add the material: the stock module is not loaded");
        return stcClasses::SpeedInsertMaterial(*agent, rtl::Trim(NameEdit.Text()),
                                               static_cast<Integer>(MatParentEdit.Data()));
    });
}
