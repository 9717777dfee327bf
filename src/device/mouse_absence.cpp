// Telling a mouse that is not plugged in from one the user may not open.
#include "device/device_link.h"

namespace tkmv {

MouseAbsence DeviceLink::WhyNoMouse() {
    bool listed = false;
    for (const HidInterfaceInfo& info : backend_.Enumerate()) {
        bool wanted = false;
        for (const auto& [vid, pid] : SearchTable()) {
            wanted = wanted || (vid != 0 && pid != 0 && info.vendorId == vid && info.productId == pid);
        }
        if (!wanted) continue;
        listed = true;
        // Opening asks nothing of the device; the handle closes at once.
        if (backend_.Open(info.path, HidAccess::None)) return MouseAbsence::Other;
    }
    return listed ? MouseAbsence::NoAccess : MouseAbsence::NotFound;
}

}  // namespace tkmv
