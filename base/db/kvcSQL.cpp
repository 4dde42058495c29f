/*
 * Carries out the engine-independent half of the SQL layer: it runs scripts, clones and reconnects
 * connections, and turns marked SQL text into engine text with parameters. Scripts are cut into
 * statements by one splitter, which feeds lines into a command's text and runs it at each
 * terminator; the transaction and the command each supply their own callbacks. For parsing, a
 * command hands itself to its processed text, a scanner walks the characters once and records
 * every marker it names, and the command's parameters and binds are then rebuilt from that list.
 * Changing the command's text discards the parse, so a new one must precede the next use.
 */
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <exception>

namespace kvcSQL {

std::function<void(TkvcSQLConnection& Connection)> ReconnectProc;

} // namespace kvcSQL

namespace {

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than Tail. An empty Tail matches every text, which is what makes each line a statement
// of its own.
bool EndsWithText(std::string_view Text, std::string_view Tail) {
    return Tail.size() <= Text.size() && rtl::SameText(Text.substr(Text.size() - Tail.size()), Tail);
}

// Splits a script into statements: collects lines through AddLine and calls
// Run at every line that ends with Terminator, and once at the end. With
// TrimLines the lines are trimmed and empty ones skipped.
template <typename AddLine, typename Run>
void ForEachStatement(const TStrings& Lines, const std::string& Terminator, bool TrimLines, AddLine&& addLine,
                      Run&& run) {
    for (const std::string& line : Lines) {
        const std::string text = TrimLines ? rtl::Trim(line) : line;
        if (TrimLines && text.empty()) continue;
        // The test sees the line as kept: without TrimLines, a blank after the terminator means
        // the line does not end a statement.
        if (EndsWithText(text, Terminator)) {
            const std::string rest = text.substr(0, text.size() - Terminator.size());
            const std::string trimmed = rtl::Trim(rest);
            // A line holding only the terminator adds nothing but still runs what was collected
            // before it.
            if (!trimmed.empty()) addLine(TrimLines ? trimmed : rest);
            run();
        } else {
            addLine(text);
        }
    }
    // Runs a last statement that has no terminator. When the script did end with one, nothing is
    // collected here, so run must accept being called with no lines.
    run();
}

// Runs the statement collected in Command when there is one: the counter
// numbers the statements that ran; a failure gets Break, " on script number"
// and the number appended.
void RunStatement(TkvcSQLCommand& Command, Integer& Counter, std::string_view Break) {
    // An empty statement returns before the counter moves, so two terminators in a row do not
    // shift the script numbers.
    if (Command.SQL().Count() == 0) return;
    try {
        Command.Execute();
    } catch (Exception& e) {
        // The command may have no connection, in which case an empty password is passed on.
        const TkvcSQLConnection* connection = Command.Connection();
        kvcCommons::AppendToMessage(e, std::string(Break) + " on script number " + std::to_string(Counter),
                                    connection ? connection->Password() : std::string());
        // The exception was caught by reference and is rethrown bare, so callers still receive its
        // own class. The counter and the command's text stay at the failed statement.
        throw;
    }
    ++Counter;
    // A statement that returned rows leaves the command open; it is closed before its text is
    // emptied for the next one.
    if (Command.Active()) Command.Close();
    Command.SQL().Clear();
}

} // namespace

// --- TkvcSQLConnection -----------------------------------------------------------

std::unique_ptr<TkvcSQLTransaction> TkvcSQLConnection::CreateTransaction() {
    return DoCreateTransaction();
}

void TkvcSQLConnection::Execute(const std::string& SQL) {
    // Running nothing on a closed connection would report success for a
    // statement that never ran.
    CheckActive();
    DoExecute(SQL);
}

void TkvcSQLConnection::Execute(std::string_view Format, const std::vector<FormatArg>& Args) {
    Execute(rtl::Format(Format, Args));
}

void TkvcSQLConnection::DoExecute(const std::string& /*SQL*/) {
    throw Exception("Execute is not suported in " + EngineName());
}

