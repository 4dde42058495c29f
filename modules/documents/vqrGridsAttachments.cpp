/*
 * Fills and serves three grids over the table "Attachments" and exports stored files to a folder.
 * A document's grid and the browser run their own SELECT statements and put the AttID in each
 * row's tag; the editable table leaves reading and writing to its base class and adds joined
 * fields, display columns and an owner filter. Menus, clicks and edits find their record through
 * that tag, where 0 means that nothing is stored behind the row. Single and bulk export build the
 * target path with the same routine, then let the session download the file by its AttOID key.
 */
#include "modules/documents/vqrGrids.h"

#include "modules/documents/ViewAttText.h"
#include "modules/documents/vqrClassesAgent.h"
#include "modules/documents/vqrUtils.h"

#include "core/session/vqeHosters.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"

#include <string>
#include <vector>

namespace {

// The attachment grids read in the application's direction (the language's).
void FollowAttGridDirection(TControl& vControl) {
    // Called from each grid's constructor, so the direction is set before columns exist. Without
    // an application object the control keeps the mode it has.
    if (TApplication* application = Application()) vControl.SetBiDiMode(application->BiDiMode());
}

// Hides the status line when the scope ends, also on an error.
class TAttStatusScope {
public:
    explicit TAttStatusScope(const TObject* vSender) : FSender(vSender) {}
    // Runs on each way out of the block, so the exports need no hide call of their own before an
    // early return or a raise.
    ~TAttStatusScope() { prmEngines::HideStatus(FSender); }
    // A copy would hide the status a second time, when its own life ends, so copying and assigning
    // are ruled out.
    TAttStatusScope(const TAttStatusScope&) = delete;
    TAttStatusScope& operator=(const TAttStatusScope&) = delete;

private:
    // Not owned, only handed on to HideStatus; the callers here pass nullptr, matching the sender
    // of their ShowStatus calls.
    const TObject* FSender;
};

// The text of an attachment's size, "" for none.
std::string AttSizeText(Int64 vSize) {
    return prmUtils::FormatFileSize(vSize);
}

// The words of vText split at blanks, empty ones left out.
std::vector<std::string> AttExtensionWords(const std::string& vText) {
    std::vector<std::string> words;
    std::string word;
    for (char c : vText) {
        // Commas and semicolons separate as well as blanks: "jpg, png;gif" gives "jpg", "png" and
        // "gif". The blank after the comma finds an empty word and adds nothing.
        if (c == ' ' || c == '\t' || c == ',' || c == ';') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no separator behind it, so it is added here; text that ends in a separator
    // leaves nothing to add.
    if (!word.empty()) words.push_back(word);
    return words;
}

// The last part of vName after any "/" or "\".
std::string AttBareName(const std::string& vName) {
    // Both separators count, whatever the platform: "scans/old\plan.pdf" gives "plan.pdf". A name
    // that ends in a separator gives an empty string, which AttExportFileName answers with its
    // fallback name.
    const size_t slash = vName.find_last_of("/\\");
    return slash == std::string::npos ? vName : vName.substr(slash + 1);
}

} // namespace

// ---------------------------------------------------------------- routines

namespace vqrGrids {

std::string AttDateText(TDateTime vDate) {
    // A date-time value of 0 stands for no date, so such a row shows an empty cell instead of the
    // calendar's day zero.
    if (vDate.Value == 0) return {};
    // The bytes E2 80 93 are the en dash in UTF-8. The literal is split before "dd" because a hex
    // escape takes all hex digits that follow it, and "d" is one; joined, the compiler would read
    // "\x93dd" as a single escape.
    return rtl::FormatDateTime("yyyy\xE2\x80\x93mm\xE2\x80\x93"
                               "dd hh:nn",
                               vDate);
}

// Builds the path in three steps: folder with separator, bare extension, cleaned name. With folder
// "/out", name "scans/plan" and extension ".pdf", the folder becomes "/out/", the name "plan", and
// "plan.pdf" goes through SafeFileName before the two are joined.
std::string AttExportFileName(const std::string& vFolder, const std::string& vName, const std::string& vExtension,
                              Int64 vID) {
    std::string folder = vFolder;
    // An empty folder gets no separator, as a lone "/" would turn the name into a path at the
    // root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    // The extension comes from the table like the name does, so its directory part is cut off too;
    // otherwise a separator in it would lead out of the folder.
    const std::string extension = AttBareName(vExtension);
    std::string name = vqeHosters::SafeFileName(AttBareName(vName));
    // The name is tested before the extension is added, since an extension alone would hide that
    // nothing usable was left. The joined text passes SafeFileName again because the extension has
    // not been through it yet.
    name = name.empty() ? vqeHosters::SafeFileName("attachment-" + std::to_string(vID) + extension)
                        : vqeHosters::SafeFileName(name + extension);
    return folder + name;
}

// Looks the record up and downloads it inside one transaction scope. The result is filled last, so
// a non-empty return means that the download reported success.
std::string ExportAttachmentTo(Int64 vID, const std::string& vFolder) {
    TvqeSession* session = vqeSession();
    if (vID == 0 || vFolder.empty() || session == nullptr || session->Transaction() == nullptr) return {};
    std::string file;
    // Declared before the status is shown, so the line is also hidden when the download raises.
    // The check above returns before this point and leaves the status untouched.
    const TAttStatusScope status(nullptr);
    prmEngines::ShowStatus(prmLangs::_("Exporting"));
    prmDB::TRExecute(*session->Transaction(), [&] {
        std::unique_ptr<TkvcSQLCommand> command = session->Transaction()->CreateCommand(
            "select \"AttExtension\", \"AttOID\", coalesce(\"AttCaption\", \"AttName\") as \"AttName\" from "
            "\"Attachments\" where \"AttID\" = ?AttID");
        kvFields::WriteAsInt64(command->Param("AttID"), vID);
        // This leaves only the lambda; "file" is still empty, and the caller gets "" for an id
        // without a record.
        if (!command->Execute(true) || command->Done()) return;
        // The name's own extension is taken off because the stored one is added later: "plan.pdf"
        // becomes "plan", then "plan.pdf" again, not "plan.pdf.pdf".
        const std::string name = prmUtils::ExtractFilePureName(kvFields::ReadAsString(command->Field("AttName")));
        const std::string key = kvFields::ReadAsString(command->Field("AttOID"));
        const std::string target =
            AttExportFileName(vFolder, name, kvFields::ReadAsString(command->Field("AttExtension")), vID);
        // Releases the statement before the download, which can take long. All fields must have
        // been copied into strings by now.
        command.reset();
        // A false result is turned into an exception, so it takes the same way out through
        // TRExecute as a database error.
        if (!session->DownloadAttachment(key, target))
            throw Exception("Cannot write the attachment to \"" + target + "\"");
        file = target;
    });
    return file;
}

void ExportAttachment(Int64 vID) {
    // Checked before the dialog, so the user is not asked for a folder when there is nothing to
    // export. Callers may therefore pass 0 for a missing row.
    if (vID == 0) return;
    std::string folder;
    if (!prmUtils::SelectFolder(prmLangs::_("تحديد المجلد"), folder) || folder.empty()) return;
    (void)ExportAttachmentTo(vID, folder);
}

} // namespace vqrGrids

// ---------------------------------------------------------------- date cells

namespace {

// Wraps the text in the two isolate characters, encoded as UTF-8. Empty text is returned as it is,
// so an empty cell does not end up with two invisible characters.
std::string IsolatedLeftToRight(const std::string& vText) {
    return vText.empty() ? vText : "\xE2\x81\xA6" + vText + "\xE2\x81\xA9";
}

} // namespace

std::string TvqrAttDateCell::DisplayText() const {
    return IsolatedLeftToRight(TprmStringCell::DisplayText());
}

// The base cell applies the column's date format first; the isolation is added to the finished
// text and the stored date-time is not touched.
std::string TvqrAttDateTimeCell::DisplayText() const {
    return IsolatedLeftToRight(TprmDateCell::DisplayText());
}

// ---------------------------------------------------------------- TvqrDocAttachmentsGrid

TvqrDocAttachmentsGrid::TvqrDocAttachmentsGrid() {
    FollowAttGridDirection(*this);
    SetReadOnly(true);
    SetRowSelect(true);
    SetSolid(true);
}

void TvqrDocAttachmentsGrid::DoInitDBInfo() {
    TvqrDBGrid::DoInitDBInfo();
    SetTableName("Attachments");
    // The grid's id field is the owning document's, not the attachment's. The attachment's own id
    // is kept only in the row's tag.
    SetIDFld("AttRefID");
    FAttNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "AttNameCol", prmLangs::_("الاسم"), 220, "");
    FAttSizeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "AttSizeCol", prmLangs::_("الحجم"), 60, "");
    FAttExtCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "AttExtCol", prmLangs::_("الامتداد"), 60, "");
    FAttCreateDateCol = TprmCustomColumn::AutoCreate<TvqrAttDateColumn>(this, "AttCreateDateCol",
                                                                        prmLangs::_("تاريخ الانشاء"), 110, "");
}

