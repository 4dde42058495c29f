/*
 * Drives the modal location editor from inside its own loop and checks the point it answers. A
 * test first queues a closure with OnEditor, then makes the call that opens the editor; that call
 * blocks until the closure, run by the loop, sets a modal result. The closures read the map, the
 * status panels and the links while the form is up, and pass what they saw out through captured
 * locals. Later tests reach the same editor through an option's edit control and check the combo
 * boxes that list maps and devices. The reading direction is application state, so the fixture
 * puts it back after each test.
 */
#include "core/users/vqEditLocation.h"

#include "core/maps/mapClasses.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "platform/rtl/rtlClasses.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// What choosing a language tells its listeners: the engine gives the application its direction.
void ChooseLanguage(bool RightToLeft) {
    (void)prmEngines::Core();
    TprmLanguageInfo info;
    info.LangID = RightToLeft ? 1025 : 1033;
    info.LangCode = RightToLeft ? "ar" : "en";
    info.LangName = RightToLeft ? "Arabic" : "English";
    info.IsRightToLeft = RightToLeft;
    prmLangs::LangManager()->NotifyObjects(info);
    // Another test of the program may have left the language manager without the engine among its listeners.
    prmEngines::Core()->LanguageChanged(info);
}

// Walks the forms from last to first, so among several visible editors the one listed last is
// found. Hidden editors are passed over, and null means that none is showing.
TEditLocationForm* ShownEditor() {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TEditLocationForm*>(Application()->Forms(i)); form && form->Visible())
            return form;
    return nullptr;
}

// Runs vAct on the editor once its modal loop runs; vAct answers it.
void OnEditor(std::function<void(TEditLocationForm&)> vAct) {
    // The closure holds its own copy of vAct, because OnEditor returns before the closure runs.
    // Queue it before the blocking call: once the modal loop is running, the test body can no
    // longer do so.
    TThread::Queue([vAct] {
        TEditLocationForm* form = ShownEditor();
        if (form == nullptr) {
            ADD_FAILURE() << "the editor was not shown";
            return;
        }
        vAct(*form);
        // An ASSERT in vAct leaves only vAct, so the test body would stay blocked in the modal
        // call with nobody to answer it. Cancelling here lets the test end with its failure.
        if (::testing::Test::HasFatalFailure()) form->SetModalResult(mrCancel);
    });
}

// DX and DY are relative to the press at (300, 200): Drag(map, -40, 30) releases at (260, 230).
void Drag(TMapControl& Map, Integer DX, Integer DY) {
    Map.MouseDown(mbLeft, {ssLeft}, 300, 200);
    Map.MouseMove({ssLeft}, 300 + DX, 200 + DY);
    Map.MouseUp(mbLeft, {}, 300 + DX, 200 + DY);
}

std::vector<std::string> LinkCaptions(TEditLocationForm& Form) {
    std::vector<std::string> captions;
    TWinControl* page = Form.LinksPage();
    // A missing page gives an empty list, so the caller's comparison fails instead of a null
    // pointer being followed.
    if (page == nullptr) return captions;
    for (int i = 0; i < page->ControlCount(); ++i)
        if (auto* link = dynamic_cast<TToolLink*>(page->Controls(i))) captions.push_back(link->Caption());
    return captions;
}

class TEditLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        mapClasses::ResetProviderHosts(); // no tile host: nothing leaves the machine
    }
    void TearDown() override { ChooseLanguage(false); }
};

} // namespace

