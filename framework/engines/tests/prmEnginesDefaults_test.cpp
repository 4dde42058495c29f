/*
 * Checks how control states are written to a list of named defaults, read back, and kept as text
 * in a store. Support classes are registered with prmEngines; a run over a control calls those
 * whose Support accepts it, and they read or write entries in the item list. A filer, made by a
 * factory set in DefaultsFilerClass, carries the whole list to and from the store under a form's
 * name. The test supports note their calls in a shared trail, which SetUp clears together with the
 * store.
 */
#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkControls.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class TCheckBox : public TControl {
public:
    std::string ClassName() const override { return "TCheckBox"; }
    bool Checked = false;
};

class TGrid : public TControl {
public:
    std::string ClassName() const override { return "TGrid"; }
    Integer Columns = 0;
};

std::vector<std::string>& Trail() {
    static std::vector<std::string> trail;
    return trail;
}

// Remembers a check box's state under "<name>.Checked".
class TCheckBoxSupport : public TprmDefaultSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    // Accepting only real check boxes is what makes the static casts in the two methods below
    // valid. A null control is turned down as well.
    static bool Support(TControl* AComponent) { return dynamic_cast<TCheckBox*>(AComponent) != nullptr; }
    void ReadDefaults() override {
        Trail().push_back("check read");
        auto* box = static_cast<TCheckBox*>(Component());
        // IsExist takes the short name and adds the class itself, while the item list wants the
        // full one, hence DefName: for ShowAll the entry is TCheckBox.ShowAll.Checked. Without an
        // entry the box keeps its state.
        if (IsExist(box->Name() + ".Checked")) box->Checked = Items()->GetAsBoolean(DefName(box->Name() + ".Checked"));
    }
    void WriteDefaults() override {
        Trail().push_back("check write");
        WriteDefault("%s.Checked", {FormatArg(Component()->Name())},
                     Variant(static_cast<TCheckBox*>(Component())->Checked));
    }
};

// Any control, in partial runs too.
class TAnySupport : public TprmDefaultSupport, public IDefaultsSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    // Accepts everything, so it also runs after a more specific support. Deriving from
    // IDefaultsSupport is the mark that lets it take part in partial runs.
    static bool Support(TControl*) { return true; }
    void ReadDefaults() override { Trail().push_back("any read"); }
    void WriteDefaults() override { Trail().push_back("any write"); }
};

// A store in memory, shared by the filers made from it.
class TMemoryFiler : public TprmDefaultsFiler {
public:
    static std::map<std::string, std::string>& Kept() {
        static std::map<std::string, std::string> kept;
        return kept;
    }
    void DeleteDefaults(const std::string& vName) override { Kept().erase(vName); }
    void LoadDefaults(const std::string& vName, TprmDefaultItems& vItems) override {
        // Checked with contains first, because indexing the map would create an empty entry. An
        // unknown name leaves the items untouched.
        if (Kept().contains(vName)) vItems.SetAsString(Kept()[vName]);
    }
    void SaveDefaults(const std::string& vName, TprmDefaultItems& vItems) override {
        Kept()[vName] = vItems.GetAsString();
    }
};

class prmEnginesDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        Trail().clear();
        TMemoryFiler::Kept().clear();
        Box.SetName("ShowAll");
    }
    void TearDown() override {
        // The factory is process-wide, so it is withdrawn here; ListsAreKeptOnlyWithAStore depends
        // on starting without one.
        prmEngines::DefaultsFilerClass() = nullptr;
        prmEngines::Finalize();
    }
    TCheckBox Box;
    TprmDefaultItems Items;
};

TEST_F(prmEnginesDefaults, NamesCarryTheClassAndIgnoreCase) {
    TprmDefaultSupport support(&Box, &Items);
    EXPECT_EQ(support.DefName("Width"), "TCheckBox.Width");
    // Before anything is written, the value is null and the typed getters fall back to false, an
    // empty string and 0 instead of raising.
    EXPECT_TRUE(support.GetValues("Width").IsNull());
    EXPECT_FALSE(Items.GetAsBoolean("TCheckBox.Width"));
    EXPECT_EQ(Items.GetAsString("TCheckBox.Width"), "");
    EXPECT_EQ(Items.GetAsInteger("TCheckBox.Width"), 0);
    support.WriteDefault("Width", Variant(120));
    EXPECT_EQ(Items.Items(0)->Name(), "TCheckBox.Width");
    EXPECT_EQ(support.GetValues("width").AsInteger(), 120);
    EXPECT_EQ(Items.GetAsInteger("tcheckbox.WIDTH"), 120);
    EXPECT_TRUE(support.IsExist("WIDTH"));
}

