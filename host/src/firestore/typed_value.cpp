#include "firestore/typed_value.hpp"

namespace quorel::firestore {

TypedValue boolean_value(bool value) { return TypedValue{{"booleanValue", value}}; }

TypedValue string_value(std::string value) { return TypedValue{{"stringValue", std::move(value)}}; }

TypedValue timestamp_value(Instant instant) {
    return TypedValue{{"timestampValue", format_rfc3339(instant)}};
}

TypedValue array_value(std::vector<TypedValue> values) {
    // An empty list must still carry an (empty) `values` array.
    TypedValue array = TypedValue::array();
    for (auto& value : values) array.push_back(std::move(value));
    TypedValue content = TypedValue::object();
    content["values"] = std::move(array);
    return TypedValue{{"arrayValue", std::move(content)}};
}

TypedValue map_value(const std::vector<std::pair<std::string, TypedValue>>& fields) {
    TypedValue members = TypedValue::object();
    for (const auto& [name, value] : fields) members[name] = value;
    TypedValue content = TypedValue::object();
    content["fields"] = std::move(members);
    return TypedValue{{"mapValue", std::move(content)}};
}

TypedValue process_value(const process::ProcessInfo& process) {
    std::vector<std::pair<std::string, TypedValue>> fields = {{"pid", string_value(process.pid)},
                                                              {"name", string_value(process.name)}};
    if (process.original_name)
        fields.emplace_back("originalName", string_value(*process.original_name));
    if (process.product) fields.emplace_back("product", string_value(*process.product));
    return map_value(fields);
}

TypedValue process_list_value(const std::vector<process::ProcessInfo>& processes) {
    std::vector<TypedValue> values;
    values.reserve(processes.size());
    for (const auto& process : processes) values.push_back(process_value(process));
    return array_value(std::move(values));
}

}  // namespace quorel::firestore
