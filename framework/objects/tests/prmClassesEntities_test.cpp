/*
 * Checks entity replacement in text, the CSV buffer, totals over balances, the growing key list
 * with its records, and a currency that can be null. The entity tests fill a list and render text
 * both ways through it. The CSV tests write UTF-8 into a buffer, convert it, and then walk the
 * rows from First to Eof. The remaining tests call the helpers directly on small values whose
 * results can be worked out by hand.
 */
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

namespace {

// The entities of the object text format.
void AddTextEntities(TprmEntities& Entities) {
    // The names begin and end with "&", which is itself a text to be escaped, so encoded text is
    // full of the character that encoding looks for.
    Entities.Add("&and&", "&");
    Entities.Add("&apos&", "'");
    Entities.Add("&eol&", "\r\n");
}

// A CSV buffer holding Text as UTF-16, as it stands after loading and
// converting a file.
void Load(TprmCSVBuffer& Buffer, std::string_view Text) {
    // The order matters: the bytes go in as UTF-8, and the conversion then turns the buffer into
    // the UTF-16 that the row functions read.
    Buffer.WriteUTF8(Text);
    Buffer.ConvertUtf8ToString();
}

std::vector<std::vector<std::string>> Rows(TprmCSVBuffer& Buffer) {
    std::vector<std::vector<std::string>> rows;
    // First has to come before the first Eof check, as it places the buffer on the first row.
    for (Buffer.First(); !Buffer.Eof(); Buffer.Next())
        rows.push_back(Buffer.CurrentCells());
    return rows;
}

} // namespace

TEST(TprmEntities, EncodesAndDecodesInOnePass) {
    TprmEntities entities;
    AddTextEntities(entities);
    struct Case {
        const char* Plain;
        const char* Encoded;
    };
    const Case cases[] = {
        {"a&b's", "a&and&b&apos&s"},        {"", ""},
        {"nothing to do", "nothing to do"}, {"&&", "&and&&and&"},
        {"line\r\nnext", "line&eol&next"},  {"\u0645&\u0645", "\u0645&and&\u0645"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Plain);
        EXPECT_EQ(c.Encoded, entities.RenderText(c.Plain, erwEncode));
        EXPECT_EQ(c.Plain, entities.RenderText(c.Encoded, erwDecode));
    }
    // An entity's own name in the plain text is escaped at each "&" and so
    // comes back whole.
    EXPECT_EQ("&and&and&and&", entities.RenderText("&and&", erwEncode));
    // Read once from the left, "&and&" gives "&", "and" stays, and the second "&and&" gives "&". A
    // second pass over that result would shrink it to a single "&", which is why replaced text is
    // not searched again.
    EXPECT_EQ("&and&", entities.RenderText("&and&and&and&", erwDecode));
}

TEST(TprmEntities, TheFirstEntityInTheListWins) {
    TprmEntities entities;
    entities.Add("<ab>", "ab");
    entities.Add("<a>", "a");
    EXPECT_EQ("<ab><a>", entities.RenderText("aba", erwEncode));
    // Exposes the matches behind the rendering: "ab" at position 0 comes from entity 0, and the
    // "a" left at position 2 from entity 1. Index is the place in the list and Pos the place in
    // the text, both counted from zero.
    const TReplaceArr matches = entities.CreateReplaceArr("aba", erwEncode);
    ASSERT_EQ(2u, matches.size());
    EXPECT_EQ(0, matches[0].Index);
    EXPECT_EQ(1, matches[1].Index);
    EXPECT_EQ(2, matches[1].Pos);
}

TEST(TprmEntities, DecodeOnlyEntitiesStillEncode) {
    TprmEntities entities;
    // The set of ways names decoding only, yet the quotes are still replaced when encoding.
    entities.Add("&q&", "\"", TEntityRenderWays{erwDecode});
    EXPECT_EQ("&q&x&q&", entities.RenderText("\"x\"", erwEncode));
}

