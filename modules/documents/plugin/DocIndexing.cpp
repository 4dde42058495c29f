// The indexing tool's grid and dialog.

#include "modules/documents/plugin/DocIndexing.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/session/vqeSessionsIndexing.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmUtilsMoney.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"

#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The attachments of the chosen archive (all of them for 0): the join and
// the condition the counts and the selection share.
std::string IndexingFrom(Integer vArchive) {
    // Archive 0 leaves the join out, so attachments of any owner count. With another value, such
    // as 7, the inner join keeps only attachments whose AttGuid is 'Documents' and whose document
    // has DocMuniment 7.
    std::string from = "from \"Attachments\" a\r\n";
    if (vArchive != 0)
        from += "join \"Documents\" d on d.\"DocID\" = a.\"AttRefID\" and a.\"AttGuid\" = 'Documents' and "
                "d.\"DocMuniment\" = " +
                std::to_string(vArchive) + "\r\n";
    // The text ends inside the where clause, so callers can append further " and ..." conditions,
    // as StartIndexing does, or a group by, as LoadGrid does. A null size counts as 0 and is left
    // out together with empty attachments.
    return from + "where coalesce(a.\"AttSize\", 0) <> 0";
}

// What one attachment needs after the select is closed: OID fetches the content, ID picks the row
// to update, and Name goes into the search text and the failure message.
struct TIndexedAttachment {
    Int64 ID = 0;
    std::string OID;
    std::string Name;
};

} // namespace

// ---------------------------------------------------------------- the grid

TDocExtGrid::TDocExtGrid() {
    // The grid is read-only and selects whole rows, so the check is not edited in place;
    // DoNormalClick turns it instead.
    SetSkinStyle(sknNone);
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
    SetFullWidth(true);
}

// The columns of the base grid come first. The pointers kept here are how LoadGrid fills a row and
// how StartIndexing reads it back, so they are valid only after this has run.
void TDocExtGrid::CreateColumns() {
    TvqrGrid::CreateColumns();
    CheckCol = TprmCustomColumn::AutoCreate<TprmSelectColumn>(this, "CheckCol", "تحديد", 40, "");
    ExtCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "ExtCol", "اللاحقة", 70, "");
    IndexedCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "IndexedCol", "مفهرسة", 70, "");
    // The size columns share a short heading, and only their place right after a count tells which
    // count they belong to. Keep the pairs together when the order changes.
    IndexedSizeCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "IndexedSizeCol", "الحجم", 80, "");
    NotIndexedCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "NotIndexedCol", "غير مفهرسة", 70, "");
    NotIndexedSizeCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "NotIndexedSizeCol", "الحجم", 80, "");
    CountCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "CountCol", "العدد الكلي", 70, "");
    SizeCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "SizeCol", "الحجم الكلي", 80, "");
}

void TDocExtGrid::DoNormalClick(Integer Row, TprmRow* RowObject, Integer Col, TprmCustomColumn* Column,
                                TPoint Point) {
    TvqrGrid::DoNormalClick(Row, RowObject, Col, Column, Point);
    // Ignores clicks beside the check column and rows outside 0 to RowCount() - 1, for which there
    // is no value to turn.
    if (Column == nullptr || Column != CheckCol || Row < 0 || Row >= RowCount()) return;
    // Reading takes a row number but writing goes to the active row, so the clicked row must be
    // made active before the check is set.
    SetActiveRow(Row);
    CheckCol->SetAsBoolean(!CheckCol->ReadRowValue<bool>(Row));
    Invalidate();
}

// ---------------------------------------------------------------- the dialog

