/*
 * Lists bookings of resources in a grid and edits one in a modal dialog, refusing two active
 * bookings of a resource at overlapping times. The list opens the editor with a CbokID, 0 for a
 * new booking, and reads its rows again once the editor has saved. The editor fills its controls
 * in Load, checks them on closing with OK, and then Save writes them. A new booking may repeat
 * daily: Spans cuts the period into one piece per day, and the closing check and Save both test
 * these pieces with Overlaps. Everything runs on the logged-in session's transaction.
 */
#include "modules/datasync/plugin/VqposBookings.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

using prmLangs::_;

namespace {

// Callers dereference Transaction() without a test of their own, so both the session and its
// transaction are checked here. Reload does not use this: without a session it returns quietly,
// while editing and deleting throw.
TvqeSession& vqbkSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot use the bookings: no user is logged in");
    return *session;
}

// A modal form the application owns, freed however the call ends.
template <class TForm> struct TvqbkModal {
    // The form is created with the object and freed by its destructor, so it also goes away when
    // Load or Save throws. Keep one object per form: a copy would hold the same pointer and free
    // it again.
    TForm* Form = TprmForm::CreateModal<TForm>();
    ~TvqbkModal() { Application()->FreeForm(Form); }
    TForm* operator->() const { return Form; }
};

// In this format nn stands for minutes, since mm is the month.
constexpr const char* cvqbkDateFormat = "yy-mm-dd hh:nn";

} // namespace

// ---------------------------------------------------------------- rules

std::vector<VqposBookings::TSpan> VqposBookings::Spans(TDateTime vFrom, TDateTime vTo, bool vRepeat) {
    // Without a repeat the whole period is one piece, even over several days: day 1 10:00 to day 3
    // 12:00 keeps the resource through both nights.
    if (!vRepeat) return {{vFrom, vTo}};
    std::vector<TSpan> spans;
    // Both ends count, hence the +1: day 1 to day 3 gives 3. A last date before the first gives 0
    // or less, and the result is then empty.
    const Int64 days = static_cast<Int64>(rtl::DateOf(vTo).Value - rtl::DateOf(vFrom).Value) + 1;
    // The first piece ends on the first date at the last date's time. Day 1 10:00 to day 3 12:00
    // thus gives 10:00 to 12:00 on days 1, 2 and 3. An end time at or before the start time would
    // give reversed pieces, which the closing check and Save both refuse.
    const TDateTime firstEnd = TDateTime(rtl::DateOf(vFrom).Value + rtl::TimeOf(vTo).Value);
    for (Int64 i = 0; i < days; ++i)
        spans.emplace_back(rtl::IncDay(vFrom, i), rtl::IncDay(firstEnd, i));
    return spans;
}

// Two periods clash when each starts before the other ends. Both comparisons are strict, so
// bookings that just touch are allowed: with 10:00 to 12:00 stored, 12:00 to 13:00 passes and
// 11:30 to 12:30 does not. Inactive bookings don't block, and a null CbokInactive counts as
// active. vExcept leaves out the booking being edited, which would otherwise clash with its own
// stored row.
bool VqposBookings::Overlaps(TkvcSQLTransaction& vTR, Integer vResource, Int64 vExcept, const TSpan& vSpan) {
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select count(*) \"Count\" from \"VqposBookings\" where \"CbokResource\" = ?Resource and \"CbokID\" <> ?Except and "
        "not coalesce(\"CbokInactive\", false) and \"CbokFromDate\" < ?ToDate and \"CbokToDate\" > ?FromDate");
    kvFields::WriteAsInteger(command->Param("Resource"), vResource);
    kvFields::WriteAsInt64(command->Param("Except"), vExcept);
    kvFields::WriteAsDateTime(command->Param("FromDate"), vSpan.first);
    kvFields::WriteAsDateTime(command->Param("ToDate"), vSpan.second);
    (void)command->Execute(true);
    // count(*) without grouping gives one row even when nothing matches, so the field can be read
    // without testing for an empty result.
    return kvFields::ReadAsInt64(command->Field("Count")) != 0;
}

// ---------------------------------------------------------------- the list

