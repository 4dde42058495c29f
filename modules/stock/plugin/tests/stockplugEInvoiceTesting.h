#pragma once

// The e-invoicing road of the client as the stock walks take it: the stock
// tools' e-invoicing entry opens the agents screen; an agent is made there
// from its typed name and onboarded through its options dialog (the company
// and its national address typed, the portal's one-time password typed into
// its dialog, the compliance certificate, the six compliance invoices and the
// production certificate asked by the dialog's three steps); an agent's name
// typed into a kind's row of the kinds grid gives the kind its agent; the
// bills ticked in the screen's bills grid are sent. The portal is the
// stand-in ../tests/stcZatcaPortal.py (HTTPS on loopback with a test CA the
// client verifies), which TEInvoicePortal starts.

#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/einvoice/stcEInvoiceForms.h"
#include "modules/stock/einvoice/stcGridsEInvoice.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/vqeMain.h"

#include "framework/grids/tests/prmGridsTestKeys.h"
#include "framework/objects/tests/prmWebPeer.h"
#include "framework/protocols/prmEInvoices.h"

#include "base/net/tests/kvTlsTesting.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace stpwtest {

// What the options dialog is given, edit by edit: the company and its national address.
inline const std::pair<const char*, const char*> cEInvoiceCompany[] = {
    {"CompanyNameEdit", "شركة النور للتجارة"}, {"BusinessCategoryEdit", "Retail"},
    {"BranchEdit", "المركز الرئيسي"},           {"BranchCodeEdit", "B-01"},
    {"TaxNumberEdit", "300000000000003"},      {"CommercialNumberEdit", "1010010000"},
    {"AddressCodeEdit", "RRRD2929"},           {"CountrySubentityEdit", "منطقة الرياض"},
    {"CityEdit", "الرياض"},                     {"CitySubdivisionEdit", "العليا"},
    {"StreetEdit", "طريق الملك فهد"},           {"BuildingNumberEdit", "1234"},
    {"PlotIdentificationEdit", "5678"},        {"PostalZoneEdit", "12345"},
};

// The portal stand-in on loopback for as long as this lives, the client's
// gateway pointed at it and its test CA the one the client trusts. The files
// of the chain are made under vDir by this process's user. Unlike the stock
// library tests' stctest::TZatcaPortal it leaves XDG_DATA_HOME alone: there
// the client a walk starts keeps its own cluster and firm.
class TEInvoicePortal {
public:
    explicit TEInvoicePortal(const kvtest::TempDir& vDir, const std::string& vScript = "../tests/stcZatcaPortal.py")
        : FChain(kvtest::MakeChain(vDir)),
          FCertFile(std::make_unique<kvtest::ScopedEnvironment>("SSL_CERT_FILE", FChain.CA.Cert)),
          FPeer(std::make_unique<prmwebtest::TWebPeer>(vScript, FChain.Leaf.Cert,
                                                       FChain.Leaf.Key + " " + FChain.CA.Cert + " " + FChain.CA.Key +
                                                           " " + vDir.Path().string())),
          FOldGateway(prmEInvoices::ZatcaGateway()) {
        if (FPeer->Started()) prmEInvoices::SetZatcaGateway("https://localhost:" + FPeer->Port() + "/");
    }
    ~TEInvoicePortal() {
        prmEInvoices::SetZatcaGateway(FOldGateway);
        FPeer.reset();
        FCertFile.reset();
    }
    TEInvoicePortal(const TEInvoicePortal&) = delete;
    TEInvoicePortal& operator=(const TEInvoicePortal&) = delete;
    bool Started() const { return FPeer->Started(); }

private:
    kvtest::ChainFiles FChain;
    std::unique_ptr<kvtest::ScopedEnvironment> FCertFile;
    std::unique_ptr<prmwebtest::TWebPeer> FPeer;
    std::string FOldGateway;
};

