#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "firestore/rfc3339.hpp"
#include "process/process_info.hpp"

namespace quorel::firestore {

// A typed value of the Firestore REST encoding: an object with exactly one member naming the
// type. Ordered so that bodies keep their members in the order they were written.
using TypedValue = nlohmann::ordered_json;

TypedValue boolean_value(bool value);
TypedValue string_value(std::string value);
TypedValue timestamp_value(Instant instant);
TypedValue array_value(std::vector<TypedValue> values);
TypedValue map_value(const std::vector<std::pair<std::string, TypedValue>>& fields);

// A process record, `pid` and `name` (and `originalName`, `product` when known) as text, and a
// list of them in the order given.
TypedValue process_value(const process::ProcessInfo& process);
TypedValue process_list_value(const std::vector<process::ProcessInfo>& processes);

}  // namespace quorel::firestore
