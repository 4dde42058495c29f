// The discount-notes grid (stcGridsItems.h): a note's share over several
// sale bills of a customer, kept as one JSON object in the note's record.

#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/agent/stcClassesNotes.h"

#include "modules/accounting/controls/vqaGrids.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDBArrayText.h"
#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/params/pmpClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <charconv>

namespace {

// For qualified columns and whole expressions, such as a cast or a function call, that have to
// enter the select as they stand. The plain aliases are built with TSQLName directly.
TSQLName dngCode(const std::string& vText) {
    return TSQLName(TSQLText::Trusted(vText));
}

// The ids of an array text as the database writes it ({5,9}, "5,9").
std::vector<Int64> dngIds(std::string_view vText) {
    // Reads each run of digits as a number and treats everything else as a separator. For "{5,9}"
    // the brace is skipped, 5 is read, the comma is skipped, 9 is read, and the closing brace ends
    // the scan. An empty text gives an empty list.
    std::vector<Int64> ids;
    size_t i = 0;
    while (i < vText.size()) {
        while (i < vText.size() && (vText[i] < '0' || vText[i] > '9') && vText[i] != '-')
            ++i;
        size_t j = i;
        // A minus sign counts only as the first character of a number, so "5-9" reads as 5 and -9.
        while (j < vText.size() && ((vText[j] >= '0' && vText[j] <= '9') || (j == i && vText[j] == '-')))
            ++j;
        if (j > i) {
            Int64 value = 0;
            const auto [end, error] = std::from_chars(vText.data() + i, vText.data() + j, value);
            // A lone minus sign or a number too large for Int64 is dropped without an error, and
            // the scan goes on behind it.
            if (error == std::errc() && end == vText.data() + j) ids.push_back(value);
        }
        // Either way the index moves forward, which is what ends the loop when only separators are
        // left at the end.
        i = j > i ? j : i + 1;
    }
    return ids;
}

std::string dngArray(const std::vector<Int64>& vIDs) {
    // The counterpart of dngIds. Its text goes either into a quoted literal that the SQL casts to
    // int[] or bigint[], or into the ?IDs parameter.
    TprmDBArrayText array;
    for (const Int64 id : vIDs)
        array.Int(id);
    return array.Done();
}

// The lines of the bills of ?IDs (a bigint array) with their taxes.
const char* const sBilItemsSQL =
    "select \"BtmMaster\" as \"ID\", \"BtmMuniment\" as \"Muniment\", \"BtmNumber\" as \"Number\", "
    "abs(\"BtmQnt\") as \"Qnt\", abs(\"BtmTotal\") as \"Total\", \"BtmElement\" as \"Element\", \"BtmUnity\" "
    "as \"Unity\", \"ElmdName\" as \"ElmName\", \"SelmName\" as \"UntName\", btx.\"Taxes\"::text as \"Taxes\" "
    "from \"BilItems\" left join \"viewElmdData\" on \"ElmdID\" = \"BtmElement\" left join \"Units\" on "
    "\"SelmID\" = \"BtmUnity\" left join lateral (with \"BtxCTE\" (\"ID\", \"Rate\", \"Tax\") as (select "
    "\"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\" from \"BtmTaxes\" where \"BtxMaster\" = \"BtmMaster\" and "
    "\"BtxNumber\" = \"BtmNumber\") select json_agg(\"BtxCTE\".*) \"Taxes\" from \"BtxCTE\") btx on true "
    "where \"BtmMaster\" = any(cast(?IDs as bigint[])) order by \"BtmMaster\", \"BtmNumber\"";

// Enough for a whole date once the grid's 960 are shared among its columns.
constexpr Integer cDiscountDateWidth = 180;

std::string dngStrip(std::string vText) {
    // Turns a database array text into something to show: {"Tea","Sugar"} becomes Tea,Sugar. The
    // commas stay, and LockedBy depends on them to tell one note id from the next.
    vText.erase(std::remove_if(vText.begin(), vText.end(), [](char c) { return c == '"' || c == '{' || c == '}'; }),
                vText.end());
    return vText;
}

} // namespace

