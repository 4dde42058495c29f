#pragma once

// The salaries side's calls to an attendance relay over the data-command
// protocol: one TCP connection per call, one request, one answer.
//
//   "Sync"          the employees and templates (zlib-compressed object text
//                   of a TvqtdData, header ("System", "BufferCompressed"));
//                   answered "OK" when the relay stored them
//   "ReadAttc"      every punch the relay keeps, in the same form
//   "ReadLastAttc"  the newest punch as the headers ID, Element, Finger, Date,
//                   Name and Barcode of the group "Data"
//
// An empty host means "127.0.0.1", an empty port "980". The relay refuses a
// request whose line does not carry its shared secret: the calls send the
// process's secret (SetSecret), empty unless set.
//
// The calls speak TLS (SetTls): the relay's certificate is checked against
// the CA file the administrator installs (empty: the system's trusted
// authorities) and against the name or address called, before anything is
// sent. A call goes in the clear only to a loopback host (127.0.0.0/8, ::1,
// "localhost") and only while the setting PlainOnLoopback allows it.
//
// A relay that cannot be reached gives False, nullptr or a cleared record
// without a word; one whose certificate fails the check, or a plain call
// the settings refuse, gives the same with a line in the application log
// ("Relay [host:port]: ..."); a connection that drops after it was made
// raises.

#include "modules/attendance/vqtdClasses.h"

#include "framework/protocols/pdcClasses.h"

#include "platform/rtl/rtlExceptions.h"

#include <memory>
#include <string>

RTL_DECLARE_EXCEPTION(EvqtdcException, Exception);

namespace vqtdClients {
// The relay's default address and port.
inline constexpr const char* DefaultHost = "127.0.0.1";
inline constexpr const char* DefaultPort = "980";
// The group of the newest punch's headers, on both sides.
inline constexpr const char* LastGroup = "Data";

// "host:port" as a call reaches it, the defaults in place of empty values.
std::string Address(const std::string& vHost, const std::string& vPort);

// The shared secret sent with every request (a setting of the process).
void SetSecret(const std::string& vSecret);
std::string Secret();

// How the calls reach a relay: set here, else read once from the current
// user's settings store (key SettingsKey: "CAFile", "PlainOnLoopback");
// streams made from then on use it.
struct TTlsSettings {
    // PEM certificates of the authorities the relay's certificate must chain
    // to; empty: the system's.
    std::string CAFile;
    // A relay on a loopback host may be called in the clear.
    bool PlainOnLoopback = false;
};
inline constexpr const char* SettingsKey = "\\Software\\Velqor\\relay\\";
void SetTls(const TTlsSettings& vSettings);
TTlsSettings Tls();
// What the settings store holds (the defaults where it holds nothing).
TTlsSettings StoredTls();

// "localhost", an IPv4 address of 127.0.0.0/8 or "::1".
bool IsLoopback(const std::string& vHost);
} // namespace vqtdClients

// A connected client stream to the relay; nullptr when it cannot connect.
std::unique_ptr<TpdcClientSocketStream> CreateVqtdStream(const std::string& vHost, const std::string& vPort);
// A message writer named vName over a new stream it owns; nullptr when none.
std::unique_ptr<TStreamDataWriter> CreateVqtdStreamData(const std::string& vName, const std::string& vHost,
                                                        const std::string& vPort);
// The same over a stream the caller keeps.
std::unique_ptr<TStreamDataWriter> CreateVqtdStreamData(const std::string& vName, TpdcClientSocketStream& vSocket);

// Sends the employees and templates; whether the relay stored them.
bool vqtdSyncData(const std::string& vHost, const std::string& vPort, TvqtdData& vData);
// Every punch the relay keeps (the caller owns the profile); nullptr when the
// relay cannot be reached or does not answer "OK", and nullptr with the log
// line "ReadAttc [host:port]: <reason>" when the answer does not decode.
std::unique_ptr<TvqtdData> vqtdReadAttc(const std::string& vHost, const std::string& vPort);
// The newest punch; cleared when there is none or no answer.
TvqtdLastData vqtdReadLast(const std::string& vHost, const std::string& vPort);
