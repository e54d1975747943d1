// ControlsSettings: the controls page of the settings: a row per game action with two keys and two
// pad buttons; choosing one waits for the next key (or pad button) and binds it there, Escape (or the
// pad's Back) cancels, a key bound to another action asks to swap, Defaults puts every action's
// default keys back. Every change goes to the engine's bindings at once and into bindings.json, the
// file the game reads at start, which is read again whenever the page opens, so the page and a hand
// edit agree. Owns the rows it builds from the page's row template and what it waits for.
// Includes the panel records and the engine's input. Held by UIManager, which binds it at set-up; the
// garage's Back key and focus ring ask it first while it is open.
#pragma once
#include "platform/Input.h"
#include "ui/UIPanels.h"

#include <string>
#include <vector>

namespace Korvane::Velotrix {

class ControlsSettings {
public:
    static constexpr int kKeySlots = 2; // keys shown an action, then as many pad buttons
    static constexpr int kSlots = 2 * kKeySlots;
    static constexpr const char* kSlotNames[kSlots] = {"Key 1", "Key 2", "Pad 1", "Pad 2"};

    // Builds a row per registered action from the page's row template and binds the page's buttons.
    void Bind(ControlsPage& page);
    // Reads bindings.json again (a hand edit since shows) and shows the page.
    void Open();
    // Stops waiting for a key and hides the page.
    void Close();
    bool IsOpen() const;
    // Escape or Back while the page is open: a question is answered "no", else the page closes.
    // False when the page is not open.
    bool Back();
    // Where the focus ring starts: the question's Cancel, else the slot chosen last (the one a key is
    // awaited for), else the first slot.
    Platform::GameObject* DefaultFocus() const;

    // Waits for a key for slot (0, 1 keys; 2, 3 pad buttons) of an action.
    void Choose(Platform::Action action, int slot);
    // Answers the swap question.
    void AnswerSwap(bool swap);
    // Every action's default keys, saved.
    void RestoreDefaults();
    // Stops waiting for a key.
    void CancelChoice();

    // The key shown in a slot of an action's keys ("" when the slot is empty).
    static std::string SlotKey(const std::vector<std::string>& keys, int slot);

private:
    struct Row {
        Platform::Ref<Platform::GameObject> object;
        Platform::Ref<Platform::Button> slots[kSlots];
    };
    bool TakeKey(const std::string& key);
    // Puts key into the slot (the action's other keys keep their places).
    static std::vector<std::string> WithKeyAt(const std::vector<std::string>& keys, int slot, const std::string& key);
    void Assign(Platform::Action action, int slot, const std::string& key);
    void Refresh();
    void Save(const std::string& done);
    void Say(const std::string& text);
    static void Show(const Platform::Ref<Platform::GameObject>& o, bool shown);

    ControlsPage* page_ = nullptr;
    std::vector<Row> rows_;
    int waitAction_ = -1, waitSlot_ = -1;
    Platform::Ref<Platform::GameObject> lastSlot_; // the ring goes back there once a choice ends
    // The swap the question asks about: key, wanted at (action, slot), now at (other, otherSlot).
    struct Swap {
        std::string key;
        int action = -1, slot = -1, other = -1, otherSlot = -1;
    } swap_;
};

} // namespace Korvane::Velotrix