TstcBilDiscountNotesGrid::TstcBilDiscountNotesGrid() {
    // Cells are not typed here: the values come from UpdateValue or from the links stored in the
    // note.
    SetReadOnly(true);
    SetSolid(true);
    SetRowSelect(true);
}

void TstcBilDiscountNotesGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    // The column type cannot be deduced from the arguments, so the calls have to name it through
    // operator(). The names passed are the grid's own, such as "Date"; Load maps the select's
    // fields, such as "BilDate", to the columns by hand.
    const auto make = [&]<typename T>(const char* vName, const char* vTitle, Integer vWidth) {
        TprmCustomColumn* column = CreateDBColumn<T>("Bills", vName, vWidth);
        column->SetCaption(prmLangs::_(vTitle));
        return column;
    };
    // تحديد, المعرف, المستند, التاريخ, الثانوي, الفرع, المندوب, المستودع,
    // المواد, مدين, دائن, الوثيقه, الملاحظات, العمله, التحويل, الاشعارات,
    // رقم الاعتماد, القيمه
    SelectCol = make.operator()<TprmDBSelectColumn>("Select", "\xD8\xAA\xD8\xAD\xD8\xAF\xD9\x8A\xD8\xAF", 80);
    IDCol = make.operator()<TprmDBDataColumn>("ID", "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB9\xD8\xB1\xD9\x81", 80);
    MunimentCol = make.operator()<TprmDBDataColumn>("Muniment", "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xAA\xD9\x86\xD8\xAF",
                                                    80);
    // The columns share the grid's width: the date's part must still hold a
    // whole date ("31/12/2026") beside the seventeen others.
    DateCol = make.operator()<TprmDBDateColumn>("Date", "\xD8\xA7\xD9\x84\xD8\xAA\xD8\xA7\xD8\xB1\xD9\x8A\xD8\xAE",
                                                cDiscountDateWidth);
    SubAccountCol = make.operator()<TprmDBDataColumn>(
        "SubAccount", "\xD8\xA7\xD9\x84\xD8\xAB\xD8\xA7\xD9\x86\xD9\x88\xD9\x8A", 80);
    BranchCol = make.operator()<TprmDBDataColumn>("Branch", "\xD8\xA7\xD9\x84\xD9\x81\xD8\xB1\xD8\xB9", 80);
    DealerCol = make.operator()<TprmDBDataColumn>("Dealer", "\xD8\xA7\xD9\x84\xD9\x85\xD9\x86\xD8\xAF\xD9\x88\xD8\xA8",
                                                  80);
    WarehouseCol = make.operator()<TprmDBDataColumn>(
        "Warehouse", "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xAA\xD9\x88\xD8\xAF\xD8\xB9", 80);
    ElementsCol = make.operator()<TprmDBDataColumn>("Elements", "\xD8\xA7\xD9\x84\xD9\x85\xD9\x88\xD8\xA7\xD8\xAF", 120);
    DebitCol = make.operator()<TprmDBCurrencyColumn>("Debit", "\xD9\x85\xD8\xAF\xD9\x8A\xD9\x86", 80);
    CreditCol = make.operator()<TprmDBCurrencyColumn>("Credit", "\xD8\xAF\xD8\xA7\xD8\xA6\xD9\x86", 80);
    DocCol = make.operator()<TprmDBDataColumn>("Doc", "\xD8\xA7\xD9\x84\xD9\x88\xD8\xAB\xD9\x8A\xD9\x82\xD9\x87", 80);
    NoteCol = make.operator()<TprmDBDataColumn>(
        "Note", "\xD8\xA7\xD9\x84\xD9\x85\xD9\x84\xD8\xA7\xD8\xAD\xD8\xB8\xD8\xA7\xD8\xAA", 180);
    CurCol = make.operator()<TprmDBDataColumn>("Cur", "\xD8\xA7\xD9\x84\xD8\xB9\xD9\x85\xD9\x84\xD9\x87", 80);
    EquCol = make.operator()<TprmEquColumn>("Equ", "\xD8\xA7\xD9\x84\xD8\xAA\xD8\xAD\xD9\x88\xD9\x8A\xD9\x84", 80);
    BaltIDCol = make.operator()<TprmDBDataColumn>(
        "BaltID", "\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB4\xD8\xB9\xD8\xA7\xD8\xB1\xD8\xA7\xD8\xAA", 80);
    EinvNumberCol = make.operator()<TprmDBDataColumn>(
        "EinvNumber", "\xD8\xB1\xD9\x82\xD9\x85 \xD8\xA7\xD9\x84\xD8\xA7\xD8\xB9\xD8\xAA\xD9\x85\xD8\xA7\xD8\xAF", 80);
    ValueCol = make.operator()<TprmDBCurrencyColumn>("Value", "\xD8\xA7\xD9\x84\xD9\x82\xD9\x8A\xD9\x85\xD9\x87", 80);
    // A sum of rates means nothing.
    EquCol->SetFooterInfo(false);
}

