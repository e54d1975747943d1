// Test support: a demonstration behaviour for the test scenes: each click of a button raises a sound
// source's pitch by a step and shows it in a label. Lets scripts check the sound path end to end
// (the captured output's frequency follows the steps) without a game scene.
#pragma once
#include "platform/Audio.h"
#include "platform/Widgets.h"

namespace TestSupport {

class PitchStepper final : public Platform::Component {
    VELOTRIX_COMPONENT(PitchStepper)
public:
    Platform::Ref<Platform::AudioSource> source;
    Platform::Ref<Platform::Button> button;
    Platform::Ref<Platform::Text> label;
    float step = 0.25f;
    void Fields(Platform::FieldVisitor& v) override;
    void Awake() override;

private:
    void Show();
};

} // namespace TestSupport
