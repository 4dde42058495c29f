// The bill-lines grid's line-entry commands: whole lines added from a list
// of materials, a scanned barcode or material id, serial numbers, a saved
// bill model or pasted rows, merged, and the small questions asked of the
// lines. A line is filled by giving its row a material context (or a
// barcode, a material) and letting the cell-change engine do the rest.

#include "modules/stock/grids/stcGridsBase.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The savepoint a model's load runs under: its temporary table and rows go
// with it, whatever happens, and the rest of the transaction stays.
constexpr const char* sStcBeModelSavepoint = "stc_bil_models";

Integer stcBeRowData(const TprmCustomColumn* vColumn, Integer vRow) {
    // A missing column reads as zero on every row, which lets callers compare rows without testing
    // for the column first.
    return vColumn != nullptr ? vColumn->GetData(vRow) : 0;
}

// "Mdl" and 32 random lower-case hexadecimal digits.
std::string stcBeModelTableName() {
    std::random_device device;
    std::string name = "Mdl";
    // Each pass adds one 32-bit value as eight digits. The zero padding keeps the name at 35
    // characters, within PostgreSQL's identifier limit of 63 bytes.
    for (int i = 0; i < 4; ++i) {
        // Eight digits and the terminating zero.
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        name += part;
    }
    return name;
}

// A scale's label: true with the weight it carries when one of the firm's
// scales claims the barcode.
bool stcBeScaleQnt(TstcAgent* vAgent, const std::string& vBarcode, Currency& vQnt) {
    // An installed reader replaces the session's scales altogether: when it refuses a barcode,
    // they are not tried after it. In both branches vQnt is written only when the result is true.
    const stcClasses::TScaleBarcodeReader& reader = stcClasses::ScaleBarcodeReader();
    if (reader) {
        if (vAgent == nullptr) return false;
        stcClasses::TScaleBarcode fields;
        if (!reader(*vAgent, vBarcode, fields)) return false;
        vQnt = fields.Qnt;
        return true;
    }
    TvqeSession* session = vqeSession();
    if (session == nullptr) return false;
    // The scales are loaded anew on each call, so scanning a barcode that is already in the grid
    // costs a reload when no reader is installed.
    TScaleItems scales(*session);
    scales.Reload();
    const std::unique_ptr<TBarcodeParser> parser = scales.CreateBarcodeParser(vBarcode);
    if (parser == nullptr) return false;
    vQnt = parser->AsCurrency("Qnt");
    return true;
}

} // namespace

// ---------------------------------------------------------------- helpers

namespace {

// The row after the last used one: where a new line at the end goes.
Integer stcBeNewLineRow(const TprmCustomGrid& vGrid) {
    // Only the empty rows at the end are passed over; gaps higher up stay as they are. With ten
    // rows of which the first four are used the result is 4. With all ten used it is 10, one past
    // the last row.
    Integer row = vGrid.RowCount();
    while (row > 0 && vGrid.Columns()->GetIsEmpty(row - 1))
        --row;
    return row;
}

// The cursor to that row, in that column when it shows.
void stcBeMoveTo(TprmCustomGrid& vGrid, Integer vRow, const TprmCustomColumn* vColumn) {
    // SetCurCell takes a position among the visible columns, hence the search. A hidden or null
    // column isn't found, and the cursor then changes row but keeps its column.
    TprmColumnsList& visible = vGrid.GetVisibleColumns();
    Integer col = vGrid.CurCol();
    for (Integer i = 0; i < visible.Count(); ++i)
        if (visible.Column(i) == vColumn) {
            col = i;
            break;
        }
    vGrid.SetCurCell(vRow, col, false, false);
}

} // namespace

// ---------------------------------------------------------------- materials

