/*
 * Keeps one table of allowed ranges for float-pair fields and checks records against it. Attach
 * fills the table; Walk then runs a RangeChecker over a record's fields, looking up each pair by
 * record type and field name. Nested records and lists get an inner checker, so errors carry the
 * full path. Ranges must be attached before the walk, since a pair without one is passed over.
 */
#include "shell/MinMaxSliderAttribute.h"

#include <cmath>
#include <map>
#include <sstream>

namespace {

std::map<std::pair<std::type_index, std::string>, MinMaxSliderAttribute, std::less<>>& Table() {
    // Built on first use, so Attach works even from another file's static initialisers.
    static std::map<std::pair<std::type_index, std::string>, MinMaxSliderAttribute, std::less<>> table;
    return table;
}

std::string Join(const std::string& path, std::string_view name) {
    if (path.empty()) return std::string(name);
    // An index joins without a dot: "dashboards" and "[0]" give "dashboards[0]", while a field
    // name after that gets one.
    if (!name.empty() && name.front() == '[') return path + std::string(name);
    return path + "." + std::string(name);
}

std::string Number(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
}

// Keeps the record type and field path while walking nested records and lists.
class RangeChecker final : public Platform::FieldVisitor {
public:
    RangeChecker(std::type_index type, const std::string& file, std::string path,
                 std::vector<Platform::ContentError>& errors)
            : type_(type), file_(file), path_(std::move(path)), errors_(errors) {}

    void Value(std::string_view name, glm::vec2& pair) override {
        const MinMaxSliderAttribute* range = RangeAnnotations::Find(type_, name);
        if (!range || range->Contains(pair)) return;
        errors_.push_back({file_, Join(path_, name),
                           "(" + Number(pair.x) + ", " + Number(pair.y) + ") lies outside the range " +
                               Number(range->min) + " to " + Number(range->max)});
    }
    void Record(std::string_view name, Platform::RecordAccess& r) override {
        // The nested record's own type replaces type_, because its fields are annotated under that
        // type.
        RangeChecker inner(r.Type(), file_, Join(path_, name), errors_);
        r.VisitFields(inner);
    }
    void List(std::string_view name, Platform::ListAccess& l) override {
        // The list passes on the enclosing type; an element that arrives at Record then switches
        // to its own.
        RangeChecker inner(type_, file_, Join(path_, name), errors_);
        for (size_t i = 0; i < l.Size(); ++i) l.VisitElement(i, inner);
    }

private:
    std::type_index type_;
    const std::string& file_;
    std::string path_;
    std::vector<Platform::ContentError>& errors_;
};

} // namespace

bool MinMaxSliderAttribute::Contains(const glm::vec2& pair) const {
    // The finite test also refuses an infinite value when a bound is itself infinite.
    auto in = [this](float f) { return std::isfinite(f) && f >= min && f <= max; };
    return in(pair.x) && in(pair.y);
}

void RangeAnnotations::Attach(std::type_index record, std::string field, MinMaxSliderAttribute range) {
    // Attaching to the same field again replaces its earlier range.
    Table().insert_or_assign({record, std::move(field)}, range);
}

const MinMaxSliderAttribute* RangeAnnotations::Find(std::type_index record, std::string_view field) {
    auto& table = Table();
    auto it = table.find(std::pair<std::type_index, std::string>(record, std::string(field)));
    // Map nodes do not move, so this pointer survives later insertions.
    return it == table.end() ? nullptr : &it->second;
}

void RangeAnnotations::Walk(std::type_index type, const std::function<void(Platform::FieldVisitor&)>& visitFields,
                            const std::string& file, const std::string& path,
                            std::vector<Platform::ContentError>& errors) {
    RangeChecker checker(type, file, path, errors);
    visitFields(checker);
}
