// MinMaxSliderAttribute: an authoring annotation on a field holding a pair of floats (x, y) that the
// author picks, with one range control, within min..max. It changes nothing at run time; the content
// check reads it to report authored pairs that lie outside their range.
//
// Record code attaches it to a field once, by record type and field name:
//     RangeAnnotations::Attach<Dashboard>("perfectStartRange", MinMaxSliderAttribute(-180, 180));
// and a check walks a record (with its nested records and lists) against every attached range:
//     RangeAnnotations::Check(record, "assets/GameAssets.json", "dashboards[0]", errors);
#pragma once
#include "platform/Resources.h"

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

struct MinMaxSliderAttribute {
    float min;
    float max;
    constexpr MinMaxSliderAttribute(float lowest, float highest) : min(lowest), max(highest) {}
    // True when both values of the pair lie within min..max (bounds included).
    bool Contains(const glm::vec2& pair) const;
};

class RangeAnnotations {
public:
    template <class Record> static void Attach(std::string field, MinMaxSliderAttribute range) {
        Attach(typeid(Record), std::move(field), range);
    }
    static void Attach(std::type_index record, std::string field, MinMaxSliderAttribute range);
    // The annotation of a record's field; nullptr when it has none.
    static const MinMaxSliderAttribute* Find(std::type_index record, std::string_view field);

    // Appends one error per annotated pair of the record (or of records inside it) outside its range.
    template <class Record> static void Check(Record& record, const std::string& file, const std::string& path,
                                              std::vector<Platform::ContentError>& errors) {
        Walk(
            typeid(record), [&](Platform::FieldVisitor& v) { record.Fields(v); }, file, path, errors);
    }
    static void Walk(std::type_index type, const std::function<void(Platform::FieldVisitor&)>& visitFields,
                     const std::string& file, const std::string& path, std::vector<Platform::ContentError>& errors);
};
