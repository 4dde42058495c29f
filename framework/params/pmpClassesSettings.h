#pragma once

// Settings: part of the unit pmpClasses; include "framework/params/pmpClasses.h".

#include "framework/params/pmpClassesContainers.h"
#include "framework/params/pmpClassesParams.h"

// --- settings ----------------------------------------------------------------------------------

// One named setting holding a value in its storage form (see PDataString).
class TprmSetting : public TObject {
public:
    TprmSetting() = default;
    explicit TprmSetting(std::string AName) : FName(std::move(AName)) {}
    std::string ClassName() const override { return "TprmSetting"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const DataString& Data() const { return FData; }
    void SetData(const DataString& Value) { FData = Value; }
    PDataString PData() { return PDataString(&FData); }

    // Published: Name, Data.
    static const TPropTable PropTable;

private:
    std::string FName;
    DataString FData;
};

// Settings by name (ASCII case ignored, the first wins), in the order they
// were added; the list owns them.
class TprmSettings : public TkvObjectList<TprmSetting> {
public:
    std::string ClassName() const override { return "TprmSettings"; }

    TprmSetting* Find(std::string_view Name) const;
    // Find, or a new empty setting appended.
    TprmSetting* Force(std::string_view Name);
    // Force(Name).PData(): reading a missing name adds it.
    PDataString GetData(std::string_view Name) { return Force(Name)->PData(); }
    // Empty for no settings; else a JSON object of the settings as strings,
    // empty values left out ("{}" when all are empty).
    std::string GetAsJson() const;
    // Clears, then each member of a JSON object text sets the setting of its
    // name to its value text (a repeated name keeps the last value); other
    // text leaves the list empty.
    void SetAsJson(std::string_view Text);
    std::string AsJson() const { return GetAsJson(); }
};
