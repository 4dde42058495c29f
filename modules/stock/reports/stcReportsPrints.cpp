// The bill prints (part of the unit stcReports).

#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/reports/stcReportsPictures.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/reports/pmrNodes.h"
#include "framework/reports/pmrViewers.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const TpmrReportTable stcrpBilPrintTable("TrepBilPrint", &TpmrCustomReport::Table);
const TpmrReportTable stcrpAccBilPrintTable("TrepAccBilPrint", &TpmrCustomReport::Table);
const TpmrReportTable stcrpBilPrintFreeTable("TrepBilPrintFree", &TpmrCustomReport::Table);
const TpmrReportTable stcrpBilNotesPrintTable("TrepBilNotesPrint", &TpmrCustomReport::Table);

// The ids of the list sections after the bills.
constexpr Integer stcrpMatBalancesID = 20001;
constexpr Integer stcrpBilSerialsID = 20002;
constexpr Integer stcrpBilTaxesID = 20003;
constexpr Integer stcrpTotalTaxesID = 20004;
// Kept apart from the 2000x ids because this section belongs to the account print, which registers
// its own tree and takes only stcrpMatBalancesID from the list above.
constexpr Integer stcrpAccountsID = 10000;

// a x b of two four-decimal values, to four decimals.
Currency stcrpProduct(Currency vA, Currency vB) {
    // The product is cut to four decimals at every call, so chained calls round at each step and
    // the order of the factors in a chain can change the last digit.
    return vA * vB;
}

} // namespace

// ---- the shipped designs --------------------------------------------------------------------------

std::string TstcPrintDesignProfiler::ShippedDesign(const std::string& vReport, const std::string& vExt,
                                                   bool vRightToLeft) {
    // Tries two names in turn. For "repBilPrint" with the extension "A4" it looks for
    // designs/repBilPrint.A4, then for designs/repBilPrint.rtl or designs/repBilPrint.ltr by the
    // reading direction. An empty result means that neither file exists; the error_code form of
    // the file test keeps a missing folder from throwing.
    const std::filesystem::path folder = std::filesystem::path(prmEngines::Core()->ResourcePath()) / "designs";
    std::error_code error;
    // Only a plain design name leads to a file of the folder.
    if (!vExt.empty() && vExt.find_first_of("/\\.") == std::string::npos) {
        const std::filesystem::path named = folder / (vReport + "." + vExt);
        if (std::filesystem::is_regular_file(named, error)) return named.string();
    }
    // Also reached when an extension was asked for but is not a plain name or has no file, so such
    // a request falls back to the general design instead of failing.
    const std::filesystem::path own = folder / (vReport + (vRightToLeft ? ".rtl" : ".ltr"));
    return std::filesystem::is_regular_file(own, error) ? own.string() : std::string();
}

std::unique_ptr<TStream> TstcPrintDesignProfiler::CreateReportStream() {
    // A design stored in the database wins over a shipped one. The shipped file is looked up only
    // when the report's UseShippedParam is true, and nullptr tells the caller that there is no
    // design at all.
    if (std::unique_ptr<TStream> stored = TvqeDBProfiler::CreateReportStream()) return stored;
    if (Report() == nullptr || !prmClasses::ParamAsBoolean(Report()->Params()->ItemOfName(UseShippedParam)))
        return nullptr;
    // Drops the leading "T" of the class name: "TrepBilPrint" gives "repBilPrint", the base name
    // of the design files. Renaming a report class therefore means renaming its design files.
    const std::string name = Report()->ClassName().substr(1);
    const bool rightToLeft = Application() != nullptr && Application()->BiDiMode() == bdRightToLeft;
    const std::string file = ShippedDesign(name, Report()->Params()->GetParam("_Extension")->GetAsString(), rightToLeft);
    if (file.empty()) return nullptr;
    TFileStream source(file, fmOpenRead);
    // The file is copied to memory, so the returned stream does not depend on the source, which is
    // closed on return. The copy leaves the position at the end; it must go back to 0 or a reader
    // would find nothing.
    auto stream = std::make_unique<TMemoryStream>();
    stream->CopyFrom(source, 0);
    stream->SetPosition(0);
    return stream;
}

// ---- TrepBilPrint: parameters and sections -------------------------------------------------------

TrepBilPrint::~TrepBilPrint() = default;

// Ties the bill prints to the profiler above; without this override its CreateReportStream, and so
// the shipped designs, would not be used for them.
TkvrProfilerClass TrepBilPrint::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

