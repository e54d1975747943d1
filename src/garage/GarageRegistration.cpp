// Registers the garage's component types and its content checks (a garage with cars; prices and
// rewards in range).
#include "garage/DemoInfo.h"
#include "garage/MenuManager.h"
#include "platform/Content.h"

#include <algorithm>
#include <limits>
#include <map>
#include <typeindex>

namespace Korvane::Velotrix {

namespace {
// Counts the entries of one list field.
class ListSize final : public Platform::FieldVisitor {
public:
    explicit ListSize(std::string_view name) : name_(name) {}
    void List(std::string_view name, Platform::ListAccess& list) override {
        if (name == name_) size_ = static_cast<long>(list.Size());
    }
    long size_ = -1;

private:
    std::string_view name_;
};

// A garage without cars would reset the player's data at every start: refuse it.
void CheckGarage(std::type_index type, const std::function<void(Platform::FieldVisitor&)>& fields,
                 const std::string& file, const std::string& path, std::vector<Platform::ContentError>& errors) {
    if (type != typeid(MenuManager)) return;
    ListSize cars("cars");
    fields(cars);
    if (cars.size_ == 0)
        errors.push_back({file, path + ".cars",
                          "the garage has no cars: nothing could be bought, and every start would reset the "
                          "player's data"});
}
// Prices and rewards: none below 0 (a negative price pays the player for buying, a negative reward
// takes money for a win), and no reward table whose one race could pay more than the save file's
// 32 bits hold, counting every bonus, kShiftBound perfect shifts and a lead of kLeadBound units.
class PriceAndRewardCheck final : public Platform::FieldVisitor {
public:
    static constexpr int64_t kShiftBound = 100;
    static constexpr int64_t kLeadBound = 10000;

    PriceAndRewardCheck(const std::string& file, std::string path, std::vector<Platform::ContentError>& errors)
            : file_(file), path_(std::move(path)), errors_(errors) {}

    void Value(std::string_view name, int32_t& value) override {
        const bool reward = InRewardTable();
        if (!reward && !(name == "price" &&
                         (record_ == typeid(GameHelper::Car) || record_ == typeid(GameHelper::UpgradeParameter))))
            return;
        if (reward) rewards_[std::string(name)] = value;
        if (value < 0)
            errors_.push_back(
                {file_, At(name),
                 std::string(reward ? "a reward" : "a price") + " below 0 (" + std::to_string(value) + ")"});
    }
    void Record(std::string_view name, Platform::RecordAccess& record) override {
        const std::string path = path_;
        const std::type_index type = record_;
        auto rewards = std::move(rewards_);
        path_ = At(name);
        record_ = record.Type();
        rewards_.clear();
        record.VisitFields(*this);
        if (InRewardTable()) CheckOneRace();
        path_ = path;
        record_ = type;
        rewards_ = std::move(rewards);
    }
    void List(std::string_view name, Platform::ListAccess& list) override {
        const std::string path = path_;
        path_ = At(name);
        for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
        path_ = path;
    }

private:
    bool InRewardTable() const {
        return record_ == typeid(GameHelper::ScoreAndMoneyValues) ||
               record_ == typeid(Platform::Shared<GameHelper::ScoreAndMoneyValues>);
    }
    std::string At(std::string_view name) const {
        if (path_.empty()) return std::string(name);
        return path_ + (name.substr(0, 1) == "[" ? "" : ".") + std::string(name);
    }
    void CheckOneRace() {
        auto at = [this](const char* n) { return int64_t(std::max(rewards_[n], 0)); };
        const int64_t most = std::max(at("winRace"), at("loseRace")) + std::max(at("perfectStart"), at("goodStart")) +
                             kShiftBound * at("perfectShift") + kLeadBound * at("distanceBonus");
        if (most > std::numeric_limits<int32_t>::max())
            errors_.push_back({file_, path_,
                               "one race could pay " + std::to_string(most) +
                                   " (every bonus, 100 perfect shifts, a lead of 10000), more than a 32-bit total "
                                   "holds"});
    }

    const std::string& file_;
    std::string path_;
    std::vector<Platform::ContentError>& errors_;
    std::type_index record_ = typeid(void);
    std::map<std::string, int32_t> rewards_;
};

void CheckPricesAndRewards(std::type_index, const std::function<void(Platform::FieldVisitor&)>& fields,
                           const std::string& file, const std::string& path,
                           std::vector<Platform::ContentError>& errors) {
    PriceAndRewardCheck check(file, path, errors);
    fields(check);
}
} // namespace

void RegisterGarageTypes() {
    auto& registry = Platform::TypeRegistry::Get();
    registry.RegisterComponent<MenuManager>();
    registry.RegisterComponent<DemoInfo>();
    Platform::AddContentCheck(&CheckGarage);
    Platform::AddContentCheck(&CheckPricesAndRewards);
}

} // namespace Korvane::Velotrix
