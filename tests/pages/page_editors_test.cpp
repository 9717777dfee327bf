#include "pages/page_editors.h"

#include <gtest/gtest.h>

#include "keys/key_code.h"
#include "keys/key_editor.h"
#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;

std::string NoText(std::string_view) {
    return {};
}

// The memory kind is the mouse's "DevMemType" read in one place: only the exact "I2C" is the
// I2C EEPROM the macro and fire-macro areas live in.
TEST(PageEditors, MemoryKindIsI2cOnlyForTheExactType) {
    const struct {
        const char* type;
        MemoryKind kind;
    } cases[] = {
        {"I2C", MemoryKind::I2c},
        {"", MemoryKind::Other},
        {"i2c", MemoryKind::Other},
        {"I2C ", MemoryKind::Other},
        {"SPI", MemoryKind::Other},
    };
    SessionRig rig;
    PageEditors editors(rig.session, NoText, OrgOptions{});
    for (const auto& c : cases) {
        rig.session.Link().SetDevMemType(c.type);
        EXPECT_EQ(MemoryKindOf(rig.session.Link()), c.kind) << '"' << c.type << '"';
        EXPECT_EQ(editors.Memory(), c.kind) << '"' << c.type << '"';
    }
}

TEST(PageEditors, TheMouseAfterItsReadHasI2cMemory) {
    SessionRig rig;
    PageEditors editors(rig.session, NoText, OrgOptions{});
    EXPECT_EQ(editors.Memory(), MemoryKind::Other);
    rig.Connect();
    EXPECT_EQ(editors.Memory(), MemoryKind::I2c);
}

// The user's gun-key list names the gun keys for the key editor whether it comes before or after
// the editor was first asked for (the window reads the list after its key page exists).
TEST(PageEditors, GunKeysReachTheKeyEditorGivenBeforeOrAfterIt) {
    const KeyCode listed{code_type::kFireMacro, 0x7E, 0x01, 0x00};
    FireMacroList list{};
    list.fill(listed);
    for (const bool before : {true, false}) {
        SessionRig rig;
        rig.Connect();
        PageEditors editors(rig.session, NoText, OrgOptions{});
        if (before) editors.SetGunKeys(list);
        KeyEditor& keys = editors.Keys();
        EXPECT_EQ(keys.KindOf(listed) == ButtonKind::GunKey, before) << before;
        if (!before) editors.SetGunKeys(list);
        EXPECT_EQ(keys.KindOf(listed), ButtonKind::GunKey) << before;
        EXPECT_EQ(&editors.Keys(), &keys);
    }
}

}  // namespace
}  // namespace tkmv
