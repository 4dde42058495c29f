// Part of the unit vqeSessions: the ERP session's connect, log-in and log-out.

#include "core/session/vqeSessions.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

using prmSessions::ParamText;

// The helper objects are made once and refer back to this session. Connecting and disconnecting
// fill and empty the grants, levels and shortcuts but do not replace them.
TvqeSession::TvqeSession()
    : FUserOptions(std::make_unique<TvqeUserOptions>(*this)), FGrants(rtl::New<TvqeGrants>(this)),
      FLevels(vqeSessions::NewLevels(*this)), FMuniments(vqeSessions::NewMuniments(*this)),
      FToolbars(vqeSessions::NewToolbars(*this)), FShortCuts(rtl::New<TprmShortCutItems>()) {}

TvqeSession::~TvqeSession() {
    // The log-out is recorded while the derived session still exists.
    try {
        // An exception that escapes a destructor ends the program, hence the catch-all around this
        // call.
        if (Connected()) (void)Disconnect();
    } catch (...) {
    }
    // Also covers a session that never connected or whose disconnect failed. After a normal
    // disconnect it is the second call, so ReleaseOptionGroups has to bear being repeated.
    ReleaseOptionGroups();
}

// The base class's check runs only for a direct connection that is not a service one.
void TvqeSession::DoCheckVersion(IMiscParams& vParams) {
    if (DBService() || ThroughDataServer()) return;
    TprmPGSession::DoCheckVersion(vParams);
}

// Follows the dependencies: users and levels are read again first, then the grants, then the
// kinds, and the agents last, when everything else is fresh.
void TvqeSession::DoReload() {
    TprmPGSession::DoReload();
    UpdateUsers();
    ReloadLevels();
    // The rules before the kinds, which they decide.
    FGrants->SetID(FUserID);
    ReloadKinds();
    for (Integer i = 0; i < FAgents.Count(); ++i)
        FAgents.Items(i)->DoReload();
}

void TvqeSession::DoPrepareScriptor(TprmCustomScriptor& vScriptor) {
    std::error_code error;
    // This link names the running program on Linux, so the folder is found whatever the working
    // directory is. The overloads taking an error code do not throw for a file system error; a
    // failure just leaves the scriptor without these files.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    const std::filesystem::path folder = program.parent_path() / "resource";
    if (std::filesystem::is_directory(folder, error)) vScriptor.EnumFiles(folder.string());
}

bool TvqeSession::DoConnect(const std::shared_ptr<IMiscParams>& vParams) {
    // A missing parameter object is replaced by an empty one because LogIn gets a reference to it.
    // When the caller passed one it is shared, not copied, so the "DBService" value added below
    // shows up there too.
    std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
    // The connection made from the command line says where it goes.
    if (ThroughDataServer()) params->AddValue("DBService", TValue::From(true));
    // Nothing of this class is set up yet when the base fails, so there is nothing to undo.
    if (!TprmPGSession::DoConnect(params)) return false;
    try {
        // Has to come first: it sets FUserID and FLoginUser, and the grants on the next line are
        // loaded by that ID.
        LogIn(*params);
        FGrants->SetID(FUserID);
        UpdateUsers();
        LoadOptionGroups();
        LoadUserSeeds();
        CreateAgents();
        StartNotifications();
    } catch (...) {
        // From here everything built above is taken down again, whichever step failed. The calls
        // must therefore cope with parts that were never started or loaded.
        StopNotifications();
        FAgents.Clear();
        ReleaseOptionGroups();
        // FLoginUser is set only by a completed log-in, so a refused one records no log-out. This
        // must happen before the base closes the connection, and since RecordLogout swallows its
        // errors the first exception survives.
        if (FLoginUser != nullptr) RecordLogout();
        FLoginUser.reset();
        FUsers.Clear();
        FUserID = 0;
        FGrants->SetID(0);
        (void)TprmPGSession::DoDisconnect();
        // Passes on the original exception, so the caller learns why connecting failed and not
        // just that it did.
        throw;
    }
    return true;
}

namespace {

std::string FieldText(TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Fields()->FieldByName(vName));
}

bool Flag(TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsBoolean(vCommand.Fields()->FieldByName(vName));
}

Integer Number(TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInteger(vCommand.Fields()->FieldByName(vName));
}

// A hash of the usual strength that no password matches by chance.
const std::string& StandInHash() {
    // Computed at the first call and then shared by later ones.
    static const std::string hash = vqeSessions::HashPassword(rtl::GUIDToString(rtl::CreateGUID()));
    return hash;
}

