// The base of the printed documents: the run's lists, their sections and
// the cells the document prints share (part of the unit stcReports).

#include "modules/stock/reports/stcReportsPrintsBase.h"
#include "modules/stock/reports/stcReportsPictures.h"
#include "modules/stock/reports/stcReportsRows.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/documents/vqrESign.h"

#include "core/session/vqeSessions.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/params/pmpClasses.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <memory>
#include <string>

// ---- the run's lists -------------------------------------------------------------------------

void stcReports::StartPrintLists(TstcReport& vReport, TBalanceArr& vMatBalances, TBilTaxesArray& vTaxes,
                                 TBilTaxesArray& vTotalTaxes) {
    TMatBuffers* buffers = vReport.GetMatBuffers();
    // The highest id is capped at PrintMaxArrayID, and a negative one counts as zero, so that ids
    // can index the list directly. A MaxID of 500 gives 501 entries, 0 to 500; a MaxID of -1 still
    // gives the one entry 0.
    const Integer maxMaterial = std::min(buffers->MaxID(), PrintMaxArrayID);
    vMatBalances.assign(static_cast<size_t>(std::max(maxMaterial, 0)) + 1, TBalance());
    buffers->FillBalances();
    Integer maxTax = 0;
    const TMatTaxesItems& taxes = vReport.GetMatClasses()->Taxes();
    for (Integer i = 0; i < taxes.Count(); ++i)
        maxTax = std::max(maxTax, std::min(taxes.Items(i)->ID(), PrintMaxArrayID));
    // Both lists are as long as the highest tax id plus one, because a tax's id is its index.
    // Taxes with the ids 2 and 5 give six entries, and the unused ids between stay without a hit.
    // Entry 0 exists even when the firm has no tax, since untaxed lines are booked there.
    vTaxes.assign(static_cast<size_t>(maxTax) + 1, TBilTaxesData());
    vTotalTaxes.assign(static_cast<size_t>(maxTax) + 1, TBilTaxesData());
}

// The list was sized from the materials known at the start, so a higher key within the cap makes
// it grow: with 501 entries, key 700 extends it to 701. Later calls for the same key add to the
// same entry.
void stcReports::AddPrintedMaterial(TBalanceArr& vMatBalances, Integer vKey, Currency vDebit, Currency vCredit,
                                    Currency vValue) {
    // The range is tested before the casts below, where a negative key would turn into a huge
    // index.
    if (vKey < 0 || vKey > PrintMaxArrayID) return;
    if (static_cast<size_t>(vKey) >= vMatBalances.size()) vMatBalances.resize(static_cast<size_t>(vKey) + 1);
    // This reference is taken after the resize, which may move the entries and leave an earlier
    // reference dangling.
    TBalance& entry = vMatBalances[static_cast<size_t>(vKey)];
    entry.Debit += vDebit;
    entry.Credit += vCredit;
    entry.HoldDebit += vValue;
    // The hit is a mark, not a count. It keeps a material in the list section even when its
    // quantities and value sum to zero.
    entry.Hit = 1;
}

// The whole base goes to each tax the line carries, not a share of it. A line of base 100 with
// taxes of 5 and 14 passes 100 with 5 to one tax and 100 with 14 to the other, so the bases of
// different taxes must not be added up to get the document's total.
void stcReports::AddPrintedTaxes(TstcReport& vReport, const std::function<const TkvcField*(const char*)>& vField,
                                 TBilTaxesArray& vTaxes, TBilTaxesArray& vTotalTaxes, Currency vBase, double vRate) {
    bool taxed = false;
    const TMatTaxesItems& taxes = vReport.GetMatClasses()->Taxes();
    for (Integer i = 0; i < taxes.Count(); ++i) {
        const TMatTaxesItem* item = taxes.Items(i);
        const TkvcField* field = vField(item->ValueFldName().c_str());
        // Only a missing or null column means that the line does not have this tax. A stored zero
        // still counts, so a zero-rated line is booked under its own tax and not under tax 0.
        if (field == nullptr || field->GetIsNull()) continue;
        taxed = true;
        const Currency value = kvFields::ReadAsCurrency(field);
        TBilTaxesArrayHelper::Append(vTaxes, item->ID(), vBase, value, vRate);
        TBilTaxesArrayHelper::Append(vTotalTaxes, item->ID(), vBase, value, vRate);
    }
    // A line without any tax still has to show its base somewhere, so it goes under tax 0 with a
    // zero tax value.
    if (!taxed) {
        TBilTaxesArrayHelper::Append(vTaxes, 0, vBase, Currency(), vRate);
        TBilTaxesArrayHelper::Append(vTotalTaxes, 0, vBase, Currency(), vRate);
    }
}