// For an internal call the report gets only a bill id, and the material list and account are
// worked out from it. "BilID" is read first and "_GID" only when that is blank. Text that is not
// one whole number, such as "5,7", gives id 0, and the lookups are then made with 0.
void TrepBilPrint::FixupParams() {
    if (IMiscParams* params = Params()) {
        const IParamItem* internal = params->ItemOfName("_IsInternal");
        if (internal != nullptr && internal->GetAsBoolean()) {
            const IParamItem* bill = params->ItemOfName("BilID");
            const IParamItem* gid = params->ItemOfName("_GID");
            std::string text = bill != nullptr ? rtl::Trim(bill->GetAsString()) : std::string();
            if (text.empty() && gid != nullptr) text = rtl::Trim(gid->GetAsString());
            Int64 id = 0;
            if (!rtl::TryStrToInt64(text, id)) id = 0;
            params->GetParam("BilMaterialsArr")->SetAsString(stcClasses::BilMatArrayAgg(id));
            if (TstcAgent* agent = stcClasses::stcAgent())
                params->GetParam("Account")->SetAsInteger(agent->LookupBilAccount(id));
            params->GetParam("FilterDescriptors")->SetAsBoolean(true);
        }
    }
    // Runs last so that the inherited step already finds the parameters filled in above.
    TrepBilItems::FixupParams();
}

void TrepBilPrint::DoGatherReportParams() {
    TrepBilItems::DoGatherReportParams();
    SetParam("UseMatParent", prmUseMatParent, false);
}

void TrepBilPrint::DoInitSections(TkvrSections* ASections) {
    // "HeaderDetail", its "Detail" and "FooterDetail" are the design
    // report's sections of the header-detail mode, with the fetches here.
    TrepBilItems::DoInitSections(ASections);
    // Turns a member function into a fetch handler. The handler holds this report's pointer, so
    // the sections must not be used after the report is gone.
    const auto fetch = [this](void (TrepBilPrint::*vHandler)(TkvrFetch&)) -> TOnFetch {
        return [this, vHandler](TkvrFetch& vFetch) { (this->*vHandler)(vFetch); };
    };
    const auto add = [&](const char* vName, const char* vCaption, TkvrSectionClassID vClass, Integer vID,
                         void (TrepBilPrint::*vHandler)(TkvrFetch&), TkvrSectionLoopWay vWay) {
        // The cast is unchecked: it relies on the sections collection creating TpmrSection
        // objects, so a collection of another section type would break the section members set
        // below.
        return static_cast<TpmrSection*>(
            ASections->RegisterSection(vName, prmLangs::_(vCaption), vClass, vID, fetch(vHandler), vWay));
    };
    FMatSection = add("MatBalancesDetails", "ارصدة المواد", sciDetails, stcrpMatBalancesID,
                      &TrepBilPrint::MatBalancesFetch, slwAuto);
    FBtsSection = add("BilSerialsDetails", "السيريال", sciDetails, stcrpBilSerialsID, &TrepBilPrint::BilSerialsFetch,
                      slwAuto);
    FBtxSection =
        add("BilTaxesDetails", "ضرائب المواد", sciDetails, stcrpBilTaxesID, &TrepBilPrint::BilTaxesFetch, slwAuto);
    FTaxesSection = add("TotalTaxesDetails", "الضرائب", sciFooterReport, stcrpTotalTaxesID,
                        &TrepBilPrint::TotalTaxesFetch, slwMulti);
}

// ---- start and finish ----------------------------------------------------------------------------

void TrepBilPrint::Start() {
    // Everything kept from an earlier run is reset here, because one report object can be started
    // more than once.
    TrepBilItems::Start();
    FBilSerials.clear();
    stcReports::StartPrintLists(*this, FMatBalances, FBilTaxes, FTotalTaxes);
    // TotalTaxesFetch leaves this pointer on the run's taxes. Without setting it back, the bills
    // of the next run would show the run's list in place of their own.
    FBilTaxesRef = &FBilTaxes;
    // The balance query costs one round trip per bill, so it is made only when the design really
    // holds one of the two cells. A new cell that reads FAccBalanceBefore has to be added to this
    // test, or it will show zero.
    FNeedAccBalance = Sections()->FindDesignCellName("BilAccBalanceBefore") != nullptr ||
                      Sections()->FindDesignCellName("BilAccBalanceAfter") != nullptr;
    FAccBalanceQueries = 0;
    FID = 0;
    FMun = 0;
    ClearBill();
}

void TrepBilPrint::Finish() {
    FBilSerials.clear();
    // The balance command is kept from bill to bill and released only here; the next run creates a
    // new one when it first needs it.
    FAccBalanceCMD.reset();
    TrepBilItems::Finish();
}

