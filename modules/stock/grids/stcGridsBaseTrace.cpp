// The bill-lines grid's drug track-and-trace commands: download a package
// into the lines, query the packages of the account's location, upload the
// lines as a package and cancel the bill's reported transfer.

#include "modules/stock/grids/stcGridsBase.h"

#include "modules/stock/sfda/sfdaAPP.h"
#include "modules/stock/sfda/sfdaClasses.h"
#include "modules/stock/sfda/sfdaSettings.h"
#include "modules/stock/grids/stcGridsTrace.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The first part of the key under which the session keeps the ids the service returned. The second
// part tells the operation ("PTS", "BILL" or "TransferCancel") and the third is the bill.
constexpr const char* cTrcGuid = "SFDA";

// The translated message as the command's error; vLog goes to the log first.
[[noreturn]] void TrcRefuse(std::string_view vMsgID, const std::string& vLog, const std::string& vDetail = {}) {
    if (!vLog.empty()) prmClasses::LogWriteln(vLog);
    std::string message = prmLangs::_(vMsgID);
    if (!vDetail.empty()) message += ": " + vDetail;
    throw Exception(message);
}

TvqeSession& TrcSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw Exception("Cannot reach the track-and-trace service: no session is open");
    return *session;
}

// An answer is good with a notification id and no error.
void TrcCheck(const TProductList* vAnswer) {
    // An id of "0" counts as no id. A missing answer is refused as well, with the plain message
    // since there is no error text to add.
    if (vAnswer != nullptr && vAnswer->ErrorMessage.empty() && !vAnswer->NOTIFICATIONID.empty() &&
        vAnswer->NOTIFICATIONID != "0")
        return;
    TrcRefuse(stcGridsTrace::MsgFailed, {}, vAnswer != nullptr ? vAnswer->ErrorMessage : std::string());
}

// Runs vProc with a client of the warehouse's login; raises when there is
// no login (the settings logged it).
void TrcProcess(TsfdaSettings& vSettings, Integer vWarehouse, const TsfdaProc& vProc) {
    // Set inside the callback, so it stays false when Process never calls it. Without this test a
    // missing login would pass for a finished command.
    bool ran = false;
    vSettings.Process(vWarehouse, [&](TsfdaApp& vApp) {
        ran = true;
        vProc(vApp);
    });
    if (!ran) TrcRefuse(stcGridsTrace::MsgMissingLogin, {});
}

// The bill of the grid's data form; raises without one.
Int64 TrcBillID(const TstcBaseGrid& vGrid) {
    // A missing form and a bill that has no id yet both give 0. The id is needed because the
    // answers are stored under it.
    const TprmDBForm* form = vGrid.ParentDBForm();
    const Int64 id = form != nullptr ? form->ID() : 0;
    if (id == 0) throw Exception("Cannot reach the track-and-trace service for lines of no saved bill");
    return id;
}

// The header's warehouse (the grid's own without a header); raises without one.
Integer TrcWarehouse(TstcBaseGrid& vGrid) {
    Integer warehouse = vGrid.ParentBilInfo().Warehouse;
    if (warehouse == 0) warehouse = vGrid.BilWarehouse();
    if (warehouse == 0) TrcRefuse(stcGridsTrace::MsgMissingWarehouse, "missing Warehouse");
    return warehouse;
}

// The grid's own account comes first and the header's second, the reverse of the order used for
// the warehouse.
Integer TrcAccount(TstcBaseGrid& vGrid) {
    return vGrid.BilAccount() != 0 ? vGrid.BilAccount() : vGrid.ParentBilInfo().Account;
}

// The location number of account vAccount: the settings' GLN descriptor of it.
std::string TrcGLN(TvqeSession& vSession, const TsfdaSettings& vSettings, Integer vAccount) {
    // Gives an empty text when the descriptor, the account or its value is missing. The callers
    // turn that into their own refusal.
    if (vSettings.DscGLN() == 0 || vAccount == 0) return {};
    return rtl::Trim(vSession.LookupDscdText("Elements", vSettings.DscGLN(), vAccount));
}

// The packs of the lines whose code has a GTIN; raises when there are none.
std::unique_ptr<TProductList> TrcProducts(TstcBaseGrid& vGrid) {
    auto products = std::make_unique<TProductList>();
    // The result of AddProduct is ignored on purpose: a line it does not accept is passed over,
    // and the count afterwards tells whether anything is left to send.
    if (vGrid.BarcodeCol != nullptr)
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            (void)products->AddProduct(vGrid.BarcodeCol->ReadRowValue<std::string>(row));
    if (products->Count() == 0) TrcRefuse(stcGridsTrace::MsgNoBarcode, "No Barcode Found");
    return products;
}

} // namespace