// Where the text of a label's picture lies: 1 on the right half, -1 on the
// left half, 0 for no text (the pixels that differ from the corner's).
inline int TextSide(const QImage& vImage) {
    if (vImage.isNull()) return 0;
    const QRgb background = vImage.pixel(0, 0);
    Int64 sum = 0, count = 0;
    for (int y = 0; y < vImage.height(); ++y)
        for (int x = 0; x < vImage.width(); ++x)
            if (vImage.pixel(x, y) != background) {
                sum += x;
                ++count;
            }
    if (count == 0) return 0;
    return sum / count > vImage.width() / 2 ? 1 : -1;
}

// The window vForm made the active one, as a click on it makes it.
inline void ActivateWindow(TCustomForm& vForm) {
    if (QWidget* window = vForm.Widget() != nullptr ? vForm.Widget()->window() : nullptr) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    vqetest::WalkSettle();
}

// vText typed into the control vControl of the window vForm, made the active one.
inline void TypeOnWindow(TCustomForm& vForm, TWinControl& vControl, const std::string& vText) {
    ActivateWindow(vForm);
    TypeKeys(vControl, vText);
}

// The agents screen, opened from the stock tools' e-invoicing entry.
inline TCustomForm* OpenEInvoiceScreen(TvqeMainForm& vMain) {
    TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), "stockplugEInvoice");
    EXPECT_NE(entry, nullptr) << "the e-invoicing entry of the stock tools";
    if (entry == nullptr) return nullptr;
    entry->Click();
    vqetest::WalkSettle();
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (Application()->Forms(i)->Visible() && Application()->Forms(i)->ClassName() == "TstockplugEInvoiceForm")
            return Application()->Forms(i);
    ADD_FAILURE() << "the entry opened the agents screen";
    return nullptr;
}

// What the onboarding showed on its way.
struct TOnboardingSeen {
    bool OptionsRightToLeft = false;
    std::string OTPPrompt;
    int OTPPromptSide = 0;
};

// An agent made on vScreen from its typed name vName and onboarded through
// its options dialog: the company typed, the password typed into its
// dialog, the three steps clicked, then OK. vPicture is given the options
// dialog and the password dialog as they show; vAfterSteps runs when the
// three steps are done, before OK. False when a control was missing.
inline bool OnboardAgent(TCustomForm& vScreen, const std::string& vName, TOnboardingSeen& vSeen,
                         const std::function<void(TCustomForm&, const std::string&)>& vPicture,
                         const std::function<void()>& vAfterSteps = {}) {
    auto* nameEdit = dynamic_cast<TWinControl*>(Named(vScreen, "NameEdit"));
    auto* newAgent = dynamic_cast<TButton*>(Named(vScreen, "NewAgentBtn"));
    auto* options = dynamic_cast<TButton*>(Named(vScreen, "OptionsBtn"));
    EXPECT_TRUE(nameEdit && newAgent && options) << "the screen's agent controls";
    if (!(nameEdit && newAgent && options)) return false;
    TypeOnWindow(vScreen, *nameEdit, vName);
    newAgent->Click();
    vqetest::WalkSettle();

    vqetest::OnDialog<TEditZatcaOptionsForm>([&](TEditZatcaOptionsForm& vForm) {
        vSeen.OptionsRightToLeft = vForm.UseRightToLeftAlignment();
        for (const auto& [name, text] : cEInvoiceCompany) {
            auto* edit = dynamic_cast<TWinControl*>(Named(vForm, name));
            ASSERT_NE(edit, nullptr) << name;
            TypeOnWindow(vForm, *edit, text);
        }
        vPicture(vForm, "einvoice-options");
        // The password dialog, the newest of the stock forms (known by its class name).
        vqetest::OnDialog<TstcForm>([&](TstcForm& vOTP) {
            ASSERT_EQ(vOTP.ClassName(), "TstockplugOTPForm");
            auto* prompt = dynamic_cast<TLabel*>(Named(vOTP, "PromptLbl"));
            auto* edit = dynamic_cast<TWinControl*>(Named(vOTP, "OTPEdit"));
            auto* ok = dynamic_cast<TButton*>(Named(vOTP, "OKBtn"));
            ASSERT_TRUE(prompt && edit && ok);
            vSeen.OTPPrompt = prompt->Caption();
            vSeen.OTPPromptSide = TextSide(prompt->Label()->grab().toImage());
            vPicture(vOTP, "einvoice-otp");
            TypeOnWindow(vOTP, *edit, "123456");
            ok->Click();
        });
        vForm.saGenerateCABtn.Click();
        vqetest::WalkSettle();
        vForm.ClearanceInvoicesBtn.Click();
        vqetest::WalkSettle();
        vForm.saGenerateCSIDSBtn.Click();
        vqetest::WalkSettle();
        if (vAfterSteps) vAfterSteps();
        vForm.SetModalResult(mrOk);
    });
    options->Click();
    vqetest::WalkSettle();
    return true;
}

