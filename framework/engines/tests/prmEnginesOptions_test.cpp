/*
 * Checks how options keep, default, load, save and edit their values, all through the manager that
 * prmEngines::OptionManager hands out. Probe options imitate an editing control with plain fields,
 * store groups keep their saved text in a static map and log their loads and saves, and edit
 * options use real toolkit edits. Options are created under a group's name, so a group created
 * later under that name loads them at once. The store and the log outlive a test, hence the
 * fixture empties them before each one and finalizes the engines after it.
 */
#include "framework/engines/prmEngines.h"

#include "framework/objects/tests/prmServicesPeer.h"
#include "testing/kvTempDir.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>

namespace {

// An option whose control is stood in for by a text, and which counts the
// changes of its value.
class TProbeOption : public TprmCustomOption {
public:
    using TprmCustomOption::TprmCustomOption;
    std::string ClassName() const override { return "TProbeOption"; }

    int Changes = 0;
    bool HasControl = false;
    std::string ControlText;

protected:
    // Compares the pretended control's text with the stored one, so SetValue alone never makes the
    // option changed. While HasControl is false the answer is false, whatever ControlText holds.
    bool IsChanged() const override { return HasControl && ControlText != GetAsString(); }
    std::string GetControlValue() const override { return ControlText; }
    // The text comes by non-const reference and is left untouched, so what SetValue was given is
    // what gets stored.
    void DoValueChanged(std::string&) override { ++Changes; }
};

// A group over a store of texts shared by the tests; every load and save is logged.
class TStoreGroup : public TprmOptionsGroup {
public:
    using TprmOptionsGroup::TprmOptionsGroup;
    std::string ClassName() const override { return "TStoreGroup"; }

    // Keyed by the group's name in its exact case.
    static std::map<std::string, std::string>& Store() {
        static std::map<std::string, std::string> store;
        return store;
    }
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    bool Disabled = false;

protected:
    // A group with nothing stored still passes an empty list on. Asking contains first keeps
    // operator[] from adding an entry to the store during a load.
    void DoLoad() override {
        Log().push_back("load " + Name());
        auto items = rtl::New<TVQLOptionsItems>();
        if (Store().contains(Name())) items->SetAsString(Store()[Name()]);
        prmEngines::OptionManager()->LoadFromItems(*items);
    }
    // The text written here is the form that DoLoad later parses back with SetAsString.
    void DoSaveItems(TVQLOptionsItems& vItems) override {
        Log().push_back("save " + Name());
        Store()[Name()] = vItems.GetAsString();
    }
    bool GetEnabled() const override { return !Disabled; }
};

class prmEnginesOptions : public ::testing::Test {
protected:
    void SetUp() override {
        TStoreGroup::Store().clear();
        TStoreGroup::Log().clear();
    }
    // The tests hold options and groups as bare pointers and delete none of them. The cipher key
    // is reset because the encryption test loads its own, which would otherwise stay in force for
    // later tests.
    void TearDown() override {
        prmEngines::Finalize();
        prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
    }
    static TprmOptionManager* Manager() { return prmEngines::OptionManager(); }
    // An empty vDefault creates the option without a Default property, not with an empty one.
    // Otherwise the two vectors run in parallel: a property name and, at the same index, its
    // value.
    static TProbeOption* Probe(const std::string& vGroup, const std::string& vName, const std::string& vDefault = {}) {
        if (vDefault.empty()) return TprmCustomOption::Create<TProbeOption>(vGroup, vName, vName);
        return TprmCustomOption::Create<TProbeOption>(vGroup, vName, vName, std::vector<std::string>{"Default"},
                                                      std::vector<TValue>{TValue::From<std::string>(vDefault)});
    }
};

// Both unknown names give the same object, so a value kept there would leak from one missing name
// to the next. That is why the "1" written to it must not be readable afterwards.
TEST_F(prmEnginesOptions, UnknownNamesReadAndWriteTheFallback) {
    TprmCustomOption* unknown = Manager()->GetOption("NoSuchOption");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown, Manager()->Option("Another"));
    EXPECT_EQ(unknown->ClassName(), "TprmDefaultOption");
    unknown->SetValue("1");
    EXPECT_EQ(unknown->AsString(), "");
    EXPECT_FALSE(unknown->AsBoolean());
    EXPECT_EQ(unknown->AsInteger(), 0);
    EXPECT_FALSE(unknown->Changed());
    EXPECT_EQ(Manager()->Count(), 0); // the fallback is never listed
}

