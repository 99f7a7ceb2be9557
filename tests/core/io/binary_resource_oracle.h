#pragma once

// An independent reader of plain binary resource files, written in Python,
// for checking what the saver wrote: the header fields, the external and
// internal tables, and per body the class and each stored property.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// A property value in the reader's own form, the array [code, payload...].
// Two values are equal when their texts are.
struct BinaryOracleValue {
	std::string json; // The whole array, compact: "[24,2,0]", "[41,\"nan\"]".
	uint32_t code = 0;
	// The first payload, when it is a number.
	std::optional<int64_t> first_int;
	std::optional<double> first_float;

	bool operator==(const BinaryOracleValue &p_other) const { return json == p_other.json; }
};

struct BinaryOracleProperty {
	std::string name;
	BinaryOracleValue value;

	bool operator==(const BinaryOracleProperty &) const = default;
};

struct BinaryOracleBody {
	std::string class_name;
	std::vector<BinaryOracleProperty> properties;

	bool operator==(const BinaryOracleBody &) const = default;
};

struct BinaryOracleExternal {
	std::string type;
	std::string path;
	std::optional<int64_t> uid; // Absent when the file stores no ids (flag 2 clear).

	bool operator==(const BinaryOracleExternal &) const = default;
};

struct BinaryOracleInternal {
	std::string path;
	uint64_t offset = 0;

	bool operator==(const BinaryOracleInternal &) const = default;
};

struct BinaryOracleDump {
	bool ok = false; // False when the reader failed; the test has then failed already.
	uint32_t big_endian = 0;
	uint32_t reserved = 0;
	uint32_t major = 0;
	uint32_t minor = 0;
	uint32_t format = 0;
	std::string class_name;
	uint64_t import_md = 0;
	uint32_t flags = 0;
	int64_t uid = 0;
	std::optional<std::string> script_class; // Present with flag 8 only.
	std::vector<uint32_t> reserved_words;
	std::string trailing; // The last four bytes of the file.
	std::vector<std::string> strings;
	std::vector<BinaryOracleExternal> external;
	std::vector<BinaryOracleInternal> internal;
	std::vector<BinaryOracleBody> bodies; // In the order of the internal table.
};

// Reads p_file; a failed run or unreadable output fails the test and gives a
// dump that is not ok. p_bias is added to every body offset (for a
// decompressed stream given a magic in front).
BinaryOracleDump read_with_oracle(const std::string &p_file, int p_bias = 0);

std::ostream &operator<<(std::ostream &p_out, const BinaryOracleValue &p_value);
std::ostream &operator<<(std::ostream &p_out, const BinaryOracleProperty &p_property);
std::ostream &operator<<(std::ostream &p_out, const BinaryOracleBody &p_body);
std::ostream &operator<<(std::ostream &p_out, const BinaryOracleExternal &p_entry);
std::ostream &operator<<(std::ostream &p_out, const BinaryOracleInternal &p_entry);
