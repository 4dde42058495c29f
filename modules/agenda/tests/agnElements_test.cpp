// The agenda records over a firm database with the agenda tables: each of the
// 39 records reads one row of its table alike from a command, a JSON object, a
// bag and its key; key 0 sends no statement; what a source lacks stays empty;
// and the conversions of each type from bags and JSON.
#include "modules/agenda/agnConsts.h"
#include "modules/agenda/agnElements.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/model/tests/vqeRecordRows.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace agnElementsTests {

using vqetest::Exec;
using vqetest::Scalar;
using vqetest::TFirmDatabase;

using TAllRecords =
    std::tuple<TContactsRec, TEmailAccountsRec, THTMLTemplatesRec, TEmailsRec, TUserEmailsRec, TEmlStatusRec,
               TEmlStatesRec, TEmlLinksRec, TSMSsRec, TTskStatesRec, TTskUsersRec, TTasksRec, TTskItemsRec, TTskInfoRec,
               TApptUsersRec, TApptTypesRec, TApptStatesRec, TAppointmentsRec, TAptsItemsRec, TQueTerminalsRec,
               TQueItemsRec, TQueNumbersRec, TQueDataRec, TQueCallsRec, TQueItemInfoRec, TCallGuidsRec, TCallDataRec,
               TNewsDataRec, TWokKindsRec, TWokDataRec, TSublKindsRec, TSupportBillsRec, TSupportsRec, TCrmUsersRec,
               TCrmkGroupsRec, TCrmMarksRec, TCrmDataRec, TCrmdStatesRec, TCrmdInfoRec>;

// Calls Visit with a std::type_identity of every record.
template <typename TVisit> void ForEachAgendaRecord(TVisit&& Visit) {
    [&]<typename... TRec>(std::tuple<TRec...>*) {
        (Visit(std::type_identity<TRec>()), ...);
    }(static_cast<TAllRecords*>(nullptr));
}

using vqetest::DescribeRelation;
using vqetest::InsertRecordRow;
using vqetest::OpenQuery;
using vqetest::SqlQuoted;
using vqetest::TimestampText;
using vqetest::TRecordDatabase;

// The generated rows with the agenda's own member type: a time of day, as
// text for a time column and under 1970-01-01 for a timestamp one, and its
// seconds since midnight in a JSON object and a bag.
struct TAgendaRecordValues : vqetest::TPlainRecordValues {
    void OtherValue(TagnTime& Value, vqetest::TValueForms& Forms, const std::string& Type, size_t Index) const {
        Value = rtl::EncodeTime(10, 30, Word(Index % 60), 0);
        const std::string seconds = std::to_string(37800 + Index % 60);
        const std::string time = rtl::FormatDateTime("hh:nn:ss", Value);
        Forms = {SqlQuoted(Type.rfind("time ", 0) == 0 ? time : "1970-01-01 " + time), seconds, seconds};
    }
};

template <size_t N> std::vector<std::string> AgendaNames(const std::array<std::string_view, N>& Columns) {
    return std::vector<std::string>(Columns.begin(), Columns.end());
}

TEST(agnElements, EveryRecordReadsItsRowAlikeFromEverySource) {
    KV_REQUIRE_PG();
    TRecordDatabase db;
    ASSERT_TRUE(db.Made);
    ForEachAgendaRecord([&]<typename TRec>(std::type_identity<TRec>) {
        vqetest::ExpectLoadersAgree<TRec>(*db.Writer, *db.Transaction, TAgendaRecordValues());
    });

    // With the tables gone every statement fails: key 0 still answers, so it sends none.
    std::string tables;
    ForEachAgendaRecord([&]<typename TRec>(std::type_identity<TRec>) {
        if (DescribeRelation(*db.Writer, TRec::Table().TableName).Kind == "r")
            tables += std::string(tables.empty() ? "" : ",") + "\"" + TRec::Table().TableName + "\"";
    });
    Exec(*db.Writer, "drop table " + tables + " cascade");
    ForEachAgendaRecord([&]<typename TRec>(std::type_identity<TRec>) {
        if constexpr (TRec::IsKeyed) {
            SCOPED_TRACE(TRec::Table().TableName);
            const TRec empty = TRec::Create(*db.Transaction, 0);
            EXPECT_EQ(empty, TRec());
            EXPECT_EQ(empty.UID(), "0");
        }
    });
    EXPECT_THROW((void)TSMSsRec::Create(*db.Transaction, 1), Exception)
        << "a real key queries, and its error propagates";
}

