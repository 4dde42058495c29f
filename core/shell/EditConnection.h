#pragma once

// The connection editor (unit EditConnection).
//
// TEditConnectionForm asks for a database connection: database name, server
// host and port, database user and password, a note and the flags of the
// connection (skip the schema version check, SSL, standard connection, the
// data server). EditConnection::DoNewConnection hands a new connection back
// as a bag; EditConnection::DoEditConnection edits a recent connection in
// place, or adds one to the recent connections. OK is refused while the
// database name, the port, the user or the password is empty; the host may
// be empty (the local machine).
//
// The password is shown only masked and goes nowhere but into the returned
// bag or the recent connection, whose text form keeps it enciphered; the
// dialog keeps no saved defaults, logs nothing and saves no list. The
// dialog follows the application's reading direction. Main thread only.

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsEdit.h"

#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TprmRecentItem;

class TEditConnectionForm : public TvqForm {
public:
    // Captioned "البيانات", a fixed dialog centred on the screen, port "5432",
    // user "postgres", no password, the data-server box hidden.
    TEditConnectionForm();
    ~TEditConnectionForm() override;
    std::string ClassName() const override { return "TEditConnectionForm"; }

    TButton* OkBtn() const { return FOkBtn.get(); }
    TButton* CloseBtn() const { return FCloseBtn.get(); }
    TprmEdit* ServerDataEdit() const { return FServerDataEdit.get(); }
    TprmEdit* ServerHostEdit() const { return FServerHostEdit.get(); }
    TprmEdit* ServerPortEdit() const { return FServerPortEdit.get(); }
    TprmEdit* ServerUserEdit() const { return FServerUserEdit.get(); }
    TprmEdit* ServerPassEdit() const { return FServerPassEdit.get(); }
    TprmCheckBox* IgnoreVersionChk() const { return FIgnoreVersionChk.get(); }
    TprmCheckBox* UseSSLChk() const { return FUseSSLChk.get(); }
    TprmCheckBox* SimpleConnectionChk() const { return FSimpleConnectionChk.get(); }
    TprmCheckBox* DBServiceChk() const { return FDBServiceChk.get(); }
    TprmEdit* NoteEdit() const { return FNoteEdit.get(); }

    // The recent connection being edited: 0 or more an entry of the recent
    // connections, negative a new one.
    Integer RecentIndex() const { return FRecentIndex; }
    // Keeps the index and loads the dialog from the recent connection: entry
    // i for i >= 0, entry -i-1 for a negative i, whose database name is left
    // empty (the entry serves as a template). Port "5432" and user
    // "postgres" stay when there is no such entry.
    void SetRecentIndex(Integer Value);

    // The dialog's connection: "DBName", "DBHost", "DBPort", "DBUserName",
    // "DBPassword", "IgnoreVersion", "UseSSL", "Note", "SimpleConnection".
    std::shared_ptr<IMiscParams> ConnectionParams() const;
    // Writes the dialog into that entry; its place and log-in user stay.
    void WriteTo(TprmRecentItem& vItem) const;

    // The dialog keeps no saved defaults: they would hold the password.
    std::string DefaultsProfileName() override { return {}; }

protected:
    // On OK: an error item, on its edit, for an empty database name, port,
    // user and password.
    void DoInitCloseValidators(Integer vCloseMode) override;
    // The focus on the database name.
    void DoShow() override;

private:
    void SetDefaults();

    Integer FRecentIndex = 0;
    std::unique_ptr<TButton> FOkBtn;
    std::unique_ptr<TButton> FCloseBtn;
    std::unique_ptr<TprmEdit> FServerDataEdit;
    std::unique_ptr<TprmEdit> FServerHostEdit;
    std::unique_ptr<TprmEdit> FServerPortEdit;
    std::unique_ptr<TprmEdit> FServerUserEdit;
    std::unique_ptr<TprmEdit> FServerPassEdit;
    std::unique_ptr<TprmCheckBox> FIgnoreVersionChk;
    std::unique_ptr<TprmCheckBox> FUseSSLChk;
    std::unique_ptr<TprmCheckBox> FSimpleConnectionChk;
    std::unique_ptr<TprmCheckBox> FDBServiceChk;
    std::unique_ptr<TprmEdit> FNoteEdit;
};

namespace EditConnection {

// The connection the user enters in a new dialog (the ignore-version box
// hidden); nullptr when he cancels. The data-server flag is not returned.
std::shared_ptr<IMiscParams> DoNewConnection();
// Edits recent connection vIndex (0 or more), or adds one (a negative index,
// or one past the end) through the recent list's MakeRecent with no log-in
// user; true when the user pressed OK. The list is not saved here.
bool DoEditConnection(Integer vIndex);

} // namespace EditConnection
