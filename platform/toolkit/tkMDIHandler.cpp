/*
 * Moves a document window's bar into the main window's bar while that document is active. An event
 * filter on the document's widget calls Merge on activation and Unmerge on hiding or closing. The
 * merge state lives in the bars (MergedInto), not here, so both calls may be repeated. The form
 * and the bar are held by reference and must outlive the handler, whose destructor still uses
 * them.
 */
#include "platform/toolkit/tkMDIHandler.h"

#include "platform/toolkit/tkForms.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

// A control's whole subtree is searched before its next sibling, so a bar nested in an earlier
// panel wins over a later direct child.
TTBXToolbar* FirstBar(const TWinControl& Parent) {
    for (int i = 0; i < Parent.ControlCount(); ++i) {
        TControl* control = Parent.Controls(i);
        if (auto* bar = dynamic_cast<TTBXToolbar*>(control)) return bar;
        if (auto* inner = dynamic_cast<TWinControl*>(control))
            if (TTBXToolbar* bar = FirstBar(*inner)) return bar;
    }
    return nullptr;
}

} // namespace

// Follows the document window's activation, hiding and closing.
class TTBXMDIHandler::TWatcher : public QObject {
public:
    explicit TWatcher(TTBXMDIHandler& Handler) : FHandler(Handler) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::WindowActivate:
            FHandler.Merge();
            break;
        case QEvent::Hide:
        case QEvent::Close:
            FHandler.Unmerge();
            break;
        default:
            break;
        }
        // The event is only observed: the base filter returns false, so the window still handles
        // it.
        return QObject::eventFilter(Watched, Event);
    }

private:
    TTBXMDIHandler& FHandler;
};

TTBXMDIHandler::TTBXMDIHandler(TCustomForm& Child, TTBXToolbar& Bar)
    : FChild(Child), FBar(Bar), FWatcher(std::make_unique<TWatcher>(*this)) {
    if (QWidget* widget = FChild.Widget()) widget->installEventFilter(FWatcher.get());
}

TTBXMDIHandler::~TTBXMDIHandler() {
    // The filter goes first, so no activation can merge the bar again during the teardown.
    if (QWidget* widget = FChild.Widget()) widget->removeEventFilter(FWatcher.get());
    Unmerge();
}

TTBXToolbar* TTBXMDIHandler::MainBarOf(const TCustomForm& Form) {
    return FirstBar(Form);
}

void TTBXMDIHandler::Merge() {
    TApplication* app = Application();
    TCustomForm* main = app != nullptr ? app->MainForm() : nullptr;
    const bool document = main != nullptr && main != &FChild && main->FormStyle() == fsMDIForm &&
                          FChild.FormStyle() == fsMDIChild && FChild.Visible();
    TTBXToolbar* host = document ? MainBarOf(*main) : nullptr;
    // The host can be this very bar, which must not be merged into itself.
    if (host == nullptr || host == &FBar) {
        Unmerge();
        return;
    }
    host->MergeBar(&FBar);
}

void TTBXMDIHandler::Unmerge() {
    // Does nothing when this bar is not merged, so another document's merge stays in place.
    if (TTBXToolbar* host = FBar.MergedInto()) host->MergeBar(nullptr);
}