TVqposBookingsForm::TVqposBookingsForm() : CbokGridOwned(rtl::New<TVqposBookingsGrid>()), CbokGrid(*CbokGridOwned) {
    SetName("VqposBookingsForm");
    SetCaption("الحجوزات");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(860, 480);
    TopPanel.SetName("TopPanel");
    TopPanel.SetParent(this);
    TopPanel.SetBounds(0, 0, 860, 40);
    TopPanel.SetAlign(alTop);
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(&TopPanel);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(60);
    FilterEdit.SetLabelText("بحث");
    FilterEdit.SetBounds(8, 8, 320, 24);
    ShowFinishedChk.SetName("ShowFinishedChk");
    ShowFinishedChk.SetParent(&TopPanel);
    ShowFinishedChk.SetCaption(_("اظهار المنتهيه"));
    ShowFinishedChk.SetBounds(344, 10, 200, 22);
    ShowFinishedChk.SetChecked(false);
    // Set after the initial SetChecked, so preparing the box cannot start a Reload while the
    // column pointers are not yet assigned.
    ShowFinishedChk.OnClick = [this] { Reload(); };
    CbokGrid.SetName("CbokGrid");
    CbokGrid.SetParent(this);
    CbokGrid.SetReadOnly(true);
    CbokGrid.SetRowSelect(true);
    CbokGrid.SetAlign(alClient);
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CbokGrid, "NameCol", "الاسم", 180, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CbokGrid, "CodeCol", "الرمز", 80, "");
    FromDateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CbokGrid, "FromDateCol", "من التاريخ", 120, "");
    ToDateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CbokGrid, "ToDateCol", "الى التاريخ", 120, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CbokGrid, "NoteCol", "ملاحظات", 160, "");
    InActiveCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&CbokGrid, "InActiveCol", "غير فعال", 70, "");
    ResourceCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CbokGrid, "ResourceCol", "الاصل", 120, "");
    // The row is tested because an empty grid has no booking to open. The row's tag carries the
    // CbokID that Reload put there.
    CbokGrid.OnDoubleClick = [this] {
        const Integer row = CbokGrid.CurRow();
        if (row >= 0 && row < CbokGrid.RowCount()) EditBooking(CbokGrid.Columns()->GetRowsTag(row));
    };
    // Mirroring comes after all bounds are set, as they are written for left-to-right reading. The
    // controls inside TopPanel get a flip of their own on the next line.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(TopPanel, false);
    // Comes last because Reload writes through the column pointers created above.
    Reload();
}

TVqposBookingsForm::~TVqposBookingsForm() {
    BeforeDestruction();
    // The handlers capture this, so they are cleared before the controls are taken apart. The
    // controls are then detached from their parents, because they are destroyed as members of the
    // form.
    CbokGrid.OnDoubleClick = nullptr;
    ShowFinishedChk.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FilterEdit, &ShowFinishedChk, &TopPanel, &CbokGrid})
        control->SetParent(nullptr);
}

void TVqposBookingsForm::DoParamsChanged() {
    TdasForm::DoParamsChanged();
    BuildLinks();
}

void TVqposBookingsForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("جديد", [this](TToolLink*) { EditBooking(0); });
    (void)RegisterToolLink("تعديل", [this](TToolLink*) {
        const Integer row = CbokGrid.CurRow();
        if (row >= 0 && row < CbokGrid.RowCount()) EditBooking(CbokGrid.Columns()->GetRowsTag(row));
    });
    (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
}

