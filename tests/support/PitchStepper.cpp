/*
 * Steps a sound source's pitch from a button: Awake shows the starting pitch even without a
 * button, and the listener adds step, then calls Show, which needs both label and source.
 */
#include "PitchStepper.h"

#include <cstdio>

namespace TestSupport {

using Platform::Field;
using Platform::FieldVisitor;

void PitchStepper::Fields(FieldVisitor& v) {
    Field(v, "source", source);
    Field(v, "button", button);
    Field(v, "label", label);
    Field(v, "step", step);
}

void PitchStepper::Show() {
    if (!label || !source) return;
    char text[32];
    std::snprintf(text, sizeof text, "Pitch: %.2f", double(source->pitch));
    label->text = text;
}

void PitchStepper::Awake() {
    Show();
    if (!button) return;
    button->onClick.AddListener([this] {
        if (!source) return;
        source->pitch += step;
        Show();
    });
}

} // namespace TestSupport
