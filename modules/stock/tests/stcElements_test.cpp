// The 42 stock records over a firm database made with the stock schema: each
// reads exactly its table's columns in order, every source of one row gives
// the same record, each column lands in its own field at the edges of its
// type, key 0 sends no query, a missing row or key 0 clears a filled record,
// a partial select fills its columns only, and the conversions of JSON and
// parameter bags.
#include "modules/stock/records/stcConsts.h"
#include "modules/stock/records/stcElements.h"
#include "modules/stock/tests/stcFirmDatabase.h"

#include "framework/database/prmDB.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvRecordTesting.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using stctest::TStockFirm;

// Every record, in the schema's order.
using TAllStockRecords =
    kvtest::TRecordList<TStockElementsRec, TUnitsRec, TPricesRec, TVarietiesRec, TCategoriesRec, TMatClassesRec,
                        TMatTaxesRec, TMtcsTaxesRec, TMaterialsRec, TMatServicesRec, TMatTotalsRec, TMatDiscountsRec,
                        TMatUnitsRec, TWarehousesRec, TMatWhrTotalsRec, TMatWhrLimitsRec, TMatBatTotalsRec, TScalesRec,
                        TSclsGroupsRec, TBillsRec, TBilItemsRec, TBilInfoRec, TBtmSerialsRec, TBtmTaxesRec,
                        TBtmCostsRec, TBtmAutoProdRec, TBilInternalPayLogRec, TStcReconcilementRec, TScrItemsRec,
                        TSrtmMaterialsRec, TSrecMaterialsRec, TMbrGroupsRec, TMrgListsRec, TMatPrintersRec,
                        TStcUserOptionsRec, TBilAltersRec, TMatPricesRec, TAccPricesRec, TAccMatPricesRec,
                        TMatSupPricesRec, TMatBarcodesRec, TMatQntPricesRec>;

// The tables whose records have UID and the constructor by key.
const char* const kKeyedStockTables[] = {"StockElements", "Units",       "Prices",    "Varieties",   "Categories",
                                         "MatClasses",    "MatTaxes",    "Materials", "MatServices", "Warehouses",
                                         "Scales",        "SclsGroups",  "Bills",     "BtmAutoProd", "StcReconcilement",
                                         "MbrGroups",     "MatPrinters", "BilAlters"};

using kvtest::KeyedRecord;
// These checks run at compile time, so a keyed record that loses its UID or its constructor by key
// stops the build here, before the tests below can run.
static_assert(KeyedRecord<TBillsRec> && KeyedRecord<TMaterialsRec> && KeyedRecord<TUnitsRec>);
static_assert(!KeyedRecord<TBilItemsRec> && !KeyedRecord<TMatUnitsRec> && !KeyedRecord<TMatPricesRec>,
              "a table without a key of its own gives its record neither UID nor the constructor by key");

// Copies the field name constants into owned strings, so that a base table's names and a table's
// own can be joined in one vector and compared with what ColumnNames() returns.
template <size_t N> std::vector<std::string> StcNamesOf(const std::array<std::string_view, N>& Columns) {
    return std::vector<std::string>(Columns.begin(), Columns.end());
}

