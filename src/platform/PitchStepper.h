// A small demonstration behaviour for sample scenes: each click of a button raises a sound
// source's pitch by a step and shows it in a label. Lets scripts check the sound path end to end
// (the captured output's frequency follows the steps) before any game scene exists.
#pragma once
#include "platform/Audio.h"
#include "platform/Widgets.h"

namespace Platform {

class PitchStepper final : public Component {
    VELOTRIX_COMPONENT(PitchStepper)
public:
    Ref<AudioSource> source;
    Ref<Button> button;
    Ref<Text> label;
    float step = 0.25f;
    void Fields(FieldVisitor& v) override;
    void Awake() override;

private:
    void Show();
};

} // namespace Platform
