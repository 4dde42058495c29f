/*
 * Runs report scripts in an embedded Lua 5.4 interpreter whose library is loaded at run time.
 * TLuaCallback::Start joins the report's code parts into one text, opens an engine, compiles the
 * text, publishes the report's tables and colours as globals and runs it; afterwards loop serves
 * the rows and finish the end. Running code passes through TpmrLuaEngine::Protected, which arms
 * the instruction, time and memory limits that the count hook, the allocator and the host
 * functions consult. Host functions enter through Trampoline, which turns C++ exceptions into Lua
 * errors. The string pattern functions are replaced by a matcher that counts its steps.
 */
#include "framework/reports/pmrScripts.h"
#include "framework/reports/pmrNodes.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <limits>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

// Types, constants and pure macros only: every entry point is reached
// through TpmrLuaLibrary, never linked.
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>

// --- settings and the script text ----------------------------------------------------------------

namespace pmrScripts {

// One process-wide object, handed out by reference so callers can change it. LuaLibrary reads the
// library name from it at each call, while an engine takes its limits once, in Open: a change
// reaches engines opened later, not those already open.
TpmrScriptSettings& Settings() {
    static TpmrScriptSettings settings;
    return settings;
}

namespace {

// The option's whole number in 1 .. Limit; nothing for an empty option, and
// nothing, logged, for any other text.
std::optional<Int64> StoredBudget(std::string_view Name, Int64 Limit) {
    const std::string text = rtl::Trim(prmEngines::OptionManager()->Option(std::string(Name))->AsString());
    if (text.empty()) return std::nullopt;
    Int64 value = 0;
    // from_chars stops at the first character that is no digit, so end must reach the end of the
    // text: "500" gives 500, while "500ms" stops after three characters and "0" fails the range
    // test, and both are logged. A number too large for Int64 comes back as an error code, not as
    // a wrapped value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && value > 0 && value <= Limit) return value;
    prmClasses::LogWriteln("Cannot read option \"" + std::string(Name) + "\": \"" + text +
                           "\" is not a whole number from 1 to " + std::to_string(Limit));
    return std::nullopt;
}

// Registers the budgets with the local options, so that the options file
// is read into them when the client starts.
const struct TScriptOptionsRegistrar {
    // The work is done in the constructor of a namespace-scope object, so the four options are
    // created while the program's static objects are built, without a call from elsewhere.
    TScriptOptionsRegistrar() {
        for (std::string_view name :
             {InstructionBudgetOption, TimeBudgetOption, ReportTimeBudgetOption, MemoryCapOption})
            TprmCustomOption::Create<TprmInternalOption>(std::string(OptionsGroup), std::string(name), "");
    }
} ScriptOptionsRegistrar;

} // namespace

// Starts from a copy of Settings() and replaces the limits whose option holds a usable number. An
// empty or unreadable option therefore leaves the default of that one limit in force, and the
// shared settings stay unchanged.
TpmrScriptSettings StoredSettings() {
    TpmrScriptSettings settings = Settings();
    if (auto value = StoredBudget(InstructionBudgetOption, std::numeric_limits<Int64>::max()))
        settings.InstructionBudget = *value;
    // The upper bound is Integer's largest value, so the narrowing cast loses nothing. The
    // instruction budget is bounded by Int64 alone because it is not narrowed.
    if (auto value = StoredBudget(TimeBudgetOption, std::numeric_limits<Integer>::max()))
        settings.TimeBudgetMs = Integer(*value);
    if (auto value = StoredBudget(ReportTimeBudgetOption, std::numeric_limits<Integer>::max()))
        settings.ReportTimeBudgetMs = Integer(*value);
    // The cap is in bytes and at most 1 << 40, that is 1,099,511,627,776. This keeps the sums that
    // Allocate and ChargeCellText compare with it far from overflowing a 64-bit size_t.
    if (auto value = StoredBudget(MemoryCapOption, Int64(1) << 40)) settings.MemoryCap = size_t(*value);
    return settings;
}

namespace {

// Lua counts a lone carriage return as a line end. The parts thus stay on lines of their own, and
// the closing "end" is not swallowed when the code's last line is a comment.
const char* const CR = "\r";

// An empty part defines no function at all. TLuaCallback therefore checks that a part has code
// before it calls loop, finish or start, since calling an undefined global would be a run-time
// error.
void AppendFunction(std::string& Text, const char* Header, const std::string& Code) {
    if (Code.empty()) return;
    Text += Header;
    Text += CR;
    Text += Code;
    Text += CR;
    Text += "end";
    Text += CR;
}

} // namespace

// With "Skip()" under Details and the other two parts empty, the text has four lines:
// "abs=math.abs", "function loop()", "Skip()" and "end". Compiling it defines nothing yet; running
// it as a chunk sets abs and the functions, so the math library must be open by then and RunLoaded
// must come before the first Call.
std::string BuildScript(TpmrCodeCollection& Codes) {
    std::string text = "abs=math.abs";
    text += CR;
    AppendFunction(text, "function loop()", Codes.GetFound("Details")->Code());
    AppendFunction(text, "function finish()", Codes.GetFound("Finish")->Code());
    AppendFunction(text, "function start()", Codes.GetFound("Start")->Code());
    return text;
}

} // namespace pmrScripts

// --- the library ----------------------------------------------------------------------------------

TpmrLuaLibrary::TpmrLuaLibrary(std::string_view ALibraryName) : TkvLibrary(ALibraryName) {}

// Clears the whole set of pointers before the first lookup, so that if the lookups stop part way
// the rest are null instead of addresses from an earlier load. A new entry point needs its member,
// a line in this half and a line in the half below.
void TpmrLuaLibrary::Link() {
    RaiseError = true;
    lua_newstate = nullptr;
    lua_close = nullptr;
    lua_sethook = nullptr;
    lua_gettop = nullptr;
    lua_settop = nullptr;
    lua_pushvalue = nullptr;
    lua_type = nullptr;
    lua_toboolean = nullptr;
    lua_tonumberx = nullptr;
    lua_tolstring = nullptr;
    lua_touserdata = nullptr;
    lua_pushnil = nullptr;
    lua_pushnumber = nullptr;
    lua_pushinteger = nullptr;
    lua_pushlstring = nullptr;
    lua_pushstring = nullptr;
    lua_pushboolean = nullptr;
    lua_pushcclosure = nullptr;
    lua_pushlightuserdata = nullptr;
    lua_getglobal = nullptr;
    lua_setglobal = nullptr;
    lua_createtable = nullptr;
    lua_setfield = nullptr;
    lua_setmetatable = nullptr;
    lua_rawgeti = nullptr;
    lua_rawget = nullptr;
    lua_rawset = nullptr;
    lua_copy = nullptr;
    lua_pcallk = nullptr;
    lua_callk = nullptr;
    lua_gettable = nullptr;
    lua_typename = nullptr;
    luaL_checklstring = nullptr;
    luaL_optinteger = nullptr;
    luaL_checkstack = nullptr;
    luaL_typeerror = nullptr;
    luaL_buffinit = nullptr;
    luaL_prepbuffsize = nullptr;
    luaL_addlstring = nullptr;
    luaL_addvalue = nullptr;
    luaL_pushresult = nullptr;
    lua_error = nullptr;
    luaL_loadbufferx = nullptr;
    luaL_requiref = nullptr;
    luaopen_base = nullptr;
    luaopen_string = nullptr;
    luaopen_table = nullptr;
    luaopen_math = nullptr;
    luaopen_utf8 = nullptr;
    // The names are the functions the library exports. Lua's convenience names such as lua_pop,
    // lua_pcall and lua_tonumber are macros with no symbol of their own, which is why the code
    // here calls lua_settop, lua_pcallk and lua_tonumberx directly.
    GetAddress(lua_newstate, "lua_newstate");
    GetAddress(lua_close, "lua_close");
    GetAddress(lua_sethook, "lua_sethook");
    GetAddress(lua_gettop, "lua_gettop");
    GetAddress(lua_settop, "lua_settop");
    GetAddress(lua_pushvalue, "lua_pushvalue");
    GetAddress(lua_type, "lua_type");
    GetAddress(lua_toboolean, "lua_toboolean");
    GetAddress(lua_tonumberx, "lua_tonumberx");
    GetAddress(lua_tolstring, "lua_tolstring");
    GetAddress(lua_touserdata, "lua_touserdata");
    GetAddress(lua_pushnil, "lua_pushnil");
    GetAddress(lua_pushnumber, "lua_pushnumber");
    GetAddress(lua_pushinteger, "lua_pushinteger");
    GetAddress(lua_pushlstring, "lua_pushlstring");
    GetAddress(lua_pushstring, "lua_pushstring");
    GetAddress(lua_pushboolean, "lua_pushboolean");
    GetAddress(lua_pushcclosure, "lua_pushcclosure");
    GetAddress(lua_pushlightuserdata, "lua_pushlightuserdata");
    GetAddress(lua_getglobal, "lua_getglobal");
    GetAddress(lua_setglobal, "lua_setglobal");
    GetAddress(lua_createtable, "lua_createtable");
    GetAddress(lua_setfield, "lua_setfield");
    GetAddress(lua_setmetatable, "lua_setmetatable");
    GetAddress(lua_rawgeti, "lua_rawgeti");
    GetAddress(lua_rawget, "lua_rawget");
    GetAddress(lua_rawset, "lua_rawset");
    GetAddress(lua_copy, "lua_copy");
    GetAddress(lua_pcallk, "lua_pcallk");
    GetAddress(lua_callk, "lua_callk");
    GetAddress(lua_gettable, "lua_gettable");
    GetAddress(lua_typename, "lua_typename");
    GetAddress(luaL_checklstring, "luaL_checklstring");
    GetAddress(luaL_optinteger, "luaL_optinteger");
    GetAddress(luaL_checkstack, "luaL_checkstack");
    GetAddress(luaL_typeerror, "luaL_typeerror");
    GetAddress(luaL_buffinit, "luaL_buffinit");
    GetAddress(luaL_prepbuffsize, "luaL_prepbuffsize");
    GetAddress(luaL_addlstring, "luaL_addlstring");
    GetAddress(luaL_addvalue, "luaL_addvalue");
    GetAddress(luaL_pushresult, "luaL_pushresult");
    GetAddress(lua_error, "lua_error");
    GetAddress(luaL_loadbufferx, "luaL_loadbufferx");
    GetAddress(luaL_requiref, "luaL_requiref");
    GetAddress(luaopen_base, "luaopen_base");
    GetAddress(luaopen_string, "luaopen_string");
    GetAddress(luaopen_table, "luaopen_table");
    GetAddress(luaopen_math, "luaopen_math");
    GetAddress(luaopen_utf8, "luaopen_utf8");
}

