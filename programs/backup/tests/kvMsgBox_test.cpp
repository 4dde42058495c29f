/*
 * Checks the message box facade and its console prompt by feeding typed answers through string
 * streams and comparing the exact text written. TMsgBox passes a question to its current prompt
 * and falls back on the default answer when it has none. TConsoleBox wires one console prompt to a
 * pair of streams, so a test gives the answers first and reads the output afterwards.
 */
#include "programs/backup/kvMsgBox.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A facade with one console prompt over string streams.
struct TConsoleBox {
    explicit TConsoleBox(const std::string& answers) : In(answers) {
        Box.Register(std::make_unique<TMsgConsole>(In, Out), false);
    }
    std::istringstream In;
    std::ostringstream Out;
    // Declared after the streams, so it is destroyed before them: the prompt it owns refers to
    // both.
    TMsgBox Box;
};

} // namespace

TEST(kvMsgBox, ChoiceTablesKeepTheirOrderAndHotLetters) {
    EXPECT_EQ(kvMsgBox::ChoiceName(msgcNoToAll), "NoToAll");
    EXPECT_EQ(kvMsgBox::ChoiceCaption(msgcDiscard), "Di&scard");
    EXPECT_EQ(kvMsgBox::ChoiceCaption(msgcYesToAll), "Yes To A&ll");
    // The hot letter is the one after "&", given in lower case; a caption without "&" has none and
    // gives 0.
    EXPECT_EQ(kvMsgBox::HotLetter("C&lose"), 'l');
    EXPECT_EQ(kvMsgBox::HotLetter("Unknown"), 0);
    EXPECT_EQ(kvMsgBox::PlainCaption("No &To All"), "No To All");
}

TEST(kvMsgBox, RegisterMakesTheOnlyOrTheSwitchedPromptCurrent) {
    TMsgBox box;
    EXPECT_EQ(box.Ask("x", {msgcYes, msgcNo}, msgcNo, msgcNo, msgkConfirmation), msgcNo) << "no prompt: the default";
    std::istringstream in;
    std::ostringstream out;
    TMsgPrompt* console = box.Register(std::make_unique<TMsgConsole>(in, out), false);
    EXPECT_EQ(box.Current(), console);
    // The first prompt becomes current even without the switch flag; a later one takes over just
    // when the flag is true.
    TMsgPrompt* second = box.Register(std::make_unique<TMsgConsole>(in, out), false);
    EXPECT_EQ(box.Current(), console);
    TMsgPrompt* third = box.Register(std::make_unique<TMsgConsole>(in, out), true);
    EXPECT_NE(third, second);
    EXPECT_EQ(box.Current(), third);
    EXPECT_EQ(console->GetInfo().Name, "CONSOLE");
    EXPECT_EQ(console->GetInfo().Title, "Console Messages");
}

TEST(kvMsgBox, ConsoleOkWritesTheChoicesAndIsTrueOnAnyAnswer) {
    // The last case is end of input, with not even an empty line to read.
    for (const char* answer : {"\n", "x\n", "o\n", ""}) {
        SCOPED_TRACE(answer);
        TConsoleBox console(answer);
        EXPECT_TRUE(console.Box.Ok("Backup file not exists"));
        EXPECT_EQ(console.Out.str(), "Backup file not exists [OK] : ");
    }
}

TEST(kvMsgBox, ConsoleNoOffersYesThenNoWithNoAsDefault) {
    const struct {
        const char* Answer;
        bool No;
    } cases[] = {
        {"\n", true},          // empty: the default, No
        {"y\n", false},        // Y is Yes's hot letter
        {"Yes please\n", false},
        {"N\n", true},         // without case
        {"q\n", false},        // no hot letter: the first entry, Yes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        TConsoleBox console(c.Answer);
        // True means that No was chosen, so a caller goes ahead on false. An empty line therefore
        // declines.
        EXPECT_EQ(console.Box.No("Are you sure you want to drop: firm?"), c.No);
        EXPECT_EQ(console.Out.str(), "Are you sure you want to drop: firm? [Yes,No] : ");
    }
}

TEST(kvMsgBox, ConsoleInputReadsALineAndEndsThePasswordLine) {
    TConsoleBox console("شركة_النور\nsecret\n");
    std::string name = "firm";
    EXPECT_TRUE(console.Box.Input(name, "Enter then name of new Database to restore"));
    // The answer replaces the earlier "firm", which is not shown in the prompt.
    EXPECT_EQ(name, "شركة_النور");
    std::string password;
    EXPECT_TRUE(console.Box.Input(password, "Password", msgkPassword));
    EXPECT_EQ(password, "secret");
    // The password prompt writes a line end itself. The plain prompt relies on the Enter typed at
    // the terminal, which string streams do not show, so the two prompts run together here.
    EXPECT_EQ(console.Out.str(), "Enter then name of new Database to restore: Password: \n");
}

TEST(kvMsgBox, ConsoleShowsStatusAsALineAndOffersNoList) {
    TConsoleBox console("");
    console.Box.ShowStatus("Dropping firm", &console);
    console.Box.HideStatus(&console);
    // HideStatus adds nothing: a line already written to a console stays.
    EXPECT_EQ(console.Out.str(), "Dropping firm\n");
    int index = -1;
    EXPECT_THROW(console.Box.Select(index, "Select a point to restore", {"a"}), ENotSupportedException);
}
