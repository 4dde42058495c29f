#pragma once

// What the quick-creation dialogs of the accounting module share (unit
// vqaAddNewBase): a look-up's add-new opens one of them for a name it does
// not know. The base holds the name edit, OK and Cancel, the look-up that
// asked and the record made; it lays out the common rows, keeps the user
// options before the creation, checks the insert right and the name on OK,
// and creates in one transaction of the session with the descriptor values.
//
// Their seeds are internal, so any look-up may run them: each dialog asks
// for its card's insert right itself. Main thread only.

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/dbcontrols/prmLookupEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <string>
#include <string_view>

class TAccAgent;
struct TFormClass;
class TSeedItem;
class TSeedItems;
class TvqeElmDscDataGrid;
class TvqeSession;

namespace vqaAddNewBase {

// Lists the internal modal seed vName that opens vFormClass, once; the seed
// already listed otherwise.
TSeedItem* RegisterSeed(TSeedItems* vItems, std::string_view vName, const TFormClass& vFormClass);

} // namespace vqaAddNewBase

class TAddNewElementForm : public TvqForm {
public:
    ~TAddNewElementForm() override;
    std::string ClassName() const override { return "TAddNewElementForm"; }

    TprmLookupEdit* EditControl() const { return FEditControl; }
    // The record made by the last OK; 0 before.
    Integer NewID() const { return FNewID; }
    // Whether the user may add what the dialog makes now.
    virtual bool CanInsert() const = 0;

    // After the framework's checks: the user options, then on OK the record.
    bool CloseQuery() override;

    TprmEdit NameEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    TAddNewElementForm() = default;

    // The look-up from the parameters, and the typed name it proposes.
    void DoParamsChanged() override;
    // The right and the name; then DoInitInsertValidators for the rest.
    void DoInitCloseValidators(Integer vCloseMode) override;
    virtual void DoInitInsertValidators() {}
    // The dialog's values come from the parameters and the user options, not
    // from saved control defaults.
    std::string DefaultsProfileName() override { return {}; }
    std::string SupportLangSource() override { return "Accounts"; }

    // Whether OK may create: a look-up to fill and the right, unless the
    // dialog also creates without a look-up.
    virtual bool MayCreate() const { return FEditControl != nullptr && CanInsert(); }
    // The options the dialog remembers for the next time.
    virtual void SaveOptions() {}
    virtual void InsertRecord() = 0;

    // The session when it is connected, else nullptr.
    static TvqeSession* ConnectedSession();

    // The common layout: a labelled edit row, a check box, the descriptors
    // grid, OK and Cancel side by side.
    template <class TEdit>
    void PlaceRow(TEdit& vEdit, const char* vName, const char* vLabel, Integer vTop, Integer vTabOrder) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(90);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(8, vTop, 384, 24);
        vEdit.SetTabOrder(vTabOrder);
    }
    void PlaceCheck(TprmCheckBox& vCheck, const char* vName, const char* vCaption, Integer vLeft, Integer vTop,
                    Integer vWidth, Integer vTabOrder);
    void PlaceDescriptors(TvqeElmDscDataGrid& vGrid, const char* vName, Integer vTop, Integer vTabOrder);
    void PlaceButtons(Integer vTop, Integer vTabOrder, bool vOKDefault);
    // Mirrors for the reading direction, gives a new record's descriptors
    // their empty values and focuses the name.
    void FinishLayout(TvqeElmDscDataGrid& vGrid);

    // Creates the record with vCreate and its descriptor values in one
    // transaction, or neither, then puts it into the look-up that asked.
    void InsertWith(TvqeElmDscDataGrid& vGrid, const std::function<Integer(TAccAgent&, TvqeSession&)>& vCreate);

    TprmLookupEdit* FEditControl = nullptr;
    Integer FNewID = 0;
};