// Resets only what belongs to one bill, and is called by the header fetch before the bill's first
// line is loaded. FMatBalances and FTotalTaxes are left alone on purpose, since they add up over
// the whole run, and FAccBalanceBefore because the header fetch has just set it.
void TrepBilPrint::ClearBill() {
    FBtmDiscountTotal = Currency();
    FBtmTaxTotal = Currency();
    FBilPreTotal = Currency();
    FBilPreTax = Currency();
    FBilNetTotal = Currency();
    FBilQnt = Currency();
    TBilTaxesArrayHelper::Clear(FBilTaxes);
    FBilSerials.clear();
}

// Sums the account's entries of earlier days, plus those of the same day with a lower journal
// number. For a bill of journal 50, journal 49 of that day counts, while 50 itself and 51 do not.
// The balance is zero when the design does not need it, the command cannot be created, the query
// fails or it returns no row.
TBalance TrepBilPrint::AccBalanceBefore(Integer vAccount, Int64 vJournal, TDateTime vDate) {
    TBalance result;
    if (!FNeedAccBalance) return result;
    // The text is set once and only the parameters change for each bill. ?ItmDate stands twice in
    // the text but is filled once, by name.
    if (!FAccBalanceCMD) {
        FAccBalanceCMD = CreateCMD();
        if (!FAccBalanceCMD) return result;
        FAccBalanceCMD->SetSQLText("select sum(\"ItmDebit\") \"Debit\", sum(\"ItmCredit\") \"Credit\"\r"
                                   "from \"VouItems\"\r"
                                   "where \"ItmAccount\" = ?ItmAccount and (\"ItmDate\" < ?ItmDate or (\"ItmDate\" = "
                                   "?ItmDate and \"ItmJournal\" < ?ItmJournal))");
    }
    kvFields::WriteAsInteger(FAccBalanceCMD->Param("ItmAccount"), vAccount);
    kvFields::WriteAsDate(FAccBalanceCMD->Param("ItmDate"), vDate);
    kvFields::WriteAsInt64(FAccBalanceCMD->Param("ItmJournal"), vJournal);
    // Counted before the query runs, so failed tries are included.
    ++FAccBalanceQueries;
    if (!FAccBalanceCMD->Execute(true) || FAccBalanceCMD->Done()) return result;
    result.Debit = kvFields::ReadAsCurrency(FAccBalanceCMD->Field("Debit"));
    result.Credit = kvFields::ReadAsCurrency(FAccBalanceCMD->Field("Credit"));
    return result;
}

// ---- bills and lines ----------------------------------------------------------------------------

void TrepBilPrint::HeaderDetailFetch(TkvrFetch& Fetch) {
    // Header and lines read the same command. This fetch does not move on from an accepted bill's
    // first row, because DetailFetch still has to print that row as the first line.
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    if (!BilAccepted()) {
        // The whole bill is passed: its header, lines and footer.
        FID = stcReports::PassDocument(*this, "BilID");
        Fetch.AcceptMode = acmSkipAll;
        return;
    }
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("BilAccount"));
    SetSubAccount(IntOf("BilSubAccount"));
    // FID must be set before any line is fetched: DetailFetch hands it to NextPrintedLine to tell
    // this bill's lines from the next bill's.
    FID = Int64Of("BilID");
    FMun = IntOf("BilMuniment");
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch.Data, FMun, Int64Of("BilJournal"), 0, IntOf("BtmNumber"), clNone, BilRowColor(),
                            false);
    FAccBalanceBefore = AccBalanceBefore(IntOf("BilAccount"), Int64Of("BilJournal"),
                                         kvFields::ReadAsDateTime(Field("BilDate")));
    ClearBill();
    // Collects the accepted bills only. DoAllowPrint and DoPrinted go through this list later, so
    // a bill that was passed over is neither checked nor logged.
    IDList().push_back(FID);
}

void TrepBilPrint::DetailFetch(TkvrFetch& Fetch) {
    // The totals are fed only by lines that are really printed; loading a line that was not
    // accepted would add it to the bill's sums and to the run's lists.
    if (stcReports::NextPrintedLine(*this, Fetch, "BilID", FID) && Fetch.Accepted()) LoadDetails(Fetch);
}

// The key under which a line is added to the material balances. With prmUseMatParent, materials of
// one parent share a key and so become one row; with no current material the key is 0.
Integer TrepBilPrint::MatKey() {
    const TMatBuffer* material = GetMatBuffers()->Current();
    if (!prmUseMatParent) return material != nullptr ? material->ID : 0;
    return material != nullptr ? material->Parent : 0;
}

