#pragma once

// The connection manager (seed "ManageConnectionsMnu").
//
// The log-in seed runs it when there is no recent connection yet, and the
// menu offers it at any time: TManageConnectionsForm lists the recent
// connections, newest first; "جديد" adds one through the connection editor
// (with the newest entry as its template), "تعديل" edits the chosen one.
// Every change goes to the process-wide recent connections; the list's text
// form keeps the passwords enciphered, and the manager shows none. The
// database actions a plug-in registered (vqmClasses) are offered beside
// them: "قاعدة بيانات جديدة" runs "CreateDB" (the user logs in to the new
// database unless a session is connected already) and "اعادة بناء البيانات"
// runs "RebuildDB"; each button shows only when its action is registered.
// Main thread only.

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsList.h"
#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TManageConnectionsForm : public TvqForm {
public:
    // Captioned "الاتصالات", the list filled, its first entry chosen.
    TManageConnectionsForm();
    ~TManageConnectionsForm() override;
    std::string ClassName() const override { return "TManageConnectionsForm"; }

    TprmListBox* ConnectionsList() const { return FConnectionsList.get(); }
    TButton* NewBtn() const { return FNewBtn.get(); }
    TButton* EditBtn() const { return FEditBtn.get(); }
    TButton* CloseBtn() const { return FCloseBtn.get(); }
    TButton* CreateDBBtn() const { return FCreateDBBtn.get(); }
    TButton* RebuildDBBtn() const { return FRebuildDBBtn.get(); }

    // The list again from the recent connections, entry vIndex chosen
    // (clamped; none when the list is empty).
    void RefreshList(Integer vIndex);
    // A new connection through the editor; on OK it heads the list.
    void NewConnection();
    // The chosen connection in the editor; nothing when none is chosen.
    void EditSelected();
    // Runs the registered database action vKey ("CreateDB", "RebuildDB"),
    // then shows the list again; its failure is shown.
    void RunDBAction(const char* vKey);

    std::string DefaultsProfileName() override { return {}; }

private:
    std::unique_ptr<TprmListBox> FConnectionsList;
    std::unique_ptr<TButton> FNewBtn;
    std::unique_ptr<TButton> FEditBtn;
    std::unique_ptr<TButton> FCloseBtn;
    std::unique_ptr<TButton> FCreateDBBtn;
    std::unique_ptr<TButton> FRebuildDBBtn;
};

// Shows the manager modally. No rights asked: it works before anyone logs
// in, and stays active while the seed list is closed.
class TManageConnectionsSeed : public TSeedItem {
public:
    explicit TManageConnectionsSeed(std::string vName);
    std::string ClassName() const override { return "TManageConnectionsSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TManageConnectionsSeed>(Name()); }
};

namespace vqmManageConnections {

inline constexpr const char* SeedName = "ManageConnectionsMnu";

// The manager's seed in vSeeds, once; UnregisterSeed takes every one back.
void RegisterSeed(TSeedItems* vSeeds);
void UnregisterSeed(TSeedItems* vSeeds);

} // namespace vqmManageConnections
