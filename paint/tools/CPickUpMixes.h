#pragma once

#include <cstdint>

#include "paint/tools/CNibRow.h"

// The mixes a pick-up worked out over the nib's entries, for a tool whose mix depends on what the
// whole row shares and on three words of the entry's own (its key). Each entry keeps its last mix,
// and the row the mix it worked out last, which neighbouring entries over even paper mostly repeat.
template <typename Result>
class CPickUpMixes {
public:
    struct Key {
        uint32_t cell = 0;
        uint32_t colour = 0;
        uint32_t rest = 0;

        bool operator==(const Key&) const = default;
    };

    // Starts a row whose entries share `shared`; the entries' mixes worked out with something
    // else shared are forgotten.
    void StartRow(uint64_t shared)
    {
        m_last = -1;
        if (shared == m_shared)
            return;
        for (Mix& mix : m_mixes)
            mix.valid = false;
        m_shared = shared;
    }

    // What entry `index`'s mix under `key` gives, when the row's last mix or the entry's own has
    // that key (the entry then keeps it as its own); null otherwise.
    const Result* Find(int32_t index, const Key& key)
    {
        Mix& mix = m_mixes[index];
        if (m_last >= 0 && m_mixes[m_last].key == key) {
            mix = m_mixes[m_last];
            return &mix.result;
        }
        return mix.valid && mix.key == key ? &mix.result : nullptr;
    }

    // Keeps `result` as entry `index`'s mix under `key` and the row's last. By value: a result
    // may come from a packed cell.
    void Keep(int32_t index, const Key& key, Result result)
    {
        m_mixes[index] = {key, result, true};
        m_last = index;
    }

private:
    struct Mix {
        Key key;
        Result result{};
        bool valid = false;
    };
    Mix m_mixes[kNibEntries];
    int32_t m_last = -1;
    uint64_t m_shared = 0;
};