void TrepBilPrint::LoadDetails(TkvrFetch& Fetch) {
    // Has to come first, because MatKey and GetMaterial below read the current material.
    BindLineElements();
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch.Data, FMun, Int64Of("BilJournal"), 0, IntOf("BtmNumber"), clNone, clNone, false);
    stcReports::AddPrintedMaterial(FMatBalances, MatKey(), MoneyOf("BtmDebit"), MoneyOf("BtmCredit"),
                                   MoneyOf("BtmTotal"));
    const Currency qnt = MoneyOf("BtmQnt");
    const Currency price = MoneyOf("BtmPrice");
    const Currency tax = MoneyOf("BtmTax");
    const Currency equ = MoneyOf("BtmEqu");
    FBtmDiscountTotal += MoneyOf("BtmDiscount");
    FBtmTaxTotal += tax;
    // Tax is added before the rate is applied: 3 x 10.00 with 4.50 tax and a rate of 2 gives
    // (30.00 + 4.50) x 2 = 69.00.
    FBilPreTotal += stcrpProduct(stcrpProduct(qnt, price) + tax, equ);
    // Unlike the sum above, this one includes the increment and discount but neither tax nor rate:
    // 3 x 10.00 with an increment of 1.00 and a discount of 2.00 gives 29.00.
    const Currency preTax = stcrpProduct(qnt, price) + MoneyOf("BtmIncrement") - MoneyOf("BtmDiscount");
    FBilPreTax += preTax;
    // Assigned, not added: these are figures of the bill that come again with each of its lines,
    // so adding them would count the bill once per line.
    FBilNetTotal = MoneyOf("BilCurDebit") - MoneyOf("BilCurCredit") - MoneyOf("BilDiscount");
    FBilQnt += qnt;
    // The serial is stored together with its material because the list section prints after the
    // lines, when the current material is no longer the one of this line.
    FBilSerials.emplace_back(kvFields::ReadAsString(Field("BtsSerial")), GetMaterial());
    GS1() = TGS1Data::Create(kvFields::ReadAsString(Field("BtmBarcode")));
    const double rate = DoubleOf("BtmEqu");
    // What the line's taxes were taken on: its amount less its share of the
    // bill's discount, with the line's sign, as the writer taxed it (and the
    // e-invoice states it).
    const Currency share = MoneyOf("BtmBilDiscount").Abs();
    // The share is taken without its sign and always moves the amount towards zero: 100.00 with a
    // share of 10.00 gives 90.00, and a line of -100.00 gives -90.00.
    const Currency taxable = preTax < Currency() ? preTax + share : preTax - share;
    // Both lists are handed over in one call, the bill's and the run's, so the two are built from
    // the same taxable amount and rate.
    stcReports::AddPrintedTaxes(
        *this, [this](const char* vName) { return Field(vName); }, FBilTaxes, FTotalTaxes, taxable, rate);
}

// ---- the list sections ---------------------------------------------------------------------------

void TrepBilPrint::MatBalancesFetch(TkvrFetch& Fetch) {
    stcReports::MatBalancesFetch(*this, Fetch, FMatBalances);
}

void TrepBilPrint::BilSerialsFetch(TkvrFetch& Fetch) {
    stcReports::SerialsFetch(*this, Fetch, FBilSerials);
}

void TrepBilPrint::BilTaxesFetch(TkvrFetch& Fetch) {
    // Reads through the pointer and not from FBilTaxes, which lets TotalTaxesFetch reuse this
    // fetch for the run's list.
    stcReports::TaxesFetch(*this, Fetch, *FBilTaxesRef, false);
}

void TrepBilPrint::TotalTaxesFetch(TkvrFetch& Fetch) {
    // The tax cells read the run's taxes from here on.
    if (Fetch.IsFirst()) FBilTaxesRef = &FTotalTaxes;
    BilTaxesFetch(Fetch);
}

// ---- print control -------------------------------------------------------------------------------

