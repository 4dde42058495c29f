// The unit prmPGDataset.

#include "framework/dbcontrols/prmPGDataset.h"

#include "framework/database/prmPostgre.h"

#include "base/commons/kvFields.h"

#include "base/db/kvcPGHeader.h"

namespace pq = kvcPGHeader;

namespace {

// The select command of the dataset: the framework's command that can point
// its fields at any row of the result it holds.
class TPGDatasetCommand : public TprmPGCommand {
public:
    using TprmPGCommand::TprmPGCommand;
    std::string ClassName() const override { return "TPGDatasetCommand"; }

    // The field of the column at the row; nullptr outside the result.
    TkvcField* FieldAt(int vRow, int vColumn) {
        // The result belongs to the command and may be missing, so it is tested before its row and
        // column counts are read.
        PGresult* result = Statement();
        if (result == nullptr || vRow < 0 || vRow >= pq::PQntuples(result) || vColumn < 0 ||
            vColumn >= pq::PQnfields(result))
            return nullptr;
        // FRow remembers which row the fields hold. Reading five columns of row 7 fetches its
        // values once; moving to row 8 fetches again.
        if (vRow != FRow) {
            FetchValues(result, vRow);
            FRow = vRow;
        }
        return Fields() == nullptr ? nullptr : Fields()->Items(vColumn);
    }

protected:
    void DoExecute() override {
        // A new result can reuse the same row numbers, so the remembered row is dropped first.
        // Without this, row 0 of the new result could show values of the old one. Doing it before
        // the call also covers an execution that throws.
        FRow = -1;
        TprmPGCommand::DoExecute();
    }

private:
    int FRow = -1;
};

// The value of an engine field as the dataset field's type holds it.
Variant ValueOf(const TkvcField* vField, TFieldType vType) {
    switch (vType) {
    case ftBoolean:
        return Variant(kvFields::ReadAsBoolean(vField));
    case ftLargeint:
        return Variant(kvFields::ReadAsInt64(vField));
    case ftSmallint:
    case ftInteger:
        return Variant(kvFields::ReadAsInteger(vField));
    case ftFloat:
        return Variant(kvFields::ReadAsDouble(vField));
    case ftDate:
    case ftTime:
    case ftDateTime:
        return Variant(kvFields::ReadAsDateTime(vField));
    case ftString:
        return Variant(kvFields::ReadAsString(vField));
    default:
        // Types without a reader of their own, ftUnknown among them, pass the engine's value on
        // unchanged.
        return vField->GetValue();
    }
}

} // namespace

TFieldType TPGDataset::FieldTypeOf(unsigned vTypeCode) {
    // The codes are PostgreSQL's type OIDs as PQftype reports them. The result also picks the
    // reader in ValueOf, so a code added here needs a field type that ValueOf handles.
    switch (vTypeCode) {
    case 16:
        return ftBoolean;
    case 19:
    case 1042:
    case 1043:
        return ftString;
    case 20:
        return ftLargeint;
    case 21:
        return ftSmallint;
    case 23:
    case 26:
        return ftInteger;
    case 700:
    case 701:
    case 790:
    case 1700:
        return ftFloat;
    case 1082:
        return ftDate;
    case 1083:
    case 1114:
        return ftDateTime;
    default:
        return ftUnknown;
    }
}

std::unique_ptr<TkvcSQLCommand> TPGDataset::CreateCMD() {
    // GetFieldData casts the select command to this class to reach FieldAt; with another command
    // class it would report every browsed value as null.
    return rtl::New<TPGDatasetCommand>(Transaction());
}

void TPGDataset::InternalInitFieldDefs() {
    FieldDefs().clear();
    auto* select = dynamic_cast<TkvcPGCommand*>(GetSelectCMD());
    PGresult* result = select == nullptr ? nullptr : select->Statement();
    if (result == nullptr) return;
    // Definitions follow the column order of the result, which GetFieldData relies on when it
    // turns a field number into a column.
    for (int column = 0; column < pq::PQnfields(result); ++column)
        FieldDefs().push_back(TFieldDef{pq::PQfname(result, column), FieldTypeOf(pq::PQftype(result, column)),
                                        pq::PQfsize(result, column), false});
}

void TPGDataset::InternalOpen() {
    // The base class opens first; the row count and the field definitions are read only
    // afterwards.
    TprmDataset::InternalOpen();
    auto* select = dynamic_cast<TkvcPGCommand*>(GetSelectCMD());
    FRecCount = select == nullptr ? 0 : select->RecordCount();
    FRecNo = 0;
    // A record holds a slot per field, for edits, and its row after them.
    const size_t rowSlot = FieldDefs().size();
    // With three fields, slots 0 to 2 are for edits and slot 3 holds the row number, so the record
    // size is 4.
    SetRecordSize(static_cast<Integer>(rowSlot + 1));
    TRecordBuffer row;
    for (Integer i = 0; i < FRecCount; ++i) {
        // The edit slots start as null; browsing never reads them, it takes the values from the
        // result through the row number.
        row.Values.assign(rowSlot + 1, Variant::Null());
        row.Values[rowSlot] = Variant(i);
        InternalAddRecord(&row, true);
    }
    // Rows count from 0, so -1 leaves the position before the first record.
    FCurRec = -1;
}

bool TPGDataset::GetActiveRecBuf(TRecordBufferPtr& Buffer) {
    switch (State()) {
    case dsBrowse:
    case dsEdit:
    case dsInsert:
    case dsCalcFields:
        Buffer = ActiveBuffer();
        return Buffer != nullptr;
    default:
        Buffer = nullptr;
        return false;
    }
}

bool TPGDataset::GetFieldData(TField* Field, Variant& Value) {
    // Outside browsing the base class answers, since a record being edited can differ from the row
    // in the result.
    if (State() != dsBrowse) return TprmDataset::GetFieldData(Field, Value);
    TRecordBufferPtr buffer = nullptr;
    if (!GetActiveRecBuf(buffer)) return false;
    auto* select = dynamic_cast<TPGDatasetCommand*>(GetSelectCMD());
    if (select == nullptr) return false;
    const size_t rowSlot = FieldDefs().size();
    // A buffer without a row number has no row in the result to read, so its fields count as null.
    if (buffer->Values.size() <= rowSlot || buffer->Values[rowSlot].IsNull()) return false;
    FRecNo = buffer->Values[rowSlot].AsInteger();
    const Integer row = FRecNo;
    // Field numbers start at 1 and result columns at 0: field 1 reads column 0.
    TkvcField* field = select->FieldAt(row, Field->FieldNo() - 1);
    if (field == nullptr || field->GetIsNull()) return false;
    Value = ValueOf(field, Field->DataType());
    return true;
}
