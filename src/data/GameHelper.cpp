// The range test, the name correction, the level calculation and the percentage step of the upgrade
// arithmetic. Percentages are worked in 32-bit floats and truncated, exactly as the garage has always
// shown them (100 with +5 gives 104).
#include "data/GameHelper.h"

#include "data/GameAssets.h"
#include "platform/Log.h"

#include <algorithm>
#include <limits>

namespace Korvane::Velotrix {

namespace {

using Platform::Log;

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Truncates toward zero; values beyond 32 bits stop at the range's ends.
int32_t TruncateToInt32(float value) {
    if (value >= 2147483648.0f) return kIntMax;
    if (value <= -2147483648.0f) return kIntMin;
    return static_cast<int32_t>(value);
}

} // namespace

bool GameHelper::IsBetween(float value, float bound1, float bound2) {
    return std::min(bound1, bound2) <= value && value <= std::max(bound1, bound2);
}

bool GameHelper::CalculateLevel(GameAssets& gameAssets) {
    ValuesToSave& values = gameAssets.valuesToSave;
    const float score = static_cast<float>(values.currentScore);
    const int32_t count = static_cast<int32_t>(std::min<size_t>(gameAssets.levels.size(), kIntMax));
    // The level never falls: the search starts at the current one (a negative level counts as 0).
    for (int32_t i = std::max(values.currentLevel, 0); i < count; ++i) {
        const float upper = gameAssets.levels[size_t(i)].limits.y;
        if (upper > score || (upper < score && i == count - 1)) {
            values.currentLevel = i;
            gameAssets.SaveProgress();
            return true;
        }
    }
    return false;
}

std::string GameHelper::CorrectName(const std::string& currentName) {
    static constexpr std::string_view kMarker = "(Clone)";
    std::string name = currentName;
    for (size_t at = name.find(kMarker); at != std::string::npos; at = name.find(kMarker, at))
        name.erase(at, kMarker.size());
    return name;
}

int32_t GameHelper::Saturate(int64_t value) { return int32_t(std::clamp<int64_t>(value, kIntMin, kIntMax)); }

void GameHelper::AddPercent(int32_t& currentValue, int32_t upgradeValue) {
    // Kept as separate 32-bit float steps: no wider intermediate, no fused multiply-add.
    const float factor = static_cast<float>(upgradeValue) / 100.0f + 1.0f;
    const float product = factor * static_cast<float>(currentValue);
    currentValue = TruncateToInt32(product);
}

} // namespace Korvane::Velotrix
