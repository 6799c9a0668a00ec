#pragma once
// A temporary lab for a benchmark: the standard lab of the lab tests on free ports, with this
// process as its workstation at time scale 1 and NODE1's ntnode running. Interrupted (Ctrl-C,
// kill, a closed terminal), the benchmark stops the lab's processes, removes its folder and
// exits with 128 + the signal. ntnode and VtarnSvc.exe are found beside the benchmark in the
// build tree.
#include "platform/clock/Clock.h"
#include "platform/lab/LabEnvironment.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <thread>

namespace bench {

class BenchLab {
public:
    // `program` names the benchmark in the message of an interruption.
    explicit BenchLab(const char* program)
        : m_signals(CleanupSignals()), m_binVariable("TARN_BIN_DIR", BinFolder()),
          m_labVariable(platform::lab::kLabVariable,
                        (m_lab.WriteStandard(labtest::FreePorts(3)), m_lab.Folder().string())),
          m_computerVariable(platform::lab::kComputerVariable, std::nullopt),
          m_accountVariable(platform::lab::kAccountVariable, std::nullopt),
          m_timeScale(platform::lab::kTimeScaleVariable, "1"), m_nodes(m_lab) {
        platform::SetTimeScale(1);
        std::thread([this, program, signals = m_signals] {
            int received = 0;
            sigwait(&signals, &received);
            std::fprintf(stderr, "%s: interrupted; stopping the lab and removing %s\n", program,
                         m_lab.Folder().c_str());
            m_nodes.StopAll(); // its ntnode stops the processes it started
            std::error_code error;
            std::filesystem::remove_all(m_lab.Folder(), error);
            std::_Exit(128 + received);
        }).detach();
        m_nodes.Start("NODE1");
    }
    BenchLab(const BenchLab&) = delete;
    BenchLab& operator=(const BenchLab&) = delete;

    const std::filesystem::path& Folder() const { return m_lab.Folder(); }

private:
    // The signals that end the benchmark early, blocked in every thread but the one that waits
    // for them (threads started later inherit the mask).
    static sigset_t CleanupSignals() {
        sigset_t signals;
        sigemptyset(&signals);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            sigaddset(&signals, signal);
        }
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        return signals;
    }

    static std::string BinFolder() {
        return std::filesystem::canonical("/proc/self/exe").parent_path().string();
    }

    sigset_t m_signals;
    labtest::ScopedVariable m_binVariable;
    labtest::TempLab m_lab;
    labtest::ScopedVariable m_labVariable;
    labtest::ScopedVariable m_computerVariable;
    labtest::ScopedVariable m_accountVariable;
    labtest::ScopedVariable m_timeScale;
    labtest::NodeProcesses m_nodes;
};

} // namespace bench
