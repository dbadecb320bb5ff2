#pragma once
// The page's "plan" action (see api.h): a network of nodes planned at the
// rate, samples, tolerance and bus boxes' texts.

#include <nlohmann/json.hpp>

#include <expected>
#include <string>

namespace web {

// The answer to a "plan" request, or a short English text for the developer
// when the request is malformed.
// Example: {"action":"plan","language":"en","parameters":{"rate":"250",
// "three_samples":false,"tolerance":false,"bus":{"length":"40"}},"nodes":
// [{"name":"old","oscillator":"16","bytes":"01 B5 01"},{"name":"new8",
// "oscillator":"8","bytes":""}]} has "plan" with "rows" and "summary"
// ["Network tolerance ±0.3125 % (receiver old, transmitter new8)", ...].
std::expected<nlohmann::ordered_json, std::string> PlanAction(const nlohmann::ordered_json& request);

}  // namespace web