// ---------------------------------------------------------------- the bills

TSQLGather& TstcBilDiscountNotesGrid::GatherBillsSQL(TSQLGather& vGather) {
    // Builds the select shared by both narrower overloads: all bills of the sale kinds, with the
    // names to show. Load reads the fields by the aliases given here, so the two must be changed
    // together.
    vGather.Create(TSQLName(std::string("Bills")));
    for (const char* field : {"BilID", "BilJournal", "BilMuniment", "BilDate", "BilAccount", "BilWarehouse",
                              "BilBranch", "BilSubAccount", "BilAccDealer", "BilCurDebit", "BilCurCredit", "BilCur",
                              "BilEqu", "BilDebit", "BilCredit", "BilNote", "BilDoc", "BilRefID", "BilCreateDate"})
        vGather.RegisterField(dngCode(std::string("\"Bills\".\"") + field + "\""), false, TSQLName(std::string(field)));
    const std::pair<const char*, const char*> joined[] = {
        {"x.\"BaltID\"::text", "BaltID"},         {"\"MunName\"", "MunName"},   {"\"CurName\"", "CurName"},
        {"\"EinvNumber\"", "EinvNumber"},         {"dlr.\"ElmName\"", "DlrName"}, {"brn.\"ElmName\"", "BrnName"},
        {"sba.\"ElmName\"", "SbaName"},           {"whr.\"ElmName\"", "WhrName"},
        {"fnElmNames(\"BinfElements\")::text", "BinfElements"}};
    for (const auto& [expression, alias] : joined)
        vGather.RegisterField(dngCode(expression), false, TSQLName(std::string(alias)));
    // Left joins throughout, so a bill without a dealer, branch or electronic invoice still
    // appears. The lateral part gathers the linked notes into one array; joined plainly, a bill
    // linked by two notes would come out as two rows.
    for (const char* join : {
             "left join \"Muniments\" on \"MunID\" = \"BilMuniment\"",
             "left join \"Currencies\" on \"CurID\" = \"BilCur\"",
             "left join \"Accounts\" dlr on dlr.\"ElmID\" = \"BilAccDealer\"",
             "left join \"Branches\" brn on brn.\"ElmID\" = \"BilBranch\"",
             "left join \"SubAccounts\" sba on sba.\"ElmID\" = \"BilSubAccount\"",
             "left join \"Warehouses\" whr on whr.\"ElmID\" = \"BilWarehouse\"",
             "left join \"BilInfo\" on \"BinfMaster\" = \"BilID\"",
             "left join \"EInvoices\" on \"EinvRefID\" = \"BilID\" and \"EinvRefMuniment\" = \"BilMuniment\"",
             "left join lateral (select array_agg(\"BaltID\" order by \"BaltID\") \"BaltID\" from \"viewBaltLinks\" "
             "where \"BaltLinkID\" = \"BilID\" and \"BaltLinkMuniment\" = \"BilMuniment\") x on true"})
        vGather.RegisterJoin(TSQLText::Trusted(join));
    std::vector<Int64> kinds;
    if (TvqeSession* session = vqeSession())
        for (const Integer kind : session->Muniments().EnumOption("MnoIsSale"))
            kinds.push_back(kind);
    // The kind filter must not disappear: with no session, or no sale kind defined, the list
    // becomes -1 instead of leaving the bills of all kinds selected.
    if (kinds.empty()) kinds.push_back(-1);
    vGather.AddWhere(TSQLText::Trusted("\"BilMuniment\" = any('" + dngArray(kinds) + "'::int[])"));
    vGather.RegisterOrder(TSQLName(std::string("BilDate")));
    // The id settles the order of bills that share a date, so it does not vary from one load to
    // the next.
    vGather.RegisterOrder(TSQLName(std::string("BilID")));
    return vGather;
}