// ---- documents and lines ---------------------------------------------------------------------

bool stcReports::NextPrintedLine(TstcReport& vReport, TkvrFetch& Fetch, const char* vDocumentColumn, Int64 vDocument) {
    TkvcSQLCommand* command = vReport.DetailCMD();
    // The first fetch must not advance, as the statement already stands on the line the header
    // read and that line would be lost. For rows of the documents 7, 7, 8 the first call stays on
    // row one, the second moves to row two, and the third moves to row three, finds 8 and ends
    // there.
    if (command != nullptr && !Fetch.IsFirst()) (void)command->Next();
    // The next document's first line stays for its header.
    if (command == nullptr || command->Done() ||
        kvFields::ReadAsInt64(RowField(vReport, vDocumentColumn)) != vDocument) {
        Fetch.AcceptMode = acmEof;
        return false;
    }
    return true;
}

Int64 stcReports::PassDocument(TstcReport& vReport, const char* vDocumentColumn) {
    TkvcSQLCommand* command = vReport.DetailCMD();
    // The id is read before the loop because the loop moves the statement off the document. Only
    // the adjoining lines are passed: rows 7, 7, 8, 7 leave the statement at 8, and the last 7
    // comes up later as a document of its own.
    const Int64 document = kvFields::ReadAsInt64(RowField(vReport, vDocumentColumn));
    // The end of the statement is tested before the column is read, so no value is taken from a
    // row past the last.
    while (command != nullptr && !command->Done() &&
           kvFields::ReadAsInt64(RowField(vReport, vDocumentColumn)) == document)
        (void)command->Next();
    return document;
}

// ---- the list sections -----------------------------------------------------------------------

void stcReports::MatBalancesFetch(TstcReport& vReport, TkvrFetch& Fetch, const TBalanceArr& vMatBalances) {
    TMatBuffers* buffers = vReport.GetMatBuffers();
    // SubPos is a position in the materials' list here, while the balances are indexed by material
    // id. The id therefore has to come from the buffer at that position.
    if (!Fetch.Step(vReport.SubPos, buffers->Count())) return;
    TMatBuffer* material = buffers->Items(vReport.SubPos);
    // The summary cells find their figures through the current material, so it must be set before
    // the row is shown.
    buffers->SetCurrent(material);
    const size_t id = material != nullptr && material->ID > 0 ? static_cast<size_t>(material->ID) : 0;
    if (id >= vMatBalances.size() || vMatBalances[id].Hit == 0) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    Fetch.ID = material->ID;
}

