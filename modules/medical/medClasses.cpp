/*
 * Serves a session's medical work: single-value look-ups, record reads, small inserts, lists for
 * the screens and the query parts for a patient's file. The agent takes the process-wide slot when
 * it opens, loads the user's defaults, and leaves the slot when it closes or is destroyed.
 * Look-ups that need one row go through FirstRow and give 0 or an empty string when nothing is
 * found, while whole records come from their type's Create. The gather functions fill a TSQLGather
 * the caller passes in and return that same object, so the caller can go on adding to it.
 */
#include "modules/medical/medClasses.h"
#include "modules/medical/medClassesKinds.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/kvFields.h"

#include <string>

namespace {

// Returns a reference to the static pointer, so the same call serves to read the slot and to
// assign it. One agent holds it at a time: the last one opened.
TmedAgent*& OpenMedAgent() {
    static TmedAgent* agent = nullptr;
    return agent;
}

// The ids set straight into SQL text pass through here: an integer prints as digits with at most a
// minus sign, so it needs no quoting. Integer ids widen to Int64 on the way.
std::string Number(Int64 vID) {
    return std::to_string(vID);
}

} // namespace

namespace medClasses {
TmedAgent* medAgent() {
    return OpenMedAgent();
}
} // namespace medClasses

TmedAgent::~TmedAgent() {
    // The test matters when agents overlap: if A opens, then B opens, the slot holds B, and
    // destroying A must leave it alone. DoClose makes the same test.
    if (OpenMedAgent() == this) OpenMedAgent() = nullptr;
}

void TmedAgent::DoOpen(TvqeSession* vSession) {
    // The base opens first, since LoadInfo creates a command and asks the session for its user.
    TvqeAgent::DoOpen(vSession);
    OpenMedAgent() = this;
    LoadInfo();
}

void TmedAgent::DoClose(TvqeSession* vSession) {
    // Kept data is dropped before the base closes the session; the slot is given up last.
    FKept.Clear();
    TvqeAgent::DoClose(vSession);
    if (OpenMedAgent() == this) OpenMedAgent() = nullptr;
}

void TmedAgent::LoadInfo() {
    // Zeroed before the query, so a user without an options row gets zeros and a second load can't
    // leave an earlier user's values behind.
    FDoctor = FClinic = FAccCash = 0;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText(
        "select \"UmoDoctor\", \"UmoClinic\", \"UmoAccCash\" from \"UsrMedOptions\" where \"UmoUser\" = ?UmoUser");
    kvFields::WriteAsInteger(command->Param("UmoUser"), Session()->UserID());
    // A failed run and an empty result end alike, with the three zeros set above.
    if (!command->Execute(true) || command->Done()) return;
    FDoctor = kvFields::ReadAsInteger(command->Field("UmoDoctor"));
    FClinic = kvFields::ReadAsInteger(command->Field("UmoClinic"));
    FAccCash = kvFields::ReadAsInteger(command->Field("UmoAccCash"));
}

// ---- extension rows -----------------------------------------------------------------------------

bool TmedAgent::WriteExtensionRow(const std::string& vSQL) {
    // Runs one statement in a transaction of its own. A failure arrives as an exception after the
    // rollback, not as false; true means the statement ran, even if a delete matched no row.
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    StartTransaction();
    try {
        command->SetSQLText(vSQL);
        command->Execute();
        CommitTransaction();
    } catch (...) {
        RollbackTransaction();
        // Rethrown as it came, so the caller sees the database's own error and not a bare false.
        throw;
    }
    return true;
}

// Defines the insert and remove methods for a table that extends an element by its id. Id 0
// returns false before WriteExtensionRow is reached, so no transaction is opened for it. Table and
// Key must be string literals, as they are joined to the SQL pieces at compile time.
// InsertClinic(12) runs: insert into "Clinics" ("ClncID") values (12).
#define MED_EXTENSION_ROW(Insert, Remove, Table, Key)                                                                  \
    bool TmedAgent::Insert(Integer vID) {                                                                              \
        return vID != 0 && WriteExtensionRow("insert into \"" Table "\" (\"" Key "\") values (" + Number(vID) + ")"); \
    }                                                                                                                  \
    bool TmedAgent::Remove(Integer vID) {                                                                              \
        return vID != 0 && WriteExtensionRow("delete from \"" Table "\" where \"" Key "\" = " + Number(vID));          \
    }