// The value each column of the one row of its table is given: the edges of
// its type, different for each column of a record, so that a column read into
// another's field shows.
kvtest::TRecordCell StcCellOf(const std::string& vType, const std::string& vColumn, size_t vIndex, size_t vTable) {
    kvtest::TRecordCell cell;
    const Int64 i = static_cast<Int64>(vIndex);
    // Tables with fewer than 64 columns get integer ranges that do not overlap: column 0 of table
    // 0 holds 2147483647, of table 1 2147483583, of table 4 2147483391. A base table and the
    // tables inheriting from it are read together by a plain select, so equal keys would let a
    // lookup find the wrong row.
    const Int64 t = static_cast<Int64>(vTable) * 64; // keys differ between a base table and its subtypes
    if (vType == "integer") {
        // Even columns count down from the largest 32-bit value and odd ones count up from near
        // the smallest. In table 0 column 0 gets 2147483647 and column 1 gets -2147483646. Since i
        // and t are 64 bits wide, the sums are made in 64 bits and cannot overflow.
        cell.Integer = (i % 2 == 0) ? 2147483647 - i - t : -2147483647 + i + t;
        cell.SQL = std::to_string(cell.Integer);
    } else if (vType == "bigint") {
        // A value past 32 bits shows a field or conversion that is too narrow: cut to its low 32
        // bits, 1099511627777 would read as 1.
        cell.Integer = 1099511627777LL + i + t; // 2^40 + 1 and on
        cell.SQL = std::to_string(cell.Integer);
    } else if (vType == "numeric") {
        // The same eighteen nines appear in the Materials test further down, where as the raw
        // value of a Currency they equal 99999999999999.9999.
        kvtest::SetNumericCell(cell, 999999999999999999LL, i);
    } else if (vType == "double precision") {
        // A quarter is exact both in binary and in the six decimals that std::to_string writes, so
        // column 2 goes out as 2.250000 and comes back equal without a tolerance.
        cell.Double = static_cast<double>(i) + 0.25;
        cell.SQL = std::to_string(cell.Double);
    } else if (vType == "timestamp without time zone") {
        // A TDateTime counts days, so subtracting the index matches the SQL interval of as many
        // days: column 1 holds 2024-02-28 23:59:58 on both sides. The start is a leap day two
        // seconds before midnight, where a slip in the date or the time would show.
        cell.DateTime = rtl::EncodeDateTime(2024, 2, 29, 23, 59, 58, 0) - static_cast<double>(i);
        cell.SQL = "timestamp '2024-02-29 23:59:58' - interval '" + std::to_string(i) + " days'";
    } else if (vType == "boolean") {
        // Booleans in neighbouring columns get opposite values, so two adjacent ones read into
        // each other's fields do not compare equal.
        cell.Boolean = i % 2 == 0;
        cell.SQL = cell.Boolean ? "true" : "false";
    } else if (vType == "ARRAY") {
        // PostgreSQL prints this array just as the literal is written, without spaces, so one
        // spelling serves both as the value sent and as the text expected back.
        cell.Text = "{3,7}";
        cell.SQL = "'{3,7}'";
    } else if (vType == "jsonb") {
        cell.SQL = "null"; // its JSON form has another spacing than its text
    } else {
        // The text holds multi-byte letters, apostrophes and the column's index, so column 4
        // carries '4' and differs from its neighbours. A name shorter than 20 characters is taken
        // whole, as substr stops at the end of the string.
        cell.Text = "قيمة '" + std::to_string(i) + "' " + vColumn.substr(0, 20);
        // Apostrophes are doubled because a single one would end the SQL literal: '4' is sent as
        // ''4'' and stored as '4'. Going byte by byte is sound for UTF-8, where the apostrophe's
        // byte does not occur inside a multi-byte character.
        std::string quoted;
        for (char c : cell.Text)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        cell.SQL = "'" + quoted + "'";
    }
    return cell;
}

// The column names and types of a table, in order, from the database.
std::vector<std::pair<std::string, std::string>> StcColumnsOf(TStockFirm& vFirm, const std::string& vTable) {
    // The catalogue is folded into one text value, name:type pairs with semicolons between them.
    // The table name is compared here as a string, so it needs no double quotes to keep its
    // capitals, unlike the names in the insert statements.
    const std::string list = vFirm.Sql("select string_agg(column_name || ':' || data_type, ';' order by "
                                       "ordinal_position) from information_schema.columns where table_name = '" +
                                       vTable + "'");
    std::vector<std::pair<std::string, std::string>> columns;
    // For "a:integer;b:text" the first semicolon is at 9, which gives the pair a and integer and
    // the next start 10. The last item has no semicolon, so its end becomes the size of the list
    // and the following start lies past it, which ends the loop. An empty list gives no columns.
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        const size_t colon = item.find(':');
        columns.emplace_back(item.substr(0, colon), item.substr(colon + 1));
        start = end + 1;
    }
    return columns;
}

} // namespace

