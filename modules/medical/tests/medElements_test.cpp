// The medical records over a firm database with the medical tables: each
// reads one row of its table alike from a command, a bag, a JSON object and
// its id; an id of 0 sends no statement; 64-bit ids stay whole; nulls read as
// 0; the entry actions' texts; and the teeth of the dental chart.
#include "modules/medical/dentures/Dentures.h"
#include "modules/medical/medConsts.h"
#include "modules/medical/medElements.h"
#include "modules/medical/tests/medFirmDatabase.h"

#include "core/model/tests/vqeRecordRows.h"

#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>

namespace {

using medtest::TMedicalFirm;
using vqetest::Exec;

// Each expansion ends in a comma, so the tuple's list has to close with one more type written out
// after MED_TABLES, here TOrgansRec. The second macro argument is not used.
#define MED_RECORD_TYPE(Name, NAME) T##Name##Rec,
using TMedicalRecords = std::tuple<MED_TABLES(MED_RECORD_TYPE) TOrgansRec>;
#undef MED_RECORD_TYPE

// Calls Visit once per record type, in tuple order, with an empty std::type_identity tag instead
// of a record. The null tuple pointer only lets the inner lambda deduce TRec... and is never
// dereferenced, so no record has to be built for the walk.
template <typename TVisit> void ForEachRecord(TVisit&& Visit) {
    [&]<typename... TRec>(std::tuple<TRec...>*) {
        (Visit(std::type_identity<TRec>()), ...);
    }(static_cast<TMedicalRecords*>(nullptr));
}

// Holds for a record that can be loaded by a 64-bit id over a transaction and can tell its id
// through a const UID(). The body is only compiled, never run, so checking it needs no database.
template <typename T>
concept Keyed = requires(TkvcSQLTransaction& Transaction, const T& Record) {
    T::Create(Transaction, Int64(1));
    Record.UID();
};
// A record in this list that loses its Create by id or its UID stops the build here instead of
// failing in a test run.
static_assert(Keyed<TClinicsRec> && Keyed<TDoctorsRec> && Keyed<TPatientsRec> && Keyed<TMedicinesRec> &&
              Keyed<TMedServicesRec> && Keyed<TMdsvClassesRec> && Keyed<TOrgansRec> && Keyed<TMedStatesRec> &&
              Keyed<TPntEntryRec> && Keyed<TTreatmentsRec> && Keyed<TMedPreviewsRec> && Keyed<TPrescriptionsRec> &&
              Keyed<TClncDoctorsRec> && Keyed<TMedBillsRec> && Keyed<TMdblStatesRec>);
// The negation proves only that at least one of the two requirements is missing, not which one.
static_assert(!Keyed<TPntInfoRec> && !Keyed<TPrscItemsRec> && !Keyed<TMdblTaxesRec> && !Keyed<TUsrMedOptionsRec> &&
              !Keyed<TDrSrvLimitsRec> && !Keyed<TMedicalMapsRec>);
// is_same_v accepts no convertible type: a rate or tax turned into a double, or an entry id
// narrowed to Integer, would still compile elsewhere but fails here.
static_assert(std::is_same_v<decltype(TMedStatesRec::ClassFld), Integer> &&
              std::is_same_v<decltype(TMedServicesRec::ClassFld), Integer> &&
              std::is_same_v<decltype(TPntEntryRec::ID), Int64> &&
              std::is_same_v<decltype(TPatientsRec::DiscountRate), Currency> &&
              std::is_same_v<decltype(TMdblTaxesRec::TaxValue), Currency> &&
              std::is_same_v<decltype(TDrSrvLimitsRec::Max), Currency> &&
              std::is_same_v<decltype(TMedicalMapsRec::Name), std::string>);

// EXPECT_NE and not ASSERT_NE, because gtest's fatal assertions need a void function. After a
// failed parse the caller therefore still gets the null pointer.
std::unique_ptr<TJSONValue> Json(const std::string& vText) {
    std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(vText);
    EXPECT_NE(json, nullptr) << vText;
    return json;
}

} // namespace