// Serves the full read and the re-read of one row with the same fields, so FillRow can take either
// result. The inner join limits the rows to attachments of kind 'Documents' whose document exists.
std::unique_ptr<TkvcSQLCommand> TvqrDocAttachmentsGrid::MakeSQL(Int64 vID, Int64 vAttID) {
    std::string sql =
        "select a.\"AttID\", a.\"AttSize\", a.\"AttExtension\", a.\"AttCreateDate\", "
        "coalesce(a.\"AttCaption\", a.\"AttName\") as \"AttName\", "
        "(row_number() over (partition by a.\"AttRefID\" order by a.\"AttRefID\", a.\"AttType\", a.\"AttID\")) - 1 "
        "as \"AttNumber\"\r\n"
        "from \"Attachments\" a\r\n"
        "inner join \"Documents\" d on a.\"AttGuid\" = 'Documents' and d.\"DocID\" = a.\"AttRefID\" and "
        "d.\"DocID\" = ?DocID\r\n";
    if (vAttID != 0) sql += "where a.\"AttID\" = ?AttID\r\n";
    sql += "order by a.\"AttID\"";
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(sql);
    kvFields::WriteAsInt64(command->Param("DocID"), vID);
    // Bound under the same condition that put ?AttID into the text; the two tests must stay alike,
    // or a parameter is bound that the statement does not have.
    if (vAttID != 0) kvFields::WriteAsInt64(command->Param("AttID"), vAttID);
    return command;
}

