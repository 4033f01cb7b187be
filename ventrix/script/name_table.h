// The registry's fixed-capacity name table: N usable slots plus the heads of
// a free list (slot 0) and a used list (slot 1). Registering takes the first
// free slot and makes it the newest used one; lookups walk the used list from
// the newest entry, so a name registered again hides its older entry.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ventrix/script/value.h"

namespace kelvra::ventrix::script {

inline constexpr std::size_t kMaxNameChars = 32;

template <int N>
class NameTable {
public:
    NameTable() {
        for (auto& slot : m_slots) slot = Slot{};
        m_slots[kUsedHead].link = kUsedHead;
        m_slots[kFreeHead].link = N > 0 ? 2 : 0;
        for (int i = 2; i < N + 2; ++i) m_slots[i].link = i + 1 < N + 2 ? i + 1 : 0;
    }

    // Returns false, changing nothing, when every slot is taken.
    bool add(std::string_view name, Value value) {
        std::int32_t s = m_slots[kFreeHead].link;
        if (s == 0) return false;
        m_slots[kFreeHead].link = m_slots[s].link;
        m_slots[s].link = m_slots[kUsedHead].link;
        m_slots[kUsedHead].link = s;
        std::size_t n = name.size() < kMaxNameChars ? name.size() : kMaxNameChars;
        std::memcpy(m_slots[s].name, name.data(), n);
        m_slots[s].name[n] = '\0';
        m_slots[s].length = static_cast<std::uint8_t>(n);
        m_slots[s].value = value;
        return true;
    }

    // The newest entry whose stored name equals the whole of name.
    const Value* find(std::string_view name) const {
        if (name.size() > kMaxNameChars) return nullptr;
        for (std::int32_t s = m_slots[kUsedHead].link; s != kUsedHead; s = m_slots[s].link) {
            const Slot& slot = m_slots[s];
            if (slot.length == name.size() && std::memcmp(slot.name, name.data(), name.size()) == 0) {
                return &slot.value;
            }
        }
        return nullptr;
    }

    // Visits entries newest first until visit returns true.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (std::int32_t s = m_slots[kUsedHead].link; s != kUsedHead; s = m_slots[s].link) {
            const Slot& slot = m_slots[s];
            if (visit(std::string_view(slot.name, slot.length), slot.value)) return;
        }
    }

    int count() const {
        int n = 0;
        forEach([&n](std::string_view, Value) { ++n; return false; });
        return n;
    }

    static constexpr int capacity() { return N; }

private:
    static constexpr std::int32_t kFreeHead = 0;
    static constexpr std::int32_t kUsedHead = 1;

    struct Slot {
        char name[kMaxNameChars + 4];
        std::uint8_t length;
        std::int32_t link;
        Value value;
    };
    std::array<Slot, N + 2> m_slots;
};

}  // namespace kelvra::ventrix::script
