// The mobile devices' screens on a firm database with its administrator
// logged in and the data-sync agent open: the devices card of a kind (no
// kind: no links and no rows), its find text matched literally, the bulk
// suspension naming at most ten devices and changing all of them or none,
// the replacement of a device by a new handset whose uploads follow it; the
// query and bill device editors with the settings copied through the
// clipboard as "text/json"; the devices' report settings; the uploads'
// browser with its filters, colours and totals; and the connection dialog
// against a local registry file.

#include "modules/datasync/plugin/EditDeviceReport.h"
#include "modules/datasync/plugin/EditMobileDevice.h"
#include "modules/datasync/plugin/MobileDevicesCard.h"
#include "modules/datasync/plugin/dasMobileData.h"
#include "modules/datasync/plugin/dasSeedsTable.h"
#include "modules/datasync/plugin/vqssConnectionParams.h"

#include "modules/datasync/records/dasClasses.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqPlatformUtils.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/os/osDesktop.h"
#include "platform/os/osMachine.h"

#include "testing/kvRunTool.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The data-sync agent under a class name of the test's own, which is the name it is registered by;
// nothing else of it is changed.
class TMobileDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TMobileDasAgent"; }
};

// Sets the scripted boxer and, at its end, null. The fixture holds it by pointer so that TearDown
// can end it at a chosen moment.
struct TmobBoxerScope {
    explicit TmobBoxerScope(std::shared_ptr<IMsgBoxer> vBoxer) { prmClasses::MsgBox()->SetMsgBoxer(std::move(vBoxer)); }
    ~TmobBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
};

// Gathers the captions in the order of the links, so one comparison checks which links there are
// and how they are arranged. Controls that are not tool links are passed over.
std::vector<std::string> MobLinks(TprmLinkOwner& vForm) {
    std::vector<std::string> captions;
    for (TControl* control : vForm.Links())
        if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
    return captions;
}

// The tags are the ids of the devices or uploads listed. Taken in row order, they let one
// comparison check both the selection and the sorting.
std::vector<Int64> MobTags(TprmCustomGrid& vGrid) {
    std::vector<Int64> tags;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        tags.push_back(vGrid.Columns()->GetRowsTag(row));
    return tags;
}

// 64-bit-wide ids near the top of the devices' range.
constexpr Integer cFirst = 2147483000;

// Agents are registered before the base's set-up, and the data-sync agent must be there once that
// is done. Tests then arrange rows through the Admin connection, drive the forms by their own
// methods, and read the outcome from the tables and from the scripted boxer's messages.
class TsyncplugMobileTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        RegisterAgents<TMobileDasAgent>("TMobileDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        TScreensDialogTest::SetUp();
        // A skip or a fatal failure in the base's SetUp only returns from that method, so it has
        // to be looked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(dasClasses::dasAgent(), nullptr);
        Boxer = std::make_shared<vqetest::TScriptedBoxer>();
        Boxing = std::make_unique<TmobBoxerScope>(Boxer);
    }
    void TearDown() override {
        // The boxer is taken off the message box first, while the environment made by the base
        // still stands.
        Boxing.reset();
        TScreensDialogTest::TearDown();
    }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // A device of that kind as the handset registers it.
    void Device(Integer vID, const char* vGuid, const std::string& vName, bool vSuspend, const std::string& vInfo = "",
                const std::string& vData = "") {
        // Names, info and settings are quoted by SQLStr, as some hold an apostrophe; the kind is
        // placed between quotes as it is. The id also gives the texts that tests look for:
        // 2147483000 becomes "dev-2147483000" and "user2147483000".
        Exec("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\", \"MbdvSuspend\", \"MbdvDeviceID\", "
             "\"MbdvDeviceInfo\", \"MbdvDeviceUserName\", \"MbdvData\") values (" +
             std::to_string(vID) + ", '" + vGuid + "', " + prmSQL::SQLStr(vName).str() + ", " +
             (vSuspend ? "true" : "false") + ", 'dev-" + std::to_string(vID) + "', " + prmSQL::SQLStr(vInfo).str() +
             ", 'user" + std::to_string(vID) + "', " + prmSQL::SQLStr(vData).str() + ")");
    }
    // An empty kind adds no parameter at all, which is how the card without a kind is opened.
    std::shared_ptr<IMiscParams> Kind(const char* vGuid) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        if (*vGuid != '\0') params->AddValue("DeviceGuid", TValue::From(std::string(vGuid)));
        return params;
    }
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer;
    std::unique_ptr<TmobBoxerScope> Boxing;
    vqetest::TRegisteredTakenBack TakenBack;
};

} // namespace

