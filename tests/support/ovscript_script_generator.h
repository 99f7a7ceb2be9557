#pragma once

// Writes large, valid OVScript sources for scale tests and benchmarks: a
// script of an exact number of lines made of repeated units, each with
// signals, enums, constants, annotated members, variables with accessors, an
// inner class, functions with every statement (if/elif/else, for, while,
// match with each pattern kind, assert, await, return), lambdas inline and
// with indented bodies inside brackets, and every literal form. Units differ by their
// names and by numbers drawn from a seeded generator, so the same arguments
// always give the same text.

#include <cstdint>
#include <string>

namespace ovscript_script_generator {

// A small deterministic generator (SplitMix64), independent of the engine.
class Numbers {
	uint64_t state;

public:
	explicit Numbers(uint64_t p_seed) :
			state(p_seed) {}
	uint64_t next() {
		uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
		z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
		z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
		return z ^ (z >> 31);
	}
	int below(int p_bound) { return (int)(next() % (uint64_t)p_bound); }
};

// Appends a line and counts it.
class Lines {
public:
	std::string text;
	int count = 0;

	void add(const std::string &p_line) {
		text += p_line;
		text += '\n';
		count++;
	}
};

// The lines of one unit, with names ending in p_index.
inline void add_unit(Lines &r_out, int p_index, Numbers &r_numbers) {
	const std::string k = std::to_string(p_index);
	const std::string n1 = std::to_string(r_numbers.below(1000));
	const std::string n2 = std::to_string(1 + r_numbers.below(50));
	const std::string n3 = std::to_string(r_numbers.below(100)) + "." + std::to_string(r_numbers.below(100));
	static const char *const compare[] = { "<", "<=", ">", ">=", "==", "!=" };
	static const char *const arith[] = { "+", "-", "*", "/", "%" };
	const std::string cmp = compare[r_numbers.below(6)];
	const std::string op = arith[r_numbers.below(5)];

	r_out.add("");
	r_out.add("signal changed_" + k + "(value: int, label: String)");
	r_out.add("signal done_" + k);
	r_out.add("enum State" + k + " { IDLE, RUNNING = " + n2 + ", STOPPED }");
	r_out.add("enum { FLAG_A_" + k + " = 1 << 0, FLAG_B_" + k + " = 1 << 1 }");
	r_out.add("const LIMIT_" + k + " := " + n1);
	r_out.add("const NAMES_" + k + ": Array[String] = [\"a\", 'b', \"c\\t" + k + "\"]");
	r_out.add("static var shared_" + k + ": int = " + n2);
	r_out.add("var counter_" + k + ": int = 0x" + std::to_string(10 + r_numbers.below(90)) + " + 0b1011 + 1_000");
	r_out.add("var speed_" + k + " := " + n3 + "e2");
	r_out.add("@onready var child_" + k + " = $Body/Sprite" + k);
	r_out.add("@export var exported_" + k + ": int = " + n2);
	r_out.add("@export_range(0, " + n1 + ", 1) var ranged_" + k + " := " + n2);
	r_out.add("var label_" + k + ": String = \"unit " + k + "\":");
	r_out.add("\tget:");
	r_out.add("\t\treturn label_" + k);
	r_out.add("\tset(value):");
	r_out.add("\t\tlabel_" + k + " = value");
	r_out.add("\t\tchanged_" + k + ".emit(counter_" + k + ", value)");
	r_out.add("var size_" + k + ": float: get = get_size_" + k + ", set = set_size_" + k);
	r_out.add("");
	r_out.add("class Inner" + k + " extends RefCounted:");
	r_out.add("\tvar items: Array[int] = []");
	r_out.add("\tvar table: Dictionary[String, int] = {}");
	r_out.add("\tfunc add(item: int) -> void:");
	r_out.add("\t\titems.append(item)");
	r_out.add("\t\ttable[str(item)] = item " + op + " " + n2);
	r_out.add("\tstatic func make() -> Inner" + k + ":");
	r_out.add("\t\treturn Inner" + k + ".new()");
	r_out.add("");
	r_out.add("func get_size_" + k + "() -> float:");
	r_out.add("\treturn speed_" + k + " * 2.0");
	r_out.add("");
	r_out.add("func set_size_" + k + "(value: float) -> void:");
	r_out.add("\tspeed_" + k + " = value / 2.0");
	r_out.add("");
	r_out.add("func compute_" + k + "(a: int, b: float = " + n3 + ", c := \"x\", ...rest) -> float:");
	r_out.add("\tvar total := 0.0");
	r_out.add("\tfor i: int in range(a):");
	r_out.add("\t\tif i % 3 == 0 and not (i == " + n2 + "):");
	r_out.add("\t\t\ttotal += i * b");
	r_out.add("\t\telif i " + cmp + " " + n1 + " or i < -1:");
	r_out.add("\t\t\ttotal -= i ** 2 / 3.0");
	r_out.add("\t\telse:");
	r_out.add("\t\t\tcontinue");
	r_out.add("\twhile total > 1000.0:");
	r_out.add("\t\ttotal /= 2");
	r_out.add("\t\tif total < 0: break");
	r_out.add("\tvar values = [1, 0xFF_FF, 0b101, 1_000, 1.5e3, .5, 2., PI, TAU, INF, NAN, true, false, null]");
	r_out.add("\tvar words = {\"key\": 'single', \"raw\": r\"raw\\d\", \"multi\": \"\"\"triple \"q\" \"\"\", 3: -" + n2 + "}");
	r_out.add("\tvar lua_style = {name = &\"sname\", path = ^\"a/b:c\", escaped = \"\\u00e9\\n\\\\\"}");
	r_out.add("\tvar node = $Body/\"Name With Space\"");
	r_out.add("\tvar unique = %Unique" + k);
	r_out.add("\tvar bits := ~a & 0xF | a ^ 3 << 2 >> 1");
	r_out.add("\tvar pick = a if a > 0 else -a");
	r_out.add("\tvar text := \"%d items\" % values.size()");
	r_out.add("\tvar casted = values[0] as int");
	r_out.add("\tif node is Node2D and not unique is Control:");
	r_out.add("\t\tnode.position.x += 1");
	r_out.add("\tvar doubler = func(x): return x * 2");
	r_out.add("\tvar adder = func sum(x, y: int) -> int:");
	r_out.add("\t\tvar s = x + y");
	r_out.add("\t\treturn s");
	r_out.add("\tvalues.sort_custom(func(p, q): return p < q)");
	r_out.add("\tvalues.map(func(v):");
	r_out.add("\t\tvar w = v");
	r_out.add("\t\treturn w");
	r_out.add("\t)");
	r_out.add("\tmatch a:");
	r_out.add("\t\t0:");
	r_out.add("\t\t\treturn 0.0");
	r_out.add("\t\t1, 2, LIMIT_" + k + ":");
	r_out.add("\t\t\ttotal += 1");
	r_out.add("\t\t[var first, 2, ..]:");
	r_out.add("\t\t\ttotal += first");
	r_out.add("\t\t{\"k\": var v, \"other\", ..}:");
	r_out.add("\t\t\ttotal += v");
	r_out.add("\t\tvar big when big " + cmp + " " + n1 + ":");
	r_out.add("\t\t\tpass");
	r_out.add("\t\t_:");
	r_out.add("\t\t\tpass");
	r_out.add("\tassert(total >= 0, \"negative total in " + k + "\")");
	r_out.add("\tcounter_" + k + " += 1; shared_" + k + " -= 1");
	r_out.add("\treturn total + doubler.call(1) + adder.call(2, 3) + bits + pick + len(text) + casted");
	r_out.add("");
	r_out.add("@rpc(\"any_peer\", \"call_local\")");
	r_out.add("func wait_" + k + "() -> void:");
	r_out.add("\tconst STEP := " + n2);
	r_out.add("\tawait get_tree().process_frame");
	r_out.add("\tvar result = await compute_" + k + "(" + n2 + ")");
	r_out.add("\tsuper.wait_" + k + "() if result else super()");
	r_out.add("\tdone_" + k + ".emit()");
	r_out.add("\tvar inner := Inner" + k + ".make()");
	r_out.add("\tinner.add([1, 2, 3][1])");
	r_out.add("\tvar loaded = preload(\"res://unit.ov\")");
	r_out.add("\tvar path_len = ($Body as Node).get_child_count()");
	r_out.add("\tfor key in {\"a\": 1}:");
	r_out.add("\t\tprint(key, loaded, path_len, State" + k + ".RUNNING)");
}

// A script of exactly p_lines lines (at least 3).
inline std::string generate(int p_lines, uint64_t p_seed = 1) {
	Numbers numbers(p_seed);
	Lines out;
	out.add("class_name GeneratedScript");
	out.add("extends Node");
	Lines unit;
	int index = 0;
	for (;;) {
		unit.text.clear();
		unit.count = 0;
		add_unit(unit, index, numbers);
		if (out.count + unit.count > p_lines) {
			break;
		}
		out.text += unit.text;
		out.count += unit.count;
		index++;
	}
	// The rest are one-line members.
	for (int pad = 0; out.count < p_lines; pad++) {
		out.add("var pad_" + std::to_string(pad) + " = " + std::to_string(numbers.below(1000)));
	}
	return out.text;
}

// The lines of one unit that also analyzes and compiles: typed and inferred
// members, an enum, constants folded from expressions, an inner class, and
// functions with arithmetic, loops, branches, match, string building,
// arrays, dictionaries, calls between functions and lambdas.
inline void add_analyzable_unit(Lines &r_out, int p_index, Numbers &r_numbers) {
	const std::string k = std::to_string(p_index);
	const std::string n1 = std::to_string(r_numbers.below(1000));
	const std::string n2 = std::to_string(1 + r_numbers.below(50));
	const std::string n3 = std::to_string(r_numbers.below(100)) + "." + std::to_string(r_numbers.below(100));

	r_out.add("");
	r_out.add("enum Mode" + k + " { IDLE, RUNNING = " + n2 + ", STOPPED }");
	r_out.add("const LIMIT_" + k + " = " + n1 + " * 2 + " + n2);
	r_out.add("const NAMES_" + k + " = [\"a\", \"b\", \"c" + k + "\"]");
	r_out.add("var counter_" + k + ": int = " + n2);
	r_out.add("var speed_" + k + " := " + n3);
	r_out.add("var table_" + k + ": Dictionary = {}");
	r_out.add("var items_" + k + ": Array[int] = []");
	r_out.add("class Inner" + k + ":");
	r_out.add("\tvar total := 0");
	r_out.add("\tfunc add(value: int) -> int:");
	r_out.add("\t\ttotal += value");
	r_out.add("\t\treturn total");
	r_out.add("func compute_" + k + "(n: int, scale: float = 1.5) -> float:");
	r_out.add("\tvar total := 0.0");
	r_out.add("\tfor i in range(n):");
	r_out.add("\t\tif i % 3 == 0:");
	r_out.add("\t\t\ttotal += i * scale");
	r_out.add("\t\telif i > LIMIT_" + k + ":");
	r_out.add("\t\t\tbreak");
	r_out.add("\t\telse:");
	r_out.add("\t\t\ttotal -= speed_" + k + " / (i + 1)");
	r_out.add("\tvar j := n");
	r_out.add("\twhile j > 0:");
	r_out.add("\t\tj -= " + n2);
	r_out.add("\t\tcounter_" + k + " += 1");
	r_out.add("\treturn total + j");
	r_out.add("func describe_" + k + "(mode: Mode" + k + ") -> String:");
	r_out.add("\tvar text := \"unit " + k + ": \"");
	r_out.add("\tmatch mode:");
	r_out.add("\t\tMode" + k + ".IDLE:");
	r_out.add("\t\t\ttext += \"idle\"");
	r_out.add("\t\tMode" + k + ".RUNNING, Mode" + k + ".STOPPED:");
	r_out.add("\t\t\ttext += str(counter_" + k + ")");
	r_out.add("\t\t_:");
	r_out.add("\t\t\ttext += NAMES_" + k + "[0]");
	r_out.add("\tfor name in NAMES_" + k + ":");
	r_out.add("\t\ttable_" + k + "[name] = text.length() + len(name)");
	r_out.add("\treturn text");
	r_out.add("func collect_" + k + "() -> int:");
	r_out.add("\tvar inner := Inner" + k + ".new()");
	r_out.add("\tvar doubler := func(x: int) -> int: return x * 2");
	r_out.add("\tfor i in " + n2 + ":");
	r_out.add("\t\titems_" + k + ".append(doubler.call(i))");
	r_out.add("\t\tinner.add(i)");
	r_out.add("\tvar sum := 0");
	r_out.add("\tfor value in items_" + k + ":");
	r_out.add("\t\tsum += value");
	r_out.add("\treturn sum + inner.total + int(compute_" + k + "(" + n2 + ")) + describe_" + k + "(Mode" + k + ".IDLE).length()");
}

// A script of exactly p_lines lines (at least 3) that analyzes and compiles
// without errors.
inline std::string generate_analyzable(int p_lines, uint64_t p_seed = 1) {
	Numbers numbers(p_seed);
	Lines out;
	out.add("class_name AnalyzableScript");
	out.add("extends Node");
	Lines unit;
	for (int index = 0;; index++) {
		unit.text.clear();
		unit.count = 0;
		add_analyzable_unit(unit, index, numbers);
		if (out.count + unit.count > p_lines) {
			break;
		}
		out.text += unit.text;
		out.count += unit.count;
	}
	for (int pad = 0; out.count < p_lines; pad++) {
		out.add("var pad_" + std::to_string(pad) + " = " + std::to_string(numbers.below(1000)));
	}
	return out.text;
}

} // namespace ovscript_script_generator
