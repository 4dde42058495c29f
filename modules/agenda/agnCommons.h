#pragma once

// The e-mail accounts of the firm (table "EmailAccounts"), as items that read,
// save and delete their rows on a transaction of the caller's connection.
//
// The POP3 and SMTP passwords are kept enciphered in the table by the
// framework's text cipher (the deployment key when one is installed,
// prmClasses::LoadTextCipherKeyFile), so a reader of the table sees none of
// them; an item holds them in clear text for the mail agent that logs in
// with them. A password stored in clear text by an older program still
// reads. Neither is ever logged. Ports are kept as text.

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include "base/commons/kvClasses.h"

#include <string>

class TkvcSQLTransaction;

class TEmailAccountItem : public TObject {
public:
    std::string ClassName() const override { return "TEmailAccountItem"; }

    Integer ID = 0; // "ElaID"; 0 until saved
    std::string Name;
    std::string POPServer;
    std::string POPPort;
    std::string POPPassword;
    std::string SMTPServer;
    std::string SMTPPort;
    std::string SMTPPassword;
    std::string Account; // the mailbox user name
    std::string Email;   // the address
    bool Active = false; // "ElaIsActive"
    std::string Note;    // "ElaNote"

    // Updates the row of ID, or inserts a row and takes its new ID, so that
    // saving twice writes one row. One transaction level on vTR: committed,
    // or rolled back with the error raised again.
    void Save(TkvcSQLTransaction& vTR);
    // Deletes the row of ID (nothing for 0), the same way; ID is 0 after.
    void Delete(TkvcSQLTransaction& vTR);
};

class TEmailAccountItems : public TkvObjectList<TEmailAccountItem> {
public:
    TEmailAccountItems() : TkvObjectList<TEmailAccountItem>(true) {}
    std::string ClassName() const override { return "TEmailAccountItems"; }

    // Cleared, then one item per row in ElaID order, passwords deciphered; a
    // password enciphered under another key raises the cipher's error.
    void Reload(TkvcSQLTransaction& vTR);
    // The item of that ID; nullptr when none.
    TEmailAccountItem* Find(Integer vID) const;
};