// Checks the id, downloads and splits the package before the grid is touched, so a refusal on the
// way leaves the existing lines in place. After that the package replaces them all.
void TstcBaseGrid::sfdaDownloadPackage(const std::string& vTransferID) {
    const Integer warehouse = TrcWarehouse(*this);
    const std::string transfer = rtl::Trim(vTransferID);
    Int64 number = 0;
    // The text must be a whole number above 0. The number serves only for this test, as the
    // trimmed text is what gets sent.
    if (!rtl::TryStrToInt64(transfer, number) || number <= 0)
        TrcRefuse(stcGridsTrace::MsgInvalidTransferID, {}, "[" + transfer + "]");
    std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    std::string text;
    TrcProcess(*settings, warehouse, [&](TsfdaApp& vApp) { text = vApp.PTSDownload(transfer); });
    std::vector<std::string> lines;
    std::string line;
    // The added line feed closes the last line even when the text does not end with one. In
    // "A\r\nB" the empty piece between the two break characters is dropped, leaving A and B.
    for (const char c : text + "\n") {
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        line = rtl::Trim(line);
        if (!line.empty()) lines.push_back(line);
        line.clear();
    }
    if (lines.empty() || BarcodeCol == nullptr) TrcRefuse(stcGridsTrace::MsgEmptyPackage, {}, "[" + transfer + "]");
    {
        const prmGrids::TUpdateScope update(*this);
        Clear();
        Integer row = 0;
        for (const std::string& code : lines) {
            SetActiveRow(row++);
            BarcodeCol->SetAsString(code);
            // Reporting the code as a changed cell lets the engine complete the line from it.
            DoCellChanged(BarcodeCol, BarcodeCol->ActiveCell());
        }
    }
    SetModified(true);
}

// The transfers found go to the log, one text for the whole list. The returned string is empty in
// every case, so callers learn of failure only by an exception.
std::string TstcBaseGrid::sfdaQueryPackage() {
    TvqeSession& session = TrcSession();
    const Integer warehouse = TrcWarehouse(*this);
    std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    const std::string gln = TrcGLN(session, *settings, TrcAccount(*this));
    if (gln.empty()) TrcRefuse(stcGridsTrace::MsgMissingGLN, "missing GLN");
    TrcProcess(*settings, warehouse, [&](TsfdaApp& vApp) {
        const std::unique_ptr<TStringList> transfers = vApp.PTSQuery(gln);
        if (transfers != nullptr) prmClasses::LogWriteln(transfers->Text());
    });
    return {};
}

// Sends the lines as one package and returns the notification id. The id is kept with the bill, so
// a second call returns it without sending again.
std::string TstcBaseGrid::sfdaUploadPackage() {
    TvqeSession& session = TrcSession();
    const Int64 bill = TrcBillID(*this);
    // Tested before warehouse, location number and lines, so a bill already sent gives its id even
    // if one of these has since gone missing.
    if (std::string sent = session.ReadBond(cTrcGuid, "PTS", bill); !sent.empty()) return sent;
    const Integer warehouse = TrcWarehouse(*this);
    std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    const Integer account = TrcAccount(*this);
    const std::string gln = TrcGLN(session, *settings, account);
    if (gln.empty()) TrcRefuse(stcGridsTrace::MsgMissingGLN, rtl::Format("missing GLN for Account[%d]", {account}));
    std::unique_ptr<TProductList> products = TrcProducts(*this);
    products->GLN = gln;
    std::string id;
    TrcProcess(*settings, warehouse, [&](TsfdaApp& vApp) {
        const std::unique_ptr<TProductList> answer = vApp.PTSUpload(*products);
        // Raises on a null answer, which is why the next line can read from it directly.
        TrcCheck(answer.get());
        id = answer->NOTIFICATIONID;
    });
    // Stored only after the answer passed the check, so a failed upload leaves no mark and can be
    // repeated.
    session.WriteBond(cTrcGuid, "PTS", bill, id);
    return id;
}

// Works only for a bill with a stored "BILL" entry. The entry "PTS" left by sfdaUploadPackage does
// not count for this.
std::string TstcBaseGrid::sfdaTransferCancel() {
    TvqeSession& session = TrcSession();
    const Int64 bill = TrcBillID(*this);
    // A bill that was never reported is no error here: the caller gets a text saying so in place
    // of an id.
    if (session.ReadBond(cTrcGuid, "BILL", bill).empty()) return std::string(stcGridsTrace::NotSyncedYet);
    // A transfer already cancelled returns the id of that cancellation, and the service is not
    // called again.
    if (std::string sent = session.ReadBond(cTrcGuid, "TransferCancel", bill); !sent.empty()) return sent;
    const Integer warehouse = TrcWarehouse(*this);
    std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    std::unique_ptr<TProductList> products = TrcProducts(*this);
    std::string id;
    TrcProcess(*settings, warehouse, [&](TsfdaApp& vApp) {
        const std::unique_ptr<TProductList> answer = vApp.TransferCancel(*products);
        TrcCheck(answer.get());
        id = answer->NOTIFICATIONID;
    });
    // Written last for the same reason as in the upload: a refused cancellation must stay open for
    // another try.
    session.WriteBond(cTrcGuid, "TransferCancel", bill, id);
    return id;
}
