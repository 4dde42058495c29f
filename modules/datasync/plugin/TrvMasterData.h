#pragma once

// What the outside points' master-data screens of one filter each share
// (TrvSubMaterialsTbl, TrvGroupsColors, TrvUsers, TrvAccounts): the grid is
// empty and read only until a value is chosen; choosing another value saves
// the rows shown for the previous one first, clearing the filter saves them
// and leaves the grid read only, and closing the screen saves the rows of
// the value still chosen. A failing save leaves the grid on its value.

#include "modules/datasync/controls/dasDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <string>

// A filter edit in a panel above a grid that fills the rest.
class TtrvFilterGridForm : public TdasForm {
public:
    ~TtrvFilterGridForm() override;
    std::string ClassName() const override { return "TtrvFilterGridForm"; }
    TPanel FilterPanel;

protected:
    // The screen named and captioned, vEdit labelled vLabel in the panel,
    // vGrid under it.
    void Arrange(const char* vName, const char* vCaption, TprmCustomEdit& vEdit, const char* vLabel,
                 TprmCustomGrid& vGrid);
    // The grid's key to 0: its rows saved.
    virtual void ClearKey() = 0;
    // The edit and the grid taken off the screen (a descendant's destructor).
    void Detach();
    void DoClose(TCloseAction& Action) override;

private:
    TprmCustomEdit* FEdit = nullptr;
    TprmCustomGrid* FGrid = nullptr;
};