// Tells "not found" from "failed to load" by the shape of the name: a path is checked on disk
// first, so a later failure means the file is there but unusable, while a bare name that yields
// nothing is reported as not found. Returning without an exception means the library is loaded.
void TpmrLuaLibrary::LoadLua() {
    const std::string& file = LibraryName();
    // A path names one file; a soname is searched by the loader, and finding
    // nothing loadable is reported as not found.
    if (file.find('/') != std::string::npos && !std::filesystem::exists(file))
        throw Exception("Lua library \"" + file + "\" not found");
    TkvbLoadState state = lsFail;
    try {
        state = Load(true);
    } catch (const std::exception& E) {
        // The detail goes to the log, and the caller gets the general message with the library's
        // name.
        prmClasses::LogWriteln(std::string("Lua: ") + E.what());
        throw Exception("Failed to load Lua library \"" + file + "\"");
    }
    if (state != lsFail) return;
    if (file.find('/') == std::string::npos) throw Exception("Lua library \"" + file + "\" not found");
    throw Exception("Failed to load Lua library \"" + file + "\"");
}

namespace pmrScripts {

// Keeps one library object for the process and makes a new one when the configured name has
// changed and the current one has no users. Making a new one destroys the old, so a reference
// obtained here stays good across a change of name only while the library is counted as in use.
TpmrLuaLibrary& LuaLibrary() {
    static std::mutex lock;
    static std::unique_ptr<TpmrLuaLibrary> library;
    static std::string requested;
    // Held for the whole check and replacement, so two threads cannot both find the object missing
    // or outdated and build it twice.
    std::lock_guard guard(lock);
    const std::string& name = Settings().LibraryName;
    // A binder still in use keeps its library until its engines are gone.
    if (library == nullptr || (name != requested && library->RefCount() == 0)) {
        library = std::make_unique<TpmrLuaLibrary>(name);
        // Remembers the name the current object was made for. While an outdated library is still
        // in use this stays the old name, so each later call tries the change again.
        requested = name;
    }
    return *library;
}

} // namespace pmrScripts

// --- the engine ------------------------------------------------------------------------------------

namespace {

// Microseconds: calls of a few microseconds each still add up.
Int64 ScriptClockUs() {
    // The steady clock does not jump when the system time is set, so a difference of two readings
    // is a true duration for the budgets.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Instructions between two looks at the budgets.
constexpr int HookInterval = 1000;

// Runs after the libraries opened: print goes to the log, load takes text
// only, the file loaders, string.dump and warn are gone, and no finalizer
// may be set (it would run, unbudgeted, whenever the collector or the
// closing state calls it).
const char* const SandboxPrelude = R"lua(
local pack, concat, tostring, emit = table.pack, table.concat, tostring, __pmr_print
__pmr_print = nil
print = function(...)
  local t = pack(...)
  for i = 1, t.n do t[i] = tostring(t[i]) end
  emit(concat(t, "\t", 1, t.n))
end
local rawload = load
load = function(chunk, name, mode, ...) return rawload(chunk, name, "t", ...) end
local rawsetmetatable, rawget, error = setmetatable, rawget, error
setmetatable = function(t, mt)
  if mt ~= nil and rawget(mt, "__gc") ~= nil then error("finalizers are not allowed", 2) end
  return rawsetmetatable(t, mt)
end
dofile, loadfile, require, warn = nil, nil, nil, nil
string.dump = nil
string.find, string.match, string.gmatch, string.gsub = __pmr_find, __pmr_match, __pmr_gmatch, __pmr_gsub
__pmr_find, __pmr_match, __pmr_gmatch, __pmr_gsub = nil, nil, nil, nil
local rawrep, tointeger = string.rep, math.tointeger
string.rep = function(s, n, sep)
  -- Copies of nothing are nothing: the library would still count to n in C.
  if s == "" and (sep == nil or sep == "") and tointeger(n) then return "" end
  return rawrep(s, n, sep)
end
local rawmove, maxinteger, min, charge = table.move, math.maxinteger, math.min, __pmr_charge
__pmr_charge = nil
table.move = function(a1, f, e, t, a2)
  -- The library moves any number of elements in one C call: a long move
  -- goes in pieces, each charged to the budget.
  local first, last, to = tointeger(f), tointeger(e), tointeger(t)
  if not (first and last and to) or not (first > 0 or last < maxinteger + first) or last - first < 1024 then
    return rawmove(a1, f, e, t, a2)
  end
  local n = last - first + 1
  if to > maxinteger - n + 1 then return rawmove(a1, f, e, t, a2) end
  local dest = a2
  if dest == nil then dest = a1 end
  local step = 1024
  if to > last or to <= first or (a2 ~= nil and a1 ~= a2) then
    for i = 0, n - 1, step do
      charge(step)
      rawmove(a1, first + i, first + min(i + step, n) - 1, to + i, dest)
    end
  else
    for i = (n - 1) // step * step, 0, -step do
      charge(step)
      rawmove(a1, first + i, first + min(i + step, n) - 1, to + i, dest)
    end
  end
  return dest
end
)lua";

} // namespace

// The state is closed first, because lua_close is code inside the library and gives its blocks
// back through Allocate, which still needs this object's counters. Releasing the library before
// that could unload the code being called.
TpmrLuaEngine::~TpmrLuaEngine() {
    if (FState != nullptr) FLib->lua_close(FState);
    if (FLib != nullptr) FLib->Release();
}

// Lua reserves space for one pointer in front of each state, and Open stores the engine there.
// That lets the static hook and Trampoline, which are handed nothing but the state, find their
// object without a global table.
TpmrLuaEngine* TpmrLuaEngine::EngineOf(lua_State* L) {
    return *static_cast<TpmrLuaEngine**>(lua_getextraspace(L));
}

// Lua's allocation callback: it creates, resizes and frees blocks and keeps FMemoryUsed equal to
// the bytes handed out. A null answer to a growing request makes the interpreter collect garbage
// and try again, then raise its memory error, so passing the cap ends in a normal script error.
void* TpmrLuaEngine::Allocate(void* UserData, void* Block, size_t OldSize, size_t NewSize) {
    auto* engine = static_cast<TpmrLuaEngine*>(UserData);
    // Without a block, OldSize tells the kind of object, not a size.
    const size_t old = Block != nullptr ? OldSize : 0;
    if (NewSize == 0) {
        std::free(Block);
        engine->FMemoryUsed -= old;
        return nullptr;
    }
    // Our own calls between script calls may pass the cap (they are small);
    // the script never does.
    if (NewSize > old && engine->FEnforceCap &&
        engine->FMemoryUsed - old + NewSize + engine->FCellText > engine->FMemoryCap)
        return nullptr;
    // The counter moves only when realloc succeeds, since on failure the old block remains valid
    // and still counts. Growing a block from 100 to 160 bytes at 1000 used gives 1000 - 100 + 160
    // = 1060.
    void* block = std::realloc(Block, NewSize);
    if (block != nullptr) engine->FMemoryUsed = engine->FMemoryUsed - old + NewSize;
    return block;
}

// Answers the reason to stop, or null while there is budget left. Time is kept in microseconds and
// the limits in milliseconds: with a report limit of 10000 ms, 9990000 us from earlier calls and
// 20000 us in this one make 10010000, past 10000000, so the script stops although this call alone
// is short.
const char* TpmrLuaEngine::BudgetSpent() const {
    if (FInstructions > FInstructionBudget) return "the script ran past its instruction budget";
    const Int64 call = ScriptClockUs() - FCallStartUs;
    if (call > Int64(FTimeBudgetMs) * 1000) return "the script ran past its time budget";
    if (FScriptTimeUs + call > FReportTimeBudgetMs * 1000) return "the script ran past the report's time budget";
    return nullptr;
}

// Lowers the hook interval to one instruction, so a script that catches the error with pcall meets
// it again at its next instruction and cannot carry on. Reason is kept as a bare pointer and read
// later, so it must be text that outlives the call, such as a string literal.
void TpmrLuaEngine::StopScript(const char* Reason) {
    FBudgetHit = true;
    FStopReason = Reason;
    FLib->lua_sethook(FState, &CountHook, LUA_MASKCOUNT, 1);
}

// The look at the budgets for work done in C++, where the count hook does not fire. It throws
// instead of raising a Lua error, so that the C++ frames unwind normally up to Trampoline, and it
// puts the next look 1000 steps on: at 3400 counted, the next is due at 4400.
void TpmrLuaEngine::LookAtBudgets() {
    FNextBudgetLook = FInstructions + HookInterval;
    if (FBudgetHit) throw Exception(FStopReason);
    if (const char* reason = BudgetSpent()) {
        StopScript(reason);
        throw Exception(reason);
    }
}

