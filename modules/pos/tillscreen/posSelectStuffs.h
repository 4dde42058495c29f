#pragma once

// The touch picker: one text out of a list, shown as touch buttons a third
// of the dialog wide, paged, and filtered by a text typed on the keyboard.

#include "modules/pos/tillcore/posCtrls.h"
#include "modules/pos/tillcore/posStuffs.h"
#include "modules/pos/tillscreen/posExCtrls.h"
#include "platform/rtl/rtlStrings.h"

#include <memory>
#include <string>

class TposSelectStuffsForm;

// An item button with a text of its own.
class TpodButtonStuff : public TposButtonStuff {
public:
    std::string ClassName() const override { return "TpodButtonStuff"; }
    std::string Command;
};

// A picker's button: a touch chooses its caption.
class TposSelectCommand : public TposButtonStuff {
public:
    std::string ClassName() const override { return "TposSelectCommand"; }
    TposSelectStuffsForm* Form() const { return FForm; }
    // Not owned.
    void SetForm(TposSelectStuffsForm* Value) { FForm = Value; }
    void DoClick() override;

private:
    TposSelectStuffsForm* FForm = nullptr;
};

class TposSelectStuffsForm : public TposForm {
public:
    TposSelectStuffsForm();
    ~TposSelectStuffsForm() override;
    std::string ClassName() const override { return "TposSelectStuffsForm"; }

    TposStuffs Stuffs;
    TposTextEdit FilterEdit;
    TposButton CancelBtn;
    TposButton ItemsNextBtn;
    TposButton ItemsPriorBtn;

    const std::string& Text() const { return FText; }
    // One button per text, in order, then Reload.
    void LoadItems(const TStrings& vItems);
    // The buttons whose caption holds the filter's text (case respected).
    void Reload();
    // The caption chosen; ends the dialog with OK.
    void Choose(const std::string& vText);

private:
    std::string FText;
    std::shared_ptr<TposStuffItems> FItems;
};

namespace posSelectStuffs {
// True, with vText the text chosen, when one was touched.
bool DoSelectStuff(const TStrings& vItems, std::string& vText);
} // namespace posSelectStuffs
