/*
 * Produces the medical reports: patients by balance, patients' files with their lists, services
 * and payments, and prescriptions with their lines. Each report walks a cursor or index through
 * its fetch methods, while the layouts registered beforehand read the current row or current
 * patient only when a cell asks for its value. Start therefore has to run before any fetch, since
 * it builds the index, the commands and the arrays that the fetches and cells share. In a
 * patient's file, accepting a patient runs that patient's list queries, and the sections beneath
 * then step through the results.
 */
#include "modules/medical/medReports.h"

#include "modules/stock/reports/stcReportsPictures.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "modules/documents/vqrReportsDocuments.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

#include <functional>
#include <string>
#include <utility>

namespace {

// Each report's design text names it by class.
const TpmrReportTable medrReportTable("TmedReport", &TpmrCustomReport::Table);
const TpmrReportTable medrDetailTable("TmedDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable medrHeaderDetailTable("TmedHeaderDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable medrPatientsTable("TrepPatients", &TpmrCustomReport::Table);
const TpmrReportTable medrPntFilesTable("TrepPntFiles", &TpmrCustomReport::Table);
const TpmrReportTable medrServicesTable("TrepmedServices", &TpmrCustomReport::Table);
const TpmrReportTable medrDoctorServicesTable("TrepDoctorServices", &TpmrCustomReport::Table);
const TpmrReportTable medrDoctorPaymentsTable("TrepDoctorPayments", &TpmrCustomReport::Table);
const TpmrReportTable medrPrescriptionsTable("TrepPrescriptions", &TpmrCustomReport::Table);

// The sub-sections of a patient's file.
constexpr Integer medrLoginsID = 60001;
constexpr Integer medrSrvBillsID = 60002;
constexpr Integer medrPrescriptionsID = 60003;
constexpr Integer medrMedPreviewsID = 60004;
constexpr Integer medrAttachmentsID = 60005;
constexpr Integer medrImagesID = 60006;

// Wraps the report's own parameters without owning them: the aliasing constructor over an empty
// pointer gives a shared pointer that keeps no count and frees nothing. Whoever receives it must
// not use it after the report's parameters are gone.
std::shared_ptr<IMiscParams> medrParamsRef(const TpmrCustomReport& vReport) {
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// The descriptors of one kind of record as one text per record: "name: text"
// a line (lines joined by a carriage return), as the column vAs, keyed DscdID.
std::string medrDscTextCTE(const char* vGuid, const char* vAs) {
    // The coalesce matters because in SQL a null text would make the whole "name: text" null, and
    // string_agg leaves nulls out, so the descriptor's name would vanish too. With it, a
    // descriptor without text still gives a line such as "Weight: ". Both arguments go into the
    // statement as they are, so pass only literals. Grouping by DscdID leaves one row per record,
    // which lets callers join it without repeating their own rows.
    return std::string("select \"DscdID\", string_agg(\"DscdDscName\" || ': ' || coalesce(\"DscdText\", ''), chr(13) "
                       "order by \"DscdNumber\", \"DscdDescriptor\") \"") +
           vAs + "\" from \"viewDscData\" where \"DscdGuid\" = '" + vGuid + "' group by \"DscdID\"";
}

// The id of the logged-in user; 0 without one.
Integer medrUserID() {
    // Both the session and its user may be absent, and each is tested before use. The 0 returned
    // then is put into the join of medrJoinUserDoctors like any other id.
    TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    return user != nullptr ? user->ID : 0;
}

// The inner join that keeps the rows whose doctor column vDoctor is a doctor
// the logged-in user is linked to; a user without a link keeps nothing.
void medrJoinUserDoctors(TvqaGather& vGather, const char* vDoctor) {
    // The limit lies in the join itself: with user 7 linked to doctor 31, only rows whose vDoctor
    // column holds 31 find a partner. Rows are not repeated as long as the table holds a user and
    // doctor pair once. The id is an Integer turned to digits, and vDoctor is a column name
    // written in the code.
    vGather.RegisterJoin(TSQLText::Trusted("inner join \"UsrMedOptions\" on \"UmoUser\" = " +
                                           std::to_string(medrUserID()) + " and \"UmoDoctor\" = \"" + vDoctor + "\""));
}

} // namespace

// ============================================================================
// The patient cells
// ============================================================================

namespace medReports {

// Shared by the reports that keep patient buffers. The handlers hold vCurrent and call it for each
// cell, because the current patient changes with every row; a pointer taken at registration would
// show one patient throughout. Without groups nothing is registered.
void RegisterPatientLayouts(TvqeReport& vReport, TpmrGroups* vGroups, std::function<TmedAccBuffer*()> vCurrent) {
    if (vGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    vGroups->CreateLayout(
        "Accounts", LayoutClassOf<TpmrDateTimeLayout>(), "Birthday",
        [vCurrent](TkvrCell* Cell) {
            // Null when no account is current or when it is not a patient's buffer; the cell is
            // then left untouched.
            const TmedAccBuffer* patient = vCurrent();
            if (patient == nullptr) return;
            // No birthday: no date, never the day 0.
            if (patient->Birthday == TDateTime(0))
                Cell->SetIsNull(true);
            else
                Cell->SetAsDateTime(patient->Birthday);
        },
        0, 0, nullptr, {}, {}, "", "Birthday");
    vGroups->CreateLayout(
        "Accounts", LayoutClassOf<TpmrTextLayout>(), "Age",
        [vCurrent](TkvrCell* Cell) {
            if (const TmedAccBuffer* patient = vCurrent()) Cell->SetAsString(patient->Age());
        },
        0, 0, nullptr, {}, {}, "", "Age");
    // "Patients" is also the word both DoRequestDescriptor overrides compare a layout's Guid with,
    // so change it in all three places together.
    vReport.RegisterDescLayouts(vGroups, "Accounts", "Patients", 0);
}

} // namespace medReports

// ============================================================================
// TmedReport
// ============================================================================

TkvrProfilerClass TmedReport::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

void TmedReport::DoGatherReportParams() {
    TstcReport::DoGatherReportParams();
    SetParam("Doctor", prmDoctor);
    SetParam("Clinic", prmClinic);
}

// Loads only the kinds asked for, each as pairs of id and name. A report that shows names of one
// of these kinds has to ask for it in its InitCache.
void TmedReport::InitCacheArrays(TmedCacheItems vCaches) {
    if (vCaches.Contains(ccvDoctors)) CacheData("viewDoctors", "ElmID", "ElmName");
    if (vCaches.Contains(ccvMedicines)) CacheData("viewMedicines", "ElmID", "ElmName");
    if (vCaches.Contains(ccvClinics)) CacheData("viewClinics", "ElmID", "ElmName");
    if (vCaches.Contains(ccvOrgans)) CacheData("Organs", "ElmID", "ElmName");
}

// The cast gives null both without a current account and for an account of another buffer type, so
// callers need a single test.
TmedAccBuffer* TmedReport::medBuffer() const {
    return dynamic_cast<TmedAccBuffer*>(CurrentAccount());
}

// Descriptors of the patient come from the patient buffers, everything else from the base. A
// "Patients" cell never reaches the base, even when there is no current account: it then simply
// gets no value.
void TmedReport::DoRequestDescriptor(TkvrCell* Cell) {
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Guid() == "Patients") {
        TAccBuffers* buffers = CurrentAccount() != nullptr ? AccBuffers() : nullptr;
        if (buffers != nullptr) Cell->SetAsString(buffers->DscValue(Cell->Layout()->Number()));
        return;
    }
    TstcReport::DoRequestDescriptor(Cell);
}

// Turns the patient criteria into an account filter and keeps it twice: in the member for the
// report itself, and in the parameters for code that is handed only those, such as the patient
// buffers. The base runs first, and a "DscAccFilter" already among the parameters is overwritten.
void TmedReport::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TstcReport::DoInitDscFilters(vDscList, vDscFilters);
    // The patients' own criteria pick the accounts of every account condition.
    prmDscAccFilter = EnumDscIDs(vDscFilters, medClasses::DscSetPatients(), 72, false, vqaClasses::DscGuidAccounts);
    if (IMiscParams* params = Params()) params->GetParam("DscAccFilter")->SetAsString(prmDscAccFilter);
}

// Supplies patient buffers in place of general account buffers; the patient cells and descriptors
// count on this type. They get a reference that does not own the parameters, so they must not
// outlive the report.
std::unique_ptr<TAccBuffers> TmedReport::CreateAccBuffers() {
    return rtl::New<TPntBuffers>(medrParamsRef(*this), Transaction());
}

void TmedReport::RegisterAccLayout(TpmrGroups* vGroups, Integer vTag) {
    TstcReport::RegisterAccLayout(vGroups, vTag);
    // The handler keeps this, so the layouts must not ask for values once the report is destroyed.
    medReports::RegisterPatientLayouts(*this, vGroups, [this] { return medBuffer(); });
}

// ============================================================================
// TrepPatients
// ============================================================================

void TrepPatients::DoGatherReportParams() {
    TmedDetailReport::DoGatherReportParams();
    SetParam("ShowEmpty", prmShowEmpty, false);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
}

// The account and balance cells are registered after the base's own layouts, and only when there
// are groups to put them in.
void TrepPatients::DoInitLayouts(TpmrGroups* AGroups) {
    TmedDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterAccBalanceLayout(AGroups);
}

// Prepares the walk over the patients. The index is cleared first, so that when no buffers exist
// DetailFetch finds null and ends at once instead of using the index of an earlier run.
void TrepPatients::Start() {
    FIndex = nullptr;
    TmedDetailReport::Start();
    TAccBuffers* buffers = AccBuffers();
    if (buffers == nullptr) return;
    // The balances are filled before the first fetch because AccAccepted decides by them.
    buffers->FillBalances(true);
    FIndex = TTreeIndexer::Create(*buffers);
}

void TrepPatients::Finish() {
    // The index belongs to the patient cache, which the base frees.
    FIndex = nullptr;
    TmedDetailReport::Finish();
}

// Each flag lets in one kind of balance and the flags add up. With only ShowDebit set, a balance
// of 150 is listed and one of -150 is not; that one needs ShowCredit. With no flag set, nobody is
// listed. Accounts marked IsBook are left out whatever the flags say.
bool TrepPatients::AccAccepted() {
    TAccBuffer* patient = CurrentAccount();
    if (patient == nullptr || patient->IsBook) return false;
    const TBalance& balance = patient->Balance();
    return (prmShowEmpty && balance.IsEmpty()) || (prmShowZero && balance.IsZero()) ||
           (prmShowDebit && balance.GetValue() > Currency()) || (prmShowCredit && balance.GetValue() < Currency());
}

// Gives one patient per call. A patient who fails AccAccepted is answered with acmSkip, not
// acmEof, so the walk goes on to the next one; only the end of the index, or no index, ends the
// section.
void TrepPatients::DetailFetch(TkvrFetch& Fetch) {
    if (FIndex == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.IsFirst())
        FIndex->First();
    else
        FIndex->Next();
    if (FIndex->Eof()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    TAccBuffers* buffers = AccBuffers();
    // The buffers are moved before the test, since AccAccepted and the patient cells look at the
    // current account and would otherwise judge the previous patient.
    buffers->SetCurrent(FIndex->GetCurrent());
    if (!AccAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    Fetch.ID = buffers->Current()->ID;
    pmrClasses::FillRowData(Fetch, 0, 0, buffers->Current()->ID, 0, clNone, clNone, false);
}

// ============================================================================
// TrepPntFiles
// ============================================================================

TrepPntFiles::~TrepPntFiles() = default;

void TrepPntFiles::DoGatherReportParams() {
    TrepPatients::DoGatherReportParams();
    SetParam("ImagesPerRow", prmImagesPerRow);
}

// The balance flags play no part in the files: every patient counts, also one without any balance,
// and only IsBook accounts stay out.
bool TrepPntFiles::AccAccepted() {
    const TAccBuffer* patient = CurrentAccount();
    return patient != nullptr && !patient->IsBook;
}

// Builds the list of a patient's entries with their descriptors joined into one text. The
// ?PteAccount parameter stays open: the command is created once in Start and DetailFetch fills the
// parameter anew for each patient.
std::string TrepPntFiles::MakePntLoginsSQL() const {
    TSQLGather gather;
    medClasses::GatherPteSQL(gather);
    gather.RegisterWithStatement(TSQLName(std::string("PteDscCTE")), TSQLText::Trusted(medrDscTextCTE("PntEntry", "PteDscdText")), false);
    gather.RegisterField(TSQLName(std::string("PteDscdText")));
    // A left join, so an entry without descriptors is still listed, with a null text that the
    // column handler leaves empty.
    gather.RegisterJoin("left join \"PteDscCTE\" on \"DscdID\" = \"PteID\"");
    gather.FilterCustom(TSQLText("\"PteAction\" = 1 and \"PteAccount\" = ?PteAccount"), "and");
    gather.RegisterOrder(TSQLName(std::string("PteID")));
    return gather.MakeSelectSQL().str();
}

// Built like the log-ins: descriptor text by left join, the account left as a parameter for
// DetailFetch, here named SbilAccount.
std::string TrepPntFiles::MakePntSrvBillsSQL() const {
    TSQLGather gather;
    medClasses::GatherPntSrvBillsSQL(gather);
    gather.RegisterWithStatement(TSQLName(std::string("SbilDscCTE")), TSQLText::Trusted(medrDscTextCTE("SrvBills", "SbilDscdText")), false);
    gather.RegisterField(TSQLName(std::string("SbilDscdText")));
    gather.RegisterJoin("left join \"SbilDscCTE\" on \"DscdID\" = \"SbilID\"");
    gather.FilterCustom(TSQLText("\"SbilAccount\" = ?SbilAccount"), "and");
    gather.RegisterOrder(TSQLName(std::string("SbilID")));
    return gather.MakeSelectSQL().str();
}

std::string TrepPntFiles::MakePntPrescriptionsSQL() const {
    TSQLGather gather;
    medClasses::GatherPntPrescriptionsSQL(gather);
    gather.FilterCustom(TSQLText("\"PrscAccount\" = ?PrscAccount"), "and");
    // Date, then id, then line number: the id keeps the lines of one prescription together when
    // two prescriptions share the same date.
    gather.RegisterOrder(TSQLName(std::string("PrscDate")));
    gather.RegisterOrder(TSQLName(std::string("PrscID")));
    gather.RegisterOrder(TSQLName(std::string("PctmNumber")));
    return gather.MakeSelectSQL().str();
}

std::string TrepPntFiles::MakePntMedPreviewsSQL() const {
    TSQLGather gather;
    medClasses::GatherPntMedPreviewsSQL(gather);
    gather.FilterCustom(TSQLText("\"MprvAccount\" = ?MprvAccount"), "and");
    gather.RegisterOrder(TSQLName(std::string("MprvDate")));
    gather.RegisterOrder(TSQLName(std::string("MprvID")));
    return gather.MakeSelectSQL().str();
}

// The attachments are selected by ElmID, which DetailFetch fills with the patient's account
// number.
std::string TrepPntFiles::MakePntAttachmentsSQL() const {
    TSQLGather gather;
    medClasses::GatherPntAttachmentsSQL(gather);
    gather.FilterCustom(TSQLText("\"ElmID\" = ?ElmID"), "and");
    return gather.MakeSelectSQL().str();
}

// Hangs six sections under the patient's "Detail" section. Their pointers are cleared first, so a
// design without that section leaves them null and SectionCommand matches nothing, rather than
// comparing with sections of an earlier set.
void TrepPntFiles::DoInitSections(TkvrSections* ASections) {
    TrepPatients::DoInitSections(ASections);
    FPntLoginsSection = FPntSrvBillsSection = FPntPrescriptionsSection = nullptr;
    FPntMedPreviewsSection = FPntAttachmentsSection = FPntImagesSection = nullptr;
    TkvrSection* detail = ASections != nullptr ? ASections->Find("Detail") : nullptr;
    if (detail == nullptr) return;
    TkvrSections* under = detail->Sections();
    // The handlers ask for the command when a row is fetched instead of holding the pointer now,
    // because Start replaces the commands on each run and Finish drops them.
    FPntLoginsSection = under->RegisterSection("PntLoginDetails", prmLangs::_("سجلات الدخول"), sciDetails, medrLoginsID,
                                               [this](TkvrFetch& F) { ListFetch(F, FPntLoginsCMD.get()); }, slwAuto);
    FPntSrvBillsSection = under->RegisterSection("PntSrvBillsDetails", prmLangs::_("المعالجات"), sciDetails,
                                                 medrSrvBillsID,
                                                 [this](TkvrFetch& F) { ListFetch(F, FPntSrvBillsCMD.get()); }, slwAuto);
    FPntPrescriptionsSection = under->RegisterSection(
        "PntPrescriptionsDetails", prmLangs::_("الوصفات الطبيه"), sciDetails, medrPrescriptionsID,
        [this](TkvrFetch& F) { ListFetch(F, FPntPrescriptionsCMD.get()); }, slwAuto);
    FPntMedPreviewsSection = under->RegisterSection(
        "PntMedPreviewsDetails", prmLangs::_("المعاينات الطبيه"), sciDetails, medrMedPreviewsID,
        [this](TkvrFetch& F) { ListFetch(F, FPntMedPreviewsCMD.get()); }, slwAuto);
    FPntAttachmentsSection = under->RegisterSection("PntAttachmentsDetails", prmLangs::_("المرفقات"), sciDetails,
                                                    medrAttachmentsID,
                                                    [this](TkvrFetch& F) { PntAttachmentsFetch(F); }, slwAuto);
    // Registered after the attachments on purpose: its rows come from the picture keys that the
    // attachments section gathers while it is being walked.
    FPntImagesSection = under->RegisterSection("PntImagesDetails", prmLangs::_("الصور"), sciDetails, medrImagesID,
                                               [this](TkvrFetch& F) { PntImagesFetch(F); }, slwAuto);
}

// The common way to read a list's current row: null without a command and also past its last row,
// so handlers treat both as "no value" and never read a field of a finished command.
TkvcField* TrepPntFiles::Field(const TkvcSQLCommand* vCommand, const char* vName) {
    if (vCommand == nullptr || vCommand->Done()) return nullptr;
    return vCommand->Field(vName);
}

// Finds the command behind a cell by the section its row belongs to. This lets one "DrName" or
// "ClncName" layout serve four lists that each bring a column of that name. Cells in other
// sections, the attachments and pictures among them, get null and stay empty.
TkvcSQLCommand* TrepPntFiles::SectionCommand(const TkvrCell* vCell) const {
    const TkvrSection* section = vCell != nullptr && vCell->Row() != nullptr ? vCell->Row()->Section() : nullptr;
    if (section == nullptr) return nullptr;
    if (section == FPntLoginsSection) return FPntLoginsCMD.get();
    if (section == FPntSrvBillsSection) return FPntSrvBillsCMD.get();
    if (section == FPntPrescriptionsSection) return FPntPrescriptionsCMD.get();
    if (section == FPntMedPreviewsSection) return FPntMedPreviewsCMD.get();
    return nullptr;
}

// Registers the cells of the patient's lists, mostly through the small helpers below. A handler
// reads whichever row its command stands on at that moment, so a cell is right only while its own
// section is being walked.
void TrepPntFiles::DoInitLayouts(TpmrGroups* AGroups) {
    TrepPatients::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass amount = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    // A column of vCommand's current row, read as vKind; nothing at the end of its rows.
    enum TColumnKind { ckText, ckDate, ckMoney };
    // The command is passed as a function, so that it is looked up for each cell and a command
    // replaced by Start is picked up. vName is kept as a bare pointer, not copied, so it has to be
    // a string literal or something else that lives as long as the layouts.
    const auto column = [](std::function<TkvcSQLCommand*()> vCommand, const char* vName,
                           TColumnKind vKind = ckText) -> TOnRequest {
        return [vCommand = std::move(vCommand), vName, vKind](TkvrCell* Cell) {
            const TkvcField* field = Field(vCommand(), vName);
            // A null column leaves the cell unset instead of showing a zero amount or the day 0.
            if (field == nullptr || field->GetIsNull()) return;
            if (vKind == ckDate)
                Cell->SetAsDateTime(kvFields::ReadAsDateTime(field));
            else if (vKind == ckMoney)
                Cell->SetAsCurrency(kvFields::ReadAsCurrency(field));
            else
                Cell->SetAsString(kvFields::ReadAsString(field));
        };
    };
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // For columns that several lists share: the command follows from the cell's section instead of
    // being fixed at registration.
    const auto sectionColumn = [this](const char* vName) -> TOnRequest {
        return [this, vName](TkvrCell* Cell) {
            const TkvcField* field = Field(SectionCommand(Cell), vName);
            if (field != nullptr && !field->GetIsNull()) Cell->SetAsString(kvFields::ReadAsString(field));
        };
    };
    add("General", data, "DrName", sectionColumn("DrName"));
    add("General", data, "ClncName", sectionColumn("ClncName"));

    const auto logins = [this] { return FPntLoginsCMD.get(); };
    add("PntLogins", date, "PteDate", column(logins, "PteDate", ckDate));
    for (const char* name : {"PteDoc", "PteNote", "PteDscdText"}) add("PntLogins", text, name, column(logins, name));

    const auto bills = [this] { return FPntSrvBillsCMD.get(); };
    for (const char* name : {"MunName", "SrvName"}) add("PntSrvBills", data, name, column(bills, name));
    add("PntSrvBills", date, "SbilDate", column(bills, "SbilDate", ckDate));
    // The quantity goes through the currency reading together with the price and the total.
    for (const char* name : {"SbilQnt", "SbilPrice", "SbilTotal"}) add("PntSrvBills", amount, name, column(bills, name, ckMoney));
    for (const char* name : {"SbilDoc", "SbilNote", "OrgName", "TrtName", "MdstName", "SbilDscdText"})
        add("PntSrvBills", text, name, column(bills, name));

    const auto prescriptions = [this] { return FPntPrescriptionsCMD.get(); };
    add("PntPrescriptions", text, "medName", column(prescriptions, "medName"));
    add("PntPrescriptions", date, "PrscDate", column(prescriptions, "PrscDate", ckDate));
    for (const char* name : {"PctmUsing", "PctmNote"}) add("PntPrescriptions", text, name, column(prescriptions, name));

    const auto previews = [this] { return FPntMedPreviewsCMD.get(); };
    add("PntMedPreviews", date, "MprvDate", column(previews, "MprvDate", ckDate));
    for (const char* name : {"MprvName", "MprvText"}) add("PntMedPreviews", text, name, column(previews, name));

    const auto attachments = [this] { return FPntAttachmentsCMD.get(); };
    add("PntAttachments", text, "AttDisplayName", column(attachments, "AttDisplayName"));
    add("PntAttachments", text, "AttSize", [this](TkvrCell* Cell) {
        if (const TkvcField* field = Field(FPntAttachmentsCMD.get(), "AttSize"))
            Cell->SetAsString(prmUtils::FormatFileSize(kvFields::ReadAsInt64(field)));
    });
    add("PntAttachments", text, "AttExtension", column(attachments, "AttExtension"));
    add("PntAttachments", date, "AttDate", column(attachments, "AttDate", ckDate));
    // A picture cell: its text the storage key, its picture the one stored under it.
    const auto picture = [this](TkvrCell* Cell, const std::string& vKey, const std::string& vName) {
        // Only picture cells can hold a picture; any other cell, or an empty key, is left alone.
        auto* cell = dynamic_cast<TstcPictureCell*>(Cell);
        if (cell == nullptr || vKey.empty()) return;
        cell->Data = vKey;
        cell->Picture = std::shared_ptr<const TPicture>(CreateOIDImage(vKey, vName));
    };
    add("PntAttachments", LayoutClassOf<TstcPictureLayout>(), "AttImage", [this, picture](TkvrCell* Cell) {
        const TkvcSQLCommand* command = FPntAttachmentsCMD.get();
        // An attachment that is not an image gets no picture, and a finished list is caught by the
        // null test before the flag is read.
        if (Field(command, "AttIsImage") == nullptr || !kvFields::ReadAsBoolean(Field(command, "AttIsImage"))) return;
        picture(Cell, rtl::Trim(kvFields::ReadAsString(Field(command, "AttOID"))),
                kvFields::ReadAsString(Field(command, "AttDisplayName")));
    });
    // Finds a picture by its place in the grid: row times pictures per row, plus the position of
    // the design cell. With 5 per row, row 1 and position 2 give index 7. If the patient has 7
    // pictures, indexes 7 to 9 lie past the list and those cells stay empty. A missing design cell
    // or a negative number counts as position 0.
    add("PntImages", LayoutClassOf<TstcPictureLayout>(), "PntImages", [this, picture](TkvrCell* Cell) {
        const Integer position = Cell->DesignCell() != nullptr ? Cell->DesignCell()->Number() : 0;
        const size_t index = static_cast<size_t>(FImageRow) * static_cast<size_t>(prmImagesPerRow) +
                             static_cast<size_t>(position < 0 ? 0 : position);
        if (index < FPntImages.size()) picture(Cell, FPntImages[index], {});
    });
}

// Creates the five list commands without running them; they are run for each accepted patient in
// DetailFetch. The base comes first, as it prepares the patients' index.
void TrepPntFiles::Start() {
    TrepPatients::Start();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot run the patients' files report: not connected");
    FPntLoginsCMD = transaction->CreateCommand(MakePntLoginsSQL());
    FPntSrvBillsCMD = transaction->CreateCommand(MakePntSrvBillsSQL());
    FPntPrescriptionsCMD = transaction->CreateCommand(MakePntPrescriptionsSQL());
    FPntMedPreviewsCMD = transaction->CreateCommand(MakePntMedPreviewsSQL());
    FPntAttachmentsCMD = transaction->CreateCommand(MakePntAttachmentsSQL());
    // Settled before ExplodeLayout and the picture cells use it, as a width of 0 would put every
    // row at index 0 of the pictures. PntImageRows falls back to the same 5, so change both
    // together.
    if (prmImagesPerRow <= 0) prmImagesPerRow = 5;
    FPntImages.clear();
    FImageRow = 0;
    ExplodeLayout("PntImages", prmImagesPerRow);
}

// After this the commands are null, which ListFetch takes as the end of a list and Field as no
// value, so a late request for a cell finds nothing instead of a freed command.
void TrepPntFiles::Finish() {
    TrepPatients::Finish();
    FPntLoginsCMD.reset();
    FPntSrvBillsCMD.reset();
    FPntPrescriptionsCMD.reset();
    FPntMedPreviewsCMD.reset();
    FPntAttachmentsCMD.reset();
}

// Lets the base choose the patient, then runs the lists for that patient. Skipped patients and the
// end of the walk return early, so no query is spent on them.
void TrepPntFiles::DetailFetch(TkvrFetch& Fetch) {
    TrepPatients::DetailFetch(Fetch);
    if (Fetch.AcceptMode != acmAccept) return;
    const Integer patient = GetAccount();
    // Each command is paired with the name of its account parameter, which must match the one
    // written in its Make...SQL method.
    const std::pair<TkvcSQLCommand*, const char*> lists[] = {{FPntLoginsCMD.get(), "PteAccount"},
                                                              {FPntSrvBillsCMD.get(), "SbilAccount"},
                                                              {FPntPrescriptionsCMD.get(), "PrscAccount"},
                                                              {FPntMedPreviewsCMD.get(), "MprvAccount"},
                                                              {FPntAttachmentsCMD.get(), "ElmID"}};
    for (const auto& [command, param] : lists) {
        if (command == nullptr) continue;
        kvFields::WriteAsInteger(command->Param(param), patient);
        (void)command->Execute(true);
    }
    // Starts the picture list afresh, otherwise the previous patient's pictures would be printed
    // in this patient's file.
    FPntImages.clear();
}

// Steps a list that DetailFetch has already run. An empty list is finished from the start and ends
// on its first fetch. When there is a row, AcceptMode is left as it came.
void TrepPntFiles::ListFetch(TkvrFetch& Fetch, TkvcSQLCommand* vCommand) {
    if (vCommand == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Execute leaves the command on its first row, so the first fetch must not move; calling Next
    // there would lose that row.
    if (!Fetch.IsFirst()) (void)vCommand->Next();
    if (vCommand->Done()) Fetch.AcceptMode = acmEof;
}

// Besides stepping through the attachments, this notes the storage key of every image. The list is
// filled nowhere else, so the pictures section can show only what has been walked here before it.
// Attachments without a key are listed but add no picture.
void TrepPntFiles::PntAttachmentsFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = FPntAttachmentsCMD.get();
    ListFetch(Fetch, command);
    if (Fetch.AcceptMode != acmAccept) return;
    const std::string key = rtl::Trim(kvFields::ReadAsString(Field(command, "AttOID")));
    if (kvFields::ReadAsBoolean(Field(command, "AttIsImage")) && !key.empty()) FPntImages.push_back(key);
}

// Rounds up by adding one less than the width before dividing. With 5 per row, 10 pictures give 14
// / 5 = 2 rows, 11 give 15 / 5 = 3, and none give 4 / 5 = 0, so the section ends on its first
// fetch.
Integer TrepPntFiles::PntImageRows() const {
    const Integer perRow = prmImagesPerRow > 0 ? prmImagesPerRow : 5;
    const auto count = static_cast<Integer>(FPntImages.size());
    // Whole rows of pictures: an exact multiple of the row's width leaves no empty row.
    return (count + perRow - 1) / perRow;
}

// Keeps only the row number; the pictures themselves are found by the "PntImages" cells, which
// read FImageRow. Resetting it on the first fetch starts each patient at row 0.
void TrepPntFiles::PntImagesFetch(TkvrFetch& Fetch) {
    if (Fetch.IsFirst())
        FImageRow = 0;
    else
        ++FImageRow;
    if (FImageRow >= PntImageRows()) Fetch.AcceptMode = acmEof;
}

// ============================================================================
// TrepmedServices, TrepDoctorServices, TrepDoctorPayments
// ============================================================================

TmedAccBuffer* TrepmedServices::medBuffer() const {
    return dynamic_cast<TmedAccBuffer*>(CurrentAccount());
}

TkvrProfilerClass TrepmedServices::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

void TrepmedServices::DoGatherReportParams() {
    TrepServices::DoGatherReportParams();
    SetParam("PteID", prmPteID);
}

void TrepmedServices::DoGatherSQL(TvqaGather& vGather) {
    // An entry of 0 sets no condition, so the services of all entries stay in.
    TrepServices::DoGatherSQL(vGather);
    // "MdblOrgan" comes with the view's columns.
    if (prmPteID != 0) vGather.FilterData(TSQLName("MdblEntry"), prmPteID);
}

void TrepmedServices::DoInitLayouts(TpmrGroups* AGroups) {
    TrepServices::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // Shows the organ's name but also stores its id. OrgansArr is indexed by id, so organ 12 with
    // an array of 10 items gives a cell without text that still carries the id 12.
    AGroups->CreateLayout(
        "Services", kvrClasses::LayoutClassOf<TpmrDataLayout>(), "MdblOrgan",
        [this](TkvrCell* Cell) {
            const TkvcField* field = Field("MdblOrgan");
            if (field == nullptr || field->GetIsNull()) return;
            const Integer organ = kvFields::ReadAsInteger(field);
            // No organ is stored as 0 or null; both leave the cell without text and without an id.
            if (organ == 0) return;
            const auto index = static_cast<size_t>(organ);
            if (organ > 0 && index < OrgansArr.size()) Cell->SetAsString(OrgansArr[index].Name);
            Cell->SetDataID(organ);
        },
        0, 0, nullptr, {}, {}, "", "MdblOrgan");
}

// Does the same as the method in TmedReport, which this class repeats along with the buffers and
// the patient layouts; a change to one belongs in the other too.
void TrepmedServices::DoRequestDescriptor(TkvrCell* Cell) {
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Guid() == "Patients") {
        TAccBuffers* buffers = CurrentAccount() != nullptr ? AccBuffers() : nullptr;
        if (buffers != nullptr) Cell->SetAsString(buffers->DscValue(Cell->Layout()->Number()));
        return;
    }
    TrepServices::DoRequestDescriptor(Cell);
}

std::unique_ptr<TAccBuffers> TrepmedServices::CreateAccBuffers() {
    return rtl::New<TPntBuffers>(medrParamsRef(*this), Transaction());
}

void TrepmedServices::RegisterAccLayout(TpmrGroups* vGroups, Integer vTag) {
    TrepServices::RegisterAccLayout(vGroups, vTag);
    medReports::RegisterPatientLayouts(*this, vGroups, [this] { return medBuffer(); });
}

void TrepmedServices::InitCache() {
    TrepServices::InitCache();
    CacheData("viewDoctors", "ElmID", "ElmName");
}

void TrepmedServices::Start() {
    TrepServices::Start();
    // Read once per run, so that the organ cells look names up in memory instead of querying for
    // each row.
    vqClasses::FillKeyArray(Transaction(), "Organs", "ElmID", "ElmName", OrgansArr);
}

void TrepDoctorServices::DoGatherSQL(TvqaGather& vGather) {
    TrepmedServices::DoGatherSQL(vGather);
    // Added to the base's conditions, not in place of them, so the entry filter still holds. The
    // doctor is matched on SbilAccDealer.
    medrJoinUserDoctors(vGather, "SbilAccDealer");
}

TkvrProfilerClass TrepDoctorPayments::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

void TrepDoctorPayments::DoGatherSQL(TvqaGather& vGather) {
    TrepPayments::DoGatherSQL(vGather);
    // The same limit as for the doctor's services, here matched on PayAccDealer.
    medrJoinUserDoctors(vGather, "PayAccDealer");
}

// ============================================================================
// TrepPrescriptions
// ============================================================================

void TrepPrescriptions::DoGatherReportParams() {
    TmedHeaderDetailReport::DoGatherReportParams();
    SetParam("PrscID", prmID);
}

void TrepPrescriptions::InitCache() {
    TmedHeaderDetailReport::InitCache();
    // Named with its class because the call must reach the general caches; the unqualified call
    // below is the medical one, which takes its own set of kinds.
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    // These are the three kinds whose ids DoInitRequests turns into names: the doctor, the clinic
    // and the medicine of each line.
    InitCacheArrays(TmedCacheItems{ccvDoctors, ccvMedicines, ccvClinics});
}

// One statement gives header and lines together, with the prescription's columns repeated on every
// line. The filters apply only when their value is not 0.
TvqaGather TrepPrescriptions::MakeSQL() {
    TvqaGather gather{TSQLName("Prescriptions")};
    gather.RegisterField(std::vector<TSQLName>{"SesUser", "PrscID", "PrscDate", "PrscJournal", "PrscMuniment",
                                               "PrscEntry", "PrscAccount", "PrscDoctor", "PrscClinic", "PrscDoc",
                                               "PrscNote", "PrscCreateDate", "PctmNumber", "PctmElement", "PctmUsing",
                                               "PctmNote"});
    vqaClasses::InnerSelectAccounts(gather, TSQLName("PrscAccount"), medrParamsRef(*this));
    // A left join keeps a prescription that has no lines: it comes as one row whose Pctm columns
    // are null.
    gather.RegisterJoin(TSQLText("left join \"PrscItems\" on \"PctmMaster\" = \"PrscID\""));
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"PrscSession\""));
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"PrscJournal\""));
    if (prmID != 0) gather.FilterData(TSQLName("PrscID"), prmID);
    if (prmDoctor != 0) gather.FilterData(TSQLName("PrscDoctor"), prmDoctor);
    if (prmClinic != 0) gather.FilterData(TSQLName("PrscClinic"), prmClinic);
    // Compared as stored, not cast to a day.
    gather.FilterDateEx(TSQLName("PrscDate"), prmFromDate, prmToDate, "and", false);
    // The fetches tell prescriptions apart by a change of PrscID, so the rows of one must be
    // adjacent. Without the id in the order, two prescriptions of the same date could mix their
    // lines and each would be printed in pieces.
    gather.RegisterOrder(std::vector<TSQLName>{"PrscDate", "PrscID", "PctmNumber"}, false);
    return gather;
}