TEST_F(TsyncplugMobileTest, TheCardListsItsKindFindsLiterallyAndAsksBeforeItChangesDevices) {
    // Names count from 1 while ids and info count from 0: the tenth device is "مندوب 10", with id
    // cFirst + 9 and info "SM-A9". All twelve are suspended, the devices that follow are not.
    for (Integer i = 0; i < 12; ++i)
        Device(cFirst + i, "BillDevice", "مندوب " + std::to_string(i + 1), true, "SM-A" + std::to_string(i));
    // This name and the next differ in the apostrophe, so a search for "Ali's" that lost the quote
    // on its way would find the wrong device.
    Device(cFirst + 20, "BillDevice", "Ali's phone", false, "Pixel 8");
    Device(cFirst + 21, "BillDevice", "Alis tablet", false, "Tab S9");
    Device(cFirst + 30, "QueryDevice", "استعلام", false);
    {
        SCOPED_TRACE("no kind");
        auto* card = vqetest::OpenForm<TMobileDevicesCardForm>(Kind(""));
        EXPECT_EQ(MobLinks(*card), std::vector<std::string>{});
        EXPECT_EQ(card->DataGrid.RowCount(), 0);
    }
    // Twelve suspended devices and the two below them make 14; the query device must not be among
    // them.
    auto* card = vqetest::OpenForm<TMobileDevicesCardForm>(Kind("BillDevice"));
    const std::vector<std::string> links{"تحديث", "تعديل", "حذف", "تفعيل اجهزه", "الغاء تفعيل اجهزه", "استبدال الجهاز",
                                         "بيانات الاتصال", "خيارات التقرير"};
    std::vector<std::string> translated;
    for (const std::string& link : links)
        translated.push_back(prmLangs::_(link));
    EXPECT_EQ(MobLinks(*card), translated);
    ASSERT_EQ(card->DataGrid.RowCount(), 14) << "its kind only";
    EXPECT_EQ(card->DataGrid.Columns()->GetRowsTag(0), cFirst);
    EXPECT_EQ(card->UserNameCol->GetText(0), "user" + std::to_string(cFirst));

    // A search text and the device ids it must leave. For the empty text the ids are not compared,
    // only the full count of 14.
    struct TFind {
        const char* Text;
        std::vector<Int64> Tags;
    };
    // The third text would match every row if it reached the statement as SQL; taken as plain text
    // it matches none. The empty text stands last so that the card lists all 14 again for the bulk
    // changes that follow.
    const TFind finds[] = {{"Ali's", {cFirst + 20}}, {"Pixel", {cFirst + 20}}, {"' or '1'='1", {}}, {"", {}}};
    for (const TFind& find : finds) {
        SCOPED_TRACE(find.Text);
        card->FindEdit.SetText(find.Text);
        card->Reload();
        if (*find.Text == '\0')
            EXPECT_EQ(card->DataGrid.RowCount(), 14);
        else
            EXPECT_EQ(MobTags(card->DataGrid), find.Tags);
    }

    Boxer->Answer = false;
    card->ActivateDevicesClick();
    // Fatal when it fails, because the next line takes the first message.
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    const std::string& question = Boxer->Messages[0];
    EXPECT_EQ(question.find("{$t-}"), std::string::npos) << question;
    EXPECT_EQ(question.find(prmLangs::_(MobileDevicesCard::ActivateQuestion)), 0u);
    // Twelve devices are suspended, so the list stops after the tenth, name and info on a line of
    // its own, and a line of dots stands for the rest.
    EXPECT_NE(question.find("\rمندوب 10 SM-A9\r.............."), std::string::npos) << question;
    EXPECT_EQ(question.find("مندوب 11"), std::string::npos) << "ten named";
    EXPECT_EQ(Sql("select count(*) from \"MobileDevices\" where \"MbdvSuspend\""), "12") << "a No changes nothing";

    // A yes must reach all twelve, including the two that the question did not name, so the count
    // falls from 12 to 0.
    Boxer->Answer = true;
    card->ActivateDevicesClick();
    EXPECT_EQ(Sql("select count(*) from \"MobileDevices\" where \"MbdvSuspend\""), "0");
    // The boxer keeps adding to its messages; cleared here, an empty list proves that the next
    // click asked nothing.
    Boxer->Messages.clear();
    card->ActivateDevicesClick();
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{}) << "none suspended: nothing asked";

    {
        SCOPED_TRACE("five devices suspended in one transaction: a failure at the third changes none");
        // Raises an exception for one device, cFirst + 2, and lets every other update through.
        // PostgreSQL then fails the statement and the transaction it is part of.
        Exec("create function mob_refuse() returns trigger language plpgsql as $$ begin if new.\"MbdvID\" = " +
             std::to_string(cFirst + 2) + " then raise exception 'refused'; end if; return new; end $$");
        Exec("create trigger mob_refuse before update on \"MobileDevices\" for each row execute function mob_refuse()");
        // Moves seven devices to another kind and leaves cFirst to cFirst + 4. The trigger is
        // already in place but does not object, as the refused device is not in this range.
        Exec("update \"MobileDevices\" set \"MbdvGuid\" = 'ERPDevice' where \"MbdvID\" between " +
             std::to_string(cFirst + 5) + " and " + std::to_string(cFirst + 11));
        auto* five = vqetest::OpenForm<TMobileDevicesCardForm>(Kind("BillDevice"));
        // The find text leaves out the two devices with Latin names: of the seven bill devices
        // still there, five are listed, and the bulk change is to work on those.
        five->FindEdit.SetText("مندوب");
        five->Reload();
        ASSERT_EQ(five->DataGrid.RowCount(), 5);
        // The error must come out of the click, and the count must still be 0: devices changed
        // ahead of the refused one have to be rolled back with it.
        EXPECT_ANY_THROW(five->DeactivateDevicesClick());
        EXPECT_EQ(Sql("select count(*) from \"MobileDevices\" where \"MbdvSuspend\""), "0");
        Exec("drop trigger mob_refuse on \"MobileDevices\"");
    }

    {
        SCOPED_TRACE("a web device has no editor; delete asks first");
        auto* web = vqetest::OpenForm<TMobileDevicesCardForm>(Kind("WEBDevice"));
        // Inserted after the card was opened, so the card must be reloaded before it can show the
        // device.
        Device(cFirst + 40, "WEBDevice", "متجر", false);
        web->Reload();
        web->EditClick();
        EXPECT_EQ(vqetest::ShownDialog<TEditQueryDeviceForm>(), nullptr);
        EXPECT_EQ(vqetest::ShownDialog<TEditBillDeviceForm>(), nullptr);
        Boxer->Messages.clear();
        // First a no, after which the row is still there, then a yes, which removes it. The card
        // must then be empty without a Reload from the test.
        Boxer->Answer = false;
        web->DeleteClick();
        EXPECT_EQ(Boxer->Messages.size(), 1u);
        EXPECT_EQ(Sql("select count(*) from \"MobileDevices\" where \"MbdvGuid\" = 'WEBDevice'"), "1");
        Boxer->Answer = true;
        web->DeleteClick();
        EXPECT_EQ(Sql("select count(*) from \"MobileDevices\" where \"MbdvGuid\" = 'WEBDevice'"), "0");
        EXPECT_EQ(web->DataGrid.RowCount(), 0);
    }
}

