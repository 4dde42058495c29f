// The CRM board, the CRM user sets, the works of a day, the user-link
// tables and the contacts' descriptor grids (part of the unit agnGrids).

#include "modules/agenda/agnGrids.h"

#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnEditWork.h"
#include "modules/agenda/agnElements.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesIcons.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmTypedColumns.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkGraphics.h"

namespace {

// In this pattern "nn" stands for minutes, because "mm" is already taken by the month.
constexpr const char* sAgnCrmDateTime = "yyyy-mm-dd hh:nn";
// TColor keeps blue in the high byte and red in the low one, so these constants read backwards
// against RGB notation: 0x3C14DC below is red 220, green 20, blue 60.
constexpr TColor cAgnCrmRed = TColor(0x0000FF);
constexpr TColor cAgnCrmGreen = TColor(0x008000);
constexpr TColor cAgnCrmCrimson = TColor(0x3C14DC);
constexpr TColor cAgnCrmContact = TColor(0x402000); // RGB(0, 32, 64)

// The typed readers below all start from this text form, so they share one rule for a missing
// value.
std::string AgnCrmMember(const TManagedParams& vRow, const char* vName) {
    return agnElements::ParamText(vRow, vName);
}

// An empty text and the word "null" both give 0, so a caller can't tell an id that was not set
// from a stored 0. The code below treats 0 as "no id".
Int64 AgnCrmMemberInt(const TManagedParams& vRow, const char* vName) {
    std::string text = AgnCrmMember(vRow, vName);
    return text.empty() || text == "null" ? 0 : PDataString(&text).AsInt64();
}

bool AgnCrmMemberBool(const TManagedParams& vRow, const char* vName) {
    std::string text = AgnCrmMember(vRow, vName);
    return !text.empty() && text != "null" && PDataString(&text).AsBoolean();
}

// A missing date comes back as 0, a real TDateTime value, so callers go on to format and compare
// it like any other date.
TDateTime AgnCrmMemberDate(const TManagedParams& vRow, const char* vName) {
    std::string text = AgnCrmMember(vRow, vName);
    return text.empty() || text == "null" ? TDateTime(0) : PDataString(&text).AsDateTime();
}

// The objects of a listed array, each as a bag of its members (a null member empty).
template <typename F> void AgnCrmEachRow(const TDON_Array& vArray, F&& vRow) {
    // The callback runs once per object in array order, within this call, so callers may capture
    // locals such as a row counter by reference.
    for (Int64 i = 0; i < vArray.Count(); ++i) {
        // Elements that aren't objects are passed over without calling back. Since callers advance
        // their row counter inside the callback, a skipped element leaves no blank row.
        const auto* item = dynamic_cast<const TDON_Object*>(vArray.Item(i));
        if (item == nullptr) continue;
        TManagedParams row(*item);
        // The loop walks the source object and changes only the bag, so the array stays as it was.
        for (const TDON_Pair* pair : *item)
            if (pair->Value() != nullptr && pair->Value()->GetIsNull()) row.Force(std::string(pair->Name())).SetAsString("");
        vRow(row);
    }
}

// The inset is taken from both sides, so the width falls by twice vX: (0, 0, 100, 40) shrunk by 2
// and 1 gives (2, 1, 98, 39). Nothing stops the edges from crossing in a very small rectangle.
TRect AgnCrmShrink(const TRect& vRect, Integer vX, Integer vY) {
    return TRect{vRect.Left + vX, vRect.Top + vY, vRect.Right - vX, vRect.Bottom - vY};
}

} // namespace

// ---------------------------------------------------------------- the card painter

void TCrmCellPainter::Add(const std::string& vText, const TRect& vRect, TColor vColor, TTextFlags vFlags,
                          TFontStyles vStyles, TFontSize vFontSize) {
    // Nothing is drawn here. Cells are kept in the order they were added, and Paint follows that
    // order, so where texts overlap the later one lies on top.
    TCrmCell cell = TCrmCell::Create(vText);
    cell.Rect = vRect;
    cell.Color = vColor;
    cell.Flags = vFlags;
    cell.Styles = vStyles;
    cell.FontSize = vFontSize;
    Cells.push_back(std::move(cell));
}

void TCrmCellPainter::Paint(TCanvas& Canvas) const {
    // The font found on entry is the base for every cell. It is put back after each one, so that
    // the bold, struck-out title doesn't carry its style or height into the next text.
    const TprmSaveFont saved = TprmSaveFont::Create(Canvas.Font());
    for (const TCrmCell& cell : Cells) {
        Canvas.Font().SetColor(cell.Color);
        // A cell of size fsM keeps the height of the canvas font as it stands, so the caller must
        // set the right base font before painting. Other sizes get their height from the scale
        // stored in the painter.
        if (cell.FontSize != fsM) Canvas.Font().SetHeight(TprmCanvasHelper(Canvas).FontHeight(cell.FontSize, Scale));
        if (!cell.Styles.Empty()) Canvas.Font().SetStyle(cell.Styles);
        prmTextUtils::DrawString(Canvas, cell.Text, cell.Rect, cell.Flags);
        saved.Restore(Canvas.Font());
    }
}