// Rebuilds the list from viewVqposBookings with the find text and the check box applied. It keeps
// the cursor by row position, not by booking, so after an edit that changes the order the same
// position may show another booking.
void TVqposBookingsForm::Reload() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    // Read once, so that the filter and the row colour below compare with the same moment.
    const TDateTime now = rtl::Now();
    const Integer current = CbokGrid.CurRow();
    {
        const prmGrids::TUpdateScope update(CbokGrid);
        CbokGrid.Clear();
        TSQLGather gather{TSQLName("viewVqposBookings")};
        gather.RegisterField({TSQLName("CbokID"), TSQLName("CbokName"), TSQLName("CbokCode"), TSQLName("CbokBarcode"),
                              TSQLName("CbokFromDate"), TSQLName("CbokToDate"), TSQLName("CbokInactive"),
                              TSQLName("CbokNote"), TSQLName("CbokCreateDate"), TSQLName("CkrsName"),
                              TSQLName("CkrsCode"), TSQLName("CkrsCount")});
        // The ID settles the order of bookings that start at the same time.
        gather.OrderBy = TSQLText::Trusted("\"CbokFromDate\", \"CbokID\"");
        // The typed text reaches the statement as a quoted literal only.
        gather.FilterLike({TSQLName("CbokName"), TSQLName("CkrsName"), TSQLName("CbokCode")}, FilterEdit.Text(), "and");
        // A booking counts as finished here once it has started: at 11:00 one from 10:00 to 12:00
        // is left out unless the box is checked. The ?Now parameter exists only when this filter
        // was added, so the write below needs the same condition.
        if (!ShowFinishedChk.Checked()) gather.FilterCustom(TSQLText::Trusted("\"CbokFromDate\" >= ?Now"), "and");
        std::unique_ptr<TkvcSQLCommand> command = session->Transaction()->CreateCommand(gather.MakeSelectSQL().str());
        if (!ShowFinishedChk.Checked()) kvFields::WriteAsDateTime(command->Param("Now"), now);
        Integer row = 0;
        // If Execute returns false or there are no records, the body never runs and the grid stays
        // empty after the Clear above.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const TDateTime from = kvFields::ReadAsDateTime(command->Field("CbokFromDate"));
            TprmRow* gridRow = CbokGrid.Columns()->GetForceRows(row);
            gridRow->SetTag(kvFields::ReadAsInt64(command->Field("CbokID")));
            if (from < now) gridRow->SetColor(VqposBookings::FinishedColor);
            // The column setters below take no row number, so the active row has to be set before
            // them.
            CbokGrid.SetActiveRow(row++);
            NameCol->SetAsString(kvFields::ReadAsString(command->Field("CbokName")));
            CodeCol->SetAsString(kvFields::ReadAsString(command->Field("CbokCode")));
            FromDateCol->SetAsString(rtl::FormatDateTime(cvqbkDateFormat, from));
            ToDateCol->SetAsString(
                rtl::FormatDateTime(cvqbkDateFormat, kvFields::ReadAsDateTime(command->Field("CbokToDate"))));
            InActiveCol->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("CbokInactive")));
            ResourceCol->SetAsString(kvFields::ReadAsString(command->Field("CkrsName")));
        }
    }
    // Clamps the old position to the new list. With row 5 current and 5 rows left after a delete,
    // row 4 is chosen; a former -1 becomes 0. An empty list sets no row.
    if (CbokGrid.RowCount() > 0) CbokGrid.SetCurRow(std::min(std::max(current, 0), CbokGrid.RowCount() - 1));
}

// Takes 0 for a new booking. A cancelled dialog leaves the grid untouched, with no new query.
void TVqposBookingsForm::EditBooking(Int64 vID) {
    if (VqposBookings::DoEditBooking(vID)) Reload();
}

void TVqposBookingsForm::DeleteClick() {
    const Integer row = CbokGrid.CurRow();
    if (row < 0 || row >= CbokGrid.RowCount()) return;
    if (!prmEngines::MsgYes("accounts->msgDeleteSelected")) return;
    // The delete goes by CbokID, not by grid position, so it removes the booking shown in the row
    // even if others have changed the table since the last Reload.
    const Int64 id = CbokGrid.Columns()->GetRowsTag(row);
    TkvcSQLTransaction& transaction = *vqbkSession().Transaction();
    prmDB::TRExecute(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction.CreateCommand("delete from \"VqposBookings\" where \"CbokID\" = ?ID");
        kvFields::WriteAsInt64(command->Param("ID"), id);
        (void)command->Execute(false);
    });
    Reload();
}

// ---------------------------------------------------------------- the editor

