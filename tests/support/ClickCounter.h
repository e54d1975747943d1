// Test support: a demonstration behaviour for the test scenes: counts the clicks of a button into a label.
// Lets scripts and window tests exercise input end to end without a game page.
#pragma once
#include "platform/Widgets.h"

namespace TestSupport {

class ClickCounter final : public Platform::Component {
    VELOTRIX_COMPONENT(ClickCounter)
public:
    Platform::Ref<Platform::Button> button;
    Platform::Ref<Platform::Text> label;
    std::string prefix = "Clicks: ";
    int32_t clicks = 0;
    void Fields(Platform::FieldVisitor& v) override;
    void Awake() override;
};

} // namespace TestSupport
