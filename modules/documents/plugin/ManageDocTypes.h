#pragma once

// The document types of every workflow class: the manager (types listed by
// class and name, added, edited and deleted), the class chooser a new type
// of "all classes" asks first, and the type dialog.
//
// Main thread only.

#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/designers/pmrStatusBar.h"
#include "framework/grids/prmTypedColumns.h"

#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkToolbars.h"

#include <functional>
#include <memory>
#include <string>

// A find edit that hands its keys to the form: Enter and Esc close it,
// the other keys move the list beside it.
class TManageDocTypesFindEdit : public TprmEdit {
public:
    std::string ClassName() const override { return "TManageDocTypesFindEdit"; }
    std::function<void(Word& Key, TShiftState Shift)> OnKey;
    void KeyDown(Word& Key, TShiftState Shift) override;
};

// A list box telling its double click.
class TManageDocTypesList : public TprmListBox {
public:
    std::string ClassName() const override { return "TManageDocTypesList"; }
    std::function<void()> OnDblClickProc;
    void DblClick() override;
};

// The chooser of a document-type class: the registered classes whose caption
// holds the find text (with its case), in registration order.
class TSelectDocTypeClassForm : public TvqForm {
    std::unique_ptr<TManageDocTypesList> FClassesList;

public:
    TSelectDocTypeClassForm();
    ~TSelectDocTypeClassForm() override;
    std::string ClassName() const override { return "TSelectDocTypeClassForm"; }

    void Reload();
    // The selected class; nullptr when none.
    TDocTypeClass* Selected() const;

    TManageDocTypesFindEdit FindEdit;
    TManageDocTypesList& ClassesList;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string DefaultsProfileName() override { return {}; }

private:
    void FindKey(Word& Key, TShiftState Shift);
};

// One document type's name, descriptor group (of "Workflow") and department;
// the status bar names its class.
class TEditDocTypesForm : public TvqrForm {
public:
    TEditDocTypesForm();
    ~TEditDocTypesForm() override;
    std::string ClassName() const override { return "TEditDocTypesForm"; }

    void ReadItem(const TvqeDocTypeItem& vItem);
    void WriteItem(TvqeDocTypeItem& vItem) const;

    TprmEdit NameEdit;
    TwkfDscGroupsEdit DctGroupsEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TButton OKBtn;
    TButton CancelBtn;
    TpmrStatusBar StatusBar;

protected:
    std::string DefaultsProfileName() override { return {}; }
};

class TManageDocTypesGrid : public TvqGrid {
public:
    std::string ClassName() const override { return "TManageDocTypesGrid"; }
    std::function<void()> OnDblClickProc;
    std::function<void()> OnEnterProc;

    TprmIntegerColumn* IDCol = nullptr;
    TprmStringColumn* NameCol = nullptr;
    TprmStringColumn* GroupCol = nullptr;
    TprmStringColumn* ClassCol = nullptr;

protected:
    void CreateColumns() override;
    void DblClick() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
};

// Every document type, by class ("الكل" for all) and name.
class TManageDocTypesForm : public TvqForm {
    std::unique_ptr<TManageDocTypesGrid> FGrid;
    std::unique_ptr<TManageDocTypesList> FClassesList;

public:
    TManageDocTypesForm();
    ~TManageDocTypesForm() override;
    std::string ClassName() const override { return "TManageDocTypesForm"; }

    // The types again from the database, those the class and find text keep.
    void Reload();
    // A type of the selected class, or, with "الكل", of a class chosen first.
    void NewItem();
    void EditItem();
    // Asks first.
    void DeleteItem();

    // The selected class; nullptr for "الكل".
    TDocTypeClass* SelectedClass() const;
    // The rows shown, as "id:name".
    std::vector<std::string> Shown() const;

    TTBXToolbar Toolbar;
    TTBXItem* NewItemMnu = nullptr;
    TTBXItem* EditItemMnu = nullptr;
    TTBXItem* DeleteItemMnu = nullptr;
    TManageDocTypesGrid& Grid;
    TManageDocTypesList& ClassesList;
    TprmEdit FindEdit;

protected:
    std::string DefaultsProfileName() override { return {}; }

private:
    void ReloadClasses();
    TvqeDocTypeItem* CurrentItem() const;

    TvqeDocTypesList FDocTypes;
};

namespace ManageDocTypes {

// The chooser shown modally: the class chosen, nullptr unless closed with OK.
TDocTypeClass* SelectDocTypeClass();
// The type dialog on vItem: on OK the fields go back into it and it is saved
// (in a transaction level of its own); whether OK was chosen.
bool EditDocType(TvqeDocTypeItem& vItem);
// A new type of vClass through the type dialog; false for nullptr.
bool NewDocType(const TDocTypeClass* vClass);

} // namespace ManageDocTypes