void TstcBaseGrid::InsertMaterials(const std::vector<Integer>& vIDs) {
    // One query reads all the materials, then each gets a line of its own after the last used row.
    // An id that the query doesn't return adds no line.
    if (vIDs.empty()) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot add materials to \"" + Name() + "\": the grid has no transaction");
    Integer added = 0;
    {
        const prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
        prmClasses::LogBeginTick();
        prmClasses::Gauge()->Reset();
        // The destructor resets the gauge and closes the timing even when a query or a line
        // throws. It holds a reference to the counter, so the log shows how many lines were really
        // added.
        struct TEnd {
            Integer& Added;
            ~TEnd() {
                prmClasses::Gauge()->Reset();
                (void)prmClasses::LogEndTick("Load [%d]", {Added});
            }
        } end{added};

        // Price lists are loaded before the lines are made, because filling a line also prices it.
        if (FMatPrices != nullptr) FMatPrices->LoadPrices();
        TSQLGather gather = TMatData::GatherInfoSQL(MunItemPrice());
        std::vector<Int64> ids(vIDs.begin(), vIDs.end());
        gather.FilterAny(TSQLName(std::string("ElmID")), ids);
        std::unique_ptr<TkvcSQLCommand> command = CreateCommand(gather.MakeSelectSQL(), "look up the materials of");
        std::vector<TMatInfo> found;
        while (command->Fetch())
            found.push_back(TMatData::CreateInfo(*command));
        command.reset();
        // The lines in the order of the list (the query has none).
        const auto position = [&](Integer vID) {
            return std::find(vIDs.begin(), vIDs.end(), vID) - vIDs.begin();
        };
        std::stable_sort(found.begin(), found.end(), [&](const TMatInfo& vA, const TMatInfo& vB) {
            return position(vA.ID) < position(vB.ID);
        });

        Integer row = stcBeNewLineRow(*this);
        const TMatDataClass make = MatDataClass();
        if (FMatItems == nullptr) FMatItems = rtl::New<TMatDataItems>();
        for (size_t i = 0; i < found.size(); ++i) {
            SetActiveRow(row++);
            // The context is added to the grid's list first, and the line is given the pointer
            // that the list returns. The serials branch comes last, since it reads the context of
            // the active row.
            TMatData* data = FMatItems->Add(make(found[i]));
            SetActiveMatData(data);
            RunSerialsBranch();
            ++added;
            prmClasses::Gauge()->SetPosition(static_cast<Integer>(i), static_cast<Integer>(found.size()));
        }
    }
    // Reached after the update scope has closed, and only if at least one line was added.
    if (added > 0) SetModified(true);
}

// Callers must have made the new row active and given it its material context beforehand, as
// InsertMaterials and AddSerialLine do.
void TstcBaseGrid::RunSerialsBranch() {
    // The serials branch fills and prices the line from its context; a grid
    // without a serials column runs that branch itself.
    if (SerialsCol != nullptr)
        DoCellChanged(SerialsCol, nullptr);
    else
        SerialsChanged();
}

void TstcBaseGrid::RegisterMaterial(const std::string& vBarcode) {
    // A barcode already in the grid raises the quantity of the first line that carries it;
    // otherwise a new line is opened and filled through the barcode's cell change.
    if (vBarcode.empty() || BarcodeCol == nullptr) return;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (BarcodeCol->GetText(row) != vBarcode) continue;
        SetActiveRow(row);
        // One unit is the default step. A scale label adds its weight instead: a quantity of 2 and
        // a label of 0.350 make 2.350. A label that carries zero weight still counts as one.
        Currency step(1);
        Currency weight;
        if (stcBeScaleQnt(StcAgent(), vBarcode, weight) && weight != Currency()) step = weight;
        if (QntCol != nullptr) {
            QntCol->SetAsCurrency(QntCol->AsCurrency() + step);
            // Writing the cell does not recalculate the line; the cell-change call does, so it has
            // to follow the new quantity.
            DoCellChanged(QntCol, QntCol->ActiveCell());
        }
        SetModified(true);
        stcBeMoveTo(*this, row, QntCol);
        return;
    }
    const Integer row = stcBeNewLineRow(*this);
    SetActiveRow(row);
    // The text must be in the cell before its change is reported, because the engine finds the
    // material from it.
    BarcodeCol->SetAsString(vBarcode);
    DoCellChanged(BarcodeCol, BarcodeCol->ActiveCell());
    SetModified(true);
    stcBeMoveTo(*this, row, BtmElementCol);
}

