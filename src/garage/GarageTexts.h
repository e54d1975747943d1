// Texts the garage pages share. Included by the car shop and the upgrade shop only.
#pragma once
#include <string>

namespace Korvane::Velotrix {

// "Required level L (current P)" and "$C ($M)" on two lines; each current amount is green when it
// suffices and red when it does not.
inline std::string RequirementText(int level, int playerLevel, int price, int money) {
    return "Required level " + std::to_string(level) +
           (playerLevel < level ? " <color=red>(current " : " <color=#00FF21FF>(current ") +
           std::to_string(playerLevel) + ")</color>" + "\n$" + std::to_string(price) +
           (money < price ? " <color=red>($" : " <color=#00FF21FF>($") + std::to_string(money) + ")</color>";
}

} // namespace Korvane::Velotrix
