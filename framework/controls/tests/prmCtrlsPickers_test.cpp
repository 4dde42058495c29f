/*
 * Checks the drop-down pickers for colours, serial ports, days, formats, fonts, devices,
 * languages, date systems and hosts. Most tests build a picker, set its properties, run Loaded and
 * then read back its items, selection and text, with registries and fonts compared by count
 * against their source. The colour chooser, the clipboard and the system folder root are shared by
 * the whole process, so the chooser and the root are put back after use. The drawing tests grab an
 * image of the control and compare single pixels or whole rows. They also hand the image to
 * prmCtrlsPictures for people to look at.
 */
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/tests/prmCtrlsPictures.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"

#include "framework/engines/prmEnginesDevices.h"
#include "framework/engines/prmEnginesSMS.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/UniDates.h"

#include "framework/objects/prmUtilsDesktop.h"

#include "platform/os/osDesktop.h"
#include "platform/os/osMachine.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace prmCtrlsTest;

class PrmCtrlsPickers : public ::testing::Test {
protected:
    // Runs before each test body, so the application object exists before the first control is
    // built.
    void SetUp() override { tkForms::EnsureApplication(); }

    // Properties such as ShowCustom, CustomColor and BiDiMode are set before this call in the
    // tests below, so that Loaded sees them. A template, because the pickers are passed as their
    // own types.
    template <typename T> static void Load(T& Picker) { Picker.Loaded(); }
};

// Answers the colour it was told to, recording the colour it started from.
class TChooserStandIn {
public:
    // Installs itself for its own lifetime. The lambda holds this, so the object must stay where
    // it was built, which is why copying is deleted.
    explicit TChooserStandIn(TColor Answer) : FAnswer(Answer) {
        FBefore = prmColorChooser::SetChooser([this](TColor& Color) {
            // Color is both input and output: the starting colour has to be recorded before the
            // next line overwrites it.
            Started.push_back(Color);
            Color = FAnswer;
            return true;
        });
    }
    // Puts the former chooser back even when a failed ASSERT leaves the test early.
    ~TChooserStandIn() { prmColorChooser::SetChooser(std::move(FBefore)); }
    TChooserStandIn(const TChooserStandIn&) = delete;
    TChooserStandIn& operator=(const TChooserStandIn&) = delete;
    std::vector<TColor> Started;

private:
    TColor FAnswer;
    // The chooser that was installed before, as returned by SetChooser.
    prmColorChooser::TChooser FBefore;
};

// Compares the same unlisted colour, 0x123456, with and without the custom item. With it the
// picker moves there; without it the selection stays where it was.
TEST_F(PrmCtrlsPickers, AnUnlistedColourGoesToTheCustomItemOnlyWhenShown) {
    TprmColorCombobox shown;
    Load(shown);
    // The count includes the custom item, which is why the picker with ShowCustom off has 19.
    ASSERT_EQ(shown.Items()->Count(), 20);
    EXPECT_EQ(shown.SelectedColor(), clNone); // nothing selected
    int clicks = 0;
    // Attached before the colour is set, so a click raised by SetSelectedColor would be counted.
    shown.OnClick = [&] { ++clicks; };
    shown.SetSelectedColor(0x123456);
    EXPECT_EQ(shown.Selected(), shown.CustomColorItem());
    EXPECT_EQ(shown.SelectedColor(), 0x123456);
    EXPECT_EQ(shown.Text(), "مخصص");
    EXPECT_EQ(shown.CustomColor(), clNone); // the property itself is not changed
    EXPECT_EQ(clicks, 0);                   // change events held back

    TprmColorCombobox hidden;
    hidden.SetShowCustom(false);
    Load(hidden);
    EXPECT_EQ(hidden.Items()->Count(), 19);
    hidden.SetSelectedColor(0x0000FF);
    // A listed colour is selected first, so that the failed selection below has a real index to
    // keep.
    const Integer red = hidden.ItemIndex();
    EXPECT_EQ(hidden.Text(), "أحمر");
    hidden.SetSelectedColor(0x123456);
    EXPECT_EQ(hidden.ItemIndex(), red);
}

