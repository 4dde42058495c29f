// A small firm's first day in the client, lived as a new user lives it. The
// client starts as the program does (its own start-up with EmbeddedDatabase,
// every plug-in beside the program) for a user of its own with fresh HOME and
// XDG folders, so its first start makes the client's own PostgreSQL cluster
// and the firm database and prints the administrator's password, which the
// walk reads from the output and types into the log-in dialog. From there the
// walk takes the README's road ("A firm's first day") as a user does: each
// screen opened from the menu bar by the captions the README names (the
// first caption's button clicked, each one below reached with the Down arrow
// and Enter, firstDayDriving.h), keys typed into the control that has the
// focus, F9 to add a record and to save it, the dialogs' buttons clicked.
// psql reads back every amount the day made, line by line, against the
// walk's own exact-decimal recomputation of what it typed
// (firstDayFigures.h), while the client still runs (the last client that
// closes stops the cluster). Faults others are mending are held to in
// ExpectMended, and reported, not failed, while cPendingFaults lists them.
//
// The day: the administrator makes the kind of the sales taken back, the
// cashier, the descriptors of a buyer's VAT number and national address, the
// chart (the customer's VAT number and address typed on his card), the
// currencies, the stock cards (the milk also sold by the box of 12) and the
// kinds' settings (the sale kind paid in the bill, its cash taken by a
// payment kind into the sale kind's cash box), and buys; the cashier sells on
// the customer's account by barcode with a bill discount (the payment dialog
// cancelled) and prints the bill, sells for cash to a walk-in buyer, a line
// discount typed in a column he shows through the grid's designer and a box
// of milk picked by its unit (the amount handed over typed, the change
// shown), and takes back part of the first sale; the administrator books the
// customer's receipt, onboards the e-invoicing agent against the portal's
// stand-in (../tests/stcZatcaPortal.py, which the walk starts) and sends the
// day's bills from the e-invoicing screen: the customer's sale cleared as a
// standard invoice, the walk-in sale reported as a simplified one, the
// return cleared as a credit note on the sale; then opens the three reports.
// The printed bill is read back from the print server this program starts.
//
// Each language's case runs the walk in a child process of this program, as
// "nobody" when the test runs as root (PostgreSQL refuses root), with the
// environment variable KV_FIRSTDAY_WALK naming the language.
#include "modules/stock/plugin/tests/firstday/firstDayDriving.h"
#include "modules/stock/plugin/tests/firstday/firstDayFigures.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugEInvoiceTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcPayBack.h"
#include "modules/stock/forms/stcPayInternal.h"
#include "modules/stock/forms/stcSelectBills.h"
#include "modules/stock/forms/stcSelectSaleMaterials.h"

#include "modules/accounting/dialogs/vqaEditCurExchanges.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "core/screens/vqeDscCards.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/tests/vqeUserHome.h"
#include "core/session/vqeEmbeddedPG.h"
#include "core/session/vqeMain.h"
#include "core/users/OptionsViewer.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "framework/controls/prmCtrlsPages.h"
#include "framework/designers/pmrPrintConfirm.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmDesignGrids.h"
#include "framework/grids/prmPermissionGrids.h"
#include "framework/reports/tests/pmrTestCups.h"

#include "platform/rtl/rtlThreads.h"

#include "platform/os/osProcess.h"
#include "platform/toolkit/tkCheckBoxes.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QByteArray>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- What the walk types, in one place ------------------------------------------------------

struct TFdUser {
    const char *Login, *Name, *Password;
};
// The second user, who makes the sales.
constexpr TFdUser cCashier = {"cashier", "سالم الكاشير", "Kashier-2027-first"};

struct TFdAccount {
    const char *Name, *Code;
};
// The chart of accounts, typed into the accounts card in this order.
constexpr TFdAccount cChart[] = {
    {"الصندوق", "1101"},
    {"البنك", "1102"},
    {"مؤسسة النخيل للتجارة", "1201"},
    {"عملاء نقديون", "1202"},
    {"ضريبة القيمة المضافة المدفوعة", "1401"},
    {"شركة الواحة للتوريدات", "2101"},
    {"ضريبة القيمة المضافة المستحقة", "2201"},
    {"إيرادات المبيعات", "4101"},
    {"مردودات المبيعات", "4102"},
    {"الخصم المسموح به", "4103"},
    {"فروق التقريب", "4901"},
    {"المشتريات", "5101"},
};

// The buyer's VAT number and national address, which a standard e-invoice
// states: descriptors of the accounts made on the descriptors card, each
// under the code the e-invoice reads, and the customer's values typed on his
// account's card. The walk-in buyers' account has none: their bills are
// simplified invoices.
struct TFdDescriptor {
    const char *Name, *Code, *Value;
};
constexpr TFdDescriptor cBuyerAddress[] = {
    {"الرقم الضريبي", "TaxNumber", "310122393500003"},
    {"الشارع", "Street", "طريق الملك عبدالعزيز"},
    {"رقم المبنى", "BuildingNumber", "2322"},
    {"الرقم الفرعي", "PlotIdentification", "8228"},
    {"الحي", "CitySubdivision", "المربع"},
    {"المدينة", "City", "الرياض"},
    {"الرمز البريدي", "PostalZone", "12628"},
    {"المنطقة", "CountrySubentity", "منطقة الرياض"},
};
constexpr const char* cCustomerCode = "1201";

struct TFdCurrency {
    const char *Name, *Code, *Parts, *Rate;
};
constexpr TFdCurrency cRiyal = {"ريال سعودي", "SAR", "2", "1"};
constexpr TFdCurrency cDollar = {"دولار أمريكي", "USD", "2", "3.75"};

struct TFdTax {
    const char *Name, *Code, *Rate, *Account, *TaxCode;
    const char* Direction; // as the tax card's direction box shows it
};
// The output taxes of sales and the input tax of purchases, in the order the
// class card lists them.
constexpr TFdTax cTaxes[] = {
    {"ضريبة القيمة المضافة 15%", "VAT15", "15", "ضريبة القيمة المضافة المستحقة", "S", "اخراج"},
    {"نسبة صفرية", "VAT0", "0", "ضريبة القيمة المضافة المستحقة", "Z", "اخراج"},
    {"ضريبة المشتريات 15%", "VAT15-IN", "15", "ضريبة القيمة المضافة المدفوعة", "S", "ادخال"},
};

struct TFdClass {
    const char *Name, *SalesAccount, *PurchasesAccount, *SalesReturnsAccount;
    std::vector<int> Taxes; // the rows of cTaxes the class carries
};
const TFdClass cClasses[] = {
    {"مواد غذائية", "إيرادات المبيعات", "المشتريات", "مردودات المبيعات", {0, 2}},
    {"أغذية أطفال معفاة", "إيرادات المبيعات", "المشتريات", "مردودات المبيعات", {1}},
};

constexpr const char* cWarehouse = "المستودع الرئيسي";
constexpr const char* cPiece = "حبة";
constexpr const char* cBox = "كرتون 12";
constexpr const char* cRetail = "سعر التجزئة";

// Three materials of one piece, each with its barcode and retail price.
constexpr stpwtest::TMaterialTyped cMaterials[] = {
    {"أرز بسمتي هندي طويل الحبة فاخر معبأ في أكياس", "101", "مواد غذائية", cPiece, cRetail, "25.50", "6281000000019"},
    {"سكر أبيض ناعم", "102", "مواد غذائية", cPiece, cRetail, "10", "6281000000026"},
    {"حليب أطفال", "103", "أغذية أطفال معفاة", cPiece, cRetail, "45.75", "6281000000033"},
};
// A line of sugar may take up to 10 % off (the card's "نسبة الحسم"; left
// empty, a material stores the column's default 0 and takes no line
// discount: only a material without a rate of its own, one imported under a
// book without one, falls back to the user's limit). The milk is also sold by the
// box of 12, at its own retail price (less than 12 tins at 45.75).
constexpr stpwtest::TUnitTyped cMilkBox = {cBox, "12", "540", "6281000000132"};
stpwtest::TMaterialMore MoreOf(const stpwtest::TMaterialTyped& vMaterial) {
    const std::string code = vMaterial.Code;
    return code == "102" ? stpwtest::TMaterialMore{nullptr, "10"}
           : code == "103" ? stpwtest::TMaterialMore{&cMilkBox, nullptr}
                           : stpwtest::TMaterialMore{};
}

// The supplier's purchase bill, typed by code: quantity and unit price of each material.
struct TFdLine {
    const char *Code, *Qnt, *Price;
};
constexpr const char* cSupplier = "شركة الواحة للتوريدات";
constexpr TFdLine cPurchase[] = {{"101", "100", "20"}, {"102", "50", "7.5"}, {"103", "24", "36"}};
// A second purchase in dollars: 10 of the sugar at $2, with 15 % input VAT:
// $23 (20 + 3), which at 3.75 is 75 + 11.25 = 86.25 riyals.
constexpr TFdLine cDollarPurchase[] = {{"102", "10", "2"}};

// The cashier's sale to the customer, scanned by barcode: each line's
// quantity (the kind's retail prices fill the prices), and the bill's
// discount, which the bill shares among its lines by their pre-tax values
// (51, 30 and 45.75 of 126.75: 3.40, 2.00 and 3.05).
constexpr const char* cCustomer = "مؤسسة النخيل للتجارة";
struct TFdSold {
    const char *Barcode, *Qnt;
};
constexpr TFdSold cSale[] = {{"6281000000019", "2"}, {"6281000000026", "3"}, {"6281000000033", "1"}};
constexpr const char* cSaleDiscount = "8.45";
// What the customer owes for it: 126.75 - 8.45 + 11.34.
constexpr const char* cSaleNet = "129.64";

// The walk-in buyer's sale, in cash, typed by code: 3 sugar at 10 with a
// line discount of 10 % in the lines' discount column, and a box of milk,
// its unit picked in the line (the box's price and its 12 tins follow); paid
// in the bill's payment dialog: 27 + 4.05 with 15 % and 540 zero-rated,
// 571.05. He hands over 600 and is given 28.95 back. The dialogs show
// amounts without trailing zeros.
struct TFdCashLine {
    const char *Code, *Unit, *Qnt, *DiscountRate;
};
constexpr const char* cWalkIn = "عملاء نقديون";
constexpr TFdCashLine cCashSale[] = {{"102", nullptr, "3", "10"}, {"103", cBox, "1", nullptr}};
constexpr const char* cCashSaleNet = "571.05";
constexpr const char* cHandedOver = "600";
constexpr const char* cChange = "28.95";

// The customer brings back 1 of the 2 rice of his sale: at its price less its
// part of the bill's discount (25.50 - 1.70) with its part of the sale's
// VAT (3.57), his account is credited 27.37.
constexpr const char* cReturnedQnt = "1";
constexpr const char* cReturnNet = "27.37";
constexpr const char* cReturnVAT = "3.57";
// What he pays at the end of the day by a receipt: 129.64 - 27.37.
constexpr const char* cReceiptValue = "102.27";

// The return kind of a firm that e-invoices: the sales taken back
// ("SaleBackBill"), e-invoiced as credit notes on the bill they return, which
// the administrator adds on the stock kinds screen (a new firm's plain sale
// return, "RetSaleBill", is not e-invoiced).
constexpr const char* cReturnKind = "SaleBackBill";
constexpr const char* cReturnKindName = "استرجاع مبيعات";

// The payment kind that takes the cash of a sale paid in the bill. By the
// payment writer's convention this kind ("سند دفع") credits the bill's
// account, the customer, and debits the cash: its moving account, which a
// new firm leaves empty, so the sale kind's own cash account, the cash box;
// the kind named "سند قبض" debits the customer.
constexpr const char* cCashPaymentKind = "CreditPayments";

// The e-invoicing agent the administrator makes and onboards at the end of
// the day, the firm's one branch.
constexpr const char* cEInvoiceAgent = "الفرع الرئيسي";

// The seller the firm's options name, which the printed bill's QR states
// (tags 1 and 2).
constexpr const char* cSellerName = "مؤسسة النور للتجارة";
constexpr const char* cSellerTaxNumber = "310122393500003";

// The privilege the bill kinds' screens ask beside each kind's own entry.
constexpr const char* cKindsPrivilege = "Cards";

// What each bill kind's settings pages get, by the kinds screen's settings
// dialog: on the bill page the warehouse and the price kind, on the accounts
// page the accounts its bills post to (nullptr: left as the kind has it); on
// the payments page of a kind paid in the bill, the payment kind of the cash
// it takes (by its class; the page offers it by the name it was given).
struct TFdKindSettings {
    const char* Guid;
    const char *Warehouse, *Price;
    const char *Cash, *Discount, *Tax, *Round;
    const char* CashPayment = nullptr;
};
constexpr TFdKindSettings cKinds[] = {
    {"SaleBill", cWarehouse, cRetail, "الصندوق", "الخصم المسموح به", "ضريبة القيمة المضافة المستحقة", "فروق التقريب",
     cCashPaymentKind},
    {"BuyBill", cWarehouse, nullptr, "الصندوق", nullptr, "ضريبة القيمة المضافة المدفوعة", "فروق التقريب"},
    {cReturnKind, cWarehouse, cRetail, "الصندوق", "الخصم المسموح به", "ضريبة القيمة المضافة المستحقة",
     "فروق التقريب"},
};

// ---- The day's figures, worked out again from what the walk types ----------------------------

using fdfigures::D;
using fdfigures::TDecimal;

const stpwtest::TMaterialTyped* MaterialOf(const std::string& vCode) {
    for (const stpwtest::TMaterialTyped& material : cMaterials)
        if (vCode == material.Code || vCode == material.Barcode) return &material;
    ADD_FAILURE() << "no material " << vCode;
    return &cMaterials[0];
}
// The VAT of a material's class: the classes' first tax (15 % on food, 0 on the exempt milk).
TDecimal RateOf(const std::string& vCode) {
    for (const TFdClass& kind : cClasses)
        if (std::string(kind.Name) == MaterialOf(vCode)->Class) return D(cTaxes[kind.Taxes.front()].Rate);
    return D("0");
}

struct TFdDay {
    fdfigures::TBill Purchase, Dollars, Sale, Cash, Return;
    TDecimal Handed, Change, Receipt, CashBox, OutputVAT;
};

TFdDay WorkOutTheDay() {
    TFdDay day;
    for (const TFdLine& line : cPurchase)
        day.Purchase.Lines.push_back({line.Code, D(line.Qnt), D(line.Price), RateOf(line.Code), {}, {}});
    for (const TFdLine& line : cDollarPurchase)
        day.Dollars.Lines.push_back({line.Code, D(line.Qnt), D(line.Price), RateOf(line.Code), {}, {}});
    for (const TFdSold& sold : cSale) {
        const stpwtest::TMaterialTyped& material = *MaterialOf(sold.Barcode);
        day.Sale.Lines.push_back({material.Code, D(sold.Qnt), D(material.Price), RateOf(material.Code), {}, {}});
    }
    day.Sale.Discount = D(cSaleDiscount);
    day.Sale.ShareDiscount();
    for (const TFdCashLine& line : cCashSale) {
        const TDecimal price = D(line.Unit != nullptr ? cMilkBox.Price : MaterialOf(line.Code)->Price);
        fdfigures::TLine typed{line.Code, D(line.Qnt), price, RateOf(line.Code), {}, {}};
        if (line.DiscountRate != nullptr) typed.Discount = (typed.Quantity * price).Percent(D(line.DiscountRate)).Round();
        day.Cash.Lines.push_back(typed);
    }
    // The rice comes back at its price less its part of the sale line's share of the discount.
    fdfigures::TLine back = day.Sale.Lines[0];
    back.Quantity = D(cReturnedQnt);
    back.Share = day.Sale.Lines[0].Share.Share(back.Quantity, day.Sale.Lines[0].Quantity).Round();
    day.Return.Lines.push_back(back);
    day.Return.Discount = back.Share;
    day.Handed = D(cHandedOver);
    day.Change = day.Handed - day.Cash.Net();
    day.Receipt = day.Sale.Net() - day.Return.Net();
    day.CashBox = day.Cash.Net() + day.Receipt;
    day.OutputVAT = day.Sale.Tax() + day.Cash.Tax() - day.Return.Tax();
    return day;
}
const TFdDay& Day() {
    static const TFdDay day = WorkOutTheDay();
    return day;
}

// ---- The client as the program starts it ----------------------------------------------------

// The walk's output folder for pictures: $KV_PNG_DIR, else the system's temporary folder.
std::string PictureFolder() {
    const char* folder = std::getenv("KV_PNG_DIR");
    return folder != nullptr && *folder != '\0' ? folder : std::filesystem::temp_directory_path().string();
}