MED_EXTENSION_ROW(InsertClinic, RemoveClinic, "Clinics", "ClncID")
MED_EXTENSION_ROW(InsertPatient, RemovePatient, "Patients", "PntID")
MED_EXTENSION_ROW(InsertDoctor, RemoveDoctor, "Doctors", "DrID")
MED_EXTENSION_ROW(InsertMedicine, RemoveMedicine, "Medicines", "MedcID")

#undef MED_EXTENSION_ROW

Integer TmedAgent::NewPatient(const std::string& vName, const std::string& vCode, Integer vParent,
                              TDateTime vBirthday) {
    // The department is taken from the parent's account. It stays 0 when the session has no
    // accounts agent.
    Integer department = 0;
    if (TAccAgent* accounts = Session()->Agents().Find<TAccAgent>())
        department = vqaClasses::LookupAccInfo(*accounts, vParent).Department;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    // The insert hands back ElmID itself, so the new id needs no second query. Unlike
    // WriteExtensionRow, this method neither starts nor commits a transaction.
    command->SetSQLText("insert into \"viewPatients\" (\"ElmName\", \"ElmCode\", \"ElmParent\", \"ElmDepartment\", "
                        "\"PntMtsClass\", \"PntBirthday\") values (?ElmName, ?ElmCode, ?ElmParent, ?ElmDepartment, "
                        "?PntMtsClass, ?PntBirthday) returning \"ElmID\"");
    kvFields::WriteAsString(command->Param("ElmName"), vName);
    kvFields::WriteAsString(command->Param("ElmCode"), vCode);
    kvFields::WriteAsInteger(command->Param("ElmParent"), vParent);
    kvFields::WriteAsForeign(command->Param("ElmDepartment"), department);
    // The parent's id is looked up as if it were a patient, so the new patient takes over the
    // parent's class.
    kvFields::WriteAsForeign(command->Param("PntMtsClass"), LookupPntMtsClass(vParent));
    kvFields::WriteAsDate(command->Param("PntBirthday"), vBirthday);
    command->Execute(true);
    return kvFields::ReadAsInteger(command->Field("ElmID"));
}

// ---- look-ups -----------------------------------------------------------------------------------

std::unique_ptr<TkvcSQLCommand> TmedAgent::FirstRow(const std::string& vSQL) const {
    // The command comes back standing on its first row and belongs to the caller, who must read
    // the fields while it lives. nullptr covers both a failed run and an empty result, so callers
    // can't tell the two apart.
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText(vSQL);
    if (!command->Execute(true) || command->Done()) return nullptr;
    return command;
}

// Each record type brings its own Create, which gets the agent's transaction and the id. Id 0 is
// passed on like any other, unlike in the look-ups that return early for it.
template <typename TRec> TRec TmedAgent::ReadRecord(Int64 vID) const {
    return TRec::Create(*Transaction(), vID);
}

TClinicsRec TmedAgent::LookupClncInfo(Integer vClinic) const {
    return ReadRecord<TClinicsRec>(vClinic);
}

std::string TmedAgent::LookupClncChart(Integer vClinic) const {
    return vClinic == 0 ? std::string() : LookupName("Clinics", "ClncID", "ClncChart", vClinic);
}

Integer TmedAgent::LookupClncSrvCheckup(Integer vClinic) const {
    if (vClinic == 0) return 0;
    const std::unique_ptr<TkvcSQLCommand> row =
        FirstRow("select \"ClncSrvCheckup\" from \"Clinics\" where \"ClncID\" = " + Number(vClinic));
    return row ? kvFields::ReadAsInteger(row->Field("ClncSrvCheckup")) : 0;
}

Integer TmedAgent::LookupClncDoctor(Integer vClinic) const {
    if (vClinic == 0) return 0;
    const std::unique_ptr<TkvcSQLCommand> row =
        FirstRow("select \"CcdrDoctor\" from \"viewClinicDoctors\" where \"CcdrClinic\" = " + Number(vClinic));
    return row ? kvFields::ReadAsInteger(row->Field("CcdrDoctor")) : 0;
}

