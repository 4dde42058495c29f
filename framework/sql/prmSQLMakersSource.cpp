// Generated source units: the constants file and the elements unit with one
// record type per table, written in the system ANSI code page.

#include "framework/sql/prmSQLMakers.h"

#include "framework/objects/prmStrings.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include <filesystem>

namespace {

// Text padded with blanks on the right to at least Width characters.
std::string Pad(std::string_view Text, Integer Width) {
    return prmStrings::LeadToLeft(Text, Width);
}

// "\ts<name padded to 35> = '<value>';"
std::string StringConst(std::string_view Name, std::string_view Value) {
    return "\ts" + Pad(Name, 35) + " = '" + std::string(Value) + "';";
}

// The comparison ignores case, as Pascal does with identifiers. A word added to this list changes
// the record's declaration and all generated assignments together, because they all take the name
// from FieldIdentifier.
bool IsReservedIdentifier(std::string_view Name) {
    for (const char* word : {"Program", "Unit", "From", "To", "Type", "Class", "Default"})
        if (rtl::SameText(Name, word)) return true;
    return false;
}

// A field's name in the record: "Fld" follows a reserved word.
std::string FieldIdentifier(const TprmSQLItem& Field) {
    // A field named Type becomes TypeFld in the record. The database name is not affected: the
    // Name attribute and the lookups use the display name.
    return IsReservedIdentifier(Field.Name()) ? Field.Name() + "Fld" : Field.Name();
}

// "s" before each field name, joined by ", ".
std::string FieldConstList(const TprmSQLList& Fields) {
    // ID and Name give "sID, sName", and no fields give an empty text. The entries are
    // identifiers, not quoted strings, so the generated unit must be able to see constants of
    // these names.
    std::string list;
    for (const TprmSQLItem* field : Fields) {
        if (!list.empty()) list += ", ";
        list += "s" + field->GetDisplayName();
    }
    return list;
}

// Writes the text in the system ANSI code page, replacing the file.
void SaveAnsi(const std::string& FileName, const std::string& Text) {
    TprmSQLBuffer buffer;
    // The order matters: the text has to be in the buffer before the conversion, and the
    // conversion must be done before the bytes go to disk.
    buffer.Write(Text);
    buffer.ConvertStringToAnsi();
    buffer.SaveToFile(FileName);
}

} // namespace

// --- constants ---------------------------------------------------------------------------

