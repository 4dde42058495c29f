// The statement description and its select text.

#include "framework/sql/prmSQL.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include "base/commons/kvDON.h"

#include <gtest/gtest.h>

namespace {

using sqltest::TScopedEngine;

// The Materials select: two fields, a join, a condition, an order, a limit.
void FillMaterials(TSQLGather& Gather) {
    Gather.Create("Materials");
    Gather.RegisterField("MatID", true);
    Gather.RegisterField("MatName");
    // The final false appends the join; true would put it in front of the joins already there.
    Gather.RegisterJoin("Units", "UntID", "MatUnity", jtLeft, false);
    Gather.FilterData("MatClass", 5, "=", "and");
    // The minus in front of the name asks for descending order and is not part of the name.
    Gather.RegisterOrder("-MatName");
    Gather.RegisterLimit(10);
}

// The select is compared to the last blank and line break: clauses are parted by a lone \r, but a
// join brings its own \r\n.
TEST(prmSQLGather, MaterialsSelectPieceByPiece) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    TSQLGather gather;
    FillMaterials(gather);
    EXPECT_EQ(gather.MakeSelectSQL(), "select \r"
                                      "  MatID ,\r"
                                      "  MatName \r"
                                      "from Materials\r"
                                      "\r\nleft join Units on UntID = MatUnity\r"
                                      "where  (MatClass=5)\r"
                                      "order by MatName desc\r"
                                      " limit 10 ");
    // Names are written as the dialect says when they are registered.
    TScopedEngine quoted(prmSQL::pgSQLEngine(true));
    // A second gather is needed, since the first already holds its names unquoted and a change of
    // dialect would not rewrite them.
    TSQLGather again;
    FillMaterials(again);
    EXPECT_EQ(again.MakeSelectSQL(), "select \r"
                                     "  \"MatID\" ,\r"
                                     "  \"MatName\" \r"
                                     "from \"Materials\"\r"
                                     "\r\nleft join \"Units\" on \"UntID\" = \"MatUnity\"\r"
                                     "where  (\"MatClass\"=5)\r"
                                     "order by \"MatName\" desc\r"
                                     " limit 10 ");
}

TEST(prmSQLGather, BareGather) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    TSQLGather gather("Items");
    gather.RegisterField("*");
    EXPECT_EQ(gather.MakeSelectSQL(), "select \r  * \rfrom Items");
    // Without fields the list stays empty; no star is put in, so a caller who wants all columns
    // has to register "*".
    TSQLGather empty("Items");
    EXPECT_EQ(empty.MakeSelectSQL(), "select \r\rfrom Items");
    // An empty field or table name is ignored: the count stays 1 for the star and Joins stays
    // empty.
    gather.RegisterField("");
    gather.RegisterJoin("");
    EXPECT_EQ(gather.FieldsCount(), 1);
    EXPECT_TRUE(gather.Joins.empty());
}

TEST(prmSQLGather, KeysForUpdateNoWait) {
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    TSQLGather gather("T");
    gather.RegisterField("ID", true);
    gather.RegisterField("Name");
    // The flags ask, in order, for a condition on the key fields, for the row lock and for nowait.
    // Only ID was registered as a key, so only it is compared, with a parameter of its own name.
    EXPECT_EQ(gather.MakeSelectSQL(true, true, true),
              "select \r  \"ID\" ,\r  \"Name\" \rfrom \"T\"\rwhere \"ID\" = ?ID\rfor update nowait");
    EXPECT_EQ(gather.MakeSelectSQL(false, true), "select \r  \"ID\" ,\r  \"Name\" \rfrom \"T\"\rfor update");
}

TEST(prmSQLGather, WhereWordIsNotRepeated) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    TSQLGather gather("T");
    gather.RegisterField("*");
    // Where is set directly here, past the filters. The check for a leading "where" skips blanks
    // and ignores case, so the word is not added again.
    gather.Where = "  WHERE a = 1";
    EXPECT_EQ(gather.MakeSelectSQL(), "select \r  * \rfrom T\r  WHERE a = 1");
}

TEST(prmSQLGather, FirebirdLimitAndSkip) {
    TScopedEngine scope(prmSQL::fbSQLEngine(false));
    TSQLGather gather("T");
    gather.RegisterField("*");
    gather.RegisterLimit(10);
    gather.RegisterSkip(20);
    EXPECT_EQ(gather.MakeSelectSQL(), "select  first 10 \r  * \rfrom T");
    // The same gather now gives PostgreSQL text: limit and skip are kept as values and placed when
    // the select is built, while names are fixed on registration. Firebird's text above carries
    // only the limit.
    TScopedEngine pg(prmSQL::pgSQLEngine(false));
    EXPECT_EQ(gather.MakeSelectSQL(), "select \r  * \rfrom T\r limit 10 \r offset 20 ");
}