// Runs the one statement that both header and detail read, and leaves it on its first row for
// HeaderDetailFetch.
void TrepPrescriptions::Start() {
    FID = 0;
    FMun = 0;
    TmedHeaderDetailReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the prescriptions report: not connected");
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    // Text and values come from the same gather, so the parameters being bound are those the text
    // names.
    gather.Bind(*command);
    (void)command->Execute(true);
}

// Null without a command or past the last row, so test for the end before reading the fields of a
// row.
TkvcField* TrepPrescriptions::Field(const char* vName) const {
    const TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) return nullptr;
    return command->Field(vName);
}

// Takes the header from the row the command already stands on and never moves it. That row is the
// first line of the next prescription, because DetailFetch stops there without using it up.
void TrepPrescriptions::HeaderDetailFetch(TkvrFetch& Fetch) {
    const TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    SetUserID(kvFields::ReadAsInteger(Field("SesUser")));
    SetAccount(kvFields::ReadAsInteger(Field("PrscAccount")));
    // This id marks the group: DetailFetch gives lines only as long as the row's PrscID equals it.
    FID = kvFields::ReadAsInt64(Field("PrscID"));
    FMun = kvFields::ReadAsInteger(Field("PrscMuniment"));
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch, FMun, 0, 0, kvFields::ReadAsInteger(Field("PctmNumber")), clNone, clNone, false);
}