void TCustomSQLMaker::DoGenerateConsts(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) {
    // The constant's name and value are both the display name. The line is put together with Write
    // so that a hint can follow on it as a Pascal comment, and the custom lines come after the
    // line is closed.
    auto fieldLines = [&](TprmSQLItem* Field) {
        vBuffer.Write(StringConst(Field->GetDisplayName(), Field->GetDisplayName()));
        if (Field->GetIsExist("Hint")) vBuffer.Write("\t// " + Field->GetParam("Hint"));
        vBuffer.Writeln();
        DoGenerateCustomConsts(Field, vBuffer);
    };
    // Supplies the two key names for a table that declares no key itself: prefix Cus gives sCusID
    // and sCusUID, each holding its own name without the "s".
    auto keyLines = [&](const std::string& Prefix) {
        vBuffer.Writeln(StringConst(Prefix + "ID", Prefix + "ID"));
        vBuffer.Writeln(StringConst(Prefix + "UID", Prefix + "UID"));
    };
    auto tableLines = [&](TprmSQLItem* Table) {
        const std::string prefix = Table->GetParam("Prefix");
        vBuffer.Writeln(StringConst(Table->Name(), Table->Name()));
        if (Table->GetIsExist("Prefix")) vBuffer.Writeln(StringConst(Table->Name() + "Prefix", prefix));
        // The table's children are searched one at a time, which collects the fields for the
        // constants. The array further down uses EnumFieldsEx instead, so a field found only there
        // depends on its constant being declared elsewhere.
        TprmSQLList ownFields;
        for (Integer i = 0; i < Table->Items()->Count(); ++i)
            Table->EnumClassing(ownFields, Table->Items()->GetItem(i), "Field");
        // Without fields of its own the table gets its name, its prefix and the key names, but no
        // Fields array.
        if (ownFields.Count() == 0) {
            keyLines(prefix);
            vBuffer.Writeln();
        } else {
            vBuffer.Writeln();
            for (TprmSQLItem* field : ownFields)
                fieldLines(field);
            vBuffer.Writeln();
            const std::unique_ptr<TprmSQLList> fields = Table->EnumFieldsEx();
            // A field called ID, UID, UUID or Master counts as the key. The test goes over the
            // EnumFieldsEx list, so a key that is not among the table's own fields also stops the
            // prefixed names from being written.
            bool hasKey = false;
            for (const TprmSQLItem* field : *fields)
                hasKey = hasKey || prmStrings::StringIn(field->Name(), {"ID", "UID", "UUID", "Master"});
            if (!hasKey) keyLines(prefix);
            // The type is part of the padded text so that the equals signs stay in line:
            // sCustomerFields: TStringDynArray = [sID, sName]. This line has to come after the
            // field constants, since Pascal wants a name declared before it is used.
            vBuffer.Writeln("\ts" + Pad(Table->Name() + "Fields: TStringDynArray", 35) + " = [" +
                            FieldConstList(*fields) + "];");
            vBuffer.Writeln();
        }
        DoGenerateCustomConsts(Table, vBuffer);
    };
    // Turns free text into constants line by line. "Max=10" becomes Max = 10; with the value
    // unquoted and no "s" added, while a bare "Foo" becomes sFoo = 'Foo'; as other names do.
    auto constsLines = [&](TprmSQLItem* Consts) {
        for (const std::string& raw : prmSQLItems::TextLines(Consts->GetText())) {
            const std::string line = rtl::Trim(raw);
            const size_t equals = line.find('=');
            if (line.empty())
                vBuffer.Writeln();
            else if (line.starts_with("//"))
                vBuffer.Writeln("\t" + line);
            else if (equals != std::string::npos)
                vBuffer.Writeln("\t" + Pad(rtl::Trim(std::string_view(line).substr(0, equals)), 36) + " = " +
                                rtl::Trim(std::string_view(line).substr(equals + 1)) + ";");
            else
                vBuffer.Writeln(StringConst(line, line));
        }
    };

    // The order of this list is the order of the sections in the file. View, procedure and
    // function share the last branch below and get just a constant with their name.
    for (const char* classing : {"Table", "VirtualTable", "ExtField", "Consts", "View", "procedure", "function"}) {
        const std::unique_ptr<TprmSQLList> items = vItem->EnumClassing(classing);
        // A kind without items is skipped before the blank line, so it leaves no gap in the
        // output.
        if (items->Count() == 0) continue;
        vBuffer.Writeln();
        for (TprmSQLItem* item : *items) {
            // The view makes the comparisons below compare characters; with the plain pointer they
            // would compare addresses.
            const std::string_view kind = classing;
            if (kind == "Table" || kind == "VirtualTable")
                tableLines(item);
            else if (kind == "ExtField")
                fieldLines(item);
            else if (kind == "Consts")
                constsLines(item);
            else
                vBuffer.Writeln(StringConst(item->Name(), item->Name()));
        }
        vBuffer.Writeln();
    }
}

// Builds the text in memory without touching the disk; GenerateConsts writes this same text to the
// file.
std::string TCustomSQLMaker::ConstsText(TprmSQLItem* vItem) {
    TprmSQLBuffer buffer;
    DoGenerateConsts(vItem, buffer);
    buffer.Writeln();
    return buffer.GetAsString();
}