TDocIndexingForm::TDocIndexingForm() : FDocExtGrid(rtl::New<TDocExtGrid>()), DocExtGrid(*FDocExtGrid) {
    // DocExtGrid is a reference to the object FDocExtGrid owns, which is why the class declares
    // FDocExtGrid first: members are initialized in the order of declaration.
    vqeDialogControls::Frame(*this, "DocIndexingForm", DocIndexing::Caption, 640, 400, false);
    ArchiveEdit.SetName("ArchiveEdit");
    ArchiveEdit.SetParent(this);
    ArchiveEdit.SetLabelStyle(elsLabel);
    ArchiveEdit.SetLabelWidth(80);
    ArchiveEdit.SetLabelText("الارشيف");
    ArchiveEdit.SetBounds(8, 8, 330, 24);
    // Another archive changes the counts at once. NotIndexedChk needs no such handler, because the
    // grid shows both groups and the box only narrows the run.
    ArchiveEdit.OnDataChanged = [this] { LoadGrid(); };
    NotIndexedChk.SetName("NotIndexedChk");
    NotIndexedChk.SetParent(this);
    NotIndexedChk.SetCaption("فقط غير المفهرسة");
    // On at first, so a run leaves alone the attachments that already have a search vector.
    // Clearing it indexes those again as well.
    NotIndexedChk.SetChecked(true);
    NotIndexedChk.SetBounds(348, 8, 170, 24);
    RefreshLabel.SetName("RefreshLabel");
    RefreshLabel.SetParent(this);
    // The label only names the key. The refresh itself arrives through DoRequestRefresh, which
    // calls LoadGrid.
    RefreshLabel.SetCaption("تحديث F5");
    RefreshLabel.SetBounds(528, 12, 104, 20);
    DocExtGrid.SetName("DocExtGrid");
    DocExtGrid.SetParent(this);
    DocExtGrid.SetBounds(8, 40, 624, 270);
    InfoLabel.SetName("InfoLabel");
    InfoLabel.SetParent(this);
    // With automatic sizing off, the long note wraps inside its fixed 624 by 40 area and cannot
    // run into the start button, which begins at 362.
    InfoLabel.SetAutoSize(false);
    InfoLabel.SetWordWrap(true);
    InfoLabel.SetBounds(8, 316, 624, 40);
    vqeScreensLayout::PlaceButton(FStartBtn, this, "StartBtn", prmLangs::_("msgStart"), {8, 362, 128, 394});
    FStartBtn.OnClick = [this] { StartIndexing(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The two handlers capture this form, so they are cleared before the controls are detached, and no
// late change or click can call into a form that is being destroyed.
TDocIndexingForm::~TDocIndexingForm() {
    BeforeDestruction();
    ArchiveEdit.OnDataChanged = nullptr;
    FStartBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&ArchiveEdit, &NotIndexedChk, &RefreshLabel, &DocExtGrid,
                                                              &InfoLabel, &FStartBtn})
        control->SetParent(nullptr);
}

// The counts are read when the dialog shows, not in the constructor, so creating the form runs no
// query.
void TDocIndexingForm::DoShow() {
    TvqrForm::DoShow();
    InfoLabel.SetCaption(prmLangs::_(std::string(DocIndexing::InfoText)));
    LoadGrid();
}

// Rebuilds the rows from one grouped query. Earlier checks are lost, since the rows are made anew
// and start checked.
void TDocIndexingForm::LoadGrid() {
    // Holds the grid's updates together until this method returns, also when the query raises.
    const prmGrids::TUpdateScope update(DocExtGrid);
    DocExtGrid.Clear();
    // With no active row, the first ActivateNextRow below starts at the top of the emptied grid.
    DocExtGrid.SetActiveRow(-1);
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    // Without a connected session the grid just stays empty; StartIndexing is the one that raises
    // for it.
    if (transaction == nullptr) return;
    prmDB::TRExecute(*transaction, [&] {
        // An attachment counts as not indexed while AttData is null. Extensions are grouped in
        // lower case, so ".PDF" and ".pdf" share a row. A filtered sum over no rows is null, which
        // coalesce turns into 0.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select lower(a.\"AttExtension\") as \"Ext\", count(*) as \"Count\", coalesce(sum(a.\"AttSize\"), 0) "
            "as \"Size\", count(*) filter (where a.\"AttData\" is null) as \"NotIndexedCount\", "
            "coalesce(sum(a.\"AttSize\") filter (where a.\"AttData\" is null), 0) as \"NotIndexedSize\"\r\n" +
            IndexingFrom(static_cast<Integer>(ArchiveEdit.Data())) + "\r\ngroup by 1 order by 1");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const std::string ext = kvFields::ReadAsString(command->Field("Ext"));
            // Extensions without an extractor get no row, so they cannot be checked for a run.
            if (!vqrIndexing().GetIndexer(ext)) continue;
            const Int64 count = kvFields::ReadAsInt64(command->Field("Count"));
            const Int64 size = kvFields::ReadAsInt64(command->Field("Size"));
            const Int64 notIndexed = kvFields::ReadAsInt64(command->Field("NotIndexedCount"));
            const Int64 notIndexedSize = kvFields::ReadAsInt64(command->Field("NotIndexedSize"));
            DocExtGrid.ActivateNextRow();
            DocExtGrid.CheckCol->SetAsBoolean(true);
            DocExtGrid.ExtCol->SetAsString(ext);
            // The query gives only the total and the part not indexed; the indexed part is the
            // difference. With 10 attachments of which 3 are not indexed, the row shows 7, 3 and
            // 10, and the sizes follow the same way.
            DocExtGrid.IndexedCol->SetAsString(std::to_string(count - notIndexed));
            DocExtGrid.IndexedSizeCol->SetAsString(prmUtils::FormatFileSize(size - notIndexedSize));
            DocExtGrid.NotIndexedCol->SetAsString(std::to_string(notIndexed));
            DocExtGrid.NotIndexedSizeCol->SetAsString(prmUtils::FormatFileSize(notIndexedSize));
            DocExtGrid.CountCol->SetAsString(std::to_string(count));
            DocExtGrid.SizeCol->SetAsString(prmUtils::FormatFileSize(size));
        }
    });
}

