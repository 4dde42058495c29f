// The agenda agent's works, supports and news: work kinds, reading, writing
// and listing works, subscription kinds, opening and closing supports, the
// subscriptions and the rounder that carries them into a new database, and
// reading and deleting news.

#include "modules/agenda/agnClasses.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Works, supports, subscriptions and news are read and written here with SQL run through the
// session's TRExecute, whose callbacks fill a local that the method then returns. Writing works
// and subscriptions follows one scheme: id 0 inserts, another id updates, and the row's id comes
// back from the statement. Supports are opened and closed by database functions, while a user's
// present state is read from "viewUserLastSupports". The rounder stands apart from the session: it
// copies subscriptions between two given transactions, and the agent offers it through
// DoEnumDataRounders.
constexpr const char* sAgnWorkSQL =
    "select * from \"WokData\" left join \"Sessions\" on \"SesID\" = \"WkdSession\" where \"WkdID\" = ?ID";
// Kinds without an index come after those that have one; the id settles equal places.
constexpr const char* sAgnWokKindsSQL = "select * from \"WokKinds\" order by \"WkkIndex\" nulls last, \"WkkID\"";
constexpr const char* sAgnOpenSupportSQL = "select * from fnOpenSupport(?Kind, ?Contact, ?Note)";
constexpr const char* sAgnCloseSupportSQL = "select * from fnCloseSupport(?Note, ?User)";
constexpr const char* sAgnUserSupportStateSQL =
    "select \"SppsAction\" from \"viewUserLastSupports\" where \"SppsUser\" = ?User";
// An action of 1 in a user's last support counts as open.
constexpr const char* sAgnOpenSupportUsersSQL =
    "select \"SppsUser\" from \"viewUserLastSupports\" where \"SppsAction\" = 1";
constexpr const char* sAgnUserLastSupportSQL = "select * from \"viewUserLastSupports\" where \"SppsUser\" = ?User";
constexpr const char* sAgnSupportsSQL = "select * from \"viewSupports\" where \"SppsID\" = ?ID";
constexpr const char* sAgnSupportBillSQL = "select * from \"SupportBills\" where \"SublID\" = ?ID";
constexpr const char* sAgnGroupContactsSQL =
    "select \"ElmID\" from \"viewIsContacts\" where \"ElmParent\" = ?Parent order by \"ElmID\"";
constexpr const char* sAgnNewsSQL = "select * from \"NewsData\" where \"NsdID\" = ?ID";
constexpr const char* sAgnDeleteNewsSQL = "delete from \"NewsData\" where \"NsdID\" = ?ID";
// These seven columns are the ones DoRoundData inserts and copies by name. A new column has to be
// added here, in its insert list and in its row of copies.
constexpr const char* sAgnSublRoundSQL = "select \"SublID\", \"SublKind\", \"SublContact\", \"SublEndDate\", "
                                         "\"SublCount\", \"SublNote\", \"SublCreateDate\" from \"SupportBills\" "
                                         "order by \"SublID\"";
// The copied keys were written as they were: the key sequence goes past the
// highest, never back.
constexpr const char* sAgnSublSequenceSQL =
    "select setval('SeqSublID', greatest((select max(\"SublID\") from \"SupportBills\"), "
    "(select last_value from SeqSublID)))";

// The statement's first column of its first row, 0 when it gave no row.
Int64 AgnWokFirstInt64(TkvcSQLCommand& vCommand) {
    // Used for statements that answer with an id or a state in their first column. An update that
    // matches no row gives 0 too, so callers can tell that nothing was written.
    if (!vCommand.Execute(true) || vCommand.Done()) return 0;
    return kvFields::ReadAsInt64(vCommand.Fields()->Items(0));
}

TkvCustomField* AgnWokField(TkvcSQLCommand& vCommand, const char* vName) {
    return vCommand.Fields()->FieldByName(vName);
}

// Without a session or a logged-in user the answer is no, so the narrower view applies.
bool AgnWokIsAdmin(const TvqeSession* vSession) {
    const TUserItem* user = vSession == nullptr ? nullptr : vSession->LoginUser();
    return user != nullptr && user->IsAdmin;
}

// The date the parameter holds; 0 when it holds none or no date.
TDateTime AgnWokParamDate(const TManagedParams& vParams, const char* vName) {
    std::string text = agnElements::ParamText(vParams, vName);
    if (text.empty()) return TDateTime(0);
    // Text that is no date makes the conversion throw. It is turned into 0 here, which
    // EnumUserWorks takes as no date filter, so a badly written date lists the works of all days.
    try {
        return PDataString(&text).AsDateTime();
    } catch (const std::exception&) {
        return TDateTime(0);
    }
}

