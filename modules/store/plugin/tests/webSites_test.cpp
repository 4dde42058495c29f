// The web sites' screens on the production firm (the store project): the
// site editor's pages written on OK and read back, a refused write keeping
// the dialog, the documents grid and its menu, the payment entries and the
// five methods' settings forms inside the payment dialog; the pictures,
// posters and barcode offers; the shippers, zones, states and rates; the
// card, the editor, the zone editor and the payment dialog pictured in
// Arabic and English.
#include "modules/store/plugin/EditWebSite.h"
#include "modules/store/plugin/EditWsitPosters.h"
#include "modules/store/plugin/WebPaymentForms.h"
#include "modules/store/plugin/WsitShippers.h"
#include "modules/store/plugin/webSitesCard.h"
#include "modules/store/EditWebPayment.h"
#include "modules/store/stfClasses.h"
#include "modules/store/stfWebPays.h"
#include "modules/store/tests/stfProdFirm.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmJson.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The three data tests and the picture test share this fixture. It seeds the rows that the tests
// then name by number, and it supplies helpers for pressing OK, for building and reading the JSON
// settings text, and for making picture files. Messages, from the base, records what the screens
// show and holds the reply given to their questions.
class TwebSitesTest : public stftest::TstfProdFirmTest {
protected:
    // The base prepares first, then these rows go in by plain SQL. No site id is given, so the
    // database numbers the two sites 1 and 2, in the order of the values. The tests use those
    // numbers directly, as in Load(1) and CurrentID() == 2, so a site added ahead of these would
    // shift them.
    void BeforeLogIn() override {
        stftest::TstfProdFirmTest::BeforeLogIn();
        // By the database's keys, which a new firm starts at 1.
        Run("insert into \"WebSites\" (\"WsitName\", \"WsitCode\") values ('متجر الرياض', 'RUH'), ('متجر جدة', "
            "'JED')");
        // The two kinds differ in MunGuid: 61 is CreditPayments and 62 is stcPayments. The second
        // exists to prove that the documents menu leaves it out.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (61, 'سند صرف المتجر', 'CreditPayments', false, 0, '', ''), "
            "(62, 'دفعة مخزن', 'stcPayments', false, 0, '', '')");
        // Country ids are given explicitly. 966 serves as the default country of a site, which
        // leaves 965 and 971 for the zone editor to offer.
        Run("insert into \"WebCountries\" (\"WbcnID\", \"WbcnName\", \"WbcnCode\") values (966, 'السعودية', 'SA'), "
            "(971, 'الامارات', 'AE'), (965, 'الكويت', 'KW')");
        // The payment dialog tests expect a settings form to be found by the method's Guid, so the
        // forms are registered before any dialog opens.
        WebPaymentForms::RegisterForms();
    }
    // Undoes what a test may leave behind, including after a failed ASSERT that returned before
    // its FreeForm calls.
    void TearDown() override {
        // The chooser set by the pictures test captures that test's locals by reference. They are
        // gone by now, so it must not stay installed.
        tkOpenDialog::SetOpenChooser(nullptr);
        // Takes the first form until none is left. The index stays 0 because the list shrinks with
        // each free.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // Cleared after the forms are freed and before the base tears down, so that no validation
        // state passes to the next test.
        prmEngines::Validator()->Clear();
        stftest::TstfProdFirmTest::TearDown();
    }
    // Presses OK by calling ValidateClose(mrOk) and returns the messages shown by that one call;
    // an empty list means nothing was refused. The validator is cleared before and after, so a
    // refusal cannot carry over into the next attempt. Whether the form would close goes to
    // LastCloses. For the site editor this call also writes to the database.
    template <class TForm> std::vector<std::string> Refusals(TForm& vForm) {
        Messages->Shown.clear();
        prmEngines::Validator()->Clear();
        const bool closes = vForm.ValidateClose(mrOk);
        prmEngines::Validator()->Clear();
        LastCloses = closes;
        return Messages->Shown;
    }
    // Builds settings text in the form the screens store, going through the same JSON class
    // instead of a handwritten string. The pairs are item name and text, for example {"DistKind",
    // "7"}.
    static std::string Data(std::initializer_list<std::pair<const char*, std::string>> vItems) {
        const std::unique_ptr<TJsonDataItems> items = rtl::New<TJsonDataItems>();
        for (const auto& [name, text] : vItems)
            items->RegisterItem(name, text, 0);
        return items->JSONString();
    }
    // Reads one item back out of settings text. An absent item gives "(none)", so a failed
    // comparison tells it apart from an item stored empty.
    static std::string Item(const std::string& vData, const char* vName) {
        const std::unique_ptr<TJsonDataItems> items = rtl::New<TJsonDataItems>();
        items->SetJSONString(vData);
        const TJsonDataItem* item = items->Find(vName);
        return item == nullptr ? std::string("(none)") : item->Text();
    }
    // A small PNG of one colour.
    static std::string Png(const kvtest::TempDir& vDir, const char* vName, Qt::GlobalColor vColour) {
        // QImage picks the format from the file name's suffix, so vName must end in .png. A failed
        // save is reported but the path is still returned, because EXPECT does not stop the test.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(vColour);
        const std::string file = vDir.File(vName);
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
        return file;
    }
    // The close result of the latest Refusals call. It is overwritten each time, so check it
    // before the next call.
    bool LastCloses = false;
};

} // namespace

