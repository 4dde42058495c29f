#pragma once

// The fingers of one element: the ten fingers listed by name, the picture
// of the selected finger's stored fingerprint beside them, and the
// enrolment dialog (vqeEditFinger) on a double click. Main thread only.

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace vqeElmFingers {

inline constexpr std::string_view Caption = "البصمات";
inline constexpr Integer FingerCount = 10;

} // namespace vqeElmFingers

// The fingers list: a double click reaches OnDblClick.
class TvqeFingersListBox : public TvqeDblClickable<TprmListBox> {
public:
    std::string ClassName() const override { return "TvqeFingersListBox"; }
};

class TvqeElmFingersForm : public TvqeForm {
public:
    TvqeElmFingersForm();
    ~TvqeElmFingersForm() override;
    std::string ClassName() const override { return "TvqeElmFingersForm"; }

    Integer Element() const { return FElement; }
    // Another element: the title shows its code and name.
    void SetElement(Integer Value);
    Integer Finger() const { return FFinger; }
    // Another finger: the list selects it and the picture is read again.
    void SetFinger(Integer Value);
    // The stored fingerprint's picture of element and finger (the session's
    // blurred copy, or the program's "images/fp.png"); empty when none.
    void ReloadImage();
    // Enrols the current finger (vqeEditFinger::DoEditFinger); the picture
    // again when it reports a change.
    void EditFinger();

    // The title bar: the element's code and name, white and bold on grey.
    TPanel ElmNameLbl;
    TImage FingerImage;
    // Made through rtl::New (the list box builds its items once created):
    // fingers 1 to 10, each its translated name with its number as tag.
    std::unique_ptr<TvqeFingersListBox> FingersListBoxOwned;
    TvqeFingersListBox& FingersListBox;
    TButton OKBtn;

private:
    Integer FElement = 0;
    Integer FFinger = 0;
};

namespace vqeElmFingers {

// The fingers dialog of vElement on finger 1: false at once for 0, else
// whether it was closed with OK.
bool DoEditElmFingers(Integer vElement);

// Fills vqeDBCtrls::EditElmFingersProc with DoEditElmFingers (done when the
// library loads).
void Register();

} // namespace vqeElmFingers
