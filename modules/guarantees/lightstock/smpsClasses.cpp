/*
 * Publishes the open agent through one shared pointer: DoOpen sets it after the base has opened,
 * and DoClose and the destructor clear it only while it still names that same agent.
 */
#include "modules/guarantees/lightstock/smpsClasses.h"

namespace {

TsmpsAgent*& OpenSmpsAgent() {
    static TsmpsAgent* agent = nullptr;
    return agent;
}

} // namespace

TsmpsAgent::~TsmpsAgent() {
    if (OpenSmpsAgent() == this) OpenSmpsAgent() = nullptr;
}

void TsmpsAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    OpenSmpsAgent() = this;
}

void TsmpsAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    if (OpenSmpsAgent() == this) OpenSmpsAgent() = nullptr;
}

namespace smpsClasses {

TsmpsAgent* smpsAgent() {
    return OpenSmpsAgent();
}

} // namespace smpsClasses