namespace agnGrids {

// Gives the two date lines of a card. A span over several days yields two full date-times. On one
// day the first line is the date and the second the times: 09:00 to 10:30 gives "09:00", a
// carriage return and "10:30".
std::pair<std::string, std::string> CrmCardDates(TDateTime vFrom, TDateTime vTo) {
    std::pair<std::string, std::string> lines{rtl::FormatDateTime(sAgnCrmDateTime, vFrom),
                                              rtl::FormatDateTime(sAgnCrmDateTime, vTo)};
    if (rtl::DateOf(vFrom) == rtl::DateOf(vTo)) {
        lines.first = rtl::FormatDateTime("yyyy-mm-dd", vFrom);
        lines.second = rtl::FormatDateTime("hh:nn", vFrom);
        // Start and end are compared as exact values, not as shown text. Equal moments print a
        // single time, while 09:00:00 to 09:00:30 still prints 09:00 twice.
        if (double(vFrom) != double(vTo)) lines.second += "\r" + rtl::FormatDateTime("hh:nn", vTo);
    }
    return lines;
}

} // namespace agnGrids

// ---------------------------------------------------------------- the CRM board

void TagnCRMsGrid::CreateColumns() {
    TagnGrid::CreateColumns();
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CrmdTitle", "الاسم", 80, "");
    MarkCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "CrmdMark", "العلامه", 60, "");
    StateCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "CrmdState", "الحاله", 60, "");
    ContactCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "CrmdContact", "جهة الاتصال", 60, "");
    UserCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "CrmdUser", "المستخدم", 60, "");
    auto* from = TprmCustomColumn::AutoCreate<TprmDateColumn>(this, "CrmdFromDate", "من تاريخ", 60, "");
    // The date columns get the pattern with hours and minutes, as the start and end carry a time
    // of day.
    from->SetFormat(sAgnCrmDateTime);
    FromDateCol = from;
    auto* to = TprmCustomColumn::AutoCreate<TprmDateColumn>(this, "CrmdToDate", "الى تاريخ", 60, "");
    to->SetFormat(sAgnCrmDateTime);
    ToDateCol = to;
    PeriodCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CrmdPeriod", "المده", 60, "");
    LocationCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CrmdLocation", "الموقع", 80, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CrmdNote", "ملاحظات", 200, "");
    // The marks are read here, when the columns are built, and ReadData hands this list to the
    // agent on each reload. Clearing first keeps a second call from doubling them; without a
    // session transaction the list stays empty.
    FMarks.clear();
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction()) {
        TSQLGather gather(std::string("viewCrmMarks"));
        // All columns are selected because each mark is kept as a whole bag of members, not as a
        // few chosen fields.
        gather.RegisterField(TSQLName(TSQLText::Trusted("*")));
        gather.RegisterOrder(TSQLName(std::string("CrmkID")));
        if (std::unique_ptr<TJSONArray> rows = prmDB::LookupData(*transaction, gather))
            AgnCrmEachRow(*rows, [&](const TManagedParams& vRow) { FMarks.push_back(vRow); });
    }
}