void TrepBilPrint::DoAllowPrint(bool& Allow) {
    // A refusal by the inherited check is final; the rule below can only forbid a print, not allow
    // one.
    TrepBilItems::DoAllowPrint(Allow);
    if (!Allow) return;
    TvqeSession* session = vqeSession();
    TstcAgent* agent = stcClasses::stcAgent();
    if (session == nullptr || !session->Connected() || agent == nullptr) return;
    // The print-once rule is for ordinary users; an administrator may print a bill again.
    if (const TUserItem* user = session->LoginUser(); user == nullptr || user->IsAdmin) return;
    // Every bill of the run: a run of several bills may not reprint one.
    for (const Int64 id : IDList()) {
        const TstcBaseBillMuniment* kind = agent->FindBilMuniment(agent->LookupBilMuniment(id));
        // A bill stops the run only when its kind is print-once and it has been printed before. If
        // the second of three bills is such a case, the whole run is refused with one message and
        // the third is not looked at. IDList is filled by the header fetch, so the bills must have
        // been fetched by now.
        if (kind == nullptr || !kind->PrintOnce() || session->ReportPrintCount("Bills", id) == 0) continue;
        (void)prmEngines::MsgError("accounts->msgIsPrinted");
        Allow = false;
        return;
    }
}

void TrepBilPrint::DoPrinted() {
    TrepBilItems::DoPrinted();
    // Logs each bill of the run; FID would give only the last one.
    if (TstcAgent* agent = stcClasses::stcAgent())
        for (const Int64 id : IDList())
            agent->LogBilPrinted(id);
}

// ---- cells ---------------------------------------------------------------------------------------

void TrepBilPrint::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBilItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // Wraps cells that read fields of the current row. Once the query has ended there is no row,
    // and such a cell is left unfilled. Cells that show kept totals go without this wrapper so
    // that a footer after the very last line can still print them.
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) -> TOnRequest {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (HasRow()) vFill(vCell);
        };
    };

    // The stock balances of the current material, loaded at the start. The
    // bill lines report names its running figures alike: here the names
    // show the loaded balances.
    const auto material = [this](std::function<Currency(const TBalance&)> vValue) -> TOnRequest {
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) {
            if (const TMatBuffer* current = GetMatBuffers()->Current()) vCell->SetAsCurrency(vValue(current->Balance));
        };
    };
    // An existing layout of the name gets a new handler, so that no second layout of that name is
    // made. This works only after the inherited layouts were created, which is why the inherited
    // call comes first.
    const auto balance = [&](const char* vName, std::function<Currency(const TBalance&)> vValue) {
        if (TkvrLayout* layout = AGroups->FindLayout(vName))
            layout->SetOnRequest(material(std::move(vValue)));
        else
            add("Materials", money, vName, material(std::move(vValue)));
    };
    balance("MatDebit", [](const TBalance& b) { return b.Debit; });
    balance("MatCredit", [](const TBalance& b) { return b.Credit; });
    balance("MatBalance", [](const TBalance& b) { return b.GetValue(); });
    balance("MatHoldDebit", [](const TBalance& b) { return b.HoldDebit; });
    balance("MatHoldCredit", [](const TBalance& b) { return b.HoldCredit; });
    balance("MatHoldBalance", [](const TBalance& b) { return b.HoldBalance(); });

    // Looked up when a cell is asked for, not when the layouts are made; without an accounting
    // agent the currency id is 0.
    const auto baseCur = []() -> Integer {
        const TAccAgent* agent = vqaClasses::AccAgent();
        return agent != nullptr ? agent->BaseCur().ID : 0;
    };
    add("Bills", money, "BilAccBalanceBefore",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(FAccBalanceBefore.GetValue()); });
    // Takes the bill's net amount, converted at the bill's rate, from the balance before it. With
    // 500.00 before, a total of 120.00, a discount of 20.00 and a rate of 1.5, the cell shows
    // 500.00 - 150.00 = 350.00.
    add("Bills", money, "BilAccBalanceAfter", onRow([this, baseCur](TkvrCell* vCell) {
            const Currency net = BilTotal() - MoneyOf("BilDiscount");
            vCell->SetDataID(baseCur());
            vCell->SetAsCurrency(FAccBalanceBefore.GetValue() - Currency::FromDouble(net.ToDouble() * BilEqu()));
        }));
    add("Bills", LayoutClassOf<TpmrIntegerLayout>(), "BilAccBills", onRow([this](TkvrCell* vCell) {
            if (TstcAgent* agent = stcClasses::stcAgent())
                vCell->SetAsInteger(agent->LockupAccBills(FID, IntOf("BilAccount"), FMun,
                                                          kvFields::ReadAsDateTime(Field("BilDate"))));
        }));
    add("Bills", money, "BtmDiscountTotal", [this](TkvrCell* vCell) { vCell->SetAsCurrency(FBtmDiscountTotal); });
    add("Bills", money, "BtmTaxTotal", [this](TkvrCell* vCell) { vCell->SetAsCurrency(FBtmTaxTotal); });
    add("Bills", money, "BilPreTotal", [this](TkvrCell* vCell) {
        vCell->SetAsCurrency(FBilPreTotal);
        // The amount is a kept total, but its currency id comes from the current row. Without a
        // row the amount is still shown and only the id is left unset.
        if (HasRow()) vCell->SetDataID(Int64Of("BilCur"));
    });
    add("Bills", money, "BilPreTax", [this](TkvrCell* vCell) {
        vCell->SetAsCurrency(FBilPreTax);
        if (HasRow()) vCell->SetDataID(Int64Of("BilCur"));
    });
    // What the customer owes, in the bill's currency: its stored total (its
    // lines with their discounts and taxes) less the bill's discount, kept
    // from its lines so that a footer after them shows it.
    add("Bills", money, "BilNetTotal", [this](TkvrCell* vCell) {
        vCell->SetAsCurrency(FBilNetTotal);
        if (HasRow()) vCell->SetDataID(Int64Of("BilCur"));
    });
    // One handler for two cells: "BilAccPayments" passes the bill's account to the lookup,
    // "BilPayments" passes 0 in its place.
    const auto payments = [this, onRow](bool vOfAccount) {
        return onRow([this, vOfAccount](TkvrCell* vCell) {
            if (TAccAgent* agent = vqaClasses::AccAgent())
                vCell->SetAsString(vqaClasses::LookupJurPayments(*agent, Int64Of("BilJournal"),
                                                                 vOfAccount ? IntOf("BilAccount") : 0));
        });
    };
    add("Bills", text, "BilPayments", payments(false));
    add("Bills", text, "BilAccPayments", payments(true));
    add("Bills", text, "AccMembership", onRow([this](TkvrCell* vCell) {
            vCell->SetAsString(prmStrings::MergeCode(kvFields::ReadAsString(Field("ApntdMshpCode")),
                                                     kvFields::ReadAsString(Field("ApntdMshpName"))));
        }));
    // Credit less debit, the reverse of a debit balance: 80 points credited and 30 debited show
    // 50.
    add("Bills", money, "AccPointBalance", onRow([this](TkvrCell* vCell) {
            vCell->SetAsCurrency(MoneyOf("ApntdCredit") - MoneyOf("ApntdDebit"));
        }));
    add("Bills", money, "BilPntDebit", onRow([this](TkvrCell* vCell) { vCell->SetAsCurrency(MoneyOf("BpntdDebit")); }));
    add("Bills", money, "BilPntCredit",
        onRow([this](TkvrCell* vCell) { vCell->SetAsCurrency(MoneyOf("BpntdCredit")); }));
    add("Bills", money, "BilQnt", [this](TkvrCell* vCell) { vCell->SetAsCurrency(FBilQnt); });
    // The id is handed over as a function, so the cell gets the bill being printed at that moment
    // and not the value FID had when the layouts were made.
    stcReports::AddESignLayout(
        AGroups, "Bills", "BilESign", "BilESign", [this] { return FID; },
        [](Int64 vID) { return stcClasses::stcAgent() != nullptr ? stcClasses::stcAgent()->LookupBilEsignHash(vID) : ""; });
    stcReports::AddMatSummaryLayouts(*this, AGroups, FMatBalances);

    stcReports::AddSerialLayout(*this, AGroups, "BilSerials", "BilSerial", FBilSerials);

    // Given the pointer FBilTaxesRef and not a fixed list, so that the same cells serve both the
    // bill's taxes and the run's.
    stcReports::AddTaxListLayouts(*this, AGroups, "BilTaxes", "Btx", FBilTaxesRef);
}

