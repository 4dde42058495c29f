/*
 * Drives a log list box in two ways: by calling its write methods directly, and by writing to the
 * shared log and letting rtl::CheckSynchronize bring the lines to the list. The fixture makes a
 * fresh list for each test and records what its OnLog handler receives. Item texts, colours and
 * the recorded messages are then compared with what was written.
 */
#include "framework/controls/prmCtrlsLogList.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PrmCtrlsLogList : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        List = rtl::New<TprmLogListBox>();
        // Set only after the list is made, so lines that were waiting in the log and arrive during
        // construction are not recorded in Logged.
        List->OnLog = [this](TprmLogListBox* Sender, const std::string& Message) {
            EXPECT_EQ(Sender, List.get());
            Logged.push_back(Message);
        };
    }
    // The log is reached through a global function and outlives the list, so its logger is cleared
    // too, or one test could affect the next.
    void TearDown() override {
        List.reset();
        prmClasses::Log()->SetLogger(nullptr);
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (Integer i = 0; i < List->Count(); ++i)
            texts.push_back(List->Items()->Items(i)->Text());
        return texts;
    }
    TprmLogListItem* Item(Integer Index) const { return dynamic_cast<TprmLogListItem*>(List->Items()->Items(Index)); }

    std::unique_ptr<TprmLogListBox> List;
    std::vector<std::string> Logged;
};

using Lines = std::vector<std::string>;

TEST_F(PrmCtrlsLogList, WriteContinuesTheLastLineAndWriteLnAddsLines) {
    List->LogWrite("abc", clRed);
    List->LogWrite("def", clBlue);
    EXPECT_EQ(Texts(), Lines{"abcdef"});
    EXPECT_EQ(Item(0)->GetFontColor(), clRed); // the continued line keeps its colour
    List->LogWriteLn("x", clGreen);
    EXPECT_EQ(Texts(), (Lines{"abcdef", "x"}));
    EXPECT_EQ(Item(1)->ItemFontColor(), clGreen);
    // The colour given to a write goes to the font only; the item's own background stays clNone.
    EXPECT_EQ(Item(1)->ItemColor(), clNone);
    EXPECT_EQ(Item(1)->Tag(), 0);
    // Further lines of a write start items of their own, empty ones too.
    List->LogWrite("y\r\n\nz", clBlack);
    // LogWriteLn starts a new item but does not close it, so "y" still joins "x". The "\r\n"
    // counts as one break, the next "\n" leaves the empty item, and "z" becomes the fourth.
    EXPECT_EQ(Texts(), (Lines{"abcdef", "xy", "", "z"}));
    EXPECT_EQ(List->ItemIndex(), 3);
    // The handler gets each message whole, before any splitting into lines.
    EXPECT_EQ(Logged, (Lines{"abc", "def", "x", "y\r\n\nz"}));
}

TEST_F(PrmCtrlsLogList, AnEmptyMessageIsABlankLineAndEmptyLinesOfAMessageAreSkipped) {
    List->LogWriteLn("", clBlack);
    EXPECT_EQ(Texts(), Lines{""});
    List->LogWriteLn("\u0641\u0627\u062a\u0648\u0631\u0629 1\n\n\u0641\u0627\u062a\u0648\u0631\u0629 2", clNavy);
    // Unlike LogWrite, LogWriteLn drops the empty line in the middle: three lines go in and two
    // items come out.
    EXPECT_EQ(Texts(), (Lines{"", "\u0641\u0627\u062a\u0648\u0631\u0629 1", "\u0641\u0627\u062a\u0648\u0631\u0629 2"}));
    EXPECT_EQ(List->ItemIndex(), 2);
    EXPECT_EQ(Logged.size(), 2u);
}

TEST_F(PrmCtrlsLogList, ColoursFallBackToTheListsOwn) {
    List->SetColor(clAqua);
    List->Font().SetColor(clMaroon);
    // The first colour is the background and the second the font. With clNone in both, the getters
    // answer with the list's colours.
    TprmLogListItem* plain = TprmLogListItem::Create(*List->Items(), "plain", clNone, clNone, 7);
    TprmLogListItem* marked = TprmLogListItem::Create(*List->Items(), "marked", clYellow, clRed, 0);
    EXPECT_EQ(plain->Tag(), 7);
    EXPECT_EQ(plain->Color(), clAqua);
    EXPECT_EQ(plain->GetFontColor(), clMaroon);
    EXPECT_EQ(marked->Color(), clYellow);
    EXPECT_EQ(marked->GetFontColor(), clRed);
}

TEST_F(PrmCtrlsLogList, ALongLineShowsItsFirst509CharactersAndStars) {
    struct Case {
        const char* Name;
        std::string Line;
        std::string Shown;
    };
    const std::string arabic600 = [] {
        std::string s;
        for (int i = 0; i < 600; ++i)
            s += "\u0628";
        return s;
    }();
    // The limit is 512: a line of 512 stays whole, while one of 513 is cut to 509 and three stars,
    // which makes 512 again.
    const Case cases[] = {
        {"600 latin", std::string(600, 'a'), std::string(509, 'a') + "***"},
        {"512 stays", std::string(512, 'b'), std::string(512, 'b')},
        {"513 is cut", std::string(513, 'c'), std::string(509, 'c') + "***"},
        {"600 arabic", arabic600, rtl::Copy(arabic600, 1, 509) + "***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        List->LogWriteLn(c.Line, clBlack);
        const TprmLogListItem* item = Item(List->Count() - 1);
        // Only the display text is shortened; the item keeps the full line.
        EXPECT_EQ(item->Text(), c.Line);
        EXPECT_EQ(item->DisplayText(), c.Shown);
    }
}

TEST_F(PrmCtrlsLogList, TheLastListMadeShowsTheLogAndFreeingAnOlderOneKeepsIt) {
    prmClasses::Log()->WriteLn("first", clBlue);
    rtl::CheckSynchronize();
    EXPECT_EQ(Texts(), Lines{"first"});

    // A new list takes the log over from the older one, which keeps the lines it has but gets no
    // more.
    auto newer = rtl::New<TprmLogListBox>();
    prmClasses::Log()->WriteLn("second", clBlue);
    rtl::CheckSynchronize();
    EXPECT_EQ(Texts(), Lines{"first"});
    ASSERT_EQ(newer->Count(), 1);
    EXPECT_EQ(newer->Items()->Items(0)->Text(), "second");

    List.reset(); // the older list goes: the newer one still shows the log
    prmClasses::Log()->WriteLn("third", clBlue);
    rtl::CheckSynchronize();
    EXPECT_EQ(newer->Count(), 2);

    newer.reset(); // the sink goes with it: lines wait for the next one
    EXPECT_EQ(prmClasses::Log()->Logger(), nullptr);
    prmClasses::Log()->WriteLn("waits", clBlue);
    List = rtl::New<TprmLogListBox>();
    // "waits" was written while no logger was set, and the new list shows it at once, without a
    // call to CheckSynchronize.
    EXPECT_EQ(Texts(), Lines{"waits"});
}

} // namespace