// The second registration neither fails nor replaces the first: the lookup ignores case and gives
// the earlier option, hence "1" and not "0". EnumOptions answers name by name, with an empty text
// for a missing one, so the positions still match the request.
TEST_F(prmEnginesOptions, FirstOfTwoNamesDifferingInCaseWins) {
    TProbeOption* first = Probe("G", "ShowTips", "1");
    Probe("G", "SHOWTIPS", "0");
    EXPECT_EQ(Manager()->GetOption("showtips"), first);
    EXPECT_EQ(Manager()->EnumOptions({"SHOWTIPS", "missing"}), (std::vector<std::string>{"1", ""}));
}

// Value starts as the default, so setting "Main" again is no change. The comparison respects case,
// unlike the lookup of option names, so "MAIN" counts.
TEST_F(prmEnginesOptions, SetValueCallsTheHookOnlyForOtherText) {
    TProbeOption* option = Probe("G", "Title", "Main");
    EXPECT_EQ(option->Value(), "Main");
    option->SetValue("Main");
    EXPECT_EQ(option->Changes, 0);
    option->SetValue("MAIN");
    EXPECT_EQ(option->Changes, 1);
    EXPECT_EQ(option->Value(), "MAIN");
}

// Each typed read decides for itself whether the value is readable. With default "0" and value
// "yes" the Boolean comes from the value, while the integer read of the same option falls back to
// the default's 0.
TEST_F(prmEnginesOptions, TypedReadsFallBackToTheDefault) {
    struct TCase {
        std::string Default, Value;
        bool Boolean;
        Integer Int;
    } cases[] = {
        {"", "", false, 0},       // no default: empty, false, 0
        {"1", "", true, 1},       // empty value: the default
        {"1", "x", true, 1},      // unreadable value: the default
        {"0", "yes", true, 0},    // Booleans by the first character
        {"12", "7", true, 7},     // "7" is no Boolean: the default "12" is, by its "1"
        {"abc", "abc", false, 0}, // unreadable default: false and 0
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Default + "/" + c.Value);
        // Joining both texts keeps the names apart within the group: N, N1, N1x, N0yes, N127 and
        // Nabcabc.
        TProbeOption* option = Probe("G", "N" + c.Default + c.Value, c.Default);
        if (c.Default.empty()) {
            EXPECT_EQ(option->Value(), "");
        }
        option->SetValue(c.Value);
        EXPECT_EQ(option->AsBoolean(), c.Boolean);
        EXPECT_EQ(option->AsInteger(), c.Int);
    }
    // A currency is read as an expression with the usual precedence: 3*4 is 12, plus 2 gives 14,
    // not 20.
    TProbeOption* amount = Probe("G", "Amount", "2+3*4");
    EXPECT_EQ(amount->AsCurrency(), Currency(14));
}