// Writes into the active row from the command's current record, so the caller must have set the
// row and checked that a record is there.
void TvqrDocAttachmentsGrid::FillRow(TkvcSQLCommand& vCommand) {
    FAttNameCol->SetAsString(kvFields::ReadAsString(vCommand.Field("AttName")));
    FAttSizeCol->SetAsString(AttSizeText(kvFields::ReadAsInt64(vCommand.Field("AttSize"))));
    FAttExtCol->SetAsString(kvFields::ReadAsString(vCommand.Field("AttExtension")));
    FAttCreateDateCol->SetAsString(vqrGrids::AttDateText(kvFields::ReadAsDateTime(vCommand.Field("AttCreateDate"))));
    // RefreshRow, RenameRow, DeleteRow and the menu all read this tag; without it they would treat
    // the row as having no record.
    if (TprmRow* row = ActiveGridRow()) row->SetTag(kvFields::ReadAsInt64(vCommand.Field("AttID")));
}

void TvqrDocAttachmentsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // Id 0 is a document not stored yet, which has no attachments to read.
    if (vID == 0 || Transaction() == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = MakeSQL(vID, 0);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // Rows are filled from 0 upwards in the order of the records, that is by AttID.
        SetActiveRow(row++);
        FillRow(*command);
    }
}

void TvqrDocAttachmentsGrid::RefreshRow(Int64 vID, Integer vRow) {
    if (vRow < 0 || vRow >= RowCount() || Transaction() == nullptr) return;
    const Int64 attID = Columns()->GetRowsTag(vRow);
    if (attID == 0) return;
    prmDB::TRExecute(*Transaction(), [&] {
        std::unique_ptr<TkvcSQLCommand> command = MakeSQL(vID, attID);
        // When the record is gone, or belongs to another document than vID, the row keeps its old
        // contents and the active row does not move.
        if (!command->Execute(true) || command->Done()) return;
        SetActiveRow(vRow);
        FillRow(*command);
    });
}