// ---- TrepAccBilPrint -----------------------------------------------------------------------------

void TrepAccBilPrint::DoInitSections(TkvrSections* ASections) {
    // The engine's sections, then this report's own tree: the bill print's
    // sections are not made.
    TpmrCustomReport::DoInitSections(ASections);
    const auto fetch = [this](void (TrepAccBilPrint::*vHandler)(TkvrFetch&)) -> TOnFetch {
        return [this, vHandler](TkvrFetch& vFetch) { (this->*vHandler)(vFetch); };
    };
    // The sections nest as the data does: an account holds its bills, and a bill holds its lines
    // and its footer. Each inner fetch must therefore report its end at the change of the outer
    // value and leave the cursor there.
    FAccSection = static_cast<TpmrSection*>(ASections->RegisterSection(
        "AccountsHeader", prmLangs::_("الحساب"), sciHeaderDetails, stcrpAccountsID,
        fetch(&TrepAccBilPrint::AccountsFetch), slwAuto));
    TkvrSection* header = FAccSection->Sections()->RegisterSection(
        "HeaderDetail", prmLangs::_("راس التفصيل"), sciDetails, 6, fetch(&TrepAccBilPrint::HeaderDetailFetch), slwAuto);
    (void)header->Sections()->RegisterSection("Detail", prmLangs::_("التفصيل"), sciDetails, 7,
                                              fetch(&TrepAccBilPrint::DetailFetch), slwAuto);
    (void)header->Sections()->RegisterSection(
        "FooterDetail", prmLangs::_("اسفل التفصيل"), sciFooterDetails, 8,
        [this](TkvrFetch& vFetch) { FooterDetailFetch(vFetch); }, slwAuto);
    // Stands beside the account section, not inside it, so the material balances cover all
    // accounts of the run.
    FMatSection = static_cast<TpmrSection*>(ASections->RegisterSection(
        "MatBalancesDetails", prmLangs::_("ارصدة المواد"), sciDetails, stcrpMatBalancesID,
        [this](TkvrFetch& vFetch) { MatBalancesFetch(vFetch); }, slwAuto));
}