// Compares three descriptions of a table's columns: the names the record's Table() reports, the
// field constants with the base table's names put first, and the database catalogue. It also
// checks the key and the reference columns against the catalogue, so a schema change that the
// records do not follow fails here.
TEST(stcElements, EveryRecordReadsTheColumnsOfItsTableInOrder) {
    KV_REQUIRE_PG();
    TStockFirm firm(false);
    ASSERT_TRUE(firm.Made);
    const std::vector<std::string> element = StcNamesOf(sElementsFields);
    const std::vector<std::string> selm = StcNamesOf(sStockElementsFields);
    // The record types have no common type to loop over, so what the checks need from each is
    // copied into this plain struct first.
    struct TCase {
        const char* Table;
        std::vector<std::string> Record;
        std::vector<std::string> Lead;     // the columns of the base table
        std::vector<std::string> Constant; // the table's own, s<Table>Fields
        bool Keyed;
        std::vector<std::string> References;
    };
    std::vector<TCase> cases;
    // The record passed in serves only to name its type, which decltype takes from it; its
    // contents are not read. Lead is for columns that come from a base table and Constant for the
    // table's own, and either may be empty.
    const auto add = [&](const char* Table, const auto& Rec, std::vector<std::string> Lead,
                         std::vector<std::string> Constant) {
        using TRec = std::decay_t<decltype(Rec)>;
        cases.push_back({Table, TRec::Table().ColumnNames(), std::move(Lead), std::move(Constant), TRec::IsKeyed,
                         TRec::References()});
    };
    // StockElements gives its columns as its own, while Units and Varieties pass the same names as
    // the lead and add none. Prices, Materials and Warehouses have both a lead and columns of
    // their own.
    add("StockElements", TStockElementsRec(), {}, selm);
    add("Units", TUnitsRec(), selm, {});
    add("Prices", TPricesRec(), selm, StcNamesOf(sPricesFields));
    add("Varieties", TVarietiesRec(), selm, {});
    add("Categories", TCategoriesRec(), element, {});
    add("MatClasses", TMatClassesRec(), {}, StcNamesOf(sMatClassesFields));
    add("MatTaxes", TMatTaxesRec(), {}, StcNamesOf(sMatTaxesFields));
    add("MtcsTaxes", TMtcsTaxesRec(), {}, StcNamesOf(sMtcsTaxesFields));
    add("Materials", TMaterialsRec(), element, StcNamesOf(sMaterialsFields));
    add("MatServices", TMatServicesRec(), {}, StcNamesOf(sMatServicesFields));
    add("MatTotals", TMatTotalsRec(), {}, StcNamesOf(sMatTotalsFields));
    add("MatDiscounts", TMatDiscountsRec(), {}, StcNamesOf(sMatDiscountsFields));
    add("MatUnits", TMatUnitsRec(), {}, StcNamesOf(sMatUnitsFields));
    add("Warehouses", TWarehousesRec(), element, StcNamesOf(sWarehousesFields));
    add("MatWhrTotals", TMatWhrTotalsRec(), {}, StcNamesOf(sMatWhrTotalsFields));
    add("MatWhrLimits", TMatWhrLimitsRec(), {}, StcNamesOf(sMatWhrLimitsFields));
    add("MatBatTotals", TMatBatTotalsRec(), {}, StcNamesOf(sMatBatTotalsFields));
    add("Scales", TScalesRec(), {}, StcNamesOf(sScalesFields));
    add("SclsGroups", TSclsGroupsRec(), {}, StcNamesOf(sSclsGroupsFields));
    add("Bills", TBillsRec(), {}, StcNamesOf(sBillsFields));
    add("BilItems", TBilItemsRec(), {}, StcNamesOf(sBilItemsFields));
    add("BilInfo", TBilInfoRec(), {}, StcNamesOf(sBilInfoFields));
    add("BtmSerials", TBtmSerialsRec(), {}, StcNamesOf(sBtmSerialsFields));
    add("BtmTaxes", TBtmTaxesRec(), {}, StcNamesOf(sBtmTaxesFields));
    add("BtmCosts", TBtmCostsRec(), {}, StcNamesOf(sBtmCostsFields));
    add("BtmAutoProd", TBtmAutoProdRec(), {}, StcNamesOf(sBtmAutoProdFields));
    add("BilInternalPayLog", TBilInternalPayLogRec(), {}, StcNamesOf(sBilInternalPayLogFields));
    add("StcReconcilement", TStcReconcilementRec(), {}, StcNamesOf(sStcReconcilementFields));
    add("ScrItems", TScrItemsRec(), {}, StcNamesOf(sScrItemsFields));
    add("SrtmMaterials", TSrtmMaterialsRec(), {}, StcNamesOf(sSrtmMaterialsFields));
    add("SrecMaterials", TSrecMaterialsRec(), {}, StcNamesOf(sSrecMaterialsFields));
    add("MbrGroups", TMbrGroupsRec(), {}, StcNamesOf(sMbrGroupsFields));
    add("MrgLists", TMrgListsRec(), {}, StcNamesOf(sMrgListsFields));
    add("MatPrinters", TMatPrintersRec(), {}, StcNamesOf(sMatPrintersFields));
    add("StcUserOptions", TStcUserOptionsRec(), {}, StcNamesOf(sStcUserOptionsFields));
    add("BilAlters", TBilAltersRec(), {}, StcNamesOf(sBilAltersFields));
    add("MatPrices", TMatPricesRec(), {}, StcNamesOf(sMatPricesFields));
    add("AccPrices", TAccPricesRec(), {}, StcNamesOf(sAccPricesFields));
    add("AccMatPrices", TAccMatPricesRec(), {}, StcNamesOf(sAccMatPricesFields));
    add("MatSupPrices", TMatSupPricesRec(), {}, StcNamesOf(sMatSupPricesFields));
    add("MatBarcodes", TMatBarcodesRec(), {}, StcNamesOf(sMatBarcodesFields));
    add("MatQntPrices", TMatQntPricesRec(), {}, StcNamesOf(sMatQntPricesFields));
    // The cases are listed by hand, so this count notices a line dropped by accident. A new record
    // needs a line here, an entry in TAllStockRecords and, when it is keyed, its table's name in
    // kKeyedStockTables.
    ASSERT_EQ(cases.size(), 42u);
    size_t keyed = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        // In PostgreSQL an inheriting table has its parent's columns first and its own after them,
        // so the two lists are joined in that order.
        std::vector<std::string> expected = c.Lead;
        expected.insert(expected.end(), c.Constant.begin(), c.Constant.end());
        EXPECT_EQ(c.Record, expected) << "the base table's columns, then the table's own";
        // The names are compared as one ordered text, so a column that was added, dropped, renamed
        // or moved in the schema fails, not just a missing one.
        EXPECT_EQ(firm.Sql("select string_agg(column_name, ',' order by ordinal_position) from "
                           "information_schema.columns where table_name = '" +
                           std::string(c.Table) + "'"),
                  kvtest::Joined(c.Record));
        // The table's name is made a std::string on one side because == between two const char
        // pointers would compare addresses, not text.
        const bool listed = std::any_of(std::begin(kKeyedStockTables), std::end(kKeyedStockTables),
                                        [&](const char* Name) { return c.Table == std::string(Name); });
        EXPECT_EQ(c.Keyed, listed);
        keyed += c.Keyed ? 1 : 0;
        if (c.Keyed) {
            // A primary key over several columns would come back as a list with commas and fail,
            // so this also proves that one column alone is the key. The inner double quotes are
            // needed because regclass folds an unquoted name to lower case and would not find the
            // table.
            EXPECT_EQ(firm.Sql("select string_agg(a.attname, ',') from pg_index i join pg_attribute a on "
                               "a.attrelid = i.indrelid and a.attnum = any(i.indkey) where i.indisprimary and "
                               "i.indrelid = '\"" +
                               std::string(c.Table) + "\"'::regclass"),
                      c.Record.front())
                << "the first column is the table's primary key";
        }

        // An id naming another row is nullable; every nullable foreign key is one.
        for (const std::string& reference : c.References)
            EXPECT_EQ(firm.Sql("select is_nullable from information_schema.columns where table_name = '" +
                               std::string(c.Table) + "' and column_name = '" + reference + "'"),
                      "YES")
                << reference;
        // This is the other direction of the loop above: there each reference must be nullable,
        // here each nullable foreign key must be listed as a reference. Distinct covers a column
        // that takes part in several constraints, and coalesce turns the null of a table without
        // such keys into an empty text.
        const std::string foreign = firm.Sql(
            "select coalesce(string_agg(distinct a.attname, ','), '') from pg_constraint k join pg_attribute a on "
            "a.attrelid = k.conrelid and a.attnum = any(k.conkey) where k.contype = 'f' and not a.attnotnull and "
            "k.conrelid = '\"" +
            std::string(c.Table) + "\"'::regclass");
        // Takes the list apart at its commas. An empty text gives no round, so a table without
        // nullable foreign keys passes.
        for (size_t start = 0; start < foreign.size();) {
            size_t end = foreign.find(',', start);
            if (end == std::string::npos) end = foreign.size();
            const std::string column = foreign.substr(start, end - start);
            EXPECT_NE(std::find(c.References.begin(), c.References.end(), column), c.References.end()) << column;
            start = end + 1;
        }
    }
    // The check per table cannot see a name in the list that belongs to no case or stands there
    // twice. Such a name makes the list longer than the number of keyed records counted, and the
    // two differ here.
    EXPECT_EQ(keyed, std::size(kKeyedStockTables));
}