// The users of viewUsers with their level's number and their departments'
// elements; with vPassword also the stored password hash.
std::string UsersQuery(bool vPassword) {
    // Ends with a blank after the joins, so callers append their own "where" or "order by" using
    // the alias u. The left joins keep users who have no level or departments. The password column
    // is joined only on request, so the users list never carries hashes.
    return std::string("select u.*, l.\"LvlNumber\", g.\"EmgItems\"::text as \"UsrDepElements\"") +
           (vPassword ? ", p.\"UsrPassword\" from \"viewUsers\" u join \"Users\" p on p.\"ElmID\" = u.\"ElmID\" "
                      : " from \"viewUsers\" u ") +
           "left join \"Levels\" l on l.\"LvlID\" = u.\"ElmLevel\" "
           "left join \"ElmGroups\" g on g.\"EmgID\" = u.\"UsrDepartments\" ";
}

// Needs a command standing on a row of UsersQuery. The session number is not part of that row;
// LogIn fills it in afterwards.
std::unique_ptr<TUserItem> ReadUser(TkvcSQLCommand& vCommand) {
    auto user = std::make_unique<TUserItem>();
    user->ID = Number(vCommand, "ElmID");
    user->Name = FieldText(vCommand, "ElmName");
    user->ViewName = FieldText(vCommand, "UsrDisplayName");
    user->LoginName = FieldText(vCommand, "UsrLoginName");
    user->RealName = FieldText(vCommand, "UsrRealName");
    user->JobName = FieldText(vCommand, "UsrJobName");
    user->IsAdmin = Flag(vCommand, "UsrIsAdmin");
    user->IsReadOnly = Flag(vCommand, "UsrIsReadOnly");
    user->EditLimited = Flag(vCommand, "UsrEditLimited");
    user->ShowLimited = Flag(vCommand, "UsrShowLimited");
    user->ReportDepartments = Flag(vCommand, "UsrReportDepartments");
    user->FilterMuniments = Flag(vCommand, "UsrFilterMuniments");
    user->LevelLimited = Flag(vCommand, "UsrLevelLimited");
    user->IsCategory = Flag(vCommand, "UsrIsCategory");
    user->Category = Number(vCommand, "UsrCategory");
    user->Level = Number(vCommand, "ElmLevel");
    user->LevelNumber = Number(vCommand, "LvlNumber");
    // For an administrator the departments are not read and keep their initial value.
    if (!user->IsAdmin) user->Departments = Number(vCommand, "UsrDepartments");
    if (user->Departments != 0) user->DepElements = FieldText(vCommand, "UsrDepElements");
    user->CatGroups = Number(vCommand, "UsrCatGroups");
    return user;
}

} // namespace

namespace {

// The reader of a finger log-in: the reader object in "FPDevice" (what the
// log-in dialog hands on), else a new reader of the class named there;
// nullptr for none. vOwned keeps a reader made here.
TCustomFingerPrintDevice* FingerReader(const IMiscParams& vParams, std::unique_ptr<TCustomFingerPrintDevice>& vOwned) {
    // The result is either borrowed from the parameters or owned by vOwned, so vOwned has to live
    // as long as the reader is used. An object of another class gives nullptr and does not fall
    // back to a class name.
    const IParamItem* item = vParams.ItemOfName("FPDevice");
    if (item == nullptr) return nullptr;
    if (TObject* object = item->GetAsObject()) return dynamic_cast<TCustomFingerPrintDevice*>(object);
    vOwned = vqClasses::FingerPrintDevices()->CreateDevice(item->GetAsString());
    return vOwned.get();
}

// Whether the reader finds vSample in one of the user's enrolled templates;
// false without a reader or for an empty sample.
bool VerifyFinger(TkvcSQLCommand& vCommand, Integer vUser, TCustomFingerPrintDevice* vDevice,
                  const std::string& vSample) {
    if (vDevice == nullptr || vSample.empty()) return false;
    // Replaces the statement of the command passed in, so the caller must have copied what it
    // needs from the row before.
    vCommand.SetSQLText("select \"EmfFMD\" from \"ElmFingers\" where \"EmfElement\" = ?User order by \"EmfFinger\"");
    kvFields::WriteAsInteger(vCommand.Param("User"), vUser);
    // Stops at the first template that matches; a user without templates ends in false.
    for (bool more = vCommand.Execute(true); more && !vCommand.Done(); more = vCommand.Next())
        if (vDevice->Verify(kvFields::ReadAsString(vCommand.Fields()->Items(0)), vSample)) return true;
    return false;
}

} // namespace

