// UpgradesDictionary: the save record's map from key to 32-bit integer (upgrade stages and car
// parameters), enumerated in the order keys were first added. The two lists carry it through JSON.
// Includes the standard library and the engine's field header. Used by the save record, the car
// parameter arithmetic, the garage and the race results.
#pragma once
#include "platform/Fields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvane::Velotrix {

class UpgradesDictionary {
public:
    using Entry = std::pair<std::string, int32_t>;

    // Carriers of the map through the file: filled by OnBeforeSerialize, read by OnAfterDeserialize.
    std::vector<std::string> _keys;
    std::vector<int32_t> _values;

    bool ContainsKey(std::string_view key) const { return index_.find(std::string(key)) != index_.end(); }
    // The value under key, or nullptr when absent.
    const int32_t* Find(std::string_view key) const;
    // The value under key; a missing key is added with 0 at the end of the order.
    int32_t& operator[](std::string_view key);
    // Overwrites the value under key, or adds the key at the end of the order.
    void Set(std::string_view key, int32_t value) { (*this)[key] = value; }
    // Adds key with value; false (and nothing changes) when the key is already present.
    bool Add(std::string_view key, int32_t value);
    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    // Empties the map and both carrier lists.
    void Clear();

    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    // Before writing: the carrier lists become the map's keys and values in enumeration order.
    void OnBeforeSerialize();
    // After reading: the map becomes pairs 0 .. min(len) - 1 of the carrier lists; surplus entries of the
    // longer list are ignored. A key that repeats keeps its first value; the repeats are returned.
    std::vector<std::string> OnAfterDeserialize();

    // Content lists the carriers; the map is rebuilt from them, so an authored record arrives whole.
    void Fields(Platform::FieldVisitor& v);

    bool operator==(const UpgradesDictionary& o) const { return entries_ == o.entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_; // key -> position in entries_
};

} // namespace Korvane::Velotrix