TEST(medElements, EveryRecordReadsItsRowAlikeFromEverySource) {
    KV_REQUIRE_PG();
    TMedicalFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // In the replica role PostgreSQL skips ordinary triggers, foreign key checks among them, so a
    // row can stand in its table without the rows it refers to. The setting lasts for this
    // connection's session, so it must come before the loop below.
    Exec(*firm.Connection, "set session_replication_role = replica");
    // The tag argument gives the lambda its TRec, so one body serves all the tuple's types.
    ForEachRecord([&]<typename TRec>(std::type_identity<TRec>) {
        vqetest::ExpectLoadersAgree<TRec>(*firm.Connection, firm.Reader());
    });
}

TEST(medElements, AnIDOfZeroSendsNoStatementAnd64BitIDsStayWhole) {
    KV_REQUIRE_PG();
    TMedicalFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (31, 'خالد العمري')");
    // The doctor, clinic and treatment columns are left out of the insert, which is what the
    // checks for 0 below rely on.
    firm.Run("insert into \"PntEntry\" (\"PteID\", \"PteAccount\", \"PteAction\", \"PteDate\", \"PteNote\") values "
             "(1099511627781, 31, 1, '2026-12-31 09:30', 'مراجعة أولى')");
    // Cut to 32 bits this id would be 5, so the full text from UID() shows that neither the query
    // nor the record narrowed it.
    const TPntEntryRec entry = TPntEntryRec::Create(firm.Reader(), 1099511627781LL);
    EXPECT_EQ(entry.UID(), "1099511627781") << "2^40 + 5, every digit";
    EXPECT_EQ(entry.Account, 31);
    EXPECT_EQ(entry.Note, "مراجعة أولى");
    EXPECT_EQ(entry.Doctor, 0) << "a null doctor reads 0";
    EXPECT_EQ(entry.Clinic, 0);
    EXPECT_EQ(entry.Treatment, 0);
    EXPECT_EQ(entry.Action, medConsts::PteActionLogin);

    // An id that matches no row leaves the record empty; id 0 asks nothing,
    // so a table that is gone is never reached.
    EXPECT_EQ(TPntEntryRec::Create(firm.Reader(), 1099511627782LL), TPntEntryRec());
    Exec(*firm.Connection, "drop table \"MedStates\" cascade");
    EXPECT_EQ(TMedStatesRec::Create(firm.Reader(), 0), TMedStatesRec());
    // The counterpart of the id 0 read above: a nonzero id does send its statement and throws on
    // the dropped table. Without it, the empty record for id 0 would not prove that nothing was
    // asked.
    EXPECT_THROW((void)TMedStatesRec::Create(firm.Reader(), 7), Exception);
}

TEST(medElements, ASelectOfSomeColumnsAndAnObjectWithoutSomeMembersFillOnlyTheirOwn) {
    KV_REQUIRE_PG();
    TMedicalFirm firm(false);
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (11, 'عيادة الأسنان')");
    firm.Run("insert into \"Clinics\" (\"ClncID\", \"ClncChart\", \"ClncIndex\") values (11, 'Dentures', 3)");
    // ClncIndex is 3 in the row but absent from the select, so the 0 expected below can only come
    // from the record's default.
    std::unique_ptr<TkvcSQLCommand> command =
        firm.Reader().CreateCommand("select \"ClncID\", \"ClncChart\" from \"Clinics\"");
    ASSERT_TRUE(command->Execute(true));
    const TClinicsRec clinic = TClinicsRec::Create(*command);
    EXPECT_EQ(clinic.ID, 11);
    EXPECT_EQ(clinic.Chart, "Dentures");
    EXPECT_EQ(clinic.Index, 0) << "not selected";

    // The object has no member for the name, and the missing member must leave an empty string
    // without disturbing the two ids.
    const std::unique_ptr<TJSONValue> map = Json(R"({"MmsID": 36, "MmsMapID": 4000000})");
    const TMedicalMapsRec read = TMedicalMapsRec::Create(map.get());
    EXPECT_EQ(read.Name, "");
    EXPECT_EQ(read.ID, 36);
    EXPECT_EQ(read.MapID, 4000000);

    const std::unique_ptr<TJSONValue> patient = Json(R"({"PntID": 32, "PntDiscountRate": 12.5})");
    const TPatientsRec fromJson = TPatientsRec::Create(patient.get());
    // Currency's raw unit is a ten-thousandth: 12.5 * 10000 = 125000. Comparing raw values keeps
    // floating point out of the check.
    EXPECT_EQ(fromJson.DiscountRate, Currency::FromRaw(125000));
    EXPECT_EQ(fromJson.Birthday.Value, 0) << "no birthday";
    EXPECT_EQ(fromJson._Hit, 0);
}

