#include "tests/core/io/binary_resource_oracle.h"

#include "tests/gettext_peer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>

namespace {

// Python's reading of a plain file, as JSON: header fields, the tables, and
// per body the class and each property as [name, [code, payload...]].
const char *oracle_script() {
	return R"PY(
import json, struct, sys
data = open(sys.argv[1], 'rb').read()
bias = int(sys.argv[2]) if len(sys.argv) > 2 else 0
pos = 0
def take(n):
    global pos
    if n < 0 or pos + n > len(data):
        raise SystemExit('short file at %d' % pos)
    b = data[pos:pos + n]
    pos += n
    return b
assert take(4) == b'RSRC', 'magic'
be = struct.unpack('<I', take(4))[0]
reserved = struct.unpack('<I', take(4))[0]
E = '>' if be else '<'
def un(fmt, n):
    return struct.unpack(E + fmt, take(n))[0]
def s():
    n = un('I', 4)
    return take(n).split(b'\0')[0].decode('utf-8')
out = {'big_endian': be, 'reserved': reserved}
out['major'], out['minor'], out['format'] = un('I', 4), un('I', 4), un('I', 4)
out['class'] = s()
out['import_md'] = un('Q', 8)
flags = un('I', 4)
out['flags'] = flags
out['uid'] = un('q', 8)
if flags & 8:
    out['script_class'] = s()
out['reserved_words'] = [un('I', 4) for _ in range(11)]
strings = [s() for _ in range(un('I', 4))]
out['strings'] = strings
out['external'] = []
for _ in range(un('I', 4)):
    t = s()
    p = s()
    out['external'].append([t, p, un('q', 8) if flags & 2 else None])
out['internal'] = []
for _ in range(un('I', 4)):
    p = s()
    out['internal'].append([p, un('Q', 8)])
out['trailing'] = data[-4:].decode('latin-1')
FIXED = {2: ('I', 4), 3: ('i', 4), 23: ('I', 4), 40: ('q', 8), 41: ('d', 8), 4: ('f', 4)}
RECORD = {10: 2, 11: 4, 12: 3, 13: 4, 14: 4, 15: 6, 16: 9, 17: 12, 18: 6, 20: 4, 45: 2, 46: 4, 47: 3, 50: 4, 51: 4, 52: 16}
PACKED = {32: 4, 33: 4, 48: 8, 49: 8, 35: 12, 36: 16, 37: 8, 53: 16}
def ref():
    r = un('I', 4)
    if r & 0x80000000:
        return '@' + take(r & 0x7fffffff).split(b'\0')[0].decode('utf-8')
    return strings[r]
def value():
    c = un('I', 4)
    if c in (1, 42, 43):
        return [c]
    if c in FIXED:
        f, n = FIXED[c]
        v = un(f, n)
        if isinstance(v, float) and (v != v or v in (float('inf'), float('-inf'))):
            v = repr(v)
        return [c, v]
    if c in RECORD:
        take(4 * RECORD[c])
        return [c]
    if c in (5, 44):
        return [c, s()]
    if c == 22:
        names = un('H', 2)
        sub = un('H', 2)
        return [c, sub >> 15, [ref() for _ in range(names + (sub & 0x7fff))]]
    if c == 24:
        k = un('I', 4)
        if k == 0:
            return [c, 0]
        if k == 1:
            return [c, 1, s(), s()]
        return [c, k, un('I', 4)]
    if c == 26:
        n = un('I', 4) & 0x7fffffff
        return [c, [[value(), value()] for _ in range(n)]]
    if c == 30:
        n = un('I', 4) & 0x7fffffff
        return [c, [value() for _ in range(n)]]
    if c == 31:
        n = un('I', 4)
        take(n)
        take((4 - n % 4) % 4)
        return [c, n]
    if c in PACKED:
        n = un('I', 4)
        take(n * PACKED[c])
        return [c, n]
    if c == 34:
        n = un('I', 4)
        return [c, [s() for _ in range(n)]]
    raise SystemExit('bad code %d at %d' % (c, pos - 4))
out['bodies'] = []
for p, o in out['internal']:
    pos = o + bias
    cls = s()
    props = []
    for _ in range(un('I', 4)):
        name = strings[un('I', 4)]
        props.append([name, value()])
    out['bodies'].append([cls, props])
print(json.dumps(out))
)PY";
}

