#pragma once

// The JSON grid (unit prmJsonGrids): a database grid whose rows live as one
// JSON text in a field of the master record, not in a detail table.
//
// TprmJsonGrid names that field (FieldData), so the data form reads and
// writes it with the record's other fields: on read the field's text becomes
// the rows, on write the rows become the field's text. The text is one object:
//
//   {"name": grid name, "count": rows written, "rows": [
//     {"index": "0", "cells": [
//       {"name": field (or column name), "text": cell text, "data": cell data},
//       {"name": "_ActiveData_", "text": row's active name, "data": its tag},
//       {"name": "_Param_", "text": parameter name, "data": its value}]}]}
//
// Empty rows (ActiveRowIsEmpty) are left out; empty strings and zero numbers are left out of
// their objects; a grid without rows writes null. Text that is not a JSON
// object loads as an empty grid. Main thread only.

#include "framework/dbcontrols/prmDBGrids.h"

#include <memory>
#include <string>

class TDON_Object;

class TprmJsonGrid : public TprmDBGrid {
public:
    std::string ClassName() const override { return "TprmJsonGrid"; }

    const std::string& FieldData() const { return FFieldData; }
    void SetFieldData(const std::string& Value) { FFieldData = Value; }
    // The rows as JSON text; empty when no row is written.
    std::string AsJson() { return GetAsJson(); }
    // Replaces the rows; an empty or unparsable text, or one that is no object, clears them.
    void SetAsJson(const std::string& vText);

    // The object of the rows that are not empty.
    std::unique_ptr<TDON_Object> GetJsonData();
    // False when the grid is disabled, else whether any row is not empty.
    bool HasData();
    std::string GetAsJson();
    // Replaces the rows by those of vData (nullptr: none).
    void LoadJsonData(const TDON_Object* vData);

    // ---- ISQLCommand
    std::string GetDBField() override { return FFieldData; }
    // The command's FieldData field parsed into the rows; then DoReadJson.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // The text into vParam, or null for no rows; then DoWriteJson.
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;

protected:
    // A column left out of the text.
    virtual bool ExcludeColumn(TprmCustomColumn* /*vColumn*/) { return false; }
    virtual void DoWriteJson(Int64 /*vID*/, TkvcSQLTransaction* /*vTransaction*/, const TDON_Object& /*vJson*/) {}
    virtual void DoReadJson(Int64 /*vID*/, TkvcSQLTransaction* /*vTransaction*/, const TDON_Object& /*vJson*/) {}

private:
    // The cells of the active row; false when none is written.
    void AddRowCells(Integer vRow, TDON_Object& vRowObject);
    void LoadRowCells(const TDON_Value& vCells);

    std::string FFieldData;
};