// The records, the constants and the tables name the same columns in the same order.
TEST(agnElements, EveryRecordReadsTheColumnsOfItsTableInOrder) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    struct TCase {
        const char* Table;
        std::vector<std::string> Record;
        std::vector<std::string> Constant;
        size_t Count;    // as the index of the records gives it
        const char* Key; // the key's type: "Integer", "Int64" or "-" for none
    };
    const TCase cases[] = {
        {"Contacts", TContactsRec::Table().ColumnNames(), AgendaNames(sElementsFields), 15, "Integer"},
        {"EmailAccounts", TEmailAccountsRec::Table().ColumnNames(), AgendaNames(sEmailAccountsFields), 12, "Integer"},
        {"HTMLTemplates", THTMLTemplatesRec::Table().ColumnNames(), AgendaNames(sHTMLTemplatesFields), 5, "Integer"},
        {"Emails", TEmailsRec::Table().ColumnNames(), AgendaNames(sEmailsFields), 20, "-"},
        {"UserEmails", TUserEmailsRec::Table().ColumnNames(), AgendaNames(sUserEmailsFields), 3, "-"},
        {"EmlStatus", TEmlStatusRec::Table().ColumnNames(), AgendaNames(sEmlStatusFields), 7, "-"},
        {"EmlStates", TEmlStatesRec::Table().ColumnNames(), AgendaNames(sEmlStatesFields), 6, "Int64"},
        {"EmlLinks", TEmlLinksRec::Table().ColumnNames(), AgendaNames(sEmlLinksFields), 6, "Int64"},
        {"SMSs", TSMSsRec::Table().ColumnNames(), AgendaNames(sSMSsFields), 13, "Int64"},
        {"TskStates", TTskStatesRec::Table().ColumnNames(), AgendaNames(sTskStatesFields), 4, "Integer"},
        {"TskUsers", TTskUsersRec::Table().ColumnNames(), AgendaNames(sTskUsersFields), 3, "-"},
        {"Tasks", TTasksRec::Table().ColumnNames(), AgendaNames(sTasksFields), 8, "Int64"},
        {"TskItems", TTskItemsRec::Table().ColumnNames(), AgendaNames(sTskItemsFields), 6, "Int64"},
        {"TskInfo", TTskInfoRec::Table().ColumnNames(), AgendaNames(sTskInfoFields), 4, "-"},
        {"ApptUsers", TApptUsersRec::Table().ColumnNames(), AgendaNames(sApptUsersFields), 3, "-"},
        {"ApptTypes", TApptTypesRec::Table().ColumnNames(), AgendaNames(sApptTypesFields), 6, "Integer"},
        {"ApptStates", TApptStatesRec::Table().ColumnNames(), AgendaNames(sApptStatesFields), 4, "Integer"},
        {"Appointments", TAppointmentsRec::Table().ColumnNames(), AgendaNames(sAppointmentsFields), 15, "Int64"},
        {"AptsItems", TAptsItemsRec::Table().ColumnNames(), AgendaNames(sAptsItemsFields), 8, "Int64"},
        {"QueTerminals", TQueTerminalsRec::Table().ColumnNames(), AgendaNames(sQueTerminalsFields), 5, "Integer"},
        {"QueItems", TQueItemsRec::Table().ColumnNames(), AgendaNames(sQueItemsFields), 7, "Integer"},
        {"QueNumbers", TQueNumbersRec::Table().ColumnNames(), AgendaNames(sQueNumbersFields), 3, "-"},
        {"QueData", TQueDataRec::Table().ColumnNames(), AgendaNames(sQueDataFields), 5, "Int64"},
        {"QueCalls", TQueCallsRec::Table().ColumnNames(), AgendaNames(sQueCallsFields), 4, "Int64"},
        {"QueItemInfo", TQueItemInfoRec::Table().ColumnNames(), AgendaNames(sQueItemInfoFields), 3, "-"},
        {"CallGuids", TCallGuidsRec::Table().ColumnNames(), AgendaNames(sCallGuidsFields), 1, "-"},
        {"CallData", TCallDataRec::Table().ColumnNames(), AgendaNames(sCallDataFields), 6, "Int64"},
        {"NewsData", TNewsDataRec::Table().ColumnNames(), AgendaNames(sNewsDataFields), 8, "Int64"},
        {"WokKinds", TWokKindsRec::Table().ColumnNames(), AgendaNames(sWokKindsFields), 4, "Integer"},
        {"WokData", TWokDataRec::Table().ColumnNames(), AgendaNames(sWokDataFields), 11, "Int64"},
        {"SublKinds", TSublKindsRec::Table().ColumnNames(), AgendaNames(sSublKindsFields), 3, "Integer"},
        {"SupportBills", TSupportBillsRec::Table().ColumnNames(), AgendaNames(sSupportBillsFields), 8, "Int64"},
        {"Supports", TSupportsRec::Table().ColumnNames(), AgendaNames(sSupportsFields), 9, "Int64"},
        {"CrmUsers", TCrmUsersRec::Table().ColumnNames(), AgendaNames(sCrmUsersFields), 3, "Integer"},
        {"CrmkGroups", TCrmkGroupsRec::Table().ColumnNames(), AgendaNames(sCrmkGroupsFields), 4, "Integer"},
        {"CrmMarks", TCrmMarksRec::Table().ColumnNames(), AgendaNames(sCrmMarksFields), 14, "Integer"},
        {"CrmData", TCrmDataRec::Table().ColumnNames(), AgendaNames(sCrmDataFields), 12, "Int64"},
        {"CrmdStates", TCrmdStatesRec::Table().ColumnNames(), AgendaNames(sCrmdStatesFields), 6, "Int64"},
        {"CrmdInfo", TCrmdInfoRec::Table().ColumnNames(), AgendaNames(sCrmdInfoFields), 4, "-"},
    };
    std::vector<std::string> tables;
    std::vector<std::string> keys;
    ForEachAgendaRecord([&]<typename TRec>(std::type_identity<TRec>) {
        tables.emplace_back(TRec::Table().TableName);
        std::string key = "-";
        if constexpr (TRec::IsKeyed)
            std::visit(
                [&](auto Member) {
                    using T = std::decay_t<decltype(TRec().*Member)>;
                    key = std::is_same_v<T, Integer> ? "Integer" : std::is_same_v<T, Int64> ? "Int64" : "not a key";
                },
                TRec::Table().Columns.front().Member);
        keys.push_back(key);
    });
    ASSERT_EQ(tables.size(), std::size(cases));
    for (size_t i = 0; i < tables.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Table);
        EXPECT_EQ(tables[i], c.Table);
        EXPECT_EQ(keys[i], c.Key);
        EXPECT_EQ(c.Record, c.Constant);
        EXPECT_EQ(c.Record.size(), c.Count);
        std::string list;
        for (const std::string& column : c.Record)
            list += (list.empty() ? "" : ",") + column;
        EXPECT_EQ(Scalar(*connection, "select string_agg(attname::text, ',' order by attnum) from pg_attribute "
                                      "where attrelid = (select oid from pg_class where relname = " +
                                          SqlQuoted(c.Table) +
                                          " and relnamespace = 'public'::regnamespace) and attnum > 0 and not "
                                          "attisdropped"),
                  list);
    }
}

