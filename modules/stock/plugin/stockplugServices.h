#pragma once

// The services screens the stock plug-in hosts: the service bill screen
// (seed "srvBills", opened by the service-bill kinds with their number as
// "Muniment" and service class 0 as "SrvClass") and the service payments
// screen (seed "SrvPays", opened by the service-payment kinds). Both seeds
// are internal: the kinds are the menu entries.

class TSeedItems;

namespace stockplugServices {
// Adds the two seeds to vSeeds, each only when vSeeds holds none of its name
// (a step of the services agent's seeds).
void RegisterSeeds(TSeedItems* vSeeds);
} // namespace stockplugServices
