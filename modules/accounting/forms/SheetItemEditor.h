#pragma once

// The statement item editors (unit SheetItemEditor): the base every kind
// editor derives from (TCustomSheetEditor and its typed form TSheetEditor),
// and the editor of a design and of its groups (TSheetItemEditorForm), which
// also manages the item's children: new, modified, deleted, pasted and moved
// children are applied to the item at once, so cancelling the editor keeps
// them. Editors nest, each one 20 pixels right and down of its parent's.
// An editor lives for one modal show and never owns its item. Main thread.

#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/objects/prmClassesParams.h"

#include "framework/controls/prmCtrlsToggles.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

class TprmStringColumn;

class TCustomSheetEditor : public TvqrForm {
public:
    TCustomSheetEditor();
    ~TCustomSheetEditor() override;
    std::string ClassName() const override { return "TCustomSheetEditor"; }

    TCustomSheetItem* Item() const { return FItem; }
    Integer Level() const { return FLevel; }
    // Stores the item and the nesting level, then Init and Reload.
    void DesignItem(TCustomSheetItem* vItem, Integer vLevel);
    void Init() { DoInit(); }
    void Reload() { DoReload(); }
    // The controls back into the item (on OK only).
    void UpdateItem() { DoUpdateItem(); }

    TprmEdit NameEdit;
    TprmEdit NoteEdit;
    TprmColorCombobox ColorBox;
    TvqaSheetOperationBox OperationBox;
    TButton OkBtn;
    TButton CloseBtn;

protected:
    virtual void DoInit() {}
    // Name, note, colour and operation of the item into the controls.
    virtual void DoReload();
    virtual void DoUpdateItem();
    // Then the caption of the item's kind, when it has one.
    void DoShow() override;
    // An empty name is refused with the focus on the name edit.
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string SupportLangSource() override { return "Accounts"; }

    // A labelled control at the next row of the form.
    template <class TControl> void Place(TControl& vControl, const char* vName, const char* vLabel) {
        vControl.SetName(vName);
        vControl.SetParent(this);
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(110);
        vControl.SetLabelText(vLabel);
        vControl.SetBounds(8, 8 + 30 * FRow++, 380, 24);
    }
    void PlaceCheck(TprmCheckBox& vCheck, const char* vName, const char* vCaption);
    // The OK and cancel buttons below the last row, the form's height to
    // them, and the controls turned to the reading direction.
    void Finish(Integer vWidth = 396);
    // Hides the controls the kind does not show.
    void Hide(std::initializer_list<TControl*> vControls);

    Integer FRow = 0;

private:
    TCustomSheetItem* FItem = nullptr;
    Integer FLevel = 0;
};

// The editors of one item class.
template <class T> class TSheetEditor : public TCustomSheetEditor {
public:
    std::string ClassName() const override { return "TSheetEditor"; }
    // The item as a T; nullptr when it is none.
    T* Item() const { return dynamic_cast<T*>(TCustomSheetEditor::Item()); }
};

// The children grid of the design and group editor: a row dragged with the
// left button and let go over another row asks to move there (OnRowMoved,
// with the two row numbers); the grid itself moves nothing.
class TSheetItemsGrid : public TvqeDblClickable<TprmGrid> {
public:
    std::function<void(Integer From, Integer To)> OnRowMoved;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    Integer FDragRow = -1;
};

// The design and group editor.
class TSheetItemEditorForm : public TSheetEditor<TCustomSheetItem> {
public:
    TSheetItemEditorForm();
    ~TSheetItemEditorForm() override;
    std::string ClassName() const override { return "TSheetItemEditorForm"; }

    TprmEdit DebitTextEdit;
    TprmEdit CreditTextEdit;
    TprmCheckBox ExpandedChk;
    TprmCheckBox ShowColumnsChk;
    TprmCheckBox ShowTotalChk;
    TprmCheckBox HideValueChk;
    TprmColorCombobox BackColorBox;
    std::unique_ptr<TSheetItemsGrid> ItemsGridOwned;
    TSheetItemsGrid& ItemsGrid;
    TprmStringColumn* OperationCol = nullptr;
    TprmStringColumn* NameCol = nullptr;
    TprmStringColumn* KindCol = nullptr;
    TButton NewBtn;
    TButton ModifyBtn;
    TButton DeleteBtn;
    TButton CopyBtn;
    TButton PasteBtn;
    TButton MoveUpBtn;
    TButton MoveDownBtn;

    // The child of the current row; nullptr without one.
    TCustomSheetItem* CurrentChild() const;
    Integer CurrentIndex() const;
    // The commands of the buttons.
    void NewItem();
    void ModifyItem();
    void DeleteItem();
    void CopyItem();
    void PasteItem();
    void MoveItem(Integer vFrom, Integer vTo);
    // The child of grid row vFrom moved to the place of row vTo (a drag).
    void MoveRow(Integer vFrom, Integer vTo);
    void MoveUp();
    void MoveDown();
    // The children into the grid, the current row kept.
    void ReloadItems();

protected:
    void DoReload() override;
    void DoUpdateItem() override;
};

namespace SheetItemEditor {
inline constexpr const char* Caption = "قائمة مالية";

// The editor of class TEditor shown for the item at the level; true, the
// controls written back, when it closed with OK.
template <class TEditor> bool ShowEditor(TCustomSheetItem& vItem, Integer vLevel) {
    auto* form = TprmForm::CreateModal<TEditor>();
    form->UpdateParams(prmClasses::MakeParams());
    form->DesignItem(&vItem, vLevel);
    if (form->ShowModal() != mrOk) return false;
    form->UpdateItem();
    return true;
}
template <class TEditor> void Register(const std::string& vItemClassName) {
    SheetsEngine().RegisterDesign(vItemClassName, &ShowEditor<TEditor>);
}
} // namespace SheetItemEditor
