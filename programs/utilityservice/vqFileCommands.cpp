#include "programs/utilityservice/vqFileCommands.h"

#include "programs/utilityservice/vqCore.h"

#include "core/users/vqFilesClient.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TUsage = std::vector<std::string>;
using TOperation = std::function<void(TvqFilesClient& Client, const TStrings& Params)>;

void Print(const std::string& Line) {
    std::cout << Line << std::endl;
}

std::string Format(const std::string& A, const std::string& B, const std::string& C, const std::string& D,
                   const std::string& E) {
    char line[1024];
    std::snprintf(line, sizeof line, "  %-36s %10s %-10s %-21s %s", A.c_str(), B.c_str(), C.c_str(), D.c_str(),
                  E.c_str());
    return line;
}

void PrintRaw(const TvqFileInfo& Info) {
    if (!Info.Raw.empty()) Print(Info.Raw);
}

void PrintHashAndRaw(const TvqFileInfo& Info) {
    if (Info.Raw.empty()) return;
    Print("Info.Hash = " + Info.Hash);
    Print(Info.Raw);
}

// The command's own words: a command given on the program's command line
// also sees the program's switches and name=value settings, which are left out.
void OwnWords(const TStrings& Params, TStringList& words) {
    for (Int64 i = 0; i < Params.Count(); ++i) {
        const std::string& word = Params[static_cast<Integer>(i)];
        const size_t equals = word.find('=');
        const bool setting =
            equals != std::string::npos && equals > 0 &&
            word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.") == equals;
        if ((!word.empty() && word.front() == '-' && word.size() > 1) || setting) continue;
        words.Add(word);
    }
}

// The steps every command takes before its operation.
void Run(const TStrings& AllParams, bool NeedsArgument, const TUsage& Usage, const TOperation& Operation) {
    TStringList Params;
    OwnWords(AllParams, Params);
    const TCore& core = vqCore::Core();
    if (rtl::Trim(core.Main().ReadString("apikey")).empty()) {
        Print("No API key configured. Set \"apikey\" in Toolhost.conf");
        return;
    }
    if (NeedsArgument && Params.Count() == 0) {
        for (const std::string& line : Usage)
            Print(line);
        return;
    }
    if (vqCore::ReadYesNo(&core.Main(), "ssl", false)) kvOpenSSL::InitOpenSSL();
    TvqFilesClient client(vqFileCommands::BaseURL(), rtl::Trim(core.Main().ReadString("apikey")));
    Operation(client, Params);
}

void Upload(TvqFilesClient& Client, const TStrings& P) {
    const std::string local = P[0];
    const std::string remote = P.Count() > 1 ? P[1] : std::string();
    std::string json;
    for (Int64 i = 2; i < P.Count(); ++i)
        json += (json.empty() ? "" : " ") + P[static_cast<Integer>(i)];
    if (!fs::is_regular_file(local)) {
        Print("Local file not found: " + local);
        return;
    }
    std::vector<std::string> fields;
    if (!json.empty()) fields = {"data", json};
    const TvqFileInfo info = Client.UploadFile(local, remote, "", "", {}, fields);
    if (!info.IsSuccess()) {
        Print("Upload failed: " + Client.LastError());
        return;
    }
    Print("Uploaded: " + local + " -> " + (remote.empty() ? std::string("(server generated)") : remote));
    PrintHashAndRaw(info);
}

void Download(TvqFilesClient& Client, const TStrings& P) {
    const std::string remote = P[0];
    const std::string local = P.Count() > 1 ? P[1] : fs::path(remote).filename().string();
    const TvqFileInfo info = Client.DownloadFile(remote, local);
    if (info.IsSuccess())
        Print("Downloaded: " + remote + " -> " + local);
    else
        Print("Download failed: " + Client.LastError());
    PrintHashAndRaw(info);
}