// The source column into the target parameter, a null as null.
void AgnSublCopy(TkvcSQLCommand& vSource, TkvcSQLCommand& vTarget, const char* vName,
                 void (*vWrite)(TkvCustomField*, TkvCustomField*)) {
    // One name serves as the source's column and the target's parameter, so both statements must
    // use the same spelling.
    TkvCustomField* field = AgnWokField(vSource, vName);
    if (kvFields::ReadIsNull(field))
        kvFields::WriteIsNull(vTarget.Param(vName), true);
    else
        vWrite(field, vTarget.Param(vName));
}

} // namespace

// ---- work kinds ----

void TWokKinds::Reload() {
    // Both the items and the highest id start afresh. Add only ever raises FMaxID, so without the
    // reset the id of a kind deleted since would still count.
    Clear();
    FMaxID = 0;
    DoReload();
}

// Without a session or a database the list simply stays empty.
void TWokKinds::DoReload() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->GetDB() == nullptr) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnWokKindsSQL);
        for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done())
            Add(std::make_unique<TWokKindItem>(kvFields::ReadAsInteger(AgnWokField(Command, "WkkID")),
                                               kvFields::ReadAsString(AgnWokField(Command, "WkkName")),
                                               kvFields::ReadAsInteger(AgnWokField(Command, "WkkColor"))));
    });
}

// Stands before the list's own Add so that the highest id is kept up with each item. A null item
// is ignored.
void TWokKinds::Add(std::unique_ptr<TWokKindItem> vItem) {
    if (vItem == nullptr) return;
    // Ids 3, 7 and 5 added in turn leave 7 here; their order does not matter.
    if (vItem->ID() > FMaxID) FMaxID = vItem->ID();
    (void)TkvObjectList<TWokKindItem>::Add(std::move(vItem));
}

// Walks the whole list and gives nullptr for an unknown id. The item still belongs to the list.
TWokKindItem* TWokKinds::Find(Integer vID) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->ID() == vID) return Items(i);
    return nullptr;
}

// Upper and lower case count as the same. If two names differ only in case, the one earlier in the
// list is found.
TWokKindItem* TWokKinds::Find(const std::string& vName) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::AnsiSameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

// ---- works ----

TKeyArray TagnAgent::BuildWorkKindsArr(Integer vID) {
    // An id of 0 asks for all kinds, another id for that kind alone. Without a session the array
    // is empty.
    TKeyArray kinds;
    if (TvqeSession* session = Session())
        session->TRExecute([&](TkvcSQLTransaction& Transaction) {
            if (vID != 0)
                vqClasses::FillKeyArray(&Transaction, "WokKinds", "WkkID", "WkkName", kinds, TSQLText("\"WkkID\" = %d"),
                                        {vID}, {}, "WkkColor");
            else
                vqClasses::FillKeyArray(&Transaction, "WokKinds", "WkkID", "WkkName", kinds, {}, "WkkColor");
        });
    return kinds;
}

// Gives an untouched TWdkInfo when the id is 0 or no such work exists.
TWkdInfo TagnAgent::LookupWork(Int64 vID) {
    TWkdInfo info;
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return info;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnWorkSQL);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (!Command.Execute(true) || Command.Done()) return;
        info.Work = TWokDataRec::Create(Command);
        // The work itself names only the session that wrote it; the user comes from that session's
        // row in the join.
        info.User = kvFields::ReadAsInteger(AgnWokField(Command, "SesUser"));
    });
    return info;
}

