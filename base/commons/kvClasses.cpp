/*
 * Implements copying between objects and the shared raising helpers. A persistent's Assign hands
 * the work to the source's AssignTo, which refuses unless overridden.
 */
#include "base/commons/kvClasses.h"

void TkvNameValueObject::Assign(const TObject* FromObject) {
    const auto* from = dynamic_cast<const TkvNameValueObject*>(FromObject);
    // Checked before either field is touched, so a refused source leaves the object unchanged.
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

void TkvInterfacedPersistent::AssignTo(TkvInterfacedPersistent* Dest) const {
    // Called on Dest, so that its ClassName ends the message and this object's is named as the
    // source.
    Dest->AssignError(this);
}

void TkvInterfacedPersistent::AssignError(const TObject* Source) const {
    const std::string sourceName = Source == nullptr ? std::string("nil") : Source->ClassName();
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

namespace kvClasses {

void RaiseIndexOutOfRange() {
    throw EArgumentOutOfRangeException("Argument out of range");
}

void RaiseOwnershipMismatch(bool ListOwnsItems) {
    throw EListError(ListOwnsItems ? "The list owns its items: hand them over as std::unique_ptr"
                                   : "The list borrows its items: it neither takes nor hands back ownership");
}

} // namespace kvClasses
