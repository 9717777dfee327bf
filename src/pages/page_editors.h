// The pages' editors, composed once over a DeviceSession: one editor per page of the mouse, and
// the facts they share (the language's texts, the mouse's memory kind, the "[org]" options, the
// busy state of a read). The window's page views and tkmvctl's verbs both take their editors
// from here, so that a page behaves the same in both.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "image/image.h"
#include "keys/code_text.h"
#include "skin/org_options.h"

namespace tkmv {

class CpiEditor;
class DeviceLink;
class DeviceMacroEditor;
class DeviceSession;
class EngineerEditor;
class KeyEditor;
class LightEditor;
class RapidFireEditor;
class RateEditor;
class RecoilEditor;

// The memory kind the mouse reported (its "DevMemType"): the one place the link's text is read.
MemoryKind MemoryKindOf(const DeviceLink& link);

class PageEditors {
  public:
    using TextLookup = std::function<std::string(std::string_view key)>;

    // `text` gives a text of the current language ("Str108"); `options` are the "[org]" options
    // the editors are made with. The editors are made on first use and live as long as this.
    PageEditors(DeviceSession& session, TextLookup text, OrgOptions options);
    ~PageEditors();
    PageEditors(const PageEditors&) = delete;
    PageEditors& operator=(const PageEditors&) = delete;

    DeviceSession& Session() { return session_; }
    // The mouse's memory kind, as it reports it now.
    MemoryKind Memory() const;
    // The image is being read into the pages: edits change and send nothing.
    bool Busy() const;
    const OrgOptions& Options() const { return options_; }
    std::string Text(std::string_view key) const;

    // The entries of the user's gun-key list ("Fire Macro.bin"), by which the key editor knows a
    // gun key; given before Keys() is first asked for, the editor is made with them.
    void SetGunKeys(std::optional<FireMacroList> entries);

    KeyEditor& Keys();                    // key page, combination slots, engineer key table
    DeviceMacroEditor& DeviceMacros();    // the mouse's macro memory (macro page)
    CpiEditor& Cpi();                     // CPI levels (advanced page, engineer operator tab)
    RateEditor& Rate();                   // report rate
    LightEditor& Light();                 // light page
    EngineerEditor& Engineer();           // engineer page
    RapidFireEditor& RapidFire();         // rapid fire (advanced page)
    RecoilEditor& Recoil();               // recoil page

  private:
    DeviceSession& session_;
    TextLookup text_;
    OrgOptions options_;
    std::optional<FireMacroList> gunKeys_;
    std::unique_ptr<KeyEditor> keys_;
    std::unique_ptr<DeviceMacroEditor> macros_;
    std::unique_ptr<CpiEditor> cpi_;
    std::unique_ptr<RateEditor> rate_;
    std::unique_ptr<LightEditor> light_;
    std::unique_ptr<EngineerEditor> engineer_;
    std::unique_ptr<RapidFireEditor> rapidFire_;
    std::unique_ptr<RecoilEditor> recoil_;
};

}  // namespace tkmv