// Every field is its column's name without the table's prefix, with "Fld"
// where that would be a reserved word; so each column fills the field of its name.
TEST(agnElements, EveryFieldIsNamedAfterItsColumnWithoutThePrefix) {
    struct TCase {
        const char* Table;
        const char* Prefix;
        std::vector<std::pair<std::string, std::string>> Columns; // (column, field)
    };
#define AGN_TEST_COLUMN_FIELD(Column, Field, Type) {#Column, #Field},
    const TCase cases[] = {
        {"Contacts", "Elm", {AGN_CONTACTS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"EmailAccounts", "Ela", {AGN_EMAILACCOUNTS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"HTMLTemplates", "Htpl", {AGN_HTMLTEMPLATES_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"Emails", "Eml", {AGN_EMAILS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"UserEmails", "Ueml", {AGN_USEREMAILS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"EmlStatus", "Els", {AGN_EMLSTATUS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"EmlStates", "Elst", {AGN_EMLSTATES_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"EmlLinks", "Elks", {AGN_EMLLINKS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"SMSs", "Sms", {AGN_SMSS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"TskStates", "Tks", {AGN_TSKSTATES_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"TskUsers", "Tku", {AGN_TSKUSERS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"Tasks", "Tsk", {AGN_TASKS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"TskItems", "Tstm", {AGN_TSKITEMS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"TskInfo", "Tki", {AGN_TSKINFO_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"ApptUsers", "Aptu", {AGN_APPTUSERS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"ApptTypes", "Apty", {AGN_APPTTYPES_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"ApptStates", "Apts", {AGN_APPTSTATES_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"Appointments", "Appt", {AGN_APPOINTMENTS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"AptsItems", "Astm", {AGN_APTSITEMS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"QueTerminals", "Qet", {AGN_QUETERMINALS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"QueItems", "Qtm", {AGN_QUEITEMS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"QueNumbers", "Qen", {AGN_QUENUMBERS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"QueData", "Qed", {AGN_QUEDATA_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"QueCalls", "Qec", {AGN_QUECALLS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"QueItemInfo", "Qinf", {AGN_QUEITEMINFO_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"CallGuids", "Clg", {AGN_CALLGUIDS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"CallData", "Cld", {AGN_CALLDATA_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"NewsData", "Nsd", {AGN_NEWSDATA_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"WokKinds", "Wkk", {AGN_WOKKINDS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"WokData", "Wkd", {AGN_WOKDATA_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"SublKinds", "Slkn", {AGN_SUBLKINDS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"SupportBills", "Subl", {AGN_SUPPORTBILLS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"Supports", "Spps", {AGN_SUPPORTS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"CrmUsers", "Crmu", {AGN_CRMUSERS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"CrmkGroups", "Cmkg", {AGN_CRMKGROUPS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"CrmMarks", "Crmk", {AGN_CRMMARKS_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"CrmData", "Crmd", {AGN_CRMDATA_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"CrmdStates", "Cmst", {AGN_CRMDSTATES_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
        {"CrmdInfo", "Cmfo", {AGN_CRMDINFO_COLUMNS(AGN_TEST_COLUMN_FIELD)}},
    };
#undef AGN_TEST_COLUMN_FIELD
    std::vector<std::string> fldFields;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        for (const auto& [column, field] : c.Columns) {
            SCOPED_TRACE(column);
            const std::string prefix = c.Prefix;
            ASSERT_EQ(column.substr(0, prefix.size()), prefix);
            const std::string rest = column.substr(prefix.size());
            if (field != rest) {
                EXPECT_EQ(field, rest + "Fld");
                fldFields.push_back(column);
            }
        }
    }
    EXPECT_EQ(fldFields, (std::vector<std::string>{"HtplClass", "ApptType", "QenClass"}))
        << "the reserved words take Fld";
}

// The 64-bit keys of the SMS queue and of the calls stay exact from every source.
TEST(agnElements, SixtyFourBitKeysStayExact) {
    KV_REQUIRE_PG();
    TRecordDatabase db;
    ASSERT_TRUE(db.Made);
    const Int64 key = (Int64(1) << 40) + 1;
    const auto sms = vqetest::MakeRecordRow<TSMSsRec>(*db.Writer, DescribeRelation(*db.Writer, "SMSs"), TAgendaRecordValues());
    const auto call = vqetest::MakeRecordRow<TCallDataRec>(*db.Writer, DescribeRelation(*db.Writer, "CallData"), TAgendaRecordValues());
    ASSERT_EQ(sms.Expected.ID, key);
    ASSERT_EQ(call.Expected.ID, key);
    InsertRecordRow(*db.Writer, sms);
    InsertRecordRow(*db.Writer, call);
    EXPECT_EQ(TSMSsRec::Create(*db.Transaction, key).ID, key);
    EXPECT_EQ(TSMSsRec::Create(*db.Transaction, key).UID(), "1099511627777");
    EXPECT_EQ(TCallDataRec::Create(*db.Transaction, key).ID, key);
    std::unique_ptr<TkvcSQLCommand> command = OpenQuery(*db.Transaction, "select * from \"SMSs\", \"CallData\"");
    EXPECT_EQ(TSMSsRec::Create(*command).ID, key);
    EXPECT_EQ(TCallDataRec::Create(*command).ID, key);
    const std::unique_ptr<TJSONValue> json =
        pmpClasses::ParseJSONValue(R"({"SmsID": 1099511627777, "CldID": "1099511627777"})");
    EXPECT_EQ(TSMSsRec::Create(json.get()).ID, key);
    EXPECT_EQ(TCallDataRec::Create(json.get()).ID, key);
    TManagedParams params;
    params.AppendPair("smsid", "1099511627777");
    params.AppendPair("CLDID", "1099511627777");
    EXPECT_EQ(TSMSsRec::Create(params).ID, key) << "names without regard to case";
    EXPECT_EQ(TCallDataRec::Create(params).ID, key);
}

// One row of the appointments' view fills an appointment and its latest state item.
TEST(agnElements, OneRowOfTheAppointmentsViewLoadsTheAppointmentAndItsLatestStateItem) {
    KV_REQUIRE_PG();
    TRecordDatabase db;
    ASSERT_TRUE(db.Made);
    Exec(*db.Writer, "insert into \"ApptTypes\" (\"AptyID\", \"AptyName\") overriding system value values (7, 'كشف')");
    Exec(*db.Writer, "insert into \"ApptStates\" (\"AptsID\", \"AptsName\") overriding system value values "
                     "(1, 'جديد'), (2, 'مؤكد')");
    Exec(*db.Writer, "insert into \"Appointments\" (\"ApptID\", \"ApptType\", \"ApptName\", \"ApptFromDate\", "
                     "\"ApptToDate\", \"ApptUser\", \"ApptCreateDate\") overriding system value values "
                     "(9007199254740993, 7, 'موعد الكشف', '2026-01-05 09:00', '2026-01-05 09:30', 1, "
                     "'2026-01-01 08:00')");
    Exec(*db.Writer, "insert into \"AptsItems\" (\"AstmID\", \"AstmAppointment\", \"AstmState\", \"AstmNote\", "
                     "\"AstmCreateDate\", \"AstmFromDate\", \"AstmToDate\") overriding system value values "
                     "(1099511627777, 9007199254740993, 1, 'حجز', '2026-01-01 08:00', '2026-01-05 09:00', "
                     "'2026-01-05 09:30'), "
                     "(1099511627778, 9007199254740993, 2, 'تأكيد', '2026-01-02 10:00', '2026-01-05 10:00', "
                     "'2026-01-05 10:45')");
    std::unique_ptr<TkvcSQLCommand> command =
        OpenQuery(*db.Transaction, "select * from \"viewAppointments\" where \"ApptID\" = 9007199254740993");
    const TAppointmentsRec appointment = TAppointmentsRec::Create(*command);
    const TAptsItemsRec item = TAptsItemsRec::Create(*command);
    EXPECT_FALSE(command->Next() && !command->Done()) << "one row per appointment";
    EXPECT_EQ(appointment.ID, 9007199254740993LL);
    EXPECT_EQ(appointment.TypeFld, 7) << "ApptType";
    EXPECT_EQ(appointment.Name, "موعد الكشف");
    EXPECT_EQ(TimestampText(appointment.FromDate), "2026-01-05 09:00:00");
    EXPECT_EQ(item.ID, 1099511627778LL) << "the latest state item";
    EXPECT_EQ(item.Appointment, 9007199254740993LL);
    EXPECT_EQ(item.State, 2);
    EXPECT_EQ(item.Note, "تأكيد");
    EXPECT_EQ(TimestampText(item.ToDate), "2026-01-05 10:45:00");
}

// What each type reads from a bag's text and from a JSON member.
TEST(agnElements, BagsAndJsonConvertEachTypeAsTheRecordsSay) {
    struct TBagCase {
        const char* Column;
        const char* Text;
        const char* Expected; // the field as text
    };
    const TBagCase bagCases[] = {
        {"SmsIsSent", "Yes", "true"},
        {"SmsIsSent", "true", "true"},
        {"SmsIsSent", "1", "true"},
        {"SmsIsSent", "t", "true"},
        {"SmsIsSent", "no", "false"},
        {"SmsIsSent", "x", "false"},
        {"SmsIsSent", "", "false"},
        {"SmsContact", "12a", "0"},
        {"SmsContact", "-2147483648", "-2147483648"},
        {"SmsContact", "2147483648", "0"},
        {"SmsRefID", "-9007199254740993", "-9007199254740993"},
        {"SmsRefID", "1.5", "0"},
        {"SmsCreateDate", "", "1899-12-30 00:00:00"},
        {"SmsCreateDate", "1700000000", "2023-11-14 22:13:20"},
        {"SmsCreateDate", "45000.5", "2023-03-15 12:00:00"},
        {"SmsCreateDate", "2024-05-01T10:00:00", "2024-05-01 10:00:00"},
        {"SmsCreateDate", "2024-05-01 10:00", "2024-05-01 10:00:00"},
        {"SmsMessage", " نص كما هو ", " نص كما هو "},
    };
    for (const TBagCase& c : bagCases) {
        SCOPED_TRACE(std::string(c.Column) + " = \"" + c.Text + "\"");
        TManagedParams params;
        params.AppendPair(c.Column, c.Text);
        const TSMSsRec rec = TSMSsRec::Create(params);
        const std::string column = c.Column;
        const std::string got = column == "SmsIsSent"       ? (rec.IsSent ? "true" : "false")
                                : column == "SmsContact"    ? std::to_string(rec.Contact)
                                : column == "SmsRefID"      ? std::to_string(rec.RefID)
                                : column == "SmsCreateDate" ? TimestampText(rec.CreateDate)
                                                            : rec.Message;
        EXPECT_EQ(got, c.Expected);
    }

    struct TJsonCase {
        const char* Member; // the JSON text of the member's value
        const char* Expected;
    };
    const TJsonCase dateCases[] = {
        {"1700000000", "2023-11-14 22:13:20"}, {"45000.5", "2023-03-15 12:00:00"},
        {"45000", "1970-01-01 12:30:00"},      {"\"2024-05-01T10:00:00\"", "2024-05-01 10:00:00"},
        {"null", "1899-12-30 00:00:00"},
    };
    for (const TJsonCase& c : dateCases) {
        SCOPED_TRACE(c.Member);
        const std::unique_ptr<TJSONValue> json =
            pmpClasses::ParseJSONValue(std::string("{\"SmsAutoSendDate\": ") + c.Member + "}");
        EXPECT_EQ(TimestampText(TSMSsRec::Create(json.get()).AutoSendDate), c.Expected);
    }

    // A Time from JSON is Unix seconds as a date-time, from a bag the time of day of the date-time reading.
    const std::unique_ptr<TJSONValue> work =
        pmpClasses::ParseJSONValue(R"({"WkdFromTime": 37800, "WkdToTime": "41400", "WkdDate": 1704067200})");
    const TWokDataRec fromJson = TWokDataRec::Create(work.get());
    EXPECT_EQ(TimestampText(fromJson.FromTime), "1970-01-01 10:30:00");
    EXPECT_EQ(TimestampText(fromJson.ToTime), "1970-01-01 11:30:00");
    EXPECT_EQ(TimestampText(fromJson.Date), "2024-01-01 00:00:00");
    TManagedParams bag;
    bag.AppendPair("WkdFromTime", "37800");
    bag.AppendPair("WkdToTime", "2024-05-01T11:30:00");
    const TWokDataRec fromBag = TWokDataRec::Create(bag);
    EXPECT_EQ(TimestampText(fromBag.FromTime), "1899-12-30 10:30:00") << "the time of day alone";
    EXPECT_EQ(TimestampText(fromBag.ToTime), "1899-12-30 11:30:00");
    EXPECT_TRUE(agnElements::SameValue(fromBag.FromTime, fromJson.FromTime)) << "two Times compare by time of day";
    EXPECT_FALSE(agnElements::SameValue(fromBag.FromTime, fromBag.ToTime));
}

// Clear empties every field without freeing what _Data points at; copies are independent.
TEST(agnElements, ClearEmptiesEveryFieldAndCopiesAreIndependent) {
    TObject held;
    TCrmMarksRec mark;
    mark.ID = 17;
    mark.Name = "متابعة";
    mark.IsRange = true;
    mark.Icon = "phone";
    mark._Hit = 2;
    mark._Tag = 5000000000LL;
    mark._Data = &held;
    TCrmMarksRec copy = mark;
    copy.Name += " هاتفية";
    EXPECT_EQ(mark.Name, "متابعة");
    mark.Clear();
    EXPECT_EQ(mark, TCrmMarksRec());
    EXPECT_EQ(mark._Data, nullptr);
    EXPECT_EQ(copy.Name, "متابعة هاتفية");
    EXPECT_EQ(copy._Data, &held);
    EXPECT_EQ(TCrmMarksRec::Create(), TCrmMarksRec());
    EXPECT_EQ(TCrmMarksRec::Create(static_cast<const TJSONValue*>(nullptr)), TCrmMarksRec()) << "no JSON value";
    const std::unique_ptr<TJSONValue> array = pmpClasses::ParseJSONValue(R"([{"CrmkID": 3}])");
    EXPECT_EQ(TCrmMarksRec::Create(array.get()), TCrmMarksRec()) << "a value that is no object has no members";
    const std::unique_ptr<TJSONValue> nested =
        pmpClasses::ParseJSONValue(R"({"CrmuItems": {"7": [7, 9]}, "CrmuName": null, "CrmuID": 4})");
    const TCrmUsersRec users = TCrmUsersRec::Create(nested.get());
    EXPECT_EQ(users.Items, pmpClasses::JsonText(pmpClasses::ParseJSONValue(R"({"7": [7, 9]})").get()))
        << "an object member as its JSON text";
    EXPECT_EQ(users.Name, "");
    EXPECT_EQ(users.ID, 4);
}

} // namespace agnElementsTests