void TstcBaseGrid::RegisterMaterial(Integer vMaterial) {
    if (vMaterial == 0) return;
    // Stays at -1 until a line with the material is found. The loop doesn't stop at the first
    // match: with the material on rows 1 and 4, both gain one and the cursor ends on row 4.
    Integer last = -1;
    for (Integer row = 0; row < RowCount(); ++row) {
        const TMatData* data = RowMatData(row);
        if (data == nullptr || data->ID() != vMaterial) continue;
        SetActiveRow(row);
        // One more of the line's unit, as a scanned barcode adds: the unit
        // size counts base units, not units of the line.
        if (QntCol != nullptr) {
            QntCol->SetAsCurrency(QntCol->AsCurrency() + Currency(1));
            DoCellChanged(QntCol, QntCol->ActiveCell());
        }
        last = row;
    }
    if (last >= 0) {
        SetModified(true);
        stcBeMoveTo(*this, last, QntCol);
        return;
    }
    if (BtmElementCol == nullptr) return;
    const Integer row = stcBeNewLineRow(*this);
    SetActiveRow(row);
    TvqeSession* session = vqeSession();
    // The cell takes the id together with its display text. Without a session the text is empty,
    // but the id is still set and the change still runs.
    BtmElementCol->SetDataInfo(vMaterial, session != nullptr ? session->LookupElmCodeName(vMaterial) : std::string());
    DoCellChanged(BtmElementCol, BtmElementCol->ActiveCell());
    SetModified(true);
    stcBeMoveTo(*this, row, BtmElementCol);
}

Currency TstcBaseGrid::LookupQnt(const std::string& vBarcode) {
    // A match leaves its row active, which callers can build on. A zero result does not tell a
    // missing barcode from a line whose quantity is zero.
    if (vBarcode.empty() || BarcodeCol == nullptr) return Currency();
    for (Integer row = 0; row < RowCount(); ++row)
        if (BarcodeCol->GetText(row) == vBarcode) {
            SetActiveRow(row);
            return QntCol != nullptr ? QntCol->AsCurrency() : Currency();
        }
    return Currency();
}

TMatData* TstcBaseGrid::LookupMatData(const std::string& vSerial) {
    // The first line holding the serial is made active and its context returned. Without a match
    // the result is null and no row is activated here.
    for (Integer row = 0; row < RowCount(); ++row) {
        TMatData* data = RowMatData(row);
        if (data == nullptr || data->Serials().Find(vSerial) == nullptr) continue;
        SetActiveRow(row);
        return data;
    }
    return nullptr;
}

TMatData* TstcBaseGrid::LookupMatData(Integer vMaterial, Integer vCategory, Integer vVariety) {
    for (Integer row = 0; row < RowCount(); ++row) {
        TMatData* data = RowMatData(row);
        // Category and variety must match as well as the material, so variants of one material
        // keep separate lines.
        if (data == nullptr || data->ID() != vMaterial || data->CatID() != vCategory || data->VarID() != vVariety)
            continue;
        SetActiveRow(row);
        return data;
    }
    return nullptr;
}

// ---------------------------------------------------------------- serial numbers

