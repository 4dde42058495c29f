#include "modules/store/stfImportMobile.h"

#include "framework/database/prmDB.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQLite.h"

#include "platform/rtl/rtlExceptions.h"

#include <filesystem>
#include <memory>

namespace {

// The survey's creation date: an ISO date ("yyyy-mm-dd"); none is written as null,
// which the table's default turns into the time of the import.
void WriteSurveyDate(TkvCustomField* vField, const std::string& vText) {
    if (vText.empty())
        vField->Clear();
    else
        kvFields::WriteAsDateTime(vField, UniDates::udtISOStrToDate(vText, '-'));
}

// Whether MobCustomers holds a customer of that name.
bool NameTaken(TkvcSQLCommand& vLookup, const std::string& vName) {
    kvFields::WriteAsString(vLookup.Param("Name"), vName);
    const bool found = vLookup.Execute(true) && !vLookup.Done();
    vLookup.Close();
    return found;
}

} // namespace

namespace stfImportMobile {

void ImportMobileCustomers(TkvcSQLTransaction& vTransaction, const std::string& vFileName, Integer vRegion,
                           Integer vDealer) {
    // SQLite would make an empty database of a missing file.
    if (!std::filesystem::is_regular_file(vFileName)) throw EFOpenError("Cannot open file \"" + vFileName + "\"");
    auto survey = rtl::New<TkvcSQLiteConnection>();
    survey->SetResource(vFileName);
    survey->Connect();
    std::unique_ptr<TkvcSQLTransaction> surveyTR = survey->CreateTransaction();
    surveyTR->Start();
    std::unique_ptr<TkvcSQLCommand> records = surveyTR->CreateCommand("select * from ManualRecords");

    std::unique_ptr<TkvcSQLCommand> upsert = prmDB::ForUpsert(
        vTransaction, "MobCustomers",
        {"ElmName", "ElmLocation", "ElmCreateDate", "McustPhone", "McustSupervisor", "McustJob", "McustNote",
         "McustInterested", "McustRegion", "McustAccDealer"},
        {"McustPhone"}, true, {}, {});
    std::unique_ptr<TkvcSQLCommand> lookup =
        vTransaction.CreateCommand("select \"ElmID\" from \"MobCustomers\" where \"ElmName\" = ?Name");

    for (bool more = records->Execute(true); more && !records->Done(); more = records->Next()) {
        TkvcFields& row = *records->Fields();
        std::string name = kvFields::ReadAsString(row.FieldByName("ClientName"));
        const std::string phone = kvFields::ReadAsString(row.FieldByName("Phone"));
        if (!name.empty() && name != "0" && NameTaken(*lookup, name)) name += "_" + phone;
        kvFields::WriteAsString(upsert->Param("ElmName"), name);
        kvFields::WriteAsString(upsert->Param("McustPhone"), phone);
        WriteSurveyDate(upsert->Param("ElmCreateDate"), kvFields::ReadAsString(row.FieldByName("CreateDate")));
        kvFields::WriteAsString(upsert->Param("ElmLocation"), kvFields::ReadAsString(row.FieldByName("Latitude")) +
                                                                  "," +
                                                                  kvFields::ReadAsString(row.FieldByName("Longitude")));
        kvFields::WriteAsString(upsert->Param("McustJob"), kvFields::ReadAsString(row.FieldByName("WorkField")));
        kvFields::WriteAsString(upsert->Param("McustSupervisor"), kvFields::ReadAsString(row.FieldByName("Supervisor")));
        kvFields::WriteAsString(upsert->Param("McustNote"), kvFields::ReadAsString(row.FieldByName("Note")));
        kvFields::WriteAsBoolean(upsert->Param("McustInterested"), kvFields::ReadAsBoolean(row.FieldByName("Interested")));
        kvFields::WriteAsForeign(upsert->Param("McustRegion"), vRegion);
        kvFields::WriteAsForeign(upsert->Param("McustAccDealer"), vDealer);
        upsert->Execute(false);
    }
    records.reset();
    surveyTR->Rollback();
    survey->Disconnect();
}

} // namespace stfImportMobile
