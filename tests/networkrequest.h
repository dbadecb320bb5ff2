#pragma once
// A network request as quillon-calc builds it from its options: the rate
// and tolerance, the bus boxes and each --node text, every part expected to
// read.

#include "bus.h"
#include "network.h"
#include "nodetext.h"

#include <gtest/gtest.h>

#include <vector>

inline calc::NetworkRequest Network(const char* rate, bool tolerance, const char* length, const char* samplePoint,
                                    const std::vector<const char*>& nodes, const char* loop = "") {
    auto request = calc::MakeNetworkRequest(rate, false, tolerance);
    EXPECT_TRUE(request.has_value()) << rate;
    calc::NetworkRequest r = request.value_or(calc::NetworkRequest{});
    auto bus = calc::MakeBusRequest(length, loop, samplePoint);
    EXPECT_TRUE(bus.has_value());
    r.Bus = bus.value_or(calc::BusRequest{});
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto node = calc::ReadNode(nodes[i], i);
        EXPECT_TRUE(node.has_value()) << nodes[i];
        if (node) r.Nodes.push_back(*node);
    }
    return r;
}