void TrepAccBilPrint::DoGatherSQL(TvqaGather& vGather) {
    TrepBilPrint::DoGatherSQL(vGather);
    // The inherited order is dropped, not extended, because the account has to be the first key.
    // The fetches find a new account or bill by a changed value; rows not grouped by account and
    // then by bill would give the same account or bill several headers.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{"BtmAccount", "BtmDate", "BtmMaster", "BtmNumber"}, false);
}

void TrepAccBilPrint::AccountsFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    // The account is shown only when one of its bills is printed: the rows
    // up to its first accepted bill are passed.
    const Integer account = IntOf("BilAccount");
    // Starts from "skip" and turns to "accept" at the first accepted bill, where the loop stops
    // without moving on, so that the bill fetch begins with that bill. If no bill is accepted, the
    // cursor ends on the next account's first row and this account gets no header.
    Fetch.AcceptMode = acmSkipAll;
    while (!command->Done() && IntOf("BilAccount") == account) {
        if (BilAccepted()) {
            Fetch.AcceptMode = acmAccept;
            break;
        }
        (void)command->Next();
    }
    if (!Fetch.Accepted()) return;
    // The bill fetch compares each row with this value to find the end of the account.
    FAccount = account;
    SetAccount(account);
    Fetch.ID = account;
}

void TrepAccBilPrint::HeaderDetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    // Tested before the account is compared. Passing a refused bill that already belongs to the
    // next account loses nothing, since AccountsFetch would pass it as well.
    if (!BilAccepted()) {
        FID = stcReports::PassDocument(*this, "BilID");
        Fetch.AcceptMode = acmSkipAll;
        return;
    }
    // The account's bills end at the next account's first line.
    const Integer current = FAccount;
    if (IntOf("BilAccount") != current) {
        // Ends only this account's list of bills, not the report: the cursor stays on the next
        // account's row, from which AccountsFetch goes on.
        Fetch.AcceptMode = acmEof;
        return;
    }
    SetSubAccount(IntOf("BilSubAccount"));
    SetUserID(IntOf("SesUser"));
    FID = Int64Of("BilID");
    FMun = IntOf("BilMuniment");
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch.Data, FMun, 0, 0, IntOf("BtmNumber"), BilRowColor(), clNone, false);
    FAccBalanceBefore =
        AccBalanceBefore(current, Int64Of("BilJournal"), kvFields::ReadAsDateTime(Field("BilDate")));
    ClearBill();
}

void TrepAccBilPrint::DetailFetch(TkvrFetch& Fetch) {
    TrepBilPrint::DetailFetch(Fetch);
}

// ---- TrepBilPrintFree ----------------------------------------------------------------------------

void TrepBilPrintFree::InitViewers() {
    // Not the seed's viewer rights: the free print's own right, and then
    // these three viewers in this order.
    const TvqeSession* session = vqeSession();
    // Without a connected session or the right, the method returns before any viewer is added.
    if (session == nullptr || !session->Connected() || !session->IsAllow(Privilege)) return;
    for (const char* name : {"pmrBrowserViewer", "pmrPreviewViewer", "pmrPrintViewer"})
        AddViewer(pmrViewers::CreateViewer(name, this));
}

// ---- TrepBilNotesPrint ---------------------------------------------------------------------------

Int64 TrepBilNotesPrint::BaltID() const {
    // The id may arrive as text with blanks around it. A missing, unreadable or negative value
    // gives 0, and the join below then looks for a note with id 0.
    const IMiscParams* params = Params();
    const IParamItem* item = params != nullptr ? params->ItemOfName("BaltID") : nullptr;
    Int64 id = 0;
    if (item == nullptr || !rtl::TryStrToInt64(rtl::Trim(item->GetAsString()), id) || id < 0) return 0;
    return id;
}

