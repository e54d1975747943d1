/*
 * Holds the pairs in insertion order in entries_, with index_ giving each key's position for
 * lookup without a scan. Positions stay valid because entries are only appended or cleared all
 * together. The carrier lists do not follow changes to the map, so OnBeforeSerialize must run
 * before they are read.
 */
#include "data/UpgradesDictionary.h"

namespace Korvane::Velotrix {

const int32_t* UpgradesDictionary::Find(std::string_view key) const {
    const auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// The returned reference may dangle once another key is added, since entries_ can reallocate.
int32_t& UpgradesDictionary::operator[](std::string_view key) {
    std::string k(key);
    const auto it = index_.find(k);
    if (it != index_.end()) return entries_[it->second].second;
    // The size before the append is the new entry's position, and k must be copied here before it
    // is moved below.
    index_.emplace(k, entries_.size());
    entries_.emplace_back(std::move(k), 0);
    return entries_.back().second;
}

bool UpgradesDictionary::Add(std::string_view key, int32_t value) {
    if (ContainsKey(key)) return false;
    (*this)[key] = value;
    return true;
}

void UpgradesDictionary::Clear() {
    entries_.clear();
    index_.clear();
    _keys.clear();
    _values.clear();
}

void UpgradesDictionary::OnBeforeSerialize() {
    _keys.clear();
    _values.clear();
    _keys.reserve(entries_.size());
    _values.reserve(entries_.size());
    for (const auto& [key, value] : entries_) {
        _keys.push_back(key);
        _values.push_back(value);
    }
}

std::vector<std::string> UpgradesDictionary::OnAfterDeserialize() {
    entries_.clear();
    index_.clear();
    std::vector<std::string> repeated;
    const size_t n = std::min(_keys.size(), _values.size());
    for (size_t i = 0; i < n; ++i) {
        // Keys a, b, a with values 1, 2, 3 give a = 1, b = 2 and return "a".
        if (!Add(_keys[i], _values[i])) repeated.push_back(_keys[i]);
    }
    return repeated;
}

void UpgradesDictionary::Fields(Platform::FieldVisitor& v) {
    OnBeforeSerialize();
    Platform::Field(v, "_keys", _keys);
    Platform::Field(v, "_values", _values);
    OnAfterDeserialize();
}

} // namespace Korvane::Velotrix