void TstcBaseGrid::AddSerialLine(const TMatSerialInfo& vSerial) {
    // A serial may stand in the grid only once: an empty one, or one that any line already holds,
    // is dropped without a message.
    if (vSerial.Serial.empty() || LookupMatData(vSerial.Serial) != nullptr) return;
    // The lookup also activates the row it finds, and the quantity written below depends on that.
    if (TMatData* data = LookupMatData(vSerial.ElmID, vSerial.CatID, vSerial.VarID)) {
        data->RegisterSerial(vSerial.Serial);
        if (QntCol != nullptr) {
            // The quantity is set to the number of serials, not raised by one: a line with two
            // serials that receives a third becomes 3, whatever had been typed there. This keeps
            // it in step with the count that NeedSerials compares.
            QntCol->SetAsCurrency(Currency(static_cast<Integer>(data->Serials().Count())));
            DoCellChanged(QntCol, nullptr);
        }
        return;
    }
    SetActiveRow(stcBeNewLineRow(*this));
    if (FMatItems == nullptr) FMatItems = rtl::New<TMatDataItems>();
    TMatData* data = FMatItems->Add(MatDataClass()(vSerial.MatInfo()));
    SetActiveMatData(data);
    Columns()->SetActiveTag(vSerial.ElmID);
    // The serial is registered before the branch runs, so that the line is filled from a context
    // that already holds it.
    data->RegisterSerial(vSerial.Serial);
    RunSerialsBranch();
}

void TstcBaseGrid::LoadSerials(const TMatSerialInfo& vSerial) {
    {
        const prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
        AddSerialLine(vSerial);
    }
    SetModified(true);
}

void TstcBaseGrid::LoadSerials(const std::vector<TMatSerialInfo>& vSerials) {
    if (vSerials.empty()) return;
    {
        // One update scope spans the whole list. Serials of the same material collect on one line,
        // since each call sees the lines left by those before it.
        const prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
        for (const TMatSerialInfo& serial : vSerials)
            AddSerialLine(serial);
    }
    SetModified(true);
}

std::string TstcBaseGrid::CurrentSerials() const {
    const TMatData* data = CurrMatData();
    std::string text;
    if (data == nullptr) return text;
    // Each serial is followed by a bar, the last one too: A1 and A2 give "A1|A2|".
    for (Int64 i = 0; i < data->Serials().Count(); ++i)
        text += data->Serials().Items(i)->Serial + "|";
    return text;
}

// ---------------------------------------------------------------- models