// Accounts for text the script stores in report cells, which lives outside Lua's memory but counts
// against the same cap; Allocate adds FCellText to its own sum. It must be called before the text
// is stored, so that a text over the cap is refused and not kept.
void TpmrLuaEngine::ChargeCellText(size_t OldSize, size_t NewSize) {
    if (NewSize <= OldSize) {
        // Cell text that came from the data was not charged, so shrinking it can give back more
        // than was counted. If a 40-byte cell is cut to 5 while FCellText is 0, min takes off 0
        // where 35 would wrap the unsigned counter.
        FCellText -= std::min(FCellText, OldSize - NewSize);
        return;
    }
    const size_t growth = NewSize - OldSize;
    if (FMemoryUsed + FCellText + growth > FMemoryCap) {
        const char* reason = "not enough memory: the script's cell texts pass its memory cap";
        StopScript(reason);
        throw Exception(reason);
    }
    FCellText += growth;
}

// Called by the interpreter after each HookInterval instructions, or after each single one once
// StopScript has run. While the budgets hold it just returns and the script goes on; otherwise it
// raises the stop reason as a Lua error inside the script.
void TpmrLuaEngine::CountHook(lua_State* L, lua_Debug* /*Debug*/) {
    TpmrLuaEngine* engine = EngineOf(L);
    engine->FInstructions += HookInterval;
    if (!engine->FBudgetHit) {
        const char* reason = engine->BudgetSpent();
        if (reason == nullptr) return;
        engine->StopScript(reason);
    }
    engine->FLib->lua_pushstring(L, engine->FStopReason);
    engine->FLib->lua_error(L);
}

// The one C function behind every host function. The first upvalue of the closure is the index
// into FFunctions. The function answers how many results it left on the stack; a C++ exception is
// caught here, because it must not travel through the interpreter's C frames, and becomes a Lua
// error with the same text.
int TpmrLuaEngine::Trampoline(lua_State* L) {
    TpmrLuaEngine* engine = EngineOf(L);
    const auto index = static_cast<size_t>(engine->FLib->lua_tonumberx(L, lua_upvalueindex(1), nullptr));
    // Minus one marks a call that ended in an exception, so a registered function has to answer 0
    // or more.
    int results = -1;
    try {
        results = engine->FFunctions.at(index)(L);
    } catch (const std::exception& E) {
        // The text goes into a member, not a local string: lua_error jumps out of this frame
        // without running destructors, and a local string's memory would be lost.
        engine->FPendingError = E.what();
    } catch (...) {
        engine->FPendingError = "unknown error";
    }
    if (results >= 0) return results;
    // Raised only here, once no object of ours lives on this frame: lua_error
    // does not return through C++ code.
    engine->FLib->lua_pushlstring(L, engine->FPendingError.data(), engine->FPendingError.size());
    return engine->FLib->lua_error(L);
}

// Answers the function's index, which stays valid as further functions are added. FFunctions is
// not shortened here, so a closure in Lua can carry the bare number for as long as the engine
// lives.
int TpmrLuaEngine::AddFunction(TFunction Function) {
    FFunctions.push_back(std::move(Function));
    return static_cast<int>(FFunctions.size() - 1);
}

void TpmrLuaEngine::PushFunction(size_t Index) {
    FLib->lua_pushinteger(FState, static_cast<long long>(Index));
    FLib->lua_pushcclosure(FState, &Trampoline, 1);
}

void TpmrLuaEngine::RegisterFunction(const char* Name, TFunction Function) {
    PushFunction(static_cast<size_t>(AddFunction(std::move(Function))));
    SetGlobalRaw(Name);
}

// Does nothing when a state exists already. The library is recorded in FLib after it has loaded,
// so a failed load leaves nothing to release, and the limits are copied before lua_newstate
// because Allocate is called from inside it.
void TpmrLuaEngine::Open() {
    if (FState != nullptr) return;
    TpmrLuaLibrary& library = pmrScripts::LuaLibrary();
    library.LoadLua();
    FLib = &library;
    const TpmrScriptSettings settings = pmrScripts::StoredSettings();
    FMemoryCap = settings.MemoryCap;
    FInstructionBudget = settings.InstructionBudget;
    FTimeBudgetMs = settings.TimeBudgetMs;
    FReportTimeBudgetMs = settings.ReportTimeBudgetMs;
    FState = FLib->lua_newstate(&Allocate, this);
    if (FState == nullptr) throw Exception("Cannot open \"Lua\": out of memory");
    *static_cast<TpmrLuaEngine**>(lua_getextraspace(FState)) = this;
    // The engine's pointer has to be in the state by now: the first host function called while the
    // sandbox opens looks it up through EngineOf.
    OpenSandbox();
    RegisterFunctions();
}

// Opens five standard libraries, registers the helpers the prelude needs under __pmr_ names, then
// runs the prelude, which takes them into local variables and clears those globals. The libraries
// for files, the system, modules, debugging and coroutines are not opened. A failure at any step
// surfaces as an exception carrying FLastError.
void TpmrLuaEngine::OpenSandbox() {
    // Opening runs in protected mode: an error outside it would end the process.
    const int opener = AddFunction([this](lua_State* L) {
        const std::pair<const char*, TpmrLuaLibrary::lua_CFunction> libraries[] = {{"_G", FLib->luaopen_base},
                                                                                   {"string", FLib->luaopen_string},
                                                                                   {"table", FLib->luaopen_table},
                                                                                   {"math", FLib->luaopen_math},
                                                                                   {"utf8", FLib->luaopen_utf8}};
        for (const auto& [name, open] : libraries) {
            // The last argument also makes the library a global under its name. luaL_requiref
            // leaves the library's table on the stack, and the next line removes it, so the stack
            // does not grow over the loop.
            FLib->luaL_requiref(L, name, open, 1);
            FLib->lua_settop(L, -2);
        }
        return 0;
    });
    RegisterFunction("__pmr_print", [this](lua_State* L) {
        DoPrint(ArgText(L, 1));
        return 0;
    });
    // Lets Lua code report work that the interpreter does in one C call. The prelude's table.move
    // charges 1024 steps per piece, so moving 3000 elements in three pieces charges 3072.
    RegisterFunction("__pmr_charge", [this](lua_State* L) {
        ChargeSteps(static_cast<Int64>(FLib->lua_tonumberx(L, 1, nullptr)));
        return 0;
    });
    RegisterPatternFunctions();
    // The helpers are in the globals table before the base library opens. Opening it adds to the
    // existing table, so they are still there when the prelude runs.
    PushFunction(static_cast<size_t>(opener));
    if (Protected(0) != LUA_OK) throw Exception("Cannot open \"Lua\": " + FLastError);
    if (LoadText(SandboxPrelude, "=sandbox") != LUA_OK || RunLoaded() != LUA_OK)
        throw Exception("Cannot open \"Lua\": " + FLastError);
}

// Runs the function on top of the stack, below its Arguments, with fresh instruction and call-time
// budgets; the time used is added to the report's total, which is not reset. No results are kept,
// so scripts answer through globals. The value returned is Lua's status, with an error already
// logged through Finished.
int TpmrLuaEngine::Protected(int Arguments) {
    FInstructions = 0;
    FNextBudgetLook = HookInterval;
    FCallStartUs = ScriptClockUs();
    FBudgetHit = false;
    FLib->lua_sethook(FState, &CountHook, LUA_MASKCOUNT, HookInterval);
    // The cap is in force just while script code runs. The small calls made between scripts are
    // outside protected mode, where a refused allocation would end the process instead of raising
    // an error a caller can see.
    FEnforceCap = true;
    const int status = FLib->lua_pcallk(FState, Arguments, 0, 0, 0, nullptr);
    FEnforceCap = false;
    // Without a hook the engine's own calls between scripts are neither counted nor stopped, even
    // when StopScript had set the interval to one instruction.
    FLib->lua_sethook(FState, nullptr, 0, 0);
    FScriptTimeUs += ScriptClockUs() - FCallStartUs;
    const int finished = Finished(status);
    // Short calls the hook never looked at still add up to the report's budget.
    if (finished == LUA_OK && FScriptTimeUs > FReportTimeBudgetMs * 1000) {
        // This call itself succeeded and its effects stand, but the status alone would not disable
        // the engine. FBudgetHit makes Report set FHasError, so the following Execute calls return
        // at once.
        FBudgetHit = true;
        FStopReason = "the script ran past the report's time budget";
        DoError(FStopReason);
        Report(LUA_ERRRUN);
    }
    return finished;
}

// Turns a failed status into a logged message and, where needed, a disabled engine; a success
// passes through with the stack untouched. It must run right after the failing call, while the
// error object is still on top of the stack.
int TpmrLuaEngine::Finished(int Status) {
    if (Status == LUA_OK) return Status;
    size_t length = 0;
    // The type is tested first because a script may raise any value: error({}) and error(5) both
    // give the fixed text. For a real string lua_tolstring converts nothing, so this needs no
    // memory outside protected mode.
    const char* text = FLib->lua_type(FState, -1) == LUA_TSTRING ? FLib->lua_tolstring(FState, -1, &length) : nullptr;
    std::string message = text != nullptr ? std::string(text, length) : std::string("(error object is not a string)");
    // Empties the whole stack, not just the error object, so nothing that is meant to survive a
    // failing script call may be left there. The text was copied into message first because Lua
    // may collect the string afterwards.
    FLib->lua_settop(FState, 0);
    DoError(message);
    Report(Status);
    return Status;
}