// Works in two steps: the clinic's record gives the id of its doctors' group, and the group's row
// gives the members. EmgItems is an array (BuildMdsvTree tests it with any()), so the cast yields
// text such as {3,5,8}, which the caller must take apart.
std::string TmedAgent::LookupClncDoctors(Integer vClinic) const {
    const TClinicsRec clinic = LookupClncInfo(vClinic);
    if (clinic.ID == 0 || clinic.DrGroup == 0) return {};
    const std::unique_ptr<TkvcSQLCommand> row =
        FirstRow("select \"EmgItems\"::text as \"EmgItems\" from \"ElmGroups\" where \"EmgID\" = " +
                 Number(clinic.DrGroup));
    return row ? kvFields::ReadAsString(row->Field("EmgItems")) : std::string();
}

Integer TmedAgent::LookupDrPteDscGroup(Integer vDoctor) const {
    if (vDoctor == 0) return 0;
    const std::unique_ptr<TkvcSQLCommand> row =
        FirstRow("select \"DrPteGroup\" from \"Doctors\" where \"DrID\" = " + Number(vDoctor));
    return row ? kvFields::ReadAsInteger(row->Field("DrPteGroup")) : 0;
}

std::string TmedAgent::LookupMedcUsing(Integer vMedicine) const {
    return vMedicine == 0 ? std::string() : LookupName("Medicines", "MedcID", "MedcUsing", vMedicine);
}

TPatientsRec TmedAgent::LookupPatientsRec(Integer vPatient) const {
    return ReadRecord<TPatientsRec>(vPatient);
}

// Reads the patient's whole record for one field; a caller that needs several should take
// LookupPatientsRec once.
Integer TmedAgent::LookupPntMtsClass(Integer vPatient) const {
    return LookupPatientsRec(vPatient).MtsClass;
}

TDateTime TmedAgent::LookupPntBirthday(Integer vPatient) const {
    return LookupPatientsRec(vPatient).Birthday;
}

std::string TmedAgent::LookupPntAge(Integer vPatient) const {
    const TDateTime birthday = LookupPntBirthday(vPatient);
    // A zero date stands for no birthday; without this test an age would be counted from the
    // calendar's zero day. The age runs to the server's time, so a workstation with a wrong clock
    // shows the same one.
    if (birthday.Value == 0) return {};
    return prmUtils::DateToAge(birthday, Session()->ServerDatetime());
}

Int64 TmedAgent::LookupPntPTE(Integer vPatient) const {
    if (vPatient == 0) return 0;
    const std::unique_ptr<TkvcSQLCommand> row =
        FirstRow("select \"PtiRefID\" from \"PntInfo\" where \"PtiPatient\" = " + Number(vPatient));
    return row ? kvFields::ReadAsInt64(row->Field("PtiRefID")) : 0;
}

// Chains two look-ups: the patient's row in PntInfo names the entry, and the entry's id gives the
// record. A patient without such a row sends 0 on to the record's Create.
TPntEntryRec TmedAgent::LookupPntPTEInfo(Integer vPatient) const {
    return LookupPTEInfo(LookupPntPTE(vPatient));
}

TPntEntryRec TmedAgent::LookupPTEInfo(Int64 vEntry) const {
    return ReadRecord<TPntEntryRec>(vEntry);
}

bool TmedAgent::LookupPntDoctorClinic(Integer vPatient, Integer& vDoctor, Integer& vClinic) const {
    // Both outputs are cleared before the first return, so a false result never leaves the
    // caller's old values in them. True tells only that a row was found.
    vDoctor = vClinic = 0;
    if (vPatient == 0) return false;
    const std::unique_ptr<TkvcSQLCommand> row = FirstRow(
        "select \"PteDoctor\", \"PteClinic\" from \"viewPteAccountLogin\" where \"PteAccount\" = " + Number(vPatient));
    if (!row) return false;
    vDoctor = kvFields::ReadAsInteger(row->Field("PteDoctor"));
    vClinic = kvFields::ReadAsInteger(row->Field("PteClinic"));
    return true;
}

