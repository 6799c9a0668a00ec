// What a whole two-node Tessel run of `vtarn --batch` costs: its wall time and the console's
// peak memory, at time scale 0.001 (the run's own overhead, its waits nearly gone) and at time
// scale 1, beside the waits the run mandates at scale 1 that its deployment lines show (4000 ms
// after each start, the two nodes in parallel; 1000 ms after each stop request and 1000 ms per
// stop poll, the nodes one after the other). The lab is labs/default on free ports, its ntnode
// processes at the same scale as the run.
//
//   bench_batch_run [SCALE...]     (default: 0.001 1)
#include "platform/clock/Clock.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// labs/default in `lab`'s folder, on free ports.
void CopyDefaultLab(const labtest::TempLab& lab) {
    fs::copy(fs::path(TARN_SOURCE_DIR) / "labs" / "default", lab.Folder(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(lab.Folder() / "state");
    std::string network = ReadText(lab.Folder() / "network.toml");
    const std::vector<std::uint16_t> ports = labtest::FreePorts(3);
    const char* defaults[] = {"27100", "27101", "27102"};
    for (std::size_t i = 0; i < 3; ++i) {
        network = std::regex_replace(network, std::regex(std::string("port = ") + defaults[i]),
                                     "port = " + std::to_string(ports[i]));
    }
    lab.Write("network.toml", network);
}

struct RunFigures {
    int exitStatus = -1;
    double wallSeconds = 0;
    long peakKilobytes = 0;
    std::string output; // standard output: the deployment's lines
};

RunFigures RunVtarn(const labtest::TempLab& lab) {
    const fs::path out = lab.Folder() / "vtarn.out";
    const std::string program = labtest::Program("vtarn").string();
    const std::string json = (lab.Folder() / "run.json").string();
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execl(program.c_str(), program.c_str(), "--batch", "--config", "tessel", "--node", "NODE1",
                "--node", "NODE2", "--json", json.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    RunFigures figures;
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    figures.peakKilobytes = usage.ru_maxrss;
    figures.output = ReadText(out);
    return figures;
}

// The waits the run's deployment lines show, in program milliseconds: the settle wait after the
// starts (the nodes in parallel) and, per node in turn, the wait after the stop request and one
// per stop poll (a dot).
long MandatedMilliseconds(const std::string& output) {
    long stopWaits = 0;
    const std::regex stopping(R"(Stopping Vtarn RPC Service\.(\.*))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), stopping); it != std::sregex_iterator();
         ++it) {
        stopWaits += 1000 + 1000 * static_cast<long>((*it)[1].length());
    }
    const bool started = output.find("Vtarn RPC Service installed.") != std::string::npos;
    return (started ? 4000 : 0) + stopWaits;
}

// One run at `scale` on a fresh lab, its figures printed as a row.
void RunAtScale(const std::string& scale) {
    labtest::TempLab lab;
    CopyDefaultLab(lab);
    ::setenv("VTARN_LAB", lab.Folder().c_str(), 1);
    ::setenv("VTARN_TIME_SCALE", scale.c_str(), 1);
    platform::SetTimeScale(1); // the bench's own wait for the nodes to answer is not scaled
    RunFigures figures;
    {
        labtest::NodeProcesses nodes(lab);
        nodes.Start("NODE1");
        nodes.Start("NODE2");
        figures = RunVtarn(lab);
    }
    const double mandated = static_cast<double>(MandatedMilliseconds(figures.output)) * std::stod(scale);
    std::printf("%8s %6d %12.0f %16.0f %14ld\n", scale.c_str(), figures.exitStatus,
                figures.wallSeconds * 1000, mandated, figures.peakKilobytes);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scales(argv + 1, argv + argc);
    if (scales.empty()) {
        scales = {"0.001", "1"};
    }
    if (std::getenv("TARN_BIN_DIR") == nullptr) {
        const fs::path self = fs::canonical("/proc/self/exe").parent_path();
        ::setenv("TARN_BIN_DIR", self.c_str(), 1);
    }
    std::printf("vtarn --batch, two-node Tessel run on labs/default\n");
    std::printf("%8s %6s %12s %16s %14s\n", "scale", "exit", "wall (ms)", "mandated (ms)", "peak (KiB)");
    // A lab that cannot be started ends the bench with a message; its processes are stopped.
    try {
        for (const std::string& scale : scales) {
            RunAtScale(scale);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_batch_run: %s\n", error.what());
        return 1;
    }
    std::printf("mandated: the settle wait after the starts and the stop waits, scaled; the relay and pipe\n"
                "waits of the agents are inside the calls and not shown by the console.\n");
    return 0;
}
