// The keys of one dictionary read so far, kept as the positions of the members that hold them, so
// that a key given twice is found without a second copy of every key: 4 bytes a slot, the table at
// most three quarters full.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace macos::described {

class KeyPositions {
  public:
    // Whether `key` is none of the keys taken so far; if it is new it is taken, as the key of the
    // next member, which the caller then stores. `keyAt(i)` gives the key of the i-th member
    // stored (every key taken is stored, in order, before the next is offered).
    template <typename KeyAt>
    bool Insert(std::string_view key, KeyAt keyAt) {
        if (taken_ < kScanned) {
            for (size_t i = 0; i < taken_; ++i)
                if (keyAt(i) == key) return false;
        } else {
            // Made, or made larger, while every key taken so far is stored.
            if ((taken_ + 1) * 4 > slots_.size() * 3) Grow(keyAt);
            size_t at = Slot(key, keyAt);
            if (slots_[at]) return false;
            slots_[at] = uint32_t(taken_ + 1);
        }
        ++taken_;
        return true;
    }
    void Clear() {
        std::vector<uint32_t>().swap(slots_);
        taken_ = 0;
    }

  private:
    // A few keys are compared one by one; a table is made once there are more.
    static constexpr size_t kScanned = 8;

    // The slot holding `key`, or the empty slot where it belongs.
    template <typename KeyAt>
    size_t Slot(std::string_view key, KeyAt& keyAt) const {
        const size_t mask = slots_.size() - 1;
        size_t at = std::hash<std::string_view>{}(key) & mask;
        while (slots_[at] && keyAt(slots_[at] - 1) != key) at = (at + 1) & mask;
        return at;
    }
    template <typename KeyAt>
    void Grow(KeyAt& keyAt) {
        size_t size = 16;
        while (size < (taken_ + 1) * 2) size *= 2;
        // The keys come from the members, so the old table goes before the new one is made.
        std::vector<uint32_t>().swap(slots_);
        slots_.assign(size, 0);
        for (size_t i = 0; i < taken_; ++i) slots_[Slot(keyAt(i), keyAt)] = uint32_t(i + 1);
    }

    std::vector<uint32_t> slots_;  // a member's position + 1; 0: empty
    size_t taken_ = 0;
};

}  // namespace macos::described
