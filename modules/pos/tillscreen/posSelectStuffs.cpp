/*
 * Shows a list of texts as touch buttons and returns the one touched. LoadItems builds a button
 * per text into FItems, which keeps them all for the dialog's life; Reload gives the panel a
 * second list holding just those that match the filter. A touch runs from the button's DoClick to
 * Choose, which stores the text and ends the dialog, and DoSelectStuff then reads it.
 */
#include "modules/pos/tillscreen/posSelectStuffs.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkGraphics.h"

void TposSelectCommand::DoClick() {
    TposButtonStuff::DoClick();
    // The form is null until SetForm; a button without one has nothing to choose for.
    if (FForm) FForm->Choose(Caption());
}

TposSelectStuffsForm::TposSelectStuffsForm() {
    SetName("TposSelectStuffsForm");
    SetCaption("اختيار");
    FollowApplicationBiDiMode();
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(640, 480);
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    PlaceControl(FilterEdit, 10, 10, 620, 52);
    FilterEdit.SetThemeID("Text");
    // The keyboard closed with OK: the buttons follow the new filter.
    FilterEdit.OnShowInput = [this] { Reload(); };
    Stuffs.SetName("Stuffs");
    Stuffs.SetParent(this);
    PlaceControl(Stuffs, 10, 70, 620, 330);
    Stuffs.SetItemHeight(56);
    Stuffs.SetItemPadding(2);
    Stuffs.SetAutoActive(true);
    Stuffs.SetColumns(3);
    Stuffs.Font().SetSize(14);
    const struct {
        TposButton* Button;
        const char* Name;
        const char* Caption;
        const char* Theme;
        Integer Left;
    } buttons[] = {{&ItemsPriorBtn, "ItemsPriorBtn", "السابق", "Tools", 10},
                   {&ItemsNextBtn, "ItemsNextBtn", "التالي", "Tools", 220},
                   {&CancelBtn, "CancelBtn", "إلغاء", "Cancel", 430}};
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetParent(this);
        PlaceControl(*b.Button, b.Left, 408, 200, 62);
        b.Button->SetCaption(b.Caption);
        b.Button->SetThemeID(b.Theme);
    }
    ItemsNextBtn.OnClick = [this] { Stuffs.NextPage(); };
    ItemsPriorBtn.OnClick = [this] { Stuffs.PriorPage(); };
    CancelBtn.OnClick = [this] { SetModalResult(mrCancel); };
}

TposSelectStuffsForm::~TposSelectStuffsForm() {
    // The panel lets go of the buttons before the list that owns them goes.
    Stuffs.SetItems(nullptr);
}

void TposSelectStuffsForm::LoadItems(const TStrings& vItems) {
    // The panel drops its list before FItems is replaced, since that list refers to buttons the
    // old FItems owns.
    Stuffs.SetItems(nullptr);
    FItems = std::make_shared<TposStuffItems>(&Stuffs, false, true);
    for (Integer i = 0; i < vItems.Count(); ++i) {
        // release() hands the new button over to FItems. The cast holds because the item added is
        // a TposSelectCommand.
        auto* button = static_cast<TposSelectCommand*>(FItems->Add(rtl::New<TposSelectCommand>().release()));
        button->SetForm(this);
        button->SetCaption(vItems.Strings(i));
        button->SetColor(tkGraphics::RGB(70, 130, 180));
        button->SetSize(Width() / 3);
        button->SetMultiLine(true);
    }
    Reload();
}

void TposSelectStuffsForm::Reload() {
    auto shown = std::make_shared<TposStuffItems>(&Stuffs, true, false);
    const std::string& filter = FilterEdit.Text();
    if (FItems)
        for (Integer i = 0; i < FItems->GetCount(); ++i)
            if (TposStuffItem* item = FItems->Items(i); item->DisplayText().find(filter) != std::string::npos)
                shown->Add(item);
    // Noted before the move, which leaves shown empty.
    const bool any = shown->GetCount() > 0;
    Stuffs.SetItems(std::move(shown));
    // Selects the first match, and only when there is one.
    if (any) Stuffs.SetItemIndex(0);
}

void TposSelectStuffsForm::Choose(const std::string& vText) {
    FText = vText;
    SetModalResult(mrOk);
}

namespace posSelectStuffs {

bool DoSelectStuff(const TStrings& vItems, std::string& vText) {
    auto form = rtl::New<TposSelectStuffsForm>();
    form->LoadItems(vItems);
    // A cancelled picker returns before vText is touched, so the caller keeps its text.
    if (form->ShowModal() != mrOk) return false;
    vText = form->Text();
    return true;
}

} // namespace posSelectStuffs