// Copy and paste go through KeyDown, once with Ctrl+C and Ctrl+V and once with Shift+Insert.
TEST_F(PrmCtrlsPickers, ColoursAreCopiedAndPastedAsHexadecimalText) {
    TprmColorCombobox combo;
    Load(combo);
    combo.SetSelectedColor(0x0000FF);
    Word key = 'C';
    combo.KeyDown(key, {ssCtrl});
    // KeyDown takes the key by reference and sets it to 0 once it has handled it.
    EXPECT_EQ(key, 0);
    // Eight hexadecimal digits, padded with zeros: 0x0000FF becomes #000000FF.
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), "#000000FF");
    // Moves away from red, so the paste has to change the selection to bring red back.
    combo.SetSelectedColor(0xFFFFFF);
    key = 'V';
    combo.KeyDown(key, {ssCtrl});
    EXPECT_EQ(combo.SelectedColor(), 0x0000FF);
    EXPECT_EQ(combo.Text(), "أحمر");

    struct TCase {
        const char* Text;
        TColor Color;
    };
    // The # is optional and lower case digits count. Text that is no number, a lone #, and nine
    // digits, which do not fit in 32 bits, all give 0.
    const TCase cases[] = {{"#00FF00", 0x00FF00}, {"ff0000", 0xFF0000}, {"not hex", 0}, {"#", 0}, {"#123456789", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(prmCtrlsPickers::TextToColor(c.Text), c.Color);
    }
    EXPECT_EQ(prmCtrlsPickers::ColorToText(clNone), "#1FFFFFFF");
    // Non-hexadecimal text selects black.
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, "أزرق");
    // The selection is still red here, so ending on black shows that the paste took place.
    key = tkKeys::VkInsert;
    combo.KeyDown(key, {ssShift});
    EXPECT_EQ(combo.SelectedColor(), 0x000000);
    EXPECT_EQ(combo.Text(), "أسود");
}

// Choosing the last item by index opens the chooser, which starts from CustomColor. The answer
// becomes the selected colour while the CustomColor property keeps its value.
TEST_F(PrmCtrlsPickers, AcceptingTheCustomItemAsksForAColour) {
    TprmColorCombobox combo;
    combo.SetCustomColor(0x112233);
    Load(combo);
    // Installed before the index is set, because SetItemIndex asks for the colour during the call.
    TChooserStandIn chooser(0x445566);
    combo.SetItemIndex(combo.Items()->Count() - 1);
    EXPECT_EQ(chooser.Started, std::vector<TColor>{0x112233});
    EXPECT_EQ(combo.SelectedColor(), 0x445566);
    EXPECT_EQ(combo.CustomColor(), 0x112233);
    combo.SetDefaultColor(0x0A0B0C);
    // Item 1 carries the default colour in its tag, and a change after loading reaches it at once.
    EXPECT_EQ(combo.Items()->Items(1)->Tag(), 0x0A0B0C);
}

// One combo is switched between properties, and each SetComProperty replaces the former items: 15
// baud rates, then 5 parities. It starts empty until a property is set.
TEST_F(PrmCtrlsPickers, SerialPortSettingsCarryTheirValuesAsTags) {
    TComComboBox combo;
    EXPECT_EQ(combo.Items()->Count(), 0);
    combo.SetComProperty(cpBaudRate);
    ASSERT_EQ(combo.Items()->Count(), 15);
    EXPECT_TRUE(combo.SelectByText("9600"));
    // The combo's tag follows the selected item, so the number is read without parsing the text.
    EXPECT_EQ(combo.Tag(), 9600);
    combo.SetComProperty(cpParity);
    ASSERT_EQ(combo.Items()->Count(), 5);
    EXPECT_EQ(combo.Items()->Items(0)->Text(), "None");
    EXPECT_TRUE(combo.SelectByText("mark"));
    EXPECT_EQ(combo.Tag(), prMark);
    combo.SetComProperty(cpStopBits);
    EXPECT_EQ(combo.Items()->Items(1)->Text(), "1.5");
    // The tag is the enumerator, since 1.5 could not be held as a whole number.
    EXPECT_EQ(combo.Items()->Items(1)->Tag(), sbOneAndHalfStopBits);
    EXPECT_EQ(prmCtrlsPickers::HandshakeToStr(hsBoth), "Both");
    EXPECT_EQ(prmCtrlsPickers::DataBitsToStr(dbEight), "8");
}

