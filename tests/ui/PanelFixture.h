// Test support for the UI root: fills every widget reference of a record through its field list, each
// widget on its own object under its own parent ("<path> parent"), so a test can tell a widget shown
// by itself from one shown with its parents, and see which panel touched which object.
#pragma once
#include "platform/Engine.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Korvane::Velotrix::Testing {

struct FilledWidget {
    Platform::GameObject* object = nullptr;
    Platform::GameObject* parent = nullptr;
};

// Gives every reference field a fresh widget of its exact kind; lists of records get two entries.
class WidgetFiller final : public Platform::FieldVisitor {
public:
    WidgetFiller(Platform::GameObject& canvas, std::map<std::string, FilledWidget>& out, std::string prefix = "")
            : canvas_(canvas), out_(out), prefix_(std::move(prefix)) {}

    void Reference(std::string_view name, Platform::RefBase& ref) override {
        const std::string path = prefix_ + std::string(name);
        Platform::GameObject* parent = canvas_.CreateChild(path + " parent");
        Platform::GameObject* object = parent->CreateChild(path);
        object->AddComponent<Platform::RectTransform>();
        const std::type_index kind = ref.TargetType();
        if (kind == typeid(Platform::Button)) {
            object->AddComponent<Platform::Image>();
            object->AddComponent<Platform::Button>();
        } else if (kind == typeid(Platform::Text)) {
            object->AddComponent<Platform::Text>();
        } else if (kind == typeid(Platform::RawImage)) {
            object->AddComponent<Platform::RawImage>();
        } else if (kind == typeid(Platform::Image)) {
            object->AddComponent<Platform::Image>();
        } else if (kind == typeid(Platform::InputField)) {
            object->AddComponent<Platform::InputField>();
        } else if (kind == typeid(Platform::Dropdown)) {
            object->AddComponent<Platform::Dropdown>();
        } else if (kind == typeid(Platform::Slider)) {
            object->AddComponent<Platform::Slider>();
        } else if (kind == typeid(Platform::AudioSource)) {
            object->AddComponent<Platform::AudioSource>();
        } else if (kind == typeid(Platform::ScrollRect)) {
            auto* scroll = object->AddComponent<Platform::ScrollRect>();
            Platform::GameObject* content = object->CreateChild(path + ".content");
            scroll->content = content->AddComponent<Platform::RectTransform>();
            out_[path + ".content"] = {content, object};
        }
        ASSERT_TRUE(ref.AssignFrom(object)) << path;
        out_[path] = {object, parent};
    }
    void Record(std::string_view name, Platform::RecordAccess& record) override {
        WidgetFiller inner(canvas_, out_, prefix_ + std::string(name) + ".");
        record.VisitFields(inner);
    }
    void List(std::string_view name, Platform::ListAccess& list) override {
        if (list.Size() < 2) list.Resize(2);
        WidgetFiller inner(canvas_, out_, prefix_ + std::string(name));
        for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, inner);
    }

private:
    Platform::GameObject& canvas_;
    std::map<std::string, FilledWidget>& out_;
    std::string prefix_;
};

} // namespace Korvane::Velotrix::Testing