TEST(prmSQLGather, LimitsAreNumbersOrParameters) {
    TSQLGather gather("T");
    // Limits given as text end up in the statement, so only digits or a ? with a single name pass;
    // anything else throws, as the blank in "?x y" does.
    gather.RegisterLimit(std::string_view("25"));
    EXPECT_EQ(gather.Limit, "25");
    gather.RegisterSkip(std::string_view("?Skip"));
    EXPECT_EQ(gather.Skip, "?Skip");
    EXPECT_THROW(gather.RegisterLimit(std::string_view("1; delete from t")), ESQLTextError);
    EXPECT_THROW(gather.RegisterSkip(std::string_view("?x y")), ESQLTextError);
}

TEST(prmSQLGather, OrderForms) {
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    TSQLGather a("T"), b("T"), c("T");
    a.RegisterOrder("-X");
    b.RegisterOrder("X", true);
    EXPECT_EQ(a.OrderBy, "\"X\" desc");
    EXPECT_EQ(a.OrderBy.str(), b.OrderBy.str());
    // In the list form the flag alone sets the direction, and a minus stays part of the name: "-X"
    // is quoted whole. The single-name forms read it as descending.
    c.RegisterOrder({"-X", "Y"}, false);
    EXPECT_EQ(c.OrderBy, "\"-X\", \"Y\"");
    TSQLGather outside("T");
    outside.RegisterOrder(std::string("-Name"));
    EXPECT_EQ(outside.OrderBy, "\"Name\" desc");
}

TEST(prmSQLGather, ViewWithStatementsAndNumbers) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    TSQLGather gather("T");
    gather.RegisterField("*");
    // The blanks in "create   view" are the gaps left by "or replace" and "temporary" when they
    // are not asked for.
    EXPECT_EQ(gather.MakeViewSQL("V"), "create   view V as\rselect \r  * \rfrom T");
    EXPECT_EQ(gather.MakeViewSQL("V", true, true), "create or replace temporary view V as\rselect \r  * \rfrom T");
    EXPECT_EQ(gather.AsWithStatment("W", true), "W as (select * from T)");
    EXPECT_EQ(gather.AsWithStatment("W", false), "W as (\rselect \r  * \rfrom T\r)");

    TSQLGather numbers("T");
    EXPECT_EQ(numbers.FieldsAsNumbers(), "");
    numbers.RegisterField({"A", "B", "C"});
    // The numbers are field positions counted from 1, as SQL's order by and group by expect;
    // without fields the text is empty.
    EXPECT_EQ(numbers.FieldsAsNumbers(), "1,2,3");

    TSQLGather with("T");
    with.RegisterField("*");
    with.RegisterWithStatement("A as (select 1)");
    // The flag comes with the second statement, but "recursive" is put in front of the whole list,
    // because SQL allows the word only directly after "with".
    with.RegisterWithStatement("B", "select 2", true);
    EXPECT_EQ(with.WithStatement, " recursive A as (select 1),\rB as (select 2)");
    EXPECT_EQ(with.MakeSelectSQL().View().substr(0, 16), "with  recursive ");
}

TEST(prmSQLGather, JoinsAggregatesGroups) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    TSQLGather gather("Bills b");
    // The alias goes before the joined table's field only; MatUnity belongs to the other side and
    // is written as given.
    gather.RegisterJoin("Units", "UntID", "MatUnity", jtInner, false, "u");
    EXPECT_EQ(gather.Joins, "\r\ninner join Units u on u.UntID = MatUnity");
    // The true argument puts this join ahead of the earlier one. Order matters in SQL, where an
    // on-clause can name only tables already joined.
    gather.RegisterJoin("Stores", "StrID", "BilStore", "StrActive = true", jtLeft, true);
    EXPECT_EQ(gather.Joins, "left join Stores on StrID = BilStore and StrActive = true\r\n\r\n"
                            "inner join Units u on u.UntID = MatUnity");
    TSQLGather ex("T");
    ex.RegisterJoin("A", "F", "L", "EF", "EL", jtRight, false, "a");
    ex.RegisterJoin("A", "F", "L", "EF", "EL", jtRight);
    // The second pair of fields counts only when both names are given; with one empty, its whole
    // "and" part is dropped.
    ex.RegisterJoin("A", "F", "L", "", "EL", jtRight);
    EXPECT_EQ(ex.Joins, "\r\nright join A a on a.F = L and a.EF = EL\r\nright join A on F = L and EF = EL"
                        "\r\nright join A on F = L");

    TSQLGather agg("T");
    // Without an alias an aggregate takes the name of its field, so the result column is still
    // called Amount.
    agg.RegisterAggregate("sum", "Amount");
    agg.RegisterAggregate("count", "*", "N", "Amount > 0");
    // One call registers the field and groups by it; the true argument also adds it to the order.
    agg.RegisterFieldGroupBy("Kind", true);
    agg.RegisterHaving("sum(Amount) > %d", {5});
    EXPECT_EQ(agg.Fields[0].Name.View(), "sum (Amount )");
    EXPECT_EQ(agg.Fields[0].Alias.View(), "Amount");
    EXPECT_EQ(agg.Fields[1].Name.View(), "count (* ) filter (where Amount > 0)");
    EXPECT_EQ(agg.GroupBy, "Kind");
    EXPECT_EQ(agg.OrderBy, "Kind");
    EXPECT_EQ(agg.Having, " ( sum(Amount) > 5 ) ");
    EXPECT_TRUE(agg.FindField("Kind", ""));
    // The search for a field is case-sensitive.
    EXPECT_FALSE(agg.FindField("kind", ""));
}

