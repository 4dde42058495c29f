// The SQLite translation store "langs.sqlite" and its schema.

#include "framework/dbcontrols/prmLangStores.h"

#include "framework/database/prmSQLite.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQLite.h"

#include "platform/rtl/rtlDateTime.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace {

// Reads and writes languages and their translations in one SQLite file, and declares the tables of
// that file. The three overrides of the provider pack their arguments into a TRunConnectionData
// and hand it, with the matching database function, to RunDBProc, which opens the file, wraps the
// function in a transaction and closes the file again. Dates travel as text through DateText and
// TextDate, which must agree on the same character positions. The column names in the SQL strings
// are tied to the schema built in DoInitScriptor, so a renamed field has to change in both places.
TClassRegistrar<TCustomLangProvider, TprmLangSQLiteProvider> sqliteProviderRegistrar("TprmLangSQLiteProvider");

// Pads with leading zeros: Digits(7, 2) gives "07" and Digits(45, 3) gives "045". The width is a
// minimum. The buffer holds seven characters and the terminator, enough for the five digits of the
// largest Word.
std::string Digits(unsigned Value, int Width) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*u", Width, Value);
    return text;
}

// Every command of the store reads values as SQLite holds them (the date as
// its text with milliseconds) and binds an empty text as an empty text.
std::unique_ptr<TkvcSQLCommand> StoreCommand(TkvcSQLTransaction& vTransaction, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    // The cast yields null for a command of another kind, which is then returned with its settings
    // unchanged.
    if (auto* sqlite = dynamic_cast<TkvcSQLiteCommand*>(command.get())) sqlite->SetStorageValues(true);
    return command;
}

// Languages are loaded before the translations because the LngItems rows are attached to the
// language objects found in vData.Langs. The lists are not part of the transaction: a failure
// halfway leaves in them what was added before it.
void DBEnumLanguages(TkvcSQLTransaction& vTransaction, TRunConnectionData& vData) {
    std::unique_ptr<TkvcSQLCommand> langs = StoreCommand(vTransaction, "select * from Languges order by LngID");
    while (langs->Fetch()) {
        auto lang = rtl::New<TprmLanguage>();
        lang->SetLangID(static_cast<Cardinal>(kvFields::ReadAsInt64(langs->Field("LngID"))));
        lang->SetLangCode(kvFields::ReadAsString(langs->Field("LngCode")));
        lang->SetLangName(kvFields::ReadAsString(langs->Field("LngName")));
        lang->SetLocalName(kvFields::ReadAsString(langs->Field("LngLocal")));
        lang->SetIsRightToLeft(kvFields::ReadAsBoolean(langs->Field("LngRightToLeft")));
        lang->SetIsDefault(kvFields::ReadAsBoolean(langs->Field("LngDefault")));
        vData.Langs->Add(std::move(lang));
    }
    std::unique_ptr<TkvcSQLCommand> items =
        StoreCommand(vTransaction, "select * from LngItems order by LgtmLang, LgtmName");
    // Null until the first row. If Find gives null for an id, AddTrans receives null and the next
    // row searches again.
    TprmLanguage* lang = nullptr;
    while (items->Fetch()) {
        const auto id = static_cast<Cardinal>(kvFields::ReadAsInt64(items->Field("LgtmLang")));
        // Rows come by language: the last language found serves the next rows.
        if (lang == nullptr || lang->LangID() != id) lang = vData.Langs->Find(id);
        // A date text that cannot be parsed arrives as 0 and does not stop the load.
        vData.Trans->AddTrans(lang, kvFields::ReadAsString(items->Field("LgtmSection")),
                              kvFields::ReadAsString(items->Field("LgtmName")),
                              kvFields::ReadAsString(items->Field("LgtmValue")),
                              TprmLangSQLiteProvider::TextDate(kvFields::ReadAsString(items->Field("LgtmDate"))));
    }
}

