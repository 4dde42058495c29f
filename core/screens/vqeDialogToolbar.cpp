/*
 * Fills a toolbar along the top of a dialog from a list of entries, one button with icon and
 * caption for each, and hands every created item back through its entry.
 */
#include "core/screens/vqeDialogToolbar.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmLangs.h"

#include <memory>

namespace vqeDialogControls {

void BuildTopToolbar(TTBXToolbar& vToolbar, TWinControl& vParent, Integer vWidth,
                     std::initializer_list<TToolbarEntry> vEntries) {
    vToolbar.SetName("Toolbar");
    vToolbar.SetParent(&vParent);
    vToolbar.SetBounds(0, 0, vWidth, 30);
    vToolbar.SetAlign(alTop);
    // Without resources the buttons still work, just with no image list and index -1.
    TprmAppResources* resources = prmEngines::AppRes();
    vToolbar.SetImages(resources != nullptr ? resources->Icons16() : nullptr);
    vToolbar.BeginUpdate();
    for (const TToolbarEntry& entry : vEntries) {
        auto item = std::make_unique<TTBXItem>();
        item->SetName(entry.Name);
        item->SetCaption(prmLangs::_(entry.Caption));
        item->SetDisplayMode(nbdmImageAndText);
        item->SetImageIndex(resources != nullptr ? resources->FindIconIndex(entry.Icon, "") : -1);
        // The handler keeps its own copy of the callback, because the entries may be gone by the
        // time the button is clicked.
        item->OnClick = [click = entry.Click](TTBCustomItem*) {
            if (click) click();
        };
        entry.Item = vToolbar.Items().Add(std::move(item));
    }
    vToolbar.EndUpdate();
}

} // namespace vqeDialogControls