std::string TstcBaseGrid::DoCreateModelTable(const TBilModel& vModel, const TBilInfo& /*vInfo*/) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot load a model into \"" + Name() + "\": the grid has no transaction");
    const std::string name = stcBeModelTableName();
    // A table of the lines' columns of its own: its rows never show among
    // the session's bill lines.
    transaction->Execute((TSQLText("create temp table ") + prmSQL::GDBName(TSQLName(name)) +
                          TSQLText(" (like \"BilItems\" including defaults) on commit drop"))
                             .str());
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert(TSQLName(name),
                          {"BtmMaster", "BtmNumber", "BtmFace", "BtmMuniment", "BtmDate", "BtmAccount", "BtmBranch",
                           "BtmSubAccount", "BtmWarehouse", "BtmCur", "BtmEqu", "BtmDebit", "BtmCredit", "BtmBarcode",
                           "BtmElement", "BtmUnity", "BtmCategory", "BtmVariety", "BtmQnt", "BtmUntSize", "BtmPrice",
                           "BtmTaxRate", "BtmTax", "BtmDiscountRate", "BtmDiscount", "BtmIncrementRate",
                           "BtmIncrement", "BtmCurTotal", "BtmTotal", "BtmNote", "BtmKind", "BtmIsAuto"}),
        "write the model lines of");
    command->Prepare();
    // The base currency's id, or zero when there is no session or no accounting agent. It goes
    // with the exchange rate of 1 written below.
    Integer base = 0;
    if (TvqeSession* session = vqeSession())
        if (TAccAgent* accounts = session->Agents().Find<TAccAgent>()) base = accounts->BaseCur().ID;
    // Values common to all lines are bound once and stay bound while the loop executes the same
    // prepared insert. The master of -1 is the id LoadFromModel later reads the grid with.
    kvFields::WriteAsInt64(command->Param("BtmMaster"), -1);
    kvFields::WriteAsInteger(command->Param("BtmMuniment"), 0);
    kvFields::WriteAsInteger(command->Param("BtmFace"), 0);
    for (const char* reference : {"BtmAccount", "BtmBranch", "BtmSubAccount", "BtmWarehouse"})
        kvFields::WriteAsForeign(command->Param(reference), 0);
    kvFields::WriteAsDate(command->Param("BtmDate"), rtl::Date());
    kvFields::WriteAsForeign(command->Param("BtmCur"), base);
    kvFields::WriteAsDouble(command->Param("BtmEqu"), 1.0);
    kvFields::WriteAsCurrency(command->Param("BtmTotal"), Currency());
    kvFields::WriteAsInteger(command->Param("BtmKind"), 0);
    kvFields::WriteAsBoolean(command->Param("BtmIsAuto"), false);
    kvFields::WriteAsCurrency(command->Param("BtmDebit"), Currency());
    kvFields::WriteAsCurrency(command->Param("BtmCredit"), Currency());
    for (Integer i = 0; i < vModel.Count(); ++i) {
        const TBilItemModel* item = vModel.GetItem(i);
        if (item == nullptr) continue;
        // The number is the item's place in the model, so a null item leaves a gap: items 0 and 2
        // keep their numbers when 1 is missing.
        kvFields::WriteAsInteger(command->Param("BtmNumber"), i);
        kvFields::WriteAsString(command->Param("BtmBarcode"), item->Barcode());
        kvFields::WriteAsForeign(command->Param("BtmElement"), item->Element());
        kvFields::WriteAsForeign(command->Param("BtmUnity"), item->Unity());
        kvFields::WriteAsForeign(command->Param("BtmCategory"), item->Category());
        kvFields::WriteAsForeign(command->Param("BtmVariety"), item->Variety());
        kvFields::WriteAsCurrency(command->Param("BtmQnt"), item->Qnt());
        // Passing through Currency brings the size to that type's fixed number of decimals before
        // it is stored as a double.
        kvFields::WriteAsDouble(command->Param("BtmUntSize"), Currency::FromDouble(item->Size()).ToDouble());
        kvFields::WriteAsCurrency(command->Param("BtmPrice"), item->Price());
        kvFields::WriteAsCurrency(command->Param("BtmTaxRate"), item->TaxRate());
        kvFields::WriteAsCurrency(command->Param("BtmTax"), item->Tax());
        kvFields::WriteAsCurrency(command->Param("BtmDiscountRate"), item->DiscountRate());
        kvFields::WriteAsCurrency(command->Param("BtmDiscount"), item->Discount());
        kvFields::WriteAsCurrency(command->Param("BtmIncrementRate"), item->IncrementRate());
        kvFields::WriteAsCurrency(command->Param("BtmIncrement"), item->Increment());
        // The model's total goes into the currency total, while BtmTotal, the debit and the credit
        // keep the zeros bound above.
        kvFields::WriteAsCurrency(command->Param("BtmCurTotal"), item->Total());
        kvFields::WriteAsString(command->Param("BtmNote"), item->Note());
        (void)command->Execute(false);
    }
    return name;
}

