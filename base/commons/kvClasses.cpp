#include "base/commons/kvClasses.h"

void TkvNameValueObject::Assign(const TObject* FromObject) {
    const auto* from = dynamic_cast<const TkvNameValueObject*>(FromObject);
    if (from == nullptr) throw Exception("Invalide assign class");
    FName = from->FName;
    FValue = from->FValue;
}

void TkvInterfacedPersistent::Assign(const TObject* Source) {
    if (const auto* source = dynamic_cast<const TkvInterfacedPersistent*>(Source)) {
        source->AssignTo(this);
        return;
    }
    AssignError(Source);
}

void TkvInterfacedPersistent::AssignTo(TkvInterfacedPersistent* Dest) const { Dest->AssignError(this); }

void TkvInterfacedPersistent::AssignError(const TObject* Source) const {
    const std::string sourceName = Source == nullptr ? std::string("nil") : Source->ClassName();
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

namespace kvClasses {

std::string NameKey(std::string_view Name) {
    // TODO(rtl): rtl::AnsiLowerCase once rtlUnicode lands.
    std::string key(Name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool SameName(std::string_view Left, std::string_view Right) {
    if (Left.size() != Right.size()) return false;
    for (size_t i = 0; i < Left.size(); ++i) {
        char l = Left[i];
        char r = Right[i];
        if (l >= 'A' && l <= 'Z') l = static_cast<char>(l - 'A' + 'a');
        if (r >= 'A' && r <= 'Z') r = static_cast<char>(r - 'A' + 'a');
        if (l != r) return false;
    }
    return true;
}

void RaiseIndexOutOfRange() { throw EArgumentOutOfRangeException("Argument out of range"); }

void RaiseOwnershipMismatch(bool ListOwnsItems) {
    throw EListError(ListOwnsItems ? "The list owns its items: hand them over as std::unique_ptr"
                                   : "The list borrows its items: it neither takes nor hands back ownership");
}

}  // namespace kvClasses
