#pragma once
// Objects of the page's answers, built in one place. nlohmann's own list
// constructor (Json{{"ok", true}, ...}) is expanded by the compiler at every
// call, with a temporary for each pair; built here instead, an answer's
// object costs the module a call and its members' conversions. The members
// come out in the order given, as with that constructor.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace web {

// An empty object with room for its members. An ordered object is a vector
// of (const key, value) pairs, which it copies, values and all, whenever it
// grows: the rows would be copied twice over without the room.
inline nlohmann::ordered_json ObjectFor(std::size_t members) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object.get_ref<nlohmann::ordered_json::object_t&>().reserve(members);
    return object;
}

// One member of an object Object() builds: the value converted at the call,
// then moved into the object.
struct Member {
    const char* key;
    mutable nlohmann::ordered_json value;
};

// An object of these members, in this order; e.g.
// Object({{"ok", true}, {"row", 3}}) dumps as {"ok":true,"row":3}.
inline nlohmann::ordered_json Object(std::initializer_list<Member> members) {
    nlohmann::ordered_json object = ObjectFor(members.size());
    auto& items = object.get_ref<nlohmann::ordered_json::object_t&>();
    for (const Member& member : members) items.emplace(member.key, std::move(member.value));
    return object;
}

}  // namespace web
