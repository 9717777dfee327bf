// tkmvctl's commands for CPI levels, report rate and sensor orientation.

#include "cli/verbs.h"

namespace tkmv::cli {

std::vector<Verb> CpiVerbs() {
    return {};
}

}  // namespace tkmv::cli