TSQLGather& TstcBilDiscountNotesGrid::GatherBillsSQL(TSQLGather& vGather, Integer vAccount) {
    // The common select goes in first and this condition narrows it further, so a customer's list
    // holds sale bills only.
    GatherBillsSQL(vGather);
    vGather.AddWhere(TSQLText::Trusted("\"BilAccount\" = " + std::to_string(vAccount)));
    return vGather;
}

TSQLGather& TstcBilDiscountNotesGrid::GatherBillsSQL(TSQLGather& vGather, const std::vector<Int64>& vIDs) {
    GatherBillsSQL(vGather);
    // An empty list is replaced by -1, so a note without links asks for no real bill and the
    // condition still has an array to compare with.
    vGather.AddWhere(TSQLText::Trusted("\"BilID\" = any('" + dngArray(vIDs.empty() ? std::vector<Int64>{-1} : vIDs) +
                                       "'::bigint[])"));
    return vGather;
}

void TstcBilDiscountNotesGrid::Load(Int64 vID, Integer vAccount) {
    TSQLGather gather;
    Load(vID, GatherBillsSQL(gather, vAccount));
}

bool TstcBilDiscountNotesGrid::LockedBy(const std::string& vBaltIDs, Int64 vID) {
    // Compares whole ids and not pieces of text, so note 5 is not found in "59". With notes "5,9",
    // note 9 finds the bill free and note 7 finds it locked; with no notes at all the bill is free
    // for everybody.
    const std::vector<Int64> ids = dngIds(vBaltIDs);
    return !ids.empty() && std::find(ids.begin(), ids.end(), vID) == ids.end();
}

void TstcBilDiscountNotesGrid::Load(Int64 vID, TSQLGather& vGather) {
    // The command is created before the grid is cleared, so an exception at this point leaves the
    // old rows in place.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(vGather.MakeSelectSQL(), "read the bills of");
    prmGrids::TUpdateScope<TstcBilDiscountNotesGrid> update(*this);
    ClearData();
    // The map belongs to the rows of this load; entries left from an earlier one would outlive
    // their bills.
    FRefIDs.clear();
    Integer row = 0;
    while (command->Fetch()) {
        const auto field = [&](const char* vName) { return command->Field(vName); };
        const auto text = [&](const char* vName) { return kvFields::ReadAsString(field(vName)); };
        const auto number = [&](const char* vName) { return kvFields::ReadAsInteger(field(vName)); };
        SetActiveRow(row);
        TprmRow* line = Columns()->GetForceRows(row);
        const Int64 bill = kvFields::ReadAsInt64(field("BilID"));
        // The tag holds the bill id and the number its kind. Matching the stored links, collecting
        // the bill lines, writing the links and opening the bill all rely on these two rather than
        // on the cells.
        line->SetTag(bill);
        line->SetNumber(number("BilMuniment"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(field("BilDate")));
        DocCol->SetAsString(text("BilDoc"));
        NoteCol->SetAsString(text("BilNote"));
        DebitCol->SetAsCurrency(kvFields::ReadAsCurrency(field("BilDebit")));
        CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(field("BilCredit")));
        EquCol->SetAsDouble(kvFields::ReadAsDouble(field("BilEqu")));
        ElementsCol->SetAsString(dngStrip(text("BinfElements")));
        // Stripped once and used twice: as the text shown and as the list that LockedBy reads.
        const std::string notes = dngStrip(text("BaltID"));
        BaltIDCol->SetAsString(notes);
        EinvNumberCol->SetAsString(text("EinvNumber"));
        IDCol->SetDataInfo(static_cast<Integer>(bill), std::to_string(bill));
        MunimentCol->SetDataInfo(number("BilMuniment"), text("MunName"));
        CurCol->SetDataInfo(number("BilCur"), text("CurName"));
        WarehouseCol->SetDataInfo(number("BilWarehouse"), text("WhrName"));
        SubAccountCol->SetDataInfo(number("BilSubAccount"), text("SbaName"));
        BranchCol->SetDataInfo(number("BilBranch"), text("BrnName"));
        DealerCol->SetDataInfo(number("BilAccDealer"), text("DlrName"));
        // Kept beside the grid because no column shows it; DoIndicatorClick uses it to choose
        // which document to open.
        FRefIDs[bill] = kvFields::ReadAsInt64(field("BilRefID"));
        // The note ids are read one by one: a bill that other notes link is
        // locked; one this note links too stays free, or saving the note
        // would drop its own link.
        line->SetLocked(LockedBy(notes, vID));
        ++row;
    }
}

