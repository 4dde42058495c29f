#pragma once

// TprmSQLiteConnection: the SQLite connection of the framework's sessions and
// the SQLite scriptor. It is the database layer's SQLite connection, plus the
// connection's own re-entrant lock (Enter, Leave) with which callers on
// several threads take turns on it; the connection never takes it by itself.

#include "base/db/kvcSQLite.h"

#include <string>

class TprmSQLiteConnection : public TkvcSQLiteConnection {
public:
    std::string ClassName() const override { return "TprmSQLiteConnection"; }

    // Waits while another thread holds the lock; nests on one thread. Every
    // Enter is matched by one Leave on the same thread.
    void Enter() const;
    void Leave() const;
};
