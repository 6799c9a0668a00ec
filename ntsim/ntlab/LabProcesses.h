#pragma once
// The processes of a running lab as ntlab starts and stops them: one ntnode per computer, in a
// session and process group of its own, its output in the computer's ntnode.log (made anew at
// each start); stopping a computer stops its ntnode and every process recorded for it, with
// their process groups, also when the ntnode has died or its pid file is gone.
#include "ntsim/lab/LabLayout.h"
#include "ntsim/node/core/ProcessBook.h"
#include "platform/lab/LabNetwork.h"

#include <optional>
#include <string>

namespace ntsim::ntlab {

// The running ntnode of `computer`, from its pid file; nullopt when it does not run.
std::optional<node::ProcessRecord> RunningNode(const lab::LabLayout& layout, const std::string& computer);

// An ntnode of this lab for `computer` found among the running processes by its command line
// (ntnode LAB COMPUTER), whatever its pid file says; nullopt when there is none.
std::optional<node::ProcessRecord> NodeProcess(const lab::LabLayout& layout, const std::string& computer);

// The ntnode of this lab that answers on `computer`'s address, whatever its pid file says;
// nullopt when none answers there.
std::optional<node::ProcessRecord> AnsweringNode(const lab::LabLayout& layout,
                                                 const platform::lab::ComputerDef& computer);

// Starts `computer`'s ntnode (VTARN_TIME_SCALE set to `timeScale` when given); its process id,
// or -1 with `message` set.
pid_t LaunchNode(const lab::LabLayout& layout, const std::string& computer,
                 const std::optional<std::string>& timeScale, std::string& message);

// True once the ntnode `pid` has bound its port and answers there as itself; false when it
// ended first, another process answers for the computer, or it gave no answer in time
// (`message` says which).
bool WaitUntilAnswering(const lab::LabLayout& layout, const platform::lab::ComputerDef& computer, pid_t pid,
                        std::string& message);

enum class StopOutcome { Stopped, FoundOnItsPort, NotRunning, DiedBefore };

// Stops the ntnode of `computer` and every process it started, leaving none behind. `address`,
// when the lab's name directory still lists the computer, lets an ntnode whose pid file is gone
// be found on its port.
StopOutcome StopComputer(const lab::LabLayout& layout, const std::string& computer,
                         const platform::lab::ComputerDef* address);

// Stops an ntnode this ntlab launched (`pid`, its child) and what it started, and reaps it.
void StopLaunched(const lab::LabLayout& layout, const std::string& computer, pid_t pid);

// The last lines of a computer's ntnode.log, for a message.
std::string NodeLogTail(const lab::LabLayout& layout, const std::string& computer);

} // namespace ntsim::ntlab