void DBWriteTranslateItems(TkvcSQLTransaction& vTransaction, TRunConnectionData& vData) {
    vTransaction.Execute("delete from LngItems");
    // One command serves the whole loop; its five parameters are set again for each item, so no
    // value of the previous row is carried over.
    std::unique_ptr<TkvcSQLCommand> insert =
        StoreCommand(vTransaction, "insert into LngItems(LgtmLang, LgtmName, LgtmValue, LgtmSection, LgtmDate)"
                                   "values(?LgtmLang, ?LgtmName, ?LgtmValue, ?LgtmSection, ?LgtmDate)");
    for (const TprmTranslateItem* item : *vData.Trans) {
        kvFields::WriteAsInt64(insert->Param("LgtmLang"), item->Language() ? item->Language()->LangID() : 0);
        kvFields::WriteAsString(insert->Param("LgtmName"), item->ID());
        kvFields::WriteAsString(insert->Param("LgtmValue"), item->Trans());
        kvFields::WriteAsString(insert->Param("LgtmSection"), item->Source());
        kvFields::WriteAsString(insert->Param("LgtmDate"), TprmLangSQLiteProvider::DateText(item->CreateDate()));
        insert->Execute(false);
    }
}

void DBMakeLanguage(TkvcSQLTransaction& vTransaction, TRunConnectionData& vData) {
    std::unique_ptr<TkvcSQLCommand> command = StoreCommand(
        vTransaction, "insert into Languges(LngID, LngName, LngCode, LngLocal, LngRightToLeft, LngDefault) values "
                      "(?LngID, ?LngName, ?LngCode, ?LngLocal, ?LngRightToLeft, ?LngDefault)");
    const TprmLanguage& to = *vData.ToLang;
    kvFields::WriteAsInt64(command->Param("LngID"), to.LangID());
    kvFields::WriteAsString(command->Param("LngName"), to.LangName());
    kvFields::WriteAsString(command->Param("LngCode"), to.LangCode());
    kvFields::WriteAsString(command->Param("LngLocal"), to.LocalName());
    kvFields::WriteAsBoolean(command->Param("LngRightToLeft"), to.IsRightToLeft());
    kvFields::WriteAsBoolean(command->Param("LngDefault"), to.IsDefault());
    command->Execute(false);
    // The ids are numbers of the language objects, never text of a user.
    command->Clear();
    command->SetSQLText(rtl::Format("insert into LngItems(LgtmLang, LgtmName, LgtmValue, LgtmSection, LgtmDate)\n"
                                    "select %d, LgtmName, LgtmValue, LgtmSection, LgtmDate\n"
                                    "from LngItems\n"
                                    "where LgtmLang = %d",
                                    {static_cast<Int64>(to.LangID()), static_cast<Int64>(vData.FromLang->LangID())}));
    command->Execute(false);
}

} // namespace

// --- TprmLangSQLiteProvider -------------------------------------------------------------------

std::string TprmLangSQLiteProvider::DBFileName() const {
    // No separator is put between the two parts, so RootPath() has to end with one.
    return RootPath() + std::string(FileName);
}

// Fixed widths put each part where TextDate looks for it and make the texts sort in time order. 5
// March 2024, 07:08:09 and 45 milliseconds becomes "2024-03-05 07:08:09.045".
std::string TprmLangSQLiteProvider::DateText(TDateTime vDate) {
    Word year, month, day, hour, minute, second, ms;
    rtl::DecodeDateTime(vDate, year, month, day, hour, minute, second, ms);
    return Digits(year, 4) + "-" + Digits(month, 2) + "-" + Digits(day, 2) + " " + Digits(hour, 2) + ":" +
           Digits(minute, 2) + ":" + Digits(second, 2) + "." + Digits(ms, 3);
}