void TDocIndexingForm::StartIndexing() {
    // The run lets window messages through, so a second start could arrive while the first is
    // still working. It is ignored here.
    if (FWorking) return;
    FWorking = true;
    FTerminate = false;
    FLastFailure.clear();
    FStartBtn.SetEnabled(false);
    // Ends the working state on every way out, including the exception raised below when there is
    // no session. Without it the button would stay disabled and later runs would be ignored.
    struct TIdle {
        TDocIndexingForm& Form;
        ~TIdle() {
            Form.FWorking = false;
            Form.FStartBtn.SetEnabled(true);
            prmClasses::Gauge()->SetPosition(0);
            prmClasses::Gauge()->Reset();
        }
    } idle{*this};

    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr) throw EprmException("Cannot index: the session is not connected");
    // The text is built once, so the archive and the check box are read at the start and hold for
    // the whole run. Only the Ext parameter changes from row to row.
    const std::string select = "select a.\"AttID\", a.\"AttOID\", a.\"AttName\"\r\n" +
                               IndexingFrom(static_cast<Integer>(ArchiveEdit.Data())) +
                               " and lower(a.\"AttExtension\") = ?Ext" +
                               (NotIndexedChk.Checked() ? " and a.\"AttData\" is null" : "") +
                               "\r\norder by a.\"AttID\"";
    // One stream for the run, emptied before each attachment.
    TMemoryStream stream;
    // FTerminate is tested by both loops, so a stop or a failure also skips the extensions that
    // are still waiting.
    for (Integer row = 0; row < DocExtGrid.RowCount() && !FTerminate; ++row) {
        if (!DocExtGrid.CheckCol->ReadRowValue<bool>(row)) continue;
        const std::string ext = DocExtGrid.ExtCol->ReadRowValue<std::string>(row);
        const TvqrIndexerClass indexerClass = vqrIndexing().GetIndexer(ext);
        if (!indexerClass) continue;
        // One extractor serves all attachments of this extension and is destroyed before the next
        // row makes its own.
        const std::unique_ptr<TvqrIndexer> indexer = indexerClass(ext);
        prmClasses::Gauge()->SetText(ext);
        // The row's attachments are read whole before the first commit.
        std::vector<TIndexedAttachment> attachments;
        // The select runs in a scope of its own that is finished before the loop below starts its
        // separate transactions.
        prmDB::TRExecute(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(select);
            kvFields::WriteAsString(command->Param("Ext"), ext);
            for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
                attachments.push_back({kvFields::ReadAsInt64(command->Field("AttID")),
                                       kvFields::ReadAsString(command->Field("AttOID")),
                                       kvFields::ReadAsString(command->Field("AttName"))});
        });
        const Integer total = static_cast<Integer>(attachments.size());
        for (Integer i = 0; i < total && !FTerminate; ++i) {
            const TIndexedAttachment& attachment = attachments[static_cast<size_t>(i)];
            // Lets the user's stop through. StopIndexing then only sets FTerminate, so the
            // attachment in hand is still finished and the loop ends at its next test.
            if (Application() != nullptr) Application()->ProcessMessages();
            try {
                // One transaction for one attachment: a failure on the fifth leaves the four
                // before it committed.
                transaction->Start();
                // The stream is shared by the run, so the bytes of a longer earlier attachment
                // would otherwise remain behind this one's.
                stream.Clear();
                if (!session->DownloadAttachment(attachment.OID, stream))
                    throw EprmException("the stored content cannot be read");
                // Empty content skips the update and leaves AttData as it was. The transaction is
                // still committed below, so it is not left open for the next Start.
                if (stream.Size() > 0) {
                    // Back to the first byte, since the download has just written to this stream
                    // and the extractor reads from the current position.
                    stream.SetPosition(0);
                    // The extractor gets the name without its last extension: "report.final.pdf"
                    // becomes "report.final".
                    const std::string text = TvqrIndexer::FixText(
                        indexer->ExtractText(std::filesystem::path(attachment.Name).stem().string(), stream));
                    // The database computes the vector from the text passed as a parameter, using
                    // its English configuration. Searches have to use a matching one to find the
                    // same word forms.
                    std::unique_ptr<TkvcSQLCommand> update = transaction->CreateCommand(
                        "update \"Attachments\" set \"AttData\" = to_tsvector('english', ?Text) where \"AttID\" = ?ID");
                    kvFields::WriteAsString(update->Param("Text"),
                                            vqeSessions::AttachmentSearchText(*transaction, text, attachment.Name));
                    kvFields::WriteAsInt64(update->Param("ID"), attachment.ID);
                    (void)update->Execute(false);
                }
                transaction->Commit();
            } catch (const std::exception& error) {
                // Start itself may have failed, so the rollback depends on a transaction being
                // active.
                if (transaction->Active()) transaction->Rollback();
                // Ends the run for good. FLastFailure tells this case from a stop by the user,
                // which sets the same flag but leaves the text empty.
                FTerminate = true;
                FLastFailure = "Cannot index the attachment \"" + attachment.Name + "\" (" +
                               std::to_string(attachment.ID) + "): " + error.what();
                prmClasses::LogWrite(FLastFailure);
            }
            // The gauge counts within one extension: the second of 8 attachments shows 2 of 8, and
            // the next row begins again.
            prmClasses::Gauge()->SetPosition(i + 1, total);
            if (Application() != nullptr) Application()->ProcessMessages();
        }
    }
    // The grid is read again because the attachments committed before the failure have moved from
    // one count to the other.
    if (!FLastFailure.empty()) {
        // What was committed before stays indexed; the dialog stays open.
        LoadGrid();
        (void)prmEngines::MsgError(prmLangs::_(std::string(DocIndexing::FailedMsg)) + "\n" + FLastFailure + "{$t-}");
        return;
    }
    // Reached when the run went through and also when the user stopped it, since a stop leaves no
    // failure text.
    SetModalResult(mrOk);
}

// Works together with StartIndexing through two flags: FWorking tells whether there is a run to
// stop, and FTerminate asks that run to end.
void TDocIndexingForm::StopIndexing() {
    if (!FWorking) {
        SetModalResult(mrCancel);
        return;
    }
    // The question is asked while the run waits inside ProcessMessages. Answering no changes
    // nothing, and the run goes on.
    if (prmEngines::MsgYes(DocIndexing::StopQuestion)) FTerminate = true;
}
