#pragma once

// The data-aware touch edit: bound to a key column (FieldData) and a text
// column (FieldText) of a table, read from and written into a data form's
// commands, and looked up by the text typed on its data keyboard.

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/sql/prmSQL.h"
#include "modules/pos/tillcore/posCtrls.h"

#include <memory>
#include <string>

struct TposLookupItem {
    TposLookupItem() = default;
    TposLookupItem(std::string AText, Integer AData) : Text(std::move(AText)), Data(AData) {}
    void Clear() {
        Text.clear();
        Data = 0;
    }
    std::string Text;
    Integer Data = 0;
};

// A data form for touch screens.
class TposDBForm : public TprmDBForm {
public:
    std::string ClassName() const override { return "TposDBForm"; }
};

class TposDBEdit : public TposEdit, public ISQLCommand {
public:
    std::string ClassName() const override { return "TposDBEdit"; }

    bool Require() const { return FRequire; }
    void SetRequire(bool Value) { FRequire = Value; }
    const std::string& FieldText() const { return FFieldText; }
    void SetFieldText(const std::string& Value) { FFieldText = Value; }
    const std::string& FieldData() const { return FFieldData; }
    void SetFieldData(const std::string& Value) { FFieldData = Value; }
    const std::string& TableName() const { return FTableName; }
    void SetTableName(const std::string& Value) { FTableName = Value; }
    // A Boolean column marking the rows to leave out (groups).
    const std::string& FieldIsBook() const { return FFieldIsBook; }
    void SetFieldIsBook(const std::string& Value) { FFieldIsBook = Value; }
    bool ReadingData() const { return FReadingData; }

    // A command for the edit's own look-ups; none in this class.
    std::unique_ptr<TkvcSQLCommand> CreateCMD() { return DoCreateCMD(); }
    // The select of the table: FieldData the key, FieldText a field, rows
    // marked by FieldIsBook left out.
    void GatherSQL(TSQLGather& vGather);
    TposDBForm* GetParentDBForm() const;
    // The first row, by text, whose FieldText starts with vText (letter case
    // aside); empty without a command, a table or a match.
    TposLookupItem LookupText(const std::string& vText);

    // ---- ISQLCommand
    // With FieldData: the key without data events, then the text from the
    // command's FieldText column (or looked up); without it the field's text.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // With FieldData: the key, or null for 0; else the text trimmed, or null
    // when it is empty (a text of blanks writes an empty text).
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    void UpdateReadOnly(bool /*Value*/) override {}
    // FieldData, or FieldText without it.
    std::string GetDBField() override;
    void LoadSecurity(TPrivileges* /*vPrivileges*/) override {}

protected:
    virtual std::unique_ptr<TkvcSQLCommand> DoCreateCMD() { return nullptr; }
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
    // The data keyboard.
    bool DoShowInput() override;
    // The text of the row keyed Data.
    void DoLookup(Integer Data, std::string& Text) override;

private:
    bool FRequire = false;
    std::string FFieldText;
    std::string FFieldData;
    bool FReadingData = false;
    std::string FTableName;
    std::string FFieldIsBook;
};

class TposDBTextEdit : public TposDBEdit {
public:
    std::string ClassName() const override { return "TposDBTextEdit"; }

protected:
    bool DoShowInput() override;
};
