/*
 * Moves the customers of a survey file into MobCustomers one row at a time, reading through a
 * connection of its own and writing through the caller's transaction. Each row first has its
 * interest and date parsed; a value that cannot be read fills a TSurveyFault, and the row is
 * refused before anything is written. An accepted row then has its name checked against the table
 * and is sent through one upsert command that all rows share. Because that command keeps its
 * parameters between rows, each accepted row has to set every one of them.
 */
#include "modules/store/stfImportMobile.h"

#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQLite.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A row that cannot be stored as it is: the row's number and the column.
struct TSurveyFault {
    // The column as the survey file names it, "CreateDate" and not "ElmCreateDate".
    std::string Column;
    std::string Reason;
};

// The digits of vText from vFrom, vCount of them; -1 when they are not all digits.
int SurveyNumber(const std::string& vText, size_t vFrom, size_t vCount) {
    // The length is tested before a character is read, so a text that is too short gives -1 like
    // one with a wrong character: "2024-3-05" read from 5 for 2 meets "3-" and fails.
    if (vText.size() < vFrom + vCount) return -1;
    int value = 0;
    for (size_t i = vFrom; i < vFrom + vCount; ++i) {
        if (vText[i] < '0' || vText[i] > '9') return -1;
        value = value * 10 + (vText[i] - '0');
    }
    return value;
}

// The survey's creation date: a Gregorian ISO date ("yyyy-mm-dd", a time
// "hh:nn[:ss]" after a blank or a T allowed); none is written as null,
// which the table's default turns into the time of the import. Anything
// else is a fault.
bool WriteSurveyDate(TkvCustomField* vField, const std::string& vText, TSurveyFault& vFault) {
    if (vText.empty()) {
        vField->Clear();
        return true;
    }
    const int year = SurveyNumber(vText, 0, 4), month = SurveyNumber(vText, 5, 2), day = SurveyNumber(vText, 8, 2);
    int hour = 0, minute = 0, second = 0;
    // The order of the tests matters: a day above 0 proves at least 10 characters, so positions 4
    // and 7 exist when they are read.
    bool valid = year > 0 && month > 0 && day > 0 && vText[4] == '-' && vText[7] == '-';
    if (valid && vText.size() > 10) {
        // Only 16 characters ("2024-03-05 14:30") or 19 (with ":15" added) pass, and this is
        // settled before positions 13 and 16 are read. A date with a lone blank behind it is
        // refused.
        valid = (vText[10] == ' ' || vText[10] == 'T') && (vText.size() == 16 || vText.size() == 19) &&
                vText[13] == ':' && (vText.size() == 16 || vText[16] == ':');
        hour = SurveyNumber(vText, 11, 2);
        minute = SurveyNumber(vText, 14, 2);
        second = vText.size() == 19 ? SurveyNumber(vText, 17, 2) : 0;
    }
    TDateTime date;
    // The negative values are caught before the casts, since -1 as a Word would become 65535.
    // TryEncodeDateTime then refuses what has the right form but is no date, such as 2024-02-30.
    if (!valid || hour < 0 || minute < 0 || second < 0 ||
        !rtl::TryEncodeDateTime(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day),
                                static_cast<Word>(hour), static_cast<Word>(minute), static_cast<Word>(second), 0,
                                date)) {
        vFault = {"CreateDate", "\"" + vText + "\" is no date (yyyy-mm-dd)"};
        return false;
    }
    kvFields::WriteAsDateTime(vField, date);
    return true;
}

// Whether the customer is interested: 1/0, true/false, yes/no (any case,
// or in Arabic), empty for no. Anything else is a fault.
bool ReadSurveyFlag(const std::string& vText, bool& vValue, TSurveyFault& vFault) {
    const std::string text = rtl::LowerCase(rtl::Trim(vText));
    // The assignment yields true, so one statement both stores the answer and reports success.
    for (const char* yes : {"1", "true", "t", "yes", "y", "نعم"})
        if (text == yes) return vValue = true;
    for (const char* no : {"", "0", "false", "f", "no", "n", "لا"})
        if (text == no) {
            // Two statements here, because returning the assignment would yield false, which means
            // a fault to the caller.
            vValue = false;
            return true;
        }
    vFault = {"Interested", "\"" + vText + "\" is neither yes nor no"};
    return false;
}

// The location "latitude,longitude"; null when either is missing.
void WriteSurveyLocation(TkvCustomField* vField, const std::string& vLatitude, const std::string& vLongitude) {
    // Trimming serves the test only; the texts are stored as they came, so "30.1" and "31.2"
    // become "30.1,31.2".
    if (rtl::Trim(vLatitude).empty() || rtl::Trim(vLongitude).empty())
        vField->Clear();
    else
        kvFields::WriteAsString(vField, vLatitude + "," + vLongitude);
}