TEST_F(TEditLocationTest, AnEmptyPointOpensAtZeroWithoutAPinAndOKAnswersTheCentre) {
    TmapPoint chosen;
    OnEditor([&](TEditLocationForm& Form) {
        TMapControl& map = Form.MapControl;
        EXPECT_EQ(map.MapClassName(), "OSMapHttpStream");
        EXPECT_TRUE(map.PinLocation().IsEmpty());
        EXPECT_EQ(map.Map()->Latitude, 0);
        EXPECT_EQ(map.Map()->Longitude, 0);
        EXPECT_EQ(map.Map()->Zoom(), 17);
        EXPECT_EQ(LinkCaptions(Form), (std::vector<std::string>{"Reset", "خرائط جوجل", "موقع"}));
        ASSERT_NE(Form.OKBtn(), nullptr);
        // Moves the centre off its opening position, so that an answer equal to chosen shows that
        // the drag was taken into account.
        Drag(map, -40, 30);
        chosen = map.CenterLoaction();
        EXPECT_EQ(Form.StatusPanels[0].Caption(), chosen.AsDegrees());
        // The point was empty, so there is no pin to measure from and the distance reads zero even
        // after the drag.
        EXPECT_EQ(Form.StatusPanels[1].Caption(), "0.000000 [m]");
        Form.SetModalResult(mrOk);
    });
    // Blocks until the queued closure sets mrOk, so chosen is filled before the comparisons below.
    const TmapPoint answer = vqEditLocation::DoEditLocation("");
    EXPECT_FALSE(answer.IsEmpty());
    EXPECT_EQ(answer.AsString(), chosen.AsString());
}

TEST_F(TEditLocationTest, ResetGoesBackToThePinAndCancelAnswersNothing) {
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "rtl" : "ltr");
        ChooseLanguage(rightToLeft);
        OnEditor([&](TEditLocationForm& Form) {
            EXPECT_EQ(Form.BiDiMode() == bdRightToLeft, rightToLeft);
            TMapControl& map = Form.MapControl;
            ASSERT_FALSE(map.PinLocation().IsEmpty());
            EXPECT_EQ(map.Map()->Latitude, 24.7136);
            EXPECT_EQ(map.Map()->Zoom(), 17);
            Drag(map, 120, -80);
            EXPECT_GT(map.PinDistance(), 100);
            const QImage image = Form.Grab().convertToFormat(QImage::Format_RGB32);
            const std::string name = std::string("editLocation-") + (rightToLeft ? "rtl" : "ltr") + ".png";
            // The picture is left in the temporary folder for a person to look at; the result of
            // the save is not checked.
            image.save(QString::fromStdString((std::filesystem::temp_directory_path() / name).string()));
            // The status panels start on the reading side.
            const bool onTheRight = Form.StatusPanels[0].Left() > Form.StatusPanels[1].Left();
            EXPECT_EQ(onTheRight, rightToLeft);
            Form.ResetClick();
            EXPECT_EQ(map.Map()->Latitude, 24.7136);
            EXPECT_EQ(map.Map()->Longitude, 46.6753);
            EXPECT_NEAR(map.PinDistance(), 0, 5); // the client's middle is snapped to a pixel (1.2 m here)
            // Moves the centre away from the pin once more, so the empty answer below comes from
            // the cancel and not from an unmoved map.
            Drag(map, 50, 50);
            Form.SetModalResult(mrCancel);
        });
        EXPECT_TRUE(vqEditLocation::DoEditLocation("24.7136, 46.6753").IsEmpty());
    }
}

TEST_F(TEditLocationTest, TheWebMapAddressIsMadeOfTheSettingAndThePoint) {
    // The point's third argument, 16, does not appear in the addresses, which end in 12z. The base
    // may come with or without its closing slash and gives the same address; an empty base gives
    // an empty address.
    const TmapPoint riyadh(24.7136, 46.6753, 16);
    struct TCase {
        const char* Base;
        const char* Address;
    } cases[] = {
        {"", ""},
        {"https://maps.example.net", "https://maps.example.net/maps/place/24.7136,46.6753/@24.7136,46.6753,12z"},
        {"https://maps.example.net/", "https://maps.example.net/maps/place/24.7136,46.6753/@24.7136,46.6753,12z"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Base);
        EXPECT_EQ(vqEditLocation::WebMapAddress(c.Base, riyadh), c.Address);
    }
}

// ---- the option kinds ------------------------------------------------------------------------

#include "core/users/vqDBCtrls.h"

#include "framework/engines/prmEnginesOptions.h"

namespace {

std::vector<std::string> ItemNames(TprmComboBox& Box) {
    Box.CreateRuntimeItems();
    std::vector<std::string> names;
    for (Integer i = 0; i < Box.Items()->Count(); ++i)
        names.push_back(Box.Items()->Items(i)->Name());
    return names;
}

} // namespace

