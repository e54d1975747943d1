// A small demonstration behaviour for sample scenes: counts the clicks of a button into a label.
// Lets scripts and window tests exercise input end to end before any game page exists.
#pragma once
#include "platform/Widgets.h"

namespace Platform {

class ClickCounter final : public Component {
    VELOTRIX_COMPONENT(ClickCounter)
public:
    Ref<Button> button;
    Ref<Text> label;
    std::string prefix = "Clicks: ";
    int32_t clicks = 0;
    void Fields(FieldVisitor& v) override;
    void Awake() override;
};

} // namespace Platform