TEST_F(prmEnginesOptions, RegisteredAndInternalOptionsTakeTheirParameters) {
    // The default goes in as an Integer, is held as the text "979" and is read back as a number.
    // No LabelWidth is passed, so the label width is 90.
    auto* option = Manager()->RegisterOption<TProbeOption>("G", "Port", "Port", "the server port",
                                                           TValue::From<Integer>(979), false, 200);
    EXPECT_EQ(option->Hint(), "the server port");
    EXPECT_EQ(option->Default(), "979");
    EXPECT_EQ(option->AsInteger(), 979);
    EXPECT_EQ(option->MaxWidth(), 200);
    EXPECT_FALSE(option->Internal());
    EXPECT_EQ(option->DefEditLabelWidth(), 90);
    // Here the third argument becomes the option's text and the caption stays empty. Being
    // internal does not hide the option from a lookup by name.
    auto* internal =
        TprmCustomOption::Create<TprmInternalOption>("G", "LastUser", "admin", std::vector<std::string>{"LabelWidth"},
                                                     std::vector<TValue>{TValue::From<Integer>(120)});
    EXPECT_TRUE(internal->Internal());
    EXPECT_EQ(internal->Caption(), "");
    EXPECT_EQ(internal->AsString(), "admin");
    EXPECT_EQ(internal->DefEditLabelWidth(), 120);
    EXPECT_EQ(Manager()->GetOption("lastuser"), internal);
}

// Setting "Arial" leaves nothing waiting to be saved. Once the control's text "Tahoma" differs
// from the value, the manager reports a change and Save takes that text over; the count of 1 is
// still the one from "Arial".
TEST_F(prmEnginesOptions, ChangesComeOnlyFromAControl) {
    TProbeOption* option = Probe("G", "Font", "Rubik");
    option->SetValue("Arial");
    EXPECT_FALSE(option->Changed()); // no control yet
    EXPECT_FALSE(Manager()->Changed());
    option->HasControl = true;
    option->ControlText = "Tahoma";
    EXPECT_TRUE(Manager()->Changed());
    option->Save();
    EXPECT_EQ(option->Value(), "Tahoma");
    EXPECT_EQ(option->Changes, 1); // Save stores without SetValue
}

// A group names its parent, matched without regard to case, so "MID" finds Mid; an empty parent
// makes a root. The name of an unknown group comes back as it is.
TEST_F(prmEnginesOptions, PathJoinsTheCaptionsFromTheRoot) {
    Manager()->Groups().Add("Root", "Settings", "");
    Manager()->Groups().Add("Mid", "Stock", "root");
    Manager()->Groups().Add("Leaf", "Bills", "MID");
    EXPECT_EQ(Manager()->Path("leaf"), "Settings -> Stock -> Bills");
    EXPECT_EQ(Manager()->Path("Root"), "Settings");
    EXPECT_EQ(Manager()->Path("Nowhere"), "Nowhere");
    // A and B are each other's parent. Climbing from A puts b in front and then meets A again,
    // where the walk has to stop or it would never end.
    Manager()->Groups().Add("A", "a", "B");
    Manager()->Groups().Add("B", "b", "A");
    EXPECT_EQ(Manager()->Path("A"), "b -> a"); // a loop ends
}

// Two matching rules meet here. Loading empties only the options whose group name is equal in
// case, so the one under "LOCAL" keeps "v2". EnumOptions ignores case and follows child groups, so
// it lists that option along with Own and InChild.
TEST_F(prmEnginesOptions, LoadEmptiesItsExactGroupAndEnumGathersTheSubtree) {
    TProbeOption* own = Probe("Local", "Own", "d");
    TProbeOption* otherCase = Probe("LOCAL", "OtherCase", "d");
    TProbeOption* child = Probe("Child", "InChild", "d");
    Probe("Elsewhere", "Outside", "d");
    own->SetValue("v1");
    otherCase->SetValue("v2");
    child->SetValue("v3");
    // Creating the group loads it at once, which is why the values are set before this line.
    auto* local = TprmOptionsGroup::Create<TStoreGroup>("Local", "Local", "");
    EXPECT_EQ(own->Value(), ""); // emptied, then the empty store read
    // A text read of an emptied option does not return to the default "d", unlike the typed reads.
    EXPECT_EQ(own->AsString(), "");
    EXPECT_EQ(otherCase->Value(), "v2");
    TprmOptionsGroup::Create<TStoreGroup>("Child", "Child", "local");
    EXPECT_EQ(child->Value(), "");
    // Creating the Child group has just emptied this option, so it needs a value again to be
    // recognised in the list below.
    child->SetValue("v3");
    // The list is a new object owned by the caller, so adding a name to it leaves the options
    // alone.
    std::unique_ptr<TVQLOptionsItems> items = local->EnumOptions();
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Items(0)->Name(), "Own");
    EXPECT_EQ(items->Items(1)->Name(), "OtherCase");
    EXPECT_EQ(items->Values("InChild"), "v3");
    EXPECT_EQ(items->Values("Unknown"), ""); // reading an unknown name adds it
    EXPECT_EQ(items->Count(), 4);
}