// Picks the earliest treatment with no close date, the lower id deciding between equal dates. With
// treatment 9 dated Monday and 4 dated Tuesday, both open, the result is 9; dated the same day, it
// is 4.
Int64 TmedAgent::LookupPntTreatment(Integer vPatient) const {
    if (vPatient == 0) return 0;
    const std::unique_ptr<TkvcSQLCommand> row =
        FirstRow("select \"TrtID\" from \"Treatments\" where \"TrtAccount\" = " + Number(vPatient) +
                 " and \"TrtCloseDate\" is null order by \"TrtDate\", \"TrtID\" limit 1");
    return row ? kvFields::ReadAsInt64(row->Field("TrtID")) : 0;
}

TTreatmentsRec TmedAgent::LookupTreatmentInfo(Int64 vTreatment) const {
    return ReadRecord<TTreatmentsRec>(vTreatment);
}

TMedPreviewsRec TmedAgent::LookupMedPreviewInfo(Int64 vPreview) const {
    return ReadRecord<TMedPreviewsRec>(vPreview);
}

// Doctor 0 drops the doctor condition and so covers the patients of all doctors. The clinics are
// gathered from the patients' rows, hence the grouping: rows with clinics 4, 2 and 4 give the list
// 2, 4. The caller owns the list, which is empty but not null when nothing matches.
std::unique_ptr<TprmIntegerList> TmedAgent::EnumDrClinics(Integer vDoctor) const {
    auto clinics = std::make_unique<TprmIntegerList>();
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText("select \"PtiClinic\" from \"PntInfo\" where \"PtiClinic\" is not null" +
                        (vDoctor == 0 ? std::string() : " and \"PtiDoctor\" = " + Number(vDoctor)) +
                        " group by \"PtiClinic\" order by \"PtiClinic\"");
    while (command->Fetch())
        clinics->Add(kvFields::ReadAsInteger(command->Field("PtiClinic")));
    return clinics;
}

