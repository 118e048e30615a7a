#pragma once

#include "paint/engine/PaintCell.h"
#include "paint/tools/CToolBase.h"

// The nib row's work of the wide kernel, with AVX2, for a processor that runs it.

// The paint table's entries of the kNibEntries `entries`, as CellLanes gives their first two
// groups: blue, green and red times alpha, alpha, thickness, wetness, shine and extra.
void TableNibRowWide(const PaintCell* entries, float (*table)[kNibTableChannels]);

// SmoothNibRow thirty-two bytes at a time.
void SmoothNibRowWide(PaintCell* entries);
