#pragma once

// The report engine's windows: TpmrForm, the base of its windows and
// dialogs; TpmrReportForm, a module's report form with its column of report
// buttons (the report's parameters gathered from the form, the stored design
// the user chose remembered as the form's "_Extension"); TpmrCellForm, the base of a design cell's property pages, with
// the registry of the page classes the designer library adds; TpmrDragNode, a design cell on its way from the layout
// list or a design grid to a design grid.

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrViewers.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/prmCtrlsSeeds.h"

#include "platform/toolkit/tkDrag.h"
#include "platform/toolkit/tkImgList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TpmrForm : public TprmForm {
public:
    TpmrForm() = default;
    std::string ClassName() const override { return "TpmrForm"; }

    // Nothing while the form is designed. Under a main window that holds
    // child windows a form of the normal style becomes one of them, filling
    // the main window's client area; otherwise it is shown as it is.
    void ShowNormal();
    // Shows the window and every windowed control on it without activating them.
    void NoActivate();

protected:
    TColor DefaultColor() override { return clWhite; }
    std::string SupportLangSource() override { return "Reports"; }
};

// --- report forms ------------------------------------------------------------------------------

class TpmrReportForm;

// A button of a report form's column; its click reaches the form it sits on
// when that is a report form.
class TprmReportButton : public TprmImageButton {
public:
    std::string ClassName() const override { return "TprmReportButton"; }
    TpmrReportForm* ParentReportForm() const;
};

class TBrowseReportBtn : public TprmReportButton {
public:
    std::string ClassName() const override { return "TBrowseReportBtn"; }

protected:
    void DoClick() override;
};

class TPreviewReportBtn : public TprmReportButton {
public:
    std::string ClassName() const override { return "TPreviewReportBtn"; }

protected:
    void DoClick() override;
};

class TPrintReportBtn : public TprmReportButton {
public:
    std::string ClassName() const override { return "TPrintReportBtn"; }

protected:
    void DoClick() override;
};

class TDesignReportBtn : public TprmReportButton {
public:
    std::string ClassName() const override { return "TDesignReportBtn"; }

protected:
    void DoClick() override;
};

class TSelectReportBtn : public TprmReportButton {
public:
    std::string ClassName() const override { return "TSelectReportBtn"; }

protected:
    void DoClick() override;
};

// A module derives its report form from this one, names the report class in
// GetReportClass and places its filter controls; the form adds the column of
// buttons (browse, preview, print, design, select the design, close).
class TpmrReportForm : public TpmrForm {
public:
    TpmrReportForm();
    ~TpmrReportForm() override;
    std::string ClassName() const override { return "TpmrReportForm"; }

    // The report the form runs; none here.
    virtual TpmrReportClass GetReportClass() { return nullptr; }
    // Commits the edit in progress; false without a report class.
    bool AcceptReportAction(TReportAction Action);
    // "SeedName", "_Conditions" (the filters' parameter text), "_Extension"
    // (the remembered design, left out while Shift is held), then
    // DoGatherReportParams.
    void GatherReportParams(const std::shared_ptr<IMiscParams>& Params);
    std::shared_ptr<IMiscParams> GatherReportParams();
    // Views the report with Params and the gathered parameters, then
    // remembers the design it ended with; nothing without a report class.
    virtual void ViewReport(const std::shared_ptr<IMiscParams>& Params);
    void ViewReport(const std::vector<std::string>& Keys, const std::vector<TValue>& Values);
    void BrowseReport();
    void PreviewReport();
    void PrintReport();
    virtual void DesignReport();
    // Lets the user pick (and manage) the stored designs and remembers the one chosen.
    void DoSelectReport();
    // "<design> – <menu caption>", the menu caption alone without a design.
    void UpdateCaption();
    // The remembered design.
    std::string Extension();

    TprmPanel* AlignmentPanel() const { return FAlignmentPanel.get(); }
    TBrowseReportBtn* BrowseBtn() const { return FBrowseBtn.get(); }
    TPreviewReportBtn* PreviewBtn() const { return FPreviewBtn.get(); }
    TPrintReportBtn* PrintBtn() const { return FPrintBtn.get(); }
    TDesignReportBtn* DesignBtn() const { return FDesignBtn.get(); }
    TSelectReportBtn* SelectReportBtn() const { return FSelectReportBtn.get(); }
    TprmCloseBtn* CloseBtn() const { return FCloseBtn.get(); }

protected:
    virtual bool DoAcceptReportAction(TReportAction /*Action*/) { return true; }
    virtual void DoGatherReportParams(const std::shared_ptr<IMiscParams>& /*Params*/) {}
    void DoDefaultsLoaded() override;
    Integer DoGetSidesControlsWidth() override { return 90; }
    void DoCreateSidesControls(TprmPanel* vPanel) override;

private:
    void SetExtension(const std::string& Value);
    std::string MenuCaption();

    std::unique_ptr<TprmPanel> FAlignmentPanel;
    std::unique_ptr<TBrowseReportBtn> FBrowseBtn;
    std::unique_ptr<TPreviewReportBtn> FPreviewBtn;
    std::unique_ptr<TPrintReportBtn> FPrintBtn;
    std::unique_ptr<TDesignReportBtn> FDesignBtn;
    std::unique_ptr<TSelectReportBtn> FSelectReportBtn;
    std::unique_ptr<TprmCloseBtn> FCloseBtn;
};

