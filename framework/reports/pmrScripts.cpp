#include "framework/reports/pmrScripts.h"
#include "framework/reports/pmrNodes.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <charconv>
#include <chrono>
#include <limits>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

// Types, constants and pure macros only: every entry point is reached
// through TpmrLuaLibrary, never linked.
#include <lua5.4/lua.h>

// --- settings and the script text ----------------------------------------------------------------

namespace pmrScripts {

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
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && value > 0 && value <= Limit) return value;
    prmClasses::LogWriteln("Cannot read option \"" + std::string(Name) + "\": \"" + text +
                           "\" is not a whole number from 1 to " + std::to_string(Limit));
    return std::nullopt;
}

// Registers the budgets with the local options, so that the options file
// is read into them when the client starts.
const struct TScriptOptionsRegistrar {
    TScriptOptionsRegistrar() {
        for (std::string_view name : {InstructionBudgetOption, TimeBudgetOption, MemoryCapOption})
            TprmCustomOption::Create<TprmInternalOption>(std::string(OptionsGroup), std::string(name), "");
    }
} ScriptOptionsRegistrar;

} // namespace

TpmrScriptSettings StoredSettings() {
    TpmrScriptSettings settings = Settings();
    if (auto value = StoredBudget(InstructionBudgetOption, std::numeric_limits<Int64>::max()))
        settings.InstructionBudget = *value;
    if (auto value = StoredBudget(TimeBudgetOption, std::numeric_limits<Integer>::max()))
        settings.TimeBudgetMs = Integer(*value);
    if (auto value = StoredBudget(MemoryCapOption, Int64(1) << 40)) settings.MemoryCap = size_t(*value);
    return settings;
}

namespace {

const char* const CR = "\r";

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
    lua_error = nullptr;
    luaL_loadbufferx = nullptr;
    luaL_requiref = nullptr;
    luaopen_base = nullptr;
    luaopen_string = nullptr;
    luaopen_table = nullptr;
    luaopen_math = nullptr;
    luaopen_utf8 = nullptr;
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
    GetAddress(lua_error, "lua_error");
    GetAddress(luaL_loadbufferx, "luaL_loadbufferx");
    GetAddress(luaL_requiref, "luaL_requiref");
    GetAddress(luaopen_base, "luaopen_base");
    GetAddress(luaopen_string, "luaopen_string");
    GetAddress(luaopen_table, "luaopen_table");
    GetAddress(luaopen_math, "luaopen_math");
    GetAddress(luaopen_utf8, "luaopen_utf8");
}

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
        prmClasses::LogWriteln(std::string("Lua: ") + E.what());
        throw Exception("Failed to load Lua library \"" + file + "\"");
    }
    if (state != lsFail) return;
    if (file.find('/') == std::string::npos) throw Exception("Lua library \"" + file + "\" not found");
    throw Exception("Failed to load Lua library \"" + file + "\"");
}

namespace pmrScripts {

TpmrLuaLibrary& LuaLibrary() {
    static std::mutex lock;
    static std::unique_ptr<TpmrLuaLibrary> library;
    static std::string requested;
    std::lock_guard guard(lock);
    const std::string& name = Settings().LibraryName;
    // A binder still in use keeps its library until its engines are gone.
    if (library == nullptr || (name != requested && library->RefCount() == 0)) {
        library = std::make_unique<TpmrLuaLibrary>(name);
        requested = name;
    }
    return *library;
}

} // namespace pmrScripts

// --- the engine ------------------------------------------------------------------------------------

namespace {

Int64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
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
)lua";

} // namespace

TpmrLuaEngine::~TpmrLuaEngine() {
    if (FState != nullptr) FLib->lua_close(FState);
    if (FLib != nullptr) FLib->Release();
}

TpmrLuaEngine* TpmrLuaEngine::EngineOf(lua_State* L) {
    return *static_cast<TpmrLuaEngine**>(lua_getextraspace(L));
}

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
    if (NewSize > old && engine->FEnforceCap && engine->FMemoryUsed - old + NewSize > engine->FMemoryCap)
        return nullptr;
    void* block = std::realloc(Block, NewSize);
    if (block != nullptr) engine->FMemoryUsed = engine->FMemoryUsed - old + NewSize;
    return block;
}

