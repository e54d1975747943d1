// KeyHint: a label that names a key: the first key of an action as bound now (or a fixed key), or,
// while the player's last input came from a pad, the first pad button of it (or a fixed pad
// button). "{key}" in format stands for the name; with no name for that device the label is empty.
// Includes the engine's objects. Sits on a Text of the UI template (the race's control hints, the
// controls page's prompt); reads the engine's bindings and last-used device each frame, and names
// the key again only when they or its own fields have changed.
#pragma once
#include "platform/GameObject.h"
#include "platform/Widgets.h"

#include <cstdint>
#include <string>

namespace Korvane::Velotrix {

class KeyHint final : public Platform::Component {
    VELOTRIX_COMPONENT(KeyHint)
public:
    std::string action; // a game action's name ("Gas"); empty: the fixed keys below
    std::string key;    // a fixed key ("Escape") when no action is named
    std::string padKey; // a fixed pad button ("Pad Back") when no action is named
    std::string format = "{key}";

    void Fields(Platform::FieldVisitor& v) override;
    void Update() override;
    // The label's text for the bindings in force and the device used last.
    std::string Shown() const;

private:
    // What the label's text was last worked out from, and that text.
    struct Named {
        bool known = false;
        uint64_t bindings = 0;
        bool pad = false;
        std::string action, key, padKey, format;
        std::string shown;
    };
    Named named_;
    Platform::Ref<Platform::Text> label_; // the Text beside it, looked up again only once it is gone
};

} // namespace Korvane::Velotrix