// One long run over a single new site: created, reopened, refused, saved again, cancelled and
// listed. The steps build on each other. The site's id, the document kind picked for row 0 and the
// count of three sites all come from earlier steps.
TEST_F(TwebSitesTest, TheSiteEditorWritesItsPagesOnOkAndKeepsItsEditsWhenTheWriteIsRefused) {
    // A new site: empty payment list and documents grid; a name required.
    auto* editor = TprmForm::CreateAs<TEditWebSiteForm>();
    editor->UpdateParams(prmClasses::MakeParams());
    // Id 0 opens the editor for a new site; the real id is only available from ID() after OK has
    // written it.
    editor->Load(0);
    EXPECT_EQ(editor->WebPaysList.Items()->Count(), 0);
    EXPECT_EQ(editor->PayMunGrid.RowCount(), 0);
    // Only the name is demanded, so a blank editor gives exactly one message and stays open.
    EXPECT_EQ(Refusals(*editor), std::vector<std::string>{prmLangs::_("يجب ادخال اسم")});
    EXPECT_FALSE(LastCloses);
    editor->NameEdit.SetText("متجر الدمام");
    editor->CodeEdit.SetText("DMM");
    editor->WarehouseEdit.SetData(101);
    editor->FooterTextEdit.SetText("جميع الحقوق محفوظة © 2027");
    editor->GoogleAPIEdit.SetText("AIza-secret-key");
    editor->MbrDiscountDaysEdit.SetText("7");
    editor->DefCountryEdit.SetData(966);
    editor->FreeShippingChk.SetChecked(true);
    editor->FreeShippingLimitEdit.SetText("250.50");
    editor->DefEquEdit.SetText("3.75");
    editor->SiteColorBox.SetSelectedColor(255);
    (void)editor->WebPaysList.Items()->Add(
        "تحويل بنكي", Data({{"Guid", stfClasses::GuidBankTransferPayment}, {"AccName", "SA0380000000608010167519"}}));
    // Remembers where the log ends, so that the search for the key covers only what the save
    // itself writes.
    const size_t logged = vqetest::LogSize();
    EXPECT_EQ(Refusals(*editor), std::vector<std::string>{});
    EXPECT_TRUE(LastCloses) << "written by OK itself";
    EXPECT_EQ(vqetest::LogFrom(logged).find("AIza-secret-key"), std::string::npos) << "the key is never logged";
    EXPECT_EQ(prmSQL::SQLRecent().GetAsString().find("AIza-secret-key"), std::string::npos)
        << "nor kept among the recent statements";
    // The database assigns the id. The two seeded sites hold 1 and 2, so a new one must be above
    // 2. This is an ASSERT because every later step needs the id.
    const Integer id = editor->ID();
    ASSERT_GT(id, 2);
    // Name and code are columns, while the other three values sit in the WsitData JSON. concat_ws
    // skips nulls, so an item that was not written shortens the text and fails the comparison.
    EXPECT_EQ(Read("select concat_ws('|', \"WsitName\", \"WsitCode\", \"WsitData\"::jsonb ->> 'FooterText', "
                   "\"WsitData\"::jsonb ->> 'DefEqu', \"WsitData\"::jsonb ->> 'FreeShipping') from \"WebSites\" "
                   "where \"WsitID\" = " + std::to_string(id)),
              "متجر الدمام|DMM|جميع الحقوق محفوظة © 2027|3.75|true");
    // Freed before the site is opened again, so the values checked next come from the database and
    // not from this editor.
    Application()->FreeForm(editor);

    // Opened again: every page's value, six document rows; one registered
    // later shows kind 0.
    stfClasses::WebPayManager().Register(TstfWebPay{"{00000000-0000-0000-0000-0000000000AA}", "LaterWepPayment"});
    // A guard object: its destructor runs when the test body ends, also when an ASSERT returns
    // early. Without it the extra method would stay in the process-wide manager, and a later test
    // that expects six methods in the chooser would find seven.
    struct TRegistered {
        ~TRegistered() {
            // The process's manager keeps the first six only.
            TstfWebPayManager& manager = stfClasses::WebPayManager();
            TstfWebPayManager kept;
            // With seven registered, indexes 0 to 5 are kept in order and 6 is dropped. The min
            // covers a manager that holds fewer than six.
            for (Integer i = 0; i < std::min<Integer>(manager.Count(), 6); ++i)
                kept.Register(manager.Items(i));
            manager = kept;
        }
    } registered;
    auto* again = TprmForm::CreateAs<TEditWebSiteForm>();
    again->UpdateParams(prmClasses::MakeParams());
    again->Load(id);
    EXPECT_EQ(again->NameEdit.Text(), "متجر الدمام");
    EXPECT_EQ(again->WarehouseEdit.Data(), 101);
    EXPECT_EQ(again->MbrDiscountDaysEdit.Text(), "7");
    EXPECT_EQ(again->DefCountryEdit.Data(), 966);
    EXPECT_TRUE(again->FreeShippingChk.Checked());
    // The limit is compared as text, so "250.50" must come back with its final zero.
    EXPECT_EQ(again->FreeShippingLimitEdit.Text(), "250.50");
    EXPECT_EQ(again->SiteColorBox.SelectedColor(), 255);
    EXPECT_EQ(again->NewsColorEdit.SelectedColor(), 536870912) << "the default colour entry";
    EXPECT_EQ(again->GoogleAPIEdit.Text(), "AIza-secret-key");
    ASSERT_EQ(again->WebPaysList.Items()->Count(), 1);
    EXPECT_EQ(again->WebPaysList.Items()->Items(0)->Text(), "تحويل بنكي");
    EXPECT_EQ(Item(again->WebPaysList.Items()->Items(0)->Name(), "AccName"), "SA0380000000608010167519");
    // Six methods plus the one registered above give seven rows, with the newcomer last at index
    // 6. An ASSERT, since that row is read next.
    ASSERT_EQ(again->PayMunGrid.RowCount(), 7);
    // The added method shows its Guid in the name column, and PayMunOf gives 0 because no document
    // kind was ever chosen for it.
    EXPECT_EQ(again->PayNameCol->ReadRowValue<std::string>(6), "{00000000-0000-0000-0000-0000000000AA}");
    EXPECT_EQ(again->PayMunOf(6), 0);

    // The documents menu: "-", none, then only kinds of exactly the credit
    // payment class (61, not the stock's 62).
    TPopupMenu& menu = again->PayMunGridBuildMenu();
    std::vector<std::string> captions;
    std::vector<Int64> tags;
    // Captions and tags are gathered side by side. The tag carries the document kind's id, which
    // PayMunClick takes below; the separator and the "none" entry both have 0.
    for (Integer i = 0; i < menu.Items().Count(); ++i) {
        captions.push_back(menu.Items().Items(i)->Caption());
        tags.push_back(menu.Items().Items(i)->Tag());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"-", prmLangs::_("msgNone"), "سند صرف المتجر"}));
    EXPECT_EQ(tags, (std::vector<Int64>{0, 0, 61}));
    // PayMunClick takes only a kind, not a row, and applies it to the current row, so the row is
    // set first. The choice stays unsaved until the later OK and is checked again in the third
    // editor.
    again->PayMunGrid.SetCurRow(0);
    again->PayMunClick(61);
    EXPECT_EQ(again->PayMunCol->ReadRowValue<std::string>(0), "سند صرف المتجر");

    // Without the right, the keys show masked and cannot change.
    again->SetSecretsAllowed(false);
    EXPECT_EQ(again->GoogleAPIEdit.PasswordChar(), '*');
    EXPECT_TRUE(again->GoogleAPIEdit.ReadOnly());

    // A write the database refuses keeps the dialog and its edits.
    Run("create function stf_refuse() returns trigger language plpgsql as $$ begin raise exception 'الموقع "
        "مقفل'; end $$");
    // The condition limits the trigger to updates that set this one name. The same dialog can
    // therefore be refused now and saved a moment later under its old name.
    Run("create trigger stf_refuse before update on \"WebSites\" for each row when (new.\"WsitName\" = 'مقفل') "
        "execute function stf_refuse()");
    again->NameEdit.SetText("مقفل");
    // OK attempts the update, the trigger raises, and the form must turn that into one message and
    // stay open. The database's text is searched for inside the message, as other text may
    // surround it.
    const std::vector<std::string> refused = Refusals(*again);
    EXPECT_FALSE(LastCloses);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("الموقع مقفل"), std::string::npos) << refused[0];
    EXPECT_EQ(again->NameEdit.Text(), "مقفل");
    // The row still has the old name while the edit box has the new one: the refusal changed
    // neither side.
    EXPECT_EQ(Read("select \"WsitName\" from \"WebSites\" where \"WsitID\" = " + std::to_string(id)), "متجر الدمام");
    again->NameEdit.SetText("متجر الدمام");
    // Saving again from the same dialog shows that a refused write leaves it usable. This save
    // also stores the document kind picked before the refusal.
    EXPECT_EQ(Refusals(*again), std::vector<std::string>{});
    EXPECT_EQ(Read("select \"WsitData\"::jsonb ->> 'PayMunsData' <> '' from \"WebSites\" where \"WsitID\" = " +
                   std::to_string(id)),
              "t");
    Application()->FreeForm(again);
    // A fresh editor proves that the kind for row 0 went through the database: 61 comes back as
    // the id and as its caption.
    auto* third = TprmForm::CreateAs<TEditWebSiteForm>();
    third->UpdateParams(prmClasses::MakeParams());
    third->Load(id);
    EXPECT_EQ(third->PayMunOf(0), 61);
    EXPECT_EQ(third->PayMunCol->ReadRowValue<std::string>(0), "سند صرف المتجر");
    Application()->FreeForm(third);

    // Cancel writes nothing.
    auto* cancelled = TprmForm::CreateAs<TEditWebSiteForm>();
    cancelled->UpdateParams(prmClasses::MakeParams());
    cancelled->Load(1);
    cancelled->NameEdit.SetText("لا يحفظ");
    // Called directly because Refusals always passes mrOk. Cancel must allow the close even though
    // the name was edited.
    EXPECT_TRUE(cancelled->ValidateClose(mrCancel));
    EXPECT_EQ(Read("select \"WsitName\" from \"WebSites\" where \"WsitID\" = 1"), "متجر الرياض");
    Application()->FreeForm(cancelled);

    // The card lists the sites; links for the current one; its label untranslated.
    auto* card = TprmForm::CreateAs<TwebSitesCardForm>();
    card->UpdateParams(prmClasses::MakeParams());
    card->Reload();
    // Two seeded sites and the one created above. Row 1 is the site with id 2, as CurrentID
    // confirms, and DeleteClick later acts on that row.
    EXPECT_EQ(card->SitesGrid.RowCount(), 3);
    card->SitesGrid.SetCurRow(1);
    card->BuildLinks();
    EXPECT_EQ(card->CurrentID(), 2);
    std::vector<std::string> links;
    // Links() holds controls of more than one possible type, so the cast keeps only the tool
    // links, whose captions are then searched.
    for (TControl* control : card->Links())
        if (auto* label = dynamic_cast<TToolLink*>(control)) links.push_back(label->Caption());
    EXPECT_NE(std::find(links.begin(), links.end(), "مناطق الشحن"), links.end()) << ::testing::PrintToString(links);
    // Answer is the reply given to the confirmation question. 7 declines, so all three sites
    // remain; 6 below accepts, and only site 1 and the new site are left.
    Messages->Answer = 7; // no
    card->DeleteClick();
    EXPECT_EQ(Read("select count(*) from \"WebSites\""), "3");
    Messages->Answer = 6;
    card->DeleteClick();
    EXPECT_EQ(Read("select string_agg(\"WsitID\"::text, ',' order by \"WsitID\") from \"WebSites\""),
              "1," + std::to_string(id));
    Application()->FreeForm(card);
}

