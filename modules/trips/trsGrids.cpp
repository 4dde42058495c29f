#include "modules/trips/trsGrids.h"

#include "modules/trips/trsDBCtrls.h"

std::unique_ptr<TprmCustomEdit> TtrsBusTypeCol::CreateDataEdit() {
    return std::make_unique<TtrsBusTypesEdit>();
}

std::unique_ptr<TprmCustomEdit> TtrsBusCol::CreateDataEdit() {
    auto edit = std::make_unique<TtrsBusesEdit>();
    edit->SetBusType(FBusType);
    // Only the leaf sub-accounts are buses.
    edit->SetLeach(lchChilds);
    return edit;
}

std::unique_ptr<TprmCustomEdit> TtrsDriverCol::CreateDataEdit() {
    return std::make_unique<TtrsDriversEdit>();
}