void TagnCRMsGrid::ReadData(const TManagedParams& vParams) {
    // The rows are about to be cleared, so the tag of the current row (its CrmdID) is remembered
    // in order to find the same entry again after the reload, even if it has moved.
    const Int64 current = CurTag();
    {
        // The inner block exists for this scope: the update ends at its closing brace, before
        // SetCurTag looks for the remembered row.
        const prmGrids::TUpdateScope update(*this);
        Clear();
        SetActiveRow(-1);
        TagnAgent* agent = agnAgent();
        // Without an agent the grid is left empty, and the return also skips restoring the current
        // row.
        if (agent == nullptr) return;
        const std::unique_ptr<TDON_Array> items = agent->EnumUserCRMs(vParams, FMarks);
        Integer row = 0;
        AgnCrmEachRow(*items, [&](const TManagedParams& vItem) {
            TprmRow* gridRow = Columns()->GetForceRows(row);
            // The tag is the key by which SetCurTag finds the row again, so it must hold the same
            // id that CurTag gave before the reload.
            gridRow->SetTag(AgnCrmMemberInt(vItem, "CrmdID"));
            gridRow->SetNumber(static_cast<Integer>(AgnCrmMemberInt(vItem, "CrmdMark")));
            const std::string color = AgnCrmMember(vItem, "CrmkColor");
            // The text is tested and not the number, because 0 is a valid colour (black). Only a
            // mark without a colour falls back to clNone.
            gridRow->SetFontColor(color.empty() ? clNone : TColor(AgnCrmMemberInt(vItem, "CrmkColor")));
            NameCol->GetForceCells(row)->SetAsString(AgnCrmMember(vItem, "CrmdTitle"));
            TprmGridCell* mark = MarkCol->GetForceCells(row);
            // Lookup cells carry two values: the id in the 64-bit data and the name as text. The
            // same pairing is used for the contact and the user.
            mark->SetAsData64(AgnCrmMemberInt(vItem, "CrmdMark"));
            mark->SetAsString(AgnCrmMember(vItem, "CrmkName"));
            StateCol->GetForceCells(row)->SetAsString(AgnCrmMember(vItem, "CrmdStateName"));
            TprmGridCell* contact = ContactCol->GetForceCells(row);
            contact->SetAsData64(AgnCrmMemberInt(vItem, "CrmdContact"));
            contact->SetAsString(AgnCrmMember(vItem, "CrmdCntName"));
            NoteCol->GetForceCells(row)->SetAsString(AgnCrmMember(vItem, "CrmdNote"));
            TprmGridCell* user = UserCol->GetForceCells(row);
            // The user column holds the entry's CrmdToUser. CrmdFromUser has no column and goes
            // into the row's parameters below.
            user->SetAsData64(AgnCrmMemberInt(vItem, "CrmdToUser"));
            user->SetAsString(AgnCrmMember(vItem, "CrmdToUserName"));
            const TDateTime fromDate = AgnCrmMemberDate(vItem, "CrmdFromDate");
            const TDateTime toDate = AgnCrmMemberDate(vItem, "CrmdToDate");
            FromDateCol->GetForceCells(row)->SetAsDateTime(fromDate);
            ToDateCol->GetForceCells(row)->SetAsDateTime(toDate);
            // The period is worked out from the two dates and not read from the item, so it always
            // agrees with the date cells of the row.
            PeriodCol->GetForceCells(row)->SetAsString(UniDates::udtPeriodToString(fromDate, toDate, false));
            LocationCol->GetForceCells(row)->SetAsString(AgnCrmMember(vItem, "CrmdLocation"));
            // Values without a column of their own travel as row parameters. CardCells reads the
            // two final flags to strike out the title, and DrawRow reads CrmkIcon, so the names
            // must match there.
            gridRow->GetParams("CrmkIsFinal").SetAsBoolean(AgnCrmMemberBool(vItem, "CrmkIsFinal"));
            gridRow->GetParams("CrmdStateIsFinal").SetAsBoolean(AgnCrmMemberBool(vItem, "CrmdStateIsFinal"));
            gridRow->GetParams("CrmkStates").SetAsInteger(static_cast<Integer>(AgnCrmMemberInt(vItem, "CrmkStates")));
            gridRow->GetParams("CrmdFromUser").SetAsInteger(static_cast<Integer>(AgnCrmMemberInt(vItem, "CrmdFromUser")));
            gridRow->GetParams("CrmkIcon").SetAsString(AgnCrmMember(vItem, "CrmkIcon"));
            ++row;
        });
    }
    if (current != 0) SetCurTag(current);
}

