/*
 * Passes the connection's lock calls on to prmDB's routines.
 */
#include "framework/database/prmSQLite.h"

#include "framework/database/prmDB.h"

void TprmSQLiteConnection::Enter() const {
    prmDB::Enter(*this);
}

void TprmSQLiteConnection::Leave() const {
    prmDB::Leave(*this);
}