void TvqrDocAttachmentsGrid::RenameRow(Integer vRow) {
    if (vRow < 0 || vRow >= RowCount()) return;
    const Int64 attID = Columns()->GetRowsTag(vRow);
    TvqrAgent* agent = vqrAgent();
    if (attID == 0 || agent == nullptr) return;
    const std::string shown = FAttNameCol->ReadRowValue<std::string>(vRow);
    std::string name = shown;
    // Cancelling and confirming an unchanged name both end here, so neither writes to the table.
    if (!prmEngines::MsgInput(name, "تعديل") || name == shown) return;
    // The record is changed before the cell; if the agent raises, the grid still shows the old
    // name.
    agent->RenameAttachment(attID, name);
    SetActiveRow(vRow);
    FAttNameCol->SetAsString(name);
}

void TvqrDocAttachmentsGrid::DeleteRow(Integer vRow) {
    if (vRow < 0 || vRow >= RowCount()) return;
    const Int64 attID = Columns()->GetRowsTag(vRow);
    TvqrAgent* agent = vqrAgent();
    if (attID == 0 || agent == nullptr) return;
    if (!prmEngines::MsgWarning(prmLangs::_("حذف") + " " + FAttNameCol->ReadRowValue<std::string>(vRow))) return;
    // Deletes the record first, so that a raise leaves the row in the grid. The row's tag must be
    // read before this, as it goes with the row.
    agent->DeleteAttachment(attID);
    Columns()->DeleteRow(vRow);
}

void TvqrDocAttachmentsGrid::BuildGridMenu() {
    TvqrDBGrid::BuildGridMenu();
    const Integer row = CurRow();
    // There may be no current row, or one without a record; then only the inherited entries are
    // shown.
    if (!FAllowAttMenu || row < 0 || row >= RowCount() || Columns()->GetRowsTag(row) == 0) return;
    // Permissions are asked of the surrounding form, so a grid placed on anything other than a
    // TvqeDBForm offers neither entry.
    auto* form = dynamic_cast<TvqeDBForm*>(ParentForm());
    if (form == nullptr) return;
    TMenuHolder* holder = prmEngines::MenuHolder();
    if (form->IsAllow("Update")) {
        holder->AddMenuItem("-", "");
        // The action holds the row's index because it must also update that row. RenameRow checks
        // index and tag again when the entry is chosen.
        holder->AddMenuItem(
            "تعديل الاسم", [this, row](TObject*) { RenameRow(row); }, "", "", false, Columns()->GetRowsTag(row), 0);
    }
    if (form->IsAllow("Delete")) {
        holder->AddMenuItem("-", "");
        holder->AddMenuItem(
            "حذف", [this, row](TObject*) { DeleteRow(row); }, "", "", false, Columns()->GetRowsTag(row), 0);
    }
}

// ---------------------------------------------------------------- TvqrAttachmentsGrid

TvqrAttachmentsGrid::TvqrAttachmentsGrid() {
    FollowAttGridDirection(*this);
    SetSolid(true);
    SetReadOnly(true);
    SetRowSelect(true);
}