// Covers payment entries from the choice of a method to the stored settings text. No site is
// needed: the dialogs take a Guid, a name and the settings text, and give name and text back
// through SaveData.
TEST_F(TwebSitesTest, PaymentEntriesAreNamedAndTheMethodsSettingsFormsKeepTheirKeys) {
    // The chooser: a name that the list keeps, and a method.
    auto* chooser = TprmForm::CreateAs<TSelectWebPayForm>();
    chooser->UpdateParams(prmClasses::MakeParams());
    EXPECT_EQ(chooser->PaysList.Items()->Count(), 6);
    // Both complaints arrive as one message joined by "\r", so the list has a single element and
    // not two.
    EXPECT_EQ(Refusals(*chooser),
              std::vector<std::string>{prmLangs::_("msgInvalidName") + "\r" + prmLangs::_("msgInvalidWebPay")});
    chooser->NameEdit.SetText("_x");
    // Index 5 is the last of the six methods. With a method chosen, only the complaint about "_x"
    // is left, which shows that the two checks are independent.
    chooser->PaysList.SetItemIndex(5);
    EXPECT_EQ(Refusals(*chooser), std::vector<std::string>{prmLangs::_("msgInvalidName")});
    chooser->NameEdit.SetText("تقسيط");
    EXPECT_EQ(Refusals(*chooser), std::vector<std::string>{});
    Application()->FreeForm(chooser);

    // One method and the class name of the settings form expected for it. An empty Form means that
    // the dialog should host none.
    struct TCase {
        const char* Guid;
        const char* Form;
    };
    for (const TCase& c : {TCase{stfClasses::GuidKuveytTurkWepPayment, "TKuveytTurkWebPaymentForm"},
                           TCase{stfClasses::GuidBankTransferPayment, "TBankTransferWebPaymentForm"},
                           TCase{stfClasses::GuidMyFatoorahWepPayment, "TMyFatoorahWebPaymentForm"},
                           TCase{stfClasses::GuidPaypalWepPayment, "TPaypalWebPaymentForm"},
                           TCase{stfClasses::GuidInstallmentWepPayment, "TInstallmentWebPaymentForm"},
                           TCase{stfClasses::GuidOnDoorWepPayment, ""}}) {
        SCOPED_TRACE(c.Form);
        auto* dialog = TprmForm::CreateAs<TEditWebPaymentForm>();
        dialog->UpdateParams(prmClasses::MakeParams());
        dialog->LoadData(c.Guid, "طريقة", "");
        // A null form is turned into an empty string, so the method without settings is compared
        // in the same way as the others.
        EXPECT_EQ(dialog->PayForm() == nullptr ? std::string() : dialog->PayForm()->ClassName(), c.Form);
        if (dialog->PayForm() != nullptr) {
            EXPECT_EQ(dialog->PayForm()->Guid(), c.Guid);
        }
        Application()->FreeForm(dialog);
    }

    // The entry's name: "" and "_x" refused in the payment dialog.
    auto* dialog = TprmForm::CreateAs<TEditWebPaymentForm>();
    dialog->UpdateParams(prmClasses::MakeParams());
    dialog->LoadData(stfClasses::GuidInstallmentWepPayment, "_x", "");
    // The hosted form is known only by its base type, so it is cast and asserted before its own
    // controls are used.
    auto* installment = dynamic_cast<TInstallmentWebPaymentForm*>(dialog->PayForm());
    ASSERT_NE(installment, nullptr);
    EXPECT_EQ(installment->DistKindBox.ItemIndex(), 0) << "the day, for a new entry";
    EXPECT_EQ(Refusals(*dialog), std::vector<std::string>{prmLangs::_("msgInvalidName")});
    dialog->NameEdit.SetText("");
    EXPECT_EQ(Refusals(*dialog), std::vector<std::string>{prmLangs::_("msgInvalidName")});
    dialog->NameEdit.SetText("تقسيط");
    EXPECT_EQ(Refusals(*dialog), std::vector<std::string>{});
    // These edits come after the OK check and still reach the result, because SaveData reads the
    // controls when it is called.
    installment->DistCountEdit.SetText("4");
    installment->DistIntervalEdit.SetText("2");
    installment->DistKindBox.SetItemIndex(1);
    std::string name;
    std::string data;
    // Fills both arguments by reference. The text includes the method's Guid beside the settings,
    // so an entry says by itself which method it belongs to.
    dialog->SaveData(name, data);
    EXPECT_EQ(name, "تقسيط");
    EXPECT_EQ(Item(data, "Guid"), stfClasses::GuidInstallmentWepPayment);
    EXPECT_EQ(Item(data, "DistKind"), "1");
    EXPECT_EQ(Item(data, "DistCount"), "4");
    Application()->FreeForm(dialog);

    // Read again: the week; a stored 7 opens as the day and saves 0.
    for (const auto& [stored, shown, saved] : {std::tuple{data, 1, "1"},
                                               std::tuple{Data({{"Guid", stfClasses::GuidInstallmentWepPayment},
                                                                    {"DistKind", "7"}}),
                                                          0, "0"}}) {
        SCOPED_TRACE(stored);
        auto* reopened = TprmForm::CreateAs<TEditWebPaymentForm>();
        reopened->UpdateParams(prmClasses::MakeParams());
        reopened->LoadData(stfClasses::GuidInstallmentWepPayment, "تقسيط", stored);
        auto* form = dynamic_cast<TInstallmentWebPaymentForm*>(reopened->PayForm());
        ASSERT_NE(form, nullptr);
        // What the box shows is what gets saved. The entry from above has DistKind 1, opens at
        // index 1 and saves "1". A stored 7 opens at index 0 and saves "0", so the unknown value
        // does not survive a save.
        EXPECT_EQ(form->DistKindBox.ItemIndex(), shown);
        std::string again;
        std::string again_name;
        reopened->SaveData(again_name, again);
        EXPECT_EQ(Item(again, "DistKind"), saved);
        Application()->FreeForm(reopened);
    }

    // The bank account number under "AccName"; the secrets masked, locked without the right.
    auto* bank = TprmForm::CreateAs<TEditWebPaymentForm>();
    bank->UpdateParams(prmClasses::MakeParams());
    bank->LoadData(stfClasses::GuidBankTransferPayment, "تحويل",
                   Data({{"Guid", stfClasses::GuidBankTransferPayment}, {"AccName", "1234"}}));
    auto* transfer = dynamic_cast<TBankTransferWebPaymentForm*>(bank->PayForm());
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->AccNumberEdit.Text(), "1234");
    transfer->AccNumberEdit.SetText("5678");
    // Reuses name and data from the instalment entry; SaveData replaces them, so "5678" can only
    // come from this dialog.
    bank->SaveData(name, data);
    EXPECT_EQ(Item(data, "AccName"), "5678");
    Application()->FreeForm(bank);
    // Created without a payment dialog and owned by the unique_ptrs, so these three are not handed
    // to FreeForm.
    auto kuveyt = std::make_unique<TKuveytTurkWebPaymentForm>();
    auto fatoorah = std::make_unique<TMyFatoorahWebPaymentForm>();
    auto paypal = std::make_unique<TPaypalWebPaymentForm>();
    for (TprmEdit* secret : {&kuveyt->PasswordEdit, &fatoorah->TokenEdit, &paypal->ClientSecretEdit})
        EXPECT_EQ(secret->PasswordChar(), '*');
    EXPECT_EQ(kuveyt->UserNameEdit.PasswordChar(), '\0');
    // Withdrawing the right locks the secret field only. The user name is no secret: it is shown
    // plainly and stays editable.
    kuveyt->SetSecretsAllowed(false);
    EXPECT_TRUE(kuveyt->PasswordEdit.ReadOnly());
    EXPECT_FALSE(kuveyt->UserNameEdit.ReadOnly());
}

