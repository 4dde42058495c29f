// Links: frameheart toolkit
//
// The JPEG optimiser on a 12-megapixel photograph (4000 x 3000) at quality 75,
// with the default settings (no scaling, grey, subsampling or colour
// reduction: read, flatten on white, write a progressive JPEG), beside
// libjpeg-turbo's cjpeg -progressive -quality 75 on the same pixels (Debian
// libjpeg-turbo-progs). Both read the same PPM file and write a file; cjpeg
// runs as a child process, so wall time is compared. After the run it prints
// the ratio (cjpeg's time / ours: above 1 means we are faster). The picture is
// made here: smooth light and colour fields with fine grain, as a photograph
// has, from a fixed seed.

#include "framework/objects/prmUtils.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QImage>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / ("prmUtilsImages_bench." + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::string InputFile() {
    static const std::string file = [] {
        constexpr int width = 4000, height = 3000;
        QImage image(width, height, QImage::Format_RGB888);
        std::mt19937 random(20261218);
        std::normal_distribution<double> grain(0, 6);
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                const double u = double(x) / width, v = double(y) / height;
                const double light = 110 + 70 * std::sin(u * 5.1 + v * 2.3) * std::cos(v * 3.7 - u);
                auto channel = [&](double Shift) {
                    return uchar(std::clamp(light + 40 * std::sin(u * 9 + v * 4 + Shift) + grain(random), 0.0, 255.0));
                };
                line[3 * x] = channel(0), line[3 * x + 1] = channel(2.1), line[3 * x + 2] = channel(4.2);
            }
        }
        const std::string path = (Folder() / "photo.ppm").string();
        image.save(QString::fromStdString(path), "PPM");
        return path;
    }();
    return file;
}

int RunCjpeg(const std::string& Input, const std::string& Output) {
    std::vector<std::string> args{"cjpeg", "-progressive", "-quality", "75", "-outfile", Output, Input};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "cjpeg", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_OptimizeImage(benchmark::State& state) {
    const std::string input = InputFile(), output = (Folder() / "ours.jpg").string();
    TOptimizeImage options;
    options.Quality = 75;
    for (auto _ : state) options.OptimizeImage(input, output);
    state.counters["bytes"] = double(std::filesystem::file_size(output));
}
BENCHMARK(BM_OptimizeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cjpeg(benchmark::State& state) {
    const std::string input = InputFile(), output = (Folder() / "cjpeg.jpg").string();
    for (auto _ : state)
        if (RunCjpeg(input, output) != 0) {
            state.SkipWithError("cjpeg (libjpeg-turbo-progs) did not run");
            break;
        }
    if (std::filesystem::exists(output)) state.counters["bytes"] = double(std::filesystem::file_size(output));
}
BENCHMARK(BM_Cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    tkForms::EnsureApplication();
    const int result =
        benchRatio::RunAndCompare(argc, argv, {{"BM_OptimizeImage/real_time", "BM_Cjpeg/real_time"}}, benchRatio::TTimeKind::Real);
    std::filesystem::remove_all(Folder());
    return result;
}