// Builds a small copy of the system folder and points osMachine at it, so the result does not
// depend on the serial ports of the machine running the test.
TEST_F(PrmCtrlsPickers, PortsComeFromTheSerialDevicesOfTheSystemFolder) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("prmPickersSys" + std::to_string(::getpid()));
    for (const char* name : {"ttyS0", "ttyUSB0", "ttyS1"}) {
        // A name counts as a serial port through its device entry, so each one gets
        // class/tty/name/device with an empty driver file inside.
        const auto device = root / "class" / "tty" / name / "device";
        std::filesystem::create_directories(device);
        std::ofstream(device / "driver") << "";
    }
    std::filesystem::create_directories(root / "class" / "tty" / "tty0"); // a console: no device
    // SetSysRoot returns the former root, which is kept to be put back.
    const std::string before = osMachine::SetSysRoot(root.string());
    TComComboBox combo;
    combo.SetComProperty(cpPort);
    // The texts are copied out so that nothing below needs the combo or the folder.
    std::vector<std::string> texts;
    for (Integer i = 0; i < combo.Items()->Count(); ++i)
        texts.push_back(combo.Items()->Items(i)->Text());
    // The root is restored and the folder removed before the first ASSERT, which would return from
    // the test and skip the cleanup.
    osMachine::SetSysRoot(before);
    std::filesystem::remove_all(root);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "");
    // tty0 exists under class/tty but has no device entry, so it must not be offered.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "/dev/tty0"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "/dev/ttyS0"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "/dev/ttyUSB0"), 1);
}

// Tags count from 1 while LongDayNames counts from 0, so item 0 has tag 1 and item 6 has tag 7.
TEST_F(PrmCtrlsPickers, DaysStartOnSundayWithTagOne) {
    TprmDaysBox days;
    Load(days);
    ASSERT_EQ(days.Items()->Count(), 7);
    EXPECT_EQ(days.Items()->Items(0)->Text(), rtl::FormatSettings().LongDayNames[0]);
    EXPECT_EQ(days.Items()->Items(0)->Tag(), 1);
    EXPECT_EQ(days.Items()->Items(6)->Tag(), 7);
}

// With nothing selected the getters still return a usable value, the first of the enumeration.
// Setting a value selects the item at its position, such as index 5 for cfFigure.
TEST_F(PrmCtrlsPickers, FormatPickersAnswerTheFirstValueUnselected) {
    TprmCurrencyFormatComboBox currency;
    Load(currency);
    EXPECT_EQ(currency.Items()->Count(), 7);
    EXPECT_EQ(currency.CurrencyFormat(), cfDefault);
    currency.SetCurrencyFormat(cfFigure);
    EXPECT_EQ(currency.CurrencyFormat(), cfFigure);
    EXPECT_EQ(currency.ItemIndex(), 5);
    TprmFinanceFormatComboBox finance;
    Load(finance);
    EXPECT_EQ(finance.FinanceFormat(), cfkNormal);
    finance.SetFinanceFormat(cfkWords);
    EXPECT_EQ(finance.ItemIndex(), 2);
    TprmCurrencyFormatStrComboBox patterns;
    Load(patterns);
    ASSERT_EQ(patterns.Items()->Count(), 12);
    EXPECT_EQ(patterns.Items()->Items(0)->Text(), "#,###0.##;(#,###0.##);\"\"");
    EXPECT_EQ(patterns.Items()->Items(11)->Text(), "0.000E+00");
    // The pattern picker accepts typed text, so its value need not be one of the 12 listed.
    EXPECT_TRUE(patterns.AllowEdit());
}