// This writes, whatever its name suggests: it inserts a row pairing the clinic with the doctor and
// returns that row's id. Clinic 0 writes nothing and returns 0.
Int64 TmedAgent::ClinicDoctor(Integer vClinic, Integer vDoctor) {
    if (vClinic == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText("insert into \"ClncDoctors\" (\"CcdrClinic\", \"CcdrDoctor\") values (?CcdrClinic, "
                        "?CcdrDoctor) returning \"CcdrID\"");
    kvFields::WriteAsForeign(command->Param("CcdrClinic"), vClinic);
    kvFields::WriteAsForeign(command->Param("CcdrDoctor"), vDoctor);
    command->Execute(true);
    return kvFields::ReadAsInt64(command->Field("CcdrID"));
}

Integer TmedAgent::LookupPntID(const std::string& vTemplate) const {
    // The order of the tests counts: the device list is asked for its state only once it is known
    // to exist.
    if (!vqClasses::HasFingerPrintDevices() || !vqClasses::FingerPrintDevices()->IsActive()) return 0;
    TCustomFingerPrintDevice* device = vqClasses::FingerPrintDevices()->Device();
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    // The join to Patients leaves out the fingerprints of elements that are not patients.
    command->SetSQLText("select f.\"EmfElement\", f.\"EmfFMD\" from \"ElmFingers\" f join \"Patients\" p on "
                        "p.\"PntID\" = f.\"EmfElement\"");
    // The device decides whether two templates match, which a where clause can't do, so the stored
    // ones are fetched and compared in turn. The first match ends the search; a finger that
    // matches nobody costs a pass over the whole result.
    while (command->Fetch())
        if (device->Verify(kvFields::ReadAsString(command->Field("EmfFMD")), vTemplate))
            return kvFields::ReadAsInteger(command->Field("EmfElement"));
    return 0;
}

// ---- kinds ------------------------------------------------------------------------------------

namespace {

// The dynamic_cast checks the kind: an id that belongs to another sort of muniment gives nullptr,
// just as an unknown one does. Callers therefore test one pointer for both cases.
template <typename TKind> TKind* SessionKind(const TvqeSession* vSession, Integer vID) {
    if (vID == 0 || vSession == nullptr) return nullptr;
    return dynamic_cast<TKind*>(vSession->Muniments().GetMunItem(vID));
}

} // namespace

TmedSrvBillsMuniment* TmedAgent::FindMedBillMuniment(Integer vID) const {
    return SessionKind<TmedSrvBillsMuniment>(Session(), vID);
}

TmedPrescriptionsMuniment* TmedAgent::FindPrscMuniment(Integer vID) const {
    return SessionKind<TmedPrescriptionsMuniment>(Session(), vID);
}

TmedPatientEntryMuniment* TmedAgent::LookupPteMun(Integer vID) const {
    return SessionKind<TmedPatientEntryMuniment>(Session(), vID);
}

// An id that is 0, unknown or of another kind gives 0, the same answer as a kind whose own group
// is 0.
Integer TmedAgent::LookupPteMunInDscGroup(Integer vID) const {
    const TmedPatientEntryMuniment* kind = LookupPteMun(vID);
    return kind ? kind->InDscGroup() : 0;
}

Integer TmedAgent::LookupPteMunOutDscGroup(Integer vID) const {
    const TmedPatientEntryMuniment* kind = LookupPteMun(vID);
    return kind ? kind->OutDscGroup() : 0;
}

// ---- builders -----------------------------------------------------------------------------------

TKeyArray TmedAgent::BuildMedStates() const {
    TKeyArray states;
    vqClasses::FillKeyArray(Transaction(), "MedStates", "MdstID", "MdstName", states);
    return states;
}

TKeyArray TmedAgent::BuildMdsvTree(Integer vGroup) const {
    // Starts from the services whose parent is null or 0 and adds children round by round: root 1,
    // then 5 under 1, then 9 under 5. A service whose chain of parents never reaches a root is
    // left out. No order is asked for, so callers must not count on parents coming before their
    // children.
    std::string sql = "with recursive \"MdsvTree\"(\"ID\", \"Name\", \"Parent\", \"IsBook\") as ("
                      "select \"ElmID\", \"ElmName\", \"ElmParent\", \"ElmIsBook\" from \"viewMedServices\" where "
                      "coalesce(\"ElmParent\", 0) = 0 union all "
                      "select s.\"ElmID\", s.\"ElmName\", s.\"ElmParent\", s.\"ElmIsBook\" from \"viewMedServices\" s "
                      "join \"MdsvTree\" t on s.\"ElmParent\" = t.\"ID\") select t.* from \"MdsvTree\" t";
    // The group filters the finished tree and does not bring in ancestors. With the chain 1, 5, 9
    // and a group holding only 9, the result is the single row 9, whose Tag still names the absent
    // parent 5.
    if (vGroup != 0)
        sql += " join \"ElmGroups\" g on g.\"EmgID\" = " + Number(vGroup) + " and t.\"ID\" = any(g.\"EmgItems\")";
    TKeyArray tree;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText(sql);
    while (command->Fetch()) {
        // Room is added about a thousand items at a time: 2300 rows reserve 1000, 2000, then 3000.
        // The final shrink_to_fit asks for the unused rest to be released.
        if (tree.size() == tree.capacity()) tree.reserve(tree.size() + 1000);
        TKeyRec& item = tree.emplace_back();
        item.Data = kvFields::ReadAsInteger(command->Field("ID"));
        // Tag carries the parent's id, from which the caller can rebuild the tree out of the flat
        // list; Hit is 1 for a group and 0 for a service.
        item.Tag = kvFields::ReadAsInteger(command->Field("Parent"));
        item.Name = kvFields::ReadAsString(command->Field("Name"));
        item.Hit = kvFields::ReadAsBoolean(command->Field("IsBook")) ? 1 : 0;
    }
    tree.shrink_to_fit();
    return tree;
}

TTeethArray TmedAgent::BuildTeethMapArray() const {
    TTeethArray teeth;
    // The array is filled first and the query then overwrites ID and ForeignCode, so a tooth
    // without a row in MedicalMaps keeps what it got here.
    BuildTeethArray(teeth);
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText("select m.\"MmsID\", m.\"MmsMapID\", o.\"ElmID\", o.\"ElmName\" from \"MedicalMaps\" m left "
                        "join \"Organs\" o on o.\"ElmID\" = m.\"MmsMapID\" where m.\"MmsName\" = 'Tooth'");
    while (command->Fetch()) {
        const Integer tooth = kvFields::ReadAsInteger(command->Field("MmsID"));
        // The id is about to be used as an index, so a map row whose id is no tooth is skipped.
        if (!TTeethArray::IsToothID(tooth)) continue;
        teeth[tooth].ID = kvFields::ReadAsInteger(command->Field("ElmID"));
        teeth[tooth].ForeignCode = kvFields::ReadAsString(command->Field("ElmName"));
    }
    return teeth;
}

// ---- the clinics list ---------------------------------------------------------------------------

void TmedClinics::Load(TkvcSQLTransaction& vTransaction) {
    // Frees the old items, so pointers got from Find or kept from an earlier load are dead after
    // this call.
    FItems.clear();
    // All columns are selected because TClinicsRec::Create picks its fields from the current row
    // itself, with no further query for each clinic.
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("select * from \"viewClinics\" order by \"ClncID\"");
    while (command->Fetch())
        FItems.push_back(std::make_unique<TmedClinicItem>(kvFields::ReadAsString(command->Field("ElmName")),
                                                          TClinicsRec::Create(*command)));
}

// The item stays the list's own; the pointer holds until the next Load.
const TmedClinicItem* TmedClinics::Find(Integer vID) const {
    if (vID == 0) return nullptr;
    for (const std::unique_ptr<TmedClinicItem>& item : FItems)
        if (item->ID() == vID) return item.get();
    return nullptr;
}

// Returns a copy, which outlives a reload. An unknown id gives a default record, so callers should
// check its ID before trusting the other fields.
TClinicsRec TmedClinics::FindInfo(Integer vID) const {
    const TmedClinicItem* item = Find(vID);
    return item ? item->Info() : TClinicsRec();
}

std::string TmedClinics::FindName(Integer vID) const {
    const TmedClinicItem* item = Find(vID);
    return item ? item->Name() : std::string();
}

// ---- the patient cache ---------------------------------------------------------------------------

std::string TmedAccBuffer::Age() const {
    // Counts to the stored FServerDate and not to a clock read at each call, so the age stays
    // steady while that date does.
    return Birthday.Value == 0 ? std::string() : prmUtils::DateToAge(Birthday, FServerDate);
}

void TmedAccBuffer::DoLoadInfo(const TkvcSQLCommand& vCommand) {
    TAccBuffer::DoLoadInfo(vCommand);
    // Reads the column that TPntBuffers::DoGatherSQL adds to the query; the two must change
    // together.
    Birthday = kvFields::ReadAsDateTime(vCommand.Field("PntBirthday"));
}

void TPntBuffers::DoGetDscGUIDs(std::vector<std::string>& vGuids) {
    // Assigned, not appended: what vGuids held is replaced. The account kinds are still covered,
    // since DscSetPatients starts from them.
    vGuids = medClasses::DscSetPatients();
}

void TPntBuffers::DoGatherSQL(TSQLGather& vGather) {
    TAccBuffers::DoGatherSQL(vGather);
    TvqeSession* session = vqeSession();
    // Without an open session the local clock stands in for the server's.
    FServerDate = session ? session->ServerDatetime() : rtl::Now();
    vGather.RegisterField(TSQLName(std::string("PntBirthday")));
    // An inner join, so accounts that have no row in Patients drop out of this cache.
    vGather.RegisterJoin("inner join \"Patients\" on \"PntID\" = \"ElmID\"");
}

// ---- the medical reports' seed ----------------------------------------------------------------

void TmedFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    // The base must fill the list first, because the two changes below adjust what it put there.
    TvqaFiltersReportSeed::DoEnumFilterIDs(vList);
    vList.Delete(40);
    vList.Add(72);
}

