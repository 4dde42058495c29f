#pragma once

// The booking resources' card ("الموارد", seed "CbokResourcesCard"): a
// resource of CbokResources (a court, a room) with its name, code and items
// (code, colour, price, breaker) in one JSON grid whose rows can be moved.

#include "modules/datasync/controls/dasDBCtrls.h"
#include "modules/datasync/controls/dasGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TCbokResourcesCardForm : public TdasDBForm {
public:
    TCbokResourcesCardForm();
    ~TCbokResourcesCardForm() override;
    std::string ClassName() const override { return "TCbokResourcesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TLabel ItemsLbl;
    std::unique_ptr<TdasCkrsGrid> ItemsGridOwned;
    TdasCkrsGrid& ItemsGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};