TEST_F(TsyncplugMobileTest, ANewHandsetTakesOverADeviceWithItsUploadsAndKeepsItsNameAndSettings) {
    // The device to keep: suspended, with a name and settings. The new handset on the next line
    // differs in each of these, so the final row shows which side every value came from.
    Device(cFirst, "BillDevice", "مندوب الرياض", true, "SM-A52", R"({"Warehouse": 7})");
    Device(cFirst + 1, "BillDevice", "جهاز جديد", false, "SM-S24");
    // Two uploads under the new handset's id. They must follow the handset, or they would name a
    // device that no longer exists after the replacement.
    Exec("insert into \"MobileData\" (\"MbdtGuid\", \"MbdtDevice\", \"MbdtCreateDate\") values ('Sale', " +
         std::to_string(cFirst + 1) + ", now()), ('Sale', " + std::to_string(cFirst + 1) + ", now())");
    auto* card = vqetest::OpenForm<TMobileDevicesCardForm>(Kind("BillDevice"));
    // The first row is the device being replaced; the handset taking its place is chosen in the
    // picker.
    card->DataGrid.SetCurRow(0);
    {
        SCOPED_TRACE("choosing the current device changes nothing");
        // The picker offers both devices, the current one included, so choosing the same device is
        // possible and has to end without a question or a change.
        vqetest::OnDialog<TSelectMobileDevicesForm>([](TSelectMobileDevicesForm& vPicker) {
            EXPECT_EQ(vPicker.DataGrid.RowCount(), 2);
            EXPECT_EQ(vPicker.NameCol->GetText(1), "user" + std::to_string(cFirst + 1));
            vPicker.DataGrid.SetCurRow(0);
            vPicker.SetModalResult(mrOk);
        });
        card->ReplaceDeviceClick();
        EXPECT_EQ(Boxer->Messages, std::vector<std::string>{});
        EXPECT_EQ(Sql("select count(*) from \"MobileDevices\""), "2");
    }
    // The same steps with the second row, now a different device.
    vqetest::OnDialog<TSelectMobileDevicesForm>([](TSelectMobileDevicesForm& vPicker) {
        vPicker.DataGrid.SetCurRow(1);
        vPicker.SetModalResult(mrOk);
    });
    card->ReplaceDeviceClick();
    // One question and one closing message; the no-change attempt before added none.
    ASSERT_EQ(Boxer->Messages.size(), 2u);
    EXPECT_EQ(Boxer->Messages[0], prmLangs::_(MobileDevicesCard::ReplaceQuestion) +
                                      "\rمندوب الرياض SM-A52\rجهاز جديد SM-S24");
    EXPECT_EQ(Boxer->Messages[1], prmLangs::_(MobileDevicesCard::DoneMessage));
    // One row is left, so the aggregate needs no order. Id, name, suspension and settings are
    // those of the old device, while the device id and info came from the new handset.
    EXPECT_EQ(Sql("select string_agg(\"MbdvID\" || '|' || \"MbdvName\" || '|' || \"MbdvSuspend\" || '|' || "
                  "\"MbdvDeviceID\" || '|' || \"MbdvDeviceInfo\" || '|' || \"MbdvData\", ',') from \"MobileDevices\""),
              std::to_string(cFirst) + "|مندوب الرياض|true|dev-" + std::to_string(cFirst + 1) +
                  "|SM-S24|{\"Warehouse\": 7}");
    // With distinct, two uploads naming one device give a single id; had one stayed behind, two
    // ids would be listed.
    EXPECT_EQ(Sql("select string_agg(distinct \"MbdtDevice\"::text, ',') from \"MobileData\""), std::to_string(cFirst))
        << "the uploads name the device that took the handset";
    EXPECT_EQ(MobTags(card->DataGrid), std::vector<Int64>{cFirst});
}