void TstcBaseGrid::LoadFromModel(const TBilModel& vModel) {
    StartTransaction();
    TkvcSQLTransaction& transaction = *GetTransaction();
    // Set before the table is created, so that rolling back to it removes the table and its rows
    // without touching earlier work in the transaction.
    transaction.Execute(std::string("savepoint ") + sStcBeModelSavepoint);
    // Used on both the success and the failure path. It must not throw, as an exception here would
    // displace the one being rethrown; its own errors are logged. Rolling back to a savepoint
    // leaves it defined, hence the separate release.
    const auto undo = [&]() noexcept {
        try {
            transaction.Execute(std::string("rollback to savepoint ") + sStcBeModelSavepoint);
            transaction.Execute(std::string("release savepoint ") + sStcBeModelSavepoint);
        } catch (const std::exception& e) {
            (void)prmClasses::LogErr("Cannot drop the model table of \"" + Name() + "\": " + e.what());
        }
    };
    // Taken before anything is read in: rows from here on belong to the model, and the failure
    // path deletes exactly those.
    const Integer first = stcBeNewLineRow(*this);
    try {
        const prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
        const TBilInfo header = ParentBilInfo();
        const std::string table = DoCreateModelTable(vModel, header);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // The table name travels to the grid's reader as a parameter, and the -1 passed with it
        // matches the master written to the model's rows.
        params->GetParam("TableName")->SetAsString(table);
        DoReadGrid(-1, params);
        for (Integer row = first; row < RowCount(); ++row) {
            if (Columns()->GetIsEmpty(row)) continue;
            SetActiveRow(row);
            // Reporting a price change recalculates each loaded line. The row must be active
            // first, and rows that came in empty are left alone.
            DoCellChanged(PriceCol, nullptr);
        }
        // Runs while the temporary table still exists, so an override can read further columns
        // from it.
        DoLoadFromModel(table, vModel);
    } catch (...) {
        // The lines stand as before the load.
        {
            const prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
            // Rows go from the bottom up, so no index shifts: with first at 4 and seven rows, 6, 5
            // and 4 are deleted and rows 0 to 3 remain.
            while (RowCount() > first)
                Columns()->DeleteRow(RowCount() - 1);
        }
        undo();
        // Failed() is asked after the rollback to the savepoint, so the answer reflects the state
        // that undo left behind.
        StopTransaction(!transaction.Failed());
        throw;
    }
    // The lines now live in the grid, so the table can go after a successful load too.
    undo();
    StopTransaction(true);
    // New lines of the bill, written with it on its next save.
    SetModified(true);
}

// ---------------------------------------------------------------- pasted rows

void TstcBaseGrid::DoPasteRows(const std::vector<Integer>& Rows) {
    // The inherited paste fills the cells first; what follows only checks and completes the
    // material of each pasted row.
    TvqaDscDBGrid::DoPasteRows(Rows);
    if (Rows.empty() || BtmElementCol == nullptr) return;
    TstcAgent* agent = StcAgent();
    TstcBaseBillMuniment* kind = GetMunItem();
    if (agent == nullptr) return;
    const std::unique_ptr<TprmIntegerList> allowed =
        agent->EnumBtmElements(kind != nullptr ? kind->MatGroup() : 0, BtmDirection());
    // Without a list of allowed materials there is nothing to check against, and the rows stay as
    // they were pasted.
    if (allowed == nullptr || allowed->Count() == 0) return;
    const prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
    // Created at the first row that has a name but no id, then reused for later ones, so a paste
    // of known ids runs no query here.
    std::unique_ptr<TkvcSQLCommand> lookup;
    for (const Integer row : Rows) {
        if (row < 0 || row >= RowCount()) continue;
        SetActiveRow(row);
        const Integer material = BtmElementCol->AsData();
        if (material != 0) {
            // A pasted id that the bill may use is left untouched. Any other is cleared, and the
            // change is reported so that the rest of the line follows.
            if (allowed->Find(material)) continue;
            BtmElementCol->SetDataInfo(0, std::string());
            DoCellChanged(BtmElementCol, BtmElementCol->ActiveCell());
            continue;
        }
        const std::string text = BtmElementCol->AsString();
        if (text.empty()) continue;
        if (lookup == nullptr)
            lookup = CreateCommand(TSQLText::Trusted("select \"ElmID\", \"ElmCode\", \"ElmName\" from "
                                                     "\"viewMatElements\" where \"ElmName\" = ?ElmName limit 1"),
                                   "look up a pasted material of");
        kvFields::WriteAsString(lookup->Param("ElmName"), text);
        Integer found = 0;
        std::string code;
        std::string name;
        if (lookup->Execute(true) && !lookup->Done()) {
            found = kvFields::ReadAsInteger(lookup->Field("ElmID"));
            code = kvFields::ReadAsString(lookup->Field("ElmCode"));
            name = kvFields::ReadAsString(lookup->Field("ElmName"));
        }
        // The fields have been read by now; closing the result frees the command for the next
        // name.
        lookup->Close();
        // A name that is unknown or not allowed keeps its pasted text and gets no id.
        if (found == 0 || !allowed->Find(found)) continue;
        // Setting the material lets the engine fill the line, which may replace the pasted price
        // and quantity. Both are saved here and put back after the change: a row pasted as 3 at
        // 12.50 ends with those figures.
        const double price = PriceCol != nullptr ? PriceCol->AsDouble() : 0;
        const Currency quantity = QntCol != nullptr ? QntCol->AsCurrency() : Currency();
        BtmElementCol->SetDataInfo(found, code, name);
        DoCellChanged(BtmElementCol, BtmElementCol->ActiveCell());
        if (PriceCol != nullptr) PriceCol->SetAsDouble(price);
        if (QntCol != nullptr) {
            QntCol->SetAsCurrency(quantity);
            // Reported last, once price and quantity are both back, so the line is worked out from
            // the pasted figures.
            DoCellChanged(QntCol, QntCol->ActiveCell());
        }
    }
}