// Inserts a work when vID is 0 and otherwise rewrites that one. It returns the row's id, or 0
// without a session, with an empty name, or when the update finds no such work.
Int64 TagnAgent::WriteWokData(Int64 vID, const std::string& vName, Integer vContact, Integer vKind, TDateTime vDate,
                              TDateTime vFromTime, TDateTime vToTime, const std::string& vNote) {
    TvqeSession* session = Session();
    if (session == nullptr || vName.empty()) return 0;
    // An update keeps the work's kind.
    const std::string sql =
        (vID != 0
             ? prmSQL::ForUpdate("WokData", {"WkdName", "WkdDate", "WkdFromTime", "WkdToTime", "WkdContact", "WkdNote"},
                                 {"WkdID"}, {"WkdID"})
             : prmSQL::ForInsert("WokData",
                                 {"WkdName", "WkdDate", "WkdFromTime", "WkdToTime", "WkdKind", "WkdContact", "WkdNote"},
                                 {"WkdID"}))
            .str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsString(Command.Param("WkdName"), vName);
        kvFields::WriteAsDate(Command.Param("WkdDate"), vDate);
        kvFields::WriteAsTime(Command.Param("WkdFromTime"), vFromTime);
        kvFields::WriteAsTime(Command.Param("WkdToTime"), vToTime);
        // The update statement has no "WkdKind" parameter, so this value may be set only for an
        // insert.
        if (vID == 0) kvFields::WriteAsInteger(Command.Param("WkdKind"), vKind);
        kvFields::WriteAsForeign(Command.Param("WkdContact"), vContact);
        kvFields::WriteAsString(Command.Param("WkdNote"), vNote);
        // The key is a parameter of the update alone; an insert leaves it to the database and
        // reads it back below.
        if (vID != 0) kvFields::WriteAsInt64(Command.Param("WkdID"), vID);
        id = AgnWokFirstInt64(Command);
    });
    return id;
}

// Lists works for display, an administrator's view taking in all users and another user's only his
// own. The result is never null: without a session, or when the lookup gives nothing, an empty
// array is returned.
std::unique_ptr<TDON_Array> TagnAgent::EnumUserWorks(const TManagedParams& vParams) {
    TvqeSession* session = Session();
    if (session == nullptr) return std::make_unique<TDON_Array>(nullptr);
    TSQLGather gather("WokData");
    gather.RegisterField({"WkdID", "WkdName", "WkdKind", "WkdDate", "WkdContact", "WkdFromTime", "WkdToTime", "WkdNote",
                          "WkdLocation", "SesUser"});
    // The user's and the contact's names are both called "ElmName" in their tables, so each is
    // given a name of its own in the result.
    gather.RegisterField(TSQLName(TSQLText("su.\"ElmName\"")), false, "SesUserName");
    gather.RegisterField(TSQLName(TSQLText("cc.\"ElmName\"")), false, "CntName");
    // The writer's session, also one that has ended: his works stay his.
    gather.RegisterJoin("Sessions", "SesID", "WkdSession", jtLeft);
    gather.RegisterJoin(TSQLText("left join \"Users\" su on su.\"ElmID\" = \"SesUser\""));
    gather.RegisterJoin("WokKinds", "WkkID", "WkdKind", jtLeft);
    gather.RegisterJoin(TSQLText("left join \"viewIsContacts\" cc on cc.\"ElmID\" = \"WkdContact\""));
    const TDateTime date = AgnWokParamDate(vParams, "WkdDate");
    // A date of 0 means that none was asked for, and the works of all days are listed.
    if (double(date) != 0) gather.FilterDate("WkdDate", date);
    // The condition is on the user of the writing session, so it needs the join to "Sessions"
    // registered above.
    if (!AgnWokIsAdmin(session))
        gather.FilterCustom(TSQLText::Trusted("\"SesUser\" = " + std::to_string(session->UserID())));
    gather.RegisterOrder("WkdID", true);
    std::unique_ptr<TDON_Array> works;
    session->TRExecute([&](TkvcSQLTransaction& Transaction) { works = prmDB::LookupData(Transaction, gather); });
    // The lookup may leave the pointer null; callers are spared the check by an empty array.
    return works != nullptr ? std::move(works) : std::make_unique<TDON_Array>(nullptr);
}

TKeyArray TagnAgent::EnumSublKinds() {
    TKeyArray kinds;
    if (TvqeSession* session = Session())
        session->TRExecute([&](TkvcSQLTransaction& Transaction) {
            vqClasses::FillKeyArray(&Transaction, "SublKinds", "SlknID", "SlknName", kinds, {}, "SlknColor");
        });
    return kinds;
}

// ---- supports ----

Int64 TagnAgent::OpenSupport(Integer vKind, Integer vContact, const std::string& vNote) {
    // A contact is required, while the kind is passed on even when it is 0. The database function
    // does the opening, and the first column of its answer is returned, or 0 when it gives no row.
    TvqeSession* session = Session();
    if (session == nullptr || vContact == 0) return 0;
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnOpenSupportSQL);
        kvFields::WriteAsInteger(Command.Param("Kind"), vKind);
        kvFields::WriteAsInteger(Command.Param("Contact"), vContact);
        kvFields::WriteAsString(Command.Param("Note"), vNote);
        id = AgnWokFirstInt64(Command);
    });
    return id;
}