// Works in two passes: the first writes one row into each table and keeps the values, the second
// reads each row back through a command, a parameter bag, JSON and, for keyed records, the key,
// and expects equal records. Comparing the command's record with the kept values first makes it
// the measure for the other sources.
TEST(stcElements, EveryRecordAgreesFromEverySourceAndEachColumnFillsItsField) {
    KV_REQUIRE_PG();
    TStockFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // One row per table, written with the links and triggers off so that
    // every column holds its own value.
    firm.Run("set session_replication_role = replica");
    // Holds the expected values by position alone, so both passes must go through the records in
    // the same order.
    std::vector<std::vector<kvtest::TRecordCell>> cells;
    TAllStockRecords::Each([&]<typename TRec>() {
        const std::string table = TRec::Table().TableName;
        SCOPED_TRACE(table);
        const auto columns = StcColumnsOf(firm, table);
        std::vector<kvtest::TRecordCell> row;
        std::string names, values;
        for (size_t i = 0; i < columns.size(); ++i) {
            // The row is added to cells after this loop, so cells.size() is the number of the
            // table being written: 0 for the first, 1 for the second. StcCellOf derives the
            // table's integer range from it.
            row.push_back(StcCellOf(columns[i].second, columns[i].first, i, cells.size()));
            names += (i ? ", \"" : "\"") + columns[i].first + "\"";
            values += (i ? ", " : "") + row.back().SQL;
        }
        // Column names are quoted to keep their capitals. The values are already SQL literals made
        // by StcCellOf and go in as they are.
        firm.Run("insert into \"" + table + "\" (" + names + ") values (" + values + ")");
        cells.push_back(std::move(row));
    });
    // From here on ordinary triggers and foreign key checks work again in the session that wrote
    // the rows.
    firm.Run("set session_replication_role = origin");

    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();
    size_t index = 0;
    TAllStockRecords::Each([&]<typename TRec>() {
        const std::string table = TRec::Table().TableName;
        SCOPED_TRACE(table);
        const std::vector<kvtest::TRecordCell>& row = cells[index++];
        // Without "only" a select from a base table also returns the rows of the tables inheriting
        // from it. StockElements would then give the Units row as well, and the record could be
        // filled from a row other than the one whose values are expected.
        std::unique_ptr<TkvcSQLCommand> command = kvtest::Select(*transaction, "select * from only \"" + table + "\"");
        const TRec fromCommand = TRec::Create(*command);
        kvtest::ExpectCells(fromCommand, row, "AmpClass"); // the integer class as its decimal text

        TManagedParams params = prmDB::AsManagedParams(*command->Fields());
        TRec loaded = fromCommand;
        // The working fields start out different from 0, since otherwise a LoadData that left them
        // alone would pass the comparison too.
        loaded._Hit = 3;
        loaded._Tag = -1;
        loaded.LoadData(params);
        EXPECT_EQ(loaded, fromCommand) << "LoadData reads every column and zeroes the working fields";
        EXPECT_EQ(TRec::Create(params), fromCommand);

        const std::unique_ptr<TJSONObject> json = prmDB::AsJsonObject(*command->Fields());
        EXPECT_EQ(TRec::Create(json.get()), fromCommand) << pmpClasses::JsonText(json.get());

        // The branch must be resolved at compile time: a record without a key has neither UID nor
        // the constructor by key, so an ordinary if would not compile for it.
        if constexpr (TRec::IsKeyed) {
            // The key is taken from the first column, which the previous test proves to be the
            // primary key of each keyed table.
            const Int64 key = row.front().Integer;
            EXPECT_EQ(TRec::Create(*transaction, key), fromCommand);
            EXPECT_EQ(fromCommand.UID(), std::to_string(key));
            TRec filled = fromCommand;
            // No row has this key, not even in an inheriting table: their integer keys lie
            // multiples of 64 apart, so 2147483646, one below the key of StockElements, is free.
            filled = TRec::Create(*transaction, key - 1);
            EXPECT_EQ(filled, TRec()) << "a missing row clears a record that held one";
            // The record is filled again because the assignment above emptied it; starting from an
            // empty one, the check for key 0 would prove nothing.
            filled = fromCommand;
            filled = TRec::Create(*transaction, 0);
            EXPECT_EQ(filled, TRec());
            EXPECT_EQ(filled.UID(), "0");
        }
        // A working field is set as well, so that Clear has more to reset than the columns.
        TRec cleared = fromCommand;
        cleared._Tag = 9;
        cleared.Clear();
        EXPECT_EQ(cleared, TRec());
    });
}

