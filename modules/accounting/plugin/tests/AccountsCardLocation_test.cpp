// The accounts card's location link on a firm database of the test
// PostgreSQL, with maps that have no tile host: the user opens a saved
// account's location, drags the map to the place wanted and presses OK; the
// account's stored location is the centre he chose; opened again and
// answered OK without a touch, ten times over, it stays where he put it.
#include "modules/accounting/plugin/AccountsCard.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "core/maps/mapClasses.h"
#include "core/maps/mapMapCtrls.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeWalkTyping.h"
#include "core/users/vqEditLocation.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Every tile provider without a host: the maps draw their "no map server"
// tile and ask nobody.
struct TNoTileHosts {
    TNoTileHosts() {
        for (const char* name : {"GoogleHost", "GoogleStaticHost", "YahooMapHost", "YahooSatHost", "OSMapHosts"})
            mapClasses::SetProviderHost(name, "");
    }
    ~TNoTileHosts() { mapClasses::ResetProviderHosts(); }
};

// The mouse drags the map from one client point to another, as a user does.
void DragMap(TMapControl& vMap, QPointF vFrom, QPointF vTo) {
    QWidget* widget = vMap.Widget();
    ASSERT_NE(widget, nullptr);
    const auto send = [widget](QEvent::Type vType, QPointF vAt, Qt::MouseButton vButton, Qt::MouseButtons vHeld) {
        QMouseEvent event(vType, vAt, widget->mapToGlobal(vAt), vButton, vHeld, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, vFrom, Qt::LeftButton, Qt::LeftButton);
    const QPointF step = (vTo - vFrom) / 4;
    for (int i = 1; i <= 4; ++i)
        send(QEvent::MouseMove, vFrom + step * i, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, vTo, Qt::LeftButton, Qt::NoButton);
}

// The distance of two points in pixels of the map at zoom 17.
double PixelsApart(const TmapPoint& vA, const TmapPoint& vB) {
    const TmapDoublePoint a = mapClasses::LatLongToXY(vA.Latitude, vA.Longitude, 17);
    const TmapDoublePoint b = mapClasses::LatLongToXY(vB.Latitude, vB.Longitude, 17);
    return std::hypot(a.X - b.X, a.Y - b.Y) * mapClasses::TileSize;
}

class TAccountsCardLocationTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LogIn();
        if (HasFatalFailure()) return;
        prmEngines::OptionManager()->GetOption("aoptDefLocation")->SetValue("24.7136,46.6753");
    }
    std::string StoredLocation(Int64 vID) {
        return Sql("select coalesce(\"ElmLocation\", '') from \"Elements\" where \"ElmID\" = " + std::to_string(vID));
    }
    // Clicks the card's location link; vInEditor runs on the shown editor and answers it.
    void EditLocation(TAccountsCardForm& vCard, std::function<void(TEditLocationForm&)> vInEditor) {
        TToolLink* link = nullptr;
        for (TControl* control : vCard.Links())
            if (auto* each = dynamic_cast<TToolLink*>(control);
                each != nullptr && each->Caption() == prmLangs::_("الموقع"))
                link = each;
        ASSERT_NE(link, nullptr) << "the card's location link";
        bool shown = false;
        vqetest::OnShownDialog<TEditLocationForm>([&shown, vInEditor](TEditLocationForm& vEditor) {
            shown = true;
            vInEditor(vEditor);
        });
        vqetest::ClickOn(*link);
        prmdbformtest::Drain();
        ASSERT_TRUE(shown) << "the location editor opened";
    }
    const TNoTileHosts NoHosts;
};

TEST_F(TAccountsCardLocationTest, APointPutOnTheMapIsStoredAndStaysThroughTenOpensAndOKs) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(Session);
    auto* card = vqetest::OpenForm<TAccountsCardForm>(params);
    card->New();
    prmdbformtest::Drain();
    card->NameEdit.SetText("مؤسسة الواحة للتجارة");
    card->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
    const Int64 account = card->ID();
    ASSERT_EQ(StoredLocation(account), "") << "a new account has no location";

    // The editor opens on the firm's default place; the user drags the map
    // and keeps the centre.
    std::string chosen;
    EditLocation(*card, [&](TEditLocationForm& vEditor) {
        TMapControl& map = vEditor.MapControl;
        EXPECT_EQ(map.PinLocation().AsString(), "24.7136,46.6753");
        const QPointF middle(map.MidX(), map.MidY());
        DragMap(map, middle, middle + QPointF(-70, 45));
        chosen = map.CenterLoaction().AsString();
        vEditor.SetModalResult(mrOk);
    });
    ASSERT_NE(chosen, "24.7136,46.6753") << "the drag moved the map";
    ASSERT_EQ(StoredLocation(account), chosen);
    const TmapPoint put(std::string_view(chosen), 17);
    EXPECT_GT(PixelsApart(put, TmapPoint(24.7136, 46.6753, 17)), 50.0);

    // Opened again and answered OK untouched: the point stays within half a pixel.
    for (int open = 1; open <= 10; ++open) {
        SCOPED_TRACE("open " + std::to_string(open));
        std::string pin;
        EditLocation(*card, [&](TEditLocationForm& vEditor) {
            pin = vEditor.MapControl.PinLocation().AsString();
            vEditor.SetModalResult(mrOk);
        });
        EXPECT_EQ(pin, StoredLocation(account)) << "the editor opens on the stored point";
        const TmapPoint stored(std::string_view(StoredLocation(account)), 17);
        ASSERT_FALSE(stored.IsEmpty());
        EXPECT_LT(PixelsApart(stored, put), 0.5);
    }
    EXPECT_EQ(StoredLocation(account), chosen) << "ten OKs left the location as it was put";

    // Cancel keeps it too.
    EditLocation(*card, [](TEditLocationForm& vEditor) {
        TMapControl& map = vEditor.MapControl;
        const QPointF middle(map.MidX(), map.MidY());
        DragMap(map, middle, middle + QPointF(60, 60));
        vEditor.SetModalResult(mrCancel);
    });
    EXPECT_EQ(StoredLocation(account), chosen);
}

} // namespace
