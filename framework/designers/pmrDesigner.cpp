/*
 * Runs the report designer window: a menu toolbar, a grid showing the design of one section, a bar
 * of section buttons and the property windows opened from them. DesignReport takes ownership of a
 * report, links it with the window in both directions and builds the menu and the section bar from
 * it. User actions pass through RunCommand, which turns exceptions into a logged message. The
 * grid, the toolbar items and the property windows hold plain pointers into the report, so these
 * are detached before the report or its cells are freed.
 */
#include "framework/designers/pmrDesigner.h"

#include "framework/designers/pmrCellProps.h"
#include "framework/designers/pmrLayouts.h"
#include "framework/designers/pmrReportProps.h"
#include "framework/designers/pmrSectionProps.h"
#include "framework/designers/prmCodeEditForms.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGridsKeys.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/objects/prmUtilsHelpers.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <QToolBar>
#include <QWidget>

namespace {

constexpr const char* DesignFilter = "Report Files|*.report|All Files|*.*";

// Keeps the toolbar from rebuilding its widgets until the scope ends.
class TToolbarUpdate {
public:
    explicit TToolbarUpdate(TTBXToolbar& Toolbar) : FToolbar(Toolbar) { FToolbar.BeginUpdate(); }
    ~TToolbarUpdate() { FToolbar.EndUpdate(); }
    TToolbarUpdate(const TToolbarUpdate&) = delete;
    TToolbarUpdate& operator=(const TToolbarUpdate&) = delete;

private:
    TTBXToolbar& FToolbar;
};

// The grid paints nothing until the scope ends.
class TGridUpdate {
public:
    explicit TGridUpdate(TpmrDesignGrid& Grid) : FGrid(Grid) { FGrid.BeginUpdate(); }
    ~TGridUpdate() { FGrid.EndUpdate(); }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;

private:
    TpmrDesignGrid& FGrid;
};

// Puts a report's design back as it was unless the scope commits the new one.
class TDesignRestore {
public:
    // The copy is taken on construction, so the object has to exist before anything of the design
    // is cleared.
    explicit TDesignRestore(TpmrCustomVQLProfiler& Profiler) : FProfiler(Profiler) { FProfiler.SaveToStream(FSaved); }
    ~TDesignRestore() {
        if (FCommitted) return;
        // The destructor may run while an exception from a failed load is already passing, and a
        // second one leaving it would end the program. A failed restore is therefore only logged.
        try {
            // A load that broke off may have left some items behind; they go first so that the old
            // design is not added to them.
            FProfiler.Report()->Sections()->ClearDesignItems();
            // Saving left the stream at its end, so reading has to start again from the beginning.
            FSaved.SetPosition(0);
            FProfiler.LoadFromStream(FSaved);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string("Cannot restore the design of ") + FProfiler.ReportName() + ": " +
                                   E.what());
        }
    }
    TDesignRestore(const TDesignRestore&) = delete;
    TDesignRestore& operator=(const TDesignRestore&) = delete;
    void Commit() { FCommitted = true; }

private:
    TpmrCustomVQLProfiler& FProfiler;
    TMemoryStream FSaved;
    bool FCommitted = false;
};

TCustomImageList* Icons24() {
    TprmAppResources* resources = prmEngines::AppRes();
    return resources != nullptr ? resources->Icons24() : nullptr;
}

Integer IconIndex(const std::string& Name, const std::string& Fallback) {
    TprmAppResources* resources = prmEngines::AppRes();
    // -1 stands for no icon when the application has no resources.
    return resources != nullptr ? resources->FindIconIndex(Name, Fallback) : -1;
}

} // namespace

// What the designer interface handed out knows of its window: whether the
// window still lives and whether it took a report.
struct TpmrDesignerForm::TLink {
    // Set to null by the window's destructor; interface pointers that outlive the window learn
    // from this that it is gone.
    TpmrDesignerForm* Form = nullptr;
    bool HandedOver = false;
};