// Uses hand-written rows to check the values at the edges, what nulls read as and what a select of
// few columns leaves untouched. Dropping the tables has to come last, because the checks before it
// still read them.
TEST(stcElements, KeyZeroSendsNoQueryAndAPartialSelectFillsItsColumnsOnly) {
    KV_REQUIRE_PG();
    TStockFirm firm;
    ASSERT_TRUE(firm.Made);
    // The row goes into Units and is read below through StockElements, which shows the rows of its
    // inheriting tables too. Its key is the largest 32-bit integer.
    firm.Run("insert into \"Units\" (\"SelmID\", \"SelmName\", \"SelmBarcode\") values (2147483647, 'كيلوغرام', 'KG')");
    firm.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatMinBalance\", \"MatMaxBalance\") "
             "values (12, 'طحين', null, -99999999999999.9999, 99999999999999.9999)");
    // The reference is 2^53 + 1, the first whole number a double cannot hold: passed through one
    // it would come back as 9007199254740992. The amount has eighteen digits, which is also more
    // than a double keeps exactly.
    firm.Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilCurDebit\", \"BilRefID\") values "
             "(1099511627777, 21, 12345678901234.5678, 9007199254740993)");
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();

    std::unique_ptr<TkvcSQLCommand> row =
        kvtest::Select(*transaction, "select \"SelmID\", \"SelmName\" from \"StockElements\"");
    // Comparing whole records also proves that the fields of the columns not selected are
    // untouched, which checks of single fields would miss.
    TStockElementsRec expected;
    expected.ID = 2147483647;
    expected.Name = "كيلوغرام";
    EXPECT_EQ(TStockElementsRec::Create(*row), expected) << "Barcode and ClassName stay empty";

    const TMaterialsRec material = TMaterialsRec::Create(*transaction, 12);
    EXPECT_EQ(material.Name, "طحين");
    EXPECT_EQ(material.ClassFld, 0) << "a null class reads as 0";
    EXPECT_EQ(material.ClassName, "Materials");
    EXPECT_EQ(material.MinBalance, Currency::FromRaw(-999999999999999999LL));
    EXPECT_EQ(material.MaxBalance, Currency::FromRaw(999999999999999999LL));
    // Column names are matched without regard to case: the schema writes MatClass.
    EXPECT_TRUE(TMaterialsRec::IsReference("matclass"));
    EXPECT_FALSE(TMaterialsRec::IsReference("MatMinBalance"));

    const TBillsRec bill = TBillsRec::Create(*transaction, 1099511627777LL);
    EXPECT_EQ(bill.ID, 1099511627777LL);
    // The insert gives no journal, so a number above 0 shows that one was filled in on the way to
    // the record.
    EXPECT_GT(bill.Journal, 0);
    EXPECT_EQ(bill.RefID, 9007199254740993LL);
    EXPECT_EQ(bill.CurDebit, Currency::FromRaw(123456789012345678LL));
    EXPECT_EQ(bill.UID(), "1099511627777");
    row = kvtest::Select(*transaction, "select \"BilID\", \"BilDate\" from \"Bills\"");
    // The stored row has an amount and a reference, but the select does not name them, so they
    // must stay 0 in the record.
    TBillsRec partial;
    partial.ID = 1099511627777LL;
    EXPECT_EQ(TBillsRec::Create(*row), partial) << "a null date and nothing else";

    // With the tables gone every query fails: key 0 still answers, so it sent none.
    firm.Firm.Connect()->Execute("drop table \"BilItems\", \"Bills\" cascade");
    EXPECT_EQ(TBillsRec::Create(*transaction, 0), TBillsRec());
    // This proves that the tables are really gone; without it, key 0 could pass simply because a
    // query still worked. PostgreSQL refuses further statements in a transaction after an error,
    // so what follows must not query.
    EXPECT_THROW((void)TBillsRec::Create(*transaction, 1), Exception) << "a real key queries, and its error propagates";

    // UID is made from the ID field as it stands now, so a record that was filled by hand and not
    // read from a row has one too.
    TMbrGroupsRec group;
    group.ID = 12;
    EXPECT_EQ(group.UID(), "12");
}