// Standard output written into a file while it lives, so that the walk reads
// what the start-up prints; Release() gives the terminal its output back and
// repeats there what was written.
class TFdOutputCapture {
public:
    explicit TFdOutputCapture(std::string vPath) : FPath(std::move(vPath)) {
        std::cout.flush();
        std::fflush(stdout);
        FSaved = ::dup(STDOUT_FILENO);
        const int file = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (FSaved >= 0 && file >= 0) (void)::dup2(file, STDOUT_FILENO);
        if (file >= 0) ::close(file);
    }
    ~TFdOutputCapture() { Release(); }
    std::string Text() {
        std::cout.flush();
        std::fflush(stdout);
        return vqetest::ReadFile(FPath);
    }
    void Release() {
        if (FSaved < 0) return;
        const std::string text = Text();
        (void)::dup2(FSaved, STDOUT_FILENO);
        ::close(FSaved);
        FSaved = -1;
        std::cout << text << std::flush;
    }

private:
    std::string FPath;
    int FSaved = -1;
};

// The administrator's password as the first start prints it, "" when it printed none.
std::string PrintedPassword(const std::string& vOutput) {
    const std::string marker = "\" with the password ";
    const size_t at = vOutput.find(marker);
    if (at == std::string::npos) return {};
    const size_t from = at + marker.size();
    return vOutput.substr(from, vOutput.find_first_of(" \n", from) - from);
}

// One start of the client as the program makes it (mainstage's own
// arguments), logged in as vUser with the password vPassword() gives when the
// log-in dialog shows; vBody runs once the main window shows its menu, then
// the window is closed. False when the main window never showed.
bool RunTheClient(const std::string& vUser, const std::function<std::string()>& vPassword,
                  const std::function<void(TvqeMainForm&)>& vBody) {
    const vqetest::TPluginAgents agents;
    const vqetest::TSeedTextsKept texts;
    static int starts = 0;
    const bool first = starts++ == 0;
    // The log-in dialog as the README has it: the user's name shown (typed
    // over when it is another's), the password typed, Enter.
    vqusertest::TDialogDriver driver({[&](TvqCustomUserPassForm& Form) {
        const std::string password = vPassword();
        TprmEdit* name = Form.UserNameEdit();
        TprmEdit* secret = Form.PasswordEdit();
        ASSERT_TRUE(name != nullptr && secret != nullptr);
        if (first) {
            EXPECT_EQ(name->Text(), vUser) << "the first log-in dialog comes with the administrator filled in";
        }
        if (name->Text() != vUser) {
            // Another user's name, taken back key by key.
            name->SetFocus();
            vqetest::WalkSettle();
            QWidget* typed = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : name->Widget();
            fdwalk::SendKey(typed, Qt::Key_End);
            for (int i = QString::fromStdString(name->Text()).size(); i > 0; --i)
                fdwalk::SendKey(typed, Qt::Key_Backspace);
            stpwtest::TypeKeys(*name, vUser);
        }
        stpwtest::TypeKeys(*secret, password);
        QWidget* focused = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : secret->Widget();
        fdwalk::SendKey(focused, Qt::Key_Return);
    }});
    bool ran = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* main = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
        if (main == nullptr || !main->Visible() || main->MenuBar()->Items().Count() == 0) return;
        timer.stop();
        ran = true;
        vqetest::WalkSettle();
        vBody(*main);
        main->Close();
    });
    timer.start(20);
    // An earlier start-up of this process ended the application's loop,
    // which this one would take as asked again: one empty turn clears it.
    if (Application()->Terminated()) {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        Application()->Run();
    }
    EXPECT_EQ(RunVQE({"Velqor", "{3E6B1C2A-8F4D-4B7E-9A51-6D0C2F8B4E17}", 1, "logo.png", true}), 0);
    EXPECT_EQ(driver.Played(), 1u) << "the log-in dialog was shown once";
    Application()->ProcessMessages();
    while (Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    prmEngines::Core()->Sessions()->Clear();
    return ran;
}

// ---- Faults other work is mending ------------------------------------------------------------

// What the walk holds the client to where others are mending it now. An
// assertion of a fault listed in cPendingFaults is reported as skipped,
// naming the fault, instead of failing; once a fault is mended it leaves the
// list and its assertion counts again.
constexpr const char* cFaultLineTotal = "the bill lines' total column \"الإجمالي\"";
constexpr const char* cFaultFirstNames = "the names of the first log-in";
constexpr const char* cFaultMoneyFormat = "the trial balance's money format";
constexpr const char* cFaultWindowSize = "the main window's size";
constexpr const char* cFaultMenuCaptions = "the menu captions";
const std::set<std::string> cPendingFaults = {};

void ExpectMended(const char* vFault, bool vHolds, const std::string& vWhat) {
    if (vHolds) return;
    if (cPendingFaults.count(vFault) != 0) {
        std::cout << "[  SKIPPED ] fault being mended, " << vFault << ": " << vWhat << std::endl;
        return;
    }
    ADD_FAILURE() << vFault << ": " << vWhat;
}

// ---- The walk's steps -----------------------------------------------------------------------

class TFdWalk {
public:
    explicit TFdWalk(std::string vSuffix) : FSuffix(std::move(vSuffix)) {}

    // The picture of vForm in the output folder, asserted not blank and
    // readable (ExpectReadable).
    void Picture(TCustomForm& vForm, const std::string& vName) {
        EXPECT_TRUE(stpwtest::ShowsSomething(vForm.Grab())) << vName;
        (void)stpwtest::Picture(vForm, "firstday-" + vName + "-" + FSuffix);
        ExpectReadable(vForm, vName);
    }