TEST_F(PrmCtrlsPickers, UIFontsAreTheProportionalSansFacesOfFontconfig) {
    // Every installed family, used both to decide whether to skip and as the expected size of the
    // full font list.
    const std::vector<std::string> all = [] {
        std::vector<std::string> families;
        for (const QString& family : QFontDatabase::families())
            families.push_back(family.toStdString());
        return families;
    }();
    const auto has = [](const std::vector<std::string>& List, const char* Name) {
        return std::find(List.begin(), List.end(), Name) != List.end();
    };
    // If the serif or the mono face were not installed, the checks that they are left out would
    // pass without proving anything.
    if (!has(all, "DejaVu Sans") || !has(all, "DejaVu Serif") || !has(all, "DejaVu Sans Mono"))
        GTEST_SKIP() << "needs the DejaVu fonts (fonts-dejavu-core)";
    TprmUIFontsCombobox combo;
    combo.Loaded();
    std::vector<std::string> texts;
    for (Integer i = 0; i < combo.Items()->Count(); ++i)
        texts.push_back(combo.Items()->Items(i)->Text());
    ASSERT_FALSE(texts.empty());
    // The empty item comes first, so the order check below begins by comparing items 1 and 2. It
    // demands strictly less, which rules out duplicates as well.
    EXPECT_EQ(texts.front(), "");
    EXPECT_TRUE(has(texts, "DejaVu Sans"));
    EXPECT_FALSE(has(texts, "DejaVu Serif"));
    EXPECT_FALSE(has(texts, "DejaVu Sans Mono"));
    // Sorted ignoring case, each once.
    for (size_t i = 2; i < texts.size(); ++i)
        EXPECT_LT(QString::fromStdString(texts[i - 1]).compare(QString::fromStdString(texts[i]), Qt::CaseInsensitive),
                  0);
    EXPECT_EQ(combo.BiDiMode(), bdLeftToRight);

    TprmFontsCombobox fonts;
    fonts.Loaded();
    // The plain font picker leaves no family out: all of them plus one more item. The serif face
    // missing above can be selected here.
    EXPECT_EQ(fonts.Items()->Count(), Integer(all.size()) + 1);
    EXPECT_TRUE(fonts.SelectByName("DejaVu Serif"));
}

// Repeats the same checks in both reading directions, with a new combo each time so that no state
// carries over.
TEST_F(PrmCtrlsPickers, TheSwatchShowsTheColourBesideTheButton) {
    std::vector<QImage> pictures;
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode);
        TprmColorCombobox combo;
        combo.SetBiDiMode(mode);
        combo.SetBounds(0, 0, 300, 23);
        combo.SetLabelText("لون الخلفية");
        combo.SetVisible(true);
        Load(combo);
        combo.SetSelectedColor(0x0000FF);
        const TRect swatch = combo.SwatchRect();
        const TRect button = combo.GetButtonRect();
        // The formula comes down to twice the swatch's height. With a height of 17 it gives 2 *
        // (23 - 2 * 6 / 2) = 34.
        EXPECT_EQ(swatch.Width(), 2 * (23 - 2 * (23 - swatch.Height()) / 2));
        // Beside the button, a frame width or so from it.
        const Integer gap = mode == bdRightToLeft ? swatch.Left - button.Right : button.Left - swatch.Right;
        // The gap is measured between the facing edges: the button is to the right of the swatch
        // when reading left to right, and to its left otherwise. A negative value would mean they
        // overlap.
        EXPECT_GE(gap, 0);
        EXPECT_LE(gap, 4);
        // A format without transparency, so that pixels compare equal to opaque colours.
        const QImage image = combo.Grab().convertToFormat(QImage::Format_RGB32);
        const QColor centre = image.pixelColor((swatch.Left + swatch.Right) / 2, (swatch.Top + swatch.Bottom) / 2);
        // TColor keeps red in its lowest byte, so 0x0000FF is drawn as QColor(255, 0, 0).
        EXPECT_EQ(centre, QColor(255, 0, 0));
        // One pixel in from the corner is grey and not red, so the colour fill starts further in.
        EXPECT_EQ(image.pixelColor(swatch.Left + 1, swatch.Top + 1), QColor(0x80, 0x80, 0x80));
        pictures.push_back(image);
        kvtest::ExpectLaidOut(*combo.Widget(), mode == bdRightToLeft);
        kvtest::ExpectShownText(kvtest::ShownEditText(*combo.Widget()), "the colour the combo shows");
        // Outside the swatch the text keeps its place: no red there.
        const int textX = mode == bdRightToLeft ? swatch.Right + 10 : swatch.Left - 10;
        // Ten pixels from the swatch on the side away from the button, at half the height of 23.
        EXPECT_NE(image.pixelColor(textX, 11), QColor(255, 0, 0));
    }
    prmCtrlsPictures::Save("colour-swatch", prmCtrlsPictures::Stack(pictures));
}

