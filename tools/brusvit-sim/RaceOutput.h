#pragma once

// What a race prints: a ranked table for reading and the same as one JSON object on one line.
// The state hash (sim/StateHash.h) of each design's last state lets two machines check that they
// played the same race: equal hashes mean equal bits.

#include "sim/Arena.h"
#include "sim/Race.h"

#include <cstdio>
#include <string>
#include <vector>

struct RaceResult {
    int ticks = 0;
    TrackShape track = TrackShape::Arena;
    std::vector<std::string> files;      // in the order given
    std::vector<RaceStanding> standings; // best first
};

// One line of headings, then one line per design: rank, file, travel (of the centre of mass to
// the right), mean speed, travel per muscle cycle, peak strain, the tick of the first wall
// touch and the state hash; "-" for a value that is absent or not finite. Columns are padded
// with spaces to their widest entry.
void PrintRaceTable(std::FILE* out, const RaceResult& race);

// {"ticks":N,"track":"arena"|"long","designs":[{"rank":1,"file":"...","travel_x":...,
// "mean_speed_x":...,"travel_per_cycle":...,"peak_strain":...,"wall_touch_tick":...,
// "state_hash":"16 hex digits"},...]}: numbers with %.9g, null for what is absent or not finite.
void PrintRaceJson(std::FILE* out, const RaceResult& race);
