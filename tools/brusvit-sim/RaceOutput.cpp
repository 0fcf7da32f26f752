/*
 * Formats a finished race as text, for people and for programs. Both printers walk the standings
 * in the order they come, number them from 1 and look the file name up by the standing's entry, so
 * race.files must hold a name for each entry. They share the helpers that unwrap the report's
 * optional values, and differ in how a missing number is shown and how far it is rounded.
 */
#include "RaceOutput.h"

#include "scene/NumberText.h"
#include "sim/StateHash.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The buffer holds 47 characters and the end mark; the longest %.9g text, such as
// -1.23456789e-308, takes 16.
std::string Formatted(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A value that rounds to zero reads as no move, never "-0.000"; the JSON keeps the sign.
std::string TableNumber(std::optional<double> value) {
    return value && std::isfinite(*value) ? WithoutNegativeZero(Formatted("%.3f", *value))
                                          : std::string("-");
}

// JSON has no way to write NaN or infinity, so these become null as an absent value does. A plain
// double passed in converts to a filled optional.
std::string JsonNumber(std::optional<double> value) {
    return value && std::isfinite(*value) ? Formatted("%.9g", *value) : std::string("null");
}

// Keeps the value of the peak and drops the rest of the record; no peak stays none, which the
// number helpers turn into "-" or null.
std::optional<double> PeakStrain(const LocomotionReport& report) {
    return report.peakStrain ? std::optional<double>(report.peakStrain->value) : std::nullopt;
}

std::optional<int> WallTouchTick(const LocomotionReport& report) {
    return report.firstWallTouch ? std::optional<int>(report.firstWallTouch->tick) : std::nullopt;
}

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Made unsigned first: where char is signed, a byte of 0x80 or more would be negative and
        // pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace

void PrintRaceTable(std::FILE* out, const RaceResult& race) {
    // The headings are row 0, so they count towards the widths. Each row added below must have as
    // many cells as this one, since the widths are indexed by column.
    std::vector<std::vector<std::string>> rows = {{"rank", "file", "travel", "mean_speed",
                                                   "travel_per_cycle", "peak_strain", "wall_touch",
                                                   "state_hash"}};
    int rank = 1;
    for (const RaceStanding& standing : race.standings) {
        const LocomotionReport& r = standing.report;
        const std::optional<int> touch = WallTouchTick(r);
        rows.push_back(
            {std::to_string(rank++), race.files[static_cast<std::size_t>(standing.entry)],
             TableNumber(r.travelX), TableNumber(r.meanSpeedX), TableNumber(r.travelPerCycle),
             TableNumber(PeakStrain(r)), touch ? std::to_string(*touch) : std::string("-"),
             StateHashText(standing.hash)});
    }
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    for (const std::vector<std::string>& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Under the heading "travel", 6 wide, "1.250" gets one space in front. The last column
            // gets no padding, so lines do not end in spaces.
            const std::string pad(widths[c] - row[c].size(), ' ');
            // The file name reads from the left, the numbers line up on the right.
            const bool left = c == 1 || c + 1 == row.size();
            line += c == 0 ? "" : "  ";
            line += left ? row[c] + (c + 1 == row.size() ? "" : pad) : pad + row[c];
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
}

void PrintRaceJson(std::FILE* out, const RaceResult& race) {
    std::string json = "{\"ticks\":" + std::to_string(race.ticks) + ",\"track\":\"" +
                       (race.track == TrackShape::Long ? "long" : "arena") + "\",\"designs\":[";
    int rank = 1;
    for (const RaceStanding& standing : race.standings) {
        const LocomotionReport& r = standing.report;
        const std::optional<int> touch = WallTouchTick(r);
        // Tested before the rank is raised on the next line, so only the first design goes without
        // a comma. With no standings the list stays empty and the JSON valid.
        json += rank == 1 ? "{" : ",{";
        json += "\"rank\":" + std::to_string(rank++);
        json += ",\"file\":" + JsonString(race.files[static_cast<std::size_t>(standing.entry)]);
        json += ",\"travel_x\":" + JsonNumber(r.travelX);
        json += ",\"mean_speed_x\":" + JsonNumber(r.meanSpeedX);
        json += ",\"travel_per_cycle\":" + JsonNumber(r.travelPerCycle);
        json += ",\"peak_strain\":" + JsonNumber(PeakStrain(r));
        // Left without quotes, so that the tick is a JSON number or a true null.
        json += ",\"wall_touch_tick\":" + (touch ? std::to_string(*touch) : std::string("null"));
        json += ",\"state_hash\":\"" + StateHashText(standing.hash) + "\"}";
    }
    json += "]}";
    std::fprintf(out, "%s\n", json.c_str());
}
