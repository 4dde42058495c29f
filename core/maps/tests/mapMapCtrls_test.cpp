#include "core/maps/mapMapCtrls.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>

namespace {

// A 700 x 450 control; no provider host is configured, so every tile shows "No map server".
std::unique_ptr<TMapControl> NewMapControl() {
    tkForms::EnsureApplication();
    mapClasses::ResetProviderHosts();
    auto control = rtl::New<TMapControl>();
    control->SetBounds(0, 0, 700, 450);
    return control;
}

// An OpenStreetMap map whose painting first runs a hook, as work done in the middle of a paint would.
class TPaintHookMap : public TOSMapHttpStream {
public:
    using TOSMapHttpStream::TOSMapHttpStream;
    std::string ClassName() const override { return "TPaintHookMap"; }
    void Paint(TCanvas& Canvas, const TRect& R, bool ShowCenter) override {
        if (Hook) Hook();
        TOSMapHttpStream::Paint(Canvas, R, ShowCenter);
    }
    static inline std::function<void()> Hook;
};

// What choosing a language tells its listeners.
void ChooseLanguage(bool RightToLeft) {
    TprmLanguageInfo info;
    info.LangID = RightToLeft ? 1025 : 1033;
    info.LangCode = RightToLeft ? "ar" : "en";
    info.LangName = RightToLeft ? "Arabic" : "English";
    info.IsRightToLeft = RightToLeft;
    (void)prmEngines::Core(); // the engine listens and gives the application the language's direction
    prmLangs::LangManager()->NotifyObjects(info);
}

} // namespace

TEST(mapMapCtrls, ProviderFallsBackAndKeepsThePlace) {
    auto control = NewMapControl();
    control->SetMapClassName("NoSuchMap");
    EXPECT_EQ(control->Map()->GetMapName(), "GoogleMap");
    EXPECT_EQ(control->MapClassName(), "GoogleMap");
    control->SetMapClassName("OSMapHttpStream");
    control->SetMapPosition(24.7136, 46.6753, 19);
    EXPECT_EQ(control->Map()->Zoom(), 19);
    control->SetMapClassName("GoogleMap");
    TCustomMap* map = control->Map();
    EXPECT_EQ(map->GetMapName(), "GoogleMap");
    EXPECT_EQ(map->Zoom(), 17);
    EXPECT_EQ(map->Latitude, 24.7136);
    EXPECT_EQ(map->Longitude, 46.6753);
    // A location text moves the centre and keeps the zoom; an empty one changes nothing.
    control->SetMapPosition(std::string_view("21.4858, 39.1925"));
    EXPECT_EQ(map->Latitude, 21.4858);
    EXPECT_EQ(map->Zoom(), 17);
    control->SetMapPosition(std::string_view("nowhere"));
    EXPECT_EQ(map->Latitude, 21.4858);
}

TEST(mapMapCtrls, PinCentreWheelAndDrag) {
    auto control = NewMapControl();
    control->SetMapClassName("OSMapHttpStream");
    control->SetMapPosition(24.7136, 46.6753, 12);
    EXPECT_EQ(control->PinDistance(), 0);
    control->SetPinLocation(control->CenterLoaction());
    EXPECT_NEAR(control->PinDistance(), 0, 1e-6);
    control->SetPinLocation(21.4858, 39.1925);
    EXPECT_NEAR(control->PinDistance(), 845339.12, 100);
    control->MoveToPinLocation();
    EXPECT_EQ(control->Map()->Latitude, 21.4858);
    EXPECT_NEAR(control->ZommMPP(), 40041464.47603814 / (256 * 4096.0), 1e-9);

    // The wheel keeps the place under the cursor.
    int changes = 0;
    control->OnMapPosionChange = [&](TMapControl*, TCustomMap*) { ++changes; };
    const Integer x = control->MidX() + 100, y = control->MidY();
    const TmapPoint before = control->XYToLatLong(x, y);
    EXPECT_TRUE(control->DoMouseWheel({}, 120, x, y));
    EXPECT_EQ(control->Map()->Zoom(), 13);
    const TPoint after = control->LatLongToPoint(before);
    EXPECT_LE(std::abs(after.X - x), 1);
    EXPECT_LE(std::abs(after.Y - y), 1);
    EXPECT_TRUE(control->DoMouseWheel({}, -120, x, y));
    EXPECT_EQ(control->Map()->Zoom(), 12);
    control->SetMapPosition(0);
    control->DoMouseWheel({}, -120, x, y);
    EXPECT_EQ(control->Map()->Zoom(), 0);
    EXPECT_EQ(changes, 4);

    // A drag moves the centre by the mouse's way.
    control->SetMapPosition(24.7136, 46.6753, 12);
    const TPoint start = control->Map()->Location().ToXY();
    changes = 0;
    control->MouseDown(mbLeft, {ssLeft}, 300, 200);
    control->MouseMove({ssLeft}, 340, 170);
    control->MouseUp(mbLeft, {}, 340, 170);
    const TPoint moved = control->Map()->Location().ToXY();
    EXPECT_EQ(moved.X - start.X, -40);
    EXPECT_NEAR(moved.Y - start.Y, 30, 1); // the centre is kept in degrees, snapped to a pixel
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(control->Map()->Zoom(), 12);
}