// All checks and the recording run in one TRExecute call, and each failure leaves by an exception.
// The session's own fields are set only after that call has returned.
void TvqeSession::LogIn(const IMiscParams& vParams) {
    const std::string name = ParamText(vParams, "UserName");
    // A finger log-in brings its sample in "FPFMD"; the log-in dialog's OK
    // without a finger leaves it empty (and a null reader in "FPDevice").
    const std::string sample = ParamText(vParams, "FPFMD");
    // A sample alone decides the way in: when one is present the password is not looked at,
    // whether the finger matches or not.
    const bool byFinger = !sample.empty();
    std::unique_ptr<TUserItem> user;
    TRExecute([&](TkvcSQLCommand& Command) {
        // Category rows share the table with real users and cannot log in, so a table holding
        // nothing but categories counts as empty. The coalesce treats a null flag as "no
        // category".
        Command.SetSQLText("select count(*) from \"Users\" where not coalesce(\"UsrIsCategory\", false)");
        if (!Command.Execute(true) || Command.Done() || kvFields::ReadAsInt64(Command.Fields()->Items(0)) == 0)
            throw EprmException("Cannot log in: the database has no users yet; create its first administrator");
        // Case does not matter: "Sara" and "SARA" find the same row. Should several rows match,
        // the lowest ID wins.
        Command.SetSQLText(UsersQuery(true) +
                           "where lower(u.\"UsrLoginName\") = lower(?Name) and not coalesce(u.\"UsrIsCategory\", false) "
                           "order by u.\"ElmID\" limit 1");
        kvFields::WriteAsString(Command.Param("Name"), name);
        // An empty name skips the query altogether and counts as not found.
        const bool found = !name.empty() && Command.Execute(true) && !Command.Done();
        // The hash and the user are copied out now, because the finger check and the later
        // statements reuse this command and its row.
        const std::string stored = found ? FieldText(Command, "UsrPassword") : std::string();
        if (found) user = ReadUser(Command);
        bool valid = false;
        if (byFinger) {
            // Declared in this block so that a reader made by name lives until VerifyFinger has
            // finished with it.
            std::unique_ptr<TCustomFingerPrintDevice> owned;
            valid = found && VerifyFinger(Command, user->ID, FingerReader(vParams, owned), sample);
        } else {
            // An unknown user or an empty password costs a hash too, so that the time taken tells nothing.
            valid = vqeSessions::CheckPassword(ParamText(vParams, "Password"),
                                               found && !stored.empty() ? stored : StandInHash());
            // Found and stored are tested after the hash check, not before, so the work is done in
            // every case. A user without a stored password cannot log in by password.
            valid = valid && found && !stored.empty();
        }
        // A null expiry date means no limit; a date equal to the current time is already refused,
        // as it must lie after now.
        if (valid) {
            // An inactive user, or one whose time ran out, is refused as a wrong password is.
            Command.SetSQLText("select 1 from \"Users\" where \"ElmID\" = ?ID and not coalesce(\"ElmInactive\", false) "
                               "and (\"UsrExpireDate\" is null or \"UsrExpireDate\" > now())");
            kvFields::WriteAsInteger(Command.Param("ID"), user->ID);
            valid = Command.Execute(true) && !Command.Done();
        }
        // One message for an unknown name, a wrong password or finger, an inactive user and an
        // expired one, so the answer does not tell which it was.
        if (!valid) throw EprmException(vqeSessions::sLoginRefused);
        Command.SetSQLText("select procLogin(?User, ?Note)");
        kvFields::WriteAsInteger(Command.Param("User"), user->ID);
        Command.Param("Note")->SetIsNull(true);
        // Raising here inside the same call means that nobody is logged in without a session
        // number.
        if (!Command.Execute(true) || Command.Done()) throw EprmException("Cannot log in: the log-in was not recorded");
        user->SessionID = kvFields::ReadAsInt64(Command.Fields()->Items(0));
    });
    // The ID is read before the next line moves the user away.
    FUserID = user->ID;
    FLoginUser = std::move(user);
}

// Called while connecting is undone and while disconnecting, where an exception would cut the
// remaining steps short; so errors are logged instead. The connection must still be open.
void TvqeSession::RecordLogout() {
    try {
        TRExecute([](TkvcSQLCommand& Command) {
            Command.SetSQLText("select procLogout()");
            (void)Command.Execute(true);
        });
    } catch (const std::exception& error) {
        prmClasses::LogErr(rtl::Format("Cannot log out \"%s\": %s", {DatabaseName(), std::string(error.what())}));
    }
}