TpmrDesignerForm::TpmrDesignerForm() : FLink(std::make_shared<TLink>()) {
    FLink->Form = this;
    SetName("pmrDesignerForm");
    SetBiDiMode(bdRightToLeft);
    SetCaption("Designer");
    SetPosition(poScreenCenter);
    SetClientSize(960, 640);

    Toolbar.SetParent(this);
    Toolbar.SetName("_Toolbar");
    Toolbar.SetCaption("Standard");
    Toolbar.SetAlign(alTop);
    Toolbar.SetImages(Icons24());
    // The native bar may not exist, in which case the toolbar keeps its default look.
    if (QToolBar* bar = Toolbar.ToolBar()) {
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setMovable(false);
        bar->setFloatable(false);
    }

    SectionsToolbar.SetParent(this);
    SectionsToolbar.SetName("SectionsToolbar");
    SectionsToolbar.SetCaption("Sections");
    SectionsToolbar.SetAlign(alBottom);
    SectionsToolbar.SetImages(Icons24());
    if (QToolBar* bar = SectionsToolbar.ToolBar()) {
        bar->setMovable(false);
        bar->setFloatable(false);
    }

    DesignGrid.SetParent(this);
    DesignGrid.SetName("DesignGrid");
    DesignGrid.SetAlign(alClient);
    DesignGrid.OnEditCell = [this](TControl*, TpmrDesignCell* Cell) {
        // CellPropsForm() creates or shows the window first, and SetCell then fills it.
        RunCommand([this, Cell] { CellPropsForm()->SetCell(Cell); });
    };
    DesignGrid.OnEditSection = [this](TControl*, TpmrSection* ASection) {
        RunCommand([this, ASection] { SectionsPropsForm()->SetSection(ASection); });
    };
    DesignGrid.OnCellChanged = [this](TControl*, TpmrDesignCell* Cell) {
        // Moving through the grid updates a cell window that is already open but does not open
        // one.
        if (Cell == nullptr || !CellPropsFormVisible()) return;
        RunCommand([this, Cell] {
            FCellPropsForm->SetCell(Cell);
            // SetCell brings the cell window to the front when the cell is new, so the focus is
            // handed back to let keyboard movement in the grid continue.
            DesignGrid.SetFocus();
        });
    };
}

TpmrDesignerForm::~TpmrDesignerForm() {
    // Comes first: dropping the report's designer pointer below can run the deleter from
    // DesignerInterface, which must find no window to release.
    FLink->Form = nullptr;
    // The property windows go while the report still lives, because they point at its cells and
    // sections.
    FLayoutsForm.reset();
    FSectionsPropsForm.reset();
    FCellPropsForm.reset();
    DesignGrid.SetReport(nullptr);
    // The sections' data points at toolbar items that die with this window.
    for (TpmrSection* section : AllSections())
        section->SetData(nullptr);
    if (FReport != nullptr) FReport->SetDesigner(nullptr);
    FReport.reset();
}

std::shared_ptr<IkvrReportDesigner> TpmrDesignerForm::DesignerInterface() {
    std::shared_ptr<TLink> link = FLink;
    // The pointer does not own the window: its deleter at most asks the application to release it,
    // and only if no report was ever taken. The link is captured by value, so it can still be read
    // after the window is gone. Each call makes an independent pointer with its own deleter.
    return std::shared_ptr<IkvrReportDesigner>(this, [link](IkvrReportDesigner*) {
        // A window the application made for a report that never came.
        if (link->Form == nullptr || link->HandedOver) return;
        if (TApplication* app = Application()) app->ReleaseForm(link->Form);
    });
}

// ---------------------------------------------------------------- the designer interface

