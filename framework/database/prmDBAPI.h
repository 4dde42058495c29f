#pragma once

// IPGAPI: the PostgreSQL operations that callers reach through a connection
// without knowing its class (the framework's PostgreSQL connection and the
// data server's client connection implement it). Releasing an interface
// pointer never frees the connection: the connection's owner does.

#include "base/db/kvcPGHeader.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"

#include "framework/objects/prmInterfaces.h"

#include <string>
#include <string_view>

class IPGAPI {
public:
    static constexpr std::string_view IID = "{C44CFB52-A9DF-4617-8EDE-77EE2B883B82}";
    virtual ~IPGAPI() = default;

    // The file as a new large object; 0 when the file does not exist.
    virtual Oid loImport(const std::string& FileName) = 0;
    // The stream as large object AOid (a new one for 0); its oid.
    virtual Oid loImport(TStream& Stream, Oid AOid) = 0;
    // The object written to a file or a stream; the number of bytes (0 for
    // oid 0, -1 when the object cannot be opened).
    virtual Int64 loExport(Oid AOid, const std::string& FileName) = 0;
    virtual Int64 loExport(Oid AOid, TStream& Stream) = 0;
    virtual int loUnlink(Oid AOid) = 0;
    // A copy of the object in the same database; the new oid.
    virtual Oid loCopy(Oid AOid) = 0;
    // Connection options from a bag ("UseSSL", "SimpleConnection"; a missing
    // one reads false).
    virtual void AssignParams(IMiscParams& vParams) = 0;
    // Fills List (emptied first) with the notifications received since the
    // last call, one "channel=payload" line each with the sender's server
    // process id as the line's object (read it with NotificationPID). When
    // reading fails, List is left empty and the error propagates.
    virtual void ReceiveNotifications(TStrings& List) = 0;

    // The sender's process id of line Index of a list ReceiveNotifications filled.
    static int NotificationPID(const TStrings& List, int32_t Index) {
        return static_cast<int>(reinterpret_cast<intptr_t>(List.Objects(Index)));
    }
};