void stcReports::SerialsFetch(TstcReport& vReport, TkvrFetch& Fetch, const TPrintSerials& vSerials) {
    // The entries are per line and not merged, so a material printed on two lines with serials
    // gives two rows.
    if (!Fetch.Step(vReport.SubPos, static_cast<Integer>(vSerials.size()))) return;
    const auto& [serial, material] = vSerials[static_cast<size_t>(vReport.SubPos)];
    if (serial.empty()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    vReport.SetMaterial(material);
}

void stcReports::TaxesFetch(TstcReport& vReport, TkvrFetch& Fetch, const TBilTaxesArray& vTaxes, bool vFirmsOnly) {
    // SubPos is the tax id itself here, as the list is indexed by id. The tax cells and Fetch.ID
    // rely on that.
    if (!Fetch.Step(vReport.SubPos, static_cast<Integer>(vTaxes.size()))) return;
    // Without vFirmsOnly every id counts as known from the start and the loop below does not run.
    // With it, the entry 0 of untaxed lines is skipped unless the firm has a tax with the id 0.
    bool known = !vFirmsOnly;
    const TMatTaxesItems& taxes = vReport.GetMatClasses()->Taxes();
    for (Integer i = 0; i < taxes.Count() && !known; ++i)
        known = taxes.Items(i)->ID() == vReport.SubPos;
    if (!known || vTaxes[static_cast<size_t>(vReport.SubPos)].Hit == 0) Fetch.AcceptMode = acmSkip;
    Fetch.ID = vReport.SubPos;
}

// ---- cells -----------------------------------------------------------------------------------

void stcReports::AddMatSummaryLayouts(TstcReport& vReport, TpmrGroups* vGroups, const TBalanceArr& vBalances) {
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    const auto AddLayout = [](TpmrGroups* vTo, const char* vGroup, const TkvrLayoutClass& vClass, const char* vName,
                              TOnRequest vRequest) {
        vTo->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // Wraps a fill routine so that it gets the entry of the material current when the cell is
    // asked; with no such material or entry the cell is left untouched. The report and the
    // balances are captured by reference, so both must outlive the layouts.
    const auto summary = [&vReport, &vBalances](std::function<void(const TBalance&, TkvrCell*)> vFill) -> TOnRequest {
        return [&vReport, &vBalances, vFill = std::move(vFill)](TkvrCell* vCell) {
            const TMatBuffer* current = vReport.GetMatBuffers()->Current();
            const size_t id = current != nullptr && current->ID > 0 ? static_cast<size_t>(current->ID) : 0;
            if (current != nullptr && id < vBalances.size()) vFill(vBalances[id], vCell);
        };
    };
    AddLayout(vGroups, "MatSummary", money, "sumMatDebit",
              summary([](const TBalance& b, TkvrCell* c) { c->SetAsCurrency(b.Debit); }));
    AddLayout(vGroups, "MatSummary", money, "sumMatCredit",
              summary([](const TBalance& b, TkvrCell* c) { c->SetAsCurrency(b.Credit); }));
    AddLayout(vGroups, "MatSummary", money, "sumMatTotal",
              summary([](const TBalance& b, TkvrCell* c) { c->SetAsCurrency(b.HoldDebit); }));
    AddLayout(vGroups, "MatSummary", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "sumMatByUnits",
              summary([&vReport](const TBalance& b, TkvrCell* c) {
                  // The net quantity is decoded by the buffers: 10 debit and 4 credit pass 6.
                  c->SetAsString(vReport.GetMatBuffers()->DecodeQnt(b.Debit - b.Credit));
              }));
}

// The pointer is taken by reference so that the owner can point it at another list, such as the
// run's taxes instead of the bill's, and the existing cells follow. The caller must hand over a
// lasting pointer variable: a temporary such as the address of a list would be gone by the time a
// cell is asked.
void stcReports::AddTaxListLayouts(TstcReport& vReport, TpmrGroups* vGroups, const char* vGroup,
                                   const std::string& vPrefix, const TBilTaxesArray* const& vTaxes) {
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        // The prefix goes into the cell's name, so one design can hold several tax lists side by
        // side; with the prefix "Bil" the rate is "BilTaxRate".
        const std::string name = vPrefix + vName;
        vGroups->CreateLayout(vGroup, vClass, name, std::move(vRequest), 0, 0, nullptr, {}, {}, "", name);
    };
    const auto taxCell = [&vReport, &vTaxes](std::function<void(const TBilTaxesData&, TkvrCell*)> vFill) -> TOnRequest {
        return [&vReport, &vTaxes, vFill = std::move(vFill)](TkvrCell* vCell) {
            // SubPos is shared by the list sections, so it can lie outside this list when a cell
            // is used elsewhere. The cell then stays empty.
            if (vReport.SubPos < 0 || static_cast<size_t>(vReport.SubPos) >= vTaxes->size()) return;
            vFill((*vTaxes)[static_cast<size_t>(vReport.SubPos)], vCell);
        };
    };
    // These texts depend on the tax id alone and not on the list, so no range is tested here. The
    // id is stored with the text as the cell's data.
    const auto taxText = [&vReport](std::function<std::string(Integer)> vText) -> TOnRequest {
        return [&vReport, vText = std::move(vText)](TkvrCell* vCell) {
            vCell->SetAsString(vText(vReport.SubPos));
            vCell->SetAsData(vReport.SubPos);
        };
    };
    TMatClassesItems* classes = vReport.GetMatClasses();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    add(data, "Tax", taxText([classes](Integer vID) { return classes->GetTaxCodeName(vID); }));
    add(data, "TaxCode", taxText([classes](Integer vID) { return classes->GetTaxCode(vID); }));
    add(data, "TaxName", taxText([classes](Integer vID) { return classes->GetTaxName(vID); }));
    // The rate comes from the tax's definition, not from the rate passed along with the printed
    // lines.
    add(money, "TaxRate",
        [&vReport, classes](TkvrCell* vCell) { vCell->SetAsCurrency(classes->GetTaxRate(vReport.SubPos)); });
    add(money, "CurPreTax", taxCell([](const TBilTaxesData& t, TkvrCell* c) { c->SetAsCurrency(t.CurPreTax); }));
    add(money, "CurTaxValue", taxCell([](const TBilTaxesData& t, TkvrCell* c) { c->SetAsCurrency(t.CurTax); }));
    add(money, "PreTax", taxCell([](const TBilTaxesData& t, TkvrCell* c) { c->SetAsCurrency(t.PreTax); }));
    add(money, "TaxValue", taxCell([](const TBilTaxesData& t, TkvrCell* c) { c->SetAsCurrency(t.Tax); }));
}

void stcReports::AddESignLayout(TpmrGroups* vGroups, const char* vGroup, const char* vName, const char* vBond,
                                std::function<Int64()> vID, std::function<std::string(Int64)> vHash) {
    // The verified signature, painted by the stock prints' picture cell.
    const std::string bond = vBond;
    // The name of the bond is held as a string of its own and both functions are moved in, since
    // the cell is painted after this routine has returned. Every return below leaves the cell
    // without a picture.
    const auto paint = [bond, vID = std::move(vID), vHash = std::move(vHash)](TkvrCell* vCell) {
        TvqeSession* session = vqeSession();
        auto* graphics = dynamic_cast<TstcPictureCell*>(vCell);
        const Int64 id = vID();
        if (graphics == nullptr || session == nullptr || id == 0) return;
        const std::string stored = session->ReadBond(bond, "Data", id);
        if (stored.empty()) return;
        const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(stored);
        if (json == nullptr || json->DONKind() != TDON_Value::dkObject) return;
        // The digest is asked for only once a stored signature has been found and parsed, so
        // unsigned documents cost no digest. It is computed from the document as it is now and
        // checked against the stored signature.
        TvqrESignEx sign(vHash(id), TJSONValueHelper::GetAsString(json.get(), "Data"),
                         TJSONValueHelper::GetAsString(json.get(), "Hash"));
        if (!sign.IsValide() || sign.Image() == nullptr) return;
        const std::unique_ptr<TBitmap> cropped = prmGraphics::AutoCropBitmap(*sign.Image());
        if (!cropped) return;
        auto picture = std::make_shared<TPicture>();
        picture->Assign(cropped->ToImage());
        // The bytes are made before the picture is moved into the cell, as the pointer is empty
        // after the move.
        const TBytes bytes = picture->SaveToBytes("PNG");
        graphics->Data.assign(bytes.begin(), bytes.end());
        graphics->Picture = std::move(picture);
        graphics->Tag = id;
        graphics->SetDataID(id);
    };
    vGroups->CreateLayout(vGroup, kvrClasses::LayoutClassOf<TstcPictureLayout>(), vName, paint, 0, 0, nullptr, {}, {},
                          "", vName);
}

// The list is captured by reference and read when the cell is asked, so it may be refilled between
// documents but must live as long as the layouts.
void stcReports::AddSerialLayout(TstcReport& vReport, TpmrGroups* vGroups, const char* vGroup, const char* vName,
                                 const TPrintSerials& vSerials) {
    vGroups->CreateLayout(
        vGroup, kvrClasses::LayoutClassOf<TpmrTextLayout>(), vName,
        [&vReport, &vSerials](TkvrCell* vCell) {
            if (vReport.SubPos < 0 || static_cast<size_t>(vReport.SubPos) >= vSerials.size()) return;
            vCell->SetAsString(JoinSerials(vSerials[static_cast<size_t>(vReport.SubPos)].first));
        },
        0, 0, nullptr, {}, {}, "", vName);
}

// Each carriage return becomes one separator and line feeds are dropped, so "A\rB" and "A\r\nB"
// both give "A / B".
std::string stcReports::JoinSerials(const std::string& vSerials) {
    std::string joined;
    for (const char c : vSerials) {
        if (c == '\r')
            joined += " / ";
        else if (c != '\n')
            joined += c;
    }
    return joined;
}