// Compiles Text and leaves the resulting function on the stack for RunLoaded. Compiling executes
// no script instruction, so no hook is set, but it does allocate, hence the cap. A syntax error
// disables the engine, because its status lies above LUA_ERRRUN.
int TpmrLuaEngine::LoadText(std::string_view Text, const char* ChunkName) {
    if (FState == nullptr) return LUA_ERRERR;
    FEnforceCap = true;
    // Mode "t": a precompiled chunk is refused, it could break the interpreter.
    const int status = FLib->luaL_loadbufferx(FState, Text.data(), Text.size(), ChunkName, "t");
    FEnforceCap = false;
    return Finished(status);
}

// Calls whatever is on top of the stack, so it must follow a successful LoadText with the stack
// left balanced in between.
int TpmrLuaEngine::RunLoaded() {
    if (FState == nullptr) return LUA_ERRERR;
    return Protected(0);
}

// Calls a global function without arguments. An undefined name puts nil on the stack, and the
// protected call then fails with a run-time error instead of being skipped.
int TpmrLuaEngine::Call(const char* FunctionName) {
    if (FState == nullptr) return LUA_ERRERR;
    GetGlobalRaw(FunctionName);
    return Protected(0);
}

void TpmrLuaEngine::DoPrint(const std::string& Text) {
    prmClasses::LogWriteln(Text);
}

void TpmrLuaEngine::DoError(const std::string& Message) {
    FLastError = Message;
    prmClasses::LogWriteln("***** " + Message + " *****");
}

// Lua's codes rise from run-time error (2) through syntax error (3) and memory error (4) to an
// error while handling an error (5). A mistake in one row's code thus leaves the script running
// for the next row, while the higher codes switch it off.
void TpmrLuaEngine::Report(int Status) {
    // A run-time error leaves the engine usable; a budget spent does not.
    if (Status > LUA_ERRRUN || FBudgetHit) FHasError = true;
}

void TpmrLuaEngine::PushNumber(lua_State* L, double Value) {
    // Whole values are Lua integers, so that they print without a fraction.
    if (std::trunc(Value) == Value && std::fabs(Value) < 9.0e15)
        FLib->lua_pushinteger(L, static_cast<long long>(Value));
    else
        FLib->lua_pushnumber(L, Value);
}