// Puts the stored links onto rows that are already loaded. A link whose bill is not among them is
// passed over, and the search stops at the first row with the bill's id.
void TstcBilDiscountNotesGrid::Load(const TJSONArray& vLinks) {
    prmGrids::TUpdateScope<TstcBilDiscountNotesGrid> update(*this);
    for (const TJSONValue* link : vLinks) {
        const Int64 bill = TJSONValueHelper::GetAsInt64(link, "ID");
        for (Integer row = 0; row < RowCount(); ++row) {
            TprmRow* line = Columns()->GetRows(row);
            if (line == nullptr || line->Tag() != bill) continue;
            SetActiveRow(row);
            // Depends on the lock set while the bills were loaded, so this must run after that
            // step. A locked bill is not ticked again.
            SelectCol->SetAsBoolean(!line->Locked());
            ValueCol->SetAsCurrency(TJSONValueHelper::GetAsCurrency(link, "Value"));
            break;
        }
    }
}

void TstcBilDiscountNotesGrid::LoadJsonData(Int64 vID, const TDON_Object& vData) {
    // The links decide which bills are fetched, and only then can they be applied to the rows.
    // Without a "links" array the id list is empty and no link is applied.
    TJSONArray* links = TJSONValueHelper::GetAsJsonArray(&vData, "links");
    const std::vector<Int64> ids = links != nullptr ? TJSONArrayHelper::EnumData(links, "ID") : std::vector<Int64>{};
    TSQLGather gather;
    Load(vID, GatherBillsSQL(gather, ids));
    if (links != nullptr) Load(*links);
}

void TstcBilDiscountNotesGrid::ReadData(Int64 vID, TkvcSQLCommand* /*vCmd*/, TkvcField* vField) {
    // Cleared before the parsing, so an absent field or a text that yields no object leaves an
    // empty grid and not the rows of the previous note.
    ClearData();
    const std::string text = vField != nullptr ? kvFields::ReadAsString(vField) : std::string();
    if (std::unique_ptr<TJSONObject> data = TJSONObjectHelper::ParseJSONObject(text, true, false))
        LoadJsonData(vID, *data);
}

void TstcBilDiscountNotesGrid::WriteData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcParam* vParam,
                                         TkvcSQLTransaction* /*vTransaction*/) {
    if (vParam == nullptr) return;
    std::unique_ptr<TDON_Object> data = GetJsonData();
    // With no bill ticked the parameter is written as null instead of an object holding nothing
    // but empty arrays.
    if (TJSONValueHelper::GetAsInteger(data.get(), "count") != 0)
        kvFields::WriteAsString(vParam, pmpClasses::JsonText(data.get()));
    else
        kvFields::WriteAsNullString(vParam, std::string());
}

// ---------------------------------------------------------------- values

