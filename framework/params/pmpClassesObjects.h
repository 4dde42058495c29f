#pragma once

// Object helpers: part of the unit pmpClasses; include "framework/params/pmpClasses.h".

#include "framework/params/pmpClassesContainers.h"
#include "framework/params/pmpClassesJson.h"

// --- object helpers --------------------------------------------------------------------------

// Implemented by objects that add members of their own to their JSON form.
class IJsonObject {
public:
    static constexpr std::string_view IID = "{AE01CB8C-E936-4FFC-ABD3-9D02BBA30544}";
    virtual void WriteCustomProp(TJSONObject* Json) = 0;

protected:
    ~IJsonObject() = default;
};

// On any object; what the old helper read from the type information comes
// from the property tables (pmpPropTables).
struct TObjectHelper {
    // A new object with one member per published property (ancestors first)
    // whose value is not its type's default, made by pmu::CreateJsonValue;
    // then IJsonObject::WriteCustomProp when the object implements it.
    static std::unique_ptr<TJSONObject> AsJsonObject(const TObject* Self);
    // The first public or published method of that name (ASCII case ignored);
    // nullptr when none.
    static const TMethodInfo* FindMethod(const TObject* Self, std::string_view Name);
    // Its caller; empty when none.
    static TMethodCode FindMethodAddress(const TObject* Self, std::string_view Name);
    // The class name without its first character: TFoo gives Foo.
    static std::string ClassGuid(const TObject* Self);
    static std::string ClassGuid(std::string_view ClassName);
    // The published Tag of a component (a class whose table has an integer
    // property Tag), else 0.
    static Int64 Tags(const TObject* Self);
    static Int64 AsIntPtr(const TObject* Self) { return static_cast<Int64>(reinterpret_cast<intptr_t>(Self)); }
    static TObject* This(TObject* Self) { return Self; }
    // Runs Proc under the object's monitor lock (re-entrant, per object),
    // leaving it also when Proc raises.
    static void LockExecute(const TObject* Self, const std::function<void()>& Proc);
};

struct TValueHelper {
    static bool IsDefault(const TValue& Self) { return pmu::IsValueDefault(Self); }
};