// Reading the centre and placing the map there again, as the location editor
// does at each OK, leaves the place where it was.
TEST(mapMapCtrls, TheCentreReadAndPutBackStaysWhereItWas) {
    auto control = NewMapControl();
    control->SetMapClassName("OSMapHttpStream");
    control->SetMapPosition(24.7136, 46.6753, 17);
    const TmapPoint centre = control->CenterLoaction();
    const TPoint at = control->LatLongToPoint(centre);
    EXPECT_EQ(at.X, control->MidX());
    EXPECT_EQ(at.Y, control->MidY());
    EXPECT_NEAR(centre.Latitude, 24.7136, 1e-9);
    EXPECT_NEAR(centre.Longitude, 46.6753, 1e-9);
    const std::string stored = centre.AsString();
    for (int ok = 0; ok < 10; ++ok) {
        SCOPED_TRACE(ok);
        control->SetMapPosition(std::string_view(control->CenterLoaction().AsString()));
        EXPECT_EQ(control->CenterLoaction().AsString(), stored);
    }
}

TEST(mapMapCtrls, ZoomButtons) {
    auto control = NewMapControl();
    control->SetMapClassName("OSMapHttpStream");
    control->SetMapPosition(24.7136, 46.6753, 12);
    control->SetShowMapControls(true);
    const TRect c = control->ClientRect();
    EXPECT_EQ(control->ControlsRect(), (TRect{c.Right - 160, c.Bottom - 30, c.Right - 10, c.Bottom - 10}));
    EXPECT_EQ(control->ZoomInRect(), (TRect{c.Right - 30, c.Bottom - 30, c.Right - 10, c.Bottom - 10}));
    EXPECT_EQ(control->ZoomOutRect(), (TRect{c.Right - 160, c.Bottom - 30, c.Right - 140, c.Bottom - 10}));
    const Integer inX = c.Right - 20, outX = c.Right - 150, buttonY = c.Bottom - 20;
    control->MouseMove({}, inX, buttonY);
    EXPECT_TRUE(control->OverZoomIn());
    control->MouseDown(mbLeft, {ssLeft}, inX, buttonY);
    control->MouseUp(mbLeft, {}, inX, buttonY);
    EXPECT_EQ(control->Map()->Zoom(), 13);
    control->MouseMove({}, outX, buttonY);
    EXPECT_FALSE(control->OverZoomIn());
    EXPECT_TRUE(control->OverZoomOut());
    for (int i = 0; i < 2; ++i) {
        control->MouseDown(mbLeft, {ssLeft}, outX, buttonY);
        control->MouseUp(mbLeft, {}, outX, buttonY);
    }
    EXPECT_EQ(control->Map()->Zoom(), 11);
}

TEST(mapMapCtrls, PaintsPinAndCentre) {
    auto control = NewMapControl();
    control->SetMapClassName("OSMapHttpStream");
    control->SetMapPosition(24.7136, 46.6753, 15);
    control->SetShowCenter(true);
    control->SetShowMapControls(true);
    const TmapPoint pin = control->XYToLatLong(200, 150);
    control->SetPinLocation(pin);
    const QImage image = control->Grab().convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromStdString((std::filesystem::temp_directory_path() / "mapControl.png").string()));
    const TPoint p = control->LatLongToPoint(pin);
    // The pin's cross in green.
    EXPECT_EQ(image.pixel(p.X + 10, p.Y) & 0xFFFFFF, qRgb(0, 128, 0) & 0xFFFFFF);
    // The centre's cross drawn over the sky blue: reddish.
    const QRgb centre = image.pixel(control->MidX() + 10, control->MidY());
    EXPECT_GT(qRed(centre), qGreen(centre));
    EXPECT_GT(qRed(centre), qBlue(centre));
    // Away from both: the loading tiles.
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, qRgb(135, 206, 250) & 0xFFFFFF);
    // The zoom-in button: a blue ring and plus on white.
    const int border = (image.width() - control->ClientWidth()) / 2;
    const TRect in = control->ZoomInRect();
    int blue = 0, white = 0;
    for (int y = in.Top; y < in.Bottom; ++y)
        for (int x = in.Left; x < in.Right; ++x) {
            const QRgb rgb = image.pixel(x + border, y + border) & 0xFFFFFF;
            blue += rgb == (qRgb(0, 0, 255) & 0xFFFFFF);
            white += rgb == 0xFFFFFF;
        }
    EXPECT_GT(blue, 20);
    EXPECT_GT(white, 100);
    // The saved picture has the client's size.
    const std::string file = (std::filesystem::temp_directory_path() / "mapControlSaved.png").string();
    control->SaveToPNG(file);
    EXPECT_EQ(QImage(QString::fromStdString(file)).size(), QSize(control->ClientWidth(), control->ClientHeight()));
    std::filesystem::remove(file);
}