// The order counts: notifications stop first, whatever needs the database or the logged-in user
// comes next, and the fields are emptied after that.
bool TvqeSession::DoDisconnect() {
    StopNotifications();
    ReleaseOptionGroups();
    // When the database connection is already gone no log-out is attempted.
    if (FLoginUser != nullptr && DBConnected()) RecordLogout();
    FAgents.Clear();
    FGrants->SetID(0);
    // Runs while FLoginUser and FUserID are still set.
    SaveUserSeeds();
    FShortCuts->Clear();
    FLoginUser.reset();
    FUserID = 0;
    FUsers.Clear();
    FGrants->SetID(0);
    FLevels->Clear();
    ClearKinds();
    // Comes last, since it closes the connection that the steps above may still use.
    return TprmPGSession::DoDisconnect();
}

// --- the users list ---------------------------------------------------------------------------

const TUserItem* TvqeUsers::Find(Integer vID) const {
    // A linear search. The pointer refers into the list itself, so use it at once and do not keep
    // it: UpdateUsers clears and refills the list.
    for (const TUserItem& item : FItems)
        if (item.ID == vID) return &item;
    return nullptr;
}

std::string TvqeUsers::UserName(Integer vID) const {
    const TUserItem* item = Find(vID);
    return item != nullptr ? item->Name : std::string();
}

void TvqeUsers::Clear() {
    FItems.clear();
    FMaxID = 0;
}

void TvqeUsers::Add(TUserItem vItem) {
    // Tracks the highest ID whatever the order of adding: 3, 9, 5 gives 9.
    FMaxID = std::max(FMaxID, vItem.ID);
    FItems.push_back(std::move(vItem));
}

void TvqeSession::UpdateUsers() {
    // Emptied before the connection is tested, so a disconnected session has an empty list and not
    // an old one.
    FUsers.Clear();
    if (!DBConnected()) return;
    TRExecute([&](TkvcSQLCommand& Command) {
        // Unlike the log-in query this one has no filter, so categories are listed as well.
        Command.SetSQLText(UsersQuery(false) + "order by u.\"ElmID\"");
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            FUsers.Add(std::move(*ReadUser(Command)));
    });
}

std::string TvqeSession::GetUserViewName(Integer vID) const {
    const TUserItem* item = FUsers.Find(vID);
    return item != nullptr ? item->ViewName : std::string();
}

void TvqeSession::ChangeUserPass(Integer vUser, const std::string& vPassword) {
    // Hashed before the transaction starts; the plain password never becomes part of a statement
    // or its parameters.
    const std::string hash = vqeSessions::HashPassword(vPassword);
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("update \"Users\" set \"UsrPassword\" = ?Hash where \"ElmID\" = ?User");
        kvFields::WriteAsString(Command.Param("Hash"), hash);
        kvFields::WriteAsInteger(Command.Param("User"), vUser);
        (void)Command.Execute(false);
    });
}

// --- the core's session, local variables, system values --------------------------------------

TvqeSession* vqeSession() {
    // The first session in the core's list counts as the current one. The result is nullptr when
    // there is none or when it is of another class.
    TprmSessions* sessions = prmEngines::Core()->Sessions();
    if (sessions == nullptr || sessions->Count() == 0) return nullptr;
    return dynamic_cast<TvqeSession*>(sessions->Items(0));
}

void TvqeSession::DBSetLocalVariable(const std::string& vName, const Variant& vValue) {
    // Works inside a transaction that the caller has already started and opens none itself.
    // Without an active one the call is logged and dropped, with no exception to tell the caller.
    TkvcSQLTransaction* transaction = DBConnected() ? GetTransaction() : nullptr;
    if (transaction == nullptr || !transaction->Active()) {
        prmClasses::LogWriteln("Transaction inactive for DBSetLocalVariable[%s]", {vName});
        return;
    }
    // Booleans are tested first to get the fixed texts "True" and "False"; an unassigned value is
    // sent as an empty text.
    const std::string value = std::holds_alternative<bool>(vValue.Value()) ? (vValue.AsBoolean() ? "True" : "False")
                              : vValue.IsAssigned()                        ? vValue.AsString()
                                                                           : std::string();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand();
    command->SetSQLText("select procSetLocalVariable(?Name, ?Value)");
    kvFields::WriteAsString(command->Param("Name"), vName);
    kvFields::WriteAsString(command->Param("Value"), value);
    (void)command->Execute(true);
}