TEST_F(prmEnginesOptions, SaveWritesRootsThenChildrenSkippingDisabledSubtrees) {
    TProbeOption* value = Probe("Root", "Value", "x");
    value->HasControl = true;
    value->ControlText = "typed";
    TprmOptionsGroup::Create<TStoreGroup>("Root", "Root", "");
    TprmOptionsGroup::Create<TStoreGroup>("Child", "Child", "Root");
    auto* off = TprmOptionsGroup::Create<TStoreGroup>("Off", "Off", "root");
    TprmOptionsGroup::Create<TStoreGroup>("UnderOff", "Under", "Off");
    TprmOptionsGroup::Create<TStoreGroup>("GrandChild", "Grand", "child");
    TprmOptionsGroup::Create<TStoreGroup>("Second", "Second", "");
    // UnderOff is itself enabled, yet is left out of the save because its parent Off is disabled.
    off->Disabled = true;
    // Creating the six groups has logged their loads, which would otherwise precede the saves
    // compared below.
    TStoreGroup::Log().clear();
    Manager()->Save();
    EXPECT_EQ(TStoreGroup::Log(),
              (std::vector<std::string>{"save Root", "save Child", "save GrandChild", "save Second"}));
    EXPECT_EQ(value->Value(), "typed"); // the options' pass came first
    EXPECT_NE(TStoreGroup::Store()["Root"].find("typed"), std::string::npos);
    TStoreGroup::Log().clear();
    // A named save or load matches the group without regard to case, and the log shows the group's
    // own spelling. The missing name adds no entry.
    Manager()->Save("second");
    Manager()->Save("missing");
    Manager()->LoadGroup("CHILD");
    EXPECT_EQ(TStoreGroup::Log(), (std::vector<std::string>{"save Second", "load Child"}));
}