// The sequence is read in a transaction of its own, not in one the caller has open. The command is
// declared after the transaction, so it is destroyed first, while the transaction it is linked to
// still exists.
Int64 TkvcSQLConnection::NextID(const std::string& Name, Integer Step) {
    const std::string sql = GetNextIDSQL(Name, Step);
    if (sql.empty()) return 0;
    std::unique_ptr<TkvcSQLTransaction> transaction = CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
    command->Execute();
    // Being done right after Execute means that the statement gave no row.
    if (command->Done() || command->Fields() == nullptr || command->Fields()->Count() == 0) return 0;
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

std::unique_ptr<TkvcSQLConnection> TkvcSQLConnection::NewClone(const std::string& Resource) {
    // Creates an object of the runtime class, so that calling this on an engine's connection gives
    // that engine's connection.
    std::unique_ptr<TkvcConnection> made = ClassType().Create();
    auto* sql = dynamic_cast<TkvcSQLConnection*>(made.get());
    if (sql == nullptr) throw EInvalidCast(made->ClassName() + " is not a TkvcSQLConnection");
    // Ownership moves from the base pointer to the derived one. Until the release on the next
    // statement both hold the object, so nothing that can raise may come between them.
    std::unique_ptr<TkvcSQLConnection> clone(sql);
    (void)made.release();
    clone->SetResource(Resource);
    clone->SetHost(Host());
    clone->SetPort(Port());
    clone->SetUserName(UserName());
    clone->SetPassword(Password());
    // The engine's hook runs last and finds the common settings already in place. The clone is not
    // connected yet; that is left to the callers.
    DoClone(clone.get());
    return clone;
}

std::unique_ptr<TkvcSQLConnection> TkvcSQLConnection::Clone(const std::string& Resource, bool AutoConnect) {
    try {
        std::unique_ptr<TkvcSQLConnection> clone = NewClone(Resource);
        if (AutoConnect) clone->Connect();
        return clone;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TkvcSQLConnection::CloneExecute(const std::string& Resource, const std::string& SQL) {
    std::unique_ptr<TkvcSQLConnection> clone = NewClone(Resource);
    clone->Connect();
    clone->Execute(SQL);
}

void TkvcSQLConnection::CloneExecute(const std::string& Resource, std::string_view Format,
                                     const std::vector<FormatArg>& Args) {
    CloneExecute(Resource, rtl::Format(Format, Args));
}

void TkvcSQLConnection::Reconnect() {
    if (TestConnected()) return;
    // Set before the routine runs, so that code called from it can see that a reconnect is under
    // way. Without an installed routine, or when the routine does not restore the session, this
    // method returns normally with the mark still set.
    FIsReconnecting = true;
    try {
        if (kvcSQL::ReconnectProc) kvcSQL::ReconnectProc(*this);
    } catch (...) {
        // The routine may have restored the session before it raised, so the state is tested again
        // rather than assumed lost.
        if (TestConnected()) FIsReconnecting = false;
        throw;
    }
    if (TestConnected()) FIsReconnecting = false;
}

// --- TkvcSQLTransaction ----------------------------------------------------------

TkvcSQLConnection* TkvcSQLTransaction::Connection() const {
    // The qualified call reaches the base method that this one hides; an unqualified call would
    // call itself without end.
    return kvcCommons::CheckedCast<TkvcSQLConnection>(TkvcTransaction::Connection(),
                                                      "The connection of a SQL transaction");
}

std::unique_ptr<TkvcSQLCommand> TkvcSQLTransaction::CreateCommand(const std::string& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = DoCreateCommand();
    command->SetLink(this);
    if (!SQL.empty()) command->SetSQLText(SQL);
    return command;
}

void TkvcSQLTransaction::Execute(const std::string& SQL) {
    // The command is a temporary that lives until the end of this statement, so rows it returns
    // cannot be read by the caller.
    CreateCommand(SQL)->Execute();
}

void TkvcSQLTransaction::Execute(std::string_view Format, const std::vector<FormatArg>& Args) {
    Execute(rtl::Format(Format, Args));
}

void TkvcSQLTransaction::RunScript(const TStrings& Lines, bool AutoCommit, const std::string& Terminator,
                                   std::string_view Break) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand();
    command->SetProcessSQL(false);
    Integer counter = 1;
    ForEachStatement(
        Lines, Terminator, true, [&](const std::string& Line) { command->SQL().Add(Line); },
        [&] {
            // RunStatement makes the same test, but without this one an empty statement would
            // still reach CommitRetaining.
            if (command->SQL().Count() == 0) return;
            RunStatement(*command, counter, Break);
            if (AutoCommit) CommitRetaining();
        });
}

void TkvcSQLTransaction::ExecuteScript(const TStrings& Lines, bool AutoCommit, const std::string& Terminator) {
    RunScript(Lines, AutoCommit, Terminator, "\r");
}

void TkvcSQLTransaction::ExecuteFile(const std::string& FileName, bool AutoCommit, const std::string& Terminator) {
    TStringList lines;
    // The whole file is read before its first statement runs.
    lines.LoadFromFile(FileName, TEncoding::UTF8);
    RunScript(lines, AutoCommit, Terminator, "\r\n");
}

// --- TkvcProcessedSQL ------------------------------------------------------------

TkvcSQLName* TkvcProcessedSQL::Add(Integer ID, const std::string& Name, Integer Position) {
    auto item = rtl::New<TkvcSQLName>(ID, Name, Position);
    // The pointer is taken before the move empties item. The list owns the object afterwards, so
    // the result is only valid while the entry stays in the list.
    TkvcSQLName* added = item.get();
    Add(std::move(item));
    return added;
}

void TkvcProcessedSQLText::Clear() {
    TkvcProcessedSQL::Clear();
    FText.clear();
}

namespace {

// Only ASCII counts, whatever the locale: an accented letter ends a name.
bool IsNameChar(char32_t C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
}

// One scan of the parser over the trimmed text plus one space. Positions are
// 1-based and count UTF-16 units, as do the recorded positions in Text.
class TSQLScanner {
public:
    TSQLScanner(std::string_view Source, char32_t Prefix, std::string ParamChar, TkvcParseSQLOptions Options,
                bool ReplaceParams, TkvcProcessedSQL& Names)
        : FPrefix(Prefix), FParamChar(std::move(ParamChar)), FOptions(Options), FReplaceParams(ReplaceParams),
          FNames(Names) {
        size_t at = 0;
        Integer position = 1;
        while (at < Source.size()) {
            const char32_t c = rtl::Utf8Decode(Source, at);
            FChars.push_back(c);
            FPositions.push_back(position);
            // A character above 0xFFFF takes two UTF-16 units: with "a" at 1 and such a character
            // at 2, the next one stands at 4.
            position += c > 0xFFFF ? 2 : 1;
        }
    }

    std::string Run() {
        // The handlers move FAt themselves when they consume a second character; the loop then
        // steps past the last one consumed.
        for (FAt = 0; FAt < FChars.size(); ++FAt) {
            switch (FState) {
            case TState::Normal:
                Normal();
                break;
            case TState::Comment:
                Comment();
                break;
            case TState::String:
                String();
                break;
            case TState::Name:
                Name();
                break;
            }
        }
        return FText;
    }

private:
    enum class TState { Normal, Comment, String, Name };

    char32_t Current() const { return FChars[FAt]; }
    bool HasNext() const { return FAt + 1 < FChars.size(); }
    char32_t Next() const { return HasNext() ? FChars[FAt + 1] : U'\0'; }
    Integer Position() const { return FPositions[FAt]; }

    // FUnits is counted beside FText because FText is UTF-8, so its size in bytes is not a
    // position: a two-byte letter is one unit.
    void Emit(char32_t C) {
        rtl::Utf8Encode(C, FText);
        FUnits += C > 0xFFFF ? 2 : 1;
    }
    void Emit(std::string_view Text) {
        FText += Text;
        FUnits += static_cast<Integer>(rtl::Utf16Length(Text));
    }
    // Copies the next character without looking at it.
    void EmitNextUnexamined() {
        if (!HasNext()) return;
        ++FAt;
        Emit(Current());
    }

    void Normal() {
        const char32_t c = Current();
        if (c == '\'' || c == '"') {
            // Remembers which quote opened the string, so that the apostrophe in "it's" does not
            // close it.
            FQuote = c;
            FState = TState::String;
            Emit(c);
        } else if (c == FPrefix) {
            // The engine's marker is written before the name is known. Name() adds the number or
            // the name when the options ask for it; otherwise the name stays out of the text.
            Emit(FParamChar);
            FMarkerPosition = Position();
            FState = TState::Name;
            FName.clear();
            FFirstNameChar = true;
            FQuotedName = false;
        } else if (c == '/' && Next() == '*') {
            Emit(c);
            ++FAt;
            Emit(Current());
            FState = TState::Comment;
        } else {
            Emit(c);
        }
    }

    void Comment() {
        if (!HasNext()) throw EkvcException("Done in comment detected: " + std::to_string(Position()));
        if (Current() == '*' && Next() == '/') {
            Emit(Current());
            ++FAt;
            Emit(Current());
            FState = TState::Normal;
        } else {
            Emit(Current());
        }
    }

    void String() {
        // The last character is the space ParseSQL appends, so still being inside the string there
        // means that it was never closed. For "select 'a" the reported position is 10, that of the
        // space.
        if (!HasNext()) throw EkvcException("Done in string detected: " + std::to_string(Position()));
        const char32_t c = Current();
        Emit(c);
        if (c != FQuote) return;
        // In 'it''s' the first quote of the pair takes the second along; examined by itself, the
        // second would close the string.
        if (Next() == FQuote)
            EmitNextUnexamined(); // a doubled quote stays in the string
        else
            FState = TState::Normal;
    }

    void Name() {
        const char32_t c = Current();
        if (FQuotedName) {
            if (c == '"') {
                // No value could ever be given to a parameter without a name.
                if (FName.empty())
                    throw EkvcException("Parameter name expected: the quoted name of the marker at " +
                                        std::to_string(FMarkerPosition) + " is empty");
                FNames.Add(FID, FName, -1);
                FState = TState::Normal;
                EmitNextUnexamined();
                return;
            }
            if (!HasNext()) throw EkvcException("Done in string detected: " + std::to_string(Position()));
            rtl::Utf8Encode(c, FName);
            return;
        }
        if (FFirstNameChar && c == '"') {
            FQuotedName = true;
            FFirstNameChar = false;
            return;
        }
        const bool accepted = FFirstNameChar ? (c == ' ' || IsNameChar(c)) : IsNameChar(c);
        if (!accepted) {
            if (!FOptions.Contains(psoGenerateParams)) throw EkvcException("Parameter name expected");
            // With "?" as the engine's marker, "in (?, ?)" keeps its text and gives the names
            // "_Param_1" and "_Param_2".
            FNames.Add(FID, "_Param_" + std::to_string(FID), -1);
            ++FID;
            FState = TState::Normal;
            Emit(c);
            return;
        }
        FFirstNameChar = false;
        rtl::Utf8Encode(c, FName);
        if (FOptions.Contains(psoAddParamsNames)) Emit(c);
        // Looks one character ahead, so that the name is completed on its own last character.
        if (IsNameChar(Next())) return;
        if (FOptions.Contains(psoAddParamsID) && !FReplaceParams) Emit(std::to_string(FID));
        // The position is the length of the output so far. With "$" and psoAddParamsID, "a=?x or
        // b=?x" becomes "a=$1 or b=$2", recorded as x at 4 and x at 12.
        FNames.Add(FID, FName, FUnits);
        if (FOptions.Contains(psoAddParamsID)) ++FID;
        FState = TState::Normal;
        EmitNextUnexamined();
    }

    const char32_t FPrefix;
    const std::string FParamChar;
    const TkvcParseSQLOptions FOptions;
    const bool FReplaceParams;
    TkvcProcessedSQL& FNames;

    std::vector<char32_t> FChars;
    // Runs parallel to FChars: the same index gives a character and its position.
    std::vector<Integer> FPositions;
    size_t FAt = 0;
    TState FState = TState::Normal;
    char32_t FQuote = 0;
    std::string FName;
    bool FFirstNameChar = false;
    bool FQuotedName = false;
    Integer FMarkerPosition = 0;
    Integer FID = 1;
    std::string FText;
    Integer FUnits = 0;
};

} // namespace

void TkvcProcessedSQLText::ParseSQL(TkvcSQLCommand& Command, TkvcParseSQLOptions Options) {
    const std::string sql = Command.SQL().Text();
    const std::string trimmed = rtl::Trim(sql);
    if (trimmed.empty()) throw EkvcException("Empty SQL to parse!");
    if (!Command.ProcessSQL() || Options.Contains(psoNoParams)) {
        FText = sql;
        return;
    }
    // The scanner appends to this list, so it must start empty. If the scan raises, the text stays
    // empty and the command's parameters and binds are still the former ones, as they are cleared
    // only after it.
    Clear();
    TkvcSQLConnection* connection = Command.Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    // The cast keeps a prefix above 127 from being sign-extended into a value that no decoded
    // character could equal.
    TSQLScanner scanner(trimmed + " ", static_cast<unsigned char>(Command.ParamPrefix()), connection->GetParamChar(),
                        Options, Command.Options().Contains(cmoReplaceParams), *this);
    FText = scanner.Run();
    Command.Params().Clear();
    Command.Binds().Clear();
    // One bind is added per occurrence, in text order, while a repeated name leads to the same
    // parameter: "a=?x or b=?x" gives one parameter and two binds.
    for (const TkvcSQLName* name : *this)
        Command.Binds().Add(Command.Params().Require(name->Name));
}

// --- TkvcSQLCommand --------------------------------------------------------------

void TkvcSQLCommand::Created() {
    TkvcCommand::Created();
    // Made here and not in the constructor, where the virtual call would not reach an engine's
    // override.
    FProcessedSQL = CreateProcessedSQL();
}

TkvcSQLTransaction* TkvcSQLCommand::Transaction() const {
    return kvcCommons::CheckedCast<TkvcSQLTransaction>(TkvcCommand::Transaction(), "The transaction of a SQL command");
}

TkvcSQLConnection* TkvcSQLCommand::Connection() const {
    const TkvcSQLTransaction* transaction = Transaction();
    return transaction ? transaction->Connection() : nullptr;
}

void TkvcSQLCommand::Prepare(const std::string& SQL) {
    SetSQLText(SQL);
    Prepare();
}

void TkvcSQLCommand::ParseSQL(TkvcParseSQLOptions Options) {
    FProcessedSQL->ParseSQL(*this, Options);
}

std::string TkvcSQLCommand::GetProcessedSQL() const {
    if (Options().Contains(cmoReplaceParams))
        throw EkvcException("Parameter values are sent as binds only, they are never replaced in the SQL text");
    return FProcessedSQL->SQL();
}

void TkvcSQLCommand::ExecuteScript(const TStrings& Lines, const std::string& Terminator) {
    Integer counter = 1;
    // Lines are added to this command's own text, so text already there becomes the start of the
    // first statement. After a complete run the text is empty.
    ForEachStatement(
        Lines, Terminator, false, [&](const std::string& Line) { SQL().Add(Line); },
        [&] { RunStatement(*this, counter, "\r"); });
}

void TkvcSQLCommand::DoParse() {
    // With psoNoParams the text is not scanned, but the engine still gets it.
    ParseSQL(GetParseOptions());
}

void TkvcSQLCommand::DoRequestChanged(TObject* Sender) {
    TkvcCommand::DoRequestChanged(Sender);
    // The request may change before Created has made the object, hence the test. Clearing keeps
    // the engine from being handed the text of an earlier statement.
    if (FProcessedSQL) FProcessedSQL->Clear();
}

// --- TkvcSQLResource -------------------------------------------------------------

TkvcSQLText* TkvcSQLResource::Add(const std::string& Name, const std::string& Text) {
    auto item = rtl::New<TkvcSQLText>();
    item->SetName(Name);
    item->SetText(Text);
    // Taken before the move, as the list owns the item from then on.
    TkvcSQLText* added = item.get();
    Add(std::move(item));
    return added;
}