// The user is named by the caller, so a support can be closed for someone other than the one
// logged in; the overload below closes one's own. No support id is passed: the database function
// finds what to close.
Int64 TagnAgent::CloseSupport(Integer vUser, const std::string& vNote) {
    TvqeSession* session = Session();
    if (session == nullptr) return 0;
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnCloseSupportSQL);
        kvFields::WriteAsString(Command.Param("Note"), vNote);
        kvFields::WriteAsForeign(Command.Param("User"), vUser);
        id = AgnWokFirstInt64(Command);
    });
    return id;
}

Int64 TagnAgent::CloseSupport(const std::string& vNote) {
    TvqeSession* session = Session();
    return session == nullptr ? 0 : CloseSupport(session->UserID(), vNote);
}

// Gives the action of the logged-in user's last support, or 0 when he has none.
// EnumOpenSupportUsers treats the value 1 as open.
Integer TagnAgent::UserSupportState() {
    TvqeSession* session = Session();
    if (session == nullptr) return 0;
    Integer state = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnUserSupportStateSQL);
        kvFields::WriteAsInteger(Command.Param("User"), session->UserID());
        state = Integer(AgnWokFirstInt64(Command));
    });
    return state;
}

// The array is indexed by user id: an entry with Hit at 1 means that this user's last support is
// open. When nobody has one the array is empty, so callers must check its size before they index
// it.
TKeyArray TagnAgent::EnumOpenSupportUsers() {
    TKeyArray users;
    TvqeSession* session = Session();
    if (session == nullptr) return users;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnOpenSupportUsersSQL);
        bool row = Command.Execute(true) && !Command.Done();
        if (!row) return;
        // One place more than the highest id, because the ids themselves are the positions. With a
        // highest id of 7 there are eight entries, and open supports of users 2 and 7 mark the
        // entries 2 and 7. The lower bound of 0 keeps a negative highest id from becoming a huge
        // size.
        users.assign(size_t(std::max(session->Users().MaxID(), 0)) + 1, TKeyRec());
        for (; row; row = Command.Next() && !Command.Done()) {
            const Int64 user = kvFields::ReadAsInt64(Command.Fields()->Items(0));
            // A user made after the session read its users has no entry.
            if (user >= 0 && user < Int64(users.size())) users[size_t(user)].Hit = 1;
        }
    });
    return users;
}

// A user without a support gets a default record, the same as when there is no session.
TSupportsRec TagnAgent::LookupUserLastSupport(Integer vUser) {
    TSupportsRec support;
    TvqeSession* session = Session();
    if (session == nullptr) return support;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnUserLastSupportSQL);
        kvFields::WriteAsInteger(Command.Param("User"), vUser);
        if (Command.Execute(true) && !Command.Done()) support = TSupportsRec::Create(Command);
    });
    return support;
}

TSupportsRec TagnAgent::LookupUserLastSupport() {
    TvqeSession* session = Session();
    return session == nullptr ? TSupportsRec() : LookupUserLastSupport(session->UserID());
}

// Fills the data from one row of "viewSupports", which holds both the "Spps" and the "Sppc"
// columns. For id 0 or an unknown id the data stays as constructed.
TSupportData TagnAgent::LookupSupports(Int64 vID) {
    TSupportData data;
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return data;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnSupportsSQL);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (!Command.Execute(true) || Command.Done()) return;
        data.SppsID = kvFields::ReadAsInt64(AgnWokField(Command, "SppsID"));
        data.SppsContact = kvFields::ReadAsInteger(AgnWokField(Command, "SppsContact"));
        data.SppsNote = kvFields::ReadAsString(AgnWokField(Command, "SppsNote"));
        data.SppsBill = kvFields::ReadAsInt64(AgnWokField(Command, "SppsBill"));
        data.SppsUser = kvFields::ReadAsInteger(AgnWokField(Command, "SppsUser"));
        data.SppsCreateDate = kvFields::ReadAsDateTime(AgnWokField(Command, "SppsCreateDate"));
        data.SppcID = kvFields::ReadAsInt64(AgnWokField(Command, "SppcID"));
        data.SppcNote = kvFields::ReadAsString(AgnWokField(Command, "SppcNote"));
        data.SppcUser = kvFields::ReadAsInteger(AgnWokField(Command, "SppcUser"));
        data.SppcCreateDate = kvFields::ReadAsDateTime(AgnWokField(Command, "SppcCreateDate"));
    });
    return data;
}