// Lays out one card as a list of texts and leaves the drawing to Paint. The canvas is used here
// only to measure text heights.
TCrmCellPainter TagnCRMsGrid::CardCells(TCanvas& Canvas, Integer Row, const TRect& Rect) {
    // 96 pixels per inch counts as scale 1, so a grid at 144 works with 1.5.
    const float scale = static_cast<float>(CurrentPPI()) / 96.0f;
    TCrmCellPainter painter = TCrmCellPainter::Create(scale);
    TprmRow* gridRow = Columns()->GetRows(Row);
    if (gridRow == nullptr) return painter;
    // Both helpers accept a column that was never created and a row without a cell, giving an
    // empty text or date 0, so a partly filled row can still be laid out.
    const auto text = [&](TprmCustomColumn* vCol) {
        TprmGridCell* cell = vCol != nullptr ? vCol->GetCells(Row) : nullptr;
        return cell != nullptr ? cell->DisplayText() : std::string();
    };
    const auto date = [&](TprmCustomColumn* vCol) {
        TprmGridCell* cell = vCol != nullptr ? vCol->GetCells(Row) : nullptr;
        return cell != nullptr ? cell->GetAsDateTime() : TDateTime(0);
    };
    // These are the same two insets DrawRow applies, 6 pixels at each side and 3 at top and bottom
    // in all. The caller must therefore pass the full row rectangle; passing the frame would inset
    // the text twice.
    TRect inner = AgnCrmShrink(AgnCrmShrink(Rect, 2, 1), 4, 2);
    // Either flag is enough: a mark that is final or a state that is final strikes out the title.
    const bool final = gridRow->GetParams("CrmkIsFinal").AsBoolean() || gridRow->GetParams("CrmdStateIsFinal").AsBoolean();
    TFontStyles title{TFontStyle::fsBold};
    if (final) title.Include(TFontStyle::fsStrikeOut);
    // Title, contact, note and period all get the whole inner rectangle. Only their alignment
    // flags keep them apart: centre, top right, bottom centre and top left.
    painter.Add(text(NameCol), inner, gridRow->FontColor(), TTextFlags{txtRtlReading, txtCenter, txtMiddle, txtSingleLine},
                title, fsXL);
    painter.Add(text(ContactCol), inner, cAgnCrmContact, TTextFlags{txtRtlReading, txtRight, txtTop, txtSingleLine}, {},
                fsXL);
    painter.Add(text(NoteCol), inner, clBlack, TTextFlags{txtRtlReading, txtCenter, txtBottom, txtSingleLine}, {}, fsXS);
    const std::string period = text(PeriodCol);
    // Only the exact text "00:00" is left off the card, so this test depends on the format that
    // ReadData gets from udtPeriodToString.
    if (period != "00:00")
        painter.Add(period, inner, clBlack, TTextFlags{txtRtlReading, txtLeft, txtTop, txtSingleLine}, {}, fsM);
    TprmCanvasHelper helper(Canvas);
    TRect band = inner;
    // Three bands of one fsM line each are stacked below the top line. With an inner top of 3, an
    // fsL height of 20 and an fsM height of 16 they run 23 to 39, 39 to 55 and 55 to 71.
    band.Top = inner.Top + helper.TextHeightEx(fsL, scale);
    band.Bottom = band.Top + helper.TextHeightEx(fsM, scale);
    const Integer height = band.Bottom - band.Top;
    const auto [lineOne, lineTwo] = agnGrids::CrmCardDates(date(FromDateCol), date(ToDateCol));
    // Each of the first two bands is shared: a date line at the right, and the user or the mark at
    // the left.
    painter.Add(lineOne, band, cAgnCrmGreen, TTextFlags{txtRight, txtSingleLine}, {}, fsM);
    painter.Add(text(UserCol), band, clBlack, TTextFlags{txtRtlReading, txtLeft, txtSingleLine}, {}, fsM);
    band.Top += height;
    band.Bottom += height;
    // This line is the one text added without txtSingleLine, because CrmCardDates may join two
    // times with a carriage return that has to break the line.
    painter.Add(lineTwo, band, cAgnCrmCrimson, TTextFlags{txtRight}, {}, fsM);
    painter.Add(text(MarkCol), band, clBlack, TTextFlags{txtRtlReading, txtLeft, txtSingleLine}, {}, fsM);
    band.Top += height;
    band.Bottom += height;
    painter.Add(text(StateCol), band, clBlack, TTextFlags{txtRtlReading, txtLeft, txtSingleLine}, {}, fsM);
    return painter;
}

void TagnCRMsGrid::DrawRow(TCanvas& Canvas, Integer Row, const TRect& RowRect, const TRect& PaintRect, TGridArea Area) {
    // Only normal rows at run time are drawn as cards. Fixed areas and the form designer keep the
    // inherited drawing.
    if (Area != garNormal || ComponentState().Contains(csDesigning)) {
        TagnGrid::DrawRow(Canvas, Row, RowRect, PaintRect, Area);
        return;
    }
    // This must come before the card is painted: Paint leaves the height alone for fsM texts, so
    // they take the size of the font assigned here.
    Canvas.Font().Assign(Font());
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(clWhite);
    Canvas.FillRect(RowRect);
    const TRect frame = AgnCrmShrink(RowRect, 2, 1);
    if (Row == CurRow()) {
        // The current row gets a red edge one pixel thicker. The old pen width is put back because
        // the canvas goes on to draw other rows.
        const Integer width = Canvas.Pen().Width();
        Canvas.Pen().SetWidth(width + 1);
        prmGraphics::DrawFlatEdge(Canvas, frame, cAgnCrmRed, false);
        Canvas.Pen().SetWidth(width);
    } else {
        prmGraphics::DrawFlatEdge(Canvas, frame, clBlack, false);
    }
    // Matches the text area that CardCells works out for itself, so the icon lines up with the
    // card's top right corner.
    const TRect inner = AgnCrmShrink(frame, 4, 2);
    TprmRow* gridRow = Columns()->GetRows(Row);
    const std::string icon = gridRow != nullptr ? gridRow->GetParams("CrmkIcon").AsString() : std::string();
    // The icon is optional at every step: no row, no icon name, no application resources or no
    // 24-pixel list simply leaves it out. It is drawn before the texts, so they come out on top of
    // it.
    if (!icon.empty())
        if (TprmAppResources* resources = prmEngines::AppRes(); resources != nullptr && resources->Icons24() != nullptr)
            resources->Icons24()->Draw(Canvas, inner.Right - 24, inner.Top, icon, true);
    // The full row rectangle is passed, not the frame, since CardCells applies the insets itself.
    CardCells(Canvas, Row, RowRect).Paint(Canvas);
}