TEST_F(TsyncplugMobileTest, TheEditorsWriteTheirOwnSettingsAndPasteOnlyJsonSettings) {
    // The same settings go to a query device and a bill device, so the differences after editing
    // come from the editors alone.
    TvqfxDeviceData rich;
    rich.SetMunSale(31);
    rich.SetDealer(5);
    rich.SetRules("Sale RetSale");
    rich.SetMiniBills(true);
    Device(cFirst, "QueryDevice", "استعلام المخزون", false, "iPhone", rich.JSONString());
    Device(cFirst + 1, "BillDevice", "مندوب جدة", false, "SM-A52", rich.JSONString());
    Device(cFirst + 2, "BillDevice", "مندوب مكة", true, "SM-A53");

    // An id of 0 names no device, and both functions answer false; no dialog handler is set here
    // to answer an editor.
    EXPECT_FALSE(EditMobileDevice::EditQueryDevice(0));
    EXPECT_FALSE(EditMobileDevice::EditBillDevice(0));
    {
        SCOPED_TRACE("the query editor keeps only its four settings");
        auto* query = vqetest::OpenForm<TEditQueryDeviceForm>(prmClasses::MakeParams());
        query->Load(cFirst);
        EXPECT_EQ(query->NameEdit.Text(), "استعلام المخزون");
        EXPECT_EQ(query->DeviceInfoEdit.Text(), "iPhone");
        EXPECT_TRUE(query->DeviceInfoEdit.ReadOnly());
        EXPECT_EQ(query->DealerEdit.Data(), 5);
        query->NameEdit.SetText("استعلام الفرع");
        // Writing replaces the stored settings by those the editor holds and does not merge them:
        // the dealer 5 comes back, while the 31, the rules and the mini bills fall back to their
        // empty values.
        query->Write();
        TvqfxDeviceData stored;
        stored.SetJSONString(Sql("select \"MbdvData\" from \"MobileDevices\" where \"MbdvID\" = " +
                                 std::to_string(cFirst)));
        EXPECT_EQ(stored.Dealer(), 5);
        EXPECT_EQ(stored.MunSale(), 0);
        EXPECT_EQ(stored.Rules(), "");
        EXPECT_FALSE(stored.MiniBills());
        EXPECT_EQ(Sql("select \"MbdvName\" || '|' || \"MbdvDeviceInfo\" from \"MobileDevices\" where \"MbdvID\" = " +
                      std::to_string(cFirst)),
                  "استعلام الفرع|iPhone");
    }
    auto* source = vqetest::OpenForm<TEditBillDeviceForm>(prmClasses::MakeParams());
    source->Load(cFirst + 1);
    // Fatal when it fails. The number and the order of the entries are fixed here; a new entry in
    // the editor's list has to be added to the expected names too.
    ASSERT_EQ(source->RulesList.Items()->Count(), 13);
    const std::vector<std::string> order{"Sale",          "RetSale",     "Quotation",     "DebitPayment", "CreditPayment",
                                         "Buy",           "RetBuy",      "RepVouItems",   "RepAccEntiers", "UseCash",
                                         "UseShare",      "UsePreview",  "UsePrint"};
    // Collects all names and, apart from them, the ticked ones. The stored rules are one text,
    // "Sale RetSale", with a space between the names, and must tick exactly those two entries.
    std::vector<std::string> names, ticked;
    for (Integer i = 0; i < source->RulesList.Items()->Count(); ++i) {
        names.push_back(source->RulesList.Items()->Items(i)->Name());
        if (source->RulesList.Items()->Items(i)->Checked()) ticked.push_back(names.back());
    }
    EXPECT_EQ(names, order);
    EXPECT_EQ(ticked, (std::vector<std::string>{"Sale", "RetSale"})) << "not Quotation";
    // These changes are never written to the source device. They stay in its controls, and the
    // copied text must carry them all the same.
    source->FastBillsChk.SetChecked(true);
    source->DiscountRateEdit.SetText("2.5");
    const std::string copied = source->SettingsToText();
    {
        TvqfxDeviceData written;
        written.SetJSONString(copied);
        EXPECT_FALSE(written.MiniBills()) << "no control: written false";
        EXPECT_FALSE(written.DirectPrint());
        // Currency counts in ten-thousandths, so 2.5 has the raw value 25000.
        EXPECT_EQ(written.DiscountRate(), Currency::FromRaw(25000));
        EXPECT_EQ(written.Rules(), "Sale RetSale");
    }

    auto* target = vqetest::OpenForm<TEditBillDeviceForm>(prmClasses::MakeParams());
    target->Load(cFirst + 2);
    // The target's settings before pasting, kept to show that the two fruitless attempts left its
    // controls alone.
    const std::string before = target->SettingsToText();
    {
        SCOPED_TRACE("an empty clipboard, then one of plain text only, paste nothing");
        osDesktop::Desktop().EmptyClipboard();
        target->PasteClick();
        // The very settings that would be valid, but offered only as plain text. Paste must go by
        // the clipboard format and not by what the text looks like.
        prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, copied);
        target->PasteClick();
        EXPECT_EQ(Boxer->Messages, std::vector<std::string>{});
        EXPECT_EQ(target->SettingsToText(), before);
    }
    // CopyClick offers the settings in the format that paste accepts, so now the question appears,
    // once, and the boxer's yes lets them in.
    source->CopyClick();
    target->PasteClick();
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{prmLangs::_(EditMobileDevice::PasteQuestion)});
    target->Write();
    // Compared as text, so the target must write exactly what the source copied, with nothing of
    // its own added.
    EXPECT_EQ(Sql("select \"MbdvData\" from \"MobileDevices\" where \"MbdvID\" = " + std::to_string(cFirst + 2)),
              copied);
    EXPECT_EQ(Sql("select \"MbdvName\" || '|' || \"MbdvSuspend\" from \"MobileDevices\" where \"MbdvID\" = " +
                  std::to_string(cFirst + 2)),
              "مندوب مكة|true")
        << "its own name and suspension";
}