Currency TstcBilDiscountNotesGrid::TickedCredit() const {
    // Reads each row by its index and does not move the active row, so it can be called from a
    // const method and while another loop is working on the grid.
    Currency sum;
    for (Integer row = 0; row < RowCount(); ++row)
        if (SelectCol->ReadRowValue<bool>(row)) sum += CreditCol->ReadRowValue<Currency>(row);
    return sum;
}

double TstcBilDiscountNotesGrid::DiscountRate(Currency vRate, Currency vValue) {
    double fraction = 0;
    // A rate takes precedence, and vValue is then ignored: a rate of 5 gives 0.05.
    if (vRate != Currency()) {
        fraction = vRate.ToDouble() / 100;
    } else {
        // Without a rate, the fixed amount is related to the ticked credit: 30 against bills of
        // 120 and 80 is 30 / 200 = 0.15. The test for zero credit prevents a division by zero when
        // nothing is ticked.
        const Currency credit = TickedCredit();
        // The whole ticked credit is a fraction of 1; more than it is
        // refused by the save checks.
        if (credit != Currency() && vValue <= credit) fraction = vValue.ToDouble() / credit.ToDouble();
    }
    // A fraction outside 0 to 1 is turned into 0, not cut to the nearest bound: a rate of 150
    // gives 1.5 and therefore no discount at all.
    return fraction < 0 || fraction > 1 ? 0 : fraction;
}

void TstcBilDiscountNotesGrid::UpdateValue(Currency vRate, Currency vValue) {
    // Remembered for DoInitPostValidators, which has to judge the same input when the note is
    // saved.
    FRate = vRate;
    FValue = vValue;
    prmGrids::TUpdateScope<TstcBilDiscountNotesGrid> update(*this);
    // Worked out once before the loop, since it depends on all ticked rows together.
    const double fraction = DiscountRate(vRate, vValue);
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        // Every ticked bill gives the same fraction of its credit: with 0.15, credits of 120 and
        // 80 get 18 and 12. Unticked rows are set to zero, which also clears the value of a bill
        // whose tick was removed.
        ValueCol->SetAsCurrency(SelectCol->AsBoolean()
                                    ? Currency::FromDouble(CreditCol->AsCurrency().ToDouble() * fraction)
                                    : Currency());
    }
}

void TstcBilDiscountNotesGrid::DoInitPostValidators() {
    TstcDBGrid::DoInitPostValidators();
    // Applies to fixed amounts only, as a rate does not depend on the credit. The ticked credit is
    // summed anew here, so ticks changed since UpdateValue count. Against a credit of 200, an
    // amount of 200 passes and 250 is an error.
    TprmValidateItem::Create(FRate == Currency() && FValue > TickedCredit(), prmLangs::_("stocks->msgNoteAboveCredit"),
                             vkError, this);
}

// ---------------------------------------------------------------- the stored object