// ---------------------------------------------------------------- CRM user sets

void TagnCrmUsersGrid::CreateColumns() {
    TagnGrid::CreateColumns();
    // SetCrmuItems looks up group names in this list, so it must be filled before items are
    // assigned. If it is empty, no item can be resolved and the grid stays blank.
    FGroups.clear();
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction()) {
        TSQLGather gather(std::string("ElmGroups"));
        gather.RegisterField(std::vector<TSQLName>{"EmgID", "EmgName"});
        if (std::unique_ptr<TJSONArray> rows = prmDB::LookupData(*transaction, gather))
            AgnCrmEachRow(*rows, [&](const TManagedParams& vRow) { FGroups.push_back(vRow); });
    }
    auto* user = TprmCustomColumn::AutoCreate<TvqeUserCol>(this, "User", "المستخدم", 120, "");
    UserCol = user;
    auto* groups = TprmCustomColumn::AutoCreate<TvqeElmGroupsCol>(this, "Group", "المجموعه", 80, "");
    groups->EmgTable = "Users";
    GroupsCol = groups;
}

// Writes the grid as a JSON array of user and group ids. Rows (5, 2), (7, 0) and (9, 3) give
// [{"CrmuUser":5,"CrmuGroup":2},{"CrmuUser":9,"CrmuGroup":3}]. The text is joined by hand without
// escaping, which works because only integers are inserted.
std::string TagnCrmUsersGrid::GetCrmuItems() {
    std::string items;
    for (Integer row = 0; row < RowCount(); ++row) {
        TprmGridCell* user = UserCol->GetCells(row);
        TprmGridCell* group = GroupsCol->GetCells(row);
        const Int64 userID = user != nullptr ? user->GetAsData64() : 0;
        const Int64 groupID = group != nullptr ? group->GetAsData64() : 0;
        // A pair counts only when both halves are chosen, so blank and half-filled rows are left
        // out.
        if (userID == 0 || groupID == 0) continue;
        items += (items.empty() ? "" : ",") + std::string("{\"CrmuUser\":") + std::to_string(userID) +
                 ",\"CrmuGroup\":" + std::to_string(groupID) + "}";
    }
    // With no complete pair the result is an empty string, not "[]".
    return items.empty() ? std::string() : "[" + items + "]";
}

// Replaces the rows with the pairs of a JSON array in the form GetCrmuItems writes. Only ids are
// stored there, so names are looked up anew from the session's users and from FGroups.
void TagnCrmUsersGrid::SetCrmuItems(const std::string& Value) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    SetActiveRow(-1);
    TvqeSession* session = vqeSession();
    Integer row = 0;
    (void)pmpClasses::JsonHandleArray(Value, [&](TJSONArray* Items) {
        AgnCrmEachRow(*Items, [&](const TManagedParams& vItem) {
            const Int64 userID = AgnCrmMemberInt(vItem, "CrmuUser");
            const Int64 groupID = AgnCrmMemberInt(vItem, "CrmuGroup");
            // The 64-bit id is checked against the Integer range before the cast. Without that, a
            // larger id could be cut down to that of some other user.
            const std::string userName = session != nullptr && userID > 0 && userID <= 0x7FFFFFFF
                                             ? session->Users().UserName(static_cast<Integer>(userID))
                                             : std::string();
            std::string groupName;
            // The search runs through the whole list without stopping, so if an id occurred twice
            // the last name would win.
            for (const TManagedParams& group : FGroups)
                if (AgnCrmMemberInt(group, "EmgID") == groupID) groupName = AgnCrmMember(group, "EmgName");
            // This leaves only the callback for this one item. An unknown user or group is
            // dropped, the counter doesn't move and the next pair takes its row; GetCrmuItems will
            // then not return the dropped pair.
            if (userName.empty() || groupName.empty()) return;
            TprmGridCell* user = UserCol->GetForceCells(row);
            user->SetAsData64(userID);
            user->SetAsString(userName);
            TprmGridCell* group = GroupsCol->GetForceCells(row);
            group->SetAsData64(groupID);
            group->SetAsString(groupName);
            ++row;
        });
    });
}

// ---------------------------------------------------------------- works

void TagnWorksGrid::CreateColumns() {
    TagnGrid::CreateColumns();
    // The kinds are kept in an array that ReadData indexes by the kind's id, with the colour from
    // WkkColor in Tag. Ids without a kind are told apart by HasHit.
    FWokKinds.clear();
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction(); transaction != nullptr)
        vqClasses::FillKeyArray(transaction, "WokKinds", "WkkID", "WkkName", FWokKinds, {}, "WkkColor");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "WkdName", "الاسم", 80, "");
    KindCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "WkdKind", "النوع", 60, "");
    ContactCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "WkdContact", "جهة الاتصال", 60, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "WkdNote", "ملاحظات", 200, "");
    UserCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "WkdUser", "المستخدم", 60, "");
    PeriodCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "WkdPeriod", "المده", 60, "");
    LocationCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "WkdLocation", "الموقع", 80, "");
}

void TagnWorksGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TagnGrid::DoIndicatorClick(Row, RowObject, Point);
}

void TagnWorksGrid::SetDate(TDateTime Value) {
    // Setting the same value again does nothing, which saves a reload. The time of day takes part
    // in the comparison, so another hour of the same day counts as a change.
    if (double(Value) == double(FDate)) return;
    // The date must be stored first, because both the caption and ReadData take it from FDate.
    FDate = Value;
    SetCaption(prmLangs::_("agenda->msgWorks") + " [" + UniDates::udtDateToString(FDate, {}) + "]");
    ReadData();
}

void TagnWorksGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    SetActiveRow(-1);
    TagnAgent* agent = agnAgent();
    if (agent == nullptr) return;
    TManagedParams params;
    // The date goes to the agent as text, with the T as a quoted literal between date and time.
    // Any time part of FDate is sent along.
    params.AppendPair("WkdDate", rtl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", FDate));
    const std::unique_ptr<TDON_Array> works = agent->EnumUserWorks(params);
    Integer row = 0;
    AgnCrmEachRow(*works, [&](const TManagedParams& vWork) {
        TprmRow* gridRow = Columns()->GetForceRows(row);
        // DblClick reads this tag to know which work to open.
        gridRow->SetTag(AgnCrmMemberInt(vWork, "WkdID"));
        const Int64 kind = AgnCrmMemberInt(vWork, "WkdKind");
        gridRow->SetNumber(static_cast<Integer>(kind));
        // The user who logged the work (the list names him SesUser).
        gridRow->GetParams("SesUser").SetAsInteger(static_cast<Integer>(AgnCrmMemberInt(vWork, "SesUser")));
        // The id is used as an array index, so it is checked against the bounds first and then for
        // a real entry. With five elements only 1 to 4 can pass; 0 means no kind.
        const bool known = kind > 0 && kind < static_cast<Int64>(FWokKinds.size()) &&
                           FWokKinds[static_cast<size_t>(kind)].HasHit();
        gridRow->SetFontColor(known ? TColor(FWokKinds[static_cast<size_t>(kind)].Tag) : clNone);
        NameCol->GetForceCells(row)->SetAsString(AgnCrmMember(vWork, "WkdName"));
        TprmGridCell* kindCell = KindCol->GetForceCells(row);
        // The id is kept even when the kind is unknown; only the name stays empty and the colour
        // falls back to clNone.
        kindCell->SetAsData64(kind);
        kindCell->SetAsString(known ? FWokKinds[static_cast<size_t>(kind)].Name : std::string());
        TprmGridCell* contact = ContactCol->GetForceCells(row);
        contact->SetAsData64(AgnCrmMemberInt(vWork, "WkdContact"));
        contact->SetAsString(AgnCrmMember(vWork, "CntName"));
        NoteCol->GetForceCells(row)->SetAsString(AgnCrmMember(vWork, "WkdNote"));
        TprmGridCell* user = UserCol->GetForceCells(row);
        user->SetAsData64(AgnCrmMemberInt(vWork, "SesUser"));
        user->SetAsString(AgnCrmMember(vWork, "SesUserName"));
        PeriodCol->GetForceCells(row)->SetAsString(UniDates::udtPeriodToString(
            AgnCrmMemberDate(vWork, "WkdFromTime"), AgnCrmMemberDate(vWork, "WkdToTime"), false));
        LocationCol->GetForceCells(row)->SetAsString(AgnCrmMember(vWork, "WkdLocation"));
        ++row;
    });
}

void TagnWorksGrid::DblClick() {
    TagnGrid::DblClick();
    // The current row is made active before ActiveRow is read, so that the work opened is the one
    // under the cursor.
    ActivateCurrentRow();
    const Int64 work = Columns()->GetRowsTag(ActiveRow());
    // A tag of 0 means there is no stored work to edit, as on an empty grid or a row without an
    // id.
    if (work == 0) return;
    TprmForm* form = ParentForm();
    // The list is read again only when the editor reports a change by returning true. A grid
    // without a parent form passes no seed item.
    if (agnEditWork::DoEditWork(form != nullptr ? form->GetSeedItem() : nullptr, work)) ReadData();
}

// ---------------------------------------------------------------- user links