// ---- the patient's file -----------------------------------------------------------------------

namespace {

// For columns selected under their own names. Those that need a table prefix and an alias are
// registered by the callers as ready SQL text.
void RegisterNames(TSQLGather& vGather, std::initializer_list<const char*> vNames) {
    for (const char* name : vNames)
        vGather.RegisterField(TSQLName(std::string(name)));
}

} // namespace

namespace medClasses {

TSQLGather& GatherPteSQL(TSQLGather& vGather) {
    // Whatever the gather held is dropped, so a caller must add its own conditions and fields
    // after this call, not before. The other gather functions start the same way.
    vGather.Clear();
    vGather.Create(TSQLName(std::string("PntEntry")));
    // An entry whose action is -1 points through PteLink at another entry, and this pairs that
    // other entry's id with the pointing one's date. If entry 20 has action -1 and PteLink 12,
    // entry 12 is listed with entry 20's date as PtoDate.
    vGather.RegisterWithStatement(
        TSQLName(std::string("PteOCTE")),
        "select \"PteLink\" as \"PtoID\", \"PteDate\" as \"PtoDate\" from \"PntEntry\" where \"PteAction\" = -1",
        false);
    RegisterNames(vGather, {"PteID", "PteAccount", "PteDate", "PteDoctor", "PteClinic", "PteDoc", "PteNote", "PtoID",
                            "PtoDate"});
    vGather.RegisterField("pp.\"ElmName\" \"PntName\"");
    vGather.RegisterField("dd.\"ElmName\" \"DrName\"");
    vGather.RegisterField("ss.\"ElmName\" \"ClncName\"");
    // A left join, so an entry that nothing points at stays in the list with a null PtoDate. Two
    // such rows for one entry would list it twice.
    vGather.RegisterJoin("left join \"PteOCTE\" on \"PtoID\" = \"PteID\"");
    // Accounts is joined twice, for the patient and for the doctor, so its columns need the pp and
    // dd prefixes to be told apart.
    vGather.RegisterJoin("left join \"Accounts\" pp on pp.\"ElmID\" = \"PteAccount\"");
    vGather.RegisterJoin("left join \"Accounts\" dd on dd.\"ElmID\" = \"PteDoctor\"");
    vGather.RegisterJoin("left join \"SubAccounts\" ss on ss.\"ElmID\" = \"PteClinic\"");
    return vGather;
}

TSQLGather& GatherPntSrvBillsSQL(TSQLGather& vGather) {
    vGather.Clear();
    vGather.Create(TSQLName(std::string("viewMedBills")));
    RegisterNames(vGather, {"SbilID", "SbilJournal", "SbilMuniment", "SbilAccount", "SbilAccDealer", "SbilSubAccount",
                            "SbilService", "SbilDate", "SbilQnt", "SbilPrice", "SbilTotal", "SbilDoc", "SbilNote",
                            "JurElmDebit", "JurElmCredit", "MunName", "MdstName", "TrtName"});
    vGather.RegisterField("aa.\"ElmName\" \"PntName\"");
    vGather.RegisterField("aa.\"ElmCode\" \"PntCode\"");
    vGather.RegisterField("dd.\"ElmName\" \"DrName\"");
    vGather.RegisterField("cc.\"ElmName\" \"ClncName\"");
    vGather.RegisterField("ss.\"ElmName\" \"SrvName\"");
    vGather.RegisterField("oo.\"ElmName\" \"OrgName\"");
    // These are all left joins: a bill with no organ, treatment or doctor is still listed, with
    // nulls in the matching names.
    vGather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"SbilJournal\"");
    vGather.RegisterJoin("left join \"Muniments\" on \"MunID\" = \"SbilMuniment\"");
    vGather.RegisterJoin("left join \"viewPatients\" aa on aa.\"ElmID\" = \"SbilAccount\"");
    vGather.RegisterJoin("left join \"viewDoctors\" dd on dd.\"ElmID\" = \"SbilAccDealer\"");
    vGather.RegisterJoin("left join \"viewClinics\" cc on cc.\"ElmID\" = \"SbilSubAccount\"");
    vGather.RegisterJoin("left join \"viewMedServices\" ss on ss.\"ElmID\" = \"SbilService\"");
    // MdblOrgan and MdblTreatment serve here as join keys and are not among the selected fields.
    vGather.RegisterJoin("left join \"Organs\" oo on oo.\"ElmID\" = \"MdblOrgan\"");
    vGather.RegisterJoin("left join \"Treatments\" on \"TrtID\" = \"MdblTreatment\"");
    vGather.RegisterJoin("left join \"viewMdblStates\" on \"MbstBill\" = \"SbilID\"");
    return vGather;
}

