#pragma once

// The e-mail store's classes: part of the unit agnClasses; include
// "modules/agenda/agnClasses.h".
//
// An e-mail is a document of the e-mail kind (the archives kind of the
// manager TemlArchiveManager, GUID "Emails") with one Emails row, both
// written through the view "viewEmails". EmlDirection -1 is outgoing (sent
// once EmlIsSent is set by the mail agent), 0 a draft, anything else
// incoming. A user sees and works on the e-mails of the accounts assigned to
// him (UserEmails) only. The agent's operations (agnClasses.h) write and
// read them; TagnEmail holds one message for the compose form, and
// TEmailMessages is the list a mail screen shows. Main thread only, on the
// session's connection.

#include "modules/documents/vqrClasses.h"

#include "platform/rtl/rtlStrings.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TkvcSQLCommand;
class TvqeSession;

// The ordinals are stored (EmlLinks.ElksAction).
enum TEmailEditAction : int { eeaEdit, eeaReply, eeaForward };

// One attachment of a received e-mail: its id and the name shown
// (AttCaption and AttExtension, or "ATT" and the id in eight digits).
struct TEmailAttachmentKey {
    Int64 ID = 0;
    std::string Name;
};
using TEmailAttachmentKeys = std::vector<TEmailAttachmentKey>;

// The archive manager of the e-mails: GUID "Emails", listed by
// "viewEmlDocuments". The library registers it with the documents module's
// archive managers.
class TemlArchiveManager : public TCustomArchiveManageItem {
public:
    std::string ClassName() const override { return "TemlArchiveManager"; }

protected:
    void InitInfo(TArchiveManageInfo& vInfo) override;
};

// One e-mail as the compose form edits it. Attachments holds attachment list
// lines "<id>=<value>": a stored attachment's AttID and its file name
// (AttName and AttExtension), or 0 and a local file's full path.
class TagnEmail : public TObject {
public:
    TagnEmail(std::string vAddress, std::string vSubject, std::string vBody, const std::string& vAttachments);
    // Loads the e-mail vID of the running session (address, subject, body and
    // its stored attachments, in AttID order); empty for 0, a missing row or
    // no session.
    explicit TagnEmail(Int64 vID);
    std::string ClassName() const override { return "TagnEmail"; }

    std::string Address;
    std::string Subject;
    std::string Body;
    TStringList& Attachments() { return FAttachments; }
    const TStringList& Attachments() const { return FAttachments; }
    // The attachment lines as one text, one line each; setting it replaces them.
    std::string AttString() const;
    void SetAttString(const std::string& vValue);

private:
    TStringList FAttachments;
};

class TEmailMessages;

// One message of a mail list.
class TEmailMessage : public TObject {
public:
    // A new message, added to vItems at once; vItems owns it.
    static TEmailMessage* Create(TEmailMessages& vItems);
    std::string ClassName() const override { return "TEmailMessage"; }

    Int64 ID() const { return FID; }
    Integer DocType() const { return FDocType; }
    // The document type a screen applied (the agent's ApplyEmailType writes it).
    void SetDocType(Integer Value) { FDocType = Value; }
    Integer Account() const { return FAccount; }
    const std::string& AccountName() const { return FAccountName; }
    const std::string& AccountEmail() const { return FAccountEmail; }
    const std::string& Address() const { return FAddress; }
    const std::string& Subject() const { return FSubject; }
    TDateTime Date() const { return FDate; }
    Integer Direction() const { return FDirection; }
    Integer AttCount() const { return FAttCount; }
    bool IsRead() const { return FIsRead; }
    bool IsStar() const { return FIsStar; }
    bool IsDeleted() const { return FIsDeleted; }
    bool IsSent() const { return FIsSent; }
    TEmailMessages& Items() const { return FItems; }

    // Every field from the command's current row of the user's mail list
    // (agnAgent()->GatherUserEmailsSQL()); the account's name and address
    // from the list's accounts; null flags read False.
    void LoadFrom(const TkvcSQLCommand& vCmd);
    // When not yet read: records the read state (1, True), counts it in the
    // list's IsReadCount and marks it read. Marking read is one-way.
    void HitIsRead();
    // Records the deleted state (-1) with the opposite of IsDeleted, flips
    // it and moves the list's IsDeleteCount by one.
    void HitIsDelete();
    // The folder: 5 deleted; direction -1: 2 sent, else 3 outbox; 0: 4
    // drafts; any other: 1 inbox (captions: agnConsts::EmailFilterStr).
    Integer MsgFilter() const;

private:
    friend class TEmailMessages;
    explicit TEmailMessage(TEmailMessages& vItems) : FItems(vItems) {}

    TEmailMessages& FItems;
    Int64 FID = 0;
    Integer FDocType = 0;
    Integer FAccount = 0;
    std::string FAccountName;
    std::string FAccountEmail;
    std::string FAddress;
    std::string FSubject;
    TDateTime FDate;
    Integer FDirection = 0;
    Integer FAttCount = 0;
    bool FIsRead = false;
    bool FIsStar = false;
    bool FIsDeleted = false;
    bool FIsSent = false;
};

using TOnNewEmail = std::function<void(TObject* Sender, TEmailMessage* vEmail)>;

// The logged-in user's messages (those of his accounts), in date and id
// order; owns them. Made on the agenda agent's session, whose e-mail
// accounts it reads at once.
class TEmailMessages : public TprmObjectList<TEmailMessage> {
public:
    TEmailMessages();
    std::string ClassName() const override { return "TEmailMessages"; }

    // The highest id loaded; 0 for none.
    Int64 MaxID() const { return FMaxID; }
    Integer IsReadCount() const { return FIsReadCount; }
    Integer IsStarCount() const { return FIsStarCount; }
    Integer IsDeleteCount() const { return FIsDeleteCount; }
    // The messages not read.
    Integer NewCount() const { return static_cast<Integer>(Count()) - FIsReadCount; }

    // The account's name and address; empty texts for an unknown id.
    struct TAccountName {
        std::string Name;
        std::string Email;
    };
    const TAccountName& AccountOf(Integer vAccount) const;

    // Clears the list and the counters and loads the user's mail list.
    void Reload();
    // Loads the messages above MaxID, each registered and then passed to vOnNewEmail.
    void LoadNewMessages(const TOnNewEmail& vOnNewEmail);
    // The first message of that id; nullptr when none.
    TEmailMessage* Find(Int64 vID) const;
    // The message's HitIsRead and HitIsDelete; nothing for an unknown id.
    void HitIsRead(Int64 vID);
    void HitIsDelete(Int64 vID);

private:
    friend class TEmailMessage;
    // Runs the user's mail list (above vAbove when not 0), each row a new
    // registered message passed to vEach.
    void LoadMessages(Int64 vAbove, const std::function<void(TEmailMessage*)>& vEach);
    void Register(const TEmailMessage& vMessage);

    std::unordered_map<Integer, TAccountName> FAccounts;
    Int64 FMaxID = 0;
    Integer FIsReadCount = 0;
    Integer FIsStarCount = 0;
    Integer FIsDeleteCount = 0;
};

namespace agnClasses {

// The GUID of the e-mail archive manager, and of the attachments an e-mail owns.
inline constexpr const char* sEmailsGuid = "Emails";
inline constexpr const char* sEmailAttGuid = "Documents";

// Whether s reads as an address: split at "@" outside double quotes, a
// non-empty part before it and one after it that holds "." and neither "<"
// nor ">". An empty text is not one.
bool IsValidEmail(const std::string& s);

} // namespace agnClasses
