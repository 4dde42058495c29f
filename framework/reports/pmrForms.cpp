#include "framework/reports/pmrForms.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/graphics/prmControlsCustom.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"

#include <QWidget>

namespace {

constexpr int VkControl = 0x11;

void ShowWithoutActivating(TControl* Control) {
    if (QWidget* widget = Control->Widget()) widget->setAttribute(Qt::WA_ShowWithoutActivating);
    Control->SetVisible(true);
    if (auto* container = dynamic_cast<TWinControl*>(Control))
        for (int i = 0; i < container->ControlCount(); ++i)
            if (auto* child = dynamic_cast<TWinControl*>(container->Controls(i))) ShowWithoutActivating(child);
}

} // namespace

// --- TpmrForm ---------------------------------------------------------------------------------

void TpmrForm::ShowNormal() {
    if (TCustomControlHelper(*this).DesigningState()) return;
    TApplication* app = Application();
    TCustomForm* main = app != nullptr ? app->MainForm() : nullptr;
    if (main != nullptr && main != this && main->FormStyle() == fsMDIForm && FormStyle() == fsNormal) {
        SetFormStyle(fsMDIChild);
        FitToClient();
    }
    Show();
}

void TpmrForm::NoActivate() {
    ShowWithoutActivating(this);
}

// --- TpmrCellForm -----------------------------------------------------------------------------

TpmrCellForm::TpmrCellForm() {
    SetVisible(false);
}

void TpmrCellForm::AttachCell(TpmrDesignCell* Cell, TWinControl* Parent) {
    SetParent(Parent);
    FCell = Cell;
    if (FCell != nullptr) {
        InitData();
        const bool wasLocked = FLock;
        Lock();
        ReadData();
        FLock = wasLocked;
    }
    SetParentFont(true);
    if (TFrameheart* core = prmEngines::Core()) core->ScaleControl(this);
}

void TpmrCellFormClassList::Add(TpmrCellFormClass Class) {
    const std::string key = rtl::ClassNameKey(Class.Name);
    for (const TpmrCellFormClass& item : FItems)
        if (rtl::ClassNameKey(item.Name) == key)
            throw EInvalidOperation("A class named " + Class.Name + " already exists");
    FItems.push_back(std::move(Class));
}

void TpmrCellFormClassList::Unregister(const std::string& Name) {
    const std::string key = rtl::ClassNameKey(Name);
    std::erase_if(FItems, [&key](const TpmrCellFormClass& Item) { return rtl::ClassNameKey(Item.Name) == key; });
}

std::vector<const TpmrCellFormClass*> TpmrCellFormClassList::Supporting(const TpmrLayout* Layout) const {
    std::vector<const TpmrCellFormClass*> result;
    for (const TpmrCellFormClass& item : FItems)
        if (item.Support(Layout)) result.push_back(&item);
    return result;
}

namespace pmrForms {

TpmrCellFormClassList& LayoutFormClasses() {
    static TpmrCellFormClassList classes;
    return classes;
}

} // namespace pmrForms

// --- TpmrDragNode -----------------------------------------------------------------------------

TpmrDragNode::TpmrDragNode(TpmrDesignCell* ANode)
    : FImageList(std::make_unique<TCustomImageList>(10, 10)), FNode(ANode) {}

TpmrDragNode::TpmrDragNode(std::unique_ptr<TpmrDesignCell> ANewNode)
    : FImageList(std::make_unique<TCustomImageList>(10, 10)), FNode(ANewNode.get()), FNewNode(std::move(ANewNode)) {}

// A new cell no drop took is freed with FNewNode.
TpmrDragNode::~TpmrDragNode() = default;

bool TpmrDragNode::IsNewNode() const {
    return FNode != nullptr && FNode->Row() == nullptr;
}

std::unique_ptr<TpmrDesignCell> TpmrDragNode::TakeNewNode() {
    return std::move(FNewNode);
}

bool TpmrDragNode::Copying() {
    return osDesktop::Desktop().IsKeyDown(VkControl);
}

Qt::CursorShape TpmrDragNode::GetDragCursor(bool Accepted, Integer /*X*/, Integer /*Y*/) {
    if (!Accepted) return Qt::ForbiddenCursor;
    FTargetShowsDragImages = true;
    return Copying() ? Qt::DragCopyCursor : Qt::DragMoveCursor;
}