TEditVqposBookingForm::TEditVqposBookingForm() {
    vqeDialogControls::Frame(*this, "EditVqposBookingForm", "الحجوزات", 560, 300, true);
    SetPosition(poMainFormCenter);
    // Places a labelled edit on a grid of two columns, 276 apart, and rows 30 apart. Column 1, row
    // 3 lands at left 284, top 98; the width of 268 leaves a gap of 8 between columns.
    const auto place = [this](auto& vControl, const char* vName, const char* vLabel, Integer vColumn, Integer vRow) {
        vControl.SetName(vName);
        vControl.SetParent(this);
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(80);
        vControl.SetLabelText(vLabel);
        vControl.SetBounds(8 + vColumn * 276, 8 + 30 * vRow, 268, 24);
    };
    place(NameEdit, "NameEdit", "الاسم", 0, 0);
    place(CodeEdit, "CodeEdit", "الرمز", 1, 0);
    place(FromDateEdit, "FromDateEdit", "من التاريخ", 0, 1);
    place(FromTimeEdit, "FromTimeEdit", "من الساعه", 1, 1);
    place(ToDateEdit, "ToDateEdit", "الى التاريخ", 0, 2);
    place(ToTimeEdit, "ToTimeEdit", "الى الساعه", 1, 2);
    place(CbokResourcesEdit, "CbokResourcesEdit", "المورد", 0, 3);
    place(MaterialEdit, "MaterialEdit", "الماده", 1, 3);
    place(PrefixEdit, "PrefixEdit", "بادئه", 0, 4);
    DayRepeatsChk.SetName("DayRepeatsChk");
    DayRepeatsChk.SetParent(this);
    DayRepeatsChk.SetCaption(_("تكرار يومي"));
    DayRepeatsChk.SetBounds(8 + 276 + 88, 8 + 30 * 4 + 2, 120, 22);
    DayRepeatsChk.SetChecked(true);
    CountLbl.SetName("CountLbl");
    CountLbl.SetParent(this);
    CountLbl.SetBounds(8 + 276 + 88 + 128, 8 + 30 * 4 + 4, 60, 20);
    CountLbl.SetVisible(false);
    NoteLbl.SetName("NoteLbl");
    NoteLbl.SetParent(this);
    NoteLbl.SetCaption(_("ملاحظات"));
    NoteLbl.SetBounds(8, 8 + 30 * 5 + 4, 80, 20);
    NoteEdit.SetName("NoteEdit");
    NoteEdit.SetParent(this);
    NoteEdit.SetBounds(88, 8 + 30 * 5, 456, 80);
    // The count depends on both dates and on the repeat box, so each of the three refreshes it.
    // The times don't affect it.
    FromDateEdit.OnChange = [this] { UpdateCount(); };
    ToDateEdit.OnChange = [this] { UpdateCount(); };
    DayRepeatsChk.OnClick = [this] { UpdateCount(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditVqposBookingForm::~TEditVqposBookingForm() {
    BeforeDestruction();
    FromDateEdit.OnChange = nullptr;
    ToDateEdit.OnChange = nullptr;
    DayRepeatsChk.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &NameEdit, &CodeEdit, &PrefixEdit, &FromDateEdit, &ToDateEdit, &FromTimeEdit, &ToTimeEdit,
             &CbokResourcesEdit, &MaterialEdit, &NoteLbl, &NoteEdit, &DayRepeatsChk, &CountLbl})
        control->SetParent(nullptr);
}

// Joins the day from one control with the time of day from the other. DateOf and TimeOf drop the
// part each control shouldn't contribute: day 45000 and time 0.5 give 45000.5, noon of that day.
TDateTime TEditVqposBookingForm::FromDate() const {
    return TDateTime(rtl::DateOf(FromDateEdit.AsDate()).Value + rtl::TimeOf(FromTimeEdit.Value()).Value);
}

TDateTime TEditVqposBookingForm::ToDate() const {
    return TDateTime(rtl::DateOf(ToDateEdit.AsDate()).Value + rtl::TimeOf(ToTimeEdit.Value()).Value);
}

// Uses the same inclusive count as Spans, so the label shows how many bookings a daily repeat will
// insert. Change the two together.
Integer TEditVqposBookingForm::Days() const {
    return static_cast<Integer>(rtl::DateOf(ToDateEdit.AsDate()).Value - rtl::DateOf(FromDateEdit.AsDate()).Value) +
           1;
}

void TEditVqposBookingForm::UpdateCount() {
    CountLbl.SetVisible(IsInsert() && DayRepeatsChk.Checked());
    CountLbl.SetCaption(std::to_string(Days()));
}

// Fills the controls from the stored booking, or with defaults when vParams is null or its CbokID
// is 0. FID is set first because the rest of the dialog depends on whether a booking is being
// edited.
void TEditVqposBookingForm::Load(const std::shared_ptr<IMiscParams>& vParams) {
    TvqeSession& session = vqbkSession();
    FID = vParams ? prmClasses::ParamAsInt64(vParams->ItemOfName("CbokID")) : 0;
    if (FID != 0) {
        std::unique_ptr<TkvcSQLCommand> command = session.Transaction()->CreateCommand(
            "select \"CbokID\", \"CbokName\", \"CbokCode\", \"CbokResource\", \"CbokBarcode\", \"CbokNumberPrefix\", "
            "\"CbokFromDate\", \"CbokToDate\", \"CbokNote\" from \"VqposBookings\" where \"CbokID\" = ?ID");
        kvFields::WriteAsInt64(command->Param("ID"), FID);
        if (!command->Execute(true) || command->Done()) throw Exception("Cannot open the booking: it was deleted");
        FID = kvFields::ReadAsInt64(command->Field("CbokID"));
        NameEdit.SetText(kvFields::ReadAsString(command->Field("CbokName")));
        CodeEdit.SetText(kvFields::ReadAsString(command->Field("CbokCode")));
        CbokResourcesEdit.Lookup(kvFields::ReadAsInteger(command->Field("CbokResource")));
        // CbokBarcode holds the number chosen in MaterialEdit, and Save writes it back from there.
        MaterialEdit.Lookup(kvFields::ReadAsInteger(command->Field("CbokBarcode")));
        PrefixEdit.SetText(kvFields::ReadAsString(command->Field("CbokNumberPrefix")));
        const TDateTime from = kvFields::ReadAsDateTime(command->Field("CbokFromDate"));
        const TDateTime to = kvFields::ReadAsDateTime(command->Field("CbokToDate"));
        NoteEdit.SetText(kvFields::ReadAsString(command->Field("CbokNote")));
        // All fields have been read by now; from and to are local copies, so they outlive the
        // command.
        command.reset();
        FromDateEdit.SetAsDate(rtl::DateOf(from));
        FromTimeEdit.SetValue(rtl::TimeOf(from));
        ToDateEdit.SetAsDate(rtl::DateOf(to));
        ToTimeEdit.SetValue(rtl::TimeOf(to));
    } else {
        const TDateTime now = rtl::Now();
        // A new booking lasts an hour by default. The end date is taken from the end itself, so
        // 23:30 gives 00:30 on the next day.
        const TDateTime end = rtl::IncMinute(now, 60);
        FromDateEdit.SetAsDate(rtl::DateOf(now));
        FromTimeEdit.SetValue(rtl::TimeOf(now));
        ToDateEdit.SetAsDate(rtl::DateOf(end));
        ToTimeEdit.SetValue(rtl::TimeOf(end));
        MaterialEdit.Lookup(session.UserOptions().GetAsInteger(VqposBookings::LastMaterialOption));
    }
    DayRepeatsChk.SetVisible(IsInsert());
    // Comes after both dates are in place, so the label doesn't keep a count made from one new and
    // one old date.
    UpdateCount();
}

void TEditVqposBookingForm::DoInitCloseValidators(Integer vCloseMode) {
    TdasForm::DoInitCloseValidators(vCloseMode);
    // Closing in another way, such as cancelling, must work with incomplete input, so the checks
    // apply to OK alone.
    if (vCloseMode != mrOk) return;
    const std::string empty = _("msgEmptyValue");
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), empty, vkError, &NameEdit);
    TprmValidateItem::Create(CbokResourcesEdit.Data() == 0, empty, vkError, &CbokResourcesEdit);
    TprmValidateItem::Create(MaterialEdit.Data() == 0, empty, vkError, &MaterialEdit);
    TprmValidateItem::Create(rtl::DateOf(FromDateEdit.AsDate()).Value == 0, empty, vkError, &FromDateEdit);
    TprmValidateItem::Create(rtl::DateOf(ToDateEdit.AsDate()).Value == 0, empty, vkError, &ToDateEdit);
    // Equal ends are refused too, so a booking has some length.
    TprmValidateItem::Create(ToDate() <= FromDate(), _("msgInvalidDate"), vkError, &FromDateEdit);
    // Each day of a daily repeat must end after it starts.
    const bool repeat = IsInsert() && DayRepeatsChk.Checked();
    // The check above can't catch this: day 1 22:00 to day 3 02:00 is a valid period, but as a
    // daily repeat each piece would run from 22:00 back to 02:00 of the same day.
    TprmValidateItem::Create(repeat && rtl::TimeOf(ToTimeEdit.Value()).Value <= rtl::TimeOf(FromTimeEdit.Value()).Value,
                             _("msgInvalidDate"), vkError, &ToTimeEdit);
    // Without a resource or a proper period there is nothing to look up, and the items above
    // already report it.
    if (CbokResourcesEdit.Data() == 0 || ToDate() <= FromDate()) return;
    bool overlaps = false;
    // Once a clash is found, the || skips the remaining queries. This check takes no lock, so
    // another user may still book the time before Save, which therefore tests again.
    for (const VqposBookings::TSpan& span : VqposBookings::Spans(FromDate(), ToDate(), repeat))
        overlaps = overlaps || VqposBookings::Overlaps(*vqbkSession().Transaction(),
                                                       static_cast<Integer>(CbokResourcesEdit.Data()), FID, span);
    TprmValidateItem::Create(overlaps, _(VqposBookings::OverlapMsg), vkError, &CbokResourcesEdit);
}

