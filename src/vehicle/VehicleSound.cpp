// The car's engine, gear-change and nitro sounds: set-up at start, the engine pitch that follows the
// engaged and predicted gears, the dip after an up-shift, the swell after a perfect shift and the
// wind-down after the finish. Cosmetic only: nothing here feeds back into the drive model.
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleMath.h"

#include "platform/Engine.h"

#include <cmath>
#include <cstdlib>

namespace Korvane::Velotrix {

using namespace VehicleMath;

float CarHelper::CalculatePitch(const VehicleController& car, bool maxEngineSpeed) {
    const auto count = static_cast<int32_t>(car.gears.size());
    const int32_t engaged = car.currentTransmission;
    const int32_t predicted = car.predictedTransmission;
    if (engaged < 0 || engaged >= count) return 1.0f;
    if (std::abs(engaged - predicted) >= 2 && predicted >= 0 && predicted < count)
        return car.gears[static_cast<size_t>(predicted)].enginePitch / 1.2f;
    const float pitch = car.gears[static_cast<size_t>(engaged)].enginePitch;
    return maxEngineSpeed ? pitch / 1.2f : pitch;
}

void VehicleController::PrepareSounds() {
    if (switchGearAudioSource && switchGearAudioClip) switchGearAudioSource->clip = switchGearAudioClip;
    if (auto* engine = engineAudioSource.Get()) {
        if (engineAudioClip) engine->clip = engineAudioClip;
        engine->loop = true;
        defaultEngineVolume = engine->volume;
        engine->volume = defaultEngineVolume * 0.5f; // idles at half volume until the start signal
        engine->Play();
        if (!ai) engine->priority = std::min(engine->priority + 50, 256);
    }
    if (nitroAudioSource && nitroAudioClip) nitroAudioSource->clip = nitroAudioClip;
}

// angle: the tachometer angle just computed; redLineAngle: the dashboard's red-line end. The pitch and
// volume glide in the view's numbers, taken from the source when nothing is waiting to be written
// (the countdown or the set-up may have changed it); the next frame writes them.
void VehicleController::UpdateEngineSound(float angle, float redLineAngle, float step) {
    UpdateEngineSound(angle, redLineAngle, step, Linked().engine);
}

void VehicleController::UpdateEngineSound(float angle, float redLineAngle, float step,
                                          const Platform::AudioSource* engine) {
    CarHelper::CalculatePredictedTransmission(gears, currentSpeed, predictedTransmission);
    if (!engine) return;
    if (!soundPending) {
        enginePitch = engine->pitch;
        engineVolume = engine->volume;
    }
    const float p = enginePitch;
    float target;
    float weight;
    if (lowerEngineSound) {
        target = p / 1.1f; // the dip right after an up-shift
        weight = 2.0f * step;
    } else {
        target = CarHelper::CalculatePitch(*this, std::fabs(angle - redLineAngle) < 20.0f);
        weight = step;
    }
    enginePitch = p + (target - p) * Clamp01(weight);
    engineVolume += (targetEngineVolume - engineVolume) * Clamp01(10.0f * step);
    soundPending = true;
}

// Once per frame after the finish: the engine settles to its own pitch at half its volume.
Platform::Routine VehicleController::ReduceEngineSound() {
    Platform::Ref<Platform::AudioSource> source = engineAudioSource;
    if (!source) co_return;
    const float target = source->volume * 0.5f;
    for (;;) {
        Platform::AudioSource* s = source.Get();
        if (!s) co_return;
        const float k = Clamp01(Platform::Engine::Get().time().deltaTime);
        s->pitch += (1.0f - s->pitch) * k;
        s->volume += (target - s->volume) * k;
        if (std::fabs(s->pitch - 1.0f) < 0.1f && std::fabs(s->volume - target) < 0.1f) {
            s->pitch = 1.0f;
            s->volume = target;
            co_return;
        }
        co_await Platform::NextFrame{};
    }
}

} // namespace Korvane::Velotrix
