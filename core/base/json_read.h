// Reads of JSON that came from outside (service and Last.fm answers, files,
// settings, peers) which never throw, whatever the value's shape.
//
// jsoncpp's own accessors throw Json::LogicError when a value is of another
// type than asked for: operator[] and isMember on an array, asInt64 on a
// number beyond its range, asString on an object. Outside JSON is read
// through these functions instead: a look-up into a value of the wrong shape
// gives null, a conversion that does not fit gives none.
//
// Thread safety: pure functions of their arguments; any thread.

#ifndef TULK_CORE_BASE_JSON_READ_H_
#define TULK_CORE_BASE_JSON_READ_H_

#include <cstdint>
#include <string>

#include <boost/optional.hpp>
#include <json/value.h>

namespace Base {

// The member name of an object; null when value is no object or has no
// such member. Never adds a member.
Json::Value const& jsonMember(Json::Value const& value, char const* name);
Json::Value const& jsonMember(Json::Value const& value, std::string const& name);

// Element index of an array; null when value is no array or too short.
Json::Value const& jsonElement(Json::Value const& value, unsigned index);

// Elements of an array; 0 for anything else.
unsigned jsonArraySize(Json::Value const& value);
// Elements of an array or members of an object; 0 for anything else.
unsigned jsonSize(Json::Value const& value);

// The text of a string value; none for any other type.
boost::optional<std::string> jsonString(Json::Value const& value);
// A scalar as text (a string as it is, numbers as jsoncpp writes them,
// true/false, null as the empty text); arrays and objects give the empty
// text. For fields that a service sends as a string or a number alike.
std::string jsonText(Json::Value const& value);

// A boolean; none for any other type.
boost::optional<bool> jsonBool(Json::Value const& value);

// An integer that fits: integral numbers in range, and reals in range
// truncated toward zero. Booleans, strings, null, arrays and objects, NaN
// and numbers out of range give none.
boost::optional<std::int64_t> jsonInt64(Json::Value const& value);
boost::optional<std::uint64_t> jsonUint64(Json::Value const& value);
// The same, for a 32-bit int.
boost::optional<int> jsonInt(Json::Value const& value);

// Any number as a double; none for anything else.
boost::optional<double> jsonDouble(Json::Value const& value);

}  // namespace Base

#endif  // TULK_CORE_BASE_JSON_READ_H_