// Takes the parts from fixed positions: in "2024-03-05 07:08:09.045" the month is at 5, the hour
// at 11 and the milliseconds at 20. The date is required; a text under 19 characters gets
// midnight, and one of 19 to 22 characters gets zero milliseconds.
TDateTime TprmLangSQLiteProvider::TextDate(std::string_view vText) {
    // yyyy-mm-dd hh:nn:ss[.zzz], as written here and by current_timestamp.
    const auto number = [&vText](size_t vAt, size_t vWidth, Word& vValue) {
        // Checked first, since from_chars would otherwise read past the end of the view.
        if (vAt + vWidth > vText.size()) return false;
        const char* first = vText.data() + vAt;
        const auto [end, error] = std::from_chars(first, first + vWidth, vValue);
        // Demanding the full width refuses a part such as "5-", where from_chars stops after one
        // digit without an error.
        return error == std::errc() && end == first + vWidth;
    };
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return TDateTime(0);
    if (vText.size() >= 19 && !(number(11, 2, hour) && number(14, 2, minute) && number(17, 2, second)))
        return TDateTime(0);
    if (vText.size() >= 23 && vText[19] == '.' && !number(20, 3, ms)) return TDateTime(0);
    TDateTime value;
    // Digits alone do not make a date: 2024-02-30 gets this far and is refused here.
    if (!rtl::TryEncodeDateTime(year, month, day, hour, minute, second, ms, value)) return TDateTime(0);
    return value;
}

void TprmLangSQLiteProvider::RunDBProc(const TDBProc& vProc, TRunConnectionData& vData) {
    const std::string path = DBFileName();
    std::error_code error;
    // The caller gets no sign that the file was missing: vProc is not called and vData stays as it
    // was. The error_code overload makes a path that cannot be examined count as missing instead
    // of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return;
    auto connection = rtl::New<TprmSQLiteConnection>();
    connection->SetResource(path);
    connection->SetAutoCreate(false);
    connection->SetJournalMode(jrmDelete);
    connection->SetSynchronous(syncNormal);
    connection->Connect();
    {
        // The inner block ends the life of the transaction object before the after-procedure and
        // Disconnect use the connection.
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        transaction->Start();
        try {
            vProc(*transaction, vData);
            transaction->Commit();
        } catch (...) {
            // A failed commit lands here too. SQLite can end a transaction by itself on some
            // errors, and a rollback attempted then could hide the first exception.
            if (transaction->Active()) transaction->Rollback();
            throw;
        }
    }
    // Reached only after a commit, since the handler above rethrows. A failure in the
    // after-procedure therefore no longer undoes the changes of vProc.
    if (vData.AfterProc) vData.AfterProc(*connection);
    connection->Disconnect();
}

void TprmLangSQLiteProvider::DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) {
    TRunConnectionData data(&vLangs, &vTrans);
    RunDBProc(DBEnumLanguages, data);
}

void TprmLangSQLiteProvider::DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems& vTrans) {
    // SQLite refuses VACUUM inside a transaction, which is why it is passed as the after-procedure
    // and not run by DBWriteTranslateItems.
    TRunConnectionData data(&vTrans, [](TkvcSQLConnection& vConnection) { vConnection.Vacuum(); });
    RunDBProc(DBWriteTranslateItems, data);
}

void TprmLangSQLiteProvider::DoMakeLanguage(TprmLanguage& vFromLang, TprmLanguage& vToLang) {
    // The argument types pick the constructor: two languages fill FromLang and ToLang and leave
    // both lists null, so DBMakeLanguage must not touch Langs or Trans.
    TRunConnectionData data(&vFromLang, &vToLang);
    RunDBProc(DBMakeLanguage, data);
}

// --- TprmDBLangScriptor -----------------------------------------------------------------------

