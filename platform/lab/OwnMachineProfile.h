#pragma once
// The machine.toml of the computer this process runs on, and the parts of it the platform reads
// for the computer's own processes (its hardware, its storage), each read once and read again
// when the process moves to another lab or computer.
#include "platform/lab/TableReader.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::lab {

// <lab>/<computer>/machine.toml; nullopt without a lab or outside its computers.
std::optional<std::filesystem::path> OwnMachineFile();

// What `Read` makes of the own machine.toml, shared by every caller; null without a lab or when
// the profile cannot be read (the lab refused it before the computer started; without it the
// computer has none of these parts).
template <typename T, T (*Read)(TableReader&)> std::shared_ptr<const T> OwnProfilePart() {
    static std::mutex mutex;
    static std::filesystem::path cachedFile;
    static std::shared_ptr<const T> cached;
    std::optional<std::filesystem::path> file = OwnMachineFile();
    if (!file) {
        return nullptr;
    }
    std::lock_guard lock(mutex);
    if (*file != cachedFile) {
        cachedFile = *file;
        cached.reset();
        try {
            toml::table document = ParseTomlFile(*file);
            TableReader root(document, file->string(), "");
            cached = std::make_shared<const T>(Read(root));
        } catch (const LabFileError&) {
        }
    }
    return cached;
}

} // namespace platform::lab
