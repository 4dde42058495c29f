#pragma once

// The kinds screen of a module group: the firm's document kinds of the
// groups the screen serves (the Group of the kinds' static data: "Accounting",
// "Stocks" ...), each listed as "name (number) - kind". From it an
// administrator adds a kind of a class the kind registry holds for those
// groups (name, number, group of the menu), opens a kind's settings dialog
// (TvqeMunPropsForm), renames and renumbers it, and deletes a kind no document
// uses; a kind with documents (rows of "Journals" of that kind) is refused
// with the reason in the user's language. Every change reloads the session's
// kinds, so the menus follow.
//
// A module derives one screen per group list (DoGetGroups) and registers a
// seed for it. Main thread only.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCustomMunimentItem;

namespace vqeManageMuniments {

inline constexpr std::string_view Caption = "انواع المستندات";
// The messages: a kind with documents, a kind without a name, a number that
// is not one, and the question before a kind goes.
inline constexpr const char* MsgHasDocuments = "msgKindHasDocuments";
inline constexpr const char* MsgNameRequired = "msgKindNameRequired";
inline constexpr const char* MsgBadNumber = "msgKindBadNumber";
inline constexpr const char* MsgConfirmDelete = "msgKindConfirmDelete";

// The number of documents of the kind vID ("Journals" rows); 0 without a session.
Int64 KindDocuments(Integer vID);

// A kind a new firm starts with: its class's Guid, and the version of the
// first kinds' list that brought it (1: the list's first form).
struct TFirstKind {
    const char* Guid;
    Integer Since;
};

// The name of the firm's registry value (vSection, 0) that holds the
// version of the first kinds it was given ("1" for the list's first form).
inline constexpr const char* FirstKindsName = "FirstKinds";

// At an administrator's log-in, makes once every kind of vKinds newer than
// the firm's registry value, each named in the client's language with its
// settings empty, unless the firm has a kind of that Guid; then stores the
// list's version. A firm that had the list's first form gets only the kinds
// added since (those it lacks); a kind made by this and deleted afterwards
// is never made again. False when nothing was made.
bool MakeFirstKinds(TvqeSession& vSession, const std::string& vSection, const std::vector<TFirstKind>& vKinds);

} // namespace vqeManageMuniments

// The name, number and menu group of a kind, and for a new one its class.
class TvqeKindEditForm : public TvqForm {
public:
    TvqeKindEditForm();
    ~TvqeKindEditForm() override;
    std::string ClassName() const override { return "TvqeKindEditForm"; }

    // The classes of vGroups (every class when empty) to choose from, by
    // their titles; a dialog without classes edits the kind it was given.
    void LoadClasses(const std::vector<std::string>& vGroups);
    void LoadKind(const TCustomMunimentItem& vKind);
    // The chosen class's Guid; "" for none.
    std::string Guid() const { return ClassBox.SelectedName(); }
    // OK checks the name and the number first.
    bool CloseQuery() override;

    TprmComboBox ClassBox;
    TprmEdit NameEdit;
    TprmEdit NumberEdit;
    TprmEdit CategoryEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string DefaultsProfileName() override { return {}; }
};

class TvqeKindsForm : public TvqeForm {
    // Made by the factory, which gives a list box its items.
    std::unique_ptr<TprmListBox> FKindsList;

public:
    TvqeKindsForm();
    ~TvqeKindsForm() override;
    std::string ClassName() const override { return "TvqeKindsForm"; }

    // The groups of the screen; every group when empty.
    std::vector<std::string> Groups() const { return DoGetGroups(); }
    // The list again from the session's kinds, the kind vSelect chosen.
    void Reload(Integer vSelect = 0);
    // The chosen kind; nullptr for none.
    TCustomMunimentItem* Selected() const;

    // What the buttons do. NewKind answers the new kind's id (0 when none).
    Integer NewKind();
    void EditProperties();
    void EditKind();
    void DeleteKind();

    TprmListBox& KindsList;
    TButton NewBtn;
    TButton PropsBtn;
    TButton EditBtn;
    TButton DeleteBtn;
    TButton CloseBtn;

protected:
    virtual std::vector<std::string> DoGetGroups() const { return {}; }
    void DoStartUp() override;
    std::string DefaultsProfileName() override { return {}; }

private:
    // The session's kinds reloaded (the menus follow), then the list.
    void KindsChanged(Integer vSelect);
};