TEST_F(prmEnginesOptions, EncryptedValuesAreStoredEnciphered) {
    kvtest::TempDir dir;
    const std::string keyFile = dir.File("text.key");
    // The temporary stream closes at the end of this statement, so the key is fully written before
    // the mode is set and the file is read.
    std::ofstream(keyFile) << "00112233445566778899AABBCCDDEEFF\n";
    ASSERT_EQ(::chmod(keyFile.c_str(), 0600), 0);
    prmClasses::LoadTextCipherKeyFile(keyFile);

    // Encryption is chosen for each option by its UseEncryption property, so one group can hold
    // enciphered and plain values side by side.
    auto* secret = TprmCustomOption::Create<TprmInternalOption>("Local", "RecentItems", "",
                                                                std::vector<std::string>{"UseEncryption"},
                                                                std::vector<TValue>{TValue::From<bool>(true)});
    TProbeOption* plain = Probe("Local", "Plain");
    TprmOptionsGroup::Create<TStoreGroup>("Local", "Local", "");
    secret->SetValue("host=db;password=s3cret");
    plain->SetValue("visible");
    Manager()->Save("Local");
    const std::string stored = TStoreGroup::Store()["Local"];
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_NE(stored.find("visible"), std::string::npos);
    auto items = rtl::New<TVQLOptionsItems>();
    items->SetAsString(stored);
    // rfind with position 0 can only match at the very start, so this asks whether the stored
    // value begins with the header.
    EXPECT_EQ(items->Values("RecentItems").rfind(std::string(prmClasses::prmEncryptHeader), 0), 0u);

    // Loading a group empties its options first, so the secret found afterwards must have been
    // deciphered from the store and is no leftover.
    Manager()->LoadGroup("Local");
    EXPECT_EQ(secret->Value(), "host=db;password=s3cret");
    EXPECT_EQ(plain->Value(), "visible");

    // The same secret saved again is stored differently (a nonce of its own).
    Manager()->Save("Local");
    auto again = rtl::New<TVQLOptionsItems>();
    again->SetAsString(TStoreGroup::Store()["Local"]);
    EXPECT_NE(again->Values("RecentItems"), items->Values("RecentItems"));

    // A stored secret changed by one digit is refused: the option keeps its
    // value, the others load.
    std::string changed = items->Values("RecentItems");
    // Takes whichever of '0' and '1' the last character is not, so the text differs in any case.
    changed.back() = changed.back() == '0' ? '1' : '0';
    auto tampered = rtl::New<TVQLOptionsItems>();
    tampered->SetAsString(stored);
    tampered->RegisterOption("RecentItems", changed);
    // Both values differ from the stored ones: "kept" shows that the refused text was not taken,
    // and the emptied plain option can get "visible" only from this load.
    secret->SetValue("kept");
    plain->SetValue("");
    prmwebtest::TScopedLog log;
    // Called directly, without a group's load, this empties nothing beforehand; otherwise "kept"
    // would be lost even though the stored text is refused.
    Manager()->LoadFromItems(*tampered);
    EXPECT_EQ(secret->Value(), "kept");
    EXPECT_EQ(plain->Value(), "visible");
    EXPECT_TRUE(log->Holds("Cannot read option \"RecentItems\": Cannot decipher"));
}

} // namespace

// --- editing controls on a settings page

namespace {

// An option edited in a toolkit edit.
class TEditOption : public TprmCustomOptionEx<TEdit> {
public:
    using TprmCustomOptionEx<TEdit>::TprmCustomOptionEx;
    std::string ClassName() const override { return "TEditOption"; }
    // Has to be set before the first WinControl call, because the control is made and filled there
    // once.
    bool FailLoad = false;

protected:
    void DoUpdateControlValue() override {
        if (FailLoad) throw EprmException("unreadable");
        Control()->SetText(Value());
    }
    // Asks only for a control that already exists and gives an empty text when there is none.
    std::string GetControlValue() const override {
        const auto* edit = static_cast<const TEdit*>(ControlIfCreated());
        return edit ? edit->Text() : "";
    }
};

// The default is "v-" plus the name, so a test can tell whose value an edit shows. A vMaxWidth of
// 0 lets the edit run to the page's right margin.
TEditOption* EditOption(const std::string& vGroup, const std::string& vName, Integer vMaxWidth = 0,
                        bool vInternal = false) {
    return prmEngines::OptionManager()->RegisterOption<TEditOption>(vGroup, vName, vName, "", TValue::From<std::string>("v-" + vName),
                                                                    vInternal, vMaxWidth);
}

} // namespace

TEST_F(prmEnginesOptions, ControlIsNamedAfterTheOptionAndHoldsItsValue) {
    // Toolkit widgets need the application object to exist before the first of them is made.
    tkForms::EnsureApplication();
    TEditOption* option = EditOption("Page", "ServerName");
    EXPECT_FALSE(option->ControlCreated());
    auto* edit = dynamic_cast<TEdit*>(option->WinControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Name(), "ServerName");
    EXPECT_EQ(edit->Widget()->objectName().toStdString(), "ServerName");
    EXPECT_EQ(edit->TagObject(), option);
    EXPECT_EQ(edit->Text(), "v-ServerName");
    EXPECT_EQ(option->WinControl(), edit); // made once
    EXPECT_EQ(Probe("Page", "NoControl")->WinControl(), nullptr);

    TEditOption* failing = EditOption("Page", "Broken");
    failing->FailLoad = true;
    ASSERT_NE(failing->WinControl(), nullptr); // the failure to load is swallowed
    EXPECT_EQ(failing->Control()->Text(), "");

    edit->SetText("db.example");
    EXPECT_TRUE(option->Changed());
    // Save takes the edit's text and then lets the control go, so edit must not be used after this
    // line.
    option->Save();
    EXPECT_EQ(option->Value(), "db.example");
    EXPECT_FALSE(option->ControlCreated());
}