TEST(TprmEntities, LooksUpByExactName) {
    TprmEntities entities;
    AddTextEntities(entities);
    // A number is stored as its decimal text, so it comes back as "12".
    entities.Add("&n&", 12);
    EXPECT_EQ("12", entities.Decode("&n&"));
    EXPECT_EQ("&apos&", entities.Encode("'"));
    // Find distinguishes case and reports a miss with a null pointer, whereas Decode and Encode
    // throw.
    EXPECT_EQ(nullptr, entities.Find("&AND&"));
    try {
        entities.Decode("&x&");
        FAIL();
    } catch (const EprmException& e) {
        EXPECT_STREQ("Entity &x& not found", e.what());
    }
    EXPECT_THROW(entities.Encode("?"), EprmException);
    entities.DeleteName("&and&");
    // Without its entity "&" is an ordinary character and passes through unchanged.
    EXPECT_EQ("a&b", entities.RenderText("a&b", erwEncode));
    EXPECT_EQ(3, entities.Count());
    // The difference between the name's length and the text's: "&apos&" has 6 characters and "'"
    // has 1, so 5.
    EXPECT_EQ(5, entities.Find("&apos&")->DiffLen());
}

TEST(TprmCSVBuffer, RowsSkipTheByteOrderMarkAndEmptyLines) {
    TprmCSVBuffer buffer;
    // The literal is split on purpose: "a" is a hexadecimal digit, and directly after \xBF it
    // would be read as part of that escape.
    Load(buffer, "\xEF\xBB\xBF"
                 "a;b;c\r\n\r\nd\n");
    buffer.First();
    EXPECT_EQ(0, buffer.Index());
    EXPECT_EQ(3, buffer.CellCount());
    EXPECT_EQ("a", buffer.GetCells(0));
    EXPECT_EQ("c", buffer.GetCells(2));
    // A cell past the end of the row reads as empty and does not throw.
    EXPECT_EQ("", buffer.GetCells(5));
    EXPECT_EQ("a;b;c", buffer.GetCurrentRow());
    buffer.Next();
    // The empty line takes no number, so "d" is row 1 although it stands on the third line.
    EXPECT_EQ(1, buffer.Index());
    EXPECT_EQ(1, buffer.CellCount());
    EXPECT_EQ("d", buffer.GetCells(0));
    buffer.Next();
    EXPECT_TRUE(buffer.Eof());
    EXPECT_EQ("", buffer.GetCells(0));

    TprmCSVBuffer empty;
    empty.First();
    EXPECT_TRUE(empty.Eof());
}

TEST(TprmCSVBuffer, QuotedCellsKeepSeparatorsQuotesAndLineBreaks) {
    struct Case {
        const char* Name;
        const char* Text;
        std::vector<std::vector<std::string>> Rows;
    };
    // A quote has a meaning only at the start of a cell and only if its closing quote is followed
    // by a separator, a line end or the end of the text. Otherwise the quotes stay as characters:
    // with "open never closed, the ";" and the line break after it divide as usual.
    const Case cases[] = {
        {"a separator inside quotes", "1;\"x;y\";3", {{"1", "x;y", "3"}}},
        {"a doubled quote", "\"say \"\"hi\"\"\";2", {{"say \"hi\"", "2"}}},
        {"a line break inside quotes", "\"two\r\nlines\";b\r\nc", {{"two\r\nlines", "b"}, {"c"}}},
        {"an empty quoted cell", "\"\";;x", {{"", "", "x"}}},
        {"a quote inside a plain cell stays", "ab\"c;d", {{"ab\"c", "d"}}},
        {"a quote never closed is a plain character", "\"open;b\r\nc", {{"\"open", "b"}, {"c"}}},
        {"text after the closing quote keeps the cell whole", "\"a\"b;c", {{"\"a\"b", "c"}}},
        {"non-ASCII text", "\u0645\u0631;\"\u062D;\u0628\"", {{"\u0645\u0631", "\u062D;\u0628"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TprmCSVBuffer buffer;
        Load(buffer, c.Text);
        EXPECT_EQ(c.Rows, Rows(buffer));
    }
}

TEST(TprmCSVBuffer, OtherSeparators) {
    TprmCSVBuffer buffer;
    buffer.SetSeperator(u',');
    Load(buffer, "a,b;c");
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"a", "b;c"}}), Rows(buffer));
    EXPECT_THROW(buffer.SetSeperator(u'\u0645'), EprmException);
    // The quote already encloses cells, so it cannot divide them as well.
    EXPECT_THROW(buffer.SetSeperator(u'"'), EprmException);
}