std::unique_ptr<TDON_Array> TstcBilDiscountNotesGrid::EnumBilItems(const std::vector<Int64>& vIDs) {
    auto result = std::make_unique<TDON_Array>(nullptr);
    // Counts the calls of this method, each of which runs one query for all the bills together.
    ++FItemsQueries;
    struct TLine {
        Int64 Bill = 0;
        Integer Muniment = 0;
        Integer Number = 0;
        Currency Qnt;
        Currency Total;
        Integer Element = 0;
        Integer Unity = 0;
        std::string ElmName;
        std::string UntName;
        std::string Taxes;
    };
    // All lines are collected before any share is computed, because a bill's total must be known
    // first. The inner block releases the command as soon as the reading is done.
    std::vector<TLine> lines;
    {
        std::unique_ptr<TkvcSQLCommand> command =
            CreateCommand(TSQLText::Trusted(sBilItemsSQL), "read the bill lines of");
        kvFields::WriteAsString(command->Param("IDs"), dngArray(vIDs));
        while (command->Fetch()) {
            TLine line;
            line.Bill = kvFields::ReadAsInt64(command->Field("ID"));
            line.Muniment = kvFields::ReadAsInteger(command->Field("Muniment"));
            line.Number = kvFields::ReadAsInteger(command->Field("Number"));
            line.Qnt = kvFields::ReadAsCurrency(command->Field("Qnt"));
            line.Total = kvFields::ReadAsCurrency(command->Field("Total"));
            line.Element = kvFields::ReadAsInteger(command->Field("Element"));
            line.Unity = kvFields::ReadAsInteger(command->Field("Unity"));
            line.ElmName = kvFields::ReadAsString(command->Field("ElmName"));
            line.UntName = kvFields::ReadAsString(command->Field("UntName"));
            line.Taxes = kvFields::ReadAsString(command->Field("Taxes"));
            // A line with a zero total could carry no part of the discount, so it is left out. As
            // the query takes absolute totals, the sum of any bill that remains is above zero.
            if (line.Total != Currency()) lines.push_back(std::move(line));
        }
    }
    // Each pass handles one bill, lines first up to but not including last. This works because the
    // query orders by bill id, which keeps the lines of one bill together.
    for (size_t first = 0; first < lines.size();) {
        const Int64 bill = lines[first].Bill;
        size_t last = first;
        while (last < lines.size() && lines[last].Bill == bill)
            ++last;
        // Defaults for a bill that has no row in the grid: nothing to share out and no conversion.
        Currency value;
        double equ = 1;
        for (Integer row = 0; row < RowCount(); ++row) {
            const TprmRow* line = Columns()->GetRows(row);
            if (line == nullptr || line->Tag() != bill) continue;
            value = ValueCol->ReadRowValue<Currency>(row);
            equ = EquCol->ReadRowValue<double>(row);
            break;
        }
        // A rate of zero is read as 1, since the shares are divided by it below.
        if (equ == 0) equ = 1;
        std::vector<Currency> totals;
        Currency sum;
        for (size_t i = first; i < last; ++i) {
            totals.push_back(lines[i].Total);
            sum += lines[i].Total;
        }
        // Shares the bill's value among its lines by their totals. The results are used by
        // position, so share 0 belongs to the line at first.
        const std::vector<Currency> shares = stcClasses::SpreadShares(totals, value, sum);
        for (size_t i = first; i < last; ++i) {
            const TLine& line = lines[i];
            // With a rate of 1 the share is used as it is, without a detour through double.
            // Otherwise it is divided by the rate: a share of 45 at a rate of 3 becomes 15.
            const Currency share =
                equ == 1 ? shares[i - first] : Currency::FromDouble(shares[i - first].ToDouble() / equ);
            // For a line without taxes json_agg yields null and not an empty array, so there may
            // be nothing to parse. The rates then stay empty and the line gets an empty "Taxes"
            // array.
            std::unique_ptr<TJSONArray> taxes = TJSONObjectHelper::ParseJSONArray(line.Taxes, true, false);
            std::vector<Currency> rates;
            if (taxes)
                for (const TJSONValue* tax : *taxes)
                    rates.push_back(TJSONValueHelper::GetAsCurrency(tax, "Rate"));
            // Gives one part for each rate in the order of the rates, and the loop that writes the
            // taxes relies on that order.
            const std::vector<Currency> parts = stcClasses::SplitTaxes(share, rates);
            TJSONObject* item = TJSONArrayHelper::AddJsonObject(result.get());
            TJSONObjectHelper::AddData(item, "ID", line.Bill);
            TJSONObjectHelper::AddData(item, "Muniment", line.Muniment);
            TJSONObjectHelper::AddData(item, "Number", line.Number, true);
            TJSONObjectHelper::AddData(item, "Qnt", line.Qnt);
            // This is the line's share of the note, not its total on the bill; "Qnt" above is
            // still the bill's own quantity.
            TJSONObjectHelper::AddData(item, "Total", share);
            // Added up from the split parts, so the line's "Tax" agrees with the single taxes
            // listed below it.
            Currency taxSum;
            for (const Currency& part : parts)
                taxSum += part;
            TJSONObjectHelper::AddData(item, "Tax", taxSum);
            TJSONObjectHelper::AddData(item, "Element", line.Element);
            TJSONObjectHelper::AddData(item, "Unity", line.Unity);
            TJSONObjectHelper::AddData(item, "ElmName", line.ElmName);
            TJSONObjectHelper::AddData(item, "UntName", line.UntName);
            TJSONArray* out = TJSONObjectHelper::AddJsonArray(item, "Taxes");
            if (taxes)
                for (Int64 j = 0; j < taxes->Count(); ++j) {
                    TJSONObject* tax = TJSONArrayHelper::AddJsonObject(out);
                    TJSONObjectHelper::AddData(tax, "ID", TJSONValueHelper::GetAsInteger(taxes->Item(j), "ID"));
                    TJSONObjectHelper::AddData(tax, "Rate", TJSONValueHelper::GetAsCurrency(taxes->Item(j), "Rate"));
                    // The part is newly computed for the share. The "Tax" that came from the
                    // database belongs to the whole bill line and is not copied.
                    TJSONObjectHelper::AddData(tax, "Tax", parts[static_cast<size_t>(j)]);
                }
        }
        // Moves on to the next bill. The group holds at least one line, so the loop always
        // advances.
        first = last;
    }
    return result;
}