// Opens the list in both directions and compares the middle of the sample cell in three rows with
// the expected colours.
TEST_F(PrmCtrlsPickers, TheColourDropDownShowsASampleOfEveryColour) {
    std::vector<QImage> pictures;
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode);
        TprmColorCombobox combo;
        combo.SetBiDiMode(mode);
        combo.SetBounds(0, 0, 300, 23);
        combo.SetVisible(true);
        Load(combo);
        combo.SetSelectedColor(0x0000FF);
        combo.DropDown();
        auto* grid = dynamic_cast<TprmColorComboGrid*>(combo.PopupGrid());
        // ASSERT and not EXPECT, because the lines below use the pointer.
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->SampleCol(), nullptr);
        EXPECT_EQ(grid->SampleCol()->Name(), "Sample");
        // Grid rows and combo items share their numbering, so an item index can be used as a row.
        EXPECT_EQ(grid->CurRow(), combo.ItemIndex());
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        pictures.push_back(image);
        kvtest::ExpectNotBlank(image, "the colour drop-down");
        EXPECT_EQ(grid->UseRightToLeftAlignment(), mode == bdRightToLeft);
        ASSERT_NE(grid->TextCol(), nullptr);
        kvtest::ExpectShownText(QString::fromStdString(grid->TextCol()->GetText(grid->CurRow())), "the current colour row");
        // GetCellRect takes the column's place among the visible ones.
        const Integer sampleCol = grid->SampleCol()->VisibleIndex();
        // Row 12 has the same red as the current selection.
        for (const auto& [row, colour] : std::vector<std::pair<Integer, QColor>>{
                 {12, QColor(255, 0, 0)}, {13, QColor(0, 255, 0)}, {11, QColor(0xE6, 0xE6, 0xE6)}}) {
            const TRect cell = grid->GetCellRect(row, sampleCol);
            EXPECT_EQ(image.pixelColor((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2), colour) << row;
        }
        combo.CloseUp(false);
        // Delivers the events posted while closing, while the combo still exists.
        QCoreApplication::sendPostedEvents();
    }
    prmCtrlsPictures::Save("colour-dropdown", prmCtrlsPictures::Stack(pictures));
}

// Each of these lists holds one item more than its registry, so registry entry n is found at item
// n + 1.
TEST_F(PrmCtrlsPickers, RegistryPickersListTheRegisteredKinds) {
    TprmSMSSendersBox senders;
    Load(senders);
    const TprmSMSSenders* registry = prmEngines::SMSSenders();
    ASSERT_EQ(senders.Items()->Count(), Integer(registry->Count()) + 1);
    EXPECT_EQ(senders.SelectedData(), nullptr);
    // The last entry is used so that a wrong offset shows up as a different sender.
    TprmCustomSMSSender* last = registry->Items(registry->Count() - 1);
    senders.SetSelectedData(last);
    EXPECT_EQ(senders.SelectedData(), last);
    EXPECT_EQ(senders.SelectedName(), last->Name());
    EXPECT_EQ(senders.Text(), last->Caption());

    TCustomerDisplayComboBox displays;
    Load(displays);
    EXPECT_EQ(displays.Items()->Count(), prmEngines::CustomerDisplays()->Count() + 1);
    EXPECT_TRUE(displays.SelectByName("DSP420Display"));

    TCashdrawerComboBox drawers;
    Load(drawers);
    EXPECT_EQ(drawers.Items()->Count(), Integer(prmEngines::Cashdrawers()->Count()) + 1);
    // Item 1 points to entry 0 of the registry itself, past the extra item at the front.
    EXPECT_EQ(drawers.Items()->Items(1)->Data(), prmEngines::Cashdrawers()->Items(0));
}

// The language list works without a store and starts with an empty item. The date systems have no
// such item, so their indexes match the registry's.
TEST_F(PrmCtrlsPickers, LanguagesAndDateSystemsComeFromTheirStores) {
    TprmLangsBox langs;
    Load(langs);
    if (!prmLangs::Langs()) {
        EXPECT_EQ(langs.Items()->Count(), 1); // no translation store: the empty item alone
    }
    EXPECT_EQ(langs.Items()->Items(0)->Text(), "");

    TprmDateSystemsBox systems;
    Load(systems);
    const TUniviersalDateSystems& registry = UniDates::UniDate();
    ASSERT_EQ(systems.Items()->Count(), Integer(registry.Count()));
    EXPECT_TRUE(systems.SelectByName(registry.Items(0)->Name()));
    EXPECT_EQ(systems.ItemIndex(), 0);
}