TEST_F(TEditLocationTest, TheMapPointOptionEditsThroughTheEditorAndKeepsItsTextOnCancel) {
    auto* option = TprmCustomOption::Create<TvqMapEditOption>("TstMapGroup", "tstDefLocation", "الموقع الافتراضي");
    option->SetValue("21.4858,39.1925");
    auto* edit = dynamic_cast<TvqeMapEdit*>(option->WinControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->ReadOnly());
    EXPECT_EQ(edit->ButtonStyle(), ebsEllipsis);
    EXPECT_EQ(edit->Alignment(), eaLeftJustify);
    // The default size is read from fresh controls, since the one the option made may have been
    // laid out differently.
    EXPECT_EQ(TvqeMapEdit().Width(), 145);
    EXPECT_EQ(TvqeMapEdit().Height(), 18);
    EXPECT_EQ(edit->Text(), "21.4858,39.1925");

    // Cancelled: the text stays and nothing changed.
    OnEditor([](TEditLocationForm& Form) {
        EXPECT_EQ(Form.MapControl.PinLocation().AsString(), "21.4858,39.1925");
        Drag(Form.MapControl, 60, 0);
        Form.SetModalResult(mrCancel);
    });
    // Opens the editor and returns only after the closure queued above has answered it.
    edit->EditButtonClick();
    EXPECT_EQ(edit->Text(), "21.4858,39.1925");
    EXPECT_FALSE(option->Changed());

    // Chosen: the centre's text form, saved into the option.
    std::string chosen;
    OnEditor([&](TEditLocationForm& Form) {
        Drag(Form.MapControl, 60, 0);
        chosen = Form.MapControl.CenterLoaction().AsString();
        Form.SetModalResult(mrOk);
    });
    edit->EditButtonClick();
    // Guards the comparison below: had the drag not moved the centre, an edit that ignored the
    // answer would pass as well.
    EXPECT_NE(chosen, "21.4858,39.1925");
    EXPECT_EQ(edit->Text(), chosen);
    EXPECT_TRUE(option->Changed());
    option->Save();
    EXPECT_EQ(option->Value(), chosen);
}

TEST(vqDBCtrlsOptions, TheDeviceAndMapChoosersListTheirItemsAndKeepAStoredName) {
    tkForms::EnsureApplication();
    TvqMapDevicesBox maps;
    EXPECT_EQ(ItemNames(maps), (std::vector<std::string>{"OSMapHttpStream", "GoogleMap"}));

    TvqFingerPrintDevicesBox devices;
    // Expected names are built from the same device list the box reads, so the test holds with any
    // number of devices. The empty name comes first.
    std::vector<std::string> expected{""};
    for (Integer i = 0; i < vqClasses::FingerPrintDevices()->Count(); ++i)
        expected.push_back(vqClasses::FingerPrintDevices()->Items(i).Name());
    EXPECT_EQ(ItemNames(devices), expected);

    auto* map = TprmCustomOption::Create<TvqMapDeviceOption>("TstMapGroup", "tstMapDevice", "الخريطه");
    map->SetValue("GoogleMap");
    auto* box = dynamic_cast<TvqMapDevicesBox*>(map->WinControl());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->SelectedName(), "GoogleMap");
    // Showing the stored value in the box does not count as a change; only the new selection below
    // does.
    EXPECT_FALSE(map->Changed());
    box->SetSelectedName("OSMapHttpStream");
    EXPECT_TRUE(map->Changed());
    map->Save();
    EXPECT_EQ(map->Value(), "OSMapHttpStream");

    auto* finger = TprmCustomOption::Create<TprmFingerPrintDevicesOption>("TstMapGroup", "tstFPDevice", "جهاز البصمه");
    finger->SetValue("NoSuchReader");
    auto* chooser = dynamic_cast<TvqFingerPrintDevicesBox*>(finger->WinControl());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->ItemIndex(), -1); // a name no device has selects nothing
    // Item 0 is the empty name, so saving replaces the unknown stored name with an empty value.
    chooser->SetItemIndex(0);
    finger->Save();
    EXPECT_EQ(finger->Value(), "");
}