void TrepBilNotesPrint::Start() {
    // The totals of this run only.
    FBaltTotal = Currency();
    // Zeroed per run and not in ClearBill, so when a note alters lines of several bills the totals
    // cover them all.
    FBaltTax = Currency();
    TrepBilPrint::Start();
}

// The inherited version is not called: here the e-invoice is found through the note, not through
// the bill. The inner join drops the bill lines that the note does not alter, and it must be
// registered before the "EInvoices" join, which refers to its columns.
void TrepBilNotesPrint::DoGatherEInvoiceSQL(TvqaGather& vGather) {
    vGather.RegisterField(
        std::vector<TSQLName>{"EinvBarcode", "EinvNumber", "EinvRefNumbers", "EinvIsStandard", "EinvCreateDate"});
    vGather.RegisterField(
        std::vector<TSQLName>{"BaltDoc", "BaltNote", "BaltDate", "BaltCreateDate", "BaltDiscountRate", "BaltDiscount"});
    vGather.RegisterField(std::vector<TSQLName>{"BaltmMaster", "BaltmQnt", "BaltmTax", "BaltmTotal", "BaltmNote",
                                                "BaltmRefValue", "BaltmEinvNumber"});
    // Only the bill lines the note alters; the id is a parsed number.
    vGather.RegisterJoin(TSQLText("inner join \"viewBaltItems\" on \"BaltmMaster\" = %d and \"BaltmRefID\" = "
                                  "\"BtmMaster\" and \"BaltmNumber\" = \"BtmNumber\""),
                         {BaltID()});
    // The note's own e-invoice.
    vGather.RegisterJoin(TSQLText("left join \"EInvoices\" on \"EinvRefID\" = \"BaltmMaster\" and "
                                  "\"EinvRefMuniment\" = \"BaltmMuniment\""));
}

void TrepBilNotesPrint::DetailFetch(TkvrFetch& Fetch) {
    TrepBilPrint::DetailFetch(Fetch);
    // The inherited fetch may have come to the end of the bill or of the query; without this test
    // a row that is not printed would be added, or fields read with no row.
    if (!Fetch.Accepted() || !HasRow()) return;
    FBaltTax += MoneyOf("BaltmTax");
    FBaltTotal += MoneyOf("BaltmTotal");
}

void TrepBilNotesPrint::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBilPrint::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("BilNotes", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    // Cells with a null handler get their values from the requests that DoInitRequests creates
    // under the same names. A new cell of this kind needs an entry there and its field in
    // DoGatherEInvoiceSQL.
    add(date, "BaltDate", nullptr);
    add(text, "BaltDoc", nullptr);
    add(text, "BaltNote", nullptr);
    add(money, "BaltDiscountRate", nullptr);
    add(money, "BaltDiscount", nullptr);
    add(date, "BaltCreateDate", nullptr);
    add(money, "BaltmQnt", nullptr);
    // The note's id is 64 bits wide: shown as text, as the bill's id is.
    add(text, "BaltmMaster", nullptr);
    add(money, "BaltmTax", nullptr);
    add(money, "BaltmTotal", nullptr);
    add(text, "BaltmNote", nullptr);
    add(money, "BaltmRefValue", nullptr);
    add(text, "BaltmEinvNumber", nullptr);
    // Worked out when the cell is asked for, from the sums so far: a total of 115.00 with 15.00
    // tax shows 100.00. Only after the last line does it cover the whole run.
    add(money, "BaltPreTax", [this](TkvrCell* vCell) { vCell->SetAsCurrency(FBaltTotal - FBaltTax); });
    add(money, "BaltTax", [this](TkvrCell* vCell) { vCell->SetAsCurrency(FBaltTax); });
    add(money, "BaltTotal", [this](TkvrCell* vCell) { vCell->SetAsCurrency(FBaltTotal); });
}

void TrepBilNotesPrint::DoInitRequests() {
    TrepBilPrint::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // These names must match both the query's fields and the layouts that have no handler of their
    // own. "BaltPreTax", "BaltTax" and "BaltTotal" are left out because their cells are computed
    // from the kept sums.
    for (const char* name :
         {"BaltDate", "BaltDoc", "BaltNote", "BaltDiscountRate", "BaltDiscount", "BaltCreateDate", "BaltmMaster",
          "BaltmQnt", "BaltmTax", "BaltmTotal", "BaltmNote", "BaltmRefValue", "BaltmEinvNumber"})
        (void)TvqDBRequest::Create(this, name, command);
}
