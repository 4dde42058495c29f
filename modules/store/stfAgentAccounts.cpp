// The store agent's link between web users and customer accounts: an
// account's e-mail is its descriptor value (DscData, kind "Elements") of the
// descriptor "WebSettings" names as DscAccEmail; a web user's account is
// WebUsers.WusrAccount.
#include "modules/store/stfAgent.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClasses.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <memory>
#include <string>

namespace {

// LookupWebUserAccount by e-mail spells this same text inside its SQL, so a change here has to be
// made there too.
constexpr const char* kElementsGuid = "Elements";
constexpr const char* kMissingEmailDescriptor = "missing web DscAccEmail";

// Runs vCommand and answers the first column of its first row; 0 without one.
Int64 FirstKey(TkvcSQLCommand& vCommand) {
    // A missing row is an ordinary answer here, not an exception as in ExecuteReturningKey. The
    // caller decides what 0 means: no match for a lookup, a failure for an insert.
    if (!vCommand.Execute(true) || vCommand.Done()) return 0;
    return kvFields::ReadAsInt64(vCommand.Fields()->Items(0));
}

// One descriptor value of the account, joined under its own alias.
std::string DescriptorJoin(const std::string& vAlias, Integer vDescriptor) {
    // DescriptorJoin("dsc1", 7) joins DscData as dsc1 on the guid 'Elements', the account's ElmID
    // and descriptor 7. The conditions stand in the "on" part so that an account without the value
    // keeps its row with a null column; in "where" they would drop it. Alias and number are pasted
    // into the SQL as text, so pass only literals and integers, no user input.
    return rtl::Format("left join \"DscData\" %s on %s.\"DscdGuid\" = '%s' and %s.\"DscdID\"=\"ElmID\" and "
                       "%s.\"DscdDescriptor\" = %d\n",
                       {vAlias, vAlias, kElementsGuid, vAlias, vAlias, vDescriptor});
}

// A descriptor value read as a date: null for text that is no date.
void WriteDateText(TkvCustomField* vField, const std::string& vText) {
    TDateTime date;
    // ISO 8601 is tried first, so text that both parsers accept is read as ISO. The Clear in the
    // other branch matters because WebSyncAccounts reuses one insert command: without it the
    // birthday of the preceding account would stay bound.
    if (!vText.empty() && (rtl::TryISO8601ToDate(vText, date, false) || rtl::TryStrToDate(vText, date)))
        kvFields::WriteAsDateTime(vField, date);
    else
        vField->Clear();
}

} // namespace

Integer TstfAgent::LookupWebUserAccount(const std::string& vEmail) const {
    // The settings object loads itself when it is made, so each call works with the option as
    // stored at that moment.
    const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
    if (settings->DscAccEmail() == 0 || Transaction() == nullptr) return 0;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    // The order decides between several accounts with the same e-mail: of accounts 12 and 40 the
    // answer is 12. WebSyncUsers searches with the same order, so both pick the same account.
    command->SetSQLText("select \"DscdID\" from \"DscData\" where \"DscdGuid\" = 'Elements' and \"DscdDescriptor\" = "
                        "?Descriptor and \"DscdValue\" = ?Email order by \"DscdID\"");
    kvFields::WriteAsInteger(command->Param("Descriptor"), settings->DscAccEmail());
    kvFields::WriteAsString(command->Param("Email"), vEmail);
    return static_cast<Integer>(FirstKey(*command));
}

