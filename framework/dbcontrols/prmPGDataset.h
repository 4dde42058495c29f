#pragma once

// A dataset over a PostgreSQL select (unit prmPGDataset): field definitions
// from the result's columns and their server types, values read from the
// select's result itself, so that data-bound controls show a query result
// without a copy of its values.

#include "framework/database/kvHelpersDataset.h"

#include <memory>
#include <string>

class TPGDataset : public TprmDataset {
public:
    std::string ClassName() const override { return "TPGDataset"; }

    // The field type of a server type code: bool, the text types (19, 1042,
    // 1043), int2, int4 and oid, int8 as a 64-bit field, float4/float8/
    // money/numeric as floats, date, time and timestamp; ftUnknown else.
    static TFieldType FieldTypeOf(unsigned vTypeCode);

    // The rows of the select's result.
    Integer RecCount() const { return FRecCount; }

    // The value at the active record and the field's column (its number
    // minus 1), in the browse, edit, insert and calculated-fields states;
    // false otherwise and for a null.
    bool GetFieldData(TField* Field, Variant& Value) override;

protected:
    std::unique_ptr<TkvcSQLCommand> CreateCMD() override;
    void InternalInitFieldDefs() override;
    // The select's rows become the records; each keeps its row number.
    void InternalOpen() override;
    bool GetActiveRecBuf(TRecordBufferPtr& Buffer) override;

private:
    Integer FRecNo = 0;
    Integer FRecCount = 0;
};