void TprmDBLangScriptor::DoInitScriptor() {
    TSQLiteScriptor::DoInitScriptor();
    TprmSQLItem* langs = Root()->Add("Langs", "Database", "{4009B48C-828A-4DB8-B6E4-A7F8031A1F3C}", 3, "");

    // Field names get the prefix of their table: "ID" under "Prefix=Lng" is the column LngID of
    // the SQL above. The options in the last argument are separated by \r.
    TprmSQLItem* languges = langs->Add("Languges", "Table", "{757FD873-4DE8-44C6-8993-3C32C6E94B1B}", 1, "Prefix=Lng");
    languges->Add("ID", "Field", "{3EBDEC7E-A68D-4783-B9E2-A093F2544586}", 1,
                  "DataType=Integer\rPrimary=True\rNotNull=True");
    languges->Add("Name", "Field", "{D51AB1D6-A69F-42C1-B716-563B1F4F216F}", 1,
                  "DataType=Text\rIndexed=True\rIndexUnique=True\rNotNull=True");
    languges->Add("Code", "Field", "{8DA4AB84-9469-4BB3-B0BA-A587C09B6533}", 1, "DataType=Text");
    languges->Add("Local", "Field", "{99DE4E63-0AFA-4D2D-9068-4F4894E47145}", 1, "DataType=Text");
    languges->Add("RightToLeft", "Field", "{61B2A2B5-9E07-4BE1-BEDE-C53224AABE58}", 1,
                  "DataType=Boolean\rDefault=0\rNotNull=True");
    languges->Add("Default", "Field", "{5C21E71E-5D2D-4049-8BD2-82910CA7BAFF}", 1,
                  "DataType=Boolean\rDefault=0\rNotNull=True");

    TprmSQLItem* items = langs->Add("LngItems", "Table", "{3A71C1AA-B58E-4FA1-B98B-6798D597CCA7}", 1, "Prefix=Lgtm");
    // As declared, a language cannot be deleted while translations refer to it, and a changed
    // LngID is carried over to them.
    items->Add("Lang", "Field", "{AAC7E6B2-2BEE-4DD2-9E6D-65C620A2D213}", 1,
               "DataType=Integer\rPrimary=True\rForeignTable=Languges\rForeignField=LngID\rUpdateAction=cascade"
               "\rDeleteAction=restrict");
    items->Add("Name", "Field", "{C0053014-1A9C-4B8F-ACCC-445A9490A47E}", 1,
               "DataType=text\rPrimary=True\rNotNull=True");
    items->Add("Value", "Field", "{DF15B660-2FD8-4672-9B99-1A9978BC45AB}", 1, "DataType=TEXT");
    items->Add("Section", "Field", "{57EC632C-04C3-4867-9FA9-ADDD4B4D857C}", 1, "DataType=TEXT");
    items->Add("Date", "Field", "{31BB85CE-DC02-4792-9FB5-439061C5F33A}", 1,
               "DataType=timestamp\rDefault=current_timestamp\rNotNull=True");
    // The script is plain SQL around the placeholders @{Name} and @{Table}, so the columns carry
    // their full prefixed names here.
    items->Add("idxLgtmLangName", "Index", "{5E99D5C7-3AF6-409C-A878-441E16CB7ACC}", 1,
               "[Script]\rcreate unique index @{Name} on @{Table} (LgtmLang, LgtmName);");

    // English and Turkish read left to right, and Arabic alone is the
    // default: a right-to-left flag on them would mirror their screens.
    langs->Add("InitScript", "Event", "{C7AE5446-D2EC-44DF-A99B-1172F878D30C}", 1,
               "Trigger=AfterCreate\rAffect=Destination\rExecuteAction=Create\r[Script]\r"
               "insert into Languges(LngID, LngName, LngCode, LngLocal, LngRightToLeft, LngDefault) "
               "values (1025, 'arabic', 'ar', 'arabic', 1, 1);^\r"
               "insert into Languges(LngID, LngName, LngCode, LngLocal, LngRightToLeft, LngDefault) "
               "values (1033, 'english', 'en', 'English', 0, 0);^\r"
               "insert into Languges(LngID, LngName, LngCode, LngLocal, LngRightToLeft, LngDefault) "
               "values (1055, 'turkey', 'tr', 'Turkish', 0, 0);^");
}