TEST_F(TwebSitesTest, PicturesPostersAndBarcodeOffersOfOneSite) {
    const kvtest::TempDir dir;
    const std::string red = Png(dir, "red.png", Qt::red);
    const std::string blue = Png(dir, "blue.png", Qt::blue);
    // Set before each button click and read by the chooser through its reference capture. Empty
    // makes the chooser return false, as if the dialog had been cancelled.
    std::string chosen;
    tkOpenDialog::SetOpenChooser([&](const TOpenDialog& vDialog, std::string& vFileName) {
        EXPECT_EQ(vDialog.Filter(), "All|*.png;*.jpg");
        vFileName = chosen;
        return !chosen.empty();
    });

    // The icon chosen twice: one kind-1 row; clearing the logo changes nothing.
    auto* images = TprmForm::CreateAs<TEditWsitImagesForm>();
    images->UpdateParams(prmClasses::MakeParams());
    images->Load(1);
    // The first list entry is selected on loading and stands for kind 1, the kind that the queries
    // below look for.
    EXPECT_EQ(images->SelectedKind(), 1);
    EXPECT_TRUE(images->Image.Empty());
    // Red first, then blue. The second choice must replace the first, so the count stays 1 and the
    // stored length is that of the blue file's text.
    for (const std::string& file : {red, blue}) {
        chosen = file;
        images->EditBtnClick();
    }
    EXPECT_EQ(Read("select count(*) || '|' || min(length(\"WsmgData\")) from \"WsitImages\" where \"WsmgSite\" = 1 "
                   "and \"WsmgKind\" = 1"),
              "1|" + std::to_string(prmUtils::prmImageBase64Text(blue).size()));
    EXPECT_EQ(Read("select \"WsmgData\" from \"WsitImages\" where \"WsmgKind\" = 1"),
              prmUtils::prmImageBase64Text(blue))
        << "the file's bytes unchanged";
    // The second entry has no picture yet. Clearing it must not touch the icon, hence still one
    // row in the table and a picture when index 0 is selected again.
    images->ImagesListBox.SetItemIndex(1);
    EXPECT_TRUE(images->Image.Empty());
    images->ClearBtnClick();
    EXPECT_EQ(Read("select count(*) from \"WsitImages\""), "1");
    images->ImagesListBox.SetItemIndex(0);
    EXPECT_FALSE(images->Image.Empty());
    Application()->FreeForm(images);

    // Posters: a name required; none without a picture stores empty data;
    // listed by name.
    for (const auto& [name, file] : {std::pair{"عرض الصيف", std::string()}, std::pair{"تخفيضات رمضان", red}}) {
        auto* poster = TprmForm::CreateAs<TWsitEditPosterForm>();
        poster->UpdateParams(prmClasses::MakeParams());
        // An empty id opens a new poster for site 1. The name is checked while still blank, then
        // filled in.
        poster->LoadData(1, "");
        EXPECT_EQ(Refusals(*poster), std::vector<std::string>{prmLangs::_("يجب ادخال اسم")});
        poster->NameEdit.SetText(name);
        poster->LinkEdit.SetText("https://shop.example/offers?id=7");
        chosen = file;
        // The poster without a file never opens the chooser, so it is saved with no picture at
        // all.
        if (!file.empty()) poster->ImageBtnClick();
        EXPECT_EQ(Refusals(*poster), std::vector<std::string>{});
        // The write is requested separately after OK's check, unlike the site editor, where OK
        // itself writes. The list below then counts two posters.
        poster->SaveData();
        Application()->FreeForm(poster);
    }
    EXPECT_EQ(Read("select \"WsmgData\" = '' from \"WsitImages\" where \"WsmgName\" = 'عرض الصيف'"), "t");
    auto* posters = TprmForm::CreateAs<TEditWsitPostersForm>();
    posters->UpdateParams(prmClasses::MakeParams());
    posters->Load(1);
    ASSERT_EQ(posters->ImagesListBox.Items()->Count(), 2);
    // The poster entered second is listed first, so the order follows the name and not the order
    // of entry. It is also the one with the red picture, which is why the image is not empty here
    // and is empty at index 1.
    EXPECT_EQ(posters->ImagesListBox.Items()->Items(0)->Text(), "تخفيضات رمضان{$t-}");
    EXPECT_FALSE(posters->Image.Empty());
    posters->ImagesListBox.SetItemIndex(1);
    EXPECT_TRUE(posters->Image.Empty());
    Messages->Answer = 6;
    // Deletes the selected poster, index 1, after the question is answered with yes.
    posters->DeleteBtnClick();
    EXPECT_EQ(posters->ImagesListBox.Items()->Count(), 1);
    Application()->FreeForm(posters);
    auto* empty = TprmForm::CreateAs<TEditWsitPostersForm>();
    empty->UpdateParams(prmClasses::MakeParams());
    // Site 2 never got a poster. An empty list here shows that posters are read for one site only.
    empty->Load(2);
    EXPECT_EQ(empty->ImagesListBox.Items()->Count(), 0);
    EXPECT_TRUE(empty->Image.Empty());
    Application()->FreeForm(empty);
    // Site 0 and an empty second argument each make the call return false.
    EXPECT_FALSE(EditWsitPosters::DoEditWsitPosters(0));
    EXPECT_FALSE(EditWsitPosters::DoEditWsitPoster(1, ""));

    // The offers: Close asks only after a change.
    Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrPrice\") "
        "values (3, 0, 'SUG-1', 50, 10) on conflict do nothing");
    auto* offers = TprmForm::CreateAs<TWsitMbrDiscountsForm>();
    offers->UpdateParams(prmClasses::MakeParams());
    // The site is set before the data is loaded; the grid's hint then carries that site's name.
    offers->SetWebSite(1);
    offers->LoadData();
    EXPECT_EQ(offers->WmbrdGrid.Hint(), "متجر الرياض");
    Messages->Shown.clear();
    EXPECT_TRUE(offers->ValidateClose(mrCancel));
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{});
    // Marks the grid as changed without a real edit. No keeps the form open and yes lets it close.
    // Shown was empty up to here, so the question must be the only message in it.
    offers->WmbrdGrid.SetModified(true);
    Messages->Answer = 7;
    EXPECT_FALSE(offers->ValidateClose(mrCancel));
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{prmLangs::_("msgIgnoreChanges")});
    Messages->Answer = 6;
    EXPECT_TRUE(offers->ValidateClose(mrCancel));
    Application()->FreeForm(offers);
}

