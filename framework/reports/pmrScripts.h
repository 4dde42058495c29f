#pragma once

// Report scripts in Lua 5.4.
//
// A design's code items "Start", "Details" and "Finish" become one script
// text (BuildScript) that runs while the report generates: start() before the
// first row, loop() for every new detail row (it may refuse, select, colour
// and change the row), finish() after the last row (it may sort and group).
//
// The interpreter is Debian's Lua 5.4 (liblua5.4.so.0), bound by name through
// TkvLibrary when the first script runs (TpmrLuaLibrary), so a client without
// scripts never loads it. TpmrLuaEngine owns one interpreter state in a
// sandbox: designs are edited by anyone with design rights, so a script gets
// only the base library without its file loaders (load takes text only),
// string, table, math and utf8; binary chunks are refused; every call runs
// under an instruction budget and a time budget, and the state's allocator
// keeps to a memory cap (TpmrScriptSettings). A script that runs out of any
// of them is stopped, logged and disabled; the report still finishes.
// The library's pattern functions (string.find, match, gmatch, gsub) run in
// C where the instruction hook never looks, and a pattern can backtrack for
// hours on a short text; the sandbox replaces them with a matcher of ours
// that counts its steps toward the instruction budget and looks at the clock
// as it goes. All calls of one engine together keep to the report's time
// budget, and the text a script writes into cells counts toward the cap.
//
// TLuaCallback adds the report's globals and functions (Skip, GroupBy, Sort,
// SortUp, SortDown) and is the engine the report keeps from Start until it
// is freed (it installs itself as TpmrCustomReport::ScriptMaker).

#include "base/commons/kvLibraries.h"
#include "framework/reports/pmrClasses.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;
struct lua_Debug;
struct luaL_Buffer;

// Settings of the script engines of the process; read when an engine opens.
struct TpmrScriptSettings {
    // The interpreter's shared library (a soname, or a path).
    std::string LibraryName = "liblua5.4.so.0";
    // Virtual-machine instructions one call (start, loop of one row, finish) may run.
    Int64 InstructionBudget = 20'000'000;
    // Wall-clock milliseconds one call may run.
    Integer TimeBudgetMs = 10'000;
    // Wall-clock milliseconds all calls of one generation may run together.
    Integer ReportTimeBudgetMs = 60'000;
    // Bytes the interpreter state may hold.
    size_t MemoryCap = 32u * 1024u * 1024u;
};

namespace pmrScripts {
// The process's settings: the built-in values unless code changed them.
TpmrScriptSettings& Settings();
// Where the budgets are kept: internal options of the client's local options
// (the options file beside the program), empty until an administrator sets
// them. ScriptInstructionBudget, ScriptTimeBudget and ScriptReportTimeBudget
// (milliseconds) and ScriptMemoryCap (bytes) are whole numbers above 0.
inline constexpr std::string_view OptionsGroup = "LocalGroup";
inline constexpr std::string_view InstructionBudgetOption = "ScriptInstructionBudget";
inline constexpr std::string_view TimeBudgetOption = "ScriptTimeBudget";
inline constexpr std::string_view ReportTimeBudgetOption = "ScriptReportTimeBudget";
inline constexpr std::string_view MemoryCapOption = "ScriptMemoryCap";
// Settings() with every budget the options store holds; an option that is no
// whole number above 0 is logged and left out. What an engine opens with.
TpmrScriptSettings StoredSettings();
// The script text of the report's code (see the source); the missing items
// "Details", "Finish" and "Start" are added empty, as the design keeps them.
std::string BuildScript(TpmrCodeCollection& Codes);
} // namespace pmrScripts

// The entry points of the Lua library the engines use.
class TpmrLuaLibrary : public TkvLibrary {
public:
    explicit TpmrLuaLibrary(std::string_view ALibraryName);
    std::string ClassName() const override { return "TpmrLuaLibrary"; }

    // Loads the library unless it is loaded; raises "Lua library \"<file>\"
    // not found" when there is no such file and "Failed to load Lua library
    // \"<file>\"" when it does not load or lacks an entry point.
    void LoadLua();

    using lua_CFunction = int (*)(lua_State*);
    using lua_Alloc = void* (*)(void*, void*, size_t, size_t);
    using lua_Hook = void (*)(lua_State*, lua_Debug*);
    using lua_KFunction = int (*)(lua_State*, int, intptr_t);

