// A stand-in for the client program in the launcher's tests. It writes what
// it was started with to the file named by $KV_STUB_OUT: its arguments, one a
// line, then for "ConnectionFile=<path>" the file's mode ("mode=600") and its
// text ("record=..."), and removes that file as the client does.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("KV_STUB_OUT");
    if (out == nullptr || *out == '\0') return 2;
    std::ostringstream text;
    std::string file;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        text << "arg=" << arg << "\n";
        if (arg.rfind("ConnectionFile=", 0) == 0) file = arg.substr(15);
    }
    char folder[4096] = {};
    if (::getcwd(folder, sizeof folder) != nullptr) text << "cwd=" << folder << "\n";
    if (!file.empty()) {
        struct stat facts {};
        if (::stat(file.c_str(), &facts) == 0) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(facts.st_mode & 07777));
            text << "mode=" << mode << "\n";
        }
        std::ifstream in(file);
        std::stringstream record;
        record << in.rdbuf();
        text << "record=" << record.str() << "\n";
        ::unlink(file.c_str());
    }
    const std::string part = std::string(out) + ".part";
    std::ofstream(part) << text.str();
    return std::rename(part.c_str(), out) == 0 ? 0 : 1;
}
