/*
 * Reads an element group's elements from the database as JSON and lets the user pick one as a tag.
 * DoSelectGroupElement does the whole job, while LoadGroup fills a form that already exists; both
 * get their data from GroupElements.
 */
#include "core/screens/vqeSelectGroupElement.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

TvqeSelectGroupElementForm::TvqeSelectGroupElementForm() {
    SetName("vqeSelectGroupElementForm");
}

namespace vqeSelectGroupElement {

TManagedParamsArray GroupElements(Integer vGroup) {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    // A missing session throws rather than returning no elements, so it cannot be mistaken for an
    // empty group.
    if (transaction == nullptr)
        throw Exception("Cannot read the elements of group " + std::to_string(vGroup) + ": no session");
    std::string data;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select \"EmgData\" from \"viewEmgData\" where \"EmgID\" = ?Group");
            kvFields::WriteAsInteger(Command.Param("Group"), vGroup);
            // Only the first row is read; for an unknown group the text stays empty.
            if (Command.Execute(true) && !Command.Done()) data = kvFields::ReadAsString(Command.Field("EmgData"));
        },
        false);
    return TManagedParamsArray::FromJson(data);
}

} // namespace vqeSelectGroupElement

void TvqeSelectGroupElementForm::LoadGroup(Integer vGroup) {
    TManagedParamsArray elements = vqeSelectGroupElement::GroupElements(vGroup);
    LoadTags(elements, "ID", "Name", "Code");
}

bool DoSelectGroupElement(Integer vGroup, Integer& vElement) {
    // Cleared first, so the caller gets 0 on every path without a pick, also when the read throws.
    vElement = 0;
    if (vGroup == 0) return false;
    // Read before the dialog is made: an error leaves no dialog behind.
    TManagedParamsArray elements = vqeSelectGroupElement::GroupElements(vGroup);
    auto* form = TprmForm::CreateModal<TvqeSelectGroupElementForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadTags(elements, "ID", "Name", "Code");
    if (form->ShowModal() == mrOk) vElement = form->ID();
    return vElement != 0;
}
