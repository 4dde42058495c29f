#pragma once

// The outside points' master-data screens of one filter each, opened from
// the Tarvel cards menu: the sub-materials of a material ("المواد الفرعيه",
// seed "shpSubMaterials"), the colours of a descriptor's list items ("الوان
// المجموعات", "TrvGroupsColors"), the cashiers of an account group
// ("المستخدمين", "TrvUsers", the password shown masked) and the customers'
// discounts of an account group ("العملاء", "TrvAccounts"). The grid is
// empty and read only until a value is chosen; choosing another value
// saves the rows shown for the previous one first, clearing the filter
// saves them and leaves the grid read only, and closing the screen saves
// the rows of the value still chosen. A failing save leaves the grid on
// its value.

#include "modules/datasync/dasDBCtrls.h"
#include "modules/datasync/dasGrids.h"

#include "modules/accounting/vqaDBCtrls.h"

#include "core/screens/vqeDscEdits.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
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

class TTrvSubMaterialsTblForm : public TtrvFilterGridForm {
public:
    TTrvSubMaterialsTblForm();
    ~TTrvSubMaterialsTblForm() override;
    std::string ClassName() const override { return "TTrvSubMaterialsTblForm"; }
    TDasBarcodesEdit MaterialEdit;
    std::unique_ptr<TtrvSubMaterialsGrid> DataGridOwned;
    TtrvSubMaterialsGrid& DataGrid;
    void MaterialEditDataChanged();

protected:
    void ClearKey() override { DataGrid.SetMaterial(0); }
};

class TTrvGroupsColorsForm : public TtrvFilterGridForm {
public:
    TTrvGroupsColorsForm();
    ~TTrvGroupsColorsForm() override;
    std::string ClassName() const override { return "TTrvGroupsColorsForm"; }
    TvqeDescriptorsEdit DescriptorsEdit;
    std::unique_ptr<TtrvGroupsColorsGrid> DataGridOwned;
    TtrvGroupsColorsGrid& DataGrid;
    void DescriptorsEditDataChanged();

protected:
    void ClearKey() override { DataGrid.SetDescriptor(0); }
};

class TTrvUsersForm : public TtrvFilterGridForm {
public:
    TTrvUsersForm();
    ~TTrvUsersForm() override;
    std::string ClassName() const override { return "TTrvUsersForm"; }
    TvqaAccGroupsEdit AccGroupsEdit;
    std::unique_ptr<TtrvUsersGrid> DataGridOwned;
    TtrvUsersGrid& DataGrid;
    void AccGroupsEditDataChanged();

protected:
    void ClearKey() override { DataGrid.SetGroup(0); }
};

class TTrvAccountsForm : public TtrvFilterGridForm {
public:
    TTrvAccountsForm();
    ~TTrvAccountsForm() override;
    std::string ClassName() const override { return "TTrvAccountsForm"; }
    TvqaAccGroupsEdit AccGroupsEdit;
    std::unique_ptr<TtrvAccountsGrid> DataGridOwned;
    TtrvAccountsGrid& DataGrid;
    void AccGroupsEditDataChanged();

protected:
    void ClearKey() override { DataGrid.SetGroup(0); }
};