// Needs no database: the records are filled from JSON text and from parameter bags, whose values
// arrive in other types than the fields have.
TEST(stcElements, JsonAndBagValuesConvertByTheirColumnsTypes) {
    // The parsed object is a temporary that is freed at the end of the statement calling Create,
    // so a record must have taken its values over by then.
    const auto json = [](const char* Text) { return pmpClasses::ParseJSONValue(Text); };

    TMatTaxesRec tax = TMatTaxesRec::Create(json(R"({"MtxID": 3, "MtxRate": 15})").get());
    TMatTaxesRec expected;
    expected.ID = 3;
    expected.Rate = Currency(15);
    EXPECT_EQ(tax, expected) << "every other field 0 or empty";
    tax = TMatTaxesRec::Create(json(R"({"MtxID": 3, "MtxRate": null, "MtxName": null})").get());
    EXPECT_EQ(tax.Rate, Currency()) << "a null member reads as 0";

    // Prices are rounded to the nearest fourth decimal: the last digit 6 takes 1.23456 up to
    // 1.2346, and the 4 in the next case takes 1.23454 down to 1.2345. One case alone could not
    // tell rounding from cutting off or from rounding up.
    EXPECT_EQ(TBilItemsRec::Create(json(R"({"BtmPrice": 1.23456})").get()).Price, 1.2346);
    EXPECT_EQ(TBilItemsRec::Create(json(R"({"BtmPrice": 1.23454, "BtmEqu": 3.75})").get()).Price, 1.2345);

    struct TDateCase {
        const char* Json;
        TDateTime Expected;
    };
    // A date arrives in three forms: 1700000000 as seconds since 1970, 45000.5 as a count of days
    // whose half is noon, and an ISO date as text.
    const TDateCase dates[] = {
        {R"({"BilDate": 1700000000})", rtl::EncodeDateTime(2023, 11, 14, 22, 13, 20, 0)},
        {R"({"BilDate": 45000.5})", TDateTime(45000.5)},
        {R"({"BilDate": "2024-03-01"})", rtl::EncodeDate(2024, 3, 1)},
    };
    for (const TDateCase& c : dates) {
        SCOPED_TRACE(c.Json);
        // The tolerance is in days, so 1e-9 is less than a tenth of a millisecond: enough for the
        // rounding of doubles, far too little to hide a wrong second.
        EXPECT_NEAR(TBillsRec::Create(json(c.Json).get()).Date.Value, c.Expected.Value, 1e-9);
    }

    TBilAltersRec note = TBilAltersRec::Create(json(R"({"BaltEqu": 3.75, "BaltDiscount": 1.5})").get());
    TBilAltersRec noteExpected;
    noteExpected.Equ = 3.75;
    noteExpected.Discount = Currency(1.5);
    EXPECT_EQ(note, noteExpected);
    // This field holds text although the JSON member is a number, so the conversion goes to
    // decimal text.
    EXPECT_EQ(TAccMatPricesRec::Create(json(R"({"AmpClass": 100})").get()).ClassFld, "100");

    struct TBagCase {
        const char* IsAsset;
        bool Expected;
    };
    // Words, single letters, digits and different capitals are covered, and an empty text counts
    // as false.
    const TBagCase flags[] = {{"yes", true}, {"Y", true}, {"1", true}, {"True", true},
                              {"no", false}, {"", false}, {"0", false}};
    for (const TBagCase& c : flags) {
        SCOPED_TRACE(c.IsAsset);
        TManagedParams bag({"MatIsAsset", "MatTaxRate", "ElmName"}, {c.IsAsset, "abc", "حديد"});
        TMaterialsRec material;
        // Both fields are filled before loading because LoadData must reset what the bag does not
        // name. If it skipped missing columns, the 7 and the 1 would survive into the checks
        // below.
        material.ClassFld = 7;
        material._Hit = 1;
        material.LoadData(bag);
        EXPECT_EQ(material.IsAsset, c.Expected);
        EXPECT_EQ(material.TaxRate, Currency()) << "text that is no number reads as 0";
        EXPECT_EQ(material.ClassFld, 0) << "a bag without MatClass gives 0";
        EXPECT_EQ(material.Name, "حديد");
        EXPECT_EQ(material._Hit, 0);
    }
    // The bag holds text throughout, and the type of the field decides how it is read: the id
    // needs more than 32 bits, and 12.3456 becomes the raw value 123456, counted in
    // ten-thousandths.
    TManagedParams bag({"BilID", "BilDate", "BilCurDebit"}, {"1099511627777", "2024-03-01", "12.3456"});
    const TBillsRec bill = TBillsRec::Create(bag);
    EXPECT_EQ(bill.ID, 1099511627777LL);
    EXPECT_NEAR(bill.Date.Value, rtl::EncodeDate(2024, 3, 1).Value, 1e-9);
    EXPECT_EQ(bill.CurDebit, Currency::FromRaw(123456));
}