void TagnAgent::DeleteSupports(Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr) return;
    const std::string sql = prmSQL::ForDelete("Supports", {"SppsID"}).str();
    // Its own level: a failure rolls it back and goes on to the caller.
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsInt64(Command.Param("SppsID"), vID);
        (void)Command.Execute(false);
    });
}

// A default record comes back for id 0 or when the subscription is not found.
TSupportBillsRec TagnAgent::LookupSupportBill(Int64 vID) {
    TSupportBillsRec bill;
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return bill;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnSupportBillSQL);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) bill = TSupportBillsRec::Create(Command);
    });
    return bill;
}

// Inserts a subscription for vID 0 and otherwise updates that one, returning the row's id or 0
// when no row was written. WriteSupportBills calls it for each member of a group.
Int64 TagnAgent::WriteSupportBill(Int64 vID, Integer vKind, Integer vContact, TDateTime vEndDate, Integer vCount,
                                  const std::string& vNote) {
    TvqeSession* session = Session();
    if (session == nullptr) return 0;
    // An update keeps the subscription's kind.
    const std::string sql =
        (vID != 0 ? prmSQL::ForUpdate("SupportBills", {"SublContact", "SublEndDate", "SublCount", "SublNote"},
                                      {"SublID"}, {"SublID"})
                  : prmSQL::ForInsert("SupportBills",
                                      {"SublKind", "SublContact", "SublEndDate", "SublCount", "SublNote"}, {"SublID"}))
            .str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        // Only the insert has this parameter, just as "SublID" below is set only for the update.
        if (vID == 0) kvFields::WriteAsForeign(Command.Param("SublKind"), vKind);
        kvFields::WriteAsForeign(Command.Param("SublContact"), vContact);
        kvFields::WriteAsDateTime(Command.Param("SublEndDate"), vEndDate);
        kvFields::WriteAsInteger(Command.Param("SublCount"), vCount);
        kvFields::WriteAsString(Command.Param("SublNote"), vNote);
        if (vID != 0) kvFields::WriteAsForeign(Command.Param("SublID"), vID);
        id = AgnWokFirstInt64(Command);
    });
    return id;
}

// Here vContact is a group, and each contact directly below it is given the subscription. With vID
// 0 and members 4 and 9, two rows are inserted and the id of the one for 9 is returned. An empty
// group gives 0.
Int64 TagnAgent::WriteSupportBills(Int64 vID, Integer vKind, Integer vContact, TDateTime vEndDate, Integer vCount,
                                   const std::string& vNote) {
    TvqeSession* session = Session();
    if (session == nullptr) return 0;
    // The user is asked before a statement runs, so a refusal changes nothing and returns 0.
    if (!prmEngines::MsgWarning("agenda->msgContactIsBook")) return 0;
    Int64 id = 0;
    // One level: a failing subscription takes the ones before it back.
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // The contacts directly under the group, in id order.
        std::vector<Integer> members;
        Command.SetSQLText(sAgnGroupContactsSQL);
        kvFields::WriteAsInteger(Command.Param("Parent"), vContact);
        for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done())
            members.push_back(kvFields::ReadAsInteger(Command.Fields()->Items(0)));
        // The members were read to the end first. Each call opens a further TRExecute inside this
        // one, and only the last id is kept.
        for (const Integer contact : members)
            id = WriteSupportBill(vID, vKind, contact, vEndDate, vCount, vNote);
    });
    return id;
}

void TagnAgent::DeleteSupportBill(Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr) return;
    const std::string sql = prmSQL::ForDelete("SupportBills", {"SublID"}).str();
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsInt64(Command.Param("SublID"), vID);
        (void)Command.Execute(false);
    });
}

// ---- the rounder ----

TvqeDataRounderClass TSupportBillsRounder::Class() {
    return TvqeDataRounderClass{Name, &TSupportBillsRounder::DoRoundData};
}