void TvqrAttachmentsGrid::CreateColumns() {
    TvqrGrid::CreateColumns();
    // Creates a text column 80 wide. Hidden columns are created too, as Reload fills every column
    // without asking whether it is visible.
    const auto make = [this](const char* vName, const std::string& vTitle, bool vShown) {
        auto* column = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, vName, vTitle, 80, "");
        column->SetVisible(vShown);
        return column;
    };
    IDCol = make("AttID", prmLangs::_("ID"), true);
    CodeCol = make("AttCode", prmLangs::_("Code"), false);
    NameCol = make("AttName", prmLangs::_("Name"), true);
    NameCol->SetWidth(160);
    SizeCol = make("AttSize", prmLangs::_("Size"), true);
    ExtensionCol = make("AttExtension", prmLangs::_("Extension"), true);
    CaptionCol = make("AttCaption", prmLangs::_("Caption"), true);
    NumberCol = make("AttNumber", prmLangs::_("Number"), false);
    NoteCol = make("AttNote", prmLangs::_("Note"), true);
    DateCol = make("AttDate", prmLangs::_("Date"), false);
    CreateDateCol =
        TprmCustomColumn::AutoCreate<TvqrAttDateTimeColumn>(this, "AttCreateDate", prmLangs::_("CreateDate"), 110,
                                                            "yyyy\xE2\x80\x93mm\xE2\x80\x93"
                                                            "dd hh:nn");
}

// Clears the grid, builds the statement from the given filters and adds one row per record. The
// filter values are bound afterwards, and the conditions for binding must mirror those that built
// the text.
void TvqrAttachmentsGrid::Reload(TManagedParams& vParams) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // Puts the active row before the first one, so that the first ActivateNextRow lands on row 0.
    SetActiveRow(-1);
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    const std::string name = vParams.Find("AttName").AsString();
    const std::vector<std::string> words = AttExtensionWords(vParams.Find("AttExtension").AsString());
    std::string sql = "select \"AttID\", \"AttGuid\", \"AttCode\", \"AttName\", \"AttSize\", \"AttExtension\", "
                      "\"AttType\", \"AttOID\", \"AttCaption\", \"AttNumber\", \"AttNote\", \"AttDate\", "
                      "\"AttSession\", \"AttCreateDate\" from \"Attachments\"\r\nwhere \"AttSize\" >= ?AttSize";
    // strpos looks for the plain text and respects case, so "%" and "_" in the user's input are
    // ordinary characters, unlike with LIKE.
    if (!name.empty()) sql += " and strpos(\"AttName\", ?AttName) > 0";
    // Each word gets its own numbered parameter and all must match: "jp g" binds "jp" to AttExt0
    // and "g" to AttExt1, and finds ".jpg".
    for (size_t i = 0; i < words.size(); ++i)
        sql += " and strpos(\"AttExtension\", ?AttExt" + std::to_string(i) + ") > 0";
    // AttID as second key gives rows of equal size a fixed order from one reload to the next.
    sql +=
        vParams.Find("OrderSize").AsBoolean() ? "\r\norder by \"AttSize\" desc, \"AttID\"" : "\r\norder by \"AttID\"";
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
        // The filter is in kilobytes and the column in bytes: 16 asks for 16384 bytes or more.
        kvFields::WriteAsInt64(command->Param("AttSize"), vParams.Find("AttSize").AsInt64() * 1024);
        if (!name.empty()) kvFields::WriteAsString(command->Param("AttName"), name);
        for (size_t i = 0; i < words.size(); ++i)
            kvFields::WriteAsString(command->Param("AttExt" + std::to_string(i)), words[i]);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const Int64 id = kvFields::ReadAsInt64(command->Field("AttID"));
            const Int64 size = kvFields::ReadAsInt64(command->Field("AttSize"));
            ActivateNextRow();
            IDCol->SetAsString(std::to_string(id));
            CodeCol->SetAsString(kvFields::ReadAsString(command->Field("AttCode")));
            NameCol->SetAsString(kvFields::ReadAsString(command->Field("AttName")));
            SizeCol->SetAsString(AttSizeText(size));
            ExtensionCol->SetAsString(kvFields::ReadAsString(command->Field("AttExtension")));
            CaptionCol->SetAsString(kvFields::ReadAsString(command->Field("AttCaption")));
            NumberCol->SetAsString(kvFields::ReadAsString(command->Field("AttNumber")));
            NoteCol->SetAsString(kvFields::ReadAsString(command->Field("AttNote")));
            DateCol->SetAsString(vqrGrids::AttDateText(kvFields::ReadAsDateTime(command->Field("AttDate"))));
            CreateDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("AttCreateDate")));
            // The size column holds formatted text, so the byte count is kept here for the
            // comparison in CompressImages. Export and CompressImages take the storage key from
            // "AttOID", which has no column.
            if (TprmRow* row = ActiveGridRow()) {
                row->SetTag(id);
                row->GetParams("AttID").SetAsInt64(id);
                row->GetParams("AttSize").SetAsInt64(size);
                row->GetParams("AttOID").SetAsString(kvFields::ReadAsString(command->Field("AttOID")));
            }
        }
    });
}

void TvqrAttachmentsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqrGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject != nullptr && RowObject->Tag() != 0) (void)vqrUtils::EditAttachment(RowObject->Tag(), true);
}

// Works on the rows shown, so the last Reload decides what is exported; names and keys are taken
// from the grid without reading the table again.
void TvqrAttachmentsGrid::Export(const std::string& vPath) {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = Transaction();
    if (vPath.empty() || session == nullptr || transaction == nullptr) return;
    const TAttStatusScope status(nullptr);
    prmEngines::ShowStatus(prmLangs::_("Export"), nullptr);
    for (Integer row = 0; row < RowCount(); ++row) {
        TprmRow* rowObject = Columns()->GetRows(row);
        if (rowObject == nullptr) continue;
        const std::string caption = CaptionCol->ReadRowValue<std::string>(row);
        const std::string key = rowObject->GetParams("AttOID").AsString();
        const std::string file =
            vqrGrids::AttExportFileName(vPath, caption.empty() ? NameCol->ReadRowValue<std::string>(row) : caption,
                                        ExtensionCol->ReadRowValue<std::string>(row), rowObject->Tag());
        prmEngines::ShowStatus("Export -> %s", {file}, nullptr);
        // The try block and the transaction scope lie inside the loop, so one row's failure ends
        // that row only.
        try {
            prmDB::TRExecute(*transaction, [&] {
                if (!session->DownloadAttachment(key, file))
                    throw Exception("Cannot write the attachment to \"" + file + "\"");
            });
        } catch (const std::exception& e) {
            (void)prmClasses::LogErr("Export attachment \"" + key + "\": " + e.what());
        }
    }
}

// For each large image: download to memory, encode, upload under a new key, then point the record
// to that key. This order keeps the record on its old file until the new one is stored.
void TvqrAttachmentsGrid::CompressImages() {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = Transaction();
    if (session == nullptr || transaction == nullptr) return;
    TGauge* gauge = prmClasses::Gauge();
    const TAttStatusScope status(nullptr);
    prmEngines::ShowStatus(prmLangs::_("Compressig"), nullptr);
    TOptimizeImage optimizer;
    optimizer.Quality = 75;
    optimizer.MaxColors = 512;
    optimizer.UseDithering = true;
    optimizer.Grayscale = false;
    const Integer count = RowCount();
    for (Integer row = 0; row < count; ++row) {
        gauge->SetPosition(row, count);
        TprmRow* rowObject = Columns()->GetRows(row);
        if (rowObject == nullptr) continue;
        const Int64 size = rowObject->GetParams("AttSize").AsInt64();
        // The size compared is the byte count from the last Reload: 16383 is skipped, 16384 is
        // taken.
        if (!prmUtils::IsImageFile(ExtensionCol->ReadRowValue<std::string>(row)) || size < CompressMinSize) continue;
        const std::string name = NameCol->ReadRowValue<std::string>(row);
        const std::string key = rowObject->GetParams("AttOID").AsString();
        gauge->SetText(name);
        try {
            prmDB::TRExecute(*transaction, [&] {
                TBytesStream stored;
                if (!session->DownloadAttachment(key, stored))
                    throw Exception("Cannot read the attachment \"" + key + "\"");
                // Empty content would give the encoder nothing to work on; the return leaves the
                // record as it is and the loop goes on.
                if (stored.Size() == 0) return;
                const TBytes jpeg = optimizer.EncodeJpeg(stored.Bytes());
                if (jpeg.empty()) return;
                TBytesStream encoded(jpeg);
                // The upload is handed the stream at its start, so that it covers the encoded
                // bytes from the first one.
                encoded.SetPosition(0);
                const std::string newKey = session->UploadAttachment(encoded, name);
                if (newKey.empty()) throw Exception("Cannot store the re-encoded attachment");
                // Extension, size and key change in one statement, so the record never describes
                // one file while pointing to another. The row's parameters keep the former key and
                // size until the next Reload.
                std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
                    "update \"Attachments\" set \"AttExtension\" = ?AttExtension, \"AttSize\" = ?AttSize, "
                    "\"AttOID\" = ?AttOID where \"AttID\" = ?AttID");
                kvFields::WriteAsString(command->Param("AttExtension"), ".jpg");
                kvFields::WriteAsInt64(command->Param("AttSize"), Int64(jpeg.size()));
                kvFields::WriteAsString(command->Param("AttOID"), newKey);
                kvFields::WriteAsInt64(command->Param("AttID"), rowObject->GetParams("AttID").AsInt64());
                (void)command->Execute(false);
            });
        } catch (const std::exception& e) {
            (void)prmClasses::LogErr("Compress attachment \"" + key + "\": " + e.what());
        }
    }
    gauge->Reset();
}

