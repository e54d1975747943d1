// Registers the garage's component types and its content check.
#include "garage/DemoInfo.h"
#include "garage/MenuManager.h"
#include "platform/Content.h"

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
} // namespace

void RegisterGarageTypes() {
    auto& registry = Platform::TypeRegistry::Get();
    registry.RegisterComponent<MenuManager>();
    registry.RegisterComponent<DemoInfo>();
    Platform::AddContentCheck(&CheckGarage);
}

} // namespace Korvane::Velotrix