// vDefault has two roles: it is the answer without a connection or a row, and its type decides how
// the stored text is read. With a default of 5 the text "12" gives the integer 12, but "abc" gives
// 0 and not 5.
Variant TvqeSession::ReadSysValue(const std::string& vSection, const std::string& vIdent, const Variant& vDefault) {
    if (!DBConnected()) return vDefault;
    Variant result = vDefault;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(
            "select \"SysValue\" from \"System\" where \"SysSection\" = ?Section and \"SysIdent\" = ?Ident");
        kvFields::WriteAsString(Command.Param("Section"), vSection);
        kvFields::WriteAsString(Command.Param("Ident"), vIdent);
        if (Command.Execute(true) && !Command.Done())
            result = vqeSessions::TextAs(kvFields::ReadAsString(Command.Fields()->Items(0)), vDefault);
    });
    return result;
}

namespace vqeSessions {

namespace {

// The leading number of vText (blanks around allowed); false when it holds none.
bool ReadNumber(const std::string& vText, double& vValue) {
    const std::string text = rtl::Trim(vText);
    if (text.empty()) return false;
    char* end = nullptr;
    vValue = std::strtod(text.c_str(), &end);
    // The whole trimmed text has to be a number: "12abc" fails because reading stops early, and
    // "1e400" because it is not finite. vValue may have been changed even when the result is
    // false.
    return end == text.c_str() + text.size() && std::isfinite(vValue);
}

} // namespace

// False means "no number" and leaves vValue alone. A number outside the 32-bit range still returns
// true, with 0 as its value.
bool TextAsInteger(const std::string& vText, Integer& vValue) {
    double number = 0;
    if (!ReadNumber(vText, number)) return false;
    // Cuts towards zero: "12.9" becomes 12 and "-12.9" becomes -12. The range is tested before the
    // cast because converting a double that does not fit is undefined.
    const double whole = std::trunc(number);
    vValue = whole >= -2147483648.0 && whole <= 2147483647.0 ? static_cast<Integer>(whole) : 0;
    return true;
}

// vKind matters only for its type, not its value. Text that cannot be read as that type yields the
// type's zero or false, never an exception for a malformed date.
Variant TextAs(const std::string& vText, const Variant& vKind) {
    const Variant::Storage& kind = vKind.Value();
    if (std::holds_alternative<bool>(kind)) {
        if (vText == "-1") return true;
        // Only the first character counts and the text is not trimmed: "True", "yes" and "10" are
        // true, while "0", an empty text and " true" are false. "-1" needs its own test above
        // because "-" is not in the list.
        return !vText.empty() && std::string_view("1TtYy").find(vText[0]) != std::string_view::npos;
    }
    if (std::holds_alternative<TDateTime>(kind)) {
        // The length is tested before positions 4 and 7 are read. "2024-05-01" just passes with
        // its 10 characters, while "12:30" is too short and gives the zero date.
        const std::string text = rtl::Trim(vText);
        // A date first: a bare time or number is no stored date-time.
        if (text.size() < 10 || text[4] != '-' || text[7] != '-') return TDateTime(0.0);
        try {
            return kvUtils::ISOStrToDate(text, TDateTime(0.0));
        } catch (const std::exception&) {
            return TDateTime(0.0);
        }
    }
    const std::string trimmed = rtl::Trim(vText);
    Int64 whole = 0;
    // Whole numbers are read as integers first, since a double is exact only up to 2^53:
    // 9007199254740993 would come out changed. from_chars accepts no leading plus sign, so "+5"
    // takes the way through ReadNumber below.
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), whole);
    const bool isWhole = !trimmed.empty() && error == std::errc() && end == trimmed.data() + trimmed.size();
    if (isWhole && std::holds_alternative<int64_t>(kind)) return whole;
    // A whole number too large for 32 bits, such as 3000000000, becomes 0 instead of wrapping
    // round to a negative one.
    if (isWhole && std::holds_alternative<int32_t>(kind))
        return whole >= INT32_MIN && whole <= INT32_MAX ? static_cast<Integer>(whole) : 0;
    double number = 0;
    const bool isNumber = ReadNumber(vText, number);
    if (std::holds_alternative<int32_t>(kind)) {
        Integer value = 0;
        return TextAsInteger(vText, value) ? value : 0;
    }
    // Reached by texts such as "12.7", which gives 12. The limit lies just below 2^63, about
    // 9.223e18, so the cast always fits; beyond it the result is 0.
    if (std::holds_alternative<int64_t>(kind))
        return isNumber && std::fabs(number) < 9.2e18 ? static_cast<Int64>(std::trunc(number)) : Int64(0);
    if (std::holds_alternative<double>(kind)) return isNumber ? number : 0.0;
    // Any other kind, text included, gets the stored text back unchanged, with its blanks.
    return vText;
}

} // namespace vqeSessions