void TagnEmailAccountCol::ReadData(TkvcSQLCommand& vCmd) {
    TprmGridCell* cell = ActiveCell();
    if (cell == nullptr) return;
    // Fills only the active cell. The key comes from the field this column is bound to, while the
    // address and name have fixed field names, so the command must select them for the text to
    // appear.
    const auto* key = vCmd.Fields() != nullptr ? vCmd.Fields()->Field(FInfo.FieldData) : nullptr;
    cell->SetAsData64(key != nullptr && !key->GetIsNull() ? kvFields::ReadAsInt64(key) : 0);
    const auto* email = vCmd.Fields() != nullptr ? vCmd.Fields()->Field("ElaEmail") : nullptr;
    const auto* name = vCmd.Fields() != nullptr ? vCmd.Fields()->Field("ElaName") : nullptr;
    // Address and name are merged in the same way as in TagnUserEmailAccountsTable::LinkText, so a
    // cell shows the same text whichever of the two filled it.
    cell->SetAsString(prmStrings::MergeCode(email != nullptr ? kvFields::ReadAsString(email) : std::string(),
                                            name != nullptr ? kvFields::ReadAsString(name) : std::string()));
}

std::unique_ptr<TprmCustomEdit> TagnEmailAccountCol::CreateDataEdit() {
    return std::make_unique<TagnEmailAccountsEdit>();
}

// The table starts locked, as there is no user yet to own the links; SetUser unlocks it.
void TagnUserLinksTable::Created() {
    TagnDBGrid::Created();
    SetReadOnly(true);
}

// Switches the table to another user, in a fixed order: store the old user's rows, change FUser,
// then load. Setting 0 stores the rows, empties the grid and locks it. Setting the current user
// again returns at once and stores nothing.
void TagnUserLinksTable::SetUser(Integer Value) {
    if (Value == FUser) return;
    if (FUser != 0) WriteGrid(FUser, nullptr);
    // DoReadGrid filters by FUser and not by the id it is given, so the new value must be in place
    // before ReadGrid is called.
    FUser = Value;
    if (FUser != 0)
        ReadGrid(FUser, nullptr);
    else
        ClearData();
    SetReadOnly(FUser == 0);
}

bool TagnUserLinksTable::IsReadOnly() const {
    // Without a user the table stays read-only whatever the inherited flag says, since a link row
    // needs an owner.
    return TagnDBGrid::IsReadOnly() || FUser == 0;
}

void TagnUserLinksTable::DoInitDBInfo() {
    TagnDBGrid::DoInitDBInfo();
    // The descendants differ only in what LinkInfo, CreateLinkColumn and, where needed, LinkText
    // return; reading and writing are shared here.
    const TLinkInfo info = LinkInfo();
    SetTableName(info.Table);
    SetIDFld(info.Master);
    // DoReadGrid and DoWriteGrid do nothing while this column is null, so a descendant must return
    // the column that holds the link ids.
    FLinkCol = CreateLinkColumn();
}

std::string TagnUserLinksTable::LinkText(TkvcSQLCommand& vCmd) const {
    // The default suits links to Users, whose LinkInfo lists ElmName among its text fields. A
    // descendant that joins another table has to override this.
    const auto* field = vCmd.Fields() != nullptr ? vCmd.Fields()->Field("ElmName") : nullptr;
    return field != nullptr ? kvFields::ReadAsString(field) : std::string();
}

void TagnUserLinksTable::DoReadGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || FLinkCol == nullptr) return;
    const TLinkInfo info = LinkInfo();
    TSQLGather gather{TSQLName(std::string(info.Table))};
    gather.RegisterField(TSQLName(std::string(info.Link)));
    gather.RegisterField(TSQLName(std::string(info.Number)));
    for (const char* field : info.TextFields)
        gather.RegisterField(TSQLName(std::string(field)));
    // The inner join brings in the display text, and it also hides links whose target row no
    // longer exists. For TagnTskUserLinksTable it ties Users.ElmID to TkuLink, so the names are
    // those of the linked users and not of the owner.
    gather.RegisterJoin(TSQLName(std::string(info.JoinTable)), TSQLName(std::string(info.JoinKey)),
                        TSQLName(std::string(info.Link)), jtInner);
    gather.FilterNumber(TSQLName(std::string(info.Master)), static_cast<Int64>(FUser), "=");
    // The number column holds the position that DoWriteGrid gave each link, so rows return in the
    // order the user left them.
    gather.RegisterOrder(TSQLName(std::string(info.Number)));
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    Integer row = 0;
    // The row counter advances together with Next, so each record gets its own row and an empty
    // result creates none.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
        TprmGridCell* cell = FLinkCol->GetForceCells(row);
        const auto* link = command->Fields()->Field(info.Link);
        cell->SetAsData64(link != nullptr && !link->GetIsNull() ? kvFields::ReadAsInt64(link) : 0);
        cell->SetAsString(LinkText(*command));
    }
}