TEST(mapMapCtrls, ContextMenuListsEveryZoom) {
    auto control = NewMapControl();
    control->SetMapClassName("OSMapHttpStream");
    control->SetMapPosition(24.7136, 46.6753, 12);
    struct TItem {
        std::string Caption, Name, Parent;
        bool Checked;
        Int64 Tag;
        TNotifyEvent OnClick;
    };
    std::vector<TItem> items;
    prmEngines::MenuHolder()->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
        items.push_back({Item->Caption, Item->Name, Item->ParentName, Item->Checked, Item->Tag, Item->OnClick});
    });
    control->BuildContextMenu({100, 80});
    prmEngines::MenuHolder()->SetOnAddMenuItem(nullptr);
    int zooms = 0, checked = -1;
    for (const TItem& item : items)
        if (item.Parent == "MapZomm") {
            ++zooms;
            if (item.Checked) checked = int(item.Tag);
        }
    EXPECT_EQ(zooms, 20);
    EXPECT_EQ(checked, 12);
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0].Caption, "-");
    EXPECT_EQ(items.back().Name, "MapSaveMnu");
    // Choosing zoom 14 zooms about the clicked point.
    const TmapPoint place = control->XYToLatLong(100, 80);
    for (const TItem& item : items)
        if (item.Parent == "MapZomm" && item.Tag == 14) item.OnClick(nullptr);
    EXPECT_EQ(control->Map()->Zoom(), 14);
    // Two steps at once: the division by 4 and the snap to a pixel cost up to two pixels.
    const TPoint after = control->LatLongToPoint(place);
    EXPECT_LE(std::abs(after.X - 100), 2);
    EXPECT_LE(std::abs(after.Y - 80), 2);
}

TEST(mapMapCtrls, PositionChangesWhilePaintingAreIgnored) {
    static const bool registered = (mapMapClasses().RegisterMapClass<TPaintHookMap>(), true);
    ASSERT_TRUE(registered);
    auto control = NewMapControl();
    control->SetMapClassName("PaintHookMap");
    control->SetMapPosition(24.7136, 46.6753, 12);
    ASSERT_EQ(control->Map()->GetMapName(), "PaintHookMap");
    int calls = 0;
    control->OnMapPosionChange = [&](TMapControl* Sender, TCustomMap*) {
        ++calls;
        Sender->SetMapPosition(21.4858, 39.1925, 5);
    };
    TPaintHookMap::Hook = [&] { control->OnMapPosionChange(control.get(), control->Map()); };
    (void)control->Grab();
    TPaintHookMap::Hook = nullptr;
    // The handler ran once, inside the paint; its own move was ignored and fired nothing.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(control->Map()->Latitude, 24.7136);
    EXPECT_EQ(control->Map()->Longitude, 46.6753);
    EXPECT_EQ(control->Map()->Zoom(), 12);
    // Outside a paint the same move is made.
    control->OnMapPosionChange = [&](TMapControl*, TCustomMap*) { ++calls; };
    control->SetMapPosition(21.4858, 39.1925, 5);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(control->Map()->Latitude, 21.4858);
    EXPECT_EQ(control->Map()->Zoom(), 5);
}

TEST(mapMapCtrls, PicturesInBothDirections) {
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "rtl" : "ltr");
        ChooseLanguage(rightToLeft);
        ASSERT_EQ(Application()->BiDiMode() == bdRightToLeft, rightToLeft);
        auto control = NewMapControl();
        control->SetBiDiMode(Application()->BiDiMode()); // as the hosting form hands its mode on
        control->SetMapClassName("OSMapHttpStream");
        control->SetMapPosition(24.7136, 46.6753, 15);
        control->SetShowCenter(true);
        control->SetShowMapControls(true);
        const TmapPoint pin = control->XYToLatLong(200, 150);
        control->SetPinLocation(pin);
        const QImage image = control->Grab().convertToFormat(QImage::Format_RGB32);
        const std::string name = std::string("mapControl-") + (rightToLeft ? "rtl" : "ltr") + ".png";
        image.save(QString::fromStdString((std::filesystem::temp_directory_path() / name).string()));
        // A map is not mirrored: the pin stays on its place and the strip in the lower right corner.
        const int border = (image.width() - control->ClientWidth()) / 2;
        EXPECT_EQ(image.pixel(200 + 10 + border, 150 + border) & 0xFFFFFF, qRgb(0, 128, 0) & 0xFFFFFF);
        const TRect in = control->ZoomInRect();
        int blue = 0;
        for (int y = in.Top; y < in.Bottom; ++y)
            for (int x = in.Left; x < in.Right; ++x)
                blue += (image.pixel(x + border, y + border) & 0xFFFFFF) == (qRgb(0, 0, 255) & 0xFFFFFF);
        EXPECT_GT(blue, 20);
    }
    ChooseLanguage(false);
}
