/*
 * Sets up and runs a private dovecot in one pass of the Pop3Peer constructor: folders, user list
 * and configuration are written first, then ownership and search rights are set, then the server
 * is started and its port polled. After that Deliver and Remove change the Maildir on disk behind
 * the running server, and Log reads the file that the configuration names as log_path. FUid and
 * FGid tie the parts together, since the configuration and the chown calls must name the same
 * owner.
 */
#pragma once

// The POP3 peer of the mail tests: Debian's dovecot (dovecot-pop3d) with a
// configuration of its own in a temp folder, listening on two free loopback
// ports (POP3 with STLS, and POP3S) under a certificate for 127.0.0.1 and
// localhost, with one mailbox whose Maildir the test fills. Stopped when the
// object goes. As root the mailbox belongs to the "dovecot" user, otherwise
// to the user running the test.
//
//   kvtest::Pop3Peer peer(dir, "box@example.org", "s3cret", {"--tls", cert, key});
//   peer.Deliver("1.eml", message);
//   client.Port = peer.Port;

#include "platform/os/osProcess.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kvtest {

inline bool HasDovecot() {
    return std::filesystem::exists("/usr/sbin/dovecot");
}

// A free TCP port on 127.0.0.1 (free when asked).
inline std::string FreeLoopbackPort() {
    // The port in the address stays 0, which makes bind pick a free one; getsockname then reads
    // back which.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    const int port = ntohs(address.sin_port);
    ::close(fd);
    return std::to_string(port);
}

// Folder must outlive the object, because the server works in it until the destructor has stopped
// it.
class Pop3Peer {
public:
    // Tls: the certificate and key files ("--tls CERT KEY" as
    // kvtest::SmtpCertificate answers them).
    Pop3Peer(const std::filesystem::path& Folder, const std::string& User, const std::string& Password,
             const std::vector<std::string>& Tls,
             const std::vector<std::pair<std::string, std::string>>& MoreUsers = {})
        : FFolder(Folder / "pop3") {
        namespace fs = std::filesystem;
        fs::create_directories(FFolder / "run");
        for (const char* sub : {"new", "cur", "tmp"})
            fs::create_directories(FFolder / "mail" / "Maildir" / sub);
        {
            std::ofstream users(FFolder / "users");
            users << User << ":{PLAIN}" << Password << "::::::\n";
            for (const auto& [user, password] : MoreUsers)
                users << user << ":{PLAIN}" << password << "::::::\n";
        }
        // Without root a process cannot switch to another account, so the whole server then runs
        // as the current user.
        std::string owner = "dovecot";
        if (::geteuid() != 0) owner = ::getpwuid(::geteuid())->pw_name;
        if (const passwd* entry = ::getpwnam(owner.c_str()); entry != nullptr) {
            FUid = entry->pw_uid;
            FGid = entry->pw_gid;
        }
        Port = FreeLoopbackPort();
        SecurePort = FreeLoopbackPort();
        const std::string folder = FFolder.string();
        std::ofstream conf(FFolder / "dovecot.conf");
        conf << "protocols = pop3\nlisten = 127.0.0.1\nbase_dir = " << folder << "/run\nstate_dir = " << folder
             << "/run\nlog_path = " << folder << "/log\n";
        if (::geteuid() != 0)
            conf << "default_internal_user = " << owner << "\ndefault_login_user = " << owner
                 << "\ndefault_internal_group = " << ::getgid() << "\n";
        // Three entries mean option name, certificate and key; any other count turns TLS off. The
        // "<" makes dovecot read the value from that file.
        if (Tls.size() == 3)
            conf << "ssl = yes\nssl_cert = <" << Tls[1] << "\nssl_key = <" << Tls[2] << "\n";
        else
            conf << "ssl = no\n";
        // first_valid_uid is lowered because dovecot's default would refuse the low uid of a
        // system account. Port 0 switches the pop3s listener off when there is no certificate. The
        // empty chroot lets anvil start without root.
        conf << "disable_plaintext_auth = no\nauth_mechanisms = plain\nfirst_valid_uid = 1\n"
             << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << folder << "/users\n}\n"
             << "userdb {\n  driver = static\n  args = uid=" << FUid << " gid=" << FGid << " home=" << folder
             << "/mail\n}\n"
             << "mail_location = maildir:" << folder << "/mail/Maildir\n"
             << "service pop3-login {\n  inet_listener pop3 {\n    port = " << Port << "\n  }\n"
             << "  inet_listener pop3s {\n    port = " << (Tls.size() == 3 ? SecurePort : "0")
             << "\n    ssl = yes\n  }\n}\n"
             << "service anvil {\n  chroot =\n}\n"
             << "service stats {\n  unix_listener stats-reader {\n    mode = 0666\n  }\n"
             << "  unix_listener stats-writer {\n    mode = 0666\n  }\n}\n";
        // Flushes the configuration, which dovecot reads at its start while this stream would
        // still be open.
        conf.close();
        Own(FFolder / "mail");
        // Another account must pass through both folders to reach the mail, and a temp folder is
        // often closed to others.
        fs::permissions(Folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
        fs::permissions(FFolder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
        osProcess::TCommand command;
        // -F keeps dovecot in the foreground, so FChild is the server itself and the destructor's
        // signal reaches it.
        command.Args = {"/usr/sbin/dovecot", "-F", "-c", (FFolder / "dovecot.conf").string()};
        command.StdOut = osProcess::TOutput::Discard;
        command.StdErr = osProcess::TOutput::Discard;
        if (!FChild.Start(command)) throw std::runtime_error("dovecot did not start");
        // Ready once it answers on its port.
        for (int i = 0; i < 100 && !Answers(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Pop3Peer() {
        FChild.Kill(SIGTERM);
        (void)FChild.WaitFor(10000);
    }
    Pop3Peer(const Pop3Peer&) = delete;
    Pop3Peer& operator=(const Pop3Peer&) = delete;

    // Puts a message into the mailbox's "new" folder under that file name.
    void Deliver(const std::string& Name, const std::string& Message) const {
        const std::filesystem::path path = FFolder / "mail" / "Maildir" / "new" / Name;
        {
            std::ofstream out(path, std::ios::binary);
            out << Message;
        }
        // A failed chown is ignored: without root the file already belongs to the right user.
        if (::chown(path.c_str(), FUid, FGid) != 0) {
        }
    }
    // Removes a delivered message (wherever dovecot moved it).
    void Remove(const std::string& Name) const {
        // Dovecot appends flags when it moves a message to "cur", so 1.eml may have become
        // 1.eml:2,S; hence the match on the start of the name. A message that is to be removed
        // alone must not have a name that begins another one.
        for (const char* sub : {"new", "cur"})
            for (const auto& entry : std::filesystem::directory_iterator(FFolder / "mail" / "Maildir" / sub))
                if (entry.path().filename().string().starts_with(Name)) std::filesystem::remove(entry.path());
    }
    std::string Log() const {
        std::ifstream in(FFolder / "log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string Port;
    // Chosen even without TLS, when nothing listens on it.
    std::string SecurePort;

private:
    bool Answers() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(Port)));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        return ok;
    }
    void Own(const std::filesystem::path& Path) const {
        if (::chown(Path.c_str(), FUid, FGid) != 0) {
        }
        // The iterator leaves out Path itself, which is why that is changed first.
        if (std::filesystem::is_directory(Path))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Path))
                if (::chown(entry.path().c_str(), FUid, FGid) != 0) {
                }
    }

    std::filesystem::path FFolder;
    uid_t FUid = 0;
    gid_t FGid = 0;
    osProcess::TChild FChild;
};

} // namespace kvtest
