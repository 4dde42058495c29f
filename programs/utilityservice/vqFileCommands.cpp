#include "programs/utilityservice/vqFileCommands.h"

#include "programs/utilityservice/vqCore.h"

#include "core/users/vqFilesClient.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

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

// Text filled with blanks to Width characters (UTF-16 units, as the
// columns were counted), on the right or, with Right, on the left.
std::string Padded(const std::string& Text, size_t Width, bool Right = false) {
    const size_t length = rtl::Utf16Length(Text);
    const std::string fill(length < Width ? Width - length : 0, ' ');
    return Right ? fill + Text : Text + fill;
}

std::string Format(const std::string& A, const std::string& B, const std::string& C, const std::string& D,
                   const std::string& E) {
    return "  " + Padded(A, 36) + " " + Padded(B, 10, true) + " " + Padded(C, 10) + " " + Padded(D, 21) + " " + E;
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
    TvqFilesClient client(vqFileCommands::BaseURL(), rtl::Trim(core.Main().ReadString("apikey")));
    if (vqCore::ReadYesNo(&core.Main(), "ssl", false)) {
        kvOpenSSL::InitOpenSSL();
        // The service's own certificate is trusted beside the system's
        // authorities, so that one made by MakeCert is accepted.
        const std::string certificate = vqFileCommands::CertificateFile();
        if (fs::is_regular_file(certificate)) client.SetTrustFile(certificate);
    }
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

std::string CertificateFile() {
    const TCore& core = vqCore::Core();
    return vqCore::PathBelow(core.Main().ReadString("certificate", "./certificate.pem"), core.WorkPath());
}

void MakeKey(const TStrings& AllParams) {
    TStringList params;
    OwnWords(AllParams, params);
    if (params.Count() == 0) {
        for (const char* line : {"Usage: makekey <username> [upload] [delete] [overwrite] [all] [note]",
                                 "  username  - the user the key signs in as", "  upload    - the key may upload files",
                                 "  delete    - the key may delete files", "  overwrite - the key may replace files",
                                 "  all       - all three; without any the key reads only",
                                 "  note      - (optional) words kept with the key"})
            Print(line);
        return;
    }
    const std::string user = params[0];
    TKeyPermissions rights{true, false, false, false};
    std::string note;
    for (Int64 i = 1; i < params.Count(); ++i) {
        const std::string& word = params[static_cast<Integer>(i)];
        const bool all = rtl::SameText(word, "all");
        if (all || rtl::SameText(word, "upload")) rights.CanUpload = true;
        if (all || rtl::SameText(word, "delete")) rights.CanDelete = true;
        if (all || rtl::SameText(word, "overwrite")) rights.CanOverwrite = true;
        if (!all && !rtl::SameText(word, "upload") && !rtl::SameText(word, "delete") &&
            !rtl::SameText(word, "overwrite"))
            note += (note.empty() ? "" : " ") + word;
    }
    std::string key;
    if (!vqCore::Core().CreateAPIKey(user, note, rights, key)) {
        Print("Cannot make an API key for \"" + user + "\": no such user");
        return;
    }
    std::string granted;
    for (const auto& [on, name] : {std::pair{rights.CanUpload, "upload"}, std::pair{rights.CanDelete, "delete"},
                                   std::pair{rights.CanOverwrite, "overwrite"}})
        if (on) granted += (granted.empty() ? "" : ", ") + std::string(name);
    Print("API key of " + user + " (" + (granted.empty() ? std::string("read only") : granted) + "):");
    Print(key);
    Print("It is shown this once: the store keeps only its hash. Send it as the X-API-Key header,");
    Print("or set apikey=<key> in Toolhost.conf for the console's file commands.");
}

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