bool TEditVqposBookingForm::Save() {
    TvqeSession& session = vqbkSession();
    const Int64 material = MaterialEdit.Data();
    // Remembered as the default material of the next new booking. This happens before the
    // transaction, so the option is set even when the save then fails.
    session.UserOptions().SetAsInteger(VqposBookings::LastMaterialOption, static_cast<Integer>(material));
    const auto resource = static_cast<Integer>(CbokResourcesEdit.Data());
    const bool repeat = IsInsert() && DayRepeatsChk.Checked();
    const std::vector<VqposBookings::TSpan> spans = VqposBookings::Spans(FromDate(), ToDate(), repeat);
    TkvcSQLTransaction& transaction = *session.Transaction();
    prmDB::TRExecute(transaction, [&] {
        // One save of a resource at a time: its row stays locked to the commit.
        {
            // Must come before the Overlaps calls. Otherwise two users saving the same resource at
            // once could both find no clash and both insert. The lock belongs to the transaction,
            // so it outlasts this command.
            std::unique_ptr<TkvcSQLCommand> lock =
                transaction.CreateCommand("select 1 from \"CbokResources\" where \"CkrsID\" = ?ID for update");
            kvFields::WriteAsInteger(lock->Param("ID"), resource);
            (void)lock->Execute(true);
        }
        // One command serves all pieces: an edit has a single piece and updates its row, a new
        // booking inserts a row per piece. CbokInactive is in neither statement, so an edit leaves
        // it as it was.
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            FID != 0 ? "update \"VqposBookings\" set \"CbokName\" = ?Name, \"CbokCode\" = ?Code, \"CbokResource\" = "
                       "?Resource, \"CbokBarcode\" = ?Barcode, \"CbokNumberPrefix\" = ?Prefix, \"CbokFromDate\" = "
                       "?FromDate, \"CbokToDate\" = ?ToDate, \"CbokNote\" = ?Note where \"CbokID\" = ?ID"
                     : "insert into \"VqposBookings\" (\"CbokName\", \"CbokCode\", \"CbokResource\", \"CbokBarcode\", "
                       "\"CbokNumberPrefix\", \"CbokFromDate\", \"CbokToDate\", \"CbokNote\") values (?Name, ?Code, "
                       "?Resource, ?Barcode, ?Prefix, ?FromDate, ?ToDate, ?Note)");
        if (FID != 0) kvFields::WriteAsInt64(command->Param("ID"), FID);
        for (const VqposBookings::TSpan& span : spans) {
            // Repeats the dialog's checks, now under the lock. A throw leaves the loop at once, so
            // no later piece is written.
            if (span.second <= span.first) throw Exception(_("msgInvalidDate"));
            if (VqposBookings::Overlaps(transaction, resource, FID, span)) throw Exception(_(VqposBookings::OverlapMsg));
            kvFields::WriteAsString(command->Param("Name"), NameEdit.Text());
            kvFields::WriteAsString(command->Param("Code"), CodeEdit.Text());
            kvFields::WriteAsString(command->Param("Prefix"), PrefixEdit.Text());
            kvFields::WriteAsInteger(command->Param("Resource"), resource);
            kvFields::WriteAsForeign(command->Param("Barcode"), material);
            kvFields::WriteAsDateTime(command->Param("FromDate"), span.first);
            kvFields::WriteAsDateTime(command->Param("ToDate"), span.second);
            kvFields::WriteAsString(command->Param("Note"), NoteEdit.Text());
            (void)command->Execute(false);
        }
    });
    return true;
}

// Load needs the parameters and must finish before the dialog is shown. Save reads the controls
// after the dialog has closed, which works because the form lives until this function returns.
// Cancelling returns false without writing, and an exception from Load or Save goes on to the
// caller.
bool VqposBookings::DoEditBooking(Int64 vID) {
    const TvqbkModal<TEditVqposBookingForm> form;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("CbokID")->SetAsInt64(vID);
    form->UpdateParams(params);
    form->BuildLinks();
    form->Load(params);
    if (form->ShowModal() != mrOk) return false;
    return form->Save();
}