// --- cell property pages ----------------------------------------------------------------------

class TpmrCellForm : public TprmFrame {
public:
    // An invisible page that does not take its parent's background.
    TpmrCellForm();
    std::string ClassName() const override { return "TpmrCellForm"; }

    // A page of class T on Parent for Cell (not owned): with a cell, InitData
    // runs, then ReadData while the page is locked; the page then takes its
    // parent's font and the framework's scaling.
    template <std::derived_from<TpmrCellForm> T>
    static std::unique_ptr<T> CreateWithCell(TpmrDesignCell* Cell, TWinControl* Parent) {
        auto form = std::make_unique<T>();
        form->AttachCell(Cell, Parent);
        return form;
    }
    // Whether pages of this class apply to cells of the layout: any layout here.
    static bool Support(const TpmrLayout* /*Layout*/) { return true; }

    TpmrDesignCell* Cell() const { return FCell; }
    void Lock() { FLock = true; }
    void UnLock() { FLock = false; }
    // While locked, or without a cell, change handlers leave the cell alone.
    bool Locked() const { return FLock || FCell == nullptr; }

    // Empty here: pages prepare their controls, copy the cell's properties
    // into them and back.
    virtual void InitData() {}
    virtual void ReadData() {}
    virtual void WriteData() {}

protected:
    void AttachCell(TpmrDesignCell* Cell, TWinControl* Parent);

private:
    bool FLock = false;
    TpmrDesignCell* FCell = nullptr;
};

// A registered page class: its name, its Support and its CreateWithCell.
struct TpmrCellFormClass {
    std::string Name;
    std::function<bool(const TpmrLayout*)> Support;
    std::function<std::unique_ptr<TpmrCellForm>(TpmrDesignCell*, TWinControl*)> CreateWithCell;
};

// The page classes in registration order.
class TpmrCellFormClassList {
public:
    template <std::derived_from<TpmrCellForm> T> void Register(const std::string& Name) {
        Add({Name, [](const TpmrLayout* Layout) { return T::Support(Layout); },
             [](TpmrDesignCell* Cell, TWinControl* Parent) -> std::unique_ptr<TpmrCellForm> {
                 return TpmrCellForm::CreateWithCell<T>(Cell, Parent);
             }});
    }
    // A second class under a taken name (ASCII case ignored) replaces nothing
    // and raises EInvalidOperation.
    void Add(TpmrCellFormClass Class);
    void Unregister(const std::string& Name);
    Integer Count() const { return Integer(FItems.size()); }
    const TpmrCellFormClass& Items(Integer Index) const { return FItems.at(size_t(Index)); }
    // The classes whose pages apply to the layout, in registration order.
    std::vector<const TpmrCellFormClass*> Supporting(const TpmrLayout* Layout) const;

private:
    std::vector<TpmrCellFormClass> FItems;
};

namespace pmrForms {
TpmrCellFormClassList& LayoutFormClasses();
} // namespace pmrForms

// --- dragging design cells --------------------------------------------------------------------

// What a drag carries: a design cell that sits in a design row (moved or
// copied by the drop), or one made for the drag from a layout, which the drag
// holds until a drop hands it to a row and frees when the drag ends without
// one. Main thread only.
class TpmrDragNode : public TDragObject {
public:
    // A cell of a design row; the row keeps it.
    explicit TpmrDragNode(TpmrDesignCell* ANode);
    // A cell in no row, held by the drag.
    explicit TpmrDragNode(std::unique_ptr<TpmrDesignCell> ANewNode);
    ~TpmrDragNode() override;
    TpmrDragNode(const TpmrDragNode&) = delete;
    TpmrDragNode& operator=(const TpmrDragNode&) = delete;

    TpmrDesignCell* Node() const { return FNode; }
    // The cell belongs to no design row yet.
    bool IsNewNode() const;
    // Hands a new cell over to the row that takes it (TkvrNodes::Adopt);
    // nullptr for a cell that sits in a row.
    std::unique_ptr<TpmrDesignCell> TakeNewNode();

    // The drag images, 10 by 10 pixels.
    TCustomImageList& ImageList() { return *FImageList; }
    // The control the drag is over, and whether it shows the drag images.
    TControl* DragTarget() const { return FDragTarget; }
    void SetDragTarget(TControl* Value) { FDragTarget = Value; }
    bool TargetShowsDragImages() const { return FTargetShowsDragImages; }

    // The cursor over the target: no-drop when the target refuses; otherwise
    // the target shows the drag images and the cursor is the copy cursor
    // while Ctrl is held, else the move cursor.
    Qt::CursorShape GetDragCursor(bool Accepted, Integer X, Integer Y);
    Qt::CursorShape DragCursor(bool Accepted) override { return GetDragCursor(Accepted, 0, 0); }
    // Ctrl is held: the drop copies the cell.
    static bool Copying();

private:
    std::unique_ptr<TCustomImageList> FImageList;
    TpmrDesignCell* FNode;
    std::unique_ptr<TpmrDesignCell> FNewNode;
    TControl* FDragTarget = nullptr;
    bool FTargetShowsDragImages = false;
};