std::unique_ptr<TDON_Object> TstcBilDiscountNotesGrid::GetJsonData() {
    auto data = std::make_unique<TDON_Object>(nullptr);
    auto links = std::make_unique<TDON_Array>(nullptr);
    std::vector<Int64> ids;
    for (Integer row = 0; row < RowCount(); ++row) {
        // The tick alone decides whether a bill belongs to the note; a value left in an unticked
        // row is not written.
        if (!SelectCol->ReadRowValue<bool>(row)) continue;
        // AsData and AsCurrency below read the active row, while the tick above was read by index.
        SetActiveRow(row);
        TJSONObject* link = TJSONArrayHelper::AddJsonObject(links.get());
        const Int64 bill = Columns()->GetRows(row)->Tag();
        TJSONObjectHelper::AddData(link, "ID", bill);
        TJSONObjectHelper::AddData(link, "Muniment", MunimentCol->AsData());
        TJSONObjectHelper::AddData(link, "Value", ValueCol->AsCurrency());
        // Each bill is asked for once, even if more than one row carries its id.
        if (std::find(ids.begin(), ids.end(), bill) == ids.end()) ids.push_back(bill);
    }
    // With nothing ticked no query is run and "items" is an empty array.
    std::unique_ptr<TDON_Array> items = ids.empty() ? std::make_unique<TDON_Array>(nullptr) : EnumBilItems(ids);
    // Both counts are taken before the arrays are moved into the object, because the pointers are
    // empty after that. WriteData reads "count" to decide between the object and null.
    const auto linkCount = static_cast<Integer>(links->Count());
    const auto itemCount = static_cast<Integer>(items->Count());
    TJSONObjectHelper::AddJson(data.get(), "items", std::move(items));
    TJSONObjectHelper::AddJson(data.get(), "links", std::move(links));
    TJSONObjectHelper::AddData(data.get(), "count", linkCount);
    TJSONObjectHelper::AddData(data.get(), "icount", itemCount);
    return data;
}

// ---------------------------------------------------------------- opening a bill

void TstcBilDiscountNotesGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TstcDBGrid::DoIndicatorClick(Row, RowObject, Point);
    // Clicks that bring no row, or come while no session is open, end without opening anything.
    if (RowObject == nullptr) return;
    TvqeSession* session = vqeSession();
    if (session == nullptr) return;
    const auto ref = FRefIDs.find(RowObject->Tag());
    // Prefers the document the bill refers to and falls back on the bill itself: bill 40 with
    // reference 12 opens 12, and with reference 0 or no entry it opens 40. The kind passed on is
    // the bill's own, stored as the row's number.
    const Int64 id = ref != FRefIDs.end() && ref->second != 0 ? ref->second : RowObject->Tag();
    session->RunMuniment(RowObject->Number(), id);
}
