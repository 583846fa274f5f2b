#pragma once
// Voluntary context switches of this process's threads whose name starts with `prefix`, by
// name and thread id: a thread that sleeps until it is needed does not add any.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace qv::test {

inline std::map<std::string, long> thread_wakes(const std::string& prefix)
{
    std::map<std::string, long> wakes;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) != 0)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                wakes[name + "/" + task.path().filename().string()] = std::stol(line.substr(24));
    }
    return wakes;
}

}  // namespace qv::test