TEST_F(TsyncplugMobileTest, TheReportSettingsComeBackWholeAndTakeTheCompanyAtSaving) {
    // Deletes before it inserts, so the setting has one row however often the name is changed; the
    // test calls it twice.
    const auto company = [this](const std::string& vName) {
        Exec("delete from \"Registry\" where \"RegGuid\" = 'AdminGroup' and \"RegName\" = 'aoptCompanyName'");
        Exec("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('AdminGroup', "
             "0, 'aoptCompanyName', " + prmSQL::SQLStr(vName).str() + ")");
    };
    company("مؤسسة قديمة");
    auto* form = vqetest::OpenForm<TEditDeviceReportForm>(prmClasses::MakeParams());
    form->Load();
    // Names count from 1 and positions from 0, so position 9 is "Column.10".
    ASSERT_EQ(form->ColumnsList.Items()->Count(), 10);
    EXPECT_EQ(form->ColumnsList.Items()->Items(9)->Name(), "Column.10");
    form->HeaderMemo.SetText("مؤسسة النور\nالرياض");
    form->FooterMemo.SetText("شكرا لزيارتكم");
    form->DebitTextEdit.SetText("صرفنا ##1 الى ##2");
    form->CreditTextEdit.SetText("قبضنا ##1 من ##2");
    form->DealerTextEdit.SetText("المندوب: ##2");
    form->BilPrintQRChk.SetChecked(true);
    // Positions 0 and 7 are stored as "Column.1 Column.8".
    form->ColumnsList.Items()->Items(0)->SetChecked(true);
    form->ColumnsList.Items()->Items(7)->SetChecked(true);
    // A 2 x 2 logo, and a file that is no picture, which keeps it.
    QImage logo(2, 2, QImage::Format_RGB32);
    // Filled because a new QImage holds uninitialised pixels. The width of 2 is what the reloaded
    // logo is recognised by.
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QString::fromStdString(Dir.File("logo.png"))));
    form->LoadLogo(Dir.File("logo.png"));
    {
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // when LoadLogo opens the file.
        std::ofstream(Dir.File("bad.png")) << "no picture";
        EXPECT_ANY_THROW(form->LoadLogo(Dir.File("bad.png")));
        // The failed load must leave the logo loaded before it, which is then the one saved.
        EXPECT_FALSE(form->LogoImage.Picture().Empty());
    }
    // The company is renamed between loading and writing. The stored settings must hold the new
    // name, so Write has to read it afresh and not use what Load found.
    company("مؤسسة النور");
    form->Write();
    TprmExSettings stored;
    stored.SetAsJson(Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Profile' and \"RegData\" = 0 and "
                         "\"RegName\" = 'DeviceReport'"));
    EXPECT_EQ(stored.GetData("Bill.Columns").AsString(), "Column.1 Column.8");
    EXPECT_EQ(stored.GetData("Options.CompanyName").AsString(), "مؤسسة النور") << "the company at saving";
    EXPECT_FALSE(stored.GetData("Image.Logo").AsString().empty());

    // Opened now but loaded only after the stored columns are cut down to "Column.1". That name is
    // also the beginning of "Column.10", so a search for a mere part of the text would tick
    // position 9 as well.
    auto* again = vqetest::OpenForm<TEditDeviceReportForm>(prmClasses::MakeParams());
    // "Column.1" ticks column 1, not column 10.
    Exec("update \"Registry\" set \"RegValue\" = replace(\"RegValue\", 'Column.1 Column.8', 'Column.1') where "
         "\"RegName\" = 'DeviceReport'");
    again->Load();
    EXPECT_EQ(again->HeaderMemo.Text(), "مؤسسة النور\nالرياض");
    EXPECT_EQ(again->FooterMemo.Text(), "شكرا لزيارتكم");
    EXPECT_EQ(again->DebitTextEdit.Text(), "صرفنا ##1 الى ##2");
    EXPECT_EQ(again->CreditTextEdit.Text(), "قبضنا ##1 من ##2");
    EXPECT_EQ(again->DealerTextEdit.Text(), "المندوب: ##2");
    EXPECT_TRUE(again->BilPrintQRChk.Checked());
    // Left alone in the first form, so it must come back unticked while the other box is ticked.
    EXPECT_FALSE(again->PayPrintQRChk.Checked());
    EXPECT_TRUE(again->ColumnsList.Items()->Items(0)->Checked());
    EXPECT_FALSE(again->ColumnsList.Items()->Items(9)->Checked());
    ASSERT_FALSE(again->LogoImage.Picture().Empty());
    EXPECT_EQ(again->LogoImage.Picture().Width(), 2);
    // Clearing works on the form only; the stored picture is emptied by the Write that follows.
    again->ClearLogoBtnClick();
    again->Write();
    stored.SetAsJson(Sql("select \"RegValue\" from \"Registry\" where \"RegName\" = 'DeviceReport'"));
    EXPECT_EQ(stored.GetData("Image.Logo").AsString(), "");
}

