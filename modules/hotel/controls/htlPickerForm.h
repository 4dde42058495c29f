#pragma once

// A picker over one of the hotel's paged lists (ThtlBookingsGrid,
// ThtlEntriesGrid): the list of the caller's filters above a filter edit
// whose text ("Text") narrows it. Return or a double click closes it with
// the cursor row, Escape without; the list's moves reach the list while the
// focus stays in the edit. A row's name is what the picker answers.

#include "modules/hotel/controls/htlDBCtrls.h"

#include "modules/stock/controls/stcPickKeys.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <memory>
#include <string>

struct ThtlPickerLayout {
    const char* FormName;
    std::string Caption;
    const char* ListName;
    Integer Width;
    // Whether Load shows the caller's "Text" in the filter edit.
    bool ShowsCallersText;
};

template <class TList> class ThtlPickerForm : public ThtlForm {
    std::unique_ptr<TList> FList;

public:
    explicit ThtlPickerForm(const ThtlPickerLayout& vLayout)
        : FList(rtl::New<TList>()), List(*FList), FShowsCallersText(vLayout.ShowsCallersText) {
        constexpr Integer height = 347;
        constexpr Integer filterHeight = 26;
        vqeDialogControls::Frame(*this, vLayout.FormName, vLayout.Caption, vLayout.Width, height, false);
        SetPosition(poScreenCenter);
        SetKeyPreview(true);
        List.SetName(vLayout.ListName);
        List.SetParent(this);
        List.SetRows(9999);
        List.SetBounds(0, 0, vLayout.Width, height - filterHeight - 4);
        List.SetAnchors({akLeft, akTop, akRight, akBottom});
        List.OnDblClick = [this] { SetModalResult(mrOk); };
        FilterEdit.SetName("FilterEdit");
        FilterEdit.SetParent(this);
        FilterEdit.SetLabelStyle(elsLabel);
        FilterEdit.SetLabelWidth(155);
        FilterEdit.SetLabelText(prmLangs::_("تصفيه"));
        FilterEdit.SetHint(prmLangs::_("تصفيه"));
        FilterEdit.SetBounds(0, height - filterHeight, vLayout.Width, filterHeight);
        FilterEdit.SetAnchors({akLeft, akRight, akBottom});
        FilterEdit.SetTabOrder(0);
        FilterEdit.OnHitChange = [this] { Reload(); };
        for (TControl* control : std::initializer_list<TControl*>{&List, &FilterEdit})
            control->SetBiDiMode(BiDiMode());
        vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    }

    ~ThtlPickerForm() override {
        BeforeDestruction();
        FilterEdit.OnHitChange = nullptr;
        List.OnDblClick = nullptr;
        for (TControl* control : std::initializer_list<TControl*>{&List, &FilterEdit})
            control->SetParent(nullptr);
    }

    // Keeps the filters and reloads.
    void Load(const TManagedParams& vParams) {
        FParams = vParams;
        if (FShowsCallersText) FilterEdit.SetText(FParams.GetData("Text").AsString());
        Reload();
    }

    // The filters with the edit's text as "Text", the list's first page again.
    void Reload() {
        FParams.Force("Text").SetAsString(FilterEdit.Text());
        List.Reload(FParams);
    }

    // The cursor row's name; "" without one.
    std::string Chosen() const {
        const Integer row = List.CurRow();
        if (row < 0 || row >= List.RowCount()) return {};
        const TprmRow* gridRow = List.Columns()->GetRows(row);
        return gridRow != nullptr ? gridRow->Name() : std::string();
    }

    TList& List;
    TvqeFilterEdit FilterEdit;

    // Return and Escape close the picker, the list's moves reach the list.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override {
        return stcPickKeys::PickerKeyDown(*this, List, Key) || ThtlForm::PreviewKeyDown(Key, Shift);
    }

protected:
    void DoShow() override {
        ThtlForm::DoShow();
        FilterEdit.SetFocus();
    }

private:
    const bool FShowsCallersText;
    TManagedParams FParams;
};

namespace htlPickerForm {

// The picker TForm on vParams, modal: the chosen row's name, "" when
// cancelled or when the list is empty.
template <class TForm> std::string Pick(const TManagedParams& vParams) {
    auto* form = TprmForm::CreateModal<TForm>();
    form->Load(vParams);
    if (form->ShowModal() != mrOk) return {};
    return form->Chosen();
}

} // namespace htlPickerForm