// Pushes the global's value and answers its type. Raw access matters because this runs outside
// protected mode: a script may have given the globals table a metatable, and an error in its
// __index would end the process. The stack goes from (globals, value) over (value, value) to
// (value), so the caller has one slot to remove.
int TpmrLuaEngine::GetGlobalRaw(const char* Name) {
    FLib->lua_rawgeti(FState, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    FLib->lua_pushstring(FState, Name);
    const int kind = FLib->lua_rawget(FState, -2);
    // The value takes the globals table's slot.
    FLib->lua_copy(FState, -1, -2);
    FLib->lua_settop(FState, -2);
    return kind;
}

// Takes the value on top of the stack and stores it under Name, again without metamethods. From
// (value) the stack grows to (value, globals, name, value); rawset removes the last two, and
// setting the top to -3 drops the other two, so it ends one slot lower than it began.
void TpmrLuaEngine::SetGlobalRaw(const char* Name) {
    FLib->lua_rawgeti(FState, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    FLib->lua_pushstring(FState, Name);
    FLib->lua_pushvalue(FState, -3);
    FLib->lua_rawset(FState, -3);
    FLib->lua_settop(FState, -3);
}

void TpmrLuaEngine::SetGlobal(const char* Name, double Value) {
    PushNumber(FState, Value);
    SetGlobalRaw(Name);
}

void TpmrLuaEngine::SetGlobal(const char* Name, bool Value) {
    FLib->lua_pushboolean(FState, Value ? 1 : 0);
    SetGlobalRaw(Name);
}

void TpmrLuaEngine::SetGlobal(const char* Name, const std::string& Value) {
    FLib->lua_pushlstring(FState, Value.data(), Value.size());
    SetGlobalRaw(Name);
}

void TpmrLuaEngine::SetGlobalNil(const char* Name) {
    FLib->lua_pushnil(FState);
    SetGlobalRaw(Name);
}

void TpmrLuaEngine::SetGlobalPointer(const char* Name, void* Value) {
    FLib->lua_pushlightuserdata(FState, Value);
    SetGlobalRaw(Name);
}

// Three answers: -1 when the global is nil, 0 for false and 1 for anything else. Lua's own rule
// applies, so the number 0 and an empty string count as true.
int TpmrLuaEngine::GlobalTruth(const char* Name) {
    const int kind = GetGlobalRaw(Name);
    const int truth = kind == LUA_TNIL ? -1 : FLib->lua_toboolean(FState, -1);
    FLib->lua_settop(FState, -2);
    return truth;
}

// Accepts numbers and strings that read as numbers. Value is left alone for any other type, but a
// string such as "abc" sets it to 0 with a false answer, so use Value only after a true one.
bool TpmrLuaEngine::GlobalNumber(const char* Name, double& Value) {
    const int kind = GetGlobalRaw(Name);
    int isNumber = 0;
    if (kind == LUA_TNUMBER || kind == LUA_TSTRING) Value = FLib->lua_tonumberx(FState, -1, &isNumber);
    FLib->lua_settop(FState, -2);
    return isNumber != 0;
}

bool TpmrLuaEngine::GlobalBoolean(const char* Name, bool& Value) {
    const bool isBoolean = GetGlobalRaw(Name) == LUA_TBOOLEAN;
    if (isBoolean) Value = FLib->lua_toboolean(FState, -1) != 0;
    FLib->lua_settop(FState, -2);
    return isBoolean;
}

// The text of an argument, empty for nil, booleans, tables and an absent argument; a caller cannot
// tell these from an empty string. The bytes are copied by length, so zero bytes inside the text
// survive, and before the stack copy is removed, after which Lua may free the string.
std::string TpmrLuaEngine::ArgText(lua_State* L, int Index) {
    const int kind = FLib->lua_type(L, Index);
    if (kind != LUA_TSTRING && kind != LUA_TNUMBER) return {};
    // A number is converted on a copy, so a key being walked by next stays a number.
    FLib->lua_pushvalue(L, Index);
    size_t length = 0;
    const char* text = FLib->lua_tolstring(L, -1, &length);
    std::string result(text != nullptr ? text : "", text != nullptr ? length : 0);
    FLib->lua_settop(L, -2);
    return result;
}

// Publishes an empty table whose metatable sends access to C++. Lua consults __index and
// __newindex only for absent keys, so the table has to stay empty for Read and Write to see the
// accesses. Read gets the table and the key as arguments 1 and 2, and Write also gets the value as
// argument 3.
void TpmrLuaEngine::SetProxyTable(const char* Name, TFunction Read, TFunction Write) {
    const int read = AddFunction(std::move(Read));
    const int write = AddFunction(std::move(Write));
    FLib->lua_createtable(FState, 0, 0);
    FLib->lua_createtable(FState, 0, 2);
    PushFunction(static_cast<size_t>(read));
    FLib->lua_setfield(FState, -2, "__index");
    PushFunction(static_cast<size_t>(write));
    FLib->lua_setfield(FState, -2, "__newindex");
    FLib->lua_setmetatable(FState, -2);
    SetGlobalRaw(Name);
}

// --- the pattern functions -----------------------------------------------------------------------
//
// string.find, match, gmatch and gsub as the library has them (the same
// patterns, results and messages), over a matcher that charges each step to
// the engine: a backtracking pattern stops at the budget instead of running
// on in C for hours. Subjects and patterns are Lua strings on the stack, so
// each ends with a zero byte the matcher may read, as the library's does.
// Errors are raised as exceptions and leave the script through Trampoline;
// the frames below hold nothing with a destructor, so an error the
// interpreter raises across them (a replacement function's, or memory) is
// sound too.

namespace {

constexpr int PatternMaxCaptures = 32;
// Both markers are negative so that they cannot be mistaken for a real capture length, which is 0
// or more.
constexpr ptrdiff_t PatternCapUnfinished = -1;
constexpr ptrdiff_t PatternCapPosition = -2;
// Captures and repeated classes recurse, so this bounds the C++ stack a pattern can use. A run of
// plain characters is handled in a loop and costs no depth.
constexpr int PatternMaxDepth = 200;
constexpr char PatternEscape = '%';
// A pattern with none of these characters is searched as plain text. The closing brackets are
// absent on purpose in that test: string.find takes a ")" or "]" without its opener literally.
constexpr const char* PatternSpecials = "^$*+?.([%-";

// The state of one match attempt. Level counts the captures opened so far, and entries of Capture
// from Level on are meaningless. It is a plain structure without a destructor, so a Lua error may
// jump over a frame that holds it.
struct TPatternState {
    const char* SourceInit;
    const char* SourceEnd;
    const char* PatternEnd;
    TpmrLuaEngine* Engine;
    int Depth;
    int Level;
    struct {
        const char* Init;
        ptrdiff_t Length;
    } Capture[PatternMaxCaptures];
};

[[noreturn]] void PatternError(const std::string& Message) {
    throw Exception(Message);
}

void PatternPrepare(TPatternState& State, TpmrLuaEngine* Engine, const char* Source, size_t SourceLength,
                    const char* Pattern, size_t PatternLength) {
    State.Engine = Engine;
    State.SourceInit = Source;
    State.SourceEnd = Source + SourceLength;
    State.PatternEnd = Pattern + PatternLength;
}

// Needed before each attempt at a new start position: a failed attempt does not restore Depth on
// its exception path, and a successful one leaves its captures behind.
void PatternReset(TPatternState& State) {
    State.Level = 0;
    State.Depth = PatternMaxDepth;
}

// Turns the digit after '%' into an index: '1' becomes 0. '0' becomes -1 and is refused, as is a
// capture not yet opened or still open, because its length is not known at that point.
int PatternCheckCapture(const TPatternState& State, int Which) {
    Which -= '1';
    if (Which < 0 || Which >= State.Level || State.Capture[Which].Length == PatternCapUnfinished)
        PatternError("invalid capture index %" + std::to_string(Which + 1));
    return Which;
}

// Searches from the newest capture down, so brackets nest: in "((a)b)" the first ")" closes
// capture 1 and the second closes capture 0.
int PatternCaptureToClose(const TPatternState& State) {
    for (int level = State.Level - 1; level >= 0; --level)
        if (State.Capture[level].Length == PatternCapUnfinished) return level;
    PatternError("invalid pattern capture");
}

// Answers the position just after one class, where a repeat sign may stand. For "%d+" that is
// offset 2, for "[a-z]*" offset 5.
const char* PatternClassEnd(const TPatternState& State, const char* P) {
    if (*P++ == PatternEscape) {
        if (P == State.PatternEnd) PatternError("malformed pattern (ends with '%')");
        return P + 1;
    }
    if (P[-1] == '[') {
        if (*P == '^') ++P;
        // The loop body runs once before "]" is looked for, so a "]" directly after "[" or "[^"
        // belongs to the set: "[]]" is a set holding one bracket. The character after '%' is
        // skipped as well, so "%]" does not end the set.
        do {
            if (P == State.PatternEnd) PatternError("malformed pattern (missing ']')");
            if (*(P++) == PatternEscape && P < State.PatternEnd) ++P;
        } while (*P != ']');
        return P + 1;
    }
    return P;
}

// The lower-case letter selects the test and an upper-case one inverts it, so '%D' matches what is
// not a digit. Any other character stands for itself, which is how '%.' matches a dot. C must be
// an unsigned char value, as the ctype functions require.
bool PatternClassMatches(int C, int Class) {
    bool result;
    switch (std::tolower(Class)) {
    case 'a':
        result = std::isalpha(C) != 0;
        break;
    case 'c':
        result = std::iscntrl(C) != 0;
        break;
    case 'd':
        result = std::isdigit(C) != 0;
        break;
    case 'g':
        result = std::isgraph(C) != 0;
        break;
    case 'l':
        result = std::islower(C) != 0;
        break;
    case 'p':
        result = std::ispunct(C) != 0;
        break;
    case 's':
        result = std::isspace(C) != 0;
        break;
    case 'u':
        result = std::isupper(C) != 0;
        break;
    case 'w':
        result = std::isalnum(C) != 0;
        break;
    case 'x':
        result = std::isxdigit(C) != 0;
        break;
    default:
        return Class == C;
    }
    return std::isupper(Class) != 0 ? !result : result;
}

// P at the '[' of a set, End at its ']'.
bool PatternSetMatches(int C, const char* P, const char* End) {
    // The answer to give on a hit: true for a plain set, false after "^". Falling out of the loop
    // gives the opposite, so one pass serves both kinds.
    bool found = true;
    if (*(P + 1) == '^') {
        found = false;
        ++P;
    }
    while (++P < End) {
        if (*P == PatternEscape) {
            ++P;
            if (PatternClassMatches(C, static_cast<unsigned char>(*P))) return found;
        } else if (*(P + 1) == '-' && P + 2 < End) {
            // A "-" is a range only between two characters of the set. In "[a-c]" P moves to 'c'
            // and the bounds are P - 2 and P; in "[a-]" the "-" is last and is compared literally.
            P += 2;
            if (static_cast<unsigned char>(*(P - 2)) <= C && C <= static_cast<unsigned char>(*P)) return found;
        } else if (static_cast<unsigned char>(*P) == C) {
            return found;
        }
    }
    return !found;
}

bool PatternSingleMatches(const TPatternState& State, const char* S, const char* P, const char* End) {
    // At the end of the text no class matches, not even "." or a negated set, although the zero
    // byte there is readable.
    if (S >= State.SourceEnd) return false;
    const int c = static_cast<unsigned char>(*S);
    switch (*P) {
    case '.':
        return true;
    case PatternEscape:
        return PatternClassMatches(c, static_cast<unsigned char>(*(P + 1)));
    case '[':
        return PatternSetMatches(c, P, End - 1);
    default:
        return static_cast<unsigned char>(*P) == c;
    }
}

const char* PatternMatch(TPatternState& State, const char* S, const char* P);

// P points at the two delimiters after '%b'. For '%b()' on "(a(b)c)" the depth goes 1, 2, 1, 0 and
// the answer is offset 7. The closing character is tested first, so with equal delimiters the
// match ends at the next one. The scan is charged in one sum, as it makes a single pass.
const char* PatternBalance(TPatternState& State, const char* S, const char* P) {
    if (P >= State.PatternEnd - 1) PatternError("malformed pattern (missing arguments to '%b')");
    if (S >= State.SourceEnd || *S != *P) return nullptr;
    const char open = *P;
    const char close = *(P + 1);
    const char* start = S;
    int depth = 1;
    const char* result = nullptr;
    while (++S < State.SourceEnd) {
        if (*S == close) {
            if (--depth == 0) {
                result = S + 1;
                break;
            }
        } else if (*S == open) {
            ++depth;
        }
    }
    State.Engine->ChargeSteps(S - start);
    return result;
}

// Counts the longest run of the class, then tries the rest of the pattern after each shorter run.
// For "a*ab" on "aaab" the run is 3, "ab" fails at offset 3 and succeeds at offset 2. A count of 0
// is tried too; "+" asks for one match at least by passing S + 1.
const char* PatternMaxExpand(TPatternState& State, const char* S, const char* P, const char* End) {
    ptrdiff_t count = 0;
    while (PatternSingleMatches(State, S + count, P, End))
        ++count;
    State.Engine->ChargeSteps(count);
    // The longest run first, then shorter ones.
    for (; count >= 0; --count)
        if (const char* result = PatternMatch(State, S + count, End + 1)) return result;
    return nullptr;
}

// The reverse of PatternMaxExpand: the rest of the pattern is tried first and the class takes one
// more character per failure, so "<.->" on "<a><b>" stops at the first ">".
const char* PatternMinExpand(TPatternState& State, const char* S, const char* P, const char* End) {
    for (;;) {
        if (const char* result = PatternMatch(State, S, End + 1)) return result;
        if (!PatternSingleMatches(State, S, P, End)) return nullptr;
        ++S;
    }
}

// Opens a capture and matches the rest of the pattern inside this call, so a failure can be undone
// here: Level drops back and the caller can try another way with the captures as they were.
const char* PatternStartCapture(TPatternState& State, const char* S, const char* P, ptrdiff_t What) {
    if (State.Level >= PatternMaxCaptures) PatternError("too many captures");
    State.Capture[State.Level].Init = S;
    State.Capture[State.Level].Length = What;
    ++State.Level;
    const char* result = PatternMatch(State, S, P);
    if (result == nullptr) --State.Level;
    return result;
}

const char* PatternEndCapture(TPatternState& State, const char* S, const char* P) {
    const int level = PatternCaptureToClose(State);
    State.Capture[level].Length = S - State.Capture[level].Init;
    const char* result = PatternMatch(State, S, P);
    // Reopens the capture on failure, because an earlier, shorter or longer attempt in the caller
    // may reach this ")" again with another end.
    if (result == nullptr) State.Capture[level].Length = PatternCapUnfinished;
    return result;
}

// Matches the same bytes an earlier capture took, as '%1' does for a closing quote. The comparison
// is charged per 16 bytes: 40 bytes cost 2 steps on top of the one PatternMatch counts. The
// remaining length is tested first, so memcmp stays inside the text.
const char* PatternBackReference(TPatternState& State, const char* S, int Which) {
    const int level = PatternCheckCapture(State, Which);
    const auto length = static_cast<size_t>(State.Capture[level].Length);
    State.Engine->ChargeSteps(static_cast<Int64>(length / 16));
    if (static_cast<size_t>(State.SourceEnd - S) >= length && std::memcmp(State.Capture[level].Init, S, length) == 0)
        return S + length;
    return nullptr;
}

// The end of the match of the pattern from P at S, or nullptr.
const char* PatternMatch(TPatternState& State, const char* S, const char* P) {
    // Counted down on entry and back up at the single normal exit below, so it measures nested
    // calls and not the total. Exceptions skip the way back, which PatternReset makes good.
    if (State.Depth-- == 0) PatternError("pattern too complex");
    while (P != State.PatternEnd && S != nullptr) {
        // This charge is what bounds a backtracking pattern: each item tried costs a step, however
        // the recursion got there, and the engine throws out of the whole nest when a budget is
        // spent.
        State.Engine->ChargeSteps(1);
        bool single = false; // a single character class, perhaps repeated
        switch (*P) {
        case '(':
            if (*(P + 1) == ')')
                S = PatternStartCapture(State, S, P + 2, PatternCapPosition);
            else
                S = PatternStartCapture(State, S, P + 1, PatternCapUnfinished);
            // The nested call has already matched the rest of the pattern, so moving P to the end
            // finishes the loop with its result. The repeat signs below end the same way.
            P = State.PatternEnd;
            break;
        case ')':
            S = PatternEndCapture(State, S, P + 1);
            P = State.PatternEnd;
            break;
        case '$':
            // "$" is an anchor only as the last character of the pattern. Anywhere else it is an
            // ordinary character, as in "$%d" for a dollar sign and a digit.
            if (P + 1 != State.PatternEnd) {
                single = true;
                break;
            }
            if (S != State.SourceEnd) S = nullptr;
            P = State.PatternEnd;
            break;
        case PatternEscape:
            switch (*(P + 1)) {
            case 'b':
                S = PatternBalance(State, S, P + 2);
                // Skips '%b' and its two delimiters. When the balance failed S is null and the
                // loop ends, so P no longer matters.
                P += 4;
                break;
            case 'f': {
                P += 2;
                if (*P != '[') PatternError("missing '[' after '%f' in pattern");
                const char* end = PatternClassEnd(State, P);
                // A frontier needs the character before S outside the set and the one at S inside
                // it, and consumes nothing. Both edges of the text count as a zero byte, so
                // '%f[%w]' matches at the start of "cat", and '%f[%W]' at its end.
                const char previous = S == State.SourceInit ? '\0' : *(S - 1);
                if (!PatternSetMatches(static_cast<unsigned char>(previous), P, end - 1) &&
                    PatternSetMatches(static_cast<unsigned char>(*S), P, end - 1))
                    P = end;
                else
                    S = nullptr;
                break;
            }
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                S = PatternBackReference(State, S, static_cast<unsigned char>(*(P + 1)));
                P += 2;
                break;
            default:
                single = true;
                break;
            }
            break;
        default:
            single = true;
            break;
        }
        if (!single) continue;
        const char* end = PatternClassEnd(State, P);
        if (!PatternSingleMatches(State, S, P, end)) {
            // An optional class may match nothing.
            if (*end == '*' || *end == '?' || *end == '-')
                P = end + 1;
            else
                S = nullptr;
            continue;
        }
        switch (*end) {
        case '?':
            // Tries with the character first and, if the rest then fails, continues in this loop
            // without it. The second way needs no nested call and so costs no depth.
            if (const char* result = PatternMatch(State, S + 1, end + 1)) {
                S = result;
                P = State.PatternEnd;
            } else {
                P = end + 1;
            }
            break;
        case '+':
            S = PatternMaxExpand(State, S + 1, P, end);
            P = State.PatternEnd;
            break;
        case '*':
            S = PatternMaxExpand(State, S, P, end);
            P = State.PatternEnd;
            break;
        case '-':
            S = PatternMinExpand(State, S, P, end);
            P = State.PatternEnd;
            break;
        default:
            ++S;
            P = end;
            break;
        }
    }
    ++State.Depth;
    return S;
}

// Capture Which of a match from S to End; the whole match stands for
// capture 0 when the pattern has none. A position capture is pushed and its
// length answered as PatternCapPosition.
ptrdiff_t PatternCapture(TpmrLuaLibrary& Lua, lua_State* L, const TPatternState& State, int Which, const char* S,
                         const char* End, const char** Capture) {
    if (Which >= State.Level) {
        // Without captures number 0 stands for the whole match, so '%1' in a gsub replacement
        // works for a pattern without brackets; any higher number is an error.
        if (Which != 0) PatternError("invalid capture index %" + std::to_string(Which + 1));
        *Capture = S;
        return End - S;
    }
    const ptrdiff_t length = State.Capture[Which].Length;
    *Capture = State.Capture[Which].Init;
    if (length == PatternCapUnfinished) PatternError("unfinished capture");
    // Position captures are 1-based, hence the added 1. The number is already on the stack when
    // this returns, and the caller has to use it there instead of reading Capture.
    if (length == PatternCapPosition) Lua.lua_pushinteger(L, (State.Capture[Which].Init - State.SourceInit) + 1);
    return length;
}

void PatternPushCapture(TpmrLuaLibrary& Lua, lua_State* L, const TPatternState& State, int Which, const char* S,
                        const char* End) {
    const char* capture = nullptr;
    const ptrdiff_t length = PatternCapture(Lua, L, State, Which, S, End, &capture);
    if (length != PatternCapPosition) Lua.lua_pushlstring(L, capture, static_cast<size_t>(length));
}

// The captures, or the whole match when S is given and there are none.
int PatternPushCaptures(TpmrLuaLibrary& Lua, lua_State* L, const TPatternState& State, const char* S, const char* End) {
    const int count = State.Level == 0 && S != nullptr ? 1 : State.Level;
    // Makes sure the stack has room for up to 32 values, since the room a C function is given at
    // the start is smaller than that and pushing does not check.
    Lua.luaL_checkstack(L, count, "too many captures");
    for (int i = 0; i < count; ++i)
        PatternPushCapture(Lua, L, State, i, S, End);
    return count;
}

// A position from the script (1-based, negative from the end) as an offset.
size_t PatternStart(long long Position, size_t Length) {
    // For a text of length 5, position 2 gives 1, -2 gives 3, and 0 or -9 gives 0. Position 7
    // gives 6, past the end: the callers have to deal with that. Very negative positions are
    // answered above the last line, so negating cannot overflow.
    if (Position > 0) return static_cast<size_t>(Position) - 1;
    if (Position == 0 || Position < -static_cast<long long>(Length)) return 0;
    return Length - static_cast<size_t>(-Position);
}

// strpbrk stops at a zero byte, so a pattern containing some is tested piece by piece. For "a",
// zero, "b" upto goes 0, 2, 4, and 4 is past the length of 3.
bool PatternIsPlain(const char* P, size_t Length) {
    size_t upto = 0;
    do {
        if (std::strpbrk(P + upto, PatternSpecials) != nullptr) return false;
        upto += std::strlen(P + upto) + 1;
    } while (upto <= Length);
    return true;
}

const char* PatternFindPlain(TpmrLuaEngine& Engine, const char* S, size_t Length, const char* P, size_t PLength) {
    if (PLength == 0) return S;
    if (PLength > Length) return nullptr;
    // The last offset at which the text still has room for the whole pattern. Searching for the
    // first byte no further than this keeps the comparison below inside the text.
    const char* const last = S + (Length - PLength);
    // A comparison costs a step per 16 bytes compared.
    const auto compareCost = static_cast<Int64>(1 + PLength / 16);
    while (S <= last) {
        const void* hit = std::memchr(S, *P, static_cast<size_t>(last - S) + 1);
        if (hit == nullptr) break;
        const char* at = static_cast<const char*>(hit);
        // A 40-byte pattern costs 1 + 2 steps per comparison, and a hit 130 bytes on adds 2 for
        // the bytes skipped. Without the charge a text full of near matches could run long in C.
        Engine.ChargeSteps(compareCost + (at - S) / 64);
        if (std::memcmp(at + 1, P + 1, PLength - 1) == 0) return at;
        S = at + 1;
    }
    return nullptr;
}

// string.find (Find) and string.match.
int PatternFindOrMatch(TpmrLuaEngine& Engine, lua_State* L, bool Find) {
    TpmrLuaLibrary& lua = Engine.Lua();
    size_t length = 0;
    size_t patternLength = 0;
    const char* s = lua.luaL_checklstring(L, 1, &length);
    const char* p = lua.luaL_checklstring(L, 2, &patternLength);
    const size_t init = PatternStart(lua.luaL_optinteger(L, 3, 1), length);
    // A start one past the last character is still allowed, as an empty pattern matches there;
    // anything further on finds nothing.
    if (init > length) {
        lua.lua_pushnil(L);
        return 1;
    }
    if (Find && (lua.lua_toboolean(L, 4) != 0 || PatternIsPlain(p, patternLength))) {
        if (const char* at = PatternFindPlain(Engine, s + init, length - init, p, patternLength)) {
            lua.lua_pushinteger(L, (at - s) + 1);
            lua.lua_pushinteger(L, static_cast<long long>((at - s) + static_cast<ptrdiff_t>(patternLength)));
            return 2;
        }
    } else {
        const char* from = s + init;
        const bool anchored = *p == '^';
        // The "^" is taken off the pattern and remembered, as PatternMatch would take it for an
        // ordinary character. The loop below then tries the first position alone.
        if (anchored) {
            ++p;
            --patternLength;
        }
        TPatternState state;
        PatternPrepare(state, &Engine, s, length, p, patternLength);
        do {
            PatternReset(state);
            if (const char* end = PatternMatch(state, from, p)) {
                if (!Find) return PatternPushCaptures(lua, L, state, from, end);
                // Lua counts from 1 and includes the last character, so the end offset, which is
                // exclusive, needs no change: "l+" in "hello" matches offsets 2 to 4 and answers 3
                // and 4.
                lua.lua_pushinteger(L, (from - s) + 1);
                lua.lua_pushinteger(L, end - s);
                // Passing null for the match keeps the whole match from being added when the
                // pattern has no captures: find answers the two positions alone in that case.
                return PatternPushCaptures(lua, L, state, nullptr, nullptr) + 2;
            }
        } while (from++ < state.SourceEnd && !anchored);
    }
    lua.lua_pushnil(L);
    return 1;
}

// The next match of a gmatch iterator: upvalues 2 and 3 hold the text and
// the pattern, 4 the offset to go on from, 5 the end of the last match (-1
// for none).
int PatternNextMatch(TpmrLuaEngine& Engine, lua_State* L) {
    TpmrLuaLibrary& lua = Engine.Lua();
    size_t length = 0;
    size_t patternLength = 0;
    const char* s = lua.lua_tolstring(L, lua_upvalueindex(2), &length);
    const char* p = lua.lua_tolstring(L, lua_upvalueindex(3), &patternLength);
    // The iterator keeps its progress in the closure's own upvalues, so several iterators can run
    // side by side. Upvalue 1 is the function index that Trampoline reads. A leading "^" is not an
    // anchor here and matches itself.
    const auto from = static_cast<ptrdiff_t>(lua.lua_tonumberx(L, lua_upvalueindex(4), nullptr));
    const auto last = static_cast<ptrdiff_t>(lua.lua_tonumberx(L, lua_upvalueindex(5), nullptr));
    TPatternState state;
    PatternPrepare(state, &Engine, s, length, p, patternLength);
    for (const char* source = s + from; source <= state.SourceEnd; ++source) {
        PatternReset(state);
        const char* end = PatternMatch(state, source, p);
        // Skips a match that ends where the last one did. After '%a*' has taken "ab" in "ab c",
        // the empty match at offset 2 is passed over and the search goes on at offset 3, where "c"
        // matches.
        if (end == nullptr || end - s == last) continue;
        lua.lua_pushinteger(L, end - s);
        lua.lua_copy(L, -1, lua_upvalueindex(4));
        lua.lua_copy(L, -1, lua_upvalueindex(5));
        lua.lua_settop(L, -2);
        return PatternPushCaptures(lua, L, state, source, end);
    }
    // Done: later calls start past the end.
    lua.lua_pushinteger(L, static_cast<long long>(length) + 1);
    lua.lua_copy(L, -1, lua_upvalueindex(4));
    lua.lua_settop(L, -2);
    return 0;
}

// A gsub replacement string, with %0 .. %9 and %%.
void PatternAddReplacement(TpmrLuaLibrary& Lua, lua_State* L, const TPatternState& State, luaL_Buffer& Buffer,
                           const char* S, const char* End) {
    size_t length = 0;
    const char* text = Lua.lua_tolstring(L, 3, &length);
    const char* escape = nullptr;
    // Copies the text between escapes in one piece each time. The last piece, or the whole text
    // when it has no '%', is added after the loop.
    while ((escape = static_cast<const char*>(std::memchr(text, PatternEscape, length))) != nullptr) {
        Lua.luaL_addlstring(&Buffer, text, static_cast<size_t>(escape - text));
        ++escape;
        if (*escape == PatternEscape) {
            Lua.luaL_addlstring(&Buffer, escape, 1);
        } else if (*escape == '0') {
            Lua.luaL_addlstring(&Buffer, S, static_cast<size_t>(End - S));
        } else if (std::isdigit(static_cast<unsigned char>(*escape)) != 0) {
            const char* capture = nullptr;
            const ptrdiff_t captured = PatternCapture(Lua, L, State, *escape - '1', S, End, &capture);
            // A position capture lies on top of the stack, and luaL_addvalue takes it from there.
            // This has to happen before the buffer is used again, since the buffer may keep its
            // own storage on the stack below.
            if (captured == PatternCapPosition)
                Lua.luaL_addvalue(&Buffer);
            else
                Lua.luaL_addlstring(&Buffer, capture, static_cast<size_t>(captured));
        } else {
            PatternError("invalid use of '%' in replacement string");
        }
        length -= static_cast<size_t>(escape + 1 - text);
        text = escape + 1;
    }
    Lua.luaL_addlstring(&Buffer, text, length);
}

// Adds the replacement of one match; whether the text changed.
bool PatternAddValue(TpmrLuaEngine& Engine, lua_State* L, const TPatternState& State, luaL_Buffer& Buffer,
                     const char* S, const char* End, int Kind) {
    TpmrLuaLibrary& lua = Engine.Lua();
    if (Kind == LUA_TFUNCTION) {
        lua.lua_pushvalue(L, 3);
        const int count = PatternPushCaptures(lua, L, State, S, End);
        // The script's function runs here with the captures as arguments, and its instructions
        // count against the same budgets. An error in it jumps over these frames, so no object
        // with a destructor may be added to them.
        lua.lua_callk(L, count, 1, 0, nullptr);
    } else if (Kind == LUA_TTABLE) {
        // A table is looked up with the first capture, or the whole match when there is none. The
        // lookup honours an __index metamethod, so it may run script code too.
        PatternPushCapture(lua, L, State, 0, S, End);
        lua.lua_gettable(L, 3);
    } else {
        PatternAddReplacement(lua, L, State, Buffer, S, End);
        return true;
    }
    if (lua.lua_toboolean(L, -1) == 0) {
        // nil or false keep the text matched.
        lua.lua_settop(L, -2);
        lua.luaL_addlstring(&Buffer, S, static_cast<size_t>(End - S));
        return false;
    }
    const int kind = lua.lua_type(L, -1);
    if (kind != LUA_TSTRING && kind != LUA_TNUMBER)
        PatternError(std::string("invalid replacement value (a ") + lua.lua_typename(L, kind) + ")");
    lua.luaL_addvalue(&Buffer);
    return true;
}

int PatternReplace(TpmrLuaEngine& Engine, lua_State* L) {
    TpmrLuaLibrary& lua = Engine.Lua();
    size_t length = 0;
    size_t patternLength = 0;
    const char* source = lua.luaL_checklstring(L, 1, &length);
    const char* p = lua.luaL_checklstring(L, 2, &patternLength);
    const char* lastMatch = nullptr;
    const int kind = lua.lua_type(L, 3);
    // At most one match per character and one at the end is possible, so the default of length + 1
    // is no limit: an empty pattern on "abc" matches at offsets 0 to 3, four times.
    const long long most = lua.luaL_optinteger(L, 4, static_cast<long long>(length) + 1);
    if (kind != LUA_TNUMBER && kind != LUA_TSTRING && kind != LUA_TFUNCTION && kind != LUA_TTABLE)
        lua.luaL_typeerror(L, 3, "string/function/table");
    const bool anchored = *p == '^';
    if (anchored) {
        ++p;
        --patternLength;
    }
    luaL_Buffer buffer;
    lua.luaL_buffinit(L, &buffer);
    TPatternState state;
    PatternPrepare(state, &Engine, source, length, p, patternLength);
    long long count = 0;
    bool changed = false;
    while (count < most) {
        // An empty pattern finishes PatternMatch without charging, so the step for each position
        // is counted here.
        Engine.ChargeSteps(1);
        PatternReset(state);
        const char* end = PatternMatch(state, source, p);
        // A match ending where the last one did is refused, and one character is copied instead.
        // '%w*' on "abc" takes all three, is refused at offset 3, and the loop ends with a count
        // of 1, not 2.
        if (end != nullptr && end != lastMatch) {
            ++count;
            changed = PatternAddValue(Engine, L, state, buffer, source, end, kind) || changed;
            source = lastMatch = end;
        } else if (source < state.SourceEnd) {
            // The library's macro for adding one character would call luaL_prepbuffsize by its
            // linked name, so its steps are written out with the loaded pointer.
            if (buffer.n >= buffer.size) lua.luaL_prepbuffsize(&buffer, 1);
            buffer.b[buffer.n++] = *source++;
        } else {
            break;
        }
        if (anchored) break;
    }
    if (!changed) {
        // If each replacement kept its text, the subject itself is answered and no equal copy is
        // made. The count still tells how many matches there were.
        lua.lua_pushvalue(L, 1);
    } else {
        lua.luaL_addlstring(&buffer, source, static_cast<size_t>(state.SourceEnd - source));
        lua.luaL_pushresult(&buffer);
    }
    lua.lua_pushinteger(L, count);
    return 2;
}

} // namespace

void TpmrLuaEngine::RegisterPatternFunctions() {
    RegisterFunction("__pmr_find", [this](lua_State* L) { return PatternFindOrMatch(*this, L, true); });
    RegisterFunction("__pmr_match", [this](lua_State* L) { return PatternFindOrMatch(*this, L, false); });
    RegisterFunction("__pmr_gsub", [this](lua_State* L) { return PatternReplace(*this, L); });
    // The iterator is stored by index and not given a global name. Each gmatch call builds a new
    // closure around that index, with its own text, pattern and position.
    FMatchIterator = static_cast<size_t>(AddFunction([this](lua_State* L) { return PatternNextMatch(*this, L); }));
    RegisterFunction("__pmr_gmatch", [this](lua_State* L) {
        size_t length = 0;
        FLib->luaL_checklstring(L, 1, &length);
        FLib->luaL_checklstring(L, 2, nullptr);
        // A start beyond the text becomes length + 1, so the iterator's loop does not run and the
        // first call ends the iteration.
        const size_t init = std::min(PatternStart(FLib->luaL_optinteger(L, 3, 1), length), length + 1);
        // The text and the pattern stay on the iterator, so neither is collected.
        FLib->lua_settop(L, 2);
        FLib->lua_pushinteger(L, static_cast<long long>(FMatchIterator));
        FLib->lua_pushvalue(L, 1);
        FLib->lua_pushvalue(L, 2);
        FLib->lua_pushinteger(L, static_cast<long long>(init));
        FLib->lua_pushinteger(L, -1);
        FLib->lua_pushcclosure(L, &Trampoline, 5);
        return 1;
    });
}

// --- the report's engine ----------------------------------------------------------------------------

namespace {

// Such cells pass between script and report as numbers; the others pass as text.
bool IsIntegerCell(const TkvrCell* Cell) {
    return dynamic_cast<const TpmrIntegerLayout*>(Cell->Layout()) != nullptr;
}

// Red lies in the lowest byte: Red is 255 and Blue 16711680, which is 255 * 65536. A script that
// computes its own Color has to use the same order.
const struct {
    const char* Name;
    TColor Value;
} ScriptColors[] = {{"Red", 255},          {"Green", 32768},  {"Blue", 16711680}, {"Olive", 32896}, {"Yellow", 65535},
                    {"Fuchsia", 16711935}, {"Navy", 8388608}, {"Teal", 8421376},  {"Lime", 65280}};

} // namespace

// Answers null when the script cannot be used: its text does not compile, or running it disabled
// the engine. An ordinary run-time error in the top-level code is logged and the script is kept.
// The order matters, since the globals must exist before the text runs and the text must run
// before start is defined.
std::unique_ptr<TLuaCallback> TLuaCallback::Start(TpmrCustomReport* Report) {
    TpmrCodeCollection& codes = *Report->Codes();
    const std::string text = pmrScripts::BuildScript(codes);
    auto engine = std::make_unique<TLuaCallback>(Report);
    engine->FHasDetails = !codes.GetFound("Details")->Code().empty();
    engine->FHasFinish = !codes.GetFound("Finish")->Code().empty();
    const bool hasStart = !codes.GetFound("Start")->Code().empty();
    engine->Open();
    if (engine->LoadText(text) != LUA_OK) return nullptr;
    // The compiled text is waiting on the stack for RunLoaded. Whatever is published in between,
    // including by the report's own PrepareCode, has to leave the stack as it found it.
    engine->PrepareCode();
    if (engine->RunLoaded() != LUA_OK && engine->HasError()) return nullptr;
    if (hasStart) {
        bool accept = true;
        engine->Execute(nullptr, "start", accept);
    }
    return engine;
}

// Skip only sets a flag, so the row's code runs on to its end and Execute applies the flag
// afterwards. The sorting functions and GroupBy answer nothing and report misuse by exceptions,
// which reach the script as errors.
void TLuaCallback::RegisterFunctions() {
    RegisterFunction("Skip", [this](lua_State*) {
        FSkip = true;
        return 0;
    });
    RegisterFunction("GroupBy", [this](lua_State* L) {
        GroupBy(L);
        return 0;
    });
    RegisterFunction("Sort", [this](lua_State* L) {
        Sort(L, false);
        return 0;
    });
    RegisterFunction("SortUp", [this](lua_State* L) {
        Sort(L, false);
        return 0;
    });
    RegisterFunction("SortDown", [this](lua_State* L) {
        Sort(L, true);
        return 0;
    });
}

// The cell named by the key of a table access, for the row being executed. In start and finish
// there is no row, so reading gives nil and writing is ignored; the same holds for an unknown
// name.
TkvrCell* TLuaCallback::CurrentCell(lua_State* L) {
    if (FCurrentRow == nullptr) return nullptr;
    const std::string key = ArgText(L, 2);
    return key.empty() ? nullptr : FCurrentRow->FindCell(key);
}

// Publishes Row, its second name Cells, Total, Data and the colours, then lets the report add its
// own. The tables hold no data: each access goes to the current row, so one set of tables serves
// all rows.
void TLuaCallback::PrepareCode() {
    TpmrLuaLibrary& lua = Lua();
    SetGlobal("title", std::string("Velqor"));
    SetProxyTable(
        "Row",
        [this, &lua](lua_State* L) {
            // "ID" in any letter case answers the row's own number before the cells are searched,
            // so it hides a cell of that name from reading.
            if (FCurrentRow != nullptr && rtl::SameText(ArgText(L, 2), "ID")) {
                lua.lua_pushinteger(L, FCurrentRow->ID());
                return 1;
            }
            TkvrCell* cell = CurrentCell(L);
            if (cell == nullptr) {
                lua.lua_pushnil(L);
            } else if (IsIntegerCell(cell)) {
                PushNumber(L, cell->AsDouble());
            } else {
                // Kept in a member because lua_pushlstring may raise a memory error, which jumps
                // over this frame and would skip a local string's destructor.
                FText = cell->DisplayText();
                lua.lua_pushlstring(L, FText.data(), FText.size());
            }
            return 1;
        },
        [this, &lua](lua_State* L) {
            TkvrCell* cell = CurrentCell(L);
            if (cell == nullptr) return 0;
            if (IsIntegerCell(cell)) {
                // A value that does not read as a number, nil included, stores 0. In a text cell
                // the same value stores an empty text.
                cell->SetAsDouble(lua.lua_tonumberx(L, 3, nullptr));
            } else {
                std::string text = ArgText(L, 3);
                // The cells keep the text past the script's own memory.
                ChargeCellText(cell->AsString().size(), text.size());
                cell->SetAsString(text);
            }
            return 0;
        });
    // Stores the same table under a second global name, so Row and Cells act on the same cells.
    GetGlobalRaw("Row");
    SetGlobalRaw("Cells");
    SetProxyTable(
        "Total",
        [this, &lua](lua_State* L) {
            TkvrCell* cell = CurrentCell(L);
            if (cell != nullptr && IsIntegerCell(cell) && cell->Reference() != nullptr)
                lua.lua_pushnumber(L, cell->Reference()->Total().ToDouble());
            else
                lua.lua_pushnil(L);
            return 1;
        },
        [](lua_State*) { return 0; });
    SetProxyTable(
        "Data",
        [this, &lua](lua_State* L) {
            TkvrCell* cell = CurrentCell(L);
            if (cell != nullptr)
                lua.lua_pushinteger(L, cell->AsData());
            else
                lua.lua_pushnil(L);
            return 1;
        },
        [](lua_State*) { return 0; });
    for (const auto& color : ScriptColors)
        SetGlobal(color.Name, static_cast<double>(color.Value));
    FReport->PrepareCode(*this);
}

// Runs one script function and carries its answers back. Per row the globals Accept, Selected and
// Color are set anew, so nothing a script assigned for one row leaks into the next. FCurrentRow is
// set just for the call, which ties the tables to this row.
void TLuaCallback::Execute(TpmrRow* Row, const char* FunctionName, bool& Accept) {
    if (!IsOpen() || HasError()) return;
    FSkip = false;
    if (Row != nullptr) {
        SetGlobalPointer("row_object", Row);
        SetGlobalPointer("report_object", FReport);
        SetGlobal("Accept", Accept);
        SetGlobal("Selected", false);
        SetGlobalNil("Color");
    }
    FCurrentRow = Row;
    const int status = Call(FunctionName);
    FCurrentRow = nullptr;
    // Takes the pointer out of the globals, so that code running later, such as finish, does not
    // find a row there that may no longer exist.
    if (Row != nullptr) SetGlobalNil("row_object");
    // After an error the caller's Accept stays as it was, even if Skip had been called, and
    // neither selection nor colour is applied. Cell values the script wrote before the error
    // remain.
    if (status != LUA_OK) return;
    // Setting Accept to nil leaves the caller's value in force. Skip comes after this and wins,
    // even over Accept = true.
    if (const int accept = GlobalTruth("Accept"); accept >= 0) Accept = accept != 0;
    if (FSkip) Accept = false;
    if (Row == nullptr) return;
    bool selected = false;
    if (GlobalBoolean("Selected", selected)) Row->SetSelected(selected);
    double color = 0;
    // Color was nil before the call, so a row the script did not colour keeps its own. Otherwise
    // the script's colour is mixed with the row's present one instead of replacing it.
    if (GlobalNumber("Color", color))
        Row->SetColor(prmGraphics::MixColor(Row->Color(), static_cast<TColor>(static_cast<Int64>(color)), 35));
}

void TLuaCallback::AcceptNewRow(TpmrRow* Row, bool& Accept) {
    if (FHasDetails && Row != nullptr) Execute(Row, "loop", Accept);
}

void TLuaCallback::Finish() {
    if (!FHasFinish) return;
    bool accept = true;
    Execute(nullptr, "finish", accept);
}

// Sorting and grouping rearrange rows already collected, so they belong in finish. Calling them
// while the report still works raises a script error.
void TLuaCallback::CheckFinished() const {
    if (FReport->Working()) throw Exception("You can't use Sort before report finished");
}

// Goes from the cell's name to its design cell, and from there to the cell the report's rows are
// sorted by. An empty or unknown name leaves the order unchanged without an error, unlike GroupBy.
void TLuaCallback::Sort(lua_State* L, bool Descending) {
    CheckFinished();
    const std::string name = ArgText(L, 1);
    if (name.empty()) return;
    TkvrDesignCell* designCell = FReport->Sections()->FindDesignCellName(name);
    if (designCell == nullptr) return;
    TkvrCell* cell = FReport->Items()->FindCell(designCell);
    if (cell == nullptr) return;
    prmEngines::ShowStatus("Sort Report");
    FReport->Items()->Sort(cell, Descending);
}

// Takes any number of cell names, in order of grouping. The first name fixes the section and the
// others must belong to it; the names are all checked before the report is changed, so an error
// leaves its grouping as it was. No names means nothing to do.
void TLuaCallback::GroupBy(lua_State* L) {
    CheckFinished();
    const int count = Lua().lua_gettop(L);
    if (count == 0) return;
    TkvrDesignCellList cells;
    const TkvrSection* section = nullptr;
    for (int i = 1; i <= count; ++i) {
        const std::string name = ArgText(L, i);
        TkvrDesignCell* designCell = FReport->Sections()->FindDesignCellName(name);
        if (designCell == nullptr) throw Exception("Cell not found: " + name);
        if (section == nullptr)
            section = designCell->Section();
        else if (designCell->Section() != section)
            throw Exception("Cells not belong to same section: " + name);
        cells.Add(designCell);
    }
    prmEngines::ShowStatus("Group Report");
    FReport->GroupBy(cells);
}

namespace {

// Reports start their scripts through this unit once it is linked.
const struct TScriptMakerRegistrar {
    // Sets the maker while static objects are built, so the report code needs no direct call to
    // this engine. A null from Start reaches the report as having no script.
    TScriptMakerRegistrar() {
        TpmrCustomReport::ScriptMaker() = [](TpmrCustomReport* Report) -> std::unique_ptr<IpmrReportScript> {
            return TLuaCallback::Start(Report);
        };
    }
} ScriptMakerRegistrar;

} // namespace