TEST(medConsts, TheEntryActionsReadInTheUsersLanguage) {
    struct TActionCase {
        const char* Language;
        Integer Action;
        bool Empty;
    };
    // Only 1, -1 and 2 have a text. The neighbours 0, 3 and -2 must give an empty string, not an
    // error.
    const TActionCase cases[] = {{"Arabic", 1, false}, {"Arabic", -1, false}, {"Arabic", 2, false},
                                 {"English", -1, false}, {"English", 0, true}, {"English", 3, true},
                                 {"Arabic", -2, true}};
    for (const TActionCase& c : cases) {
        SCOPED_TRACE(std::string(c.Language) + " " + std::to_string(c.Action));
        prmlangtest::TShippedLanguage language(c.Language);
        const std::string text = pteActionStr(c.Action);
        EXPECT_EQ(text.empty(), c.Empty);
        if (!c.Empty) {
            // A lookup that fell back to the key would also be non-empty, so the emptiness check
            // alone would let it pass.
            EXPECT_EQ(text.find("msg"), std::string::npos) << "a translation, not its key: " << text;
        }
    }
    prmlangtest::TShippedLanguage english("English");
    EXPECT_EQ(pteActionStr(-1), "Log out");
    // Made while the English one is still alive: the language set last decides the text.
    prmlangtest::TShippedLanguage arabic("Arabic");
    EXPECT_EQ(pteActionStr(1), "دخول");
}

TEST(Dentures, TheTeethTableHoldsThePermanentTeethAndTheRealPrimaryOnes) {
    TTeethArray teeth;
    BuildTeethArray(teeth);
    struct TToothCase {
        TToothID ID;
        TToothIndex Position;
        const char* Code;
        bool IsLactic;
        bool Enabled;
        Integer ImageIndex;
    };
    // Ids 1 to 32 are permanent teeth, and ids from 33 on are primary slots whose position starts
    // again at 1, so id 36 has position 36 - 32 = 4. An enabled tooth's image is its position less
    // one, 3 for id 36; a slot without a tooth has no code, is disabled and has image -1.
    const TToothCase cases[] = {
        {1, 1, "18", false, true, 0},     {8, 8, "11", false, true, 7},    {17, 17, "48", false, true, 16},
        {32, 32, "38", false, true, 31},  {33, 1, "", true, false, -1},    {36, 4, "1-V", true, true, 3},
        {39, 7, "1-II", true, true, 6},   {45, 13, "2-V", true, true, 12}, {46, 14, "", true, false, -1},
        {51, 19, "", true, false, -1},    {52, 20, "4-V", true, true, 19}, {61, 29, "3-V", true, true, 28},
        {62, 30, "", true, false, -1},    {64, 32, "", true, false, -1},
    };
    for (const TToothCase& c : cases) {
        SCOPED_TRACE(c.ID);
        const TToothData& tooth = teeth[c.ID];
        EXPECT_EQ(tooth.ToothIndex, c.Position);
        EXPECT_EQ(tooth.Code, c.Code);
        EXPECT_EQ(tooth.IsLactic, c.IsLactic);
        EXPECT_EQ(tooth.Enabled, c.Enabled);
        EXPECT_EQ(tooth.ImageIndex, c.ImageIndex);
        EXPECT_EQ(tooth.OriginName, tooth.Name);
        EXPECT_EQ(tooth.ID, 0);
        EXPECT_EQ(tooth.ForeignCode, "");
    }
    EXPECT_EQ(teeth[1].Name, "رحى ثالثة علوية يمنى");
    EXPECT_EQ(teeth[39].Name, "رباعية علوية يمنى  مؤقت") << "the two blanks stay";
    int enabled = 0;
    // Ids start at 1, so the loop includes Count itself; 65 is the first id past the end and must
    // throw.
    for (TToothID id = 1; id <= TTeethArray::Count; ++id)
        enabled += teeth[id].Enabled ? 1 : 0;
    EXPECT_EQ(enabled, 52) << "32 permanent and 20 primary teeth; 12 empty slots";
    EXPECT_THROW((void)teeth[65], std::out_of_range);
}
