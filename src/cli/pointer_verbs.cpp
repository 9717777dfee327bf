// tkmvctl's commands for the desktop's pointer settings.

#include "cli/verbs.h"

namespace tkmv::cli {

std::vector<Verb> PointerVerbs() {
    return {};
}

}  // namespace tkmv::cli
