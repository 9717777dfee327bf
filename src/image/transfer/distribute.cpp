#include "image/transfer/distribute.h"

#include <utility>

namespace tkmv {

bool DistributeResult::AnyRepaired() const {
    for (bool r : repaired)
        if (r) return true;
    return false;
}

namespace {

// The package a profile's default keys are built for: the one the image's own vendor section
// names (checked, and repaired if need be, before the profiles). Repairing with no package would
// only rewrite the checksum over the damaged codes, and the next save would store them as valid.
PackagePosition PackageOfImage(const ConfigImage& image) {
    return image.Package() != 0 ? PackagePosition::RgbLed : PackagePosition::ATechLed;
}

}  // namespace

bool CheckSection(ConfigImage& image, Section section, const DefaultInputs& in) {
    if (image.SectionValid(section)) return false;
    switch (section) {
        case Section::Vendor:
            BuildVendorDefault(image, in.light, in.package, in.memory);
            break;
        case Section::User:
            BuildUserDefault(image, in.light);
            break;
        case Section::Profile1:
            BuildProfileDefault(image, 1, PackageOfImage(image));
            break;
        case Section::Profile2:
            BuildProfileDefault(image, 2, PackageOfImage(image));
            break;
        case Section::Profile3:
            BuildProfileDefault(image, 3, PackageOfImage(image));
            break;
    }
    // Each builder ends by storing its section's checksum.
    return true;
}

bool CheckVendorSection(ConfigImage& image, const DefaultInputs& in) {
    return CheckSection(image, Section::Vendor, in);
}
bool CheckUserSection(ConfigImage& image, const DefaultInputs& in) {
    return CheckSection(image, Section::User, in);
}
bool CheckProfile1Section(ConfigImage& image, const DefaultInputs& in) {
    return CheckSection(image, Section::Profile1, in);
}
bool CheckProfile2Section(ConfigImage& image, const DefaultInputs& in) {
    return CheckSection(image, Section::Profile2, in);
}
bool CheckProfile3Section(ConfigImage& image, const DefaultInputs& in) {
    return CheckSection(image, Section::Profile3, in);
}

DistributeResult DistributeImage(ConfigImage& image, const DefaultInputs& in, ImageSource source,
                                 const DistributeHooks& hooks) {
    DistributeResult result;
    for (Section s : kAllSections) {
        image.CopyFromTransferBuffer(SectionArea(s));
        result.repaired[static_cast<int>(s)] = CheckSection(image, s, in);
    }
    image.CopyFromTransferBuffer(kReservedBlock);
    image.CopyFromTransferBuffer(kIdentityBlock);

    image.CopyFromTransferBuffer(kDeviceMacroArea);
    if (hooks.deviceMacrosChanged) {
        hooks.deviceMacrosChanged(std::as_const(image).Piece(kDeviceMacroArea));
    }

    image.CopyFromTransferBuffer(kPatchHeader);
    if (source == ImageSource::Mouse && hooks.patchChecksumRead) {
        hooks.patchChecksumRead(image.PatchChecksum());
    }
    image.CopyFromTransferBuffer(kPatchArea);
    if (hooks.patchPiecesReplaced) hooks.patchPiecesReplaced();

    image.CopyFromTransferBuffer(kFireMacroArea);
    image.SplitFireMacroArea();
    if (hooks.fireMacroNamesChanged) hooks.fireMacroNamesChanged();
    return result;
}

}  // namespace tkmv