// Steps through the lines of the prescription the header has opened. With rows 5, 5, 8 by PrscID,
// the first fetch keeps the row, the second moves to the other 5, and the third moves to 8 and
// ends the section; the header then opens 8 from that same row.
void TrepPrescriptions::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    // Done is tested first, since past the last row Field gives null and there is no id to
    // compare.
    if (command->Done() || kvFields::ReadAsInt64(Field("PrscID")) != FID) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    SetUserID(kvFields::ReadAsInteger(Field("SesUser")));
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch, kvFields::ReadAsInteger(Field("PrscMuniment")), 0, 0,
                            kvFields::ReadAsInteger(Field("PctmNumber")), clNone, clNone, false);
}

void TrepPrescriptions::DoInitLayouts(TpmrGroups* AGroups) {
    TmedHeaderDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterUserLayouts(AGroups, "Users");
    using kvrClasses::LayoutClassOf;
    // These layouts have no handler of their own; their values come from the requests of the same
    // names in DoInitRequests. A name added here needs a request there.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName) {
        AGroups->CreateLayout("Prescriptions", vClass, vName, nullptr, 0, 0, nullptr, {}, {}, "", vName);
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    add(date, "PrscDate");
    add(data, "PrscMuniment");
    add(data, "PrscDoctor");
    add(data, "PrscClinic");
    add(text, "PrscDoc");
    add(text, "PrscNote");
    add(date, "PrscCreateDate");
    // A prescription without lines: its one detail row's number stays empty.
    AGroups->CreateLayout(
        "Prescriptions", LayoutClassOf<TpmrIntegerLayout>(), "PctmNumber",
        [this](TkvrCell* Cell) {
            const TkvcField* field = Field("PctmNumber");
            if (field == nullptr || field->GetIsNull())
                Cell->SetIsNull(true);
            else
                Cell->SetAsInteger(kvFields::ReadAsInteger(field));
        },
        0, 0, nullptr, {}, {}, "", "PctmNumber");
    add(data, "PctmElement");
    add(text, "PctmUsing");
    add(text, "PctmNote");
}

// Ties the layout names to columns of the detail command: plain columns are read directly, while
// ids go through a cache that gives the name. "PctmNumber" is absent because its layout has its
// own handler.
void TrepPrescriptions::DoInitRequests() {
    TmedHeaderDetailReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name : {"PrscDate", "PrscDoc", "PrscNote", "PrscCreateDate", "PctmUsing", "PctmNote"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)AddRequest<TvqrCacheNameRequest>("PrscMuniment", command, &MunimentsArr());
    for (const char* name : {"PrscDoctor", "PrscClinic", "PctmElement"})
        (void)AddRequest<TvqrCacheNameRequest>(name, command, &ElementsCache());
}