Integer TstfAgent::LookupWebUserAccount(Integer vUser) const {
    if (vUser == 0 || Transaction() == nullptr) return 0;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText("select \"WusrAccount\" from \"WebUsers\" where \"WusrID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vUser);
    return static_cast<Integer>(FirstKey(*command));
}

Integer TstfAgent::RegisterWebUser(const std::string& vEmail) const {
    Integer id = 0;
    // An empty e-mail skips the block and with it RequireTransaction, so that case needs no open
    // session.
    if (!vEmail.empty()) {
        std::unique_ptr<TkvcSQLCommand> command = CreateCMD(&RequireTransaction());
        // The parameter Email stands twice in the statement and is bound once, which fills both
        // columns.
        command->SetSQLText(
            "insert into \"WebUsers\" (\"WusrEmail\", \"WusrName\") values (?Email, ?Email) returning \"WusrID\"");
        kvFields::WriteAsString(command->Param("Email"), vEmail);
        id = static_cast<Integer>(FirstKey(*command));
    }
    // Reached with 0 for an empty e-mail and also when the insert gave back no key.
    if (id == 0) prmClasses::LogWriteln("not registered :(");
    return id;
}

// Test and write are one statement, so no separate read of the current account is needed. The
// caller is not told whether a row changed, and an account of 0 is bound as null, which leaves the
// link empty.
void TstfAgent::UpdateWebUserAccount(Integer vUser, Integer vAccount) const {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(&RequireTransaction());
    // A web user that has an account keeps it.
    command->SetSQLText(
        "update \"WebUsers\" set \"WusrAccount\" = ?Account where \"WusrID\" = ?ID and \"WusrAccount\" is null");
    kvFields::WriteAsForeign(command->Param("Account"), vAccount);
    kvFields::WriteAsInteger(command->Param("ID"), vUser);
    command->Execute(false);
}

bool TstfAgent::WebSyncAccounts() const {
    const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
    // Tested before RequireTransaction, so a missing setting is logged even when no session is
    // open.
    if (settings->DscAccEmail() == 0) {
        prmClasses::LogWriteln(kMissingEmailDescriptor);
        return false;
    }
    bool any = false;
    // The lambda works inside the transaction level that TRExecute opens. An exception leaves the
    // method past the return, so the flag is never answered for work that was undone.
    prmDB::TRExecute(RequireTransaction(), [&] {
        std::unique_ptr<TkvcSQLCommand> accounts = CreateCMD();
        // "not exists", never "not in": one web user without an account (a null
        // WusrAccount) would make "not in" false for every account.
        accounts->SetSQLText(
            "select \"ElmID\", \"ElmName\", \"ElmCode\", dsc1.\"DscdValue\" as \"AccEmail\", dsc2.\"DscdValue\" as "
            "\"AccPhone\", dsc3.\"DscdValue\" as \"AccCountry\", dsc4.\"DscdValue\" as \"AccCity\", "
            "dsc5.\"DscdValue\" as \"AccBirthday\", dsc6.\"DscdValue\" as \"AccPostCode\" from \"Accounts\"\n" +
            DescriptorJoin("dsc1", settings->DscAccEmail()) + DescriptorJoin("dsc2", settings->DscAccPhone()) +
            DescriptorJoin("dsc3", settings->DscAccCountry()) + DescriptorJoin("dsc4", settings->DscAccCity()) +
            DescriptorJoin("dsc5", settings->DscAccBirthday()) + DescriptorJoin("dsc6", settings->DscAccPostCode()) +
            "where Coalesce(dsc1.\"DscdValue\", '')<>'' and not exists (select 1 from \"WebUsers\" where "
            "\"WusrAccount\" = \"ElmID\") order by \"ElmID\"");
        // One command serves all rows, so each of its seven parameters must be set again for each
        // account; one left out would keep the value of the row before.
        std::unique_ptr<TkvcSQLCommand> insert = CreateCMD();
        insert->SetSQLText("insert into \"WebUsers\" (\"WusrName\", \"WusrEmail\", \"WusrPhone\", \"WusrCountry\", "
                           "\"WusrCity\", \"WusrBirthday\", \"WusrAccount\") values (?Name, ?Email, ?Phone, "
                           "?Country, ?City, ?Birthday, ?Account)");
        // Execute already stands on the first row, so Next runs only after the body. An empty
        // result ends at Done before the body is entered.
        for (bool more = accounts->Execute(true); more && !accounts->Done(); more = accounts->Next()) {
            TkvcFields& row = *accounts->Fields();
            kvFields::WriteAsString(insert->Param("Name"), kvFields::ReadAsString(row.FieldByName("ElmName")));
            kvFields::WriteAsString(insert->Param("Email"), kvFields::ReadAsString(row.FieldByName("AccEmail")));
            kvFields::WriteAsString(insert->Param("Phone"), kvFields::ReadAsString(row.FieldByName("AccPhone")));
            kvFields::WriteAsString(insert->Param("Country"), kvFields::ReadAsString(row.FieldByName("AccCountry")));
            kvFields::WriteAsString(insert->Param("City"), kvFields::ReadAsString(row.FieldByName("AccCity")));
            WriteDateText(insert->Param("Birthday"), kvFields::ReadAsString(row.FieldByName("AccBirthday")));
            // This link is what makes the method repeatable: on the next run "not exists" leaves
            // the account out.
            kvFields::WriteAsInteger(insert->Param("Account"), kvFields::ReadAsInteger(row.FieldByName("ElmID")));
            insert->Execute(false);
            any = true;
        }
    });
    return any;
}

bool TstfAgent::WebSyncUsers() const {
    const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
    if (settings->DscAccEmail() == 0) {
        prmClasses::LogErr(kMissingEmailDescriptor);
        return false;
    }
    bool any = false;
    prmDB::TRExecute(
        RequireTransaction(),
        [&](TkvcSQLCommand& vUsers) {
            // Users who never ordered are left out. The rows are locked as they are read, so no
            // other transaction can give one of them an account before the link below is written.
            vUsers.SetSQLText("select * from \"WebUsers\" where \"WusrAccount\" is null and \"WusrID\" in (select "
                              "distinct(\"WordUser\") from \"WebOrders\") order by \"WusrID\" for update");
            // Returns before the accounting agent is asked for, so a run with nothing to do works
            // without that agent.
            if (!vUsers.Execute(true) || vUsers.Done()) return;
            any = true;
            TAccAgent* accAgent = vqaClasses::AccAgent();
            if (accAgent == nullptr) throw Exception("The web users' accounts need the accounting agent");
            // Read once for the whole run: all accounts made here take their type, region, final
            // account, dealer and department from this one parent.
            const TAccInfo parent = vqaClasses::LookupAccInfo(*accAgent, settings->AccParent());

            std::unique_ptr<TkvcSQLCommand> insert = CreateCMD();
            insert->SetSQLText("insert into \"Accounts\" (\"ElmName\", \"ElmParent\", \"AccType\", \"AccRegion\", "
                               "\"AccFinal\", \"AccDealer\", \"ElmDepartment\", \"AccIsContact\") values (?Name, "
                               "?Parent, ?Type, ?Region, ?Final, ?Dealer, ?Department, true) returning \"ElmID\"");
            // These parameters are the same for each new account and are bound once; the loop sets
            // only Name.
            kvFields::WriteAsForeign(insert->Param("Parent"), settings->AccParent());
            kvFields::WriteAsInteger(insert->Param("Type"), parent.AccType);
            kvFields::WriteAsForeign(insert->Param("Region"), parent.AccRegion);
            kvFields::WriteAsForeign(insert->Param("Final"), parent.AccFinal);
            kvFields::WriteAsForeign(insert->Param("Dealer"), parent.AccDealer);
            kvFields::WriteAsForeign(insert->Param("Department"), parent.Department);
            std::unique_ptr<TkvcSQLCommand> byEmail = CreateCMD();
            byEmail->SetSQLText("select \"DscdID\" from \"DscData\" where \"DscdGuid\" = ?Guid and \"DscdDescriptor\" "
                                "= ?Descriptor and \"DscdValue\" = ?Value order by \"DscdID\"");
            // Guid and descriptor stay bound for the whole loop, which changes only Value.
            kvFields::WriteAsString(byEmail->Param("Guid"), kElementsGuid);
            kvFields::WriteAsInteger(byEmail->Param("Descriptor"), settings->DscAccEmail());
            std::unique_ptr<TkvcSQLCommand> link = CreateCMD();
            // There is no "is null" test as in UpdateWebUserAccount, because the select has
            // already chosen and locked users without an account.
            link->SetSQLText("update \"WebUsers\" set \"WusrAccount\" = ?Account where \"WusrID\" = ?ID");

            // The command was executed above and stands on its first row, so the loop starts with
            // true instead of executing it again.
            for (bool more = true; more && !vUsers.Done(); more = vUsers.Next()) {
                const std::string email = kvFields::ReadAsString(vUsers.Fields()->FieldByName("WusrEmail"));
                kvFields::WriteAsString(byEmail->Param("Value"), email);
                // An existing account with the user's e-mail is preferred; a new one is inserted
                // only when this gives 0.
                Int64 account = FirstKey(*byEmail);
                if (account == 0) {
                    const std::string name = kvFields::ReadAsString(vUsers.Fields()->FieldByName("WusrName"));
                    kvFields::WriteAsString(insert->Param("Name"), rtl::Format("%s – %s", {email, name}));
                    account = FirstKey(*insert);
                    // Here 0 can only mean that the insert gave back no key. Throwing ends the
                    // whole run, so no user is linked to account 0.
                    if (account == 0) throw Exception("The account of web user " + email + " returned no key");
                }
                // The account cannot be 0 at this point, so it is bound as a plain number and
                // needs no null case.
                kvFields::WriteAsInt64(link->Param("Account"), account);
                kvFields::WriteAsInteger(link->Param("ID"),
                                         kvFields::ReadAsInteger(vUsers.Fields()->FieldByName("WusrID")));
                link->Execute(false);
            }
        },
        false);
    return any;
}
