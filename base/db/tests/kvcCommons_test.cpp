/*
 * Checks helpers of the database layer without a database: links between owners and their objects,
 * the masking of secrets in messages, and the quoting of delimited text. The link test moves
 * objects between owners on the stack and looks at both ends of the link. The table-driven tests
 * name the current input with SCOPED_TRACE, so a failure shows which row broke.
 */
#include "base/db/kvcCommons.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

class TOwner : public TkvcLinksObject {};

class TLinked : public TkvcLinkObject {
public:
    using TkvcLinkObject::TkvcLinkObject;
    bool GetActive() const override { return FActive; }
    void SetActive(bool Value) override { FActive = Value; }

private:
    // Starts true, so that a Close coming from the owner shows as a change to false.
    bool FActive = true;
};

} // namespace

TEST(kvcCommons, LinksFollowTheObjectsBothWays) {
    TOwner first;
    TOwner second;
    auto a = std::make_unique<TLinked>(&first);
    auto b = std::make_unique<TLinked>(&first);
    EXPECT_EQ(first.Links().Count(), 2);
    b->SetLink(&second);
    EXPECT_EQ(first.Links().Count(), 1);
    EXPECT_EQ(second.Links().First(), b.get());

    // By now b belongs to second, so closing the links of first switches off a alone.
    first.Links().Close();
    EXPECT_FALSE(a->Active());
    EXPECT_TRUE(b->Active());

    b.reset();
    EXPECT_EQ(second.Links().Count(), 0);
    {
        // gone dies at the closing brace while a is still linked to it; a must then see a null
        // link, not a dangling pointer.
        TOwner gone;
        a->SetLink(&gone);
        EXPECT_EQ(first.Links().Count(), 0);
    }
    EXPECT_EQ(a->Link(), nullptr);
}

TEST(kvcCommons, HideSecretMasksEveryOccurrence) {
    EXPECT_EQ(kvcCommons::HideSecret("user=a password=pw; again pw", "pw"), "user=a password=********; again ********");
    EXPECT_EQ(kvcCommons::HideSecret("nothing to hide", ""), "nothing to hide");
    // Each "aa" in this text has another a beside it, so it is part of a longer word and stays.
    EXPECT_EQ(kvcCommons::HideSecret("aaaa", "aa"), "aaaa");

    Exception e("login failed for s3cret");
    kvcCommons::AppendToMessage(e, " (s3cret)", "s3cret");
    EXPECT_EQ(e.Message(), "login failed for ******** (********)");
}

// A match is left alone when a letter or digit at the edge of the secret touches another word
// character: x1 and x_x stay, but ;p; inside a;p;b is masked because its own edges are
// punctuation. Arabic letters count as word characters too.
TEST(kvcCommons, HideSecretMasksWholeValuesOnly) {
    struct TCase {
        std::string Text;
        std::string Secret;
        std::string Hidden;
    } cases[] = {
        {"database \"x\" does not exist", "x", "database \"********\" does not exist"},
        {"password=x user=x1 host=ex", "x", "password=******** user=x1 host=ex"},
        {"pw=Sec,ret;1)x. again:Sec,ret;1)x", "Sec,ret;1)x", "pw=********. again:********"},
        {"key ;p; and a;p;b", ";p;", "key ******** and a********b"},
        {"كلمةسر سر", "سر", "كلمةسر ********"},
        {"x_x x", "x", "x_x ********"},
        {"pwpw pw", "pw", "pwpw ********"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(kvcCommons::HideSecret(c.Text, c.Secret), c.Hidden);
    }
}

// A separator, a quote of either kind, a line break or an outer space makes a cell quoted; a zero
// quote character turns quoting off.
TEST(kvcCommons, DelimitedCellsQuoteOnlyWhatAReaderWouldMisread) {
    struct TCase {
        const char* Value;
        char Quote;
        const char* Cell;
    };
    const TCase cases[] = {
        {"plain", '"', "plain"},
        {"", '"', ""},
        {"a;b", '"', "\"a;b\""},
        {"say \"hi\"", '"', "\"say \"\"hi\"\"\""},
        {"two\nlines", '"', "\"two\nlines\""},
        {"'quoted'", '"', "\"'quoted'\""},
        {" padded", '"', "\" padded\""},
        {"padded ", '"', "\"padded \""},
        {"a;b", '\0', "a;b"},
        {"it's", '\'', "'it''s'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(kvcCommons::DelimitedCell(c.Value, ';', c.Quote), c.Cell);
    }
}

TEST(kvcCommons, DoubledQuotesComeBackAsOne) {
    const char* values[] = {"", "plain", "'", "it's", "''", "a''b'"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const std::string quoted = kvcCommons::EncloseInQuotes(value, '\'');
        EXPECT_EQ(kvcCommons::CollapseDoubledQuotes(std::string_view(quoted).substr(1, quoted.size() - 2), '\''),
                  value);
    }
    EXPECT_EQ(kvcCommons::EncloseInQuotes("it's", '\''), "'it''s'");
    EXPECT_EQ(kvcCommons::CollapseDoubledQuotes("a\"\"b\"", '"'), "a\"b\"");
}