TEST_F(TsyncplugMobileTest, TheBrowserListsTodaysUploadsNewestFirstWithTheirTotalsAndColours) {
    Device(cFirst, "BillDevice", "مندوب جدة", false);
    Device(cFirst + 1, "BillDevice", "مندوب مكة", false);
    Device(cFirst + 2, "BillDevice", "مندوب الطائف", false);
    // The doubled quote is SQL's way of writing one apostrophe, so the account is named O'Brien
    // with a single one, as the filter below searches for it.
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\") values (701, 'C1', 'مؤسسة O''Brien'), "
         "(702, 'C2', 'شركة الوادي')");
    // Five uploads, each with a part to play: 1 waits, 2 is synced under journal 77, 3 is synced
    // and deleted, 4 is of the kind 'Gift', and 5 is yesterday's. Times rise with the ids, so
    // newest first means highest id first within today.
    Exec("insert into \"MobileData\" (\"MbdtID\", \"MbdtGuid\", \"MbdtDevice\", \"MbdtAccount\", \"MbdtTotal\", "
         "\"MbdtCount\", \"MbdtDoc\", \"MbdtCreateDate\", \"MbdtJournal\", \"MbdtIsSynced\", \"MbdtIsDeleted\") values "
         "(1, 'Sale', " + std::to_string(cFirst) + ", 701, 1000.0000, 3, 'D-1', current_date + time '08:00', null, "
         "false, false), (2, 'Sale', " + std::to_string(cFirst + 1) + ", 702, 150.0000, 1, 'D-2', current_date + "
         "time '09:00', 77, true, false), (3, 'RetSale', " + std::to_string(cFirst + 2) + ", 701, 115.0000, 1, 'D-3', "
         "current_date + time '10:00', 78, true, true), (4, 'Gift', " + std::to_string(cFirst) + ", 702, 9.5000, 1, "
         "'D-4', current_date + time '11:00', null, false, false), (5, 'Sale', " + std::to_string(cFirst) +
         ", 701, 40.0000, 1, 'D-5', current_date - 1 + time '12:00', null, false, false)");
    auto* form = vqetest::OpenForm<TdasMobileDataForm>(prmClasses::MakeParams());
    EXPECT_TRUE(form->TodayChk.Checked());
    // Upload 5 is missing, being yesterday's. The row numbers in the checks below follow from this
    // order: row 0 is upload 4 and row 3 is upload 1.
    EXPECT_EQ(MobTags(form->vqfxDataGrid), (std::vector<Int64>{4, 3, 2, 1})) << "today's, newest first";
    EXPECT_EQ(form->MunCol->GetText(0), prmLangs::_("غير محدد"));
    // Upload 3 is both synced and deleted, and the colour for deleted must win over the green.
    EXPECT_EQ(form->vqfxDataGrid.Columns()->GetRowsFontColor(1), clMaroon) << "deleted and synced: maroon";
    EXPECT_EQ(form->vqfxDataGrid.Columns()->GetRowsFontColor(2), clGreen);
    EXPECT_EQ(form->vqfxDataGrid.Columns()->GetRowsNumber(2), 77);
    // An en dash takes three bytes in UTF-8. After the four digits of the year, bytes 4 to 6 are
    // therefore the first dash.
    EXPECT_EQ(form->CreateDateCol->GetText(3).substr(4, 3), "\u2013") << "en dashes";
    EXPECT_TRUE(form->Totals()[0].Hit);
    // Raw values are ten-thousandths: the gift of 9.5 gives 95000, the two sales 1000 + 150 = 1150
    // give 11500000, and the return of 115 gives 1150000. Yesterday's 40 is not counted in.
    EXPECT_EQ(form->Totals()[0].Total, Currency::FromRaw(95000));
    EXPECT_EQ(form->Totals()[1].Total, Currency::FromRaw(11500000));
    EXPECT_EQ(form->Totals()[2].Total, Currency::FromRaw(1150000));
    EXPECT_EQ(form->InfoControl.Items().Count(), 3);

    // One setting of the four check boxes and the find text, with the ids expected in row order.
    struct TFilter {
        const char* Name;
        bool Today, Synced, UnSynced, Deleted;
        const char* Find;
        std::vector<Int64> Rows;
    };
    // Both sync checks together must give the same rows as neither. The synced filter keeps the
    // deleted upload 3, and without the day's limit upload 5 comes last, being the oldest. The
    // apostrophe finds the three uploads of account 701.
    const TFilter filters[] = {
        {"every day", false, false, false, false, "", {4, 3, 2, 1, 5}},
        {"both sync checks", true, true, true, false, "", {4, 3, 2, 1}},
        {"synced", true, true, false, false, "", {3, 2}},
        {"unsynced", true, false, true, false, "", {4, 1}},
        {"deleted", true, false, false, true, "", {3}},
        {"a quote found literally", false, false, false, false, "O'Brien", {3, 1, 5}},
        {"an injection finds nothing", false, false, false, false, "' or ''='", {}},
    };
    for (const TFilter& filter : filters) {
        SCOPED_TRACE(filter.Name);
        // Every control is set on each turn, so no filter is left over from the one before.
        form->TodayChk.SetChecked(filter.Today);
        form->SyncedChk.SetChecked(filter.Synced);
        form->UnSyncedChk.SetChecked(filter.UnSynced);
        form->IsDeletedChk.SetChecked(filter.Deleted);
        form->FindEdit.SetText(filter.Find);
        form->Reload();
        EXPECT_EQ(MobTags(form->vqfxDataGrid), filter.Rows);
    }
    {
        SCOPED_TRACE("the run");
        // The last filter left a text that finds nothing; cleared, and with today ticked, the list
        // after the run can be compared with the first one.
        form->FindEdit.SetText("");
        form->TodayChk.SetChecked(true);
        form->SyncedChk.SetChecked(false);
        form->UnSyncedChk.SetChecked(false);
        form->IsDeletedChk.SetChecked(false);
        // The devices name no bill kind: the run fails, the rows are listed again and the error is shown.
        std::string shown;
        // The error is expected at the application's handler and not as a throw from the click.
        // The handler writes to a local of this block, so it is removed right after the run.
        Application()->OnException = [&](std::exception_ptr vError) {
            try {
                std::rethrow_exception(vError);
            } catch (const std::exception& E) {
                shown = E.what();
            }
        };
        form->SyncDataClick();
        Application()->OnException = nullptr;
        EXPECT_NE(shown.find("names no bill kind for Sale"), std::string::npos) << shown;
        EXPECT_EQ(MobTags(form->vqfxDataGrid), (std::vector<Int64>{4, 3, 2, 1}));
    }
    form->FindEdit.SetText("");
    // Uploads 1, 4 and 5 are of this device, and 5 falls away as yesterday's.
    form->DevicesEdit.SetData(cFirst);
    form->Reload();
    EXPECT_EQ(MobTags(form->vqfxDataGrid), (std::vector<Int64>{4, 1})) << "today's of that device";
    {
        SCOPED_TRACE("a user without the privileges sees no total and no box");
        (void)Session->Disconnect();
        // The password is stored as a hash, and the login further down gives it in plain.
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
             "('clerk', 'clerk', false, '" + vqeSessions::HashPassword("pw") + "')");
        // His rules grant nothing of the browser's items.
        Exec("update \"Users\" set \"UsrRules\" = '[{\"Name\":\"Supervisor\",\"Security\":2}]' where "
             "\"UsrLoginName\" = 'clerk'");
        // His department is that of "مؤسسة O'Brien" (701) only.
        Exec("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'فرع جدة', 0), "
             "(1002, 'فرع مكة', 0)");
        // The restriction goes through a group: the user names group 21, the group lists
        // department 1001, and of the two accounts only 701 is in that department.
        Exec("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (21, 'أقسام "
             "جدة', 'Departments', '{1001}')");
        Exec("update \"Elements\" set \"ElmDepartment\" = 1001 where \"ElmID\" = 701");
        Exec("update \"Elements\" set \"ElmDepartment\" = 1002 where \"ElmID\" = 702");
        Exec("update \"Users\" set \"UsrDepartments\" = 21 where \"UsrLoginName\" = 'clerk'");
        // Starts from the administrator's parameters for this firm and exchanges only name and
        // password. He connects after his rules and departments are written and before the browser
        // is opened.
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString("clerk");
        params->GetParam("Password")->SetAsString("pw");
        ASSERT_TRUE(Session->Connect(params));
        // The browser as its seed opens it, its rights the seed's.
        dasSeedsTable::InitSeeds(prmEngines::SeedList());
        std::shared_ptr<IMiscParams> seeded = prmClasses::MakeParams();
        seeded->AddValue("SeedName", TValue::From(std::string("MobileBills")));
        auto* clerk = vqetest::OpenForm<TdasMobileDataForm>(seeded);
        EXPECT_FALSE(Session->LoginUser()->IsAdmin);
        // Today's uploads of account 701: 2 and 4 are of account 702, and 5 is of yesterday.
        EXPECT_EQ(MobTags(clerk->vqfxDataGrid), (std::vector<Int64>{3, 1})) << "today's of his department's account";
        // Without the privileges the amounts must vanish in both places, the column and the
        // totals' box, while columns that need no privilege stay.
        EXPECT_FALSE(clerk->TotalCol->Visible());
        EXPECT_FALSE(clerk->InfoControl.Visible());
        EXPECT_FALSE(clerk->DocCol->Visible());
        EXPECT_TRUE(clerk->MunCol->Visible());
        EXPECT_TRUE(clerk->EinvStatusCol->Visible());
    }
}