    lua_State* (*lua_newstate)(lua_Alloc, void*) = nullptr;
    void (*lua_close)(lua_State*) = nullptr;
    void (*lua_sethook)(lua_State*, lua_Hook, int, int) = nullptr;
    int (*lua_gettop)(lua_State*) = nullptr;
    void (*lua_settop)(lua_State*, int) = nullptr;
    void (*lua_pushvalue)(lua_State*, int) = nullptr;
    int (*lua_type)(lua_State*, int) = nullptr;
    int (*lua_toboolean)(lua_State*, int) = nullptr;
    double (*lua_tonumberx)(lua_State*, int, int*) = nullptr;
    const char* (*lua_tolstring)(lua_State*, int, size_t*) = nullptr;
    void* (*lua_touserdata)(lua_State*, int) = nullptr;
    void (*lua_pushnil)(lua_State*) = nullptr;
    void (*lua_pushnumber)(lua_State*, double) = nullptr;
    void (*lua_pushinteger)(lua_State*, long long) = nullptr;
    const char* (*lua_pushlstring)(lua_State*, const char*, size_t) = nullptr;
    const char* (*lua_pushstring)(lua_State*, const char*) = nullptr;
    void (*lua_pushboolean)(lua_State*, int) = nullptr;
    void (*lua_pushcclosure)(lua_State*, lua_CFunction, int) = nullptr;
    void (*lua_pushlightuserdata)(lua_State*, void*) = nullptr;
    int (*lua_getglobal)(lua_State*, const char*) = nullptr;
    void (*lua_setglobal)(lua_State*, const char*) = nullptr;
    void (*lua_createtable)(lua_State*, int, int) = nullptr;
    void (*lua_setfield)(lua_State*, int, const char*) = nullptr;
    int (*lua_setmetatable)(lua_State*, int) = nullptr;
    int (*lua_rawgeti)(lua_State*, int, long long) = nullptr;
    int (*lua_rawget)(lua_State*, int) = nullptr;
    void (*lua_rawset)(lua_State*, int) = nullptr;
    void (*lua_copy)(lua_State*, int, int) = nullptr;
    int (*lua_pcallk)(lua_State*, int, int, int, intptr_t, lua_KFunction) = nullptr;
    void (*lua_callk)(lua_State*, int, int, intptr_t, lua_KFunction) = nullptr;
    int (*lua_gettable)(lua_State*, int) = nullptr;
    const char* (*lua_typename)(lua_State*, int) = nullptr;
    const char* (*luaL_checklstring)(lua_State*, int, size_t*) = nullptr;
    long long (*luaL_optinteger)(lua_State*, int, long long) = nullptr;
    void (*luaL_checkstack)(lua_State*, int, const char*) = nullptr;
    int (*luaL_typeerror)(lua_State*, int, const char*) = nullptr;
    void (*luaL_buffinit)(lua_State*, luaL_Buffer*) = nullptr;
    char* (*luaL_prepbuffsize)(luaL_Buffer*, size_t) = nullptr;
    void (*luaL_addlstring)(luaL_Buffer*, const char*, size_t) = nullptr;
    void (*luaL_addvalue)(luaL_Buffer*) = nullptr;
    void (*luaL_pushresult)(luaL_Buffer*) = nullptr;
    int (*lua_error)(lua_State*) = nullptr;
    int (*luaL_loadbufferx)(lua_State*, const char*, size_t, const char*, const char*) = nullptr;
    void (*luaL_requiref)(lua_State*, const char*, lua_CFunction, int) = nullptr;
    int (*luaopen_base)(lua_State*) = nullptr;
    int (*luaopen_string)(lua_State*) = nullptr;
    int (*luaopen_table)(lua_State*) = nullptr;
    int (*luaopen_math)(lua_State*) = nullptr;
    int (*luaopen_utf8)(lua_State*) = nullptr;

protected:
    void Link() override;
};

namespace pmrScripts {
// The library of the process, made (not loaded) on first use with the
// settings' file name; a changed name makes a new binder.
TpmrLuaLibrary& LuaLibrary();
} // namespace pmrScripts

// One Lua interpreter state in the sandbox (see the header comment).
class TpmrLuaEngine : public TObject {
public:
    // A function of ours the script calls: it reads its arguments from the
    // state and answers the number of results it pushed. It may raise; the
    // message then ends the script function as a Lua error.
    using TFunction = std::function<int(lua_State* L)>;

    TpmrLuaEngine() = default;
    ~TpmrLuaEngine() override;
    std::string ClassName() const override { return "TpmrLuaEngine"; }

    // Loads the library (when needed), makes the state, opens the sandbox's
    // libraries and registers the functions (RegisterFunctions).
    void Open();
    bool IsOpen() const { return FState != nullptr; }
    // Compiles the text (binary chunks refused) and leaves it on the stack; the status.
    int LoadText(std::string_view Text, const char* ChunkName = "=report");
    // Runs what LoadText left (defining the script's functions); the status.
    int RunLoaded();
    // Calls the global function without arguments; the status.
    int Call(const char* FunctionName);

    bool HasError() const { return FHasError; }
    const std::string& LastError() const { return FLastError; }
    lua_State* State() const { return FState; }
    TpmrLuaLibrary& Lua() const { return *FLib; }
    size_t MemoryUsed() const { return FMemoryUsed; }
    // Bytes the script added to cell texts; they count toward the cap.
    size_t CellTextHeld() const { return FCellText; }

    // Counts work our own functions do for the script toward the budgets;
    // raises (and stops the script) once one is spent.
    void ChargeSteps(Int64 Steps) {
        FInstructions += Steps;
        if (FInstructions >= FNextBudgetLook) LookAtBudgets();
    }
    // A script's cell text of OldSize bytes becomes NewSize bytes; raises
    // (and stops the script) when the growth would pass the memory cap.
    void ChargeCellText(size_t OldSize, size_t NewSize);