void List(TvqFilesClient& Client, const TStrings& P) {
    const std::string folder = P.Count() > 0 ? P[0] : std::string();
    Client.SetFolder(folder);
    TvqFileInfos files;
    if (!Client.List(files)) {
        Print("List failed: " + Client.LastError());
        return;
    }
    Print(folder.empty() ? "Files in the storage root (" + Client.BaseURL() + "):" : "Files in " + folder + ":");
    Print("");
    if (files.empty()) {
        Print("  (empty)");
    } else {
        Print(Format("name", "size", "created", "mime", "note"));
        for (const TvqFileInfo& f : files)
            Print(Format(f.Name, kvUtils::FileSizeToStr(f.Size),
                         rtl::FormatDateTime("yyyy-mm-dd", rtl::UnixToDateTime(f.Created, true)), f.Mime, f.Note));
    }
    Print("Total: " + std::to_string(files.size()) + " file(s)");
}

void Meta(TvqFilesClient& Client, const TStrings& P) {
    std::string json;
    if (Client.GetMeta(P[0], json).IsSuccess())
        Print(json);
    else
        Print("Get meta failed: " + Client.LastError());
}

void Delete(TvqFilesClient& Client, const TStrings& P) {
    const TvqFileInfo info = Client.Delete(P[0]);
    if (!info.IsSuccess()) {
        Print("Delete failed: " + Client.LastError());
        return;
    }
    Print("Deleted: " + P[0]);
    PrintRaw(info);
}

void Copy(TvqFilesClient& Client, const TStrings& P) {
    std::string newName = P.Count() > 1 ? P[1] : std::string();
    if (newName == "-") newName.clear();
    const TvqFileInfo info = Client.Copy(P[0], newName, false);
    if (!info.IsSuccess()) {
        Print("Copy failed: " + Client.LastError());
        return;
    }
    Print("Copied: " + P[0] + " -> " +
          (!info.Name.empty() ? info.Name
           : !newName.empty() ? newName
                              : std::string("(server generated)")));
    PrintRaw(info);
}

} // namespace

namespace vqFileCommands {

std::string BaseURL() {
    const TCore& core = vqCore::Core();
    const TConfSection& main = core.Main();
    const std::string scheme = vqCore::ReadYesNo(&main, "ssl", false) ? "https" : "http";
    return scheme + "://" + main.ReadString("host", "localhost") + ":" + main.ReadString("port", "10905") + "/" +
           kvConfigs::ReadString(core.Config().GetSection("fileserver"), "alias", "fs", {coInherite});
}

void AddCommands(TConsoleCommands& Commands) {
    const auto add = [&Commands](const std::string& Name, const std::string& Note, bool NeedsArgument, TUsage Usage,
                                 TOperation Operation) {
        Commands.Add(
            true, Name,
            [NeedsArgument, Usage, Operation](TStrings& Params) { Run(Params, NeedsArgument, Usage, Operation); },
            Note);
    };
    add("Upload", "Upload a file to the server: upload <localfile> [remotename]", true,
        {"Usage: upload <localfile> [remotename]", "  localfile   - local path of the file to upload",
         "  remotename  - (optional) name to use on the server",
         "                omit it to let the server generate a uid name",
         "                use . to keep the local file name",
         "  datajson    - (optional) JSON object merged into the \"data\" meta child",
         "                example: upload \"/home/me/pictures/photo.jpg\" photo.jpg \"{\\\"album\\\":\\\"2024\\\"}\""},
        Upload);
    add("Download", "Download a file from the server: download <remotename> [localfile]", true,
        {"Usage: download <remotename> [localfile]", "  remotename - name of the file on the server",
         "  localfile  - (optional) local path to save to, defaults to the remote file name"},
        Download);
    add("List", "Browse the server files: list [folder]", false, {}, List);
    add("Meta", "Show a file metadata JSON: met <remotename>", true,
        {"Usage: met <remotename>", "  remotename - name of the file on the server"}, Meta);
    add("Delete", "Delete a file from the server: delete <remotename>", true,
        {"Usage: delete <remotename>", "  remotename - name of the file on the server (name or uid)"}, Delete);
    add("Copy", "Copy a server file: copy <remotename> [newname]", true,
        {"Usage: copy <remotename> [newname]", "  remotename - name of the file on the server (name or uid)",
         "  newname    - (optional) new name for the copy, defaults to the remote file name",
         "               use \"-\" to leave it empty; the server generates a uid name"},
        Copy);
}

} // namespace vqFileCommands