TEST_F(TsyncplugMobileTest, TheConnectionDialogRegistersTheKindsDataAndKeepsTheOldKeyOnAnError) {
    const std::string registry = Dir.File("vqMobileData.db");
    // Starts as a failure value, so that only a status of 0 reported by the tool passes.
    int status = -1;
    (void)kvtest::RunTool({"sqlite3", "-batch", registry,
                           "create table Data (DatID integer primary key autoincrement, DatKey varchar(10) unique, "
                           "DatHash varchar(32), DatName varchar(250), DatGuid varchar(38), DatLicID varchar(20), "
                           "DatLicName varchar(250), DatLicAccName varchar(250), DatLicBranch varchar(250), "
                           "DatLicRgnName varchar(250), DatAppGuid varchar(38), DatAppVersion varchar(20), "
                           "DatConnection text, DatLastAccess timestamp);"},
                          status);
    ASSERT_EQ(status, 0) << "the registry's file";
    TvqMobileDataSettings settings;
    settings.DBName = registry;
    TvqMobileDataManager::SetSettings(settings);
    // The manager's settings are static and would outlive the test. A destructor puts them back
    // even when an ASSERT leaves the test early.
    struct TReset {
        ~TReset() { TvqMobileDataManager::ResetSettings(); }
    } reset;
    std::vector<std::string> errors;
    prmEngines::Validator()->SetOnValidateMesssage(
        [&](TObject*, TprmValidateKind, const std::string& vText, bool&) { errors.push_back(vText); });
    // The validator's handler writes to the local list above. This guard is declared after the
    // list and so is destroyed before it, which unhooks the handler while the list still exists.
    struct TValidatorReset {
        ~TValidatorReset() { prmEngines::Validator()->SetOnValidateMesssage(nullptr); }
    } validatorReset;
    Exec("create role mobile_reader login password 'Mob-1'");
    // A role belongs to the whole PostgreSQL server and not to the test's database, so it would
    // remain after the database is gone unless it is dropped here.
    struct TDropRole {
        TprmPGConnection& Admin;
        ~TDropRole() { vqetest::Exec(Admin, "drop role if exists mobile_reader"); }
    } dropRole{*Admin};

    auto* form = vqetest::OpenForm<TvqssConnectionParamsForm>(prmClasses::MakeParams());
    // The kind is set before FormShow, as the dialog shows and stores the key of that kind.
    form->FGuid = "BillDevice";
    form->FormShow();
    EXPECT_EQ(form->DataKeyLbl.Caption(), "");
    EXPECT_EQ(form->ServerPassEdit.Text(), "") << "never the session's password";
    EXPECT_EQ(form->ServerDataEdit.Text(), Firm.Name);
    EXPECT_EQ(form->ServerUserEdit.Text(), Firm.Db.User());
    // With no host in the connection settings the dialog must offer this machine's name.
    EXPECT_EQ(form->ServerHostEdit.Text(), Firm.Db.Host().empty() ? osMachine::ComputerName() : Firm.Db.Host());
    // Emptied first, so that finding it empty after the click proves that nothing was copied.
    osDesktop::Desktop().EmptyClipboard();
    form->DataKeyLblMouseDown(mbLeft);
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), "") << "an empty key copies nothing";
    EXPECT_EQ(form->DataKeyLbl.Caption(), "");

    // The password was left blank on purpose, so the click must end in the validator's message;
    // the registration starts only once one is given.
    form->UpdateConnectionDataClick();
    EXPECT_EQ(errors, std::vector<std::string>{prmLangs::_("يجب تحديد كلمة المرور للمخدم")});
    form->ServerPassEdit.SetText("Mob-1");
    {
        SCOPED_TRACE("a superuser's login is refused");
        // The login is still the one filled in from the firm's connection, a superuser. The
        // refusal must be the only message, and no key may have been stored.
        form->Save();
        EXPECT_EQ(Boxer->Messages, std::vector<std::string>{prmLangs::_(vqssConnectionParams::StrongLoginMsg)});
        EXPECT_EQ(dasClasses::dasAgent()->GetvqssDataKey("BillDevice"), "");
    }
    form->ServerUserEdit.SetText("mobile_reader");
    Boxer->Messages.clear();
    form->UpdateConnectionDataClick();
    // Read from the agent, where the key is kept, and then compared with the label. Ten characters
    // is also the width of DatKey in the table above.
    const std::string key = dasClasses::dasAgent()->GetvqssDataKey("BillDevice");
    ASSERT_EQ(key.size(), 10u) << ::testing::PrintToString(Boxer->Messages);
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{prmLangs::_("OK")}) << "a first registration";
    EXPECT_EQ(form->DataKeyLbl.Caption(), key);
    EXPECT_EQ(Session->ReadProfile(0, vqssConnectionParams::UserProfile), "mobile_reader");
    Boxer->Messages.clear();
    // The same connection registered again must give back the same key; the message is therefore a
    // plain OK and not one about a changed key.
    form->Save();
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{prmLangs::_("OK")}) << "the same key again";
    form->DataKeyLblMouseDown(mbLeft);
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), key);
    EXPECT_EQ(form->DataKeyLbl.Caption(), key);

    {
        SCOPED_TRACE("another registration gives another key");
        // Plants a different stored key. The registry still answers with its own, so the dialog
        // must report the old and the new one in that order.
        dasClasses::dasAgent()->SetvqssDataKey("BillDevice", "A1B2C3D4E5");
        Boxer->Messages.clear();
        form->Save();
        EXPECT_EQ(Boxer->Messages, std::vector<std::string>{"KeyChanged A1B2C3D4E5->" + key});
    }
    {
        SCOPED_TRACE("a registry that cannot be reached: its error shown, the key kept");
        // A path through folders that were never made, so the registry file cannot be opened.
        settings.DBName = Dir.File("missing") + "/no/such/folder/vq.db";
        TvqMobileDataManager::SetSettings(settings);
        Boxer->Messages.clear();
        form->Save();
        // The wording is left open, as it comes from the failure itself; what counts is one
        // message that is not empty.
        ASSERT_EQ(Boxer->Messages.size(), 1u);
        EXPECT_FALSE(Boxer->Messages[0].empty());
        // The failed attempt must not clear or replace what the last good registration stored.
        EXPECT_EQ(dasClasses::dasAgent()->GetvqssDataKey("BillDevice"), key);
        EXPECT_EQ(form->DataKeyLbl.Caption(), key);
    }
}

