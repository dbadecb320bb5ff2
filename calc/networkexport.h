#pragma once
// A network's plan as a table and in quillon-calc's formats. Standard
// library only; texts are UTF-8.

#include "export.h"
#include "language.h"
#include "network.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// The plan table's columns, in order.
enum class PlanColumn {
    Node,        // the name, with the fixed mark
    Oscillator,  // MHz
    Clock,       // the clock tolerance, "±100 ppm" or "±0.5 %"
    Cnf1,        // "0x03"
    Cnf2,
    Cnf3,
    Segments,  // NBT:PS:PS1:PS2, as the results table's column
    Sjw,
    SamplePoint,  // as the results table's column
    Error,        // as the results table's column
    Tolerance,    // "±0.3125%"
    LongestBus,   // m
};
inline constexpr std::size_t PlanColumns = static_cast<std::size_t>(PlanColumn::LongestBus) + 1;

// A plan column's position in PlanHeaders and in each of PlanRows.
// Example: PlanIndex(PlanColumn::Segments) == 6.
constexpr std::size_t PlanIndex(PlanColumn column) { return static_cast<std::size_t>(column); }

// The headers and cell texts of the plan's table, one row per node, in
// PlanColumn's order.
// Example: PlanHeaders(Language::English)[PlanIndex(PlanColumn::Segments)] == "NBT:PS:PS1:PS2".
std::vector<std::string> PlanHeaders(Language language);
// The same for a request: where a node has another controller than the
// MCP2515, the three register columns are "Register 1" ... and each such
// node's cells hold "NAME 0xVALUE" (a word's register at its width).
std::vector<std::string> PlanHeaders(Language language, const NetworkRequest& request);
std::vector<std::vector<std::string>> PlanRows(const NetworkRequest& request, const NetworkPlan& plan,
                                               Language language);

// The plan in quillon-calc's formats: Table (aligned rows, then the summary
// lines), Json, C (one block of defines per node, each name prefixed by the
// node's name in upper case, "-" as "_": "#define OLD_MCP2515_CNF1 0x01"),
// Bytes (one "name: 0x01, 0xB5, 0x01" line per node), IpLink (per node a "#"
// line with its name, then SettingAsIpLink). nullopt for Tsv, Csv and Svg.
// onlyNode: that node alone (for C, Bytes and IpLink; an index beyond the
// nodes gives "").
// Example: PlanAs(Format::Bytes, ...) for the example above begins
// "old: 0x01, 0xB5, 0x01\n".
std::optional<std::string> PlanAs(Format format, const NetworkRequest& request, const NetworkPlan& plan,
                                  Language language, std::string_view interfaceName = DefaultInterfaceName,
                                  std::optional<std::size_t> onlyNode = std::nullopt);

// What Json gives when there is no plan, so that a script still reads a
// document: every figure null and no nodes, ending in "\n".
// Example: NoPlanAsJson() begins "{\n  \"network_tolerance\": null".
std::string NoPlanAsJson();

}  // namespace calc