TEST(prmSQLGather, FieldAndAliasNames) {
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    TSQLGather gather("T");
    EXPECT_EQ(gather.DBName("F", "A"), "\"F\" \"A\"");
    // A dot or a cast marks the name as an expression, which is left unquoted. The blank at the
    // end stands where an alias would follow.
    EXPECT_EQ(gather.DBName("b.F", ""), "b.F ");
    EXPECT_EQ(gather.DBName("x::int", ""), "x::int ");
    EXPECT_EQ(gather.DBName(std::string("b.F"), std::string()), "b.F ");
    // A name passed as std::string may have a dot but no cast; the same text as a literal was
    // accepted above.
    EXPECT_THROW((void)gather.DBName(std::string("x::int"), std::string()), ESQLTextError);
    EXPECT_THROW((void)gather.DBName(std::string("b.F; --"), std::string()), ESQLTextError);
    // A dialect set on the gather wins over the one in force around it, until Clear drops it and
    // the quotes return.
    gather.SetSQLEngine(prmSQL::sqliteSQLEngine());
    EXPECT_EQ(gather.DBName("F"), "F");
    gather.Clear();
    EXPECT_EQ(gather.DBName("F"), "\"F\"");
}

TEST(prmSQLGather, JsonRoundTrip) {
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    TSQLGather gather("Materials");
    gather.RegisterField("MatID", true, "", "m");
    gather.RegisterField("MatName", false, "Name");
    gather.RegisterJoin("Units", "UntID", "MatUnity", jtLeft);
    gather.FilterData("MatClass", 5);
    gather.RegisterWindow("window w as (partition by \"MatClass\")");
    gather.RegisterWithStatement("X as (select 1)");
    gather.RegisterLimit(10);
    gather.RegisterSkip(5);
    gather.RegisterOrder("MatName");
    gather.RegisterGroup("MatClass");
    gather.RegisterHaving("count(*) > 1");
    gather.Params = "not in the form";
    const std::unique_ptr<TDON_Object> json = gather.GetAsJson();
    // The count has to hold before items are read by index: the table name, nine clause texts and
    // the field list make 11.
    ASSERT_EQ(json->Count(), 11);
    EXPECT_EQ(json->Items(0)->Name(), "TableName");
    EXPECT_EQ(json->Items(10)->Name(), "Fields");

    TSQLGather copy;
    // Only a plain pointer is handed over; json still owns the tree.
    copy.SetAsJson(TSQLTrustedJson(json.get()));
    for (auto member :
         {&TSQLGather::Joins, &TSQLGather::Where, &TSQLGather::Window, &TSQLGather::WithStatement, &TSQLGather::Limit,
          &TSQLGather::Skip, &TSQLGather::OrderBy, &TSQLGather::GroupBy, &TSQLGather::Having})
        EXPECT_EQ((copy.*member).str(), (gather.*member).str());
    EXPECT_EQ(copy.TableName.str(), "Materials");
    ASSERT_EQ(copy.FieldsCount(), 2);
    EXPECT_EQ(copy.Fields[1].Name.str(), "MatName");
    EXPECT_EQ(copy.Fields[1].Alias.str(), "Name");
    // Of a field only name and alias make the trip. MatID was a key with source "m", and both are
    // lost, so a restored gather has no key fields for a select by key until they are registered
    // again.
    EXPECT_FALSE(copy.Fields[0].IsKey);
    EXPECT_TRUE(copy.Fields[0].Source.empty());
    EXPECT_TRUE(copy.Params.empty());
}

} // namespace