void TCustomSQLMaker::GenerateConsts(TprmSQLItem* vItem) {
    const std::string fileName = vItem->GetParam("ConstsFile");
    // An empty ConstsFile switches this output off: nothing is built or written.
    if (fileName.empty()) return;
    SaveAnsi(fileName, ConstsText(vItem));
    // The source unit that includes the constants must be compiled again.
    std::filesystem::path source(fileName);
    // For Consts.inc this gives Consts.pas in the same directory. A parameter that already ends in
    // .pas leads back to the file just written.
    source.replace_extension(".pas");
    // The overloads with an error code report trouble here instead of throwing. A missing source
    // is not created, and failing to change its time does not undo the constants file already
    // saved.
    std::error_code error;
    if (std::filesystem::exists(source, error))
        std::filesystem::last_write_time(source, std::filesystem::file_time_type::clock::now(), error);
}

// --- elements -----------------------------------------------------------------------------

void TCustomSQLMaker::DoGenerateElements(TprmSQLItem* vItem, TprmSQLBuffer& vTypes, TprmSQLBuffer& vImplementation) {
    const std::string constsUnit = pmpUtils::ExtractFilePureName(vItem->GetParam("ConstsFile"));
    // With a constants unit the generated code refers to fields as sName; without one it has to
    // spell out 'Name' in the assignments.
    const bool named = !constsUnit.empty();
    // Both buffers are filled in the same pass over a table, so what is declared in one and
    // implemented in the other depends on the same conditions and must be changed in both places.
    TprmSQLBuffer& t = vTypes;
    TprmSQLBuffer& m = vImplementation;
    // The hidden members every record ends with.
    auto hiddenLines = [&] {
        // Needed by the members that fill a record without calling Clear first: the Json
        // constructor and LoadData. Otherwise these three members would keep whatever the record
        // held before.
        m.Writeln("\t" + Pad("_Hit", 18) + " := 0;");
        m.Writeln("\t" + Pad("_Tag", 18) + " := 0;");
        m.Writeln("\t" + Pad("_Data", 18) + " := nil;");
    };

    for (const char* classing : {"Table", "VirtualTable"}) {
        const std::unique_ptr<TprmSQLList> tables = vItem->EnumClassing(classing);
        for (TprmSQLItem* table : *tables) {
            const std::string n = table->GetDisplayName();
            const std::unique_ptr<TprmSQLList> fields = table->EnumFieldsEx();
            // The first field alone decides the key, and its name must be exactly ID or UID. At
            // most one flag is true; with another name, or no fields, the record gets no
            // constructor that loads a row by key.
            const TprmSQLItem* key = fields->Count() > 0 ? fields->Items(0) : nullptr;
            const bool idKey = key != nullptr && key->Name() == "ID";
            const bool uidKey = key != nullptr && key->Name() == "UID";

            // --- the record type
            t.Writeln("\tP" + n + "Rec = ^T" + n + "Rec;");
            t.Writeln("\tT" + n + "Rec = record");
            // The attribute keeps the database name beside an identifier that may differ from it,
            // as in [Name('Type')] for the member TypeFld.
            for (const TprmSQLItem* field : *fields)
                t.Writeln("\t\t" + Pad("[Name('" + field->GetDisplayName() + "')]", 28) + " " +
                          FieldIdentifier(*field) + ": " + FieldTypeToIdiomType(field->GetParam("DataType")) + ";");
            t.Writeln("\t\t_Hit: Byte;  //internal use :)");
            t.Writeln("\t\t_Tag: Int64;  //internal use :)");
            t.Writeln("\t\t_Data: TObject;  //internal use :)");
            if (table->GetIsExist("Prefix")) t.Writeln("\t\tconst Prefix = '" + table->GetParam("Prefix") + "';");
            // A Delphi record cannot have a constructor without parameters, so this one takes a
            // value that its body ignores and simply clears the record.
            t.Writeln("\t\tconstructor Create(vDummy: Byte); overload;");
            if (idKey) t.Writeln("\t\tconstructor Create(vTR: TprmSQLTransaction; vID: Int64); overload;");
            if (uidKey) t.Writeln("\t\tconstructor Create(vTR: TprmSQLTransaction; const vUID: string); overload;");
            t.Writeln("\t\tconstructor Create(vCmd: TprmSQLCommand); overload;");
            t.Writeln("\t\tconstructor Create(vData: TJsonValue); overload;");
            t.Writeln("\t\tconstructor Create(const vData: TManagedParams); overload;");
            t.Writeln("\t\tprocedure LoadData(const vData: TManagedParams); overload;");
            t.Writeln("\t\tprocedure Clear;");
            // Gives a record keyed by ID a textual UID too. A record keyed by UID already has a
            // field of that name, which a function would clash with.
            if (idKey) t.Writeln("\t\tfunction UID: string;");
            t.Writeln("\tend;");
            t.Writeln();

            // --- its implementation
            m.Writeln("{ T" + n + "Rec }");
            if (idKey) {
                m.Writeln();
                m.Writeln("function T" + n + "Rec.UID: string;");
                m.Writeln("begin");
                m.Writeln("\tResult := ID.ToString;");
                m.Writeln("end;");
            }
            m.Writeln();
            m.Writeln("procedure T" + n + "Rec.Clear;");
            m.Writeln("begin");
            m.Writeln("  pmu.Clear<T" + n + "Rec>(Self);");
            m.Writeln("end;");
            m.Writeln();
            m.Writeln("constructor T" + n + "Rec.Create(vDummy: Byte);");
            m.Writeln("begin");
            m.Writeln("\tClear;");
            m.Writeln("end;");
            m.Writeln();

            m.Writeln("constructor T" + n + "Rec.Create(vData: TJsonValue);");
            m.Writeln("begin");
            // For Json the accessor comes before the index, as in vData.AsX['Name']; LoadData
            // below has them the other way round, vData['Name'].AsX.
            for (const TprmSQLItem* field : *fields) {
                const std::string name = field->GetDisplayName();
                const std::string as = FieldTypeToAsIdiomType(field->GetParam("DataType"));
                m.Writeln("\t" + Pad(FieldIdentifier(*field), 18) + " := vData." + as +
                          (named ? "[s" + name + "];" : "['" + name + "'];"));
            }
            hiddenLines();
            m.Writeln("end;");
            m.Writeln();

            // Repeats the condition of the two declarations above. A header without a body, or a
            // body without a header, would keep the unit from compiling.
            if (idKey || uidKey) {
                m.Writeln(idKey ? "constructor T" + n + "Rec.Create(vTR: TprmSQLTransaction; vID: Int64);"
                                : "constructor T" + n + "Rec.Create(vTR: TprmSQLTransaction; const vUID: string);");
                m.Writeln("begin");
                // A zero id or an empty UID means no row, so the record is cleared and the
                // database is not asked.
                m.Writeln(idKey ? "\tif vID=0 then begin Clear; Exit; end;"
                                : "\tif vUID='' then begin Clear; Exit; end;");
                m.Writeln("\tvar g := TSQLGather.Create(s" + n + ");");
                m.Writeln("\tg.RegisterField([" + FieldConstList(*fields) + "]);");
                m.Writeln(idKey ? "\tg.FilterData(s" + key->GetDisplayName() + ", vID);"
                                : "\tg.FilterStr(s" + key->GetDisplayName() + ", vUID);");
                // These lines are the same for each table. Filling the record is left to the
                // constructor that takes a command, called when Execute reports success, and the
                // finally part frees the command even if reading the row raises an exception.
                for (const char* line :
                     {"\tvar aCmd := vTR.CreateCommand;", "\ttry", "\t  aCmd.SQL.Text := g.MakeSelectSQL;",
                      "\t  if aCmd.Execute then", "\t    Create(aCmd);", "\tfinally", "\t  aCmd.Free", "\tend;"})
                    m.Writeln(line);
                m.Writeln("end;");
                m.Writeln();
            }

            // Hands over to LoadData, which is a plain procedure so that an existing record can be
            // loaded again in the same way.
            m.Writeln("constructor T" + n + "Rec.Create(const vData: TManagedParams);");
            m.Writeln("begin");
            m.Writeln("  LoadData(vData);");
            m.Writeln("end;");
            m.Writeln();

            m.Writeln("procedure T" + n + "Rec.LoadData(const vData: TManagedParams);");
            m.Writeln("begin");
            for (const TprmSQLItem* field : *fields) {
                const std::string name = field->GetDisplayName();
                const std::string as = FieldTypeToAsIdiomType(field->GetParam("DataType"));
                m.Writeln("\t" + Pad(FieldIdentifier(*field), 18) + " := vData[" +
                          (named ? "s" + name : "'" + name + "'") + "]." + as + ";");
            }
            hiddenLines();
            m.Writeln("end;");
            m.Writeln();
            m.Writeln();

            m.Writeln("constructor T" + n + "Rec.Create(vCmd: TprmSQLCommand);");
            m.Writeln("begin");
            // Clear comes first because the assignments below are conditional: a query that
            // returns fewer columns leaves the remaining members cleared instead of undefined.
            m.Writeln("\tClear;");
            for (const TprmSQLItem* field : *fields) {
                const std::string name = field->GetDisplayName();
                const std::string id = FieldIdentifier(*field);
                const std::string as = FieldTypeToAsIdiomType(field->GetParam("DataType"));
                // The nil test lets the same constructor serve queries that select only some of
                // the table's columns.
                if (named)
                    m.Writeln("\tif vCmd.Field[s" + Pad(name, 18) + "]<>nil then Self." + id + " := vCmd.Field[s" +
                              name + "]." + as + ";");
                else
                    m.Writeln("\tif vCmd.Field['" + name + "']<>nil then Self." + id + " := vCmd.Field['" + name +
                              "']." + as + ";");
            }
            m.Writeln("end;");
            m.Writeln();
        }
    }
    // The hook runs after the tables and receives both buffers, so added types follow the records
    // and their bodies follow the record methods.
    DoGenerateCustomElements(vItem, vTypes, vImplementation);
}

