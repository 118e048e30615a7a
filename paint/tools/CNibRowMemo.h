#pragma once

#include <cstdint>
#include <cstring>

#include "paint/engine/PaintCell.h"
#include "paint/tools/CNibRow.h"

// What a row's work depends on besides its rows, in words its owner chooses.
struct NibRowTerms {
    uint64_t words[2] = {};

    bool operator==(const NibRowTerms&) const = default;
};

// The last result of work that makes a nib row's entries from the entries themselves and,
// where it reads them, a row of canvas cells, their on-canvas flags and some terms: so that the
// same inputs give the same entries again without the work. Consecutive sweeps over even paint
// mostly hand it the inputs of the sweep before.
class CNibRowMemo {
public:
    // Whether `entries`, `cells`, `onCanvas` (both null where the work reads none) and `terms`
    // are the inputs kept last; `entries` then take the result kept with them.
    bool Repeat(PaintCell* entries, const PaintCell* cells, const uint8_t* onCanvas, const NibRowTerms& terms) const
    {
        if (!m_kept || !(terms == m_terms) || std::memcmp(entries, m_entries, sizeof(m_entries)) != 0)
            return false;
        if (cells && (std::memcmp(cells, m_cells, sizeof(m_cells)) != 0 ||
                      std::memcmp(onCanvas, m_onCanvas, sizeof(m_onCanvas)) != 0))
            return false;
        std::memcpy(entries, m_result, sizeof(m_result));
        return true;
    }

    // Keeps the inputs of the work about to change `entries`; KeepResult follows it.
    void KeepInputs(const PaintCell* entries, const PaintCell* cells, const uint8_t* onCanvas, const NibRowTerms& terms)
    {
        m_kept = false;
        std::memcpy(m_entries, entries, sizeof(m_entries));
        if (cells) {
            std::memcpy(m_cells, cells, sizeof(m_cells));
            std::memcpy(m_onCanvas, onCanvas, sizeof(m_onCanvas));
        }
        m_terms = terms;
    }

    // Keeps the entries the work gave from the inputs KeepInputs kept.
    void KeepResult(const PaintCell* entries)
    {
        std::memcpy(m_result, entries, sizeof(m_result));
        m_kept = true;
    }

private:
    PaintCell m_entries[kNibEntries] = {};
    PaintCell m_cells[kNibEntries] = {};
    uint8_t m_onCanvas[kNibEntries] = {};
    NibRowTerms m_terms;
    PaintCell m_result[kNibEntries] = {};
    bool m_kept = false;
};
