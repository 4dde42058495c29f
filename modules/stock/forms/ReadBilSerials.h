#pragma once

// The serial picker of the bill serials (unit ReadBilSerials): the serials
// the stock knows of one material (or of all) whose text holds the search
// text, reloaded once 300 ms after the last key; only those still in stock
// when "PositiveSerial" (a user option the check box keeps on closing) is set. The
// page and arrow keys in the search edit move the grid. Main thread only.

#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/grids/stcGridsSerials.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace ReadBilSerials {

inline constexpr std::string_view Caption = "تحديد الارقام التسلسلية";
inline constexpr Cardinal ReloadDelay = 300;

// The picker for material vElement (0: all) with vSerial as search text;
// OK gives the current row's serial, Cancel a cleared record.
TMatSerialInfo DoLookupBilSerial(Integer vElement, const std::string& vSerial);

} // namespace ReadBilSerials

class TReadBilSerialsForm : public TstcForm {
public:
    TReadBilSerialsForm();
    ~TReadBilSerialsForm() override;
    std::string ClassName() const override { return "TReadBilSerialsForm"; }

    Integer Element() const { return FElement; }
    void SetElement(Integer vElement) { FElement = vElement; }
    // The timer stopped, the grid reloaded.
    void Reload();
    Integer ReloadCount() const { return FReloadCount; }

    TprmEdit SerialsEdit;
    TMatSerialsGrid& SerialsGrid() const { return *FGrid; }
    TprmCheckBox PositiveSerialChk;
    TTimer ReloadTimer;
    TButton OKBtn;
    TButton CancelBtn;

    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    // The check box kept as the user option.
    void DoClose(TCloseAction& Action) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    std::unique_ptr<TMatSerialsGrid> FGrid;
    Integer FElement = 0;
    Integer FReloadCount = 0;
};