void TpmrDesignerForm::DesignReport(std::unique_ptr<TkvrCustomReport> AReport) {
    auto* report = dynamic_cast<TpmrCustomReport*>(AReport.get());
    // A report of another class is destroyed with AReport on return, and the window keeps what it
    // had.
    if (report == nullptr) return;
    // Ownership passes by hand from the base pointer to FReport; the object is held by the raw
    // pointer until the reset below.
    AReport.release();
    // The grid and the old report let go of each other before the reset frees that report.
    DesignGrid.SetReport(nullptr);
    if (FReport != nullptr) FReport->SetDesigner(nullptr);
    FReport.reset(report);
    // From here on a dropped interface pointer no longer releases the window, including the one
    // its creator still holds.
    FLink->HandedOver = true;
    FReport->SetDesigner(DesignerInterface());
    DesignGrid.SetReport(report);
    DesignGrid.SetBiDiMode(report->UseRightToLeftAlignment() ? bdRightToLeft : bdLeftToRight);
    LoadInfo();
    // The modal branch returns after the user has closed the designer, the other one at once.
    // Maximizing is left out for an MDI child.
    if (FReport->Params()->GetParam("DesignModal")->GetAsBoolean()) {
        ShowModal();
        return;
    }
    ShowNormal();
    if (FormStyle() != fsMDIChild)
        if (QWidget* w = Widget()) w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

void TpmrDesignerForm::UpdateView(TkvrDesignCell* DesignCell) {
    // The cast gives null for a null cell and for a cell of another class, and both repaint the
    // whole grid.
    if (auto* cell = dynamic_cast<TpmrDesignCell*>(DesignCell))
        DesignGrid.InvalidateCell(cell);
    else
        DesignGrid.Invalidate();
}

void TpmrDesignerForm::ProcessDrop(TkvrLayout* Layout) {
    TpmrSection* section = Section();
    if (section == nullptr || Layout == nullptr) return;
    TkvrDesignRow* row = DesignGrid.CurDesignRow();
    // Without a current row the new cell gets a fresh row in the section. The static cast relies
    // on a section's design rows being TpmrDesignRows.
    if (row == nullptr) row = static_cast<TpmrDesignRows*>(section->DesignRows())->Add();
    Layout->CreateDesignCell(row, true);
    DesignGrid.InvalidateRows();
}

// ---------------------------------------------------------------- building

TTBCustomItem* TpmrDesignerForm::AddItem(TTBCustomItem& Parent, std::unique_ptr<TTBCustomItem> Item,
                                         const std::string& Key, const std::string& CaptionID,
                                         const std::string& ShortCut, std::function<void()> Command) {
    // The key "Layouts" gives an item named "LayoutsMnu", and the icon is looked up as "Layouts"
    // with "LayoutsMnu" as the fallback.
    const std::string name = Key + "Mnu";
    const std::string caption = prmLangs::_(CaptionID);
    Item->SetName(name);
    Item->SetCaption(caption);
    Item->SetHint(caption);
    Item->SetImages(Icons24());
    Item->SetImageIndex(IconIndex(Key, name));
    if (!ShortCut.empty()) Item->SetShortCut(prmGrids::TextToShortCut(ShortCut));
    // Submenus pass no command and keep their click free. The parent owns the item, so the
    // returned pointer is borrowed.
    if (Command) Item->OnClick = [this, Command = std::move(Command)](TTBCustomItem*) { RunCommand(Command); };
    return Parent.Add(std::move(Item));
}

void TpmrDesignerForm::AddCalibrateItems(TTBCustomItem& Parent) {
    if (FReport == nullptr) return;
    for (const std::unique_ptr<TpmrViewer>& viewer : FReport->Viewers()) {
        // Viewers without the design capability get no entry.
        if (!viewer->GetCapabilites().Contains(vcapDesign)) continue;
        const std::string key = prmUtils::GuessNameFromClassName(viewer->ClassName());
        auto item = std::make_unique<TTBXItem>();
        item->SetName(key + "Mnu");
        item->SetCaption(viewer->Title());
        item->SetHint(viewer->Title());
        item->SetImages(Icons24());
        item->SetImageIndex(IconIndex(key, key + "Mnu"));
        item->SetTagObject(viewer.get());
        // A plain pointer into the report's viewer list, valid while that report lives. LoadInfo
        // rebuilds the menu for a new report, which replaces these items.
        TpmrViewer* target = viewer.get();
        item->OnClick = [this, target](TTBCustomItem*) { RunCommand([target] { target->Calibrate(); }); };
        Parent.Add(std::move(item));
    }
}

void TpmrDesignerForm::BuildMenu() {
    const TToolbarUpdate update(Toolbar);
    TTBRootItem& root = Toolbar.Items();
    // Clearing first lets the whole menu be built again for another report or language.
    root.Clear();
    AddItem(root, std::make_unique<TTBXItem>(), "Layouts", "reports->LayoutsMnu", "F12", [this] { LayoutsClick(); });
    root.Add(std::make_unique<TTBXSeparatorItem>());
    TTBCustomItem* files =
        AddItem(root, std::make_unique<TTBXSubmenuItem>(), "ImportExport", "reports->ImportExport", "", nullptr);
    AddItem(*files, std::make_unique<TTBXItem>(), "ImportDesign", "reports->ImportDesign", "",
            [this] { ImportDesignClick(); });
    AddItem(*files, std::make_unique<TTBXItem>(), "SaveDesign", "reports->SaveDesign", "",
            [this] { SaveDesignClick(); });
    root.Add(std::make_unique<TTBXSeparatorItem>());
    TTBCustomItem* props =
        AddItem(root, std::make_unique<TTBXSubmenuItem>(), "Properties", "reports->PropertiesMnu", "", nullptr);
    AddItem(*props, std::make_unique<TTBXItem>(), "ReportName", "reports->ReportNameMnu", "",
            [this] { ReportNameClick(); });
    AddItem(*props, std::make_unique<TTBXItem>(), "ReportProps", "reports->ReportPropsMnu", "",
            [this] { ReportPropsClick(); });
    AddItem(*props, std::make_unique<TTBXItem>(), "SectionProps", "reports->SectionPropsMnu", "CTRL+F11",
            [this] { SectionPropsClick(); });
    AddItem(*props, std::make_unique<TTBXItem>(), "CellProps", "reports->CellPropsMnu", "F11",
            [this] { CellPropsClick(); });
    AddItem(*props, std::make_unique<TTBXItem>(), "CodeEdit", "reports->CodeEditMnu", "",
            [this] { ShowCodeEditForm(); });
    TTBCustomItem* calibrate =
        AddItem(root, std::make_unique<TTBXSubmenuItem>(), "Calibrate", "reports->Calibrate", "", nullptr);
    AddCalibrateItems(*calibrate);
}

std::vector<TpmrSection*> TpmrDesignerForm::AllSections() const {
    // The destructor and the toolbar update loop over the result unchecked, so having no report
    // has to give an empty list.
    if (FReport == nullptr) return {};
    return FReport->EnumSections();
}

bool TpmrDesignerForm::HasDesignRows(const TpmrSection* ASection) {
    return ASection->DesignRows() != nullptr && ASection->DesignRows()->Count() > 0;
}

void TpmrDesignerForm::ShowSection(TpmrSection* ASection, bool Visible) {
    // HitVisible toggles, so it is called just when the state differs; an unconditional call would
    // hide a section that should stay shown.
    if (ASection->IsVisible() != Visible) ASection->HitVisible();
}

void TpmrDesignerForm::LoadSections() {
    if (FReport == nullptr) return;
    const std::vector<TpmrSection*> sections = AllSections();
    bool anyVisible = false;
    TpmrSection* details = nullptr;
    {
        const TToolbarUpdate update(SectionsToolbar);
        // The sections forget their items before Clear removes them, so no section is left with a
        // pointer to a dropped item.
        for (TpmrSection* section : sections)
            section->SetData(nullptr);
        SectionsToolbar.Items().Clear();
        for (TpmrSection* section : sections) {
            // Visibility is derived anew from the design: a section with rows is shown, and an
            // empty one is hidden even if it had been opened by hand.
            ShowSection(section, HasDesignRows(section));
            auto item = std::make_unique<TTBXItem>();
            item->SetName("_" + section->Name() + "Mnu");
            item->SetCaption(section->Caption());
            item->SetHint(section->Caption());
            item->SetImageIndex(IconIndex(section->Name(), {}));
            item->SetAutoCheck(true);
            item->SetChecked(section->IsVisible());
            item->SetTagObject(section);
            item->OnClick = [this](TTBCustomItem* Sender) { SectionClick(Sender); };
            // Links the two both ways: the item finds its section through TagObject, and the
            // section finds its button through Data.
            section->SetData(SectionsToolbar.Items().Add(std::move(item)));
            anyVisible = anyVisible || section->IsVisible();
            if (details == nullptr && section->ClassID() == sciDetails) details = section;
        }
    }
    // In a design with no rows all sections start hidden, so the details section is clicked open
    // to give the grid something to show. This waits until the update scope has ended, because
    // DoSectionClick rebuilds the bar only outside an update.
    if (!anyVisible && details != nullptr)
        if (auto* item = dynamic_cast<TTBCustomItem*>(details->Data())) item->Click();
}

void TpmrDesignerForm::UpdateSectionsToolbar() {
    const TToolbarUpdate update(SectionsToolbar);
    for (TpmrSection* section : AllSections()) {
        // Used after an import, where the sections stay and only their rows have changed, so the
        // buttons are kept and just their checks follow.
        ShowSection(section, HasDesignRows(section));
        if (auto* item = dynamic_cast<TTBCustomItem*>(section->Data())) item->SetChecked(section->IsVisible());
    }
}

void TpmrDesignerForm::UpdateCaption() {
    std::string caption = prmLangs::_("reports->Designer");
    if (FReport != nullptr) caption += " \u2013 " + FReport->ReportCaption();
    SetCaption(caption);
}

void TpmrDesignerForm::LoadInfo() {
    BuildMenu();
    LoadSections();
}

// ---------------------------------------------------------------- sections bar

void TpmrDesignerForm::SectionClick(TTBCustomItem* Sender) {
    if (Sender == nullptr) return;
    if (auto* section = dynamic_cast<TpmrSection*>(Sender->TagObject())) DoSectionClick(section);
}

void TpmrDesignerForm::DoSectionClick(TpmrSection* ASection) {
    if (ASection == nullptr) return;
    // The toggle's result is the new state, and the button's check is set from it rather than from
    // the button's own auto-check.
    const bool visible = ASection->HitVisible();
    if (auto* item = dynamic_cast<TTBCustomItem*>(ASection->Data())) item->SetChecked(visible);
    if (visible) {
        DesignGrid.SetSection(ASection);
        if (SectionsPropsFormVisible()) FSectionsPropsForm->SetSection(ASection);
    } else if (DesignGrid.Section() == ASection)
        DesignGrid.ClearSection();
    if (!SectionsToolbar.Updating()) SectionsToolbar.Rebuild();
    DesignGrid.Invalidate();
}

// ---------------------------------------------------------------- commands

void TpmrDesignerForm::RunCommand(const std::function<void()>& Command) {
    // EAbort ends a command silently and is caught ahead of the general handler, which would
    // otherwise log it and show a message.
    try {
        Command();
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Designer: ") + E.what());
        prmClasses::MsgBox()->MsgError(E.what());
    }
}

TpmrCellPropsForm* TpmrDesignerForm::CellPropsForm() {
    if (FCellPropsForm == nullptr) {
        FCellPropsForm = std::make_unique<TpmrCellPropsForm>();
        // Closing hides the window instead of freeing it, so FCellPropsForm stays valid and the
        // same window serves the next cell.
        FCellPropsForm->SetCloseAction(caHide);
    }
    if (!FCellPropsForm->Visible()) FCellPropsForm->Show();
    return FCellPropsForm.get();
}

TpmrSectionPropsForm* TpmrDesignerForm::SectionsPropsForm() {
    if (FSectionsPropsForm == nullptr) {
        FSectionsPropsForm = std::make_unique<TpmrSectionPropsForm>();
        // Hidden on close as well, so the pointer can be tested with Visible() later.
        FSectionsPropsForm->SetCloseAction(caHide);
        FSectionsPropsForm->SetReport(FReport.get());
    }
    FSectionsPropsForm->ShowOnFront();
    return FSectionsPropsForm.get();
}

TpmrLayoutsForm* TpmrDesignerForm::LayoutsForm() {
    if (FLayoutsForm == nullptr) {
        FLayoutsForm = std::make_unique<TpmrLayoutsForm>();
        FLayoutsForm->SetReport(FReport.get());
        FLayoutsForm->SetCloseAction(caHide);
    }
    FLayoutsForm->ShowOnFront();
    return FLayoutsForm.get();
}

bool TpmrDesignerForm::CellPropsFormVisible() const {
    return FCellPropsForm != nullptr && FCellPropsForm->Visible();
}

bool TpmrDesignerForm::SectionsPropsFormVisible() const {
    return FSectionsPropsForm != nullptr && FSectionsPropsForm->Visible();
}

void TpmrDesignerForm::LayoutsClick() {
    LayoutsForm();
}

void TpmrDesignerForm::ImportDesignClick() {
    if (FReport == nullptr) return;
    TOpenDialog dialog;
    dialog.SetFilter(DesignFilter);
    if (!dialog.Execute()) return;
    ImportDesign(dialog.FileName());
}

void TpmrDesignerForm::SaveDesignClick() {
    if (FReport == nullptr) return;
    TSaveDialog dialog;
    dialog.SetDefaultExt("report");
    dialog.SetFilter(DesignFilter);
    if (!dialog.Execute()) return;
    SaveDesign(dialog.FileName());
}

void TpmrDesignerForm::ImportDesign(const std::string& FileName) {
    if (FReport == nullptr) return;
    std::unique_ptr<TpmrVQLFileProfiler> profiler = rtl::New<TpmrVQLFileProfiler>(FReport.get());
    profiler->SetFileName(FileName);
    {
        const TGridUpdate update(DesignGrid);
        // The grid lets go of the report before its cells are destroyed. The update scope above
        // keeps it from painting until it is attached again.
        DesignGrid.SetReport(nullptr);
        // Locals are destroyed in reverse order: first restore puts the old design back if the
        // load failed, then this object attaches the grid and refreshes the bar, and last the
        // update scope ends. Declaring it after restore would attach the grid to a half-loaded
        // design.
        struct TRelist {
            TpmrDesignerForm& Form;
            ~TRelist() {
                Form.DesignGrid.SetReport(Form.FReport.get());
                Form.UpdateSectionsToolbar();
            }
        } relist{*this};
        TDesignRestore restore(*profiler);
        // The cell window lets go of its cell before the cells go.
        if (FCellPropsForm != nullptr) FCellPropsForm->SetCell(nullptr);
        FReport->Sections()->ClearDesignItems();
        profiler->LoadReport();
        // Reached only if LoadReport did not throw. Otherwise the old design is loaded from memory
        // and the exception goes on to the caller, which for the menu command is RunCommand.
        restore.Commit();
    }
    DesignGrid.Invalidate();
}

void TpmrDesignerForm::SaveDesign(const std::string& FileName) {
    if (FReport == nullptr) return;
    std::unique_ptr<TpmrVQLFileProfiler> profiler = rtl::New<TpmrVQLFileProfiler>(FReport.get());
    profiler->SetFileName(FileName);
    profiler->SaveReport();
}

void TpmrDesignerForm::ReportNameClick() {
    if (FReport == nullptr) return;
    IParamItem* extension = FReport->Params()->GetParam("_Extension");
    // The dialog edits a local copy, so cancelling leaves the parameter untouched.
    std::string name = extension->GetAsString();
    if (!prmEngines::MsgInput(name, "reports->msgTemplateName")) return;
    extension->SetAsString(name);
    UpdateCaption();
}

void TpmrDesignerForm::ReportPropsClick() {
    if (FReport == nullptr) return;
    if (pmrReportProps::EditReportProps(FReport.get())) UpdateCaption();
}

void TpmrDesignerForm::SectionPropsClick() {
    if (TpmrSection* section = Section()) SectionsPropsForm()->SetSection(section);
}

void TpmrDesignerForm::CellPropsClick() {
    // Without a current cell nothing opens, and for the cell already loaded the window is merely
    // shown.
    if (TpmrDesignCell* cell = DesignGrid.CurDesignCell()) CellPropsForm()->SetCell(cell);
}

void TpmrDesignerForm::ShowCodeEditForm() {
    if (FReport == nullptr) return;
    auto editor = std::make_unique<TCodeEditForm>();
    editor->CodeActiveChk.SetChecked(FReport->CodeActive());
    editor->SetReport(FReport.get());
    // Any other result drops the editor with neither the code nor the active flag written to the
    // report.
    if (editor->ShowModal() != mrOk) return;
    editor->Save();
    FReport->SetCodeActive(editor->CodeActiveChk.Checked());
}

// ---------------------------------------------------------------- showing and closing

void TpmrDesignerForm::DoShow() {
    UpdateCaption();
    TpmrForm::DoShow();
}

void TpmrDesignerForm::DoLanguageChanged(const TprmLanguageInfo& Info) {
    TpmrForm::DoLanguageChanged(Info);
    // Captions are translated while the items are made, so the menu is built again after the base
    // class has handled the change.
    BuildMenu();
    LoadSections();
}

bool TpmrDesignerForm::CloseQuery() {
    if (!TpmrForm::CloseQuery()) return false;
    const Integer answer =
        prmEngines::MsgCustom("reports->msgSaveReport", {mcYes, mcNo, mcCancel}, mcYes, mcCancel, msgkConfirmation);
    // No closes without saving, and Yes goes on to save. Any other answer keeps the window open.
    if (answer == mrNo) return true;
    if (answer != mrYes) return false;
    // With no report or no profiler there is nothing to save through, so the window closes.
    if (FReport == nullptr || FReport->Profiler() == nullptr) return true;
    try {
        FReport->Profiler()->SaveReport();
    } catch (const std::exception& E) {
        // The design stays open rather than lost.
        prmClasses::LogWriteln(std::string("Cannot save the design: ") + E.what());
        prmClasses::MsgBox()->MsgError(E.what());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- unit routines

namespace pmrDesigner {

std::shared_ptr<IkvrReportDesigner> CreateDesignerForm() {
    TpmrDesignerForm* form = TprmForm::CreateAs<TpmrDesignerForm>();
    // Taken before the rest of the setup: if a later step throws, this pointer's deleter still
    // releases the window, as no report has been handed over yet.
    std::shared_ptr<IkvrReportDesigner> designer = form->DesignerInterface();
    TApplication* app = Application();
    TCustomForm* main = app != nullptr ? app->MainForm() : nullptr;
    // The window becomes a child only inside another form that is an MDI main form; in other cases
    // it stays a top-level window.
    if (main != nullptr && main != form && main->FormStyle() == fsMDIForm) {
        // Holds back painting of the main form during the switch to a child window, and lets it
        // resume even if one of the steps throws.
        struct TPaintLock {
            TPaintLock() { prmUtils::LockMainFormPaint(); }
            ~TPaintLock() { prmUtils::UnLockMainFormPaint(); }
        } lock;
        form->SetFormStyle(fsMDIChild);
        form->SetPosition(poDefault);
        form->FitToClient();
    }
    return designer;
}

} // namespace pmrDesigner
