#pragma once

// The hotel's data-aware pickers and form bases (unit htlDBCtrls): look-up
// edits of the rooms, guests, room states and classes, booking classes,
// bookings and groups; the lists of booking states and entry kinds; the
// check list of the hotel bill kinds; and the bases of the module's forms,
// whose texts stand in the "Hotels" section of the language store. Each is a
// framework control given its table, key, name and code and at most one
// filter or setting of its own; values reach the database bound.

#include "modules/hotel/controls/htlExtCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/forms/vqaDBForms.h"
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkToolbars.h"

#include <memory>
#include <string>
#include <vector>

// The rooms (Hotels), of one class when HtlClass is not 0.
class THotelsEdit : public TvqaSubAccountsEdit {
public:
    THotelsEdit();
    std::string ClassName() const override { return "THotelsEdit"; }
    Integer HtlClass() const { return FHtlClass; }
    // A class other than 0 clears a shown room of another class.
    void SetHtlClass(Integer Value);

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetChainGuid() override { return "htlRooms"; }

private:
    Integer FHtlClass = 0;
};

// The guests; a new one is added through "AddNewGuest" only for a user
// allowed "htlGuests" and "htlGuests.Insert".
class ThtlGuestsEdit : public TvqaSubAccountsEdit {
public:
    ThtlGuestsEdit();
    std::string ClassName() const override { return "ThtlGuestsEdit"; }
    // The seed a new guest is added through; "" for none.
    std::string AddNewSeed() { return DoGetAddNewGuid(); }

protected:
    std::string DoGetAddNewGuid() override;
    std::string DoGetChainGuid() override { return "htlGuests"; }
};

class ThtlRomStatesEdit : public TvqeLookupEdit {
public:
    ThtlRomStatesEdit();
    std::string ClassName() const override { return "ThtlRomStatesEdit"; }
};

class ThtlRomClassesEdit : public TvqeLookupEdit {
public:
    ThtlRomClassesEdit();
    std::string ClassName() const override { return "ThtlRomClassesEdit"; }
    // Shows the class of room vRoom (its name and id) when it has one;
    // nothing for 0 or a room without a class.
    void LoadFromRoom(Integer vRoom);
};

class ThtlBokClassesEdit : public TvqeLookupEdit {
public:
    ThtlBokClassesEdit();
    std::string ClassName() const override { return "ThtlBokClassesEdit"; }
};

class ThtlBookingsEdit : public TvqeLookupEdit {
public:
    ThtlBookingsEdit();
    std::string ClassName() const override { return "ThtlBookingsEdit"; }
};

// The booking groups; UData names the shown group by its UID.
class ThtlBokGroupsEdit : public TvqeLookupEdit {
public:
    ThtlBokGroupsEdit();
    std::string ClassName() const override { return "ThtlBokGroupsEdit"; }
    const std::string& UData() const { return FUData; }
    // The value becomes the group's BkgID; 0 (no query) for "" or "0", or no row.
    void SetUData(const std::string& Value);

private:
    std::string FUData;
};

// Every booking state with "all" (0) first, in the pickers' order, "all" selected.
class ThtlBokStatesBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "ThtlBokStatesBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// The booking states but "all" (0), in the pickers' order, none selected.
class ThtlBokStatesList : public TprmListBox {
public:
    std::string ClassName() const override { return "ThtlBokStatesList"; }
    void LoadItems() override;
};

namespace htlDBCtrls {

// An entry kind's title in the user's language ("msg" + the kind).
std::string BkenGuidTitle(const std::string& Guid);

// A dialog's note memo in the slot (vLeft, vTop, vWidth) of its labelled
// edits: the label "ملاحظات" in the slot's first vLabelWidth, where the
// edits have theirs, and the memo beside it, vHeight high.
void PlaceNote(TLabel& vLabel, TMemo& vNote, TWinControl& vParent, Integer vLeft, Integer vTop, Integer vWidth,
               Integer vLabelWidth, Integer vHeight = 24);

} // namespace htlDBCtrls

// The four entry kinds: Service, Due, Payment, Bill.
class ThtlBkenGuidList : public TprmListBox {
public:
    std::string ClassName() const override { return "ThtlBkenGuidList"; }
    void LoadItems() override;
};

// The document kinds of the hotel bills only (option "MnoIshtl").
class ThtlBillsMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "ThtlBillsMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class ThtlForm : public TvqrForm {
public:
    std::string ClassName() const override { return "ThtlForm"; }
    std::string SupportLangSource() override { return "Hotels"; }
};

class ThtlDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "ThtlDBForm"; }
    std::string SupportLangSource() override { return "Hotels"; }
};

// The base of the hotel's document forms.
class ThtlMunimentForm : public TvqaMunimentForm {
public:
    std::string ClassName() const override { return "ThtlMunimentForm"; }
    std::string SupportLangSource() override { return "Hotels"; }
};

// The base of the hotel reports' parameter forms: the accounting one as it is.
class ThtlReportForm : public TvqaReportForm {
public:
    std::string ClassName() const override { return "ThtlReportForm"; }
};

class ThtlReceptionMuniment;

// A booking bar of the database plan: a double click shows the booking (in
// the room classes' mode nothing).
class TvqeReceptionItem : public TReceptionItem {
public:
    void DblClick() override;
};

// The room plan bound to the hotel database (unit htlDBCtrls). Each reload
// reads the room states, the hotel groups (the sections), the rooms and the
// bookings of the days shown; in the room classes' mode one section of the
// classes, a bar per class and night reading "taken / rooms". Reload
// parameters: "ShowRomClasses", "Root" (the hotel of the bookings, 0 all),
// "Text" (guests' names and codes searched, bound), "ShowDone" (the
// finished bookings too). Reads go through the session's transaction.
class TvqeReceptionManager : public TReceptionManager {
public:
    TvqeReceptionManager();
    ~TvqeReceptionManager() override;
    std::string ClassName() const override { return "TvqeReceptionManager"; }

    Integer Muniment = 0;
    // The reception kind of Muniment; nullptr when it is none.
    ThtlReceptionMuniment* MunItem() const;
    // The reload parameters, then a reload.
    void UpdateParams(const TManagedParams& vParams);
    const TManagedParams& ReloadParams() const { return FParams; }
    bool ShowRomClasses() const;
    // The room classes as the plan was made (RmcsID, RmcsName).
    const std::vector<std::pair<Integer, std::string>>& RomClasses() const { return FRomClasses; }
    // The menus of the selected room; nullptr without one. A state or class
    // chosen opens its editor, and the plan reloads when it wrote.
    TTBXPopupMenu* RomStatePopupMenu();
    TTBXPopupMenu* RomClassPopupMenu();
    std::string SelectedPartClassName() const;
    // The booking actions' "Register" on the room, from the date.
    bool CreateItem(Integer vPart, TDateTime vDate) override;
    void DoPartDblClick(TPartItem* vPart) override;
    bool DoChangePartState(TPartItem* vPart, Integer vOld, Integer vNew) override;
    void DoReload() override;

private:
    void LoadRooms(TkvcSQLTransaction& vTR);
    void LoadRomClasses(TkvcSQLTransaction& vTR);

    TManagedParams FParams;
    std::vector<std::pair<Integer, std::string>> FRomClasses;
    std::unique_ptr<TTBXPopupMenu> FRomStatePopupMenu;
    std::unique_ptr<TTBXPopupMenu> FRomClassPopupMenu;
};