    // Whether the text holds a Latin letter outside a key's name in brackets
    // ("بحث (F3)", "تخزين [F9]", "(Ctrl+S)").
    static bool HasLatin(const std::string& vText) {
        static const std::regex shortcut(R"([\(\[]\s*((Ctrl|Alt|Shift|Del|Ins|Enter|Esc|F[0-9]+)\s*\+?\s*)+[\)\]])",
                                         std::regex::icase);
        const std::string words = std::regex_replace(vText, shortcut, "");
        return std::any_of(words.begin(), words.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    }

    // What the window shows a person: no message key in a label, button,
    // link or column title, no column title wider than its column; and in Arabic
    // no English word in a button, link or column title. The GS1 columns'
    // identifiers (GTIN, XD, BN, SN) are the standard's own, and a service's
    // name is its own ("استيراد Paypal").
    void ExpectReadable(TCustomForm& vForm, const std::string& vName) {
        static const std::set<std::string> standard = {"GTIN", "XD", "BN", "SN", "استيراد Paypal"};
        const auto check = [&](const std::string& vWhat, const std::string& vText, bool vWords) {
            if (vText.empty()) return;
            EXPECT_FALSE(stpwtest::LooksLikeAKey(vText)) << vName << ": the " << vWhat << " shows a key: " << vText;
            if (FSuffix == "ar" && vWords && standard.count(vText) == 0) {
                EXPECT_FALSE(HasLatin(vText)) << vName << ": the " << vWhat << " shows English: " << vText;
            }
        };
        prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Control) {
            if (!Control->Visible()) return;
            if (auto* label = dynamic_cast<TLabel*>(Control)) check("label", label->Caption(), false);
            if (auto* button = dynamic_cast<TButton*>(Control)) check("button", button->Caption(), true);
            if (auto* link = dynamic_cast<TToolLink*>(Control)) check("link", link->Caption(), true);
            auto* grid = dynamic_cast<TprmCustomGrid*>(Control);
            if (grid == nullptr || grid->Columns() == nullptr || grid->Widget() == nullptr) return;
            const QFontMetrics metrics(grid->Widget()->font());
            for (Integer i = 0; i < grid->Columns()->Count(); ++i) {
                TprmCustomColumn* column = grid->Columns()->Column(i);
                if (column == nullptr || !column->Visible() || column->Caption().empty()) continue;
                check("column title", column->Caption(), true);
                // A title wider than its column is cut.
                const int drawn = column->DisplayWidth();
                const int needs = metrics.horizontalAdvance(QString::fromStdString(column->Caption()));
                EXPECT_LE(needs, drawn) << vName << ": the column title \"" << column->Caption() << "\" is cut (Width "
                                        << column->Width() << ")";
            }
        });
    }

    // The tool link of the card whose caption is the text vCaption, in the language shown.
    static TToolLink* Link(TprmForm& vForm, const std::string& vCaption) {
        TToolLink* found = nullptr;
        const std::string shown = prmLangs::_(vCaption);
        prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Control) {
            if (auto* link = dynamic_cast<TToolLink*>(Control); link && link->Visible() && link->Caption() == shown)
                found = link;
        });
        return found;
    }

    // The captions of a menu path as the README writes them, in the language shown.
    static std::vector<std::string> Path(std::initializer_list<const char*> vCaptions) {
        std::vector<std::string> path;
        for (const char* caption : vCaptions)
            path.push_back(prmLangs::_(caption));
        return path;
    }
    // A document kind's path: the menus vMenus, then the kind by the name the firm's first log-in gave it.
    std::vector<std::string> KindPath(std::initializer_list<const char*> vMenus, const std::string& vGuid) {
        std::vector<std::string> path = Path(vMenus);
        path.push_back(Psql("select \"MunName\" from \"Muniments\" where \"MunID\" = " + std::to_string(KindID(vGuid))));
        return path;
    }
    // The card at the README's path, opened from the menu bar.
    TprmDBForm* OpenCard(TvqeMainForm& vMain, std::initializer_list<const char*> vPath, const std::string& vClass) {
        return dynamic_cast<TprmDBForm*>(fdwalk::OpenScreen(vMain, Path(vPath), vClass));
    }
    // A new record of the card (F9 on a record shown), its name typed.
    void NewCard(TprmDBForm& vCard, const std::string& vName) {
        if (vCard.DBState() != dbsNew) fdwalk::F9(vCard);
        ASSERT_EQ(vCard.DBState(), dbsNew) << "F9 began a new record";
        stpwtest::TypeInto(vCard, "NameEdit", vName);
    }
    // The record saved by F9; whether it was.
    static bool SaveCard(TprmDBForm& vCard) {
        fdwalk::F9(vCard);
        return vCard.DBState() == dbsBrowse && vCard.ID() != 0;
    }
    // A new document on the screen (F9 on a screen that shows one); whether it began.
    static bool NewDocument(TprmDBForm& vForm) {
        if (vForm.DBState() != dbsNew) fdwalk::F9(vForm);
        return vForm.DBState() == dbsNew;
    }
    // The bill screen of the kind vGuid: "المخزون" > "مستندات" > the kind.
    TstcBilMunimentForm* OpenBillScreen(TvqeMainForm& vMain, const std::string& vGuid) {
        if (!fdwalk::OpenPath(vMain, KindPath({"المخزون", "مستندات"}, vGuid))) return nullptr;
        TstcBilMunimentForm* form = nullptr;
        QElapsedTimer waiting;
        waiting.start();
        while ((form = stpwtest::BillScreen()) == nullptr && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        EXPECT_NE(form, nullptr) << "the kind's entry opened its bill screen";
        return form;
    }

    // The main window opens maximised on a first start, and holds the form vForm it shows.
    static void ExpectHolds(TvqeMainForm& vMain, TCustomForm* vForm) {
        QWidget* window = vMain.Widget()->window();
        if (vForm == nullptr) {
            ExpectMended(cFaultWindowSize, window->isMaximized(),
                         "the main window opens maximised on a first start, not at " +
                             std::to_string(window->width()) + " x " + std::to_string(window->height()));
            return;
        }
        const QSize inside = vMain.Widget()->size();
        const QSize form = vForm->Widget()->window()->frameGeometry().size();
        ExpectMended(cFaultWindowSize, form.width() <= inside.width() && form.height() <= inside.height(),
                     vForm->ClassName() + " of " + std::to_string(form.width()) + " x " +
                         std::to_string(form.height()) + " in a main window of " + std::to_string(inside.width()) +
                         " x " + std::to_string(inside.height()));
    }

    // The menu bar's captions told apart, each wide enough for its caption and its drop-down mark.
    static void ExpectMenuBar(TvqeMainForm& vMain) {
        const std::vector<std::string> captions = fdwalk::BarCaptions(vMain);
        EXPECT_FALSE(captions.empty());
        const std::set<std::string> distinct(captions.begin(), captions.end());
        ExpectMended(cFaultMenuCaptions, distinct.size() == captions.size(),
                     "two menus of one caption: " + ::testing::PrintToString(captions));
        // The simple stock's menu stands beside the stock's on a full install, under a caption of its own.
        EXPECT_NE(prmLangs::_("المخزون"), prmLangs::_("مخزون مبسط"));
        for (const std::string& caption : captions) {
            QToolButton* button = fdwalk::BarButton(vMain, QString::fromStdString(caption));
            if (button == nullptr) continue;
            const int needs = button->fontMetrics().horizontalAdvance(button->text()) +
                              button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
            ExpectMended(cFaultMenuCaptions, button->width() >= needs,
                         "the drop-down mark overlaps \"" + caption + "\" (" + std::to_string(button->width()) +
                             " < " + std::to_string(needs) + ")");
        }
    }

    // The kinds the first log-in made are named in its language.
    void ExpectKindNames(bool vArabic) {
        const std::string other = Psql(std::string("select coalesce(string_agg(\"MunName\", ', ' order by \"MunID\"), '') "
                                                   "from \"Muniments\" where \"MunName\" ~ '") +
                                       (vArabic ? "[A-Za-z]" : "[\u0600-\u06FF]") + "'");
        ExpectMended(cFaultFirstNames, other.empty(),
                     std::string("kinds named in ") + (vArabic ? "English" : "Arabic") + ": " + other);
    }

    // The line totals the grid shows, a text a line, for its first vLines lines.
    static std::vector<std::string> LineTotals(TstcBilItemsGrid& vGrid, size_t vLines) {
        std::vector<std::string> totals;
        for (Integer row = 0; row < Integer(vLines) && row < vGrid.RowCount(); ++row)
            totals.push_back(vGrid.TotalCol != nullptr ? vGrid.TotalCol->GetText(row) : std::string());
        return totals;
    }
    // The line totals before the save and after it: each what the bill stored
    // for its line ("BtmCurTotal"), which psql reads; on a bill without a
    // discount of its own, the line's value after its discount with its tax.
    void ExpectLineTotals(const std::vector<std::string>& vBefore, const std::vector<std::string>& vAfter, Int64 vBill,
                          const fdfigures::TBill* vUndiscounted) {
        std::vector<std::string> wanted;
        const std::string stored = Psql("select trim_scale(abs(\"BtmCurTotal\")) from \"BilItems\" where \"BtmMaster\" = " +
                                        std::to_string(vBill) + " order by \"BtmNumber\"");
        for (size_t from = 0; from <= stored.size() && !stored.empty();) {
            const size_t end = std::min(stored.find('\n', from), stored.size());
            wanted.push_back(stored.substr(from, end - from));
            from = end + 1;
        }
        if (vUndiscounted != nullptr) {
            std::vector<std::string> worked;
            for (const fdfigures::TLine& line : vUndiscounted->Lines)
                worked.push_back(line.Total().Short());
            EXPECT_EQ(wanted, worked) << "the lines stored of bill " << vBill;
        }
        // The figures as the grid shows them, read as decimals (its money format is another matter).
        const auto plain = [](std::vector<std::string> vTexts) {
            for (std::string& text : vTexts) {
                text.erase(std::remove(text.begin(), text.end(), ','), text.end());
                text = D(text).Short();
            }
            return vTexts;
        };
        ExpectMended(cFaultLineTotal, plain(vBefore) == wanted,
                     "before the save " + ::testing::PrintToString(vBefore) + ", not " + ::testing::PrintToString(wanted));
        ExpectMended(cFaultLineTotal, plain(vAfter) == wanted,
                     "after the save " + ::testing::PrintToString(vAfter) + ", not " + ::testing::PrintToString(wanted));
    }

    // The trial balance shown by the report screen's "استعراض", its figures in the money format.
    void ShowTrialBalance(TCustomForm& vScreen) {
        TButton* view = nullptr;
        prmCtrls::WalkControlsPostOrder(&vScreen, [&](TControl* Control) {
            if (auto* button = dynamic_cast<TButton*>(Control);
                button != nullptr && button->Visible() && button->Caption() == prmLangs::_("استعراض"))
                view = button;
        });
        ASSERT_NE(view, nullptr) << "the report screen's button \"استعراض\"";
        const int before = Application()->FormCount();
        fdwalk::Press(*view);
        QElapsedTimer waiting;
        waiting.start();
        while (Application()->FormCount() == before && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        TCustomForm* shown = &vScreen;
        for (int i = Application()->FormCount() - 1; i >= before; --i)
            if (Application()->Forms(i)->Visible()) shown = Application()->Forms(i);
        Picture(*shown, "trial-balance");
        ExpectMoneyFormat(*shown);
        if (shown != &vScreen) {
            shown->Close();
            vqetest::WalkSettle();
        }
    }

    // The report's grids show money as money: two decimals, no raw figure, no English in Arabic.
    void ExpectMoneyFormat(TCustomForm& vReport) {
        static const std::regex number(R"(-?[0-9][0-9,]*(\.[0-9]+)?)");
        std::vector<std::string> raw;
        prmCtrls::WalkControlsPostOrder(&vReport, [&](TControl* Control) {
            auto* grid = dynamic_cast<TprmCustomGrid*>(Control);
            if (grid == nullptr || !grid->Visible() || grid->Columns() == nullptr) return;
            for (Integer i = 0; i < grid->Columns()->Count(); ++i) {
                TprmCustomColumn* column = grid->Columns()->Column(i);
                if (column == nullptr || !column->Visible()) continue;
                for (Integer row = 0; row < grid->RowCount(); ++row) {
                    const std::string text = column->GetText(row);
                    const bool money = std::regex_match(text, number) && text.find('.') != std::string::npos;
                    if ((money && text.size() - text.find('.') != 3) || text.find("[Rows]") != std::string::npos)
                        raw.push_back(text);
                }
            }
        });
        ExpectMended(cFaultMoneyFormat, raw.empty(), "figures shown raw: " + ::testing::PrintToString(raw));
    }

    // Step 1: the second user typed into the users card with an initial
    // password, and given the sales kinds' rights in the card's rights editor.
    Int64 MakeCashier(TvqeMainForm& vMain, const std::vector<std::string>& vSalesSeeds) {
        TprmDBForm* card = OpenCard(vMain, {"عام", "بطاقات", "المستخدمين"}, "TUsersCardForm");
        if (card == nullptr) return 0;
        NewCard(*card, cCashier.Name);
        stpwtest::TypeInto(*card, "LoginNameEdit", cCashier.Login);
        stpwtest::TypeInto(*card, "InitialPassEdit", cCashier.Password);
        Picture(*card, "user");
        EXPECT_TRUE(SaveCard(*card)) << "the cashier's card";
        const Int64 id = card->ID();
        if (TToolLink* rights = Link(*card, "الصلاحيات")) {
            // The rights editor is modal: its steps run inside its loop.
            TThread::Queue([this, &vSalesSeeds] { GrantSales(vSalesSeeds); });
            fdwalk::Press(*rights);
            vqetest::WalkSettle();
        } else {
            ADD_FAILURE() << "the users card shows no rights link";
        }
        stpwtest::CloseCard(*card);
        return id;
    }

    // In the rights editor the users card opened on the cashier: each sales
    // seed clicked in the editor's menu, then its grid's "سماح الكل"; closed.
    void GrantSales(const std::vector<std::string>& vSalesSeeds) {
        TCustomForm* editor = nullptr;
        QElapsedTimer waiting;
        waiting.start();
        while ((editor = ShownNamed("TUsersRulesForm")) == nullptr && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        ASSERT_NE(editor, nullptr) << "the rights link opened the rights editor";
        auto* toolbar = dynamic_cast<TTBXToolbar*>(stpwtest::Named(*editor, "Toolbar"));
        auto* grid = dynamic_cast<TSeedPermissionsGrid*>(stpwtest::Named(*editor, "PermissionsGrid"));
        auto* close = dynamic_cast<TButton*>(stpwtest::Named(*editor, "CloseBtn"));
        EXPECT_TRUE(toolbar != nullptr && grid != nullptr && close != nullptr) << "the editor's controls";
        if (toolbar != nullptr && grid != nullptr)
            for (const std::string& seed : vSalesSeeds) {
                TTBCustomItem* entry = vqetest::WalkEntry(toolbar->Items(), seed);
                EXPECT_NE(entry, nullptr) << seed << " is offered in the rights editor";
                if (entry == nullptr) continue;
                entry->Click();
                vqetest::WalkSettle();
                EXPECT_GT(grid->RowCount(), 0) << "the rights of " << seed;
                if (grid->RowCount() > 0) {
                    EXPECT_TRUE(ChooseFromCellMenu(*grid, 0, *grid->TitleCol, "سماح الكل"))
                        << "the grid's menu offers to allow every right of " << seed;
                }
            }
        if (auto* general = dynamic_cast<TPrivilegesGrid*>(stpwtest::Named(*editor, "PrivilegesGrid")))
            AllowGeneral(*general, cKindsPrivilege);
        else
            ADD_FAILURE() << "the editor's general rights";
        Picture(*editor, "rights");
        if (close != nullptr)
            fdwalk::Press(*close);
        else
            editor->SetModalResult(mrCancel);
        vqetest::WalkSettle();
    }

    // In the general rights grid: every right shown by its title in the
    // language, not its key; the row of vName clicked in its allow column.
    void AllowGeneral(TPrivilegesGrid& vGrid, const std::string& vName) {
        Integer row = -1;
        for (Integer i = 0; i < vGrid.RowCount(); ++i) {
            const std::string name = vGrid.NameCol->ReadRowValue<std::string>(i);
            const std::string title = vGrid.TitleCol->ReadRowValue<std::string>(i);
            if (name == vName) row = i;
            if (FSuffix == "ar") {
                EXPECT_NE(title, name) << "the general right " << name << " shows its key";
            }
        }
        ASSERT_GE(row, 0) << "the general rights list " << vName << ", which the kinds' entries need";
        ClickCell(vGrid, row, *vGrid.AllowCol);
        EXPECT_TRUE(vGrid.AllowCol->ReadRowValue<bool>(row)) << "the click allowed " << vName;
    }

    // The widget of a scrolled control that takes the mouse: its scrolled
    // area's viewport, where the control's rectangles lie.
    static QWidget* MouseTarget(TWinControl& vControl) {
        QWidget* target = vControl.Widget();
        if (target != nullptr && qobject_cast<QAbstractScrollArea*>(target) == nullptr)
            if (auto* area = target->findChild<QAbstractScrollArea*>()) target = area;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
        return target;
    }
    static QPointF Middle(const TRect& vRect) {
        return QPointF((vRect.Left + vRect.Right) / 2.0, (vRect.Top + vRect.Bottom) / 2.0);
    }

    // Where the mouse meets the cell (vRow, vColumn): the widget and the cell's middle on it.
    static std::pair<QWidget*, QPointF> CellPoint(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn) {
        return {MouseTarget(vGrid), Middle(vGrid.GetCellRect(vRow, vColumn.VisibleIndex()))};
    }

    // A click of the left button in the middle of the cell (vRow, vColumn).
    static void ClickCell(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn) {
        const auto [target, at] = CellPoint(vGrid, vRow, vColumn);
        ClickAt(target, at);
    }

    // A click of the left button in the middle of the list's item vIndex.
    static void ClickListItem(TprmCustomListBox& vList, Integer vIndex) {
        TRect item;
        ASSERT_TRUE(vList.GetItemRect(vIndex, item)) << "the item shows";
        ClickAt(MouseTarget(vList), Middle(item));
    }

    // A click of the left button at vAt on the widget vTarget.
    static void ClickAt(QWidget* vTarget, QPointF vAt) {
        ASSERT_NE(vTarget, nullptr);
        const QPointF global = vTarget->mapToGlobal(vAt);
        QMouseEvent press(QEvent::MouseButtonPress, vAt, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vTarget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, vAt, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vTarget, &release);
        vqetest::WalkSettle();
    }

    // The grid's context menu, opened by the right button on the cell (vRow,
    // vColumn), and its entry of the caption vCaption (in the language shown)
    // chosen; false when the menu or the entry did not show.
    static bool ChooseFromCellMenu(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn,
                                   const std::string& vCaption) {
        const auto [target, at] = CellPoint(vGrid, vRow, vColumn);
        if (target == nullptr) return false;
        QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(), target->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(target, &event);
        vqetest::WalkSettle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return false;
        const QString wanted = QString::fromStdString(prmLangs::_(vCaption));
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().remove(QChar(u'&')) == wanted) chosen = action;
        if (chosen != nullptr) {
            menu->setActiveAction(chosen);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        } else {
            menu->close();
        }
        vqetest::WalkSettle();
        return chosen != nullptr;
    }

    // Step 5: the supplier's bill typed on the purchase kind's screen: the
    // supplier chosen by name, the warehouse as the kind's settings give it,
    // each line's code, quantity and price typed; saved by the save command.
    template <size_t N> Int64 TypePurchase(TvqeMainForm& vMain, const TFdLine (&vLines)[N], const char* vCurrency = nullptr) {
        TstcBilMunimentForm* form = OpenBillScreen(vMain, "BuyBill");
        if (form == nullptr || form->ItemsGrid() == nullptr) return 0;
        EXPECT_TRUE(NewDocument(*form)) << "F9 began a new bill";
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        auto* warehouse = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "WarehouseEdit"));
        EXPECT_TRUE(account != nullptr && warehouse != nullptr) << "the header's edits";
        if (account == nullptr || warehouse == nullptr) return 0;
        stpwtest::ChooseIn(*account, cSupplier);
        EXPECT_EQ(std::to_string(warehouse->Data()),
                  Psql(std::string("select \"ElmID\" from \"Warehouses\" where \"ElmName\" = '") + cWarehouse + "'"))
            << "a new bill starts in its kind's warehouse";
        EXPECT_EQ(warehouse->Text(), cWarehouse);
        if (vCurrency != nullptr) {
            auto* currency = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "CurEdit"));
            EXPECT_NE(currency, nullptr) << "the header's currency";
            // The currency's code typed over the base currency a new bill shows.
            if (currency != nullptr) {
                currency->SetFocus();
                vqetest::WalkSettle();
                currency->SelectAll();
                stpwtest::ChooseIn(*currency, vCurrency);
            }
            if (auto* rate = dynamic_cast<TEdit*>(stpwtest::Named(*form, "EquEdit"))) {
                EXPECT_EQ(rate->Text(), cDollar.Rate) << "the currency brings its rate";
            }
        }
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        Integer row = 0;
        for (const TFdLine& line : vLines) {
            stpwtest::TypeCell(grid, row, *grid.BtmElementCol, line.Code);
            stpwtest::TypeCell(grid, row, *grid.QntCol, line.Qnt);
            stpwtest::TypeCell(grid, row, *grid.PriceCol, line.Price);
            ++row;
        }
        Picture(*form, vCurrency != nullptr ? "purchase-dollar" : "purchase");
        if (vCurrency == nullptr) ExpectHolds(vMain, form);
        const std::vector<std::string> before = LineTotals(grid, N);
        Boxer.Boxer->Messages.clear();
        fdwalk::F9(*form);
        EXPECT_EQ(form->DBState(), dbsBrowse) << "F9 saved the bill " << ::testing::PrintToString(Boxer.Boxer->Messages);
        if (form->DBState() == dbsBrowse)
            ExpectLineTotals(before, LineTotals(grid, N), form->ID(),
                             vCurrency != nullptr ? &Day().Dollars : &Day().Purchase);
        const Int64 id = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
        return id;
    }

    // Step 5: the cashier's sale on the sale kind's screen: the customer
    // chosen by name and the bill's discount typed, then the lines scanned
    // in the screen's materials picker ("اختيار مواد"): each barcode typed
    // and entered once per unit; the picker's F9 closes it and saves the bill.
    Int64 TypeSale(TvqeMainForm& vMain) {
        TstcBilMunimentForm* form = OpenBillScreen(vMain, "SaleBill");
        if (form == nullptr || form->ItemsGrid() == nullptr) return 0;
        EXPECT_TRUE(NewDocument(*form)) << "the cashier may add a bill of his kind "
                                           << ::testing::PrintToString(Boxer.Boxer->Messages);
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        TToolLink* picker = Link(*form, "اختيار مواد");
        EXPECT_NE(picker, nullptr) << "the sale screen links the materials picker";
        if (form->DBState() != dbsNew || account == nullptr || picker == nullptr) {
            form->Close();
            vqetest::WalkSettle();
            return 0;
        }
        stpwtest::ChooseIn(*account, cCustomer);
        stpwtest::TypeInto(*form, "DiscountEdit", cSaleDiscount);
        // The customer buys on his account: the payment dialog the save
        // shows is cancelled, and the kind saves the bill unpaid.
        bool asked = false;
        const bool scanned = Answering<TstcPayInternalForm>(
            [&](TstcPayInternalForm& Dialog) {
                asked = true;
                EXPECT_EQ(Dialog.RequireValueLbl.Caption(), cSaleNet) << "the payment dialog asks the bill's net";
                fdwalk::Press(Dialog.CancelBtn);
            },
            [&] {
                EXPECT_TRUE(Answering<TstcSelectSaleMaterialsForm>([&](auto& Picker) { ScanSale(Picker); },
                                                                   [&] { fdwalk::Press(*picker); }))
                    << "the link opened the materials picker";
            });
        EXPECT_TRUE(scanned && asked) << "the save asked the payment";
        Picture(*form, "sale");
        const std::vector<std::string> saved = LineTotals(*form->ItemsGrid(), std::size(cSale));
        if (form->DBState() == dbsBrowse) ExpectLineTotals(saved, saved, form->ID(), nullptr);
        EXPECT_EQ(form->DBState(), dbsBrowse) << "the picker's OK saved the bill "
                                              << ::testing::PrintToString(Boxer.Boxer->Messages);
        const Int64 id = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (id != 0) PrintBill(*form);
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
        return id;
    }

    // Runs vAction; the first modal dialog of class TDialog shown meanwhile
    // is handed to vAnswer, which closes it (else it is cancelled, failing).
    // Whether it showed.
    template <class TDialog>
    bool Answering(const std::function<void(TDialog&)>& vAnswer, const std::function<void()>& vAction) {
        bool shown = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<TDialog*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
            if (dialog == nullptr) return;
            answer.stop();
            shown = true;
            vAnswer(*dialog);
            vqetest::WalkSettle();
            if (dialog->Visible() && dialog->ModalResult() == mrNone) {
                ADD_FAILURE() << dialog->ClassName() << " stayed open " << ::testing::PrintToString(Boxer.Boxer->Messages);
                dialog->SetModalResult(mrCancel);
            }
        });
        answer.start(20);
        vAction();
        answer.stop();
        vqetest::WalkSettle();
        return shown;
    }

    // Step 5: the walk-in customer's sale typed by code on the sale kind's
    // screen; the save's payment dialog takes what he hands over and shows
    // the change, which the change dialog then shows again.
    Int64 TypeCashSale(TvqeMainForm& vMain, std::string& vShownChange) {
        TstcBilMunimentForm* form = OpenBillScreen(vMain, "SaleBill");
        if (form == nullptr || form->ItemsGrid() == nullptr) return 0;
        EXPECT_TRUE(NewDocument(*form)) << "F9 began a new bill";
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        EXPECT_TRUE(form->DBState() == dbsNew && account != nullptr);
        if (form->DBState() != dbsNew || account == nullptr) return 0;
        stpwtest::ChooseIn(*account, cWalkIn);
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        Integer row = 0;
        ShowColumn(grid, *grid.DiscountRateCol);
        for (const TFdCashLine& line : cCashSale) {
            stpwtest::TypeCell(grid, row, *grid.BtmElementCol, line.Code);
            if (line.Unit != nullptr) {
                stpwtest::TypeCell(grid, row, *grid.UnityCol, line.Unit);
                EXPECT_EQ(grid.UnityCol->GetText(row), line.Unit) << "the unit picked in the line";
                EXPECT_EQ(grid.PriceCol->GetText(row), cMilkBox.Price) << "the box's price follows its unit";
                EXPECT_EQ(grid.SizeCol->GetText(row), cMilkBox.Exchange) << "a box is 12 tins";
            }
            stpwtest::TypeCell(grid, row, *grid.QntCol, line.Qnt);
            if (line.DiscountRate != nullptr) stpwtest::TypeCell(grid, row, *grid.DiscountRateCol, line.DiscountRate);
            ++row;
        }
        Picture(*form, "cash-sale");
        const std::vector<std::string> before = LineTotals(grid, std::size(cCashSale));
        Boxer.Boxer->Messages.clear();
        bool changed = false;
        const bool paid = Answering<TstcPayInternalForm>(
            [&](TstcPayInternalForm& Dialog) {
                EXPECT_EQ(Dialog.RequireValueLbl.Caption(), cCashSaleNet) << "the payment dialog asks the bill's net";
                EXPECT_EQ(Dialog.RemainValueLbl.Caption(), "") << "no change before an amount is typed";
                stpwtest::TypeKeys(Dialog.PayValueEdit, cHandedOver);
                EXPECT_EQ(Dialog.RemainValueLbl.Caption(), cChange) << "the change, shown as it is typed";
                Picture(Dialog, "payment");
                fdwalk::Press(Dialog.OKBtn);
            },
            [&] {
                changed = Answering<TstcPayBackForm>(
                    [&](TstcPayBackForm& Dialog) {
                        vShownChange = Dialog.RemainValueLbl.Caption();
                        Picture(Dialog, "change");
                        fdwalk::Press(Dialog.OKBtn);
                    },
                    [&] { fdwalk::F9(*form); });
            });
        EXPECT_TRUE(paid) << "the save asked the payment";
        EXPECT_TRUE(changed) << "the change was shown";
        if (form->DBState() == dbsBrowse)
            ExpectLineTotals(before, LineTotals(grid, std::size(cCashSale)), form->ID(), &Day().Cash);
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer.Boxer->Messages);
        const Int64 id = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
        return id;
    }

    // A column the grid hides on a new firm shown as a user shows it: the
    // grid's menu entry "خصائص" opens its designer, where the column's
    // visible mark is clicked, and OK.
    void ShowColumn(TprmCustomGrid& vGrid, TprmCustomColumn& vColumn) {
        EXPECT_FALSE(vColumn.Visible()) << "a new firm's grid hides " << vColumn.Caption();
        TprmCustomColumn* shown = nullptr;
        for (Integer i = 0; i < vGrid.Columns()->Count() && shown == nullptr; ++i)
            if (vGrid.Columns()->Column(i)->Visible()) shown = vGrid.Columns()->Column(i);
        ASSERT_NE(shown, nullptr);
        bool chosen = false;
        EXPECT_TRUE(Answering<TDesignGridsForm>(
            [&](TDesignGridsForm& Designer) {
                Integer row = -1;
                for (Integer i = 0; i < Designer.ColumnsGrid->RowCount(); ++i)
                    if (Designer.CaptionCol->ReadRowValue<std::string>(i) == vColumn.Caption()) row = i;
                ASSERT_GE(row, 0) << "the designer lists " << vColumn.Caption();
                ClickCell(*Designer.ColumnsGrid, row, *Designer.IsVisibleCol);
                EXPECT_TRUE(Designer.IsVisibleCol->ReadRowValue<bool>(row)) << "the click marked it visible";
                Picture(Designer, "grid-designer");
                fdwalk::Press(*Designer.OkBtn);
            },
            [&] { chosen = ChooseFromCellMenu(vGrid, 0, *shown, "خصائص"); }))
            << "the grid's menu opened its designer";
        EXPECT_TRUE(chosen) << "the grid's menu offers its properties";
        EXPECT_TRUE(vColumn.Visible()) << vColumn.Caption() << " shows";
        // The bill screen is active again: the keys typed next reach its grid.
        EXPECT_EQ(QApplication::activeWindow(), vGrid.Widget()->window()) << "the designer gave the activation back";
    }

    // What the cash sale stored: the bill on the walk-in buyers' account, the
    // payment of its net that settles it (the cash debited), and the amount
    // handed over beside the net in the payments log, whose difference is
    // the change.
    void ExpectCashSale(Int64 vSale) {
        const std::string sale = std::to_string(vSale);
        const TFdDay& day = Day();
        EXPECT_EQ(Psql("select \"BilCurCredit\" - \"BilCurDebit\" from \"Bills\" where \"BilID\" = " + sale),
                  day.Cash.Net().Text(4));
        ExpectTaxRows(vSale, day.Cash);
        EXPECT_EQ(Psql("select u.\"SelmName\", \"BtmQnt\", \"BtmUntSize\", \"BtmCredit\", \"BtmPrice\", "
                       "\"BtmDiscountRate\", \"BtmDiscount\", \"BtmTax\" from \"BilItems\" i join \"Units\" u on "
                       "u.\"SelmID\" = i.\"BtmUnity\" where \"BtmMaster\" = " + sale + " order by \"BtmNumber\""),
                  std::string(cPiece) + "|" + (-day.Cash.Lines[0].Quantity).Text(4) + "|1|" +
                      day.Cash.Lines[0].Quantity.Text(4) + "|" + day.Cash.Lines[0].Price.Short() + "|" +
                      cCashSale[0].DiscountRate + "|" + (-day.Cash.Lines[0].Discount).Short() + "|" +
                      (-day.Cash.Lines[0].Tax()).Text(4) + "\n" + cBox + "|" + (-day.Cash.Lines[1].Quantity).Text(4) +
                      "|" + cMilkBox.Exchange + "|" + (day.Cash.Lines[1].Quantity * D(cMilkBox.Exchange)).Text(4) + "|" +
                      day.Cash.Lines[1].Price.Short() + "|0|0|" + day.Cash.Lines[1].Tax().Text(4))
            << "the sugar's discount taken off before its VAT; the box of milk at its own price, 12 tins out";
        EXPECT_EQ(Psql("select \"BiplValue\", \"BiplPay\", \"BiplPay\" - \"BiplValue\" from \"BilInternalPayLog\" "
                       "where \"BiplBill\" = " + sale),
                  day.Cash.Net().Text(4) + "|" + day.Handed.Text(4) + "|" + day.Change.Text(4))
            << "the net, what was handed over and the change";
        EXPECT_EQ(Psql("select count(*), sum(\"PayValue\") from \"Payments\" where \"PayRefID\" = " + sale),
                  "1|" + day.Cash.Net().Text(4))
            << "one payment of the net";
        EXPECT_EQ(Psql("select string_agg(a.\"ElmCode\" || ':' || \"ItmCurDebit\" || '/' || \"ItmCurCredit\", ' ' "
                       "order by a.\"ElmCode\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                       "i.\"ItmMaster\" join \"Accounts\" a on a.\"ElmID\" = i.\"ItmAccount\" where v.\"VouRefID\" = "
                       "(select \"PayID\" from \"Payments\" where \"PayRefID\" = " + sale + ") and v.\"VouMuniment\" = "
                       "(select \"PayMuniment\" from \"Payments\" where \"PayRefID\" = " + sale + ")"),
                  "1101:" + day.Cash.Net().Text(4) + "/0.0000 1202:0.0000/" + day.Cash.Net().Text(4))
            << "the cash box takes the net, the walk-in buyer is settled";
    }

    // Step 5: the saved bill printed by the screen's print, the print
    // confirmation answered OK; the print server's default queue takes it
    // (ExpectPrintedBill reads it back).
    void PrintBill(TstcBilMunimentForm& vForm) {
        EXPECT_TRUE(Answering<TPrintPageFrom>(
            [&](TPrintPageFrom& Dialog) {
                Picture(Dialog, "print");
                fdwalk::Press(Dialog.OkBtn);
            },
            [&] { vForm.PrintClick(); }))
            << "the print asked its confirmation " << ::testing::PrintToString(Boxer.Boxer->Messages);
    }

    // Step 6: the customer's partial return on the screen of the sales taken
    // back: the customer chosen by name, his sale picked in the screen's bills
    // picker, 1 of its 2 rice typed as returned; saved by the save command.
    Int64 TypeReturn(TvqeMainForm& vMain, Int64 vSale) {
        auto* form = dynamic_cast<TstcBilMunimentForm*>(
            fdwalk::OpenScreen(vMain, KindPath({"المخزون", "مستندات"}, cReturnKind), "TstockplugSaleReturnForm"));
        if (form == nullptr) return 0;
        EXPECT_TRUE(NewDocument(*form)) << "F9 began a new return";
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        auto* button = dynamic_cast<TButton*>(stpwtest::Named(*form, "SoldBillButton"));
        EXPECT_TRUE(account != nullptr && button != nullptr) << "the customer and the bills picker";
        if (account == nullptr || button == nullptr) return 0;
        stpwtest::ChooseIn(*account, cCustomer);
        EXPECT_TRUE(Answering<TstcSelectBillsForm>(
            [&](TstcSelectBillsForm& Picker) {
                TstcSelectBillsGrid& bills = Picker.AccBillsGrid();
                Integer row = -1;
                for (Integer i = 0; i < bills.RowCount(); ++i)
                    if (Picker.IDCol->ReadRowValue<std::string>(i) == std::to_string(vSale)) row = i;
                EXPECT_EQ(bills.RowCount(), 1) << "the customer's sale alone (the cash sale was the walk-in buyer's)";
                ASSERT_GE(row, 0) << "the picker lists the sale";
                ClickCell(bills, row, *Picker.IDCol);
                Picture(Picker, "return-bills");
                PressKey(bills, Qt::Key_Return);
            },
            [&] { fdwalk::Press(*button); }))
            << "the button opened the bills picker";
        auto* grid = dynamic_cast<TstcSalesBackGrid*>(form->ItemsGrid());
        EXPECT_NE(grid, nullptr);
        if (grid == nullptr) return 0;
        EXPECT_EQ(grid->RowCount(), 3) << "the sale's three lines";
        if (grid->RowCount() > 0) {
            EXPECT_EQ(grid->BakRemainQntCol->ReadRowValue<Currency>(0), Currency(2)) << "the 2 rice may come back";
            stpwtest::TypeCell(*grid, 0, *grid->BakQntCol, cReturnedQnt);
            EXPECT_EQ(rtl::CurrToStr(grid->BakTotalCol->ReadRowValue<Currency>(0)), cReturnNet);
        }
        Picture(*form, "return");
        Boxer.Boxer->Messages.clear();
        fdwalk::F9(*form);
        const std::vector<std::string> messages = Boxer.Boxer->Messages;
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(messages);
        const Int64 id = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
        return id;
    }

    // The return as psql reads it: on the first sale, 1 rice back in at the
    // sale line's price less its part of the bill's discount, with its part
    // of the VAT: the customer is credited 27.37, the sales returns debited
    // 23.80 and the output VAT 3.57.
    void ExpectReturn(Int64 vReturn, Int64 vSale) {
        const std::string bill = std::to_string(vReturn);
        const fdfigures::TBill& back = Day().Return;
        EXPECT_EQ(Psql("select \"BilRefID\", a.\"ElmCode\", \"BilCurDebit\" - \"BilCurCredit\" from \"Bills\" b join "
                       "\"Accounts\" a on a.\"ElmID\" = b.\"BilAccount\" where \"BilID\" = " + bill),
                  std::to_string(vSale) + "|" + cCustomerCode + "|" + back.Net().Text(4));
        EXPECT_EQ(Psql("select m.\"ElmCode\", i.\"BtmDebit\", i.\"BtmPrice\", i.\"BtmTax\" from \"BilItems\" i join "
                       "\"Materials\" m on m.\"ElmID\" = i.\"BtmElement\" where \"BtmMaster\" = " + bill),
                  LinesOf(back, [](const fdfigures::TLine& Line) {
                      return Line.Code + "|" + Line.Quantity.Text(4) + "|" + Line.Price.Short() + "|" + Line.Tax().Text(4);
                  }));
        ExpectTaxRows(vReturn, back);
        EXPECT_EQ(Psql("select string_agg(code || ':' || debit || '/' || credit, ' ' order by code) from (select "
                       "a.\"ElmCode\" code, sum(\"ItmCurDebit\") debit, sum(\"ItmCurCredit\") credit from \"VouItems\" i "
                       "join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" join \"Accounts\" a on a.\"ElmID\" = "
                       "i.\"ItmAccount\" where v.\"VouRefID\" = " + bill + " group by 1) t"),
                  "1201:0.0000/" + back.Net().Text(4) + " 2201:" + back.Tax().Text(4) + "/0.0000 4102:" +
                      (back.Value() - back.Discount).Text(4) + "/0.0000")
            << "the customer credited the return's net and VAT";
    }

    // What the warehouse holds at the end of the sales, in pieces: the rice
    // 100 bought less 2 sold and 1 back; the sugar 50 and 10 bought less 3
    // and 3 sold; the milk 24 bought less 1 tin and a box of 12.
    void ExpectStock() {
        const TFdDay& day = Day();
        std::map<std::string, TDecimal> held;
        for (const fdfigures::TBill* bill : {&day.Purchase, &day.Dollars, &day.Return})
            for (const fdfigures::TLine& line : bill->Lines)
                held[line.Code] += line.Quantity;
        for (const fdfigures::TLine& line : day.Sale.Lines)
            held[line.Code] -= line.Quantity;
        for (size_t i = 0; i < day.Cash.Lines.size(); ++i)
            held[day.Cash.Lines[i].Code] -= day.Cash.Lines[i].Quantity * D(cCashSale[i].Unit != nullptr ? cMilkBox.Exchange : "1");
        std::string expected;
        for (const auto& [code, quantity] : held)
            expected += (expected.empty() ? "" : "\n") + code + "|" + quantity.Text(4);
        EXPECT_EQ(Psql("select m.\"ElmCode\", sum(\"BtmDebit\") - sum(\"BtmCredit\") from \"BilItems\" i join "
                       "\"Materials\" m on m.\"ElmID\" = i.\"BtmElement\" group by 1 order by 1"),
                  expected);
    }

    // In the materials picker: each line's barcode typed into its edit and
    // entered, once per unit; then F9.
    void ScanSale(TstcSelectSaleMaterialsForm& vPicker) {
        for (const TFdSold& line : cSale)
            for (int unit = 0; unit < std::stoi(line.Qnt); ++unit) {
                stpwtest::TypeKeys(vPicker.BarcodesEdit, line.Barcode);
                PressKey(vPicker.BarcodesEdit, Qt::Key_Return);
            }
        Picture(vPicker, "picker");
        PressKey(vPicker.BarcodesEdit, Qt::Key_F9);
        if (vPicker.Visible() && vPicker.ModalResult() != mrOk) {
            ADD_FAILURE() << "F9 did not close the picker";
            vPicker.SetModalResult(mrCancel);
        }
    }

    // One key pressed and let go on the control that has the focus in vControl.
    static void PressKey(TWinControl& vControl, int vKey) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : vControl.Widget();
        QKeyEvent press(QEvent::KeyPress, vKey, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, vKey, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        vqetest::WalkSettle();
    }


    // Step 7: the customer's payment on the receipt kind a new firm starts
    // with: the cash box that takes it ("حساب المستفيد") and the customer
    // ("حساب الحركة") chosen by name, the bill's net typed; saved by the
    // save command.
    Int64 TypeReceipt(TvqeMainForm& vMain) {
        auto* form = dynamic_cast<TprmDBForm*>(fdwalk::OpenScreen(
            vMain, KindPath({"محاسبة", "سندات القيد", "اشعارات"}, "DebitPayments"), "TPaymentsForm"));
        if (form == nullptr) return 0;
        EXPECT_TRUE(NewDocument(*form)) << "F9 began a new receipt";
        for (const auto& [edit, text] : {std::pair{"AccBenefitEdit", cChart[0].Name}, std::pair{"AccMoveEdit", cCustomer}})
            if (auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(*form, edit)))
                stpwtest::ChooseIn(*control, text);
            else
                ADD_FAILURE() << "the receipt screen has no " << edit;
        stpwtest::TypeInto(*form, "ValueEdit", cReceiptValue);
        Picture(*form, "receipt");
        Boxer.Boxer->Messages.clear();
        fdwalk::F9(*form);
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer.Boxer->Messages);
        const Int64 id = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
        return id;
    }

    // The receipt's voucher moves the bill's net from the customer to the
    // cash box: the customer's account balances again.
    void ExpectReceipt(Int64 vReceipt) {
        EXPECT_EQ(Psql("select string_agg(a.\"ElmCode\" || ':' || \"ItmCurDebit\" || '/' || \"ItmCurCredit\", ' ' "
                       "order by \"ItmCurDebit\" desc) from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                       "i.\"ItmMaster\" join \"Accounts\" a on a.\"ElmID\" = i.\"ItmAccount\" where v.\"VouRefID\" = " +
                       std::to_string(vReceipt) + " and v.\"VouMuniment\" = (select \"PayMuniment\" from \"Payments\" "
                       "where \"PayID\" = " + std::to_string(vReceipt) + ")"),
                  "1101:" + Day().Receipt.Text(4) + "/0.0000 1201:0.0000/" + Day().Receipt.Text(4));
        EXPECT_EQ(Psql("select sum(\"ItmCurDebit\") - sum(\"ItmCurCredit\") from \"VouItems\" i join \"Accounts\" a on "
                       "a.\"ElmID\" = i.\"ItmAccount\" where a.\"ElmCode\" = '1201'"),
                  "0.0000")
            << "the customer owes nothing";
    }

    // Step 7: the trial balance, the account statement and the materials'
    // movement, each opened from its menu entry without a message, pictured
    // and closed.
    // Step 6: the e-invoicing screen of the stock tools: an agent made and
    // onboarded against the portal's stand-in, given to the sale kind and to
    // the kind of the sales taken back in the kinds grid, then the day's
    // bills ticked and sent. The grid offers the kinds that are e-invoiced
    // (sales, notes, sales taken back), not a new firm's plain sale-return
    // kind. The bills' rows as the screen listed them before sending and
    // after (-1: not listed).
    std::pair<std::vector<Integer>, std::vector<Integer>> SendEInvoices(TvqeMainForm& vMain,
                                                                        const std::vector<Int64>& vBills) {
        TCustomForm* screen =
            fdwalk::OpenScreen(vMain, Path({"المخزون", "ادوات", "الفوترة الالكترونية"}), "TstockplugEInvoiceForm");
        if (screen == nullptr) return {};
        ExpectPortalAnswers(*screen);
        Picture(*screen, "einvoice");
        stpwtest::TOnboardingSeen seen;
        Boxer.Boxer->Messages.clear();
        EXPECT_TRUE(stpwtest::OnboardAgent(*screen, cEInvoiceAgent, seen,
                                           [this](TCustomForm& vForm, const std::string& vName) { Picture(vForm, vName); }));
        EXPECT_FALSE(stpwtest::LooksLikeAKey(seen.OTPPrompt)) << seen.OTPPrompt;
        auto* kinds = dynamic_cast<TMunEInvoiceGrid*>(stpwtest::Named(*screen, "KindsGrid"));
        auto* saveKinds = dynamic_cast<TButton*>(stpwtest::Named(*screen, "SaveKindsBtn"));
        auto* loadBills = dynamic_cast<TButton*>(stpwtest::Named(*screen, "LoadBillsBtn"));
        EXPECT_TRUE(kinds && saveKinds && loadBills) << "the screen's kinds and bills";
        std::pair<std::vector<Integer>, std::vector<Integer>> rows;
        if (kinds && saveKinds && loadBills) {
            for (const char* kind : {"SaleBill", cReturnKind})
                EXPECT_NE(stpwtest::TypeKindsAgent(*screen, *kinds, KindID(kind), cEInvoiceAgent), "") << kind;
            EXPECT_EQ(stpwtest::RowOfTag(*kinds, KindID("RetSaleBill")), -1) << "the sale-return kind is not e-invoiced";
            fdwalk::Press(*saveKinds);
            vqetest::WalkSettle();
            fdwalk::Press(*loadBills);
            vqetest::WalkSettle();
            Picture(*screen, "einvoice-bills");
            rows.first = stpwtest::SendBills(*screen, vBills);
            fdwalk::Press(*loadBills);
            vqetest::WalkSettle();
            auto* bills = dynamic_cast<TstcEInvoicesGrid*>(stpwtest::Named(*screen, "BillsGrid"));
            for (const Int64 bill : vBills)
                rows.second.push_back(bills != nullptr ? stpwtest::RowOfTag(*bills, bill) : -1);
        }
        EXPECT_EQ(Boxer.Boxer->Messages.size(), 2u) << "the onboarding's two answers alone "
                                                    << ::testing::PrintToString(Boxer.Boxer->Messages);
        screen->Close();
        vqetest::WalkSettle();
        return rows;
    }

    // Before any step the screen shows where its portal is (the client's
    // default, the stand-in's) and, once its check answers, that it answers,
    // in the language shown.
    static void ExpectPortalAnswers(TCustomForm& vScreen) {
        auto* address = dynamic_cast<TprmCustomEdit*>(stpwtest::Named(vScreen, "PortalAddressEdit"));
        auto* state = dynamic_cast<TLabel*>(stpwtest::Named(vScreen, "PortalStateLbl"));
        ASSERT_TRUE(address != nullptr && state != nullptr) << "the screen shows its portal";
        EXPECT_EQ(address->LabelText(), prmLangs::_("عنوان البوابة"));
        EXPECT_TRUE(address->Text().starts_with(prmEInvoices::ZatcaGateway())) << address->Text();
        QElapsedTimer waiting;
        waiting.start();
        while (state->Caption() == prmLangs::_("جار الاتصال بالبوابة") && waiting.elapsed() < 15000)
            vqetest::WalkSettle();
        EXPECT_TRUE(state->Caption().starts_with(prmLangs::_("البوابة تجيب"))) << state->Caption();
    }

    // The customer's sale cleared as a standard invoice (he has a VAT
    // number), the walk-in sale reported as a simplified one, the return
    // cleared as a credit note on the customer's sale; each stating, in its
    // row and in its signed XML, the VAT and the net its bill, its print and
    // its voucher state.
    void ExpectEInvoices(Int64 vSale, Int64 vCash, Int64 vReturn) {
        const auto einvoice = [&](Int64 vBill) {
            return Psql("select concat_ws('|', \"EinvStatus\", \"EinvIsStandard\", \"EinvReported\", "
                        "trim_scale(abs(\"EinvRefTax\")), trim_scale(abs(\"EinvRefTotal\"))) from \"EInvoices\" "
                        "where \"EinvRefID\" = " + std::to_string(vBill));
        };
        EXPECT_EQ(einvoice(vSale), "CLEARED|t|t|" + Day().Sale.Tax().Short() + "|" + cSaleNet);
        EXPECT_EQ(einvoice(vCash), "REPORTED|f|t|" + Day().Cash.Tax().Short() + "|" + cCashSaleNet);
        EXPECT_EQ(einvoice(vReturn), std::string("CLEARED|t|t|") + cReturnVAT + "|" + cReturnNet);
        EXPECT_EQ(Psql("select count(*) from \"EInvoices\""), "3");
        // The signed XML: the type (388 an invoice, 381 a credit note) and
        // its name (01 standard, 02 simplified), the buyer's VAT number, the
        // VAT, the amount payable and the invoice a credit note refers to.
        const auto xml = [&](Int64 vBill) {
            return Psql(
                "select concat_ws('|', (xpath('/i:Invoice/cbc:InvoiceTypeCode/text()', x, ns))[1], "
                "substr(((xpath('/i:Invoice/cbc:InvoiceTypeCode/@name', x, ns))[1])::text, 1, 2), "
                "(xpath('/i:Invoice/cac:AccountingCustomerParty/cac:Party/cac:PartyTaxScheme/cbc:CompanyID/text()', x, "
                "ns))[1], (xpath('/i:Invoice/cac:TaxTotal/cbc:TaxAmount/text()', x, ns))[1], "
                "(xpath('/i:Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount/text()', x, ns))[1], "
                "(xpath('/i:Invoice/cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID/text()', x, ns))[1]) "
                "from (select regexp_replace(\"EinvInvoice\", '^<\\?xml[^>]*\\?>', '')::xml x, array[array['i', "
                "'urn:oasis:names:specification:ubl:schema:xsd:Invoice-2'], array['cac', "
                "'urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2'], array['cbc', "
                "'urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2']] ns from \"EInvoices\" "
                "where \"EinvRefID\" = " + std::to_string(vBill) + ") t");
        };
        const std::string saleNumber =
            Psql("select \"EinvNumber\" from \"EInvoices\" where \"EinvRefID\" = " + std::to_string(vSale));
        EXPECT_NE(saleNumber, "");
        EXPECT_EQ(xml(vSale), std::string("388|01|") + cBuyerAddress[0].Value + "|" + Day().Sale.Tax().Text(2) + "|" + cSaleNet);
        EXPECT_EQ(xml(vCash), "388|02|" + Day().Cash.Tax().Text(2) + "|" + cCashSaleNet);
        EXPECT_EQ(xml(vReturn), std::string("381|01|") + cBuyerAddress[0].Value + "|" + cReturnVAT + "|" + cReturnNet +
                                    "|" + saleNumber);
    }

    // The day's end in the books: the cash box holds the walk-in sale and
    // the customer's receipt (571.05 + 102.27), neither buyer owes anything,
    // and the output VAT owed is what the three e-invoices state: 11.34 and
    // 4.05 less the credit note's 3.57. The trial balance balances.
    void ExpectDayEnd() {
        EXPECT_EQ(Psql("select string_agg(code || ':' || balance, ' ' order by code) from (select a.\"ElmCode\" code, "
                       "sum(i.\"ItmCurDebit\" - i.\"ItmCurCredit\") balance from \"VouItems\" i join \"Accounts\" a on "
                       "a.\"ElmID\" = i.\"ItmAccount\" where a.\"ElmCode\" in ('1101', '1201', '1202', '2201') "
                       "group by 1) t"),
                  "1101:" + Day().CashBox.Text(4) + " 1201:0.0000 1202:0.0000 2201:" + (-Day().OutputVAT).Text(4))
            << "in riyals, the day's only currency on these accounts";
        EXPECT_EQ(Psql("select sum(case when m.\"MunGuid\" = '" + std::string(cReturnKind) + "' then -1 else 1 end * "
                       "abs(e.\"EinvRefTax\")) from \"EInvoices\" e join \"Muniments\" m on m.\"MunID\" = "
                       "e.\"EinvRefMuniment\""),
                  Day().OutputVAT.Text(4))
            << "the e-invoices' VAT, the credit note taken off";
        EXPECT_EQ(Psql("select round((sum(\"ItmDebit\") - sum(\"ItmCredit\"))::numeric, 4) from \"VouItems\""), "0.0000")
            << "the trial balance balances";
    }

    void OpenReports(TvqeMainForm& vMain) {
        const std::pair<const char*, std::vector<std::string>> reports[] = {
            {"repAccBalances", Path({"محاسبة", "تقارير", "اجمالية", "ميزان المراجعة"})},
            {"repAccEntire", Path({"محاسبة", "تقارير", "تفصيلية", "كشف حساب تفصيلي"})},
            {"repBtmMovement", Path({"المخزون", "تقارير", "تحليل حركة المواد"})},
        };
        for (const auto& [seed, path] : reports) {
            SCOPED_TRACE(seed);
            Boxer.Boxer->Messages.clear();
            if (!fdwalk::OpenPath(vMain, path)) continue;
            EXPECT_TRUE(Boxer.Boxer->Messages.empty()) << ::testing::PrintToString(Boxer.Boxer->Messages);
            TCustomForm* shown = nullptr;
            for (int i = Application()->FormCount() - 1; i >= 0 && shown == nullptr; --i)
                if (TCustomForm* form = Application()->Forms(i); form != &vMain && form->Visible()) shown = form;
            EXPECT_NE(shown, nullptr) << "the entry opened the report's screen";
            if (shown == nullptr) continue;
            Picture(*shown, seed);
            if (std::string(seed) == "repAccBalances") ShowTrialBalance(*shown);
            shown->Close();
            vqetest::WalkSettle();
        }
    }

    // The shown form of the class named vClass, or nullptr.
    static TCustomForm* ShownNamed(const std::string& vClass) {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (TCustomForm* form = Application()->Forms(i); form->Visible() && form->ClassName() == vClass)
                return form;
        return nullptr;
    }

    // Step 2: the chart typed into the accounts card; on the customer's
    // card his VAT number and address, typed on its descriptors page.
    void TypeChart(TvqeMainForm& vMain) {
        TprmDBForm* card = OpenCard(vMain, {"محاسبة", "بطاقات", "الحسابات"}, "TAccountsCardForm");
        if (card == nullptr) return;
        for (const TFdAccount& account : cChart) {
            SCOPED_TRACE(account.Code);
            NewCard(*card, account.Name);
            stpwtest::TypeInto(*card, "AccCodeEdit", account.Code);
            if (std::string(account.Code) == cCustomerCode) {
                Picture(*card, "account");
                TypeBuyerAddress(*card);
            }
            EXPECT_TRUE(SaveCard(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
        }
        stpwtest::CloseCard(*card);
    }

    // On the accounts card: its descriptors page shown by a click on its tab,
    // each descriptor's value typed into its row's value cell.
    void TypeBuyerAddress(TprmDBForm& vCard) {
        auto* pages = dynamic_cast<TprmPageControl*>(stpwtest::Named(vCard, "PageControl"));
        auto* grid = dynamic_cast<TaccDescriptorsGrid*>(stpwtest::Named(vCard, "AccDescriptorsGrid"));
        ASSERT_TRUE(pages != nullptr && grid != nullptr) << "the card's pages and its descriptors";
        ClickAt(pages->Widget(), Middle(pages->GetTabRect(2)));
        EXPECT_EQ(pages->PageIndex(), 2) << "the click on the tab showed the descriptors";
        ASSERT_NE(grid->DescriptorCol(), nullptr);
        ASSERT_NE(grid->ValueCol(), nullptr);
        EXPECT_EQ(grid->RowCount(), Integer(std::size(cBuyerAddress))) << "a row per descriptor of the accounts";
        for (const TFdDescriptor& descriptor : cBuyerAddress) {
            SCOPED_TRACE(descriptor.Code);
            Integer row = -1;
            for (Integer i = 0; i < grid->RowCount(); ++i)
                if (grid->DescriptorCol()->GetText(i) == descriptor.Name) row = i;
            ASSERT_GE(row, 0) << "the card lists the descriptor";
            stpwtest::TypeCell(*grid, row, *grid->ValueCol(), descriptor.Value);
        }
        Picture(vCard, "account-address");
    }

    // Step 2: the descriptors of a buyer's VAT number and address typed into
    // the descriptors card: each one's name and code, the accounts ticked
    // among the classes it describes.
    void TypeDescriptors(TvqeMainForm& vMain) {
        auto* card = dynamic_cast<TDescriptorsCardForm*>(
            OpenCard(vMain, {"عام", "بطاقات", "بطاقة الواصفات"}, "TDescriptorsCardForm"));
        if (card == nullptr) return;
        for (const TFdDescriptor& descriptor : cBuyerAddress) {
            SCOPED_TRACE(descriptor.Code);
            NewCard(*card, descriptor.Name);
            stpwtest::TypeInto(*card, "CodeEdit", descriptor.Code);
            TvqeDscGuidsGrid& classes = card->GuidsGrid;
            Integer row = -1;
            for (Integer i = 0; i < classes.RowCount(); ++i)
                if (classes.Columns()->GetForceRows(i)->Name() == "Accounts") row = i;
            ASSERT_GE(row, 0) << "the card lists the accounts among the classes";
            ASSERT_NE(classes.CheckedCol(), nullptr);
            // The list is longer than its box: the cursor taken down to the
            // accounts by the arrow key, ticked by the space bar.
            classes.SetFocus();
            vqetest::WalkSettle();
            classes.SetCurCell(0, classes.CheckedCol()->VisibleIndex(), false, false);
            for (Integer i = 0; i < row; ++i)
                stpwtest::Key(classes, Qt::Key_Down);
            EXPECT_EQ(classes.CurRow(), row) << "the arrow key reached the accounts";
            stpwtest::Key(classes, Qt::Key_Space, QStringLiteral(" "));
            EXPECT_EQ(classes.CheckedGuids(), "{Accounts}") << "the space bar ticked the accounts";
            if (&descriptor == &cBuyerAddress[0]) Picture(*card, "descriptor");
            EXPECT_TRUE(SaveCard(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
        }
        stpwtest::CloseCard(*card);
    }

    // The item of the name vName chosen in the drop-down list vBox by the
    // mouse wheel turned over it, a step an item.
    static void ChooseByWheel(TprmCustomComboBox& vBox, const std::string& vName) {
        ASSERT_NE(vBox.Items(), nullptr);
        Integer wanted = -1;
        for (Integer i = 0; i < vBox.Count(); ++i)
            if (vBox.Items()->Items(i)->Name() == vName) wanted = i;
        ASSERT_GE(wanted, 0) << "the list offers " << vName;
        QWidget* target = MouseTarget(vBox);
        ASSERT_NE(target, nullptr);
        const QPointF at = QPointF(target->rect().center());
        for (int turns = 0; vBox.ItemIndex() != wanted && turns < 200; ++turns) {
            const int delta = vBox.ItemIndex() < wanted ? -120 : 120;
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
            vqetest::WalkSettle();
        }
    }

    // The descriptors and the customer's values as psql reads them.
    void ExpectBuyerAddress() {
        std::string made, values;
        for (const TFdDescriptor& descriptor : cBuyerAddress) {
            made += std::string(made.empty() ? "" : "\n") + descriptor.Code + "|{Accounts}";
            values += std::string(values.empty() ? "" : "\n") + descriptor.Code + "|" + descriptor.Value;
        }
        EXPECT_EQ(Psql("select \"DscCode\", \"DscGuids\"::text from \"Descriptors\" order by \"DscID\""), made);
        EXPECT_EQ(Psql("select d.\"DscCode\", v.\"DscdValue\" from \"DscData\" v join \"Descriptors\" d on "
                       "d.\"DscID\" = v.\"DscdDescriptor\" join \"Accounts\" a on a.\"ElmID\" = v.\"DscdID\" where "
                       "v.\"DscdGuid\" = 'Elements' and a.\"ElmCode\" = '" + std::string(cCustomerCode) +
                       "' order by d.\"DscID\""),
                  values);
    }

    // Step 1: the kind of the sales taken back added on the stock kinds
    // screen: its new-kind dialog, the class chosen and the name typed.
    void MakeReturnKind(TvqeMainForm& vMain) {
        TvqeKindsForm* kinds = OpenKinds(vMain);
        if (kinds == nullptr) return;
        EXPECT_EQ(KindID(cReturnKind), 0) << "a new firm has no kind of the sales taken back";
        EXPECT_TRUE(Answering<TvqeKindEditForm>(
            [&](TvqeKindEditForm& Dialog) {
                ChooseByWheel(Dialog.ClassBox, cReturnKind);
                EXPECT_EQ(Dialog.Guid(), cReturnKind) << "the class chosen by the wheel";
                stpwtest::TypeKeys(Dialog.NameEdit, cReturnKindName);
                Picture(Dialog, "new-kind");
                fdwalk::Press(Dialog.OKBtn);
            },
            [&] { fdwalk::Press(kinds->NewBtn); }))
            << "the new-kind button opened its dialog";
        EXPECT_NE(KindID(cReturnKind), 0) << "the kind was made";
        kinds->Close();
        vqetest::WalkSettle();
    }

    // Step 2: the riyal and the dollar typed into the currencies card, the
    // dollar's rate typed into the rates dialog its link "اسعار الصرف" opens.
    void TypeCurrencies(TvqeMainForm& vMain) {
        TprmDBForm* card = OpenCard(vMain, {"محاسبة", "بطاقات", "العملات"}, "TCurrenciesCardForm");
        if (card == nullptr) return;
        for (const TFdCurrency& currency : {cRiyal, cDollar}) {
            SCOPED_TRACE(currency.Code);
            NewCard(*card, currency.Name);
            stpwtest::TypeInto(*card, "CurCodeEdit", currency.Code);
            stpwtest::TypeInto(*card, "CurPartValueEdit", currency.Parts);
            EXPECT_TRUE(SaveCard(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
        }
        const Int64 dollar = card->ID();
        if (TToolLink* rates = Link(*card, "اسعار الصرف")) {
            TThread::Queue([this, dollar] { TypeRate(dollar, cDollar.Rate); });
            fdwalk::Press(*rates);
            vqetest::WalkSettle();
        } else {
            ADD_FAILURE() << "the currencies card shows no rates link";
        }
        Picture(*card, "currency");
        stpwtest::CloseCard(*card);
    }

    // In the rates dialog: vRate typed into the rate cell of the currency vCurrency, then OK.
    void TypeRate(Int64 vCurrency, const std::string& vRate) {
        auto* dialog = vqetest::ShownDialog<TvqaEditCurExchangesForm>();
        ASSERT_NE(dialog, nullptr) << "the rates link opened the rates dialog";
        TvqaCurExchangesEditGrid& grid = dialog->CurGrid;
        Integer row = -1;
        for (Integer i = 0; i < grid.RowCount(); ++i)
            if (grid.Columns()->GetRows(i)->Tag() == vCurrency) row = i;
        ASSERT_GE(row, 0) << "the dollar's row";
        stpwtest::TypeCell(grid, row, *grid.EquCol, vRate);
        Picture(*dialog, "rates");
        ASSERT_NE(dialog->OKBtn(), nullptr);
        fdwalk::Press(*dialog->OKBtn());
        vqetest::WalkSettle();
    }

    // Step 3: the taxes, the classes carrying them, the warehouse, the units,
    // the price kind and the materials, typed into the stock menu's cards.
    void TypeStockCards(TvqeMainForm& vMain) {
        if (TprmDBForm* card = OpenCard(vMain, {"المخزون", "بطاقات", "الضرائب"}, "TMatTaxesCardForm")) {
            for (const TFdTax& tax : cTaxes) {
                SCOPED_TRACE(tax.Code);
                NewCard(*card, tax.Name);
                stpwtest::TypeInto(*card, "CodeEdit", tax.Code);
                stpwtest::TypeInto(*card, "RateEdit", tax.Rate);
                stpwtest::ChooseIn(*card, "DirectionBox", prmLangs::_(tax.Direction));
                if (auto* direction = dynamic_cast<TprmCustomComboBox*>(stpwtest::Named(*card, "DirectionBox"))) {
                    EXPECT_EQ(direction->Text(), prmLangs::_(tax.Direction)) << "the typed direction was taken";
                }
                stpwtest::ChooseIn(*card, "AccountEdit", tax.Account);
                stpwtest::TypeInto(*card, "TaxCodeEdit", tax.TaxCode);
                stpwtest::TypeInto(*card, "TaxNameEdit", "VAT");
                if (std::string(tax.Code) == "VAT15") Picture(*card, "tax");
                EXPECT_TRUE(SaveCard(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
            }
            stpwtest::CloseCard(*card);
        }
        if (TprmDBForm* card = OpenCard(vMain, {"المخزون", "بطاقات", "فئات المواد"}, "TMatClassesCardForm")) {
            for (const TFdClass& kind : cClasses) {
                SCOPED_TRACE(kind.Name);
                NewCard(*card, kind.Name);
                // The class's accounts as the README names them, by the
                // labels beside their edits; its other accounts stay empty.
                for (const auto& [label, account] : {std::pair{"حـ. المبيعات", kind.SalesAccount},
                                                     std::pair{"حـ. المشتريات", kind.PurchasesAccount},
                                                     std::pair{"حـ. مرتجع المبيعات", kind.SalesReturnsAccount}}) {
                    TWinControl* edit = LabelledEdit(*card, prmLangs::_(label));
                    EXPECT_NE(edit, nullptr) << "the class card labels an edit \"" << label << "\"";
                    if (edit != nullptr) stpwtest::ChooseIn(*edit, account);
                }
                if (auto* taxes = dynamic_cast<TstcMtcsTaxesGrid*>(stpwtest::Named(*card, "TaxesGrid"))) {
                    EXPECT_EQ(taxes->RowCount(), Integer(std::size(cTaxes))) << "every tax is listed";
                    for (const int tax : kind.Taxes) {
                        ClickCell(*taxes, tax, *taxes->CheckedCol);
                        EXPECT_TRUE(taxes->CheckedCol->ReadRowValue<bool>(tax)) << "the click checked " << tax;
                        stpwtest::TypeCell(*taxes, tax, *taxes->RateCol, cTaxes[tax].Rate);
                    }
                }
                if (kind.Taxes.size() > 1) Picture(*card, "class");
                EXPECT_TRUE(SaveCard(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
            }
            stpwtest::CloseCard(*card);
        }
        NamedCards(vMain, {"المخزون", "بطاقات", "المستودعات"}, "TWarehousesCardForm", {cWarehouse});
        NamedCards(vMain, {"المخزون", "بطاقات", "الوحدات"}, "TUnitsCardForm", {cPiece, cBox});
        NamedCards(vMain, {"المخزون", "بطاقات", "انواع الاسعار"}, "TPricesCardForm", {cRetail});
        for (const stpwtest::TMaterialTyped& material : cMaterials)
            EXPECT_NE(TypeMaterial(vMain, material, MoreOf(material)), 0) << material.Code;
    }

    // The material typed into the materials card ("المخزون" > "بطاقات" >
    // "المواد") and saved by F9: its code and class, the units and prices
    // on the page of its units (a second row for a second unit), the
    // barcodes on the page of its barcodes, each page shown by a click on its
    // tab. Its id, 0 when it was not saved.
    Int64 TypeMaterial(TvqeMainForm& vMain, const stpwtest::TMaterialTyped& vMaterial,
                       const stpwtest::TMaterialMore& vMore) {
        TprmDBForm* card = OpenCard(vMain, {"المخزون", "بطاقات", "المواد"}, "TMaterialsCardForm");
        if (card == nullptr) return 0;
        NewCard(*card, vMaterial.Name);
        stpwtest::TypeInto(*card, "CodeEdit", vMaterial.Code);
        stpwtest::ChooseIn(*card, "ClassEdit", vMaterial.Class);
        if (vMore.DiscountRate != nullptr) stpwtest::TypeInto(*card, "DiscountRateEdit", vMore.DiscountRate);
        auto* units = dynamic_cast<TMatUnityGrid*>(stpwtest::Named(*card, "UnitsGrid"));
        auto* prices = dynamic_cast<TMatPricesGrid*>(stpwtest::Named(*card, "PricesGrid"));
        auto* barcodes = dynamic_cast<TMatBarcodesGrid*>(stpwtest::Named(*card, "BarcodesGrid"));
        auto* pages = dynamic_cast<TprmPageControl*>(stpwtest::Named(*card, "PageControl"));
        EXPECT_TRUE(units != nullptr && prices != nullptr && barcodes != nullptr && pages != nullptr);
        if (units != nullptr && prices != nullptr && barcodes != nullptr && pages != nullptr) {
            ClickTab(*pages, 1);
            std::vector<stpwtest::TUnitTyped> rows = {{vMaterial.Unit, "1", vMaterial.Price, vMaterial.Barcode}};
            if (vMore.Second != nullptr) rows.push_back(*vMore.Second);
            for (Integer row = 0; row < Integer(rows.size()); ++row) {
                stpwtest::TypeCell(*units, row, *units->UnityCol, rows[row].Unit);
                stpwtest::TypeCell(*units, row, *units->ExchangeCol, rows[row].Exchange);
                stpwtest::TypeCell(*prices, row, *prices->PriceCol, vMaterial.PriceKind);
                stpwtest::TypeCell(*prices, row, *prices->UnityCol, rows[row].Unit);
                stpwtest::TypeCell(*prices, row, *prices->ValueCol, rows[row].Price);
            }
            ClickTab(*pages, 3);
            for (Integer row = 0; row < Integer(rows.size()); ++row) {
                stpwtest::TypeCell(*barcodes, row, *barcodes->BarcodeCol, rows[row].Barcode);
                stpwtest::TypeCell(*barcodes, row, *barcodes->UnityCol, rows[row].Unit);
            }
        }
        const bool saved = SaveCard(*card);
        EXPECT_TRUE(saved) << vMaterial.Name << " " << ::testing::PrintToString(Boxer.Boxer->Messages);
        const Int64 id = saved ? card->ID() : 0;
        stpwtest::CloseCard(*card);
        return id;
    }

    // The edit inside vParent whose label reads vLabel; nullptr when none does.
    static TWinControl* LabelledEdit(TWinControl& vParent, const std::string& vLabel) {
        TWinControl* found = nullptr;
        prmCtrls::WalkControlsPostOrder(&vParent, [&](TControl* Control) {
            if (auto* edit = dynamic_cast<TprmCustomEdit*>(Control); edit != nullptr && edit->LabelText() == vLabel)
                found = edit;
        });
        return found;
    }

    // The tab vIndex of the pages clicked.
    static void ClickTab(TprmPageControl& vPages, Integer vIndex) {
        ClickAt(vPages.Widget(), Middle(vPages.GetTabRect(vIndex)));
        EXPECT_EQ(vPages.PageIndex(), vIndex) << "the click on the tab showed its page";
    }

    // Records of a card that takes only a name, one per name.
    void NamedCards(TvqeMainForm& vMain, std::initializer_list<const char*> vPath, const std::string& vClass,
                    const std::vector<std::string>& vNames) {
        TprmDBForm* card = OpenCard(vMain, vPath, vClass);
        if (card == nullptr) return;
        for (const std::string& name : vNames) {
            NewCard(*card, name);
            EXPECT_TRUE(SaveCard(*card)) << name << " " << ::testing::PrintToString(Boxer.Boxer->Messages);
        }
        stpwtest::CloseCard(*card);
    }

    // Step 4: each bill kind's settings typed into its pages, from the stock
    // kinds screen of the stock menu: the kind selected, its settings button.
    void SetUpKinds(TvqeMainForm& vMain) {
        TvqeKindsForm* kinds = OpenKinds(vMain);
        if (kinds == nullptr) return;
        Picture(*kinds, "kinds");
        for (const TFdKindSettings& settings : cKinds)
            ChangeKind(*kinds, settings.Guid, [&](TvqeMunPropsForm& Dialog) { TypeKindSettings(Dialog, settings); });
        kinds->Close();
        vqetest::WalkSettle();
    }

    // The firm's seller typed into the options: "عام" > "ادوات" > "خيارات",
    // the group "الشركه" under the firm's options chosen in the tree, its
    // name and VAT number typed, OK.
    void TypeSeller(TvqeMainForm& vMain) {
        bool typed = false;
        QTimer act;
        QObject::connect(&act, &QTimer::timeout, [&] {
            TOptionsViewerForm* viewer = vqetest::WalkShown<TOptionsViewerForm>();
            if (viewer == nullptr || !viewer->Modal()) return;
            act.stop();
            TprmTreeNode* company = SellerNode(viewer->Tree.Root());
            if (company != nullptr) {
                viewer->Tree.SetSelectedNode(company);
                TprmOptionManager* options = prmEngines::OptionManager();
                const std::pair<const char*, const char*> values[] = {{"aoptCompanyName", cSellerName},
                                                                      {"aoptCompanyTaxNumber", cSellerTaxNumber}};
                typed = true;
                for (const auto& [name, value] : values) {
                    auto* edit = dynamic_cast<TWinControl*>(options->GetOption(name)->WinControl());
                    typed = typed && edit != nullptr && edit->Visible();
                    if (edit != nullptr) stpwtest::TypeKeys(*edit, value);
                }
                Picture(*viewer, "options-seller");
            }
            fdwalk::Press(viewer->OKBtn);
        });
        act.start(20);
        EXPECT_TRUE(fdwalk::OpenPath(vMain, Path({"عام", "ادوات", "خيارات"})));
        EXPECT_TRUE(typed) << "the firm's options offer the seller's name and VAT number";
        EXPECT_EQ(Psql("select string_agg(name || '=' || value, ' ' order by name) from \"viewAdminOptions\" "
                       "where name like 'aoptCompany%'"),
                  std::string("aoptCompanyName=") + cSellerName + " aoptCompanyTaxNumber=" + cSellerTaxNumber)
            << "OK stored the firm's seller";
    }
    static TprmTreeNode* SellerNode(TprmTreeNode* vNode) {
        for (TprmTreeNode* node = vNode->First(); node != nullptr; node = node->Next()) {
            if (node->Name() == "CompanyGroup") return node;
            if (TprmTreeNode* found = SellerNode(node)) return found;
        }
        return nullptr;
    }

    // The stock kinds screen: "المخزون" > "ادوات" > "انواع مستندات المخزون".
    TvqeKindsForm* OpenKinds(TvqeMainForm& vMain) {
        if (!fdwalk::OpenPath(vMain, Path({"المخزون", "ادوات", "انواع مستندات المخزون"}))) return nullptr;
        auto* kinds = vqetest::WalkShown<TvqeKindsForm>();
        EXPECT_NE(kinds, nullptr) << "the entry opened the kinds screen";
        return kinds;
    }

    // On the kinds screen: the first kind of the class vGuid clicked in the
    // list, its settings button clicked, vType run on the settings dialog,
    // which its OK then closes.
    void ChangeKind(TvqeKindsForm& vKinds, const char* vGuid, const std::function<void(TvqeMunPropsForm&)>& vType) {
        SCOPED_TRACE(vGuid);
        const Integer kind = KindID(vGuid);
        ASSERT_NE(kind, 0) << "the first log-in made the kind";
        const Integer index = vKinds.KindsList.Items()->IndexOfTag(kind);
        ASSERT_GE(index, 0) << "the kinds screen lists the kind";
        ClickListItem(vKinds.KindsList, index);
        EXPECT_EQ(vKinds.KindsList.ItemIndex(), index) << "the click chose the kind";
        EXPECT_TRUE(Answering<TvqeMunPropsForm>(
            [&](TvqeMunPropsForm& Dialog) {
                vType(Dialog);
                ASSERT_NE(Dialog.OkBtn(), nullptr);
                fdwalk::Press(*Dialog.OkBtn());
            },
            [&] { fdwalk::Press(vKinds.PropsBtn); }))
            << "the settings button opened the kind's settings";
    }

    // The pages of the settings dialog typed as the settings say.
    void TypeKindSettings(TvqeMunPropsForm& vDialog, const TFdKindSettings& vSettings) {
        TCustomMunForm* bills = Page(vDialog, "TBillsMunPropsForm");
        TCustomMunForm* accounts = Page(vDialog, "TBillAccountsMunPropsForm");
        ASSERT_TRUE(bills != nullptr && accounts != nullptr) << "the bill and accounts pages";
        ShowPage(vDialog, *bills);
        ChooseOn(*bills, "WarehouseEdit", vSettings.Warehouse);
        ChooseOn(*bills, "PriceEdit", vSettings.Price);
        if (std::string(vSettings.Guid) == "SaleBill") Picture(vDialog, "kind-sale-bill");
        ShowPage(vDialog, *accounts);
        ChooseOn(*accounts, "AccCashEdit", vSettings.Cash);
        ChooseOn(*accounts, "AccDiscountEdit", vSettings.Discount);
        ChooseOn(*accounts, "AccTaxEdit", vSettings.Tax);
        ChooseOn(*accounts, "AccRoundEdit", vSettings.Round);
        if (std::string(vSettings.Guid) == "SaleBill") Picture(vDialog, "kind-sale-accounts");
        if (vSettings.CashPayment != nullptr) TypePaidInTheBill(vDialog, vSettings.CashPayment);
    }

    // vText typed into the look-up vName of vPage and Return pressed. When
    // the text names more than one row (in English "Payment" begins "Payment
    // notice" too), the look-up's browser lists them, and the row of exactly
    // that name is clicked there and chosen with Return.
    void ChooseExactly(TWinControl& vPage, const std::string& vName, const std::string& vText) {
        auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(vPage, vName));
        ASSERT_NE(control, nullptr) << vName;
        stpwtest::TypeKeys(*control, vText);
        (void)Answering<TvqBrowseForm>(
            [&](TvqBrowseForm& Browser) {
                QElapsedTimer waiting;
                waiting.start();
                while (Browser.Grid()->RowCount() == 0 && waiting.elapsed() < 20000)
                    vqetest::WalkSettle();
                Integer row = -1;
                for (Integer i = 0; i < Browser.Grid()->RowCount(); ++i)
                    if (Browser.NameCol()->ReadRowValue<std::string>(i) == vText) row = i;
                ASSERT_GE(row, 0) << "the look-up's browser lists " << vText;
                ClickCell(*Browser.Grid(), row, *Browser.NameCol());
                PressKey(*Browser.Grid(), Qt::Key_Return);
            },
            [&] { PressKey(*control, Qt::Key_Return); });
    }

    // The payments page of a kind whose bills are paid as they are saved:
    // paid in the bill, its payment dialog shown, a bill left unpaid (on the
    // customer's account) saved all the same, and the payment kind of the
    // cash chosen by its name.
    void TypePaidInTheBill(TvqeMunPropsForm& vDialog, const char* vCashPayment) {
        TCustomMunForm* payments = Page(vDialog, "TBillPaymentsMunPropsForm");
        ASSERT_NE(payments, nullptr) << "the payments page";
        ShowPage(vDialog, *payments);
        for (const char* name : {"InternalPayChk", "ShowInternalPayChk", "PostWithoutPayChk"}) {
            auto* box = dynamic_cast<TCustomCheckBox*>(stpwtest::Named(*payments, name));
            ASSERT_NE(box, nullptr) << name;
            if (!box->Checked()) ClickAt(box->Widget(), QPointF(box->Widget()->rect().center()));
            EXPECT_TRUE(box->Checked()) << "the click checked " << name;
        }
        ChooseExactly(*payments, "CashPayMunimentEdit",
                      Psql(std::string("select \"MunName\" from \"Muniments\" where \"MunGuid\" = '") + vCashPayment +
                           "' order by \"MunID\" limit 1"));
        Picture(vDialog, "kind-sale-payments");
    }

    static TCustomMunForm* Page(TvqeMunPropsForm& vDialog, const std::string& vClass) {
        for (TCustomMunForm* page : vDialog.Pages())
            if (page->ClassName() == vClass) return page;
        return nullptr;
    }
    // The tab of the page clicked.
    static void ShowPage(TvqeMunPropsForm& vDialog, TCustomMunForm& vPage) {
        const std::vector<TCustomMunForm*>& pages = vDialog.Pages();
        TprmPageControl* control = vDialog.PageControl();
        ASSERT_NE(control, nullptr);
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == &vPage) {
                ClickAt(control->Widget(), Middle(control->GetTabRect(static_cast<Integer>(i))));
                EXPECT_EQ(control->PageIndex(), static_cast<Integer>(i)) << "the click on the tab showed the page";
            }
    }
    // vText typed into the page's look-up vName and chosen; nothing for nullptr.
    static void ChooseOn(TWinControl& vPage, const std::string& vName, const char* vText) {
        if (vText == nullptr) return;
        auto* control = dynamic_cast<TWinControl*>(stpwtest::Named(vPage, vName));
        ASSERT_NE(control, nullptr) << vName;
        stpwtest::ChooseIn(*control, vText);
    }

    // The id of the first kind of the class vGuid, as the kinds screen lists it.
    static Integer KindID(const std::string& vGuid) {
        TvqeSession* session = vqeSession();
        if (session == nullptr) return 0;
        Integer found = 0;
        for (TCustomMunimentItem* kind : session->Muniments())
            if (kind->MunData().Guid == vGuid && (found == 0 || kind->ID() < found)) found = kind->ID();
        return found;
    }

    // The session's kinds, read again after their settings were saved, hold
    // the ids of what was chosen by name.
    void ExpectKindSettings() {
        TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        const auto account = [this](const char* vName) {
            return vName == nullptr ? std::string("0")
                                    : Psql(std::string("select \"ElmID\" from \"Accounts\" where \"ElmName\" = '") +
                                           vName + "'");
        };
        const std::string warehouse =
            Psql(std::string("select \"ElmID\" from \"Warehouses\" where \"ElmName\" = '") + cWarehouse + "'");
        const std::string retail =
            Psql(std::string("select \"SelmID\" from \"Prices\" where \"SelmName\" = '") + cRetail + "'");
        for (const TFdKindSettings& settings : cKinds) {
            SCOPED_TRACE(settings.Guid);
            auto* kind = dynamic_cast<TstcBaseBillMuniment*>(session->Muniments().GetMunItem(KindID(settings.Guid)));
            ASSERT_NE(kind, nullptr);
            EXPECT_EQ(std::to_string(kind->Warehouse()), warehouse);
            EXPECT_EQ(std::to_string(kind->Price()), settings.Price != nullptr ? retail : std::string("0"));
            EXPECT_EQ(std::to_string(kind->AccCash()), account(settings.Cash));
            EXPECT_EQ(std::to_string(kind->AccDiscount()), account(settings.Discount));
            EXPECT_EQ(std::to_string(kind->AccTax()), account(settings.Tax));
            EXPECT_EQ(std::to_string(kind->AccRound()), account(settings.Round));
            const bool paid = settings.CashPayment != nullptr;
            EXPECT_EQ(kind->InternalPay() && kind->ShowInternalPay() && kind->PostWithoutPay(), paid);
            EXPECT_EQ(std::to_string(kind->CashPayMuniment()),
                      paid ? Psql(std::string("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = '") +
                                  settings.CashPayment + "'")
                           : std::string("0"));
        }
    }

    // The sale as psql reads it: each barcode found its material and the
    // kind its retail price; the bill's discount shared by pre-tax value and
    // taken off before the 15 % (47.60 and 28.00 taxed: 7.14 and 4.20). A
    // sale stores its lines' tax and its discount with the sign of its
    // direction, and its total before the discount (126.75 + 11.34 =
    // 138.09): the customer is debited that and credited the discount, and
    // owes 129.64. With the purchases, the vouchers balance at 3,828.04 riyals.
    void ExpectSale(Int64 vSale) {
        const std::string sale = std::to_string(vSale);
        const TFdDay& day = Day();
        const fdfigures::TBill& sold = day.Sale;
        EXPECT_EQ(Psql("select m.\"ElmCode\", i.\"BtmCredit\", i.\"BtmPrice\", i.\"BtmBilDiscount\", i.\"BtmTax\" "
                       "from \"BilItems\" i join \"Materials\" m on m.\"ElmID\" = i.\"BtmElement\" where "
                       "\"BtmMaster\" = " + sale + " order by \"BtmNumber\""),
                  LinesOf(sold, [](const fdfigures::TLine& Line) {
                      return Line.Code + "|" + Line.Quantity.Text(4) + "|" + Line.Price.Short() + "|" +
                             Line.Share.Text(4) + "|" + (-Line.Tax()).Text(4);
                  }));
        ExpectTaxRows(vSale, sold);
        // The customer is debited the lines and their VAT and credited the discount: his debt is the net.
        const TDecimal debited = sold.Value() + sold.Tax();
        EXPECT_EQ(Psql("select a.\"ElmCode\", \"BilDiscount\", \"BilCurDebit\", \"BilCurCredit\" from \"Bills\" b "
                       "join \"Accounts\" a on a.\"ElmID\" = b.\"BilAccount\" where \"BilID\" = " + sale),
                  std::string(cCustomerCode) + "|" + (-sold.Discount).Text(4) + "|0.0000|" + debited.Text(4));
        EXPECT_EQ(debited - sold.Discount, sold.Net());
        const fdfigures::TBill& bought = day.Purchase;
        const TDecimal rate = D(cDollar.Rate);
        const TDecimal inputVAT = bought.Tax() + day.Dollars.Tax() * rate;
        const TDecimal purchases = bought.Value() + day.Dollars.Value() * rate;
        const TDecimal supplier = bought.Net() + day.Dollars.Net() * rate;
        EXPECT_EQ(Psql("select a.\"ElmCode\", trim_scale(sum(i.\"ItmDebit\")::numeric), "
                       "trim_scale(sum(i.\"ItmCredit\")::numeric) from \"VouItems\" i join \"Accounts\" a on "
                       "a.\"ElmID\" = i.\"ItmAccount\" group by 1 order by 1"),
                  "1201|" + debited.Short() + "|" + sold.Discount.Short() + "\n1401|" + inputVAT.Short() + "|0\n2101|0|" +
                      supplier.Short() + "\n2201|0|" + sold.Tax().Short() + "\n4101|0|" + sold.Value().Short() +
                      "\n4103|" + sold.Discount.Short() + "|0\n5101|" + purchases.Short() + "|0")
            << "the customer, the sales, the output VAT and the discount beside the purchases, in riyals";
        EXPECT_EQ(Psql("select trim_scale((sum(\"ItmDebit\") - sum(\"ItmCredit\"))::numeric), "
                       "trim_scale(sum(\"ItmDebit\")::numeric) from \"VouItems\""),
                  "0|" + (debited + sold.Discount + inputVAT + purchases).Short())
            << "the trial balance balances";
    }

    // The bill's lines, one text a line as vLine writes it, on lines of their own.
    static std::string LinesOf(const fdfigures::TBill& vBill,
                               const std::function<std::string(const fdfigures::TLine&)>& vLine) {
        std::string text;
        for (const fdfigures::TLine& line : vBill.Lines)
            text += (text.empty() ? "" : "\n") + vLine(line);
        return text;
    }

    // The bill's tax rows, line by line, each line's tax as worked out (a
    // line without a tax row counts 0), and their sum its VAT.
    void ExpectTaxRows(Int64 vBill, const fdfigures::TBill& vFigures) {
        const std::string bill = std::to_string(vBill);
        EXPECT_EQ(Psql("select m.\"ElmCode\", trim_scale(abs(coalesce(sum(x.\"BtxTaxValue\"), 0))) from \"BilItems\" i "
                       "join \"Materials\" m on m.\"ElmID\" = i.\"BtmElement\" left join \"BtmTaxes\" x on "
                       "x.\"BtxMaster\" = i.\"BtmMaster\" and x.\"BtxNumber\" = i.\"BtmNumber\" where i.\"BtmMaster\" = " +
                       bill + " group by i.\"BtmNumber\", m.\"ElmCode\" order by i.\"BtmNumber\""),
                  LinesOf(vFigures, [](const fdfigures::TLine& Line) { return Line.Code + "|" + Line.Tax().Short(); }))
            << "the tax rows of bill " << bill;
        EXPECT_EQ(Psql("select trim_scale(abs(coalesce(sum(\"BtxTaxValue\"), 0))) from \"BtmTaxes\" where \"BtxMaster\" = " +
                       bill),
                  vFigures.Tax().Short())
            << "the VAT of bill " << bill;
    }

    // What psql prints for the statement on the client's own cluster, rows
    // on lines, columns split by "|".
    std::string Psql(const std::string& vSQL) {
        const std::string cluster = std::string(std::getenv("XDG_DATA_HOME")) + "/Velqor/pgcluster";
        std::string superuser = vqetest::ReadFile(cluster + "/superuser.pass");
        superuser = superuser.substr(0, superuser.find('\n'));
        osProcess::TCommand command;
        command.Args = {"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", vqeEmbeddedPG::sHost,
                        "-p", std::to_string(vqeEmbeddedPG::ClusterPort()), "-U", vqeEmbeddedPG::sSuperUser,
                        "-d", vqeEmbeddedPG::sDatabaseName, "-c", vSQL};
        command.Environment = {{"PGPASSWORD", superuser}};
        const osProcess::TResult result = osProcess::Run(command);
        EXPECT_TRUE(result.Succeeded()) << vSQL << "\n" << result.StdErr;
        std::string out = result.StdOut;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    vqusertest::TBoxerScope Boxer;

private:
    std::string FSuffix;
};

// ---- The printed bill ------------------------------------------------------------------------

// How often vFigure stands in vText as a number of its own (no digit or
// point just before or after it).
int Occurrences(const std::string& vText, const std::string& vFigure) {
    int count = 0;
    const auto numeric = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; };
    for (size_t at = vText.find(vFigure); at != std::string::npos; at = vText.find(vFigure, at + 1)) {
        const size_t end = at + vFigure.size();
        if ((at == 0 || !numeric(vText[at - 1])) && (end >= vText.size() || !numeric(vText[end]))) ++count;
    }
    return count;
}

// The QR of the PDF's pages as zbarimg reads it; "" when none reads.
std::string ReadQR(const std::string& vPDF) {
    const kvtest::TempDir pages;
    int status = 0;
    (void)kvtest::RunTool({"pdftoppm", "-r", "200", "-png", vPDF, (pages.Path() / "page").string()}, status);
    EXPECT_EQ(status, 0) << "pdftoppm";
    std::string qr;
    for (const auto& page : std::filesystem::directory_iterator(pages.Path())) {
        const std::string read = kvtest::RunTool({"zbarimg", "-q", "--raw", page.path().string()}, status);
        if (status == 0 && !read.empty()) qr = read.substr(0, read.find_last_not_of("\r\n") + 1);
    }
    return qr;
}

// The values of the tags of a QR's TLV text (Base64 of tag, length, value).
std::map<int, std::string> QRTags(const std::string& vBase64) {
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(vBase64));
    std::map<int, std::string> tags;
    for (qsizetype i = 0; i + 1 < bytes.size();) {
        const int tag = static_cast<unsigned char>(bytes[i]);
        const int length = static_cast<unsigned char>(bytes[i + 1]);
        tags[tag] = bytes.mid(i + 2, length).toStdString();
        i += 2 + length;
    }
    return tags;
}

// The sale's bill as the print server kept it, in the walk's output folder
// as vKept: pdftotext finds the customer, each material and the bill's
// amounts unsigned, as the walk's psql reads found them (126.75 before the
// discount and the VAT, the discount 8.45, the VAT 11.34 = 7.14 + 4.20, the
// net 129.64, the taxable 75.60 and 42.70); zbarimg reads the QR, whose TLV
// states the net and the VAT.
void ExpectPrintedBill(const std::string& vPDF, const std::string& vKept) {
    std::filesystem::copy_file(vPDF, vKept, std::filesystem::copy_options::overwrite_existing);
    const std::string text = pmrtest::PdfText(vPDF);
    EXPECT_NE(text.find(cCustomer), std::string::npos) << "the customer\n" << text;
    for (const stpwtest::TMaterialTyped& material : cMaterials)
        EXPECT_NE(text.find(material.Name), std::string::npos) << material.Name << "\n" << text;
    const fdfigures::TBill& sale = Day().Sale;
    for (const std::string& figure : {sale.Value().Text(2), std::string(cSaleDiscount), std::string(cSaleNet)})
        EXPECT_EQ(Occurrences(text, figure), 1) << figure << " once\n" << text;
    EXPECT_GE(Occurrences(text, sale.Tax().Text(2)), 1) << "the VAT\n" << text;
    EXPECT_EQ(Occurrences(text, "138.09"), 0) << "no total before the discount stands as the total\n" << text;
    // The taxes tables (the bill's and the print's) state what was taxed
    // after the bill's discount: 81 less its 5.40 share at 15 %, 45.75 less
    // its 3.05 share at zero, as the e-invoice states them.
    for (const char* figure : {"75.6", "42.7"})
        EXPECT_EQ(Occurrences(text, figure), 2) << figure << " in both taxes tables\n" << text;
    EXPECT_EQ(Occurrences(text, "81"), 0) << "no taxable amount before the discount\n" << text;
    for (const char* figure : {"-126.75", "-8.45", "-11.34", "-129.64"})
        EXPECT_EQ(text.find(figure), std::string::npos) << figure << "\n" << text;
    const std::string qr = ReadQR(vPDF);
    EXPECT_FALSE(qr.empty()) << "the printed bill carries its QR";
    const std::map<int, std::string> tags = QRTags(qr);
    const auto tag = [&](int vTag) { return tags.count(vTag) != 0 ? tags.at(vTag) : std::string(); };
    EXPECT_EQ(tag(1), cSellerName) << "the QR's seller, the firm's options " << qr;
    EXPECT_EQ(tag(2), cSellerTaxNumber) << "the QR's VAT number " << qr;
    EXPECT_EQ(tag(3).size(), 20u) << "the QR's time, to the second in UTC " << qr;
    EXPECT_EQ(tag(4), cSaleNet) << "the QR's total with VAT, after the discount " << qr;
    EXPECT_EQ(tag(5), sale.Tax().Text(2)) << "the QR's VAT " << qr;
}

// The seeds of the kinds the cashier works with, as the main window's menu runs them.
std::vector<std::string> SalesSeeds(TvqeMainForm& vMain) {
    std::vector<std::string> seeds;
    for (const char* guid : {"SaleBill", cReturnKind}) {
        const std::string seed = stpwtest::SeedOf(stpwtest::KindEntry(vMain, guid));
        EXPECT_FALSE(seed.empty()) << "the main window's menu runs the kind " << guid;
        if (!seed.empty()) seeds.push_back(seed);
    }
    return seeds;
}

// What the walk expects the screens to show, as the recomputation has it.
void ExpectTheFiguresTyped() {
    const TFdDay& day = Day();
    EXPECT_EQ(day.Sale.Net().Text(2), cSaleNet);
    EXPECT_EQ(day.Cash.Net().Text(2), cCashSaleNet);
    EXPECT_EQ(day.Change.Text(2), cChange);
    EXPECT_EQ(day.Return.Net().Text(2), cReturnNet);
    EXPECT_EQ(day.Return.Tax().Text(2), cReturnVAT);
    EXPECT_EQ(day.Receipt.Text(2), cReceiptValue);
}

// The whole first day in the child process, in the language vLanguage.
void LiveTheFirstDay(const std::string& vLanguage) {
    ExpectTheFiguresTyped();
    tkForms::EnsureApplication();
    const bool arabic = vLanguage == "ar";
    const vqetest::TStartLanguage language(arabic ? "" : "English");
    TFdWalk walk(vLanguage);
    const std::string home = std::getenv("HOME");
    std::string password;

    // Step 1: the first start, the administrator's log-in with the printed
    // password, and the second user.
    {
        TFdOutputCapture output(home + "/first-start.out");
        const bool ran = RunTheClient(
            vqeEmbeddedPG::sAdministratorName,
            [&] {
                const std::string printed = output.Text();
                output.Release();
                password = PrintedPassword(printed);
                EXPECT_FALSE(password.empty()) << "the first start printed the password:\n" << printed;
                return password;
            },
            [&](TvqeMainForm& Main) {
                EXPECT_EQ(Main.UseRightToLeftAlignment(), arabic);
                walk.Picture(Main, "main");
                walk.ExpectHolds(Main, nullptr);
                walk.ExpectMenuBar(Main);
                walk.ExpectKindNames(arabic);
                walk.MakeReturnKind(Main);
                const Int64 cashier = walk.MakeCashier(Main, SalesSeeds(Main));
                ASSERT_NE(cashier, 0);
                walk.TypeDescriptors(Main);
                walk.TypeChart(Main);
                walk.ExpectBuyerAddress();
                walk.TypeCurrencies(Main);
                walk.TypeStockCards(Main);
                walk.SetUpKinds(Main);
                walk.ExpectKindSettings();
                walk.TypeSeller(Main);
                const Int64 purchase = walk.TypePurchase(Main, cPurchase);
                EXPECT_NE(purchase, 0) << "the purchase was saved";
                // 100 x 20 and 50 x 7.5 with 15 % input VAT, 24 x 36 zero-rated.
                const fdfigures::TBill& bought = Day().Purchase;
                EXPECT_EQ(walk.Psql("select w.\"ElmName\", a.\"ElmCode\", \"BilCurDebit\", \"BilCurCredit\", "
                                    "\"BilCount\" from \"Bills\" b join \"Warehouses\" w on w.\"ElmID\" = "
                                    "b.\"BilWarehouse\" join \"Accounts\" a on a.\"ElmID\" = b.\"BilAccount\" "
                                    "where \"BilID\" = " + std::to_string(purchase)),
                          std::string(cWarehouse) + "|2101|" + bought.Net().Text(4) + "|0.0000|" +
                              std::to_string(bought.Lines.size()));
                EXPECT_EQ(walk.Psql("select m.\"ElmCode\", \"BtmDebit\", \"BtmPrice\", \"BtmTax\", "
                                    "\"BtmCurTotal\" from \"BilItems\" i join \"Materials\" m on m.\"ElmID\" = "
                                    "i.\"BtmElement\" where \"BtmMaster\" = " + std::to_string(purchase) +
                                    " order by \"BtmNumber\""),
                          walk.LinesOf(bought, [](const fdfigures::TLine& Line) {
                              return Line.Code + "|" + Line.Quantity.Text(4) + "|" + Line.Price.Short() + "|" +
                                     Line.Tax().Text(4) + "|" + Line.Total().Text(4);
                          }));
                walk.ExpectTaxRows(purchase, bought);
                EXPECT_EQ(walk.Psql("select a.\"ElmCode\", sum(i.\"ItmCurDebit\"), sum(i.\"ItmCurCredit\") from "
                                    "\"VouItems\" i join \"Accounts\" a on a.\"ElmID\" = i.\"ItmAccount\" "
                                    "group by 1 order by 1"),
                          "1401|" + bought.Tax().Text(4) + "|0.0000\n2101|0.0000|" + bought.Net().Text(4) + "\n5101|" +
                              bought.Value().Text(4) + "|0.0000")
                    << "the purchases, the input VAT and the supplier, balanced";
                const Int64 dollars = walk.TypePurchase(Main, cDollarPurchase, cDollar.Code);
                EXPECT_NE(dollars, 0) << "the purchase in dollars was saved";
                EXPECT_EQ(walk.Psql("select c.\"CurCode\", \"BilEqu\"::text, \"BilCurDebit\", \"BilDebit\" from "
                                    "\"Bills\" b join \"Currencies\" c on c.\"CurID\" = b.\"BilCur\" where \"BilID\" = " +
                                    std::to_string(dollars)),
                          "USD|3.75|" + Day().Dollars.Net().Text(4) + "|" + (Day().Dollars.Net() * D(cDollar.Rate)).Text(4));
                walk.ExpectTaxRows(dollars, Day().Dollars);
                EXPECT_EQ(walk.Psql("select a.\"ElmCode\", sum(i.\"ItmCurDebit\"), sum(i.\"ItmCurCredit\"), "
                                    "sum(i.\"ItmDebit\"), sum(i.\"ItmCredit\") from \"VouItems\" i join \"Vouchers\" v "
                                    "on v.\"VouID\" = i.\"ItmMaster\" join \"Accounts\" a on a.\"ElmID\" = "
                                    "i.\"ItmAccount\" where v.\"VouRefID\" = " + std::to_string(dollars) +
                                    " group by 1 order by 1"),
                          [] {
                              const fdfigures::TBill& usd = Day().Dollars;
                              const TDecimal rate = D(cDollar.Rate);
                              return "1401|" + usd.Tax().Text(4) + "|0.0000|" + (usd.Tax() * rate).Short() +
                                     "|0\n2101|0.0000|" + usd.Net().Text(4) + "|0|" + (usd.Net() * rate).Short() +
                                     "\n5101|" + usd.Value().Text(4) + "|0.0000|" + (usd.Value() * rate).Short() + "|0";
                          }())
                    << "the voucher in dollars and, at 3.75, in riyals";

                // What the firm holds now, read by psql.
                EXPECT_EQ(walk.Psql("select \"UsrLoginName\" from \"Users\" where \"ElmID\" = " +
                                    std::to_string(cashier)),
                          cCashier.Login);
                EXPECT_NE(walk.Psql("select \"UsrRules\" from \"Users\" where \"ElmID\" = " + std::to_string(cashier)),
                          "")
                    << "the cashier's rights are stored";
                std::string chart;
                for (const TFdAccount& account : cChart)
                    chart += std::string(chart.empty() ? "" : "\n") + account.Code + "|" + account.Name;
                EXPECT_EQ(walk.Psql("select \"ElmCode\", \"ElmName\" from \"Accounts\" order by \"ElmCode\""), chart);
                EXPECT_EQ(walk.Psql("select \"CurCode\", \"CurEqu\"::text from \"Currencies\" order by \"CurID\""),
                          "SAR|1\nUSD|3.75");
                EXPECT_EQ(walk.Psql("select \"MtxCode\", \"MtxRate\"::text, \"MtxTaxCode\", a.\"ElmCode\", "
                                    "\"MtxDirection\" from \"MatTaxes\" t join \"Accounts\" a on a.\"ElmID\" = "
                                    "t.\"MtxAccount\" order by \"MtxID\""),
                          "VAT15|15.0000|S|2201|-1\nVAT0|0.0000|Z|2201|-1\nVAT15-IN|15.0000|S|1401|1");
                EXPECT_EQ(walk.Psql("select c.\"MtcsName\", t.\"MtxCode\", x.\"MstxRate\"::text from \"MatClasses\" c "
                                    "join \"MtcsTaxes\" x on x.\"MstxMaster\" = c.\"MtcsID\" join \"MatTaxes\" t on "
                                    "t.\"MtxID\" = x.\"MstxTax\" order by c.\"MtcsID\", t.\"MtxID\""),
                          std::string(cClasses[0].Name) + "|VAT15|15.0000\n" + cClasses[0].Name +
                              "|VAT15-IN|15.0000\n" + cClasses[1].Name + "|VAT0|0.0000");
                EXPECT_EQ(walk.Psql("select m.\"ElmCode\", u.\"SelmName\", p.\"MtpValue\"::text, b.\"MbrBarcode\" from "
                                    "\"Materials\" m join \"MatPrices\" p on p.\"MtpElement\" = m.\"ElmID\" join "
                                    "\"MatBarcodes\" b on b.\"MbrElement\" = m.\"ElmID\" and b.\"MbrUnity\" = p.\"MtpUnity\" "
                                    "join \"Units\" u on u.\"SelmID\" = p.\"MtpUnity\" order by m.\"ElmCode\", p.\"MtpValue\""),
                          std::string("101|") + cPiece + "|25.5000|6281000000019\n102|" + cPiece +
                              "|10.0000|6281000000026\n103|" + cPiece + "|45.7500|6281000000033\n103|" + cBox +
                              "|540.0000|6281000000132");
                EXPECT_EQ(walk.Psql("select \"ElmCode\", \"MatDiscountRate\" from \"Materials\" order by 1"),
                          "101|0.0000\n102|10.0000\n103|0.0000")
                    << "the sugar's largest line discount";
            });
        EXPECT_TRUE(ran) << "the main window showed";
    }
    ASSERT_FALSE(password.empty());
    EXPECT_NE(vqetest::ReadFile(std::string(std::getenv("XDG_DATA_HOME")) + "/Velqor/pgcluster/administrator.pass")
                  .find(password),
              std::string::npos)
        << "the printed password is the one kept";

    // The cashier's own log-in, for the sales.
    Int64 sale = 0, cash = 0, back = 0;
    const bool ran = RunTheClient(cCashier.Login, [] { return std::string(cCashier.Password); },
                                  [&](TvqeMainForm& Main) {
                                      EXPECT_EQ(Main.UseRightToLeftAlignment(), arabic);
                                      walk.Picture(Main, "cashier");
                                      for (const char* guid : {"SaleBill", cReturnKind})
                                          EXPECT_NE(stpwtest::KindEntry(Main, guid), nullptr)
                                              << "the cashier's menu runs the kind " << guid << " he was granted";
                                      EXPECT_EQ(stpwtest::KindEntry(Main, "BuyBill"), nullptr)
                                          << "but not the purchases";
                                      // His sales kind's entry opens its bill screen, where he sells.
                                      sale = walk.TypeSale(Main);
                                      EXPECT_NE(sale, 0) << "the cashier's sale was saved";
                                      if (sale != 0) walk.ExpectSale(sale);
                                      std::string change;
                                      cash = walk.TypeCashSale(Main, change);
                                      EXPECT_NE(cash, 0) << "the cash sale was saved";
                                      EXPECT_EQ(change, cChange) << "the change dialog's amount";
                                      if (cash != 0) walk.ExpectCashSale(cash);
                                      back = sale != 0 ? walk.TypeReturn(Main, sale) : 0;
                                      EXPECT_NE(back, 0) << "the return was saved";
                                      if (back != 0) walk.ExpectReturn(back, sale);
                                      walk.ExpectStock();
                                  });
    EXPECT_TRUE(ran) << "the cashier's main window showed";

    // The administrator's receipt, the day's e-invoices and the reports at
    // the end of the day; the portal's stand-in runs as this user.
    const kvtest::TempDir portalFiles;
    const stpwtest::TEInvoicePortal portal(portalFiles);
    EXPECT_TRUE(portal.Started()) << "the portal's stand-in started";
    EXPECT_TRUE(RunTheClient(vqeEmbeddedPG::sAdministratorName, [&] { return password; },
                             [&](TvqeMainForm& Main) {
                                 const Int64 receipt = walk.TypeReceipt(Main);
                                 EXPECT_NE(receipt, 0) << "the customer's payment was saved";
                                 if (receipt != 0) walk.ExpectReceipt(receipt);
                                 if (portal.Started() && sale != 0 && cash != 0 && back != 0) {
                                     const auto [listed, left] = walk.SendEInvoices(Main, {sale, cash, back});
                                     ASSERT_EQ(listed.size(), 3u);
                                     EXPECT_GE(listed[0], 0) << "the screen lists the sale";
                                     EXPECT_GE(listed[1], 0) << "the screen lists the cash sale";
                                     EXPECT_GE(listed[2], 0) << "the screen lists the return";
                                     EXPECT_EQ(left, (std::vector<Integer>{-1, -1, -1})) << "the sales left the list, sent";
                                     walk.ExpectEInvoices(sale, cash, back);
                                     walk.ExpectDayEnd();
                                 }
                                 walk.OpenReports(Main);
                             }))
        << "the administrator's main window showed again";
}

// The walk in a child process of this program, as a user of its own.
void WalkInAChild(const std::string& vTest, const std::string& vLanguage) {
    if (!vqetest::HasPG()) GTEST_SKIP() << "no PostgreSQL 15 programs in " << vqeEmbeddedPG::sDebianPGBin;
    const vqetest::TUserHome home;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    osProcess::TCommand command = home.Command({program, "--gtest_filter=FirmsFirstDay." + vTest});
    const std::string pictures = home.Dir.File("home") + "/pictures";
    std::filesystem::create_directories(pictures);
    if (::geteuid() == 0) (void)::chown(pictures.c_str(), home.Uid, home.Gid);
    command.Environment.push_back({"KV_FIRSTDAY_WALK", vLanguage});
    command.Environment.push_back({"KV_PNG_DIR", pictures});
    // The child's screen is a desktop's, 1600 x 1000, as the first day was tried on.
    const std::string screen = home.Dir.File("home") + "/screen.json";
    {
        std::ofstream out(screen);
        out << R"({"screens": [{"name": "walk", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96}]})";
    }
    command.Environment.push_back({"QT_QPA_PLATFORM", "offscreen:configfile=" + screen});
    // The walk's print server, this program's own: the PDF driver's queue
    // needs its owner to be root, which the child is not.
    pmrtest::TTestCups& cups = pmrtest::TTestCups::Instance();
    EXPECT_TRUE(cups.Running()) << "no print server for the bill: " << cups.Error();
    const size_t jobs = cups.Running() ? cups.Jobs().size() : 0;
    if (cups.Running()) command.Environment.push_back({"CUPS_SERVER", cups.Server()});
    // The child's output goes straight to this program's: the cluster the
    // client starts inherits it and outlives a child that crashed, so a pipe
    // read to its end would wait for that cluster.
    command.StdOut = osProcess::TOutput::Inherit;
    command.StdErr = osProcess::TOutput::ToStdOut;
    std::cout << std::flush;
    const osProcess::TResult result = osProcess::Run(command);
    // The pictures go to the test's output folder.
    const std::string kept = PictureFolder() + "/firstday-" + vLanguage;
    std::filesystem::create_directories(kept);
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        std::filesystem::copy_file(entry.path(), kept + "/" + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    const bool pictured = !std::filesystem::is_empty(pictures);
    home.StopLeftServer();
    EXPECT_TRUE(result.Succeeded()) << "the walk's child failed";
    EXPECT_TRUE(pictured) << "the child walked (its pictures are in " << kept << ")";
    if (cups.Running()) {
        const std::vector<pmrtest::TCupsJob> printed = cups.Jobs();
        ASSERT_EQ(printed.size(), jobs + 1) << "the walk printed its sale once";
        ExpectPrintedBill(printed.back().Document, kept + "/firstday-bill-" + vLanguage + ".pdf");
    }
}

bool InTheChild(const std::string& vLanguage) {
    const char* walk = std::getenv("KV_FIRSTDAY_WALK");
    return walk != nullptr && walk == vLanguage;
}

TEST(FirmsFirstDay, InArabicRightToLeft) {
    if (InTheChild("ar"))
        LiveTheFirstDay("ar");
    else
        WalkInAChild("InArabicRightToLeft", "ar");
}

TEST(FirmsFirstDay, InEnglishLeftToRight) {
    if (InTheChild("en"))
        LiveTheFirstDay("en");
    else
        WalkInAChild("InEnglishLeftToRight", "en");
}

} // namespace