// Checks cases that depend on particular tables: a warehouse read through its own table and
// through its base table, limits that are absent, the order of scales without a code, and a
// group's array of scale ids.
TEST(stcElements, WarehousesScalesLimitsAndGroups) {
    KV_REQUIRE_PG();
    TStockFirm firm;
    ASSERT_TRUE(firm.Made);
    // The id is assigned by the database and returned by the insert, so the later statements are
    // built with it. The branch is explicitly null, to show below that it reads as 0.
    const std::string id = firm.Sql("insert into \"Warehouses\" (\"ElmName\", \"ElmCode\", \"WhrBranch\", "
                                    "\"WhrIsBroker\", \"WhrDenyNegativeBalances\") values ('مستودع الوكيل', 'W1', "
                                    "null, true, true) returning \"ElmID\"");
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> own =
        kvtest::Select(*transaction, "select * from \"Warehouses\" where \"ElmID\" = " + id);
    // The 18 columns are the 15 of Elements and the warehouse's own three: branch, broker and the
    // ban on negative balances.
    EXPECT_EQ(own->Fields()->Count(), 18);
    EXPECT_EQ(TWarehousesRec::Table().Columns.size(), 18u);
    const TWarehousesRec warehouse = TWarehousesRec::Create(*transaction, std::stoll(id));
    EXPECT_EQ(warehouse, TWarehousesRec::Create(*own));
    EXPECT_EQ(warehouse.Name, "مستودع الوكيل");
    EXPECT_TRUE(warehouse.IsBroker);
    EXPECT_TRUE(warehouse.DenyNegativeBalances);
    EXPECT_EQ(warehouse.Branch, 0);

    // Reads the same stored row through the parent table, which returns it without the columns
    // that Warehouses adds.
    std::unique_ptr<TkvcSQLCommand> base =
        kvtest::Select(*transaction, "select * from \"Elements\" where \"ElmID\" = " + id);
    EXPECT_EQ(base->Fields()->Count(), 15) << "through Elements the element columns only";
    const TWarehousesRec throughElements = TWarehousesRec::Create(*base);
    EXPECT_EQ(throughElements.Name, warehouse.Name);
    EXPECT_EQ(throughElements.ClassName, "Warehouses");
    // The stored flag is true, but its column is absent from this select, so the field keeps its
    // default. A record read this way must not be taken for the full warehouse.
    EXPECT_FALSE(throughElements.IsBroker);

    firm.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (5, 'زيت')");
    // There is no column list, so the values follow the order of the table: material, warehouse,
    // lower limit, upper limit.
    firm.Run("insert into \"MatWhrLimits\" values (5, " + id + ", null, 40)");
    std::unique_ptr<TkvcSQLCommand> limit = kvtest::Select(*transaction, "select * from \"MatWhrLimits\"");
    const TMatWhrLimitsRec limits = TMatWhrLimitsRec::Create(*limit);
    EXPECT_EQ(limits.Min, Currency()) << "no lower limit reads as 0";
    EXPECT_EQ(limits.Max, Currency(40));
    // The record cannot tell a missing limit from a limit of 0; the null remains in the table,
    // where reading has not changed it.
    EXPECT_EQ(firm.Sql("select \"MwlMin\" is null from \"MatWhrLimits\""), "t") << "and stays none";

    firm.Run(
        "insert into \"Scales\" (\"SclsID\", \"SclsName\", \"SclsCode\") values (1, 'بلا رمز', null), (2, 'الميزان "
        "ب', 'B'), (3, 'الميزان أ', 'A'), (4, 'بلا رمز أيضا', null)");
    // The ids run against the codes, so sorting by id alone would give 1234. By code, scale 3 with
    // A comes before scale 2 with B, then 1 and 4, which have none.
    std::unique_ptr<TkvcSQLCommand> scales =
        kvtest::Select(*transaction, "select * from \"Scales\" order by \"SclsCode\" nulls last, \"SclsID\"");
    std::string order;
    // Done is asked before a row is read, so an empty result would add nothing, and Next ends the
    // loop when it finds no further row.
    for (bool more = true; more && !scales->Done(); more = scales->Next())
        order += std::to_string(TScalesRec::Create(*scales).ID);
    EXPECT_EQ(order, "3214") << "A, B, then the scales without code by id";

    firm.Run("insert into \"SclsGroups\" (\"SclgID\", \"SclgName\", \"SclgItems\") values (1, 'الخضار', '{3,7}')");
    EXPECT_EQ(TSclsGroupsRec::Create(*transaction, 1).Items, "{3,7}");
    // The group names scales 3 and 7, but no scale 7 exists. An id in the array without a scale
    // simply matches nothing, so one name comes back.
    EXPECT_EQ(firm.Sql("select string_agg(\"SclsName\", ',' order by \"SclsID\") from \"Scales\", \"SclsGroups\" where "
                       "\"SclsID\" = any(\"SclgItems\")"),
              "الميزان أ");
}