std::string TCustomSQLMaker::ElementsText(TprmSQLItem* vItem) {
    // ConstsName takes precedence; the name of the constants file is used when it is empty. With
    // UseUnits "A, B" and ConstsName "C" the clause gets the line "A, B, C,".
    std::string uses = vItem->GetParam("ConstsName");
    if (uses.empty()) uses = pmpUtils::ExtractFilePureName(vItem->GetParam("ConstsFile"));
    // Joined only to a list that has units: an empty one would leave ", ," in the uses clause.
    if (const std::string units = vItem->GetParam("UseUnits"); !units.empty())
        uses = uses.empty() ? units : units + ", " + uses;
    TprmSQLBuffer types;
    TprmSQLBuffer implementation;
    // Both parts are built before the unit's frame, because the frame needs to know whether there
    // are any types.
    DoGenerateElements(vItem, types, implementation);

    TprmSQLBuffer unit;
    // Delphi expects a unit to bear the name of its file, so the name is taken from the same
    // parameter that GenerateElements writes to.
    unit.Writeln("unit " + pmpUtils::ExtractFilePureName(vItem->GetParam("ElementsFile")) + ";");
    unit.Writeln();
    unit.Writeln("interface");
    unit.Writeln();
    unit.Writeln("uses");
    unit.Writeln("  SysUtils, Classes, Json,");
    if (!uses.empty()) unit.Writeln("  " + uses + ",");
    unit.Writeln("  pmpClasses, pmpUtils, prmSQL, prmDB;");
    // Pascal does not accept the word type with no declaration after it, so the heading is left
    // out when no types were generated.
    if (types.Count() > 0) {
        unit.Writeln();
        unit.Writeln("type");
        unit.Writeln();
        unit.Write(types.GetAsString());
    }
    unit.Writeln();
    unit.Writeln("implementation");
    unit.Writeln();
    unit.Write(implementation.GetAsString());
    unit.Writeln("end.");
    return unit.GetAsString();
}

void TCustomSQLMaker::GenerateElements(TprmSQLItem* vItem) {
    const std::string fileName = vItem->GetParam("ElementsFile");
    // An empty ElementsFile switches this output off, independently of the constants file.
    if (fileName.empty()) return;
    SaveAnsi(fileName, ElementsText(vItem));
}