// ---------------------------------------------------------------- questions and merging

std::vector<Integer> TstcBaseGrid::BtmElements() const {
    std::vector<Integer> ids;
    std::set<Integer> seen;
    for (Integer row = 0; row < RowCount(); ++row) {
        const Integer id = stcBeRowData(BtmElementCol, row);
        // The set filters repeats while the vector keeps the order of first appearance: rows with
        // 5, 0, 8, 5 give 5, 8.
        if (id != 0 && seen.insert(id).second) ids.push_back(id);
    }
    return ids;
}

bool TstcBaseGrid::HasDuplicateElements() const {
    std::set<Integer> seen;
    for (Integer row = 0; row < RowCount(); ++row) {
        const Integer id = stcBeRowData(BtmElementCol, row);
        // Only the material is compared, not the unit. MergeDuplicateElements also wants equal
        // units, so this can still be true after a merge.
        if (id != 0 && !seen.insert(id).second) return true;
    }
    return false;
}

void TstcBaseGrid::MergeDuplicateElements() {
    if (BtmElementCol == nullptr || QntCol == nullptr) return;
    // Working upwards means a deleted row shifts only rows already dealt with. Quantities 1, 2 and
    // 3 of one material on rows 0, 2 and 3 merge as 1 + 3 = 4, then 4 + 2 = 6, all on row 0.
    for (Integer row = RowCount() - 1; row >= 1; --row) {
        const Integer material = stcBeRowData(BtmElementCol, row);
        if (material == 0) continue;
        // Lines in different units are kept apart, since their quantities can't be added. Without
        // a unit column all rows read zero and the material alone decides.
        const Integer unit = stcBeRowData(UnityCol, row);
        for (Integer above = 0; above < row; ++above) {
            if (stcBeRowData(BtmElementCol, above) != material || stcBeRowData(UnityCol, above) != unit) continue;
            // Read by row number before the target row becomes active, and before the source row
            // is deleted.
            const Currency quantity = QntCol->ReadRowValue<Currency>(row);
            SetActiveRow(above);
            QntCol->SetAsCurrency(QntCol->AsCurrency() + quantity);
            DoCellChanged(QntCol, QntCol->ActiveCell());
            (void)DeleteRow(row);
            // The row no longer exists, so the search above it must stop here.
            break;
        }
    }
}

Currency TstcBaseGrid::RowFactor(Integer vRow) const {
    // Falls back from the factor to the quantity and then to 1, always without sign: factor 0 with
    // quantity -3 gives 3, and both zero give 1. Only a grid without a factor column yields zero.
    if (FactorCol == nullptr) return Currency();
    Currency value = FactorCol->ReadRowValue<Currency>(vRow);
    if (value == Currency() && QntCol != nullptr) value = QntCol->ReadRowValue<Currency>(vRow);
    if (value == Currency()) value = Currency(1);
    return value.Abs();
}

Currency TstcBaseGrid::SumFactor() const {
    // Without a factor column the sum is zero, and so it is for a grid with no rows; a caller that
    // divides by it has to allow for that.
    Currency sum;
    for (Integer row = 0; row < RowCount(); ++row)
        sum += RowFactor(row);
    return sum;
}