// Builds up one site's shipping step by step: shippers, a zone that uses them, the states picker,
// then rates for each zone and shipper. The generated ids of the shippers and the zone are read
// back and used by the later steps.
TEST_F(TwebSitesTest, ShippersZonesStatesAndRatesOfOneSite) {
    // Gives site 1 a default country by writing its settings directly. The zone editor must pick
    // it up as 966 and derive the code "SA" from it.
    Run("update \"WebSites\" set \"WsitData\" = '{\"DefCountry\":966}' where \"WsitID\" = 1");
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") values (90, 'خدمة الشحن', 4)");
    // A shipper: name and service item required; no logo stores empty text.
    std::vector<std::string> shippers;
    for (const char* name : {"أرامكس", "سمسا"}) {
        auto* shipper = TprmForm::CreateAs<TWsitEditShipperForm>();
        shipper->UpdateParams(prmClasses::MakeParams());
        shipper->LoadData(1, "");
        shipper->NameEdit.SetText(name);
        // The name is already filled in, so the only complaint left is about the item.
        EXPECT_EQ(Refusals(*shipper), std::vector<std::string>{prmLangs::_("يجب ادخال الماده")});
        shipper->ElementsEdit.SetData(90);
        EXPECT_EQ(Refusals(*shipper), std::vector<std::string>{});
        shipper->SaveData();
        Application()->FreeForm(shipper);
        // Ids are collected in the order of creation, so shippers[0] and shippers[1] follow the
        // order of the names in the loop.
        shippers.push_back(Read("select \"WshprUUID\" from \"WsitShippers\" where \"WshprName\" = '" +
                                std::string(name) + "'"));
    }
    // No order is given to string_agg, which does not matter here because both rows produce the
    // same text, "1|t|90".
    EXPECT_EQ(Read("select string_agg(concat_ws('|', \"WshprSite\", \"WshprLogo\" = '', \"WshprElement\"), ',') from "
                   "\"WsitShippers\""),
              "1|t|90,1|t|90");
    auto* list = TprmForm::CreateAs<TWsitShippersForm>();
    list->UpdateParams(prmClasses::MakeParams());
    list->SetWebSite(1);
    list->Reload();
    EXPECT_EQ(list->ListGrid.RowCount(), 2);
    Application()->FreeForm(list);

    // A zone: the default country never offered; "{AB, C}" kept and shown.
    auto* zone = TprmForm::CreateAs<TWsitEditZoneForm>();
    zone->UpdateParams(prmClasses::MakeParams());
    zone->LoadData(1, "");
    EXPECT_EQ(zone->DefCountryEdit.Data(), 966);
    EXPECT_EQ(zone->CntCode(), "SA");
    // Each row's tag is its country id. Of the three seeded countries 966 is left out as the
    // default, and the other two come in ascending order.
    std::vector<Int64> offered;
    for (Integer row = 0; row < zone->CountriesGrid->RowCount(); ++row)
        offered.push_back(zone->CountriesGrid->Columns()->GetRowsTag(row));
    EXPECT_EQ(offered, (std::vector<Int64>{965, 971}));
    EXPECT_EQ(Refusals(*zone), std::vector<std::string>{prmLangs::_("يجب ادخال اسم")});
    zone->NameEdit.SetText("الخليج");
    // Countries and shippers are passed as PostgreSQL array text in braces. States are passed as
    // plain text with a space after the comma, and that spacing must survive.
    zone->CountriesGrid->SetAsTagArray("{971}");
    zone->WsitShippersGrid->SetAsUUIDArray("{" + shippers[0] + "," + shippers[1] + "}");
    zone->SetStates("{AB, C}");
    zone->SaveData();
    Application()->FreeForm(zone);
    // A PostgreSQL array would print as {AB,C}. Getting "{AB, C}" back, space included, shows that
    // the states are kept as the text that was given.
    EXPECT_EQ(Read("select concat_ws('|', \"WzonName\", \"WzonCountries\", cardinality(\"WzonShippers\"), "
                   "\"WzonStates\") from \"WsitZones\""),
              "الخليج|{971}|2|{AB, C}");
    const std::string zoneID = Read("select \"WzonUUID\" from \"WsitZones\"");
    auto* reopened = TprmForm::CreateAs<TWsitEditZoneForm>();
    reopened->UpdateParams(prmClasses::MakeParams());
    reopened->LoadData(1, zoneID);
    EXPECT_EQ(reopened->NameEdit.Text(), "الخليج");
    EXPECT_EQ(reopened->CountriesGrid->AsTagArray(), "{971}");
    EXPECT_EQ(WsitShippers::ParseStates(reopened->States()), (std::vector<std::string>{"AB", "C"}));
    // Compares length only, so the order of the two ids does not matter. The 3 stands for two
    // braces and one comma: two ids of 36 characters would give 75.
    EXPECT_EQ(reopened->WsitShippersGrid->AsUUIDArray().size(), shippers[0].size() + shippers[1].size() + 3);
    Application()->FreeForm(reopened);
    auto* zones = TprmForm::CreateAs<TWsitZonesForm>();
    zones->UpdateParams(prmClasses::MakeParams());
    zones->SetWebSite(1);
    zones->Reload();
    ASSERT_EQ(zones->ListGrid.RowCount(), 1);
    EXPECT_EQ(zones->CountriesCol->ReadRowValue<std::string>(0), "الامارات");
    // The zones list shows names in place of ids: the country's name for 971 and both shippers'
    // names joined by a comma without a space.
    EXPECT_EQ(zones->ShippersCol->ReadRowValue<std::string>(0), "أرامكس,سمسا");
    Application()->FreeForm(zones);

    // The states picker: exact codes, the text in the picked order.
    EXPECT_EQ(WsitShippers::ParseStates("{AB, C}"), (std::vector<std::string>{"AB", "C"}));
    EXPECT_EQ(WsitShippers::ParseStates(""), std::vector<std::string>{});
    TstfStates states;
    // The codes overlap on purpose: A and B are both parts of AB. Matching by substring would tick
    // all four rows, while exact matching ticks only AB and C, giving false, true, false, true.
    for (const char* code : {"A", "AB", "B", "C"}) {
        auto state = std::make_unique<TstfStateItem>();
        state->Code = code;
        state->Name = std::string("منطقة ") + code;
        states.Add(std::move(state));
    }
    auto* picker = TprmForm::CreateAs<TWsitEditStatesForm>();
    picker->UpdateParams(prmClasses::MakeParams());
    picker->LoadStates(states, "{AB, C}");
    std::vector<bool> ticked;
    for (Integer row = 0; row < picker->StatesGrid.RowCount(); ++row)
        ticked.push_back(picker->SelectCol->ReadRowValue<bool>(row));
    EXPECT_EQ(ticked, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(picker->Result(), "{AB, C}");
    // Rows 1 and 3 are AB and C. With nothing ticked the result is an empty text, not "{}".
    picker->SetTicked(1, false);
    picker->SetTicked(3, false);
    EXPECT_EQ(picker->Result(), "");
    picker->SetTicked(0, true);
    picker->SetTicked(2, true);
    EXPECT_EQ(picker->Result(), "{A, B}");
    Application()->FreeForm(picker);
    // With an empty first argument the states text comes back unchanged.
    EXPECT_EQ(WsitShippers::DoEditWsitStates("", "{X}"), "{X}");

    // Rates: rows 0, 1 and 3 with a range store numbers 0, 1, 3; A → B → A
    // shows A's saved rates.
    auto* rates = TprmForm::CreateAs<TWsitEditZoneRatesForm>();
    rates->UpdateParams(prmClasses::MakeParams());
    rates->Start(1, zoneID);
    EXPECT_EQ(rates->ZoneEdit.Text(), "الخليج");
    // Start selects a shipper by itself, and the test does not assume which one. The next two
    // lines take it as first and the other as second.
    ASSERT_FALSE(rates->Shipper().empty());
    const std::string first = rates->Shipper();
    const std::string second = first == shippers[0] ? shippers[1] : shippers[0];
    // Row 2 has the range 0 and must not be stored. The last value is the largest Currency, a
    // 64-bit integer scaled by 10000, so it shows whether the amount survives storage without
    // rounding.
    const char* ranges[] = {"5", "10", "0", "922337203685477.5807"};
    for (Integer row = 0; row < 4; ++row) {
        // The column setters write to the active row, so each row is made active before its range
        // and price are set.
        rates->WzonRatesGrid.SetActiveRow(row);
        rates->RangeCol->SetAsCurrency(rtl::StrToCurrDef(ranges[row], Currency()));
        rates->PriceCol->SetAsCurrency(rtl::StrToCurrDef("12.5", Currency()));
    }
    // Changing the shipper is what saves: no save is called, yet the first shipper's rows are
    // found in the table afterwards. The second shipper has no rates, so its grid starts empty.
    rates->SetShipper(second);
    EXPECT_EQ(rates->WzonRatesGrid.RowCount(), 0);
    rates->SetShipper(first);
    // The numbers are the grid rows at the time of saving, so skipping row 2 leaves a gap: 0, 1,
    // 3.
    EXPECT_EQ(Read("select string_agg(\"WznrNumber\" || ':' || \"WznrRange\" || ':' || \"WznrPrice\", ',' order by "
                   "\"WznrNumber\") from \"WzonRates\" where \"WznrShipper\" = '" + first + "'"),
              "0:5.0000:12.5000,1:10.0000:12.5000,3:922337203685477.5807:12.5000");
    // Loaded again, the gap closes: the rate numbered 3 is now at row 2, where the largest amount
    // is read back exactly.
    ASSERT_EQ(rates->WzonRatesGrid.RowCount(), 3);
    EXPECT_EQ(rates->RangeCol->ReadRowValue<Currency>(2), rtl::StrToCurrDef("922337203685477.5807", Currency()));
    Application()->FreeForm(rates);
    EXPECT_FALSE(WsitShippers::DoEditWsitShipper(0, ""));
    EXPECT_FALSE(WsitShippers::DoEditWsitZone(0, ""));
}