// Inserts one record per filled row. Here the owner is the vID passed in and not FUser, which lets
// SetUser name the user whose rows are being stored.
void TagnUserLinksTable::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || FLinkCol == nullptr) return;
    const TLinkInfo info = LinkInfo();
    const TSQLText sql = prmSQL::ForInsert(TSQLName(std::string(info.Table)),
                                           {TSQLName(std::string(info.Master)), TSQLName(std::string(info.Link)),
                                            TSQLName(std::string(info.Number))});
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
    // The statement is prepared once and run again for each row with new values. Its parameters
    // are addressed by the column names from LinkInfo.
    command->Prepare();
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        TprmGridCell* cell = FLinkCol->GetCells(row);
        const Int64 link = cell != nullptr ? cell->GetAsData64() : 0;
        if (link == 0) continue;
        kvFields::WriteAsInt64(command->Param(info.Master), vID);
        kvFields::WriteAsInt64(command->Param(info.Link), link);
        // The number grows only for rows actually written, so blanks leave no gap: links 12, 0 and
        // 30 are stored as 12 with number 0 and 30 with number 1.
        kvFields::WriteAsInt64(command->Param(info.Number), number++);
        (void)command->Execute(false);
    }
}

TagnUserLinksTable::TLinkInfo TagnUserEmailAccountsTable::LinkInfo() const {
    // The values go by position: link table, owner, link, number, joined table, its key, then the
    // text fields. ElaName and ElaEmail must both be listed, because LinkText reads them from the
    // same query.
    return {"UserEmails", "UemlUser", "UemlAccount", "UemlNumber", "EmailAccounts", "ElaID", {"ElaName", "ElaEmail"}};
}

TprmCustomColumn* TagnUserEmailAccountsTable::CreateLinkColumn() {
    // The cast holds because the column is created from the class of that very type. The same
    // object is returned for the base to use as its link column and kept in EmailCol.
    auto* column = static_cast<TagnEmailAccountCol*>(
        CreateDBColumn(prmGrids::ColumnClassOf<TagnEmailAccountCol>(), "UserEmails", "UemlAccount", 180));
    column->FieldText = "ElaName";
    EmailCol = column;
    return column;
}

std::string TagnUserEmailAccountsTable::LinkText(TkvcSQLCommand& vCmd) const {
    const auto* email = vCmd.Fields()->Field("ElaEmail");
    const auto* name = vCmd.Fields()->Field("ElaName");
    return prmStrings::MergeCode(email != nullptr ? kvFields::ReadAsString(email) : std::string(),
                                 name != nullptr ? kvFields::ReadAsString(name) : std::string());
}

TagnUserLinksTable::TLinkInfo TagnTskUserLinksTable::LinkInfo() const {
    // Owner and link are both user ids: TkuUser is the user set by SetUser, and TkuLink is the one
    // listed in the grid.
    return {"TskUsers", "TkuUser", "TkuLink", "TkuNumber", "Users", "ElmID", {"ElmName"}};
}

TprmCustomColumn* TagnTskUserLinksTable::CreateLinkColumn() {
    // UserCol and the base's link column are the same object, so editing a user in it changes the
    // id that DoWriteGrid stores.
    UserCol = CreateDBColumn(prmGrids::ColumnClassOf<TvqeUserCol>(), "TskUsers", "TkuLink", 180);
    return UserCol;
}

TagnUserLinksTable::TLinkInfo TagnApptUserLinksTable::LinkInfo() const {
    // The same arrangement as for TskUsers, on the ApptUsers table with its own field names.
    return {"ApptUsers", "AptuUser", "AptuLink", "AptuNumber", "Users", "ElmID", {"ElmName"}};
}

TprmCustomColumn* TagnApptUserLinksTable::CreateLinkColumn() {
    UserCol = CreateDBColumn(prmGrids::ColumnClassOf<TvqeUserCol>(), "ApptUsers", "AptuLink", 180);
    return UserCol;
}

// ---------------------------------------------------------------- descriptors

void TagnCtsDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    // The inherited entries come first, and "Contacts" is added to them rather than replacing
    // them.
    TvqeElmDscDataGrid::DoEnumDscGuids(Guids);
    Guids.push_back("Contacts");
}

void TagnCtsDescriptorsGrid::DoInitDBInfo() {
    TvqeElmDscDataGrid::DoInitDBInfo();
    // Runs after the inherited setup, and passes the current title of each column through the
    // language lookup. A column that doesn't exist is skipped.
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(DescriptorCol()),
                                     static_cast<TprmCustomColumn*>(ValueCol())})
        if (column != nullptr) column->SetTitle(prmLangs::_(column->Title()));
}

void TagnCtsSQLDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    // Unlike the data grid above, this one adds "Archives" as well as "Contacts" to the inherited
    // entries.
    TvqrSQLDescriptorsGrid::DoEnumDscGuids(Guids);
    Guids.push_back("Archives");
    Guids.push_back("Contacts");
}
