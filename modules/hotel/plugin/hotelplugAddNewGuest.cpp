/*
 * Adds a guest from a small dialog with a name, an account and a grid of descriptors.
 * DoParamsChanged enables the inputs by right and fills in the hotel options' defaults.
 * InsertRecord then gives InsertWith the descriptors grid and a function that writes the "Guests"
 * row and returns its new id. Layout, buttons and the insert's frame come from the base form.
 */
#include "modules/hotel/plugin/hotelplugAddNewGuest.h"

#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/plugin/hotelplugCards.h"

#include "modules/accounting/dialogs/AddNewAccount.h"

#include "core/screens/vqeDialogControls.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace hotelplugAddNewGuest {

TSeedItem* RegisterSeed(TSeedItems* vItems) {
    return vqaAddNewBase::RegisterSeed(vItems, Seed, TFormClass::Of<ThotelplugAddNewGuestForm>());
}

} // namespace hotelplugAddNewGuest

ThotelplugAddNewGuestForm::ThotelplugAddNewGuestForm()
    : DescriptorsGridOwned(rtl::New<TvqeElmDscDataGrid>()), DescriptorsGrid(*DescriptorsGridOwned) {
    vqeDialogControls::Frame(*this, "hotelplugAddNewGuestForm", prmLangs::_(std::string(AddNewAccount::Caption)), 400,
                             290, true);
    PlaceRow(NameEdit, "NameEdit", "الاسم", 8, 0);
    PlaceRow(AccountEdit, "AccountEdit", "الحساب", 38, 1);
    AccountEdit.SetLeach(lchChilds);
    PlaceDescriptors(DescriptorsGrid, "DescriptorsGrid", 70, 2);
    // Spans 8 to 392 of the 400 width and 70 to 240 in height, 10 short of the 250 given to
    // PlaceButtons.
    DescriptorsGrid.SetBounds(8, 70, 384, 170);
    PlaceButtons(250, 3, true);
    FinishLayout(DescriptorsGrid);
}

// The account edit and the grid belong to this class and are destroyed before the base form, so
// they are detached from it first.
ThotelplugAddNewGuestForm::~ThotelplugAddNewGuestForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&AccountEdit, &DescriptorsGrid})
        control->SetParent(nullptr);
}

bool ThotelplugAddNewGuestForm::CanInsert() const {
    // The right is looked up under the guests card's seed, not under the seed this dialog is
    // registered with.
    return AddNewAccount::MayInsert(hotelplugCards::GuestsSeed);
}

void ThotelplugAddNewGuestForm::DoParamsChanged() {
    TAddNewElementForm::DoParamsChanged();
    const bool enabled = MayCreate();
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &AccountEdit, &OKBtn})
        control->SetEnabled(enabled);
    // Without a hotel agent the account and the descriptor group stay as they were. With one, each
    // run sets the account to the options' GuestAccount again, replacing an earlier choice.
    if (ThtlAgent* hotel = htlClasses::htlAgent()) {
        AccountEdit.SetData(hotel->Options()->GuestAccount);
        DescriptorsGrid.SetDscGroup(hotel->Options()->DcgGuests);
    }
    // Comes after SetDscGroup so that the read uses the guests' group; without a transaction
    // nothing is read.
    if (DescriptorsGrid.Transaction() != nullptr) DescriptorsGrid.ReadGrid(-1, prmClasses::MakeParams());
}

void ThotelplugAddNewGuestForm::InsertRecord() {
    InsertWith(DescriptorsGrid, [this](TAccAgent&, TvqeSession& vSession) -> Integer {
        TkvcSQLTransaction* transaction = vSession.Transaction();
        if (transaction == nullptr) throw Exception("Cannot add the guest: no database session");
        // nullif stores an account of 0 as NULL, while 57 stays 57. The returning clause delivers
        // the new ElmID from the same statement, so no second query is needed.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "insert into \"Guests\" (\"ElmName\", \"SbaAccount\") values (?Name, nullif(?Account, 0)) returning "
            "\"ElmID\"");
        kvFields::WriteAsString(command->Param("Name"), rtl::Trim(NameEdit.Text()));
        kvFields::WriteAsInteger(command->Param("Account"), static_cast<Integer>(AccountEdit.Data()));
        // A failed execution and a result without a row both throw, so the function never returns
        // an id it did not read.
        if (!command->Execute(true) || command->Done()) throw Exception("Cannot add the guest: no id returned");
        return kvFields::ReadAsInteger(command->Fields()->Items(0));
    });
}
