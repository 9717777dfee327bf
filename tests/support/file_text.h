// What a file holds, as the tests read it back after the code under test wrote it.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tkmv::testing {

// The file's bytes; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tkmv::testing