// A login is refused when it, or a role it reaches through memberships, could
// take the server over; the refusal comes before anything is registered.
TEST_F(TsyncplugMobileTest, TheConnectionDialogRefusesLoginsThatReachAStrongRole) {
    // A login, the statement that makes it, and whether the dialog must refuse it. Some are strong
    // by an attribute of their own, some by direct membership in a predefined role, and some only
    // through the helper roles below.
    const struct {
        const char* Role;
        const char* Made;
        bool Strong;
    } cases[] = {
        {"mob_plain", "create role mob_plain login", false},
        {"mob_super", "create role mob_super login superuser", true},
        {"mob_createrole", "create role mob_createrole login createrole", true},
        {"mob_replication", "create role mob_replication login replication", true},
        {"mob_bypassrls", "create role mob_bypassrls login bypassrls", true},
        {"mob_program", "create role mob_program login in role pg_execute_server_program", true},
        {"mob_reader", "create role mob_reader login in role pg_read_server_files", true},
        {"mob_writer", "create role mob_writer login in role pg_write_server_files", true},
        {"mob_owner_member", "create role mob_owner_member login in role mob_holds_super", true},
        {"mob_deep_member", "create role mob_deep_member login in role mob_holds_program", true},
        {"mob_plain_member", "create role mob_plain_member login in role mob_holds_nothing", false},
    };
    // Helpers put distance between a login and its power: mob_deep_member reaches
    // pg_execute_server_program through mob_holds_program and then mob_holds_program_1. Superuser
    // is an attribute that membership does not pass on by itself, yet a member can take it up with
    // SET ROLE, so mob_owner_member counts as strong.
    const char* const helpers[] = {
        "create role mob_holds_super superuser",
        "create role mob_holds_program_1 in role pg_execute_server_program",
        "create role mob_holds_program in role mob_holds_program_1",
        "create role mob_holds_nothing",
    };
    // Called before the roles are made as well as at the end, since CREATE ROLE fails on a name
    // that an interrupted run left on the server.
    const auto dropAll = [&] {
        for (const auto& c : cases)
            vqetest::Exec(*Admin, std::string("drop role if exists ") + c.Role);
        for (const char* role : {"mob_holds_super", "mob_holds_program", "mob_holds_program_1", "mob_holds_nothing"})
            vqetest::Exec(*Admin, std::string("drop role if exists ") + role);
    };
    dropAll();
    // Drops the roles however the test ends. The function refers to the table of cases above,
    // which was declared earlier and so still exists when this destructor runs.
    struct TDropRoles {
        std::function<void()> Drop;
        ~TDropRoles() { Drop(); }
    } dropRoles{dropAll};
    // Helpers come before the logins, and mob_holds_program_1 before mob_holds_program, because
    // "in role" needs the named role to exist already.
    for (const char* sql : helpers)
        Exec(sql);
    for (const auto& c : cases)
        Exec(c.Made);

    // The logins let through meet a registry that cannot be reached: its error, no key.
    TvqMobileDataSettings settings;
    settings.DBName = Dir.File("missing") + "/no/such/folder/vq.db";
    TvqMobileDataManager::SetSettings(settings);
    struct TReset {
        ~TReset() { TvqMobileDataManager::ResetSettings(); }
    } reset;

    auto* form = vqetest::OpenForm<TvqssConnectionParamsForm>(prmClasses::MakeParams());
    form->FGuid = "BillDevice";
    form->FormShow();
    form->ServerPassEdit.SetText("Mob-1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Role);
        Boxer->Messages.clear();
        form->ServerUserEdit.SetText(c.Role);
        form->Save();
        // The whole list is compared, so a refusal followed by some other message does not count
        // as one. Logins let through end with the registry's error, which is a different text.
        const bool refused =
            Boxer->Messages == std::vector<std::string>{prmLangs::_(vqssConnectionParams::StrongLoginMsg)};
        EXPECT_EQ(refused, c.Strong) << ::testing::PrintToString(Boxer->Messages);
        // Holds for both outcomes: one message, the refusal or the registry's error, and in
        // neither case a stored key.
        EXPECT_EQ(Boxer->Messages.size(), 1u);
        EXPECT_EQ(dasClasses::dasAgent()->GetvqssDataKey("BillDevice"), "");
    }
}