// ---------------------------------------------------------------- TvqrAttachmentsTable

TvqrAttachmentsTable::TvqrAttachmentsTable() {
    FollowAttGridDirection(*this);
    SetSolid(true);
}

void TvqrAttachmentsTable::DoInitDBInfo() {
    TvqrTableGrid::DoInitDBInfo();
    SetTableName("Attachments");
    // Here the id field is the attachment's own key, since the rows themselves are edited; the
    // owner is applied as a filter in DoUpdateSelectGather.
    SetIDFld("AttID");
    SetIDGenName("SeqAttID");
    // Makes display columns that are not bound to a table field. They are read-only because their
    // values come from DoReadRow and an edit in them would have nowhere to go.
    const auto plain = [this](const char* vName, const std::string& vTitle, Integer vWidth) {
        auto* column = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, vName, vTitle, vWidth, "");
        column->SetReadOnly(true);
        return column;
    };
    MunimentCol = plain("MunimentCol", prmLangs::_("المستند"), 120);
    MunimentCol->SetVisible(false);
    UserCol = plain("UserCol", prmLangs::_("المستخدم"), 80);
    AttNameCol = plain("AttNameCol", prmLangs::_("الاسم"), 120);
    AttSizeCol = TprmCustomColumn::AutoCreate<TprmSizeColumn>(this, "AttSizeCol", prmLangs::_("الحجم"), 80, "");
    AttSizeCol->SetReadOnly(true);
    // The four columns made by CreateDBColumn are bound to fields of the table, and they are the
    // ones a posted row writes.
    AttCaptionCol = CreateDBColumn<TprmDBStringColumn>("Attachments", "AttCaption", 120);
    AttNumberCol = CreateDBColumn<TprmDBStringColumn>("Attachments", "AttNumber", 80);
    AttDateCol = CreateDBColumn<TprmDBDateColumn>("Attachments", "AttDate", 160);
    AttNoteCol = CreateDBColumn<TprmDBStringColumn>("Attachments", "AttNote", 200);
    // Captions of the user's language, not the fields' names.
    AttCaptionCol->SetTitle(prmLangs::_("العنوان"));
    AttNumberCol->SetTitle(prmLangs::_("الرقم"));
    AttDateCol->SetTitle(prmLangs::_("التاريخ"));
    AttNoteCol->SetTitle(prmLangs::_("ملاحظات"));
    AttCreateDateCol = TprmCustomColumn::AutoCreate<TvqrAttDateColumn>(this, "AttCreateDateCol",
                                                                       prmLangs::_("تاريخ الانشاء"), 110, "");
    AttCreateDateCol->SetReadOnly(true);
    AttCreateDateCol->SetVisible(false);
}