TSQLGather& GatherPntPrescriptionsSQL(TSQLGather& vGather) {
    vGather.Clear();
    vGather.Create(TSQLName(std::string("Prescriptions")));
    RegisterNames(vGather,
                  {"PrscID", "PrscDoctor", "PrscClinic", "PrscDate", "PctmElement", "PctmUsing", "PctmNote"});
    vGather.RegisterField("dd.\"ElmCode\" \"DrCode\"");
    vGather.RegisterField("dd.\"ElmName\" \"DrName\"");
    vGather.RegisterField("cc.\"ElmName\" \"ClncName\"");
    vGather.RegisterField("mm.\"ElmCode\" \"medCode\"");
    vGather.RegisterField("mm.\"ElmName\" \"medName\"");
    // Gives one row for each item, not for each prescription: one with three items yields three
    // rows with the same PrscID. The left join keeps a prescription without items as a single row
    // whose item fields are null.
    vGather.RegisterJoin("left join \"PrscItems\" on \"PctmMaster\" = \"PrscID\"");
    vGather.RegisterJoin("left join \"Accounts\" dd on dd.\"ElmID\" = \"PrscDoctor\"");
    vGather.RegisterJoin("left join \"SubAccounts\" cc on cc.\"ElmID\" = \"PrscClinic\"");
    vGather.RegisterJoin("left join \"viewMatElements\" mm on mm.\"ElmID\" = \"PctmElement\"");
    return vGather;
}

