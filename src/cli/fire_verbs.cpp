// tkmvctl's commands for rapid fire, recoil macros and gun keys.

#include "cli/verbs.h"

namespace tkmv::cli {

std::vector<Verb> FireVerbs() {
    return {};
}

}  // namespace tkmv::cli
