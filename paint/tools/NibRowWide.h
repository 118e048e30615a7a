#pragma once

#include "paint/engine/PaintCell.h"
#include "paint/tools/CToolBase.h"
#include "toolkit/imaging/ValueNoise.h"

// The nib row's work of the wide kernel, with AVX2, for a processor that runs it.

// The paint table's entries of the kNibEntries `entries`, as CellLanes gives their first two
// groups: blue, green and red times alpha, alpha, thickness, wetness, shine and extra.
void TableNibRowWide(const PaintCell* entries, float (*table)[kNibTableChannels]);

// SmoothNibRow thirty-two bytes at a time.
void SmoothNibRowWide(PaintCell* entries);

// The oil pick-up's noise of the kNibEntries entries as shares 0..1: `column`'s value at
// y = round(scale x i), over 65535, four entries at a time. Every coordinate must fit 32 bits.
void PickUpNoiseWide(const ValueNoiseColumn& column, double scale, double* noise);
