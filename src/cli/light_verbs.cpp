// tkmvctl's commands for the LED and breathing light.

#include "cli/verbs.h"

namespace tkmv::cli {

std::vector<Verb> LightVerbs() {
    return {};
}

}  // namespace tkmv::cli