// Copies the subscriptions row by row with their old ids, so that references to them still hold in
// the target. The insert is prepared once and its parameters are filled anew for each row, which
// is why a null must be written each time too: otherwise the value of the row before would stay.
void TSupportBillsRounder::DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget,
                                       IMiscParams& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> source = vSource.CreateCommand(sAgnSublRoundSQL);
    // The last list is empty because the ids are already known and nothing has to come back, so
    // the insert is run as a statement without rows.
    std::unique_ptr<TkvcSQLCommand> target = vTarget.CreateCommand(
        prmSQL::ForInsert(
            "SupportBills",
            {"SublID", "SublKind", "SublContact", "SublEndDate", "SublCount", "SublNote", "SublCreateDate"}, {})
            .str());
    // Reads and writes 64 bits, so it serves the ids as well as the smaller counts.
    const auto integer = [](TkvCustomField* From, TkvCustomField* To) {
        kvFields::WriteAsInt64(To, kvFields::ReadAsInt64(From));
    };
    const auto dateTime = [](TkvCustomField* From, TkvCustomField* To) {
        kvFields::WriteAsDateTime(To, kvFields::ReadAsDateTime(From));
    };
    const auto text = [](TkvCustomField* From, TkvCustomField* To) {
        kvFields::WriteAsString(To, kvFields::ReadAsString(From));
    };
    // Remembers whether a row was written, since only then can the key sequence have fallen
    // behind.
    bool copied = false;
    for (bool row = source->Execute(true) && !source->Done(); row; row = source->Next() && !source->Done()) {
        // Nulls stay null: a subscription without an end date stays open-ended.
        AgnSublCopy(*source, *target, "SublID", integer);
        AgnSublCopy(*source, *target, "SublKind", integer);
        AgnSublCopy(*source, *target, "SublContact", integer);
        AgnSublCopy(*source, *target, "SublEndDate", dateTime);
        AgnSublCopy(*source, *target, "SublCount", integer);
        AgnSublCopy(*source, *target, "SublNote", text);
        AgnSublCopy(*source, *target, "SublCreateDate", dateTime);
        (void)target->Execute(false);
        copied = true;
    }
    // The ids were written past the sequence, so without this step the next new subscription could
    // get an id already taken. With a highest id of 120 and a sequence at 45 it is set to 120, and
    // the next id is 121. A sequence already at 300 stays there.
    if (copied) {
        std::unique_ptr<TkvcSQLCommand> sequence = vTarget.CreateCommand(sAgnSublSequenceSQL);
        (void)sequence->Execute(true);
    }
}

// The inherited rounders are listed first, then the one for subscriptions is added; leaving out
// the inherited call would lose them.
void TagnAgent::DoEnumDataRounders(TvqeDataRounderClassList& vList) {
    TvqeAgent::DoEnumDataRounders(vList);
    vList.Add(TSupportBillsRounder::Class());
}

// ---- news ----

TNewsDataRec TagnAgent::LookupNews(Int64 vID) {
    // The record stays at its defaults when the session is missing, the id is 0 or no row is
    // found.
    TNewsDataRec news;
    TvqeSession* session = Session();
    if (session != nullptr && vID != 0)
        session->TRExecute([&](TkvcSQLCommand& Command) {
            Command.SetSQLText(sAgnNewsSQL);
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
            if (Command.Execute(true) && !Command.Done()) news = TNewsDataRec::Create(Command);
        });
    // Set in every case, after the record may have been replaced by the one read. A filled ID is
    // therefore no sign that the news exists.
    news.ID = vID;
    return news;
}

// Does nothing for id 0, and an id without a row changes nothing either.
void TagnAgent::DeleteNews(Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnDeleteNewsSQL);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        (void)Command.Execute(false);
    });
}

// ---- the news seed ----

void TagnNewsSeed::Assign(const TSeedItem& Source) {
    // The base part is copied from any seed, the guid only from another news seed. With a source
    // of a different kind the present guid stays.
    TprmSingleFormSeed::Assign(Source);
    if (const auto* seed = dynamic_cast<const TagnNewsSeed*>(&Source)) FNewsGuid = seed->FNewsGuid;
}

// Hands the guid to the form under the name "NewsGuid". DoAcceptSingleForm looks for the same
// name, so the two must be changed together.
void TagnNewsSeed::DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) {
    TprmSingleFormSeed::DoUpdateExecuteParams(vParams);
    if (vParams != nullptr) vParams->AddValue("NewsGuid", TValue::From(FNewsGuid));
}

// Decides whether an already open form can serve this seed: only one whose own parameters hold the
// same guid. A form with another guid, without that parameter, or of a class not derived from
// TprmForm is turned down.
bool TagnNewsSeed::DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    const auto* form = dynamic_cast<const TprmForm*>(vForm);
    if (form == nullptr || form->Params() == nullptr) return false;
    IParamItem* guid = form->Params()->ItemOfName("NewsGuid");
    return guid != nullptr && guid->GetAsString() == FNewsGuid;
}