// Extends the base statement with the fields and joins that DoReadRow needs, then limits it to the
// owner. With an empty guid only AttRefID filters, so records of different kinds that share the
// number are listed together.
void TvqrAttachmentsTable::DoUpdateSelectGather(TSQLGather& vGather) {
    TvqrTableGrid::DoUpdateSelectGather(vGather);
    // DoReadRow reads these five by name; a field removed here must be removed there as well.
    vGather.RegisterField(std::vector<TSQLName>{TSQLName("AttName"), TSQLName("AttSize"), TSQLName("AttCreateDate"),
                                                TSQLName("MunName"), TSQLName("SesUserName")});
    // Left joins keep an attachment in the list when it has no matching muniment or session.
    vGather.RegisterJoin(TSQLText("left join \"Muniments\" on \"MunID\" = \"AttRefMuniment\""));
    vGather.RegisterJoin(TSQLText("left join \"viewInSessions\" on \"SesID\" = \"AttSession\""));
    // The owner as the dialect's literals: the re-read of one row (ReadRow)
    // binds no parameters of the grid's own.
    if (!FGuid.empty()) vGather.AddWhere(TSQLText("\"AttGuid\" = ") + prmSQL::SQLStr(FGuid));
    vGather.AddWhere(TSQLText("\"AttRefID\" = ") + prmSQL::SQLNumber(Int64(FRefID)));
}

void TvqrAttachmentsTable::DoReadRow(TkvcSQLCommand& vCmd) {
    TvqrTableGrid::DoReadRow(vCmd);
    MunimentCol->SetAsString(kvFields::ReadAsString(vCmd.Field("MunName")));
    UserCol->SetAsString(kvFields::ReadAsString(vCmd.Field("SesUserName")));
    AttNameCol->SetAsString(kvFields::ReadAsString(vCmd.Field("AttName")));
    AttSizeCol->SetAsInt64(kvFields::ReadAsInt64(vCmd.Field("AttSize")));
    AttCreateDateCol->SetAsString(vqrGrids::AttDateText(kvFields::ReadAsDateTime(vCmd.Field("AttCreateDate"))));
}

// Sets the answer outright without asking the base class. A row with tag 0 is refused because no
// record stands behind it.
void TvqrAttachmentsTable::DoForceDeleteRow(Integer Row, bool& Allowed) {
    Allowed = !IsReadOnly() && Row >= 0 && Row < RowCount() && Columns()->GetRowsTag(Row) != 0;
}

// Returns 0 for no current row as well as for a row not stored yet, so callers need a single test.
Int64 TvqrAttachmentsTable::CurrentAttachment() const {
    const Integer row = CurRow();
    return row >= 0 && row < RowCount() ? Columns()->GetRowsTag(row) : 0;
}

void TvqrAttachmentsTable::EditCurrenctAttachments() {
    if (const Int64 id = CurrentAttachment()) (void)vqrUtils::EditAttachment(id, false);
}

void TvqrAttachmentsTable::OpenCurrenctAttachments() {
    if (const Int64 id = CurrentAttachment()) (void)vqrUtils::EditAttachment(id, true);
}

void TvqrAttachmentsTable::ExportCurrenctAttachments() {
    // Needs no test of its own, as ExportAttachment returns at once for 0.
    vqrGrids::ExportAttachment(CurrentAttachment());
}

void TvqrAttachmentsTable::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqrTableGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject != nullptr && RowObject->Tag() != 0) (void)vqrUtils::EditAttachment(RowObject->Tag(), false);
}

void TvqrAttachmentsTable::BuildGridMenu() {
    TvqrTableGrid::BuildGridMenu();
    // Read once while the menu is built and captured by value, so the entries act on this
    // attachment even if the current row changes before one is chosen.
    const Int64 id = CurrentAttachment();
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    holder->AddMenuItem(
        "تعديل ...", [id](TObject*) { (void)vqrUtils::EditAttachment(id, false); }, "", "", false, id, 0);
    holder->AddMenuItem(
        "تصدير ...", [id](TObject*) { vqrGrids::ExportAttachment(id); }, "", "", false, id, 0);
    holder->AddMenuItem(
        "النص ...", [id](TObject*) { (void)ViewAttText::DoViewAttText(id); }, "", "", false, id, 0);
}