void TpmrLuaEngine::CountHook(lua_State* L, lua_Debug* /*Debug*/) {
    TpmrLuaEngine* engine = EngineOf(L);
    engine->FInstructions += HookInterval;
    const char* reason = nullptr;
    if (engine->FInstructions > engine->FInstructionBudget)
        reason = "the script ran past its instruction budget";
    else if (NowMs() - engine->FCallStartMs > engine->FTimeBudgetMs)
        reason = "the script ran past its time budget";
    if (reason == nullptr) return;
    engine->FBudgetHit = true;
    // From now on every instruction raises, so a pcall in the script cannot
    // catch the stop and go on.
    engine->FLib->lua_sethook(L, &CountHook, LUA_MASKCOUNT, 1);
    engine->FLib->lua_pushstring(L, reason);
    engine->FLib->lua_error(L);
}

int TpmrLuaEngine::Trampoline(lua_State* L) {
    TpmrLuaEngine* engine = EngineOf(L);
    const auto index = static_cast<size_t>(engine->FLib->lua_tonumberx(L, lua_upvalueindex(1), nullptr));
    int results = -1;
    try {
        results = engine->FFunctions.at(index)(L);
    } catch (const std::exception& E) {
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

void TpmrLuaEngine::Open() {
    if (FState != nullptr) return;
    TpmrLuaLibrary& library = pmrScripts::LuaLibrary();
    library.LoadLua();
    FLib = &library;
    const TpmrScriptSettings settings = pmrScripts::StoredSettings();
    FMemoryCap = settings.MemoryCap;
    FInstructionBudget = settings.InstructionBudget;
    FTimeBudgetMs = settings.TimeBudgetMs;
    FState = FLib->lua_newstate(&Allocate, this);
    if (FState == nullptr) throw Exception("Cannot open \"Lua\": out of memory");
    *static_cast<TpmrLuaEngine**>(lua_getextraspace(FState)) = this;
    OpenSandbox();
    RegisterFunctions();
}

void TpmrLuaEngine::OpenSandbox() {
    // Opening runs in protected mode: an error outside it would end the process.
    const int opener = AddFunction([this](lua_State* L) {
        const std::pair<const char*, TpmrLuaLibrary::lua_CFunction> libraries[] = {{"_G", FLib->luaopen_base},
                                                                                   {"string", FLib->luaopen_string},
                                                                                   {"table", FLib->luaopen_table},
                                                                                   {"math", FLib->luaopen_math},
                                                                                   {"utf8", FLib->luaopen_utf8}};
        for (const auto& [name, open] : libraries) {
            FLib->luaL_requiref(L, name, open, 1);
            FLib->lua_settop(L, -2);
        }
        return 0;
    });
    RegisterFunction("__pmr_print", [this](lua_State* L) {
        DoPrint(ArgText(L, 1));
        return 0;
    });
    PushFunction(static_cast<size_t>(opener));
    if (Protected(0) != LUA_OK) throw Exception("Cannot open \"Lua\": " + FLastError);
    if (LoadText(SandboxPrelude, "=sandbox") != LUA_OK || RunLoaded() != LUA_OK)
        throw Exception("Cannot open \"Lua\": " + FLastError);
}

int TpmrLuaEngine::Protected(int Arguments) {
    FInstructions = 0;
    FCallStartMs = NowMs();
    FBudgetHit = false;
    FLib->lua_sethook(FState, &CountHook, LUA_MASKCOUNT, HookInterval);
    FEnforceCap = true;
    const int status = FLib->lua_pcallk(FState, Arguments, 0, 0, 0, nullptr);
    FEnforceCap = false;
    FLib->lua_sethook(FState, nullptr, 0, 0);
    return Finished(status);
}

int TpmrLuaEngine::Finished(int Status) {
    if (Status == LUA_OK) return Status;
    size_t length = 0;
    const char* text = FLib->lua_type(FState, -1) == LUA_TSTRING ? FLib->lua_tolstring(FState, -1, &length) : nullptr;
    std::string message = text != nullptr ? std::string(text, length) : std::string("(error object is not a string)");
    FLib->lua_settop(FState, 0);
    DoError(message);
    Report(Status);
    return Status;
}

int TpmrLuaEngine::LoadText(std::string_view Text, const char* ChunkName) {
    if (FState == nullptr) return LUA_ERRERR;
    FEnforceCap = true;
    // Mode "t": a precompiled chunk is refused, it could break the interpreter.
    const int status = FLib->luaL_loadbufferx(FState, Text.data(), Text.size(), ChunkName, "t");
    FEnforceCap = false;
    return Finished(status);
}

int TpmrLuaEngine::RunLoaded() {
    if (FState == nullptr) return LUA_ERRERR;
    return Protected(0);
}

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

int TpmrLuaEngine::GetGlobalRaw(const char* Name) {
    FLib->lua_rawgeti(FState, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    FLib->lua_pushstring(FState, Name);
    const int kind = FLib->lua_rawget(FState, -2);
    // The value takes the globals table's slot.
    FLib->lua_copy(FState, -1, -2);
    FLib->lua_settop(FState, -2);
    return kind;
}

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

int TpmrLuaEngine::GlobalTruth(const char* Name) {
    const int kind = GetGlobalRaw(Name);
    const int truth = kind == LUA_TNIL ? -1 : FLib->lua_toboolean(FState, -1);
    FLib->lua_settop(FState, -2);
    return truth;
}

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

// --- the report's engine ----------------------------------------------------------------------------

namespace {

bool IsIntegerCell(const TkvrCell* Cell) {
    return dynamic_cast<const TpmrIntegerLayout*>(Cell->Layout()) != nullptr;
}

const struct {
    const char* Name;
    TColor Value;
} ScriptColors[] = {{"Red", 255},          {"Green", 32768},  {"Blue", 16711680}, {"Olive", 32896}, {"Yellow", 65535},
                    {"Fuchsia", 16711935}, {"Navy", 8388608}, {"Teal", 8421376},  {"Lime", 65280}};

} // namespace

std::unique_ptr<TLuaCallback> TLuaCallback::Start(TpmrCustomReport* Report) {
    TpmrCodeCollection& codes = *Report->Codes();
    const std::string text = pmrScripts::BuildScript(codes);
    auto engine = std::make_unique<TLuaCallback>(Report);
    engine->FHasDetails = !codes.GetFound("Details")->Code().empty();
    engine->FHasFinish = !codes.GetFound("Finish")->Code().empty();
    const bool hasStart = !codes.GetFound("Start")->Code().empty();
    engine->Open();
    if (engine->LoadText(text) != LUA_OK) return nullptr;
    engine->PrepareCode();
    if (engine->RunLoaded() != LUA_OK && engine->HasError()) return nullptr;
    if (hasStart) {
        bool accept = true;
        engine->Execute(nullptr, "start", accept);
    }
    return engine;
}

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

TkvrCell* TLuaCallback::CurrentCell(lua_State* L) {
    if (FCurrentRow == nullptr) return nullptr;
    const std::string key = ArgText(L, 2);
    return key.empty() ? nullptr : FCurrentRow->FindCell(key);
}

void TLuaCallback::PrepareCode() {
    TpmrLuaLibrary& lua = Lua();
    SetGlobal("title", std::string("Velqor"));
    SetProxyTable(
        "Row",
        [this, &lua](lua_State* L) {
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
                FText = cell->DisplayText();
                lua.lua_pushlstring(L, FText.data(), FText.size());
            }
            return 1;
        },
        [this, &lua](lua_State* L) {
            TkvrCell* cell = CurrentCell(L);
            if (cell == nullptr) return 0;
            if (IsIntegerCell(cell))
                cell->SetAsDouble(lua.lua_tonumberx(L, 3, nullptr));
            else
                cell->SetAsString(ArgText(L, 3));
            return 0;
        });
    GetGlobalRaw("Row");
    SetGlobalRaw("Cells");
    SetProxyTable(
        "Total",
        [this, &lua](lua_State* L) {
            TkvrCell* cell = CurrentCell(L);
            if (cell != nullptr && IsIntegerCell(cell) && cell->Reference() != nullptr)
                lua.lua_pushnumber(L, cell->Reference()->Total.ToDouble());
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
}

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
    if (Row != nullptr) SetGlobalNil("row_object");
    if (status != LUA_OK) return;
    if (const int accept = GlobalTruth("Accept"); accept >= 0) Accept = accept != 0;
    if (FSkip) Accept = false;
    if (Row == nullptr) return;
    bool selected = false;
    if (GlobalBoolean("Selected", selected)) Row->SetSelected(selected);
    double color = 0;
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

void TLuaCallback::CheckFinished() const {
    if (FReport->Working()) throw Exception("You can't use Sort before report finished");
}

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
    TScriptMakerRegistrar() {
        TpmrCustomReport::ScriptMaker() = [](TpmrCustomReport* Report) -> std::unique_ptr<IpmrReportScript> {
            return TLuaCallback::Start(Report);
        };
    }
} ScriptMakerRegistrar;

} // namespace