// Opens the same screens once in each language and pictures them, with the direction taken from
// the language itself. Only seeded data is used, so the screens show the same sites in both
// passes.
TEST_F(TwebSitesTest, TheSitesScreensReadInTheLanguagesDirection) {
    const kvtest::TempDir dir;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        prmlangtest::TShippedLanguage shipped(language);
        // Asked only after the language is loaded. The direction is then set before any form is
        // created, so each form is built in the mode it is pictured in.
        const bool rtl = prmLangs::LangIsRTL();
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        const std::string suffix = rtl ? "-ar.png" : "-en.png";
        auto* card = TprmForm::CreateAs<TwebSitesCardForm>();
        card->UpdateParams(prmClasses::MakeParams());
        card->Reload();
        vqetest::SaveShownPicture(*card, dir, "webSitesCard" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("المواقع"));
        Application()->FreeForm(card);
        auto* editor = TprmForm::CreateAs<TEditWebSiteForm>();
        editor->UpdateParams(prmClasses::MakeParams());
        editor->Load(1);
        vqetest::SaveShownPicture(*editor, dir, "EditWebSite" + suffix, Application()->BiDiMode(), "\\");
        // The same editor is pictured twice, first on the page it opens with and then on page 6,
        // under a different file name.
        editor->PageControl.SetPageIndex(6);
        vqetest::SaveShownPicture(*editor, dir, "EditWebSiteDocuments" + suffix, Application()->BiDiMode(), "\\");
        Application()->FreeForm(editor);
        auto* payment = TprmForm::CreateAs<TEditWebPaymentForm>();
        payment->UpdateParams(prmClasses::MakeParams());
        payment->LoadData(stfClasses::GuidBankTransferPayment, "تحويل بنكي", "");
        payment->PageControl.SetPageIndex(1);
        vqetest::SaveShownPicture(*payment, dir, "EditWebPaymentBank" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("اختيار"));
        Application()->FreeForm(payment);
        auto* zone = TprmForm::CreateAs<TWsitEditZoneForm>();
        zone->UpdateParams(prmClasses::MakeParams());
        zone->LoadData(1, "");
        // The links are built by an explicit call before the picture is taken, as the card's links
        // are in the first test.
        zone->BuildLinks();
        vqetest::SaveShownPicture(*zone, dir, "WsitEditZone" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("شركات الشحن"));
        Application()->FreeForm(zone);
    }
    // The last pass is English and leaves the application reading left to right. This fixture's
    // own TearDown does not touch the mode, so it is set back here.
    Application()->SetBiDiMode(bdRightToLeft);
}