TSQLGather& GatherPntMedPreviewsSQL(TSQLGather& vGather) {
    vGather.Clear();
    vGather.Create(TSQLName(std::string("MedPreviews")));
    RegisterNames(vGather, {"MprvID", "MprvDoctor", "MprvClinic", "MprvDate", "MprvName", "MprvText"});
    vGather.RegisterField("dd.\"ElmCode\" \"DrCode\"");
    vGather.RegisterField("dd.\"ElmName\" \"DrName\"");
    vGather.RegisterField("cc.\"ElmName\" \"ClncName\"");
    vGather.RegisterJoin("left join \"Accounts\" dd on dd.\"ElmID\" = \"MprvDoctor\"");
    vGather.RegisterJoin("left join \"SubAccounts\" cc on cc.\"ElmID\" = \"MprvClinic\"");
    return vGather;
}

TSQLGather& GatherPntAttachmentsSQL(TSQLGather& vGather) {
    vGather.Clear();
    vGather.Create(TSQLName(std::string("viewAttachments")));
    RegisterNames(vGather, {"AttID", "AttRefID", "AttSize", "AttDate", "AttExtension", "AttOID", "AttDisplayName",
                            "AttIsImage"});
    // AttRefID means different things by AttGuid, so the journal is joined only for attachments of
    // journals. This join must precede the next, which reads JurElement.
    vGather.RegisterJoin("left join \"Journals\" on \"AttGuid\" = 'Journals' and \"JurID\" = \"AttRefID\"");
    // Brings both sorts of attachment to an account: a journal's through the journal's element, an
    // element's directly. If journal 50 has element 7, then ('Journals', 50) and ('Elements', 7)
    // both land on account 7. Being an inner join, it drops attachments that lead to no account.
    vGather.RegisterJoin("inner join \"Accounts\" on (\"AttGuid\" = 'Journals' and \"ElmID\" = \"JurElement\") or "
                         "(\"AttGuid\" = 'Elements' and \"ElmID\" = \"AttRefID\")");
    // The one gather function here that sets an order; rows of the others come in no promised
    // sequence.
    vGather.RegisterOrder(TSQLName(std::string("AttID")));
    return vGather;
}

std::vector<std::string> DscSetPatients() {
    // The local vector is this function's own, so adding Patients does not alter the set the
    // accounts module hands out.
    std::vector<std::string> kinds = vqaClasses::DscSetAccounts();
    kinds.push_back("Patients");
    return kinds;
}

} // namespace medClasses