    // Small helpers over the state for the functions.
    void SetGlobal(const char* Name, double Value);
    void SetGlobal(const char* Name, bool Value);
    void SetGlobal(const char* Name, const std::string& Value);
    void SetGlobalNil(const char* Name);
    void SetGlobalPointer(const char* Name, void* Value);
    // Truth of a global: nil gives -1, else 0 or 1.
    int GlobalTruth(const char* Name);
    // The global as a number; false when it is neither a number nor a text that reads as one.
    bool GlobalNumber(const char* Name, double& Value);
    // Whether the global holds a Boolean; its value in Value.
    bool GlobalBoolean(const char* Name, bool& Value);
    // A number; a whole one as a Lua integer.
    void PushNumber(lua_State* L, double Value);
    // The argument at Index as text (numbers converted); empty for other kinds.
    std::string ArgText(lua_State* L, int Index);
    // A table global whose reads call Read (key at 2) and writes Write (key at 2, value at 3).
    void SetProxyTable(const char* Name, TFunction Read, TFunction Write);

protected:
    // The global's value pushed, and its kind; and the value on top popped
    // into the global. Raw: a metatable the script gave the globals table
    // never runs outside protected mode.
    int GetGlobalRaw(const char* Name);
    void SetGlobalRaw(const char* Name);
    // Registers the engine's own functions as globals; nothing here.
    virtual void RegisterFunctions() {}
    void RegisterFunction(const char* Name, TFunction Function);
    // One line of the script's print.
    virtual void DoPrint(const std::string& Text);
    // Keeps the message in LastError and logs "***** <message> *****".
    virtual void DoError(const std::string& Message);
    // HasError for the statuses above a run-time error and for a script
    // stopped by a budget.
    virtual void Report(int Status);

private:
    static void* Allocate(void* UserData, void* Block, size_t OldSize, size_t NewSize);
    static void CountHook(lua_State* L, lua_Debug* Debug);
    static int Trampoline(lua_State* L);
    static TpmrLuaEngine* EngineOf(lua_State* L);
    void OpenSandbox();
    void RegisterPatternFunctions();
    int Protected(int Arguments);
    // The reason a budget is spent, or nullptr.
    const char* BudgetSpent() const;
    void LookAtBudgets();
    // From now on every instruction raises, so a pcall in the script cannot
    // catch the stop and go on.
    void StopScript(const char* Reason);
    int Finished(int Status);
    // Pushes a closure of ours (function Index) with the engine as upvalue.
    void PushFunction(size_t Index);
    int AddFunction(TFunction Function);

    TpmrLuaLibrary* FLib = nullptr;
    lua_State* FState = nullptr;
    std::vector<TFunction> FFunctions;
    bool FHasError = false;
    std::string FLastError;
    std::string FPendingError; // a function's failure, raised once its frame is left
    size_t FMemoryUsed = 0;
    size_t FMemoryCap = 0;
    Int64 FInstructionBudget = 0;
    Integer FTimeBudgetMs = 0;
    Int64 FReportTimeBudgetMs = 0;
    Int64 FInstructions = 0;
    Int64 FNextBudgetLook = 0;
    Int64 FCallStartUs = 0;
    Int64 FScriptTimeUs = 0; // of the calls before this one
    size_t FCellText = 0;
    size_t FMatchIterator = 0;
    bool FBudgetHit = false;
    const char* FStopReason = nullptr; // why, once FBudgetHit
    bool FEnforceCap = false;
};

// The engine of a report's generation: the report's globals and functions.
class TLuaCallback : public TpmrLuaEngine, public IpmrReportScript {
public:
    explicit TLuaCallback(TpmrCustomReport* AReport) : FReport(AReport) {}
    std::string ClassName() const override { return "TLuaCallback"; }

    TpmrCustomReport* CSReport() const { return FReport; }
    // Builds the script, opens the engine, loads and runs it and calls start;
    // nullptr when the script failed to load or run (the failure is logged).
    // A missing library raises.
    static std::unique_ptr<TLuaCallback> Start(TpmrCustomReport* Report);

    // One script function: with a row, the row globals around the call and
    // the answers read back into the row; Accept updated from the script.
    void Execute(TpmrRow* Row, const char* FunctionName, bool& Accept);
    void AcceptNewRow(TpmrRow* Row, bool& Accept) override;
    void Finish() override;
    // The row the tables reach; only during a loop call.
    TpmrRow* CurrentRow() const { return FCurrentRow; }

protected:
    void RegisterFunctions() override;
    // The globals of the report (title, the tables, the colours), then the
    // report's own (TpmrCustomReport::PrepareCode); runs after the text
    // loaded and before it runs.
    virtual void PrepareCode();

private:
    void Skip();
    void Sort(lua_State* L, bool Descending);
    void GroupBy(lua_State* L);
    void CheckFinished() const;
    TkvrCell* CurrentCell(lua_State* L);

    TpmrCustomReport* FReport;
    TpmrRow* FCurrentRow = nullptr;
    bool FSkip = false;
    bool FHasDetails = false;
    bool FHasFinish = false;
    std::string FText; // a cell text while it is pushed
};