// The row of vGrid whose tag is vTag, -1 when none is.
inline Integer RowOfTag(TprmCustomGrid& vGrid, Int64 vTag) {
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        if (const TprmRow* gridRow = vGrid.Columns()->GetRows(row); gridRow != nullptr && gridRow->Tag() == vTag)
            return row;
    return -1;
}

// The agent vAgent typed by its name into the row of the kind vKind in the
// screen's kinds grid (not saved). What the typing left, for a failure's
// message; "" when the grid does not list the kind.
inline std::string TypeKindsAgent(TCustomForm& vScreen, TMunEInvoiceGrid& vKinds, Int64 vKind, const std::string& vAgent) {
    const Integer row = RowOfTag(vKinds, vKind);
    EXPECT_GE(row, 0) << "the kinds grid lists the kind " << vKind;
    if (row < 0) return {};
    ActivateWindow(vScreen);
    vKinds.SetCurCell(row, vKinds.EInvoiceCol->VisibleIndex(), false, false);
    vqetest::WalkSettle();
    const bool onAgentCell = vKinds.CurColumn() == vKinds.EInvoiceCol;
    prmGridsTest::Type(vKinds, vAgent);
    const auto* edit = dynamic_cast<const TprmCustomListEdit*>(vKinds.EInvoiceCol->EditControl());
    std::string state =
        std::string(onAgentCell ? "on the agent's cell, " : "not on the agent's cell, ") +
        (vKinds.Editing() ? "editing, " : "not editing, ") +
        (edit != nullptr ? "the edit shows \"" + edit->Text() + "\" of id " + std::to_string(edit->Data()) + " among " +
                               std::to_string(edit->Items() != nullptr ? edit->Items()->Count() : -1) + " items"
                         : std::string("no list edit"));
    prmGridsTest::Key(vKinds, Qt::Key_Return, "\r");
    const TprmGridCell* typed = vKinds.EInvoiceCol->GetCells(row);
    state += std::string(vKinds.Editing() ? "; after Enter editing, " : "; after Enter closed, ") + "cell \"" +
             (typed != nullptr ? typed->GetAsString() : std::string("none")) + "\"";
    return state;
}

// The bills vBills ticked in the screen's bills grid by the space bar and
// sent by its upload button; the rows of the bills not listed, -1 each.
inline std::vector<Integer> SendBills(TCustomForm& vScreen, const std::vector<Int64>& vBills) {
    auto* bills = dynamic_cast<TstcEInvoicesGrid*>(Named(vScreen, "BillsGrid"));
    auto* upload = dynamic_cast<TButton*>(Named(vScreen, "UploadBtn"));
    EXPECT_TRUE(bills && upload) << "the screen's bills and its upload button";
    std::vector<Integer> rows;
    if (!(bills && upload)) return rows;
    for (const Int64 bill : vBills) {
        const Integer row = RowOfTag(*bills, bill);
        rows.push_back(row);
        if (row < 0) continue;
        ActivateWindow(vScreen);
        bills->SetCurCell(row, bills->CheckedCol->VisibleIndex(), false, false);
        Key(*bills, Qt::Key_Space, QStringLiteral(" "));
    }
    upload->Click();
    vqetest::WalkSettle();
    return rows;
}

} // namespace stpwtest