// The value as compact text, with its code and first payload taken out.
BinaryOracleValue value_of(const nlohmann::json &p_value) {
	BinaryOracleValue value;
	value.json = p_value.dump();
	value.code = p_value.at(0).get<uint32_t>();
	if (p_value.size() > 1 && p_value[1].is_number()) {
		value.first_int = p_value[1].get<int64_t>();
		value.first_float = p_value[1].get<double>();
	}
	return value;
}

// Every field the reader prints; a missing or mistyped one throws.
BinaryOracleDump dump_of(const nlohmann::json &p_out) {
	BinaryOracleDump dump;
	dump.big_endian = p_out.at("big_endian").get<uint32_t>();
	dump.reserved = p_out.at("reserved").get<uint32_t>();
	dump.major = p_out.at("major").get<uint32_t>();
	dump.minor = p_out.at("minor").get<uint32_t>();
	dump.format = p_out.at("format").get<uint32_t>();
	dump.class_name = p_out.at("class").get<std::string>();
	dump.import_md = p_out.at("import_md").get<uint64_t>();
	dump.flags = p_out.at("flags").get<uint32_t>();
	dump.uid = p_out.at("uid").get<int64_t>();
	if (p_out.contains("script_class")) {
		dump.script_class = p_out["script_class"].get<std::string>();
	}
	dump.reserved_words = p_out.at("reserved_words").get<std::vector<uint32_t>>();
	dump.trailing = p_out.at("trailing").get<std::string>();
	dump.strings = p_out.at("strings").get<std::vector<std::string>>();
	for (const nlohmann::json &entry : p_out.at("external")) {
		BinaryOracleExternal external{ entry.at(0).get<std::string>(), entry.at(1).get<std::string>(), std::nullopt };
		if (!entry.at(2).is_null()) {
			external.uid = entry[2].get<int64_t>();
		}
		dump.external.push_back(external);
	}
	for (const nlohmann::json &entry : p_out.at("internal")) {
		dump.internal.push_back({ entry.at(0).get<std::string>(), entry.at(1).get<uint64_t>() });
	}
	for (const nlohmann::json &entry : p_out.at("bodies")) {
		BinaryOracleBody body;
		body.class_name = entry.at(0).get<std::string>();
		for (const nlohmann::json &prop : entry.at(1)) {
			body.properties.push_back({ prop.at(0).get<std::string>(), value_of(prop.at(1)) });
		}
		dump.bodies.push_back(body);
	}
	dump.ok = true;
	return dump;
}

} // namespace

BinaryOracleDump read_with_oracle(const std::string &p_file, int p_bias) {
	const PeerResult result = run_peer({ "python3", "-c", oracle_script(), p_file, std::to_string(p_bias) });
	EXPECT_EQ(result.status, 0) << result.out;
	if (result.status != 0) {
		return BinaryOracleDump();
	}
	try {
		return dump_of(nlohmann::json::parse(result.out));
	} catch (const nlohmann::json::exception &e) {
		ADD_FAILURE() << "The reader's output does not read: " << e.what() << "\n"
					  << result.out;
		return BinaryOracleDump();
	}
}

std::ostream &operator<<(std::ostream &p_out, const BinaryOracleValue &p_value) {
	return p_out << p_value.json;
}

std::ostream &operator<<(std::ostream &p_out, const BinaryOracleProperty &p_property) {
	return p_out << p_property.name << "=" << p_property.value;
}

std::ostream &operator<<(std::ostream &p_out, const BinaryOracleBody &p_body) {
	p_out << p_body.class_name << " {";
	for (size_t i = 0; i < p_body.properties.size(); i++) {
		p_out << (i ? ", " : " ") << p_body.properties[i];
	}
	return p_out << " }";
}

std::ostream &operator<<(std::ostream &p_out, const BinaryOracleExternal &p_entry) {
	p_out << "(" << p_entry.type << ", " << p_entry.path << ", ";
	if (p_entry.uid) {
		p_out << *p_entry.uid;
	} else {
		p_out << "none";
	}
	return p_out << ")";
}

std::ostream &operator<<(std::ostream &p_out, const BinaryOracleInternal &p_entry) {
	return p_out << "(" << p_entry.path << ", " << p_entry.offset << ")";
}