TEST(TBalanceArrHelper, SignsAndTotals) {
    TBalanceArr none;
    EXPECT_TRUE(TBalanceArrHelper::IsZero(none));
    EXPECT_TRUE(TBalanceArrHelper::IsEmpty(none));
    EXPECT_EQ(Currency(), TBalanceArrHelper::Total(none));

    TBalanceArr even;
    EXPECT_EQ(1, TBalanceArrHelper::Add(even, Currency(5), Currency(5)));
    // Zero means that debit and credit cancel out, here 5 against 5; empty means that there are no
    // entries. An array without entries is both.
    EXPECT_TRUE(TBalanceArrHelper::IsZero(even));
    EXPECT_FALSE(TBalanceArrHelper::IsEmpty(even));

    TBalanceArr mixed;
    TBalanceArrHelper::Add(mixed, Currency(10), Currency(4));
    TBalanceArrHelper::Add(mixed, TBalance(Currency(1), Currency(3)));
    // Both hold at once because the entries lean different ways: 10 - 4 = 6 on the debit side and
    // 1 - 3 = -2 on the credit side. The total is 11 - 7 = 4.
    EXPECT_TRUE(TBalanceArrHelper::IsDebit(mixed));
    EXPECT_TRUE(TBalanceArrHelper::IsCredit(mixed));
    EXPECT_EQ(Currency(4), TBalanceArrHelper::Total(mixed));
    EXPECT_EQ(Currency(11), TBalanceArrHelper::TotalDebit(mixed));
    EXPECT_EQ(Currency(7), TBalanceArrHelper::TotalCredit(mixed));
}

TEST(TprmDataKeyList, CapacityAndLookUps) {
    struct Case {
        Integer Adds;
        Integer Size;
    };
    // Size is the room set aside, not the number of entries. It starts at 100 and grows in steps:
    // the 101st entry takes it to 300, while 1101 entries need 2200.
    const Case cases[] = {{1, 100}, {100, 100}, {101, 300}, {901, 1100}, {1101, 2200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Adds);
        TprmDataKeyList list;
        for (Integer i = 0; i < c.Adds; ++i)
            list.Add("k", i, i * 10, Currency(i), 0);
        EXPECT_EQ(c.Size, list.Size());
    }
    TprmDataKeyList list;
    list.Add("Cash", 7, 70, Currency(3), 1);
    EXPECT_TRUE(list.FindData(7));
    EXPECT_TRUE(list.FindTag(70));
    // 70 was stored as the tag, and the two look-ups do not mix tags with data.
    EXPECT_FALSE(list.FindData(70));
    EXPECT_EQ("Cash", list.GetItems(0).Name);
    // A slot inside the capacity that holds no entry yet reads as blank.
    EXPECT_EQ("", list.GetItems(1).Name);
    list.Clear();
    EXPECT_FALSE(list.FindData(7));
    // Clearing also takes the capacity back to its starting size.
    EXPECT_EQ(100, list.Size());
}

TEST(TDataKeyArrayRec, TextsAndHits) {
    TDataKeyArrayRec key;
    key.Data = 7;
    key.Name = "Cash";
    EXPECT_EQ("7 \u2013 Cash", key.DataNameText());
    EXPECT_EQ("Cash [7]", key.NameDataText());
    key.Hit = std::numeric_limits<Integer>::max();
    // At the largest Integer another step would overflow, which is undefined for signed numbers,
    // so the counter stays where it is.
    key.HitIt();
    EXPECT_EQ(std::numeric_limits<Integer>::max(), key.Hit) << "saturates";
    key.IncValue(Currency(2));
    key.IncValue(Currency(3));
    EXPECT_EQ(Currency(5), key.Value);
    key.Clear();
    EXPECT_EQ(0, key.Hit);
}

TEST(TNullCurrency, FromVariants) {
    EXPECT_TRUE(TNullCurrency::FromVariant(Variant::Null()).IsNull);
    const TNullCurrency value = TNullCurrency::FromVariant(Variant(Currency(12)));
    EXPECT_FALSE(value.IsNull);
    EXPECT_EQ(Currency(12), static_cast<Currency>(value));
    // Relies on the implicit conversion from Currency, which yields a value that is not null.
    const TNullCurrency direct = Currency(3);
    EXPECT_FALSE(direct.IsNull);
}