// Rows start 8 from the page's edge, are 23 high and lie 1 apart: 8 to 31, then 32 to 55. Without
// a width limit an edit ends at 500 - 8 = 492. The 200 wide one covers 8 to 208, or 292 to 492
// from right to left.
TEST_F(prmEnginesOptions, CreateControlsLaysOneRowPerOption) {
    tkForms::EnsureApplication();
    EditOption("Page", "First");
    EditOption("Page", "Hidden", 0, true);
    EditOption("Other", "Elsewhere");
    EditOption("page", "Narrow", 200);
    struct TCase {
        TBiDiMode Mode;
        TRect First, Narrow;
        TAnchors Anchors;
    } cases[] = {
        {bdLeftToRight, {8, 8, 492, 31}, {8, 32, 208, 55}, {akLeft, akTop}},
        {bdRightToLeft, {8, 8, 492, 31}, {292, 32, 492, 55}, {akTop, akRight}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        TPanel page;
        page.SetBounds(0, 0, 500, 300);
        page.SetBiDiMode(c.Mode);
        // An empty group name lays out nothing, and does not mean every group.
        Manager()->CreateControls(&page, "");
        EXPECT_EQ(page.ControlCount(), 0);
        Manager()->CreateControls(&page, "PAGE");
        ASSERT_EQ(page.ControlCount(), 2); // no row for the internal option or another group
        EXPECT_EQ(page.Controls(0)->Name(), "First");
        EXPECT_EQ(page.Controls(0)->BoundsRect(), c.First);
        EXPECT_EQ(page.Controls(1)->Name(), "Narrow");
        EXPECT_EQ(page.Controls(1)->BoundsRect(), c.Narrow);
        EXPECT_EQ(page.Controls(1)->Anchors(), c.Anchors);
        // An option makes its control once, so the controls must go before the next case can have
        // them made on a page of its own.
        Manager()->Cancel(); // the controls go, the values stay
        EXPECT_EQ(page.ControlCount(), 0);
    }
    EXPECT_EQ(Manager()->GetOption("First")->AsString(), "v-First");
}

// The row height and the width limit grow with the scale, while the margin of 8 and the gap of 1
// do not: the second row starts at 43 + 1 = 44 and ends at 44 + 35 = 79.
TEST_F(prmEnginesOptions, RowsAreScaledToTheParent) {
    tkForms::EnsureApplication();
    EditOption("Page", "First", 200);
    EditOption("Page", "Second");
    TPanel page;
    page.SetBounds(0, 0, 600, 300);
    page.ChangeScale(144, 96, true); // 150 %: the page now lays out for 144 pixels per inch
    // Fixes the width at 600 whatever the scaling did to it, since the expected right edge, 600 -
    // 8 = 592, rests on it.
    page.SetBounds(0, 0, 600, 300);
    Manager()->CreateControls(&page, "Page");
    ASSERT_EQ(page.ControlCount(), 2);
    EXPECT_EQ(page.Controls(0)->BoundsRect(), (TRect{8, 8, 308, 43})); // 23 → 35 high, 200 → 300 wide
    EXPECT_EQ(page.Controls(1)->BoundsRect(), (TRect{8, 44, 592, 79}));
    Manager()->Cancel();
}