TEST_F(PrmCtrlsPickers, TheFontDropDownShowsASampleInEachRow) {
    TprmFontsCombobox combo;
    combo.SetBounds(0, 0, 300, 23);
    combo.SetVisible(true);
    Load(combo);
    ASSERT_GT(combo.Items()->Count(), 1);
    // Item 0 is the empty one in the font lists, so 1 is the first real family.
    combo.SetItemIndex(1);
    combo.DropDown();
    auto* grid = dynamic_cast<TprmFontComboGrid*>(combo.PopupGrid());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->UseRightToLeftAlignment(), false);
    EXPECT_EQ(grid->TextCol()->GetText(1), combo.Items()->Items(1)->Text());
    EXPECT_EQ(grid->SampleCol()->GetText(1), prmLangs::_("msgSampleText"));
    // Guards the line above, which would also pass if both texts were empty.
    EXPECT_FALSE(grid->SampleCol()->GetText(1).empty());
    const QImage image = grid->Grab();
    prmCtrlsPictures::Save("font-dropdown", image);
    kvtest::ExpectNotBlank(image, "the font drop-down");
    kvtest::ExpectLaidOut(*combo.Widget(), false);
    kvtest::ExpectShownText(QString::fromStdString(grid->TextCol()->GetText(1)), "the font row");
    combo.CloseUp(false);
    QCoreApplication::sendPostedEvents();
}

// Each row of the font list is drawn in the font its item names: two rows of
// the same text differ only when their fonts do.
TEST_F(PrmCtrlsPickers, TheFontListDrawsEachItemInItsFont) {
    const QStringList families = QFontDatabase::families();
    // Qt draws a missing family in a substitute font, so the two rows might look alike.
    if (!families.contains("DejaVu Sans") || !families.contains("DejaVu Serif"))
        GTEST_SKIP() << "needs the DejaVu Sans and Serif fonts";
    TprmFontsCombobox combo;
    combo.SetBounds(0, 0, 300, 23);
    const std::string sample = "Sample Text 123";
    // Rows of one parity compared, so that only their fonts tell them apart.
    for (const char* font : {"DejaVu Sans", "", "DejaVu Serif", "", "DejaVu Sans", ""})
        combo.Items()->Add(sample, font); // no name: the list's own font
    // The list is built on the combo and shows its items, so the combo has to outlive it.
    auto list = rtl::New<TprmFontComboList>(&combo);
    // Room for all six rows, so that every row compared is in the picture.
    list->SetBounds(0, 0, 300, 6 * list->ItemHeight() + 8);
    list->Prepare();
    // Row 5 takes the selection, which keeps the highlight off rows 0, 2 and 4.
    list->SetItemIndex(5);
    const QImage image = list->Grab().convertToFormat(QImage::Format_RGB32);
    prmCtrlsPictures::Save("font-list", image);
    kvtest::ExpectNotBlank(image, "the font list");
    kvtest::ExpectLaidOut(*list->Widget(), false);
    EXPECT_EQ(list->Text(), sample) << "the selected row's text";
    // Cuts one row out of the picture. ItemRect is relative to the client area while the picture
    // covers the whole control, so the client offset is added.
    const auto row = [&](Integer Index) {
        TRect r{};
        EXPECT_TRUE(combo.Items()->Items(Index)->ItemRect(r));
        const TRect client = list->ClientRectInWindow();
        return image.copy(client.Left + r.Left, client.Top + r.Top, r.Width(), r.Height());
    };
    // Two rows in the same font must match pixel for pixel. This shows that the difference checked
    // next comes from the font and not from the row's place.
    EXPECT_EQ(row(0), row(4));
    EXPECT_NE(row(0), row(2));
    EXPECT_EQ(list->ClassName(), "TprmFontComboList");
    // The list goes first, and then the items are told they have no list box, so they do not keep
    // a pointer to a destroyed one.
    list.reset();
    combo.Items()->SetListBox(nullptr);
}

// Loading adds nothing to this picker, so the test adds a host name itself and selects it.
TEST_F(PrmCtrlsPickers, TheHostComboBoxMakesNoItems) {
    TprmHostCombobox hosts;
    hosts.Loaded();
    EXPECT_EQ(hosts.Count(), 0);
    // Called directly with a null argument, as the test has no thread to pass.
    hosts.ThreadFinish(nullptr);
    hosts.SetAllowEdit(true); // host names are typed
    hosts.Items()->Add("db1.example.org");
    hosts.SetItemIndex(0);
    EXPECT_EQ(hosts.Text(), "db1.example.org");
    EXPECT_EQ(hosts.ClassName(), "TprmHostCombobox");
}

} // namespace