// Whether MobCustomers holds a customer of that name.
bool NameTaken(TkvcSQLCommand& vLookup, const std::string& vName) {
    kvFields::WriteAsString(vLookup.Param("Name"), vName);
    const bool found = vLookup.Execute(true) && !vLookup.Done();
    // The answer is taken before the result is closed, and closing leaves the command ready for
    // the next row's name.
    vLookup.Close();
    return found;
}

} // namespace

namespace stfImportMobile {

std::vector<std::string> ImportMobileCustomers(TkvcSQLTransaction& vTransaction, const std::string& vFileName,
                                               Integer vRegion, Integer vDealer) {
    // SQLite would make an empty database of a missing file.
    if (!std::filesystem::is_regular_file(vFileName)) throw EFOpenError("Cannot open file \"" + vFileName + "\"");
    auto survey = rtl::New<TkvcSQLiteConnection>();
    survey->SetResource(vFileName);
    survey->Connect();
    std::unique_ptr<TkvcSQLTransaction> surveyTR = survey->CreateTransaction();
    surveyTR->Start();
    std::unique_ptr<TkvcSQLCommand> records = surveyTR->CreateCommand("select * from ManualRecords");

    // McustPhone is the column that decides whether a row is new or already there.
    std::unique_ptr<TkvcSQLCommand> upsert = prmDB::ForUpsert(
        vTransaction, "MobCustomers",
        {"ElmName", "ElmLocation", "ElmCreateDate", "McustPhone", "McustSupervisor", "McustJob", "McustNote",
         "McustInterested", "McustRegion", "McustAccDealer"},
        {"McustPhone"}, true, {}, {});
    std::unique_ptr<TkvcSQLCommand> lookup =
        vTransaction.CreateCommand("select \"ElmID\" from \"MobCustomers\" where \"ElmName\" = ?Name");

    std::vector<std::string> refused;
    // Counts refused rows too, from 1, so the number in a refusal is the row's place in the file's
    // result.
    Integer number = 0;
    for (bool more = records->Execute(true); more && !records->Done(); more = records->Next()) {
        ++number;
        TkvcFields& row = *records->Fields();
        const auto text = [&](const char* vColumn) { return kvFields::ReadAsString(row.FieldByName(vColumn)); };
        TSurveyFault fault;
        bool interested = false;
        // The first fault ends the checks, so a refusal names one column even if both are wrong. A
        // date may already be bound by then, but the upsert does not run for a refused row.
        if (!ReadSurveyFlag(text("Interested"), interested, fault) ||
            !WriteSurveyDate(upsert->Param("ElmCreateDate"), text("CreateDate"), fault)) {
            refused.push_back(rtl::Format("Row %d, column %s: %s", {number, fault.Column, fault.Reason}));
            prmClasses::LogWriteln("Survey " + refused.back() + ": the row is not imported");
            continue;
        }
        std::string name = text("ClientName");
        const std::string phone = text("Phone");
        // The lookup runs in vTransaction and so also sees the rows written earlier in this
        // import: two customers "Ali" with phones 100 and 200 become "Ali" and "Ali_200". An empty
        // name and "0" are exempt and may repeat.
        if (!name.empty() && name != "0" && NameTaken(*lookup, name)) name += "_" + phone;
        kvFields::WriteAsString(upsert->Param("ElmName"), name);
        kvFields::WriteAsString(upsert->Param("McustPhone"), phone);
        WriteSurveyLocation(upsert->Param("ElmLocation"), text("Latitude"), text("Longitude"));
        kvFields::WriteAsString(upsert->Param("McustJob"), text("WorkField"));
        kvFields::WriteAsString(upsert->Param("McustSupervisor"), text("Supervisor"));
        kvFields::WriteAsString(upsert->Param("McustNote"), text("Note"));
        kvFields::WriteAsBoolean(upsert->Param("McustInterested"), interested);
        kvFields::WriteAsForeign(upsert->Param("McustRegion"), vRegion);
        kvFields::WriteAsForeign(upsert->Param("McustAccDealer"), vDealer);
        upsert->Execute(false);
    }
    // The command is released before its transaction ends, and the transaction ends before the
    // connection closes. The survey was only read, so the rollback loses nothing.
    records.reset();
    surveyTR->Rollback();
    survey->Disconnect();
    return refused;
}

} // namespace stfImportMobile