TEST_F(prmEnginesDefaults, TheFirstOfTwoWritesIsRead) {
    TprmDefaultSupport support(&Box, &Items);
    support.WriteDefault("Size", Variant("first"));
    support.WriteDefault("size", Variant("second"));
    // Writing appends and does not replace: both entries stay, and a lookup stops at the first
    // match in any case.
    EXPECT_EQ(Items.Count(), 2);
    EXPECT_EQ(support.GetValues("SIZE").AsString(), "first");
}

TEST_F(prmEnginesDefaults, PartialRunsSkipSupportsNotMarked) {
    prmEngines::RegisterDefaultSupports(
        {TprmDefaultSupportClass::Of<TCheckBoxSupport>(), TprmDefaultSupportClass::Of<TAnySupport>()});
    TGrid grid;
    EXPECT_EQ(prmEngines::DefaultSupports()->FindSupport(&grid), &prmEngines::DefaultSupports()->Items(1));
    prmEngines::DefaultSupports()->WriteDefaults(&Items, &Box, true);
    prmEngines::DefaultSupports()->ReadDefaults(&Items, &Box, false);
    prmEngines::DefaultSupports()->WriteDefaults(&Items, &grid, false);
    // The full run over the box calls both supports; the partial read of the box and the partial
    // write of the grid call only the marked one, giving four entries.
    EXPECT_EQ(Trail(), (std::vector<std::string>{"check write", "any write", "any read", "any write"}));
}

TEST_F(prmEnginesDefaults, ListsAreKeptOnlyWithAStore) {
    prmEngines::RegisterDefaultSupports({TprmDefaultSupportClass::Of<TCheckBoxSupport>()});
    Box.Checked = true;
    prmEngines::DefaultSupports()->WriteDefaults(&Items, &Box, true);
    // With no factory set, saving reports false and raises nothing.
    EXPECT_FALSE(prmEngines::SaveDefaults("TBillForm.Defaults", Items));
    EXPECT_TRUE(TMemoryFiler::Kept().empty());

    prmEngines::DefaultsFilerClass() = [] { return std::unique_ptr<TprmDefaultsFiler>(rtl::New<TMemoryFiler>()); };
    EXPECT_TRUE(prmEngines::SaveDefaults("TBillForm.Defaults", Items));
    EXPECT_NE(TMemoryFiler::Kept()["TBillForm.Defaults"].find("TCheckBox.ShowAll.Checked"), std::string::npos);
    TprmDefaultItems restored;
    EXPECT_TRUE(prmEngines::LoadDefaults("TBillForm.Defaults", restored));
    TCheckBox fresh;
    // The name is part of the entry's key, so the new box must bear the same one to find the saved
    // state.
    fresh.SetName("ShowAll");
    // This has to be a full run: TCheckBoxSupport is not marked for partial ones and would be
    // skipped, leaving Checked false.
    prmEngines::DefaultSupports()->ReadDefaults(&restored, &fresh, true);
    EXPECT_TRUE(fresh.Checked);
    EXPECT_TRUE(prmEngines::DeleteDefaults("TBillForm.Defaults"));
    EXPECT_TRUE(TMemoryFiler::Kept().empty());
}

TEST_F(prmEnginesDefaults, ValuesKeepTheirKindInTheText) {
    Items.CreateDefault("Text", Variant("a b"));
    Items.CreateDefault("Number", Variant(42));
    Items.CreateDefault("Flag", Variant(true));
    TprmDefaultItems copy;
    // A round trip through text must keep the string, the number and the flag, including the blank
    // inside "a b", so that each getter still finds its kind.
    copy.SetAsString(Items.GetAsString());
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetAsString("text"), "a b");
    EXPECT_EQ(copy.GetAsInteger("NUMBER"), 42);
    EXPECT_TRUE(copy.GetAsBoolean("Flag"));
}

} // namespace
