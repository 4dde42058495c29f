#pragma once

// Database notification dispatchers (part of unit kvcSQL; kvcSQL.h includes
// this header and every TkvcSQLConnection owns one TDBDispatchers).
//
// Modules register a handler under a unique name on a channel; the first
// handler of a channel makes the connection listen on it, the last one to go
// makes it stop. Delivery is pulled: each Process call takes what the
// connection has received and hands, per channel, only the newest
// notification to the channel's handlers, in the caller's thread. Nothing here
// starts a thread or takes a lock.
//
// Channel names are compared ignoring ASCII case, in delivery as in the
// listen bookkeeping, so "Agenda" and "agenda" are one channel, listened to
// once and given up once.

#include "base/db/kvcCommons.h"

#include "base/commons/kvClasses.h"

#include <cstdint>
#include <functional>
#include <string>

class TkvcSQLConnection;

// A handler: the notification's payload, the server process id of the sender,
// and a flag that is false for the first handler of a notification and true
// for every later one.
using TDBDispatcherProc = std::function<void(const std::string& Message, intptr_t PID, bool& Handled)>;

class TDBChannel : public TkvcObject {
public:
    explicit TDBChannel(std::string AName) : Name(std::move(AName)) {}
    std::string ClassName() const override { return "TDBChannel"; }

    std::string Name;
    // How many handlers use the channel.
    Integer Count = 0;
};

class TDBChannels : public TkvObjectList<TDBChannel> {
public:
    std::string ClassName() const override { return "TDBChannels"; }

    // The channel of that name (ignoring case), or nullptr.
    TDBChannel* Find(const std::string& Name) const;
    // Counts one more user of the channel, adding it when new; true only when
    // it was new.
    bool Register(const std::string& Name);
    // Counts one user less; removes the channel and answers true when that
    // was its last user. An unknown channel gives false.
    bool Unregister(const std::string& Name);
};

class TDBDispatcher : public TkvcObject {
public:
    TDBDispatcher(std::string AName, std::string AChannel, TDBDispatcherProc AEvent)
        : Name(std::move(AName)), Channel(std::move(AChannel)), Event(std::move(AEvent)) {}
    std::string ClassName() const override { return "TDBDispatcher"; }

    // Unique among the dispatchers of a connection (case matters).
    std::string Name;
    std::string Channel;
    TDBDispatcherProc Event;
};

class TDBDispatchers : public TkvObjectList<TDBDispatcher> {
public:
    // DB is the owning connection, which outlives this object.
    explicit TDBDispatchers(TkvcSQLConnection* ADB) : FDB(ADB) {}
    std::string ClassName() const override { return "TDBDispatchers"; }

    TkvcSQLConnection* DB() const { return FDB; }
    const TDBChannels& Channels() const { return FChannels; }

    // The dispatcher of that name (case matters), or nullptr.
    TDBDispatcher* Find(const std::string& Name) const;

    // Adds a handler. Raises Exception "duplicate name" when the name is
    // taken. A new channel is listened to (DB->StartListen); when that
    // raises, the handler is not added and the error goes on.
    TDBDispatcher* RegisterDispatcher(const std::string& Name, const std::string& Channel, TDBDispatcherProc Event);
    // Removes the handler of that name (nothing when there is none); when it
    // was its channel's last one, the connection stops listening
    // (DB->StopListen) after the handler is gone.
    void UnregisterDispatcher(const std::string& Name);

    // Delivers what the connection has received: for each channel, newest
    // channels first, the newest notification goes to every handler of the
    // channel in registration order; older ones of the channel and those of
    // channels without handlers are dropped. Without handlers the connection
    // is not asked, so its notifications stay queued. A handler's exception
    // ends the call (what is left of this batch is dropped) and goes on to
    // the caller. Handlers may register and unregister dispatchers, their own
    // included: one removed before its turn is not called.
    void Process();

private:
    TkvcSQLConnection* FDB;
    TDBChannels FChannels;
};
