// OVScript's front end on a large generated script: tokenising alone,
// tokenising with parsing, parsing with analysis, and the whole pipeline
// (parse, analyze, compile to byte code), in lines per second, beside Lua 5.4's
// luaL_loadstring (parse and compile to byte code) and CPython's
// Py_CompileString (parse and compile to a code object) on programs of the
// same shape and the same number of lines: units of declarations, a small
// class, functions with loops, branches, a multi-way branch, closures and
// every literal form, repeated. The OVScript text is converted to a String
// before timing, as a script's source is held; the peers read UTF-8.

#include "bench/bench_main.h"
#include "bench/bench_ovscript.h"
#include "core/config/project_settings.h"
#include "core/io/resource.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_utility_functions.h"
#include "scene/2d/node_2d.h"
#include "scene/gui/control.h"
#include "scene/main/canvas_item.h"
#include "scene/main/node.h"
#include "tests/unix_file_access_scope.h"
#include "modules/ovscript/ovscript_tokenizer.h"
#include "tests/support/ovscript_script_generator.h"

#include <benchmark/benchmark.h>

#include <Python.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// A project folder of the benchmark's own: scripts that name their inner
// classes are read back through the script cache from "res://".
std::string bench_project_dir;

// Writes the source as "res://bench_<lines>.ov", where the analyzer's cache
// finds it, and gives that path: each size has a file and a cache entry of
// its own.
String write_bench_script(int p_lines, const std::string &p_text) {
	const std::string name = "bench_" + std::to_string(p_lines) + ".ov";
	std::ofstream(bench_project_dir + "/" + name, std::ios::binary) << p_text;
	return String::utf8(("res://" + name).c_str());
}

using ovscript_script_generator::Lines;
using ovscript_script_generator::Numbers;

// One unit of the Lua program: the OVScript unit's shape with Lua's forms
// (tables for enums and classes, if/elseif chains for match).
void add_lua_unit(Lines &r_out, int p_index, Numbers &r_numbers) {
	const std::string k = std::to_string(p_index);
	const std::string n1 = std::to_string(r_numbers.below(1000));
	const std::string n2 = std::to_string(1 + r_numbers.below(50));
	const std::string n3 = std::to_string(r_numbers.below(100)) + "." + std::to_string(r_numbers.below(100));

	r_out.add("");
	r_out.add("M.changed_" + k + " = { name = \"changed_" + k + "\", args = { \"value\", \"label\" } }");
	r_out.add("M.done_" + k + " = { name = \"done_" + k + "\" }");
	r_out.add("M.State" + k + " = { IDLE = 0, RUNNING = " + n2 + ", STOPPED = " + n2 + " + 1 }");
	r_out.add("M.FLAG_A_" + k + ", M.FLAG_B_" + k + " = 1 << 0, 1 << 1");
	r_out.add("M.LIMIT_" + k + " = " + n1);
	r_out.add("M.NAMES_" + k + " = { \"a\", 'b', \"c\\t" + k + "\" }");
	r_out.add("M.shared_" + k + " = " + n2);
	r_out.add("M.counter_" + k + " = 0x" + std::to_string(10 + r_numbers.below(90)) + " + 11 + 1000");
	r_out.add("M.speed_" + k + " = " + n3 + "e2");
	r_out.add("M.child_" + k + " = M.find(\"Body/Sprite" + k + "\")");
	r_out.add("M.exported_" + k + " = M.export(" + n2 + ")");
	r_out.add("M.ranged_" + k + " = M.export_range(0, " + n1 + ", 1, " + n2 + ")");
	r_out.add("M.label_" + k + " = \"unit " + k + "\"");
	r_out.add("function M.get_label_" + k + "(self)");
	r_out.add("  return self.label_" + k);
	r_out.add("end");
	r_out.add("function M.set_label_" + k + "(self, value)");
	r_out.add("  self.label_" + k + " = value");
	r_out.add("  M.emit(M.changed_" + k + ", self.counter_" + k + ", value) end");
	r_out.add("M.size_" + k + " = { get = \"get_size_" + k + "\", set = \"set_size_" + k + "\" }");
	r_out.add("Inner" + k + " = { items = {}, table = {} }");
	r_out.add("Inner" + k + ".__index = Inner" + k);
	r_out.add("M.Inner" + k + " = Inner" + k);
	r_out.add("function Inner" + k + ".add(self, item)");
	r_out.add("  self.items[#self.items + 1] = item");
	r_out.add("  self.table[tostring(item)] = item + " + n2);
	r_out.add("end");
	r_out.add("function Inner" + k + ".make()");
	r_out.add("  return setmetatable({ items = {}, table = {} }, Inner" + k + ")");
	r_out.add("end");
	r_out.add("function M.get_size_" + k + "(self)");
	r_out.add("  return self.speed_" + k + " * 2.0");
	r_out.add("end");
	r_out.add("function M.set_size_" + k + "(self, value)");
	r_out.add("  self.speed_" + k + " = value / 2.0");
	r_out.add("end");
	r_out.add("function M.compute_" + k + "(self, a, b, c, ...)");
	r_out.add("  b = b or " + n3 + "; c = c or \"x\"; local total = 0.0");
	r_out.add("  for i = 0, a - 1 do");
	r_out.add("    if i % 3 == 0 and not (i == " + n2 + ") then");
	r_out.add("      total = total + i * b");
	r_out.add("    elseif i < " + n1 + " or i < -1 then");
	r_out.add("      total = total - i ^ 2 / 3.0");
	r_out.add("    else");
	r_out.add("      goto continue");
	r_out.add("    end ::continue::");
	r_out.add("  end while total > 1000.0 do");
	r_out.add("    total = total / 2");
	r_out.add("    if total < 0 then break end");
	r_out.add("  end local values = { 1, 0xFFFF, 5, 1000, 1.5e3, .5, 2., math.pi, 2 * math.pi, math.huge, 0 / 0, true, false, nil }");
	r_out.add("  local words = { [\"key\"] = 'single', [\"raw\"] = [[raw\\d]], [\"multi\"] = [==[triple \"q\" ]==], [3] = -" + n2 + " }");
	r_out.add("  local lua_style = { name = \"sname\", path = \"a/b:c\", escaped = \"\\u{e9}\\n\\\\\" }");
	r_out.add("  local node = self:get_node(\"Body/Name With Space\")");
	r_out.add("  local unique = self:get_node(\"%Unique" + k + "\")");
	r_out.add("  local bits = ~a & 0xF | a ~ 3 << 2 >> 1");
	r_out.add("  local pick = a > 0 and a or -a");
	r_out.add("  local text = string.format(\"%d items\", #values)");
	r_out.add("  local casted = math.tointeger(values[1])");
	r_out.add("  if M.is(node, \"Node2D\") and not M.is(unique, \"Control\") then");
	r_out.add("    node.position.x = node.position.x + 1 end");
	r_out.add("  local doubler = function(x) return x * 2 end");
	r_out.add("  local adder = function(x, y)");
	r_out.add("    local s = x + y");
	r_out.add("    return s end");
	r_out.add("  table.sort(values, function(p, q) return p < q end)");
	r_out.add("  M.map(values, function(v)");
	r_out.add("    local w = v");
	r_out.add("    return w");
	r_out.add("  end)");
	r_out.add("  local first = values[1]");
	r_out.add("  if a == 0 then");
	r_out.add("    return 0.0");
	r_out.add("  elseif a == 1 or a == 2 or a == M.LIMIT_" + k + " then");
	r_out.add("    total = total + 1");
	r_out.add("  elseif type(a) == \"table\" and #a >= 2 and a[2] == 2 then");
	r_out.add("    total = total + a[1]");
	r_out.add("  elseif type(a) == \"table\" and a.k ~= nil and a.other ~= nil then");
	r_out.add("    total = total + a.k");
	r_out.add("  elseif a > " + n1 + " then");
	r_out.add("  else");
	r_out.add("  end");
	r_out.add("  assert(total >= 0, \"negative total in " + k + "\")");
	r_out.add("  self.counter_" + k + " = self.counter_" + k + " + 1; M.shared_" + k + " = M.shared_" + k + " - 1");
	r_out.add("  return total + doubler(1) + adder(2, 3) + bits + pick + #text + casted");
	r_out.add("end");
	r_out.add("M.rpc_" + k + " = { \"any_peer\", \"call_local\" }");
	r_out.add("function M.wait_" + k + "(self)");
	r_out.add("  local STEP <const> = " + n2);
	r_out.add("  coroutine.yield(self:get_tree().process_frame)");
	r_out.add("  local result = coroutine.yield(self:compute_" + k + "(" + n2 + "))");
	r_out.add("  if result then M.base.wait_" + k + "(self) else M.base.init(self) end");
	r_out.add("  M.emit(M.done_" + k + ")");
	r_out.add("  local inner = Inner" + k + ".make()");
	r_out.add("  inner:add(({ 1, 2, 3 })[2])");
	r_out.add("  local loaded = require(\"unit\")");
	r_out.add("  local path_len = self:get_node(\"Body\"):get_child_count()");
	r_out.add("  for key in pairs({ a = 1 }) do");
	r_out.add("    print(key, loaded, path_len, M.State" + k + ".RUNNING) end end");
}

// One unit of the Python program: the same shape with Python's forms.
void add_python_unit(Lines &r_out, int p_index, Numbers &r_numbers) {
	const std::string k = std::to_string(p_index);
	const std::string n1 = std::to_string(r_numbers.below(1000));
	const std::string n2 = std::to_string(1 + r_numbers.below(50));
	const std::string n3 = std::to_string(r_numbers.below(100)) + "." + std::to_string(r_numbers.below(100));

	r_out.add("");
	r_out.add("changed_" + k + " = Signal(\"changed_" + k + "\", value=int, label=str)");
	r_out.add("done_" + k + " = Signal(\"done_" + k + "\")");
	r_out.add("class State" + k + "(IntEnum): IDLE = 0; RUNNING = " + n2 + "; STOPPED = " + n2 + " + 1");
	r_out.add("FLAG_A_" + k + ", FLAG_B_" + k + " = 1 << 0, 1 << 1");
	r_out.add("LIMIT_" + k + ": Final = " + n1);
	r_out.add("NAMES_" + k + ": list[str] = [\"a\", 'b', \"c\\t" + k + "\"]");
	r_out.add("shared_" + k + ": int = " + n2);
	r_out.add("counter_" + k + ": int = 0x" + std::to_string(10 + r_numbers.below(90)) + " + 0b1011 + 1_000");
	r_out.add("speed_" + k + " = " + n3 + "e2");
	r_out.add("child_" + k + " = onready(\"Body/Sprite" + k + "\")");
	r_out.add("exported_" + k + ": int = export(" + n2 + ")");
	r_out.add("ranged_" + k + " = export_range(0, " + n1 + ", 1, " + n2 + ")");
	r_out.add("label_" + k + ": str = \"unit " + k + "\"");
	r_out.add("def get_label_" + k + "(self):");
	r_out.add("    return self.label_" + k);
	r_out.add("def set_label_" + k + "(self, value):");
	r_out.add("    self.label_" + k + " = value");
	r_out.add("    changed_" + k + ".emit(self.counter_" + k + ", value)");
	r_out.add("size_" + k + " = property(lambda self: self.get_size_" + k + "(), lambda self, v: self.set_size_" + k + "(v))");
	r_out.add("");
	r_out.add("class Inner" + k + "(RefCounted):");
	r_out.add("    items: list[int] = []");
	r_out.add("    table: dict[str, int] = {}");
	r_out.add("    def add(self, item: int) -> None:");
	r_out.add("        self.items.append(item)");
	r_out.add("        self.table[str(item)] = item + " + n2);
	r_out.add("    @staticmethod");
	r_out.add("    def make() -> \"Inner" + k + "\": return Inner" + k + "()");
	r_out.add("");
	r_out.add("def get_size_" + k + "(self) -> float:");
	r_out.add("    return self.speed_" + k + " * 2.0");
	r_out.add("");
	r_out.add("def set_size_" + k + "(self, value: float) -> None:");
	r_out.add("    self.speed_" + k + " = value / 2.0");
	r_out.add("");
	r_out.add("def compute_" + k + "(self, a: int, b: float = " + n3 + ", c=\"x\", *rest) -> float:");
	r_out.add("    total = 0.0");
	r_out.add("    for i in range(a):");
	r_out.add("        if i % 3 == 0 and not (i == " + n2 + "):");
	r_out.add("            total += i * b");
	r_out.add("        elif i < " + n1 + " or i < -1:");
	r_out.add("            total -= i ** 2 / 3.0");
	r_out.add("        else:");
	r_out.add("            continue");
	r_out.add("    while total > 1000.0:");
	r_out.add("        total /= 2");
	r_out.add("        if total < 0: break");
	r_out.add("    values = [1, 0xFF_FF, 0b101, 1_000, 1.5e3, .5, 2., math.pi, math.tau, math.inf, math.nan, True, False, None]");
	r_out.add("    words = {\"key\": 'single', \"raw\": r\"raw\\d\", \"multi\": \"\"\"triple \"q\" \"\"\", 3: -" + n2 + "}");
	r_out.add("    lua_style = dict(name=\"sname\", path=\"a/b:c\", escaped=\"\\u00e9\\n\\\\\")");
	r_out.add("    node = self.get_node(\"Body/Name With Space\")");
	r_out.add("    unique = self.get_node(\"%Unique" + k + "\")");
	r_out.add("    bits = ~a & 0xF | a ^ 3 << 2 >> 1");
	r_out.add("    pick = a if a > 0 else -a");
	r_out.add("    text = \"%d items\" % len(values)");
	r_out.add("    casted = int(values[0])");
	r_out.add("    if isinstance(node, Node2D) and not isinstance(unique, Control):");
	r_out.add("        node.position.x += 1");
	r_out.add("    doubler = lambda x: x * 2");
	r_out.add("    def adder(x, y: int) -> int:");
	r_out.add("        s = x + y");
	r_out.add("        return s");
	r_out.add("    values.sort(key=lambda p: p)");
	r_out.add("    def mapper(v):");
	r_out.add("        w = v");
	r_out.add("        return w");
	r_out.add("    values = list(map(mapper, values))");
	r_out.add("    match a:");
	r_out.add("        case 0:");
	r_out.add("            return 0.0");
	r_out.add("        case 1 | 2 | self.LIMIT_" + k + ":");
	r_out.add("            total += 1");
	r_out.add("        case [first, 2, *_]:");
	r_out.add("            total += first");
	r_out.add("        case {\"k\": v, \"other\": _, **others}:");
	r_out.add("            total += v");
	r_out.add("        case big if big > " + n1 + ":");
	r_out.add("            pass");
	r_out.add("        case _:");
	r_out.add("            pass");
	r_out.add("    assert total >= 0, \"negative total in " + k + "\"");
	r_out.add("    self.counter_" + k + " += 1; self.shared_" + k + " -= 1");
	r_out.add("    return total + doubler(1) + adder(2, 3) + bits + pick + len(text) + casted");
	r_out.add("");
	r_out.add("@rpc(\"any_peer\", \"call_local\")");
	r_out.add("async def wait_" + k + "(self) -> None:");
	r_out.add("    STEP: Final = " + n2);
	r_out.add("    await self.get_tree().process_frame");
	r_out.add("    result = await self.compute_" + k + "(" + n2 + ")");
	r_out.add("    super().wait_" + k + "() if result else super().__init__()");
	r_out.add("    done_" + k + ".emit()");
	r_out.add("    inner = Inner" + k + ".make()");
	r_out.add("    inner.add([1, 2, 3][1])");
	r_out.add("    loaded = preload(\"res://unit.py\")");
	r_out.add("    path_len = self.get_node(\"Body\").get_child_count()");
	r_out.add("    for key in {\"a\": 1}:");
	r_out.add("        print(key, loaded, path_len, State" + k + ".RUNNING)");
}

// A program of exactly p_lines lines: a header, units while they fit, then
// one-line assignments.
template <typename AddUnit>
std::string generate_peer(int p_lines, const char *p_header, const char *p_pad_prefix, AddUnit p_add_unit) {
	Numbers numbers(1);
	Lines out;
	out.add(p_header);
	out.add("");
	Lines unit;
	for (int index = 0;; index++) {
		unit.text.clear();
		unit.count = 0;
		p_add_unit(unit, index, numbers);
		if (out.count + unit.count > p_lines) {
			break;
		}
		out.text += unit.text;
		out.count += unit.count;
	}
	for (int pad = 0; out.count < p_lines; pad++) {
		out.add(std::string(p_pad_prefix) + "pad_" + std::to_string(pad) + " = " + std::to_string(numbers.below(1000)));
	}
	return out.text;
}

std::string lua_program(int p_lines) {
	// One table holds the members: a chunk allows only 200 locals.
	std::string text = generate_peer(p_lines - 1, "local M = {}", "M.", add_lua_unit);
	return text + "return M\n";
}

std::string python_program(int p_lines) {
	return generate_peer(p_lines, "from enum import IntEnum", "", add_python_unit);
}

// Lines per second, and the size of the program for comparing languages.
void count_lines(benchmark::State &p_state, int p_lines, size_t p_bytes) {
	p_state.counters["lines_per_s"] = benchmark::Counter((double)p_lines, benchmark::Counter::kIsIterationInvariantRate);
	p_state.counters["bytes"] = (double)p_bytes;
}

void BM_OVScriptTokenize(benchmark::State &p_state) {
	const int lines = (int)p_state.range(0);
	const std::string text = ovscript_script_generator::generate(lines);
	const String source = String::utf8(text.c_str());
	for (auto _ : p_state) {
		OVScriptTokenizerText tokenizer;
		tokenizer.set_source_code(source);
		int64_t tokens = 0;
		while (tokenizer.scan().type != OVScriptTokenizer::Token::TK_EOF) {
			tokens++;
		}
		benchmark::DoNotOptimize(tokens);
	}
	count_lines(p_state, lines, text.size());
}

void BM_OVScriptParse(benchmark::State &p_state) {
	const int lines = (int)p_state.range(0);
	const std::string text = ovscript_script_generator::generate(lines);
	const String source = String::utf8(text.c_str());
	{
		OVScriptParser check;
		if (check.parse(source, "res://bench.ov") != OK) {
			p_state.SkipWithError("the generated script does not parse");
			return;
		}
	}
	for (auto _ : p_state) {
		OVScriptParser parser;
		benchmark::DoNotOptimize(parser.parse(source, "res://bench.ov"));
	}
	count_lines(p_state, lines, text.size());
}

// One unit of the Python twin of the analyzable OVScript program: the same
// members, functions and statements, line for line.
void add_python_analyzable_unit(Lines &r_out, int p_index, Numbers &r_numbers) {
	const std::string k = std::to_string(p_index);
	const std::string n1 = std::to_string(r_numbers.below(1000));
	const std::string n2 = std::to_string(1 + r_numbers.below(50));
	const std::string n3 = std::to_string(r_numbers.below(100)) + "." + std::to_string(r_numbers.below(100));

	r_out.add("");
	r_out.add("class Mode" + k + "(IntEnum): IDLE = 0; RUNNING = " + n2 + "; STOPPED = " + n2 + " + 1");
	r_out.add("LIMIT_" + k + " = " + n1 + " * 2 + " + n2);
	r_out.add("NAMES_" + k + " = [\"a\", \"b\", \"c" + k + "\"]");
	r_out.add("counter_" + k + ": int = " + n2);
	r_out.add("speed_" + k + " = " + n3);
	r_out.add("table_" + k + ": dict = {}");
	r_out.add("items_" + k + ": list[int] = []");
	r_out.add("class Inner" + k + ":");
	r_out.add("    total = 0");
	r_out.add("    def add(self, value: int) -> int:");
	r_out.add("        self.total += value");
	r_out.add("        return self.total");
	r_out.add("def compute_" + k + "(n: int, scale: float = 1.5) -> float:");
	r_out.add("    total = 0.0");
	r_out.add("    for i in range(n):");
	r_out.add("        if i % 3 == 0:");
	r_out.add("            total += i * scale");
	r_out.add("        elif i > LIMIT_" + k + ":");
	r_out.add("            break");
	r_out.add("        else:");
	r_out.add("            total -= speed_" + k + " / (i + 1)");
	r_out.add("    j = n");
	r_out.add("    while j > 0:");
	r_out.add("        j -= " + n2);
	r_out.add("        state.counter_" + k + " += 1");
	r_out.add("    return total + j");
	r_out.add("def describe_" + k + "(mode: Mode" + k + ") -> str:");
	r_out.add("    text = \"unit " + k + ": \"");
	r_out.add("    match mode:");
	r_out.add("        case Mode" + k + ".IDLE:");
	r_out.add("            text += \"idle\"");
	r_out.add("        case Mode" + k + ".RUNNING | Mode" + k + ".STOPPED:");
	r_out.add("            text += str(counter_" + k + ")");
	r_out.add("        case _:");
	r_out.add("            text += NAMES_" + k + "[0]");
	r_out.add("    for name in NAMES_" + k + ":");
	r_out.add("        table_" + k + "[name] = len(text) + len(name)");
	r_out.add("    return text");
	r_out.add("def collect_" + k + "() -> int:");
	r_out.add("    inner = Inner" + k + "()");
	r_out.add("    doubler = lambda x: x * 2");
	r_out.add("    for i in range(" + n2 + "):");
	r_out.add("        items_" + k + ".append(doubler(i))");
	r_out.add("        inner.add(i)");
	r_out.add("    total = 0");
	r_out.add("    for value in items_" + k + ":");
	r_out.add("        total += value");
	r_out.add("    return total + inner.total + int(compute_" + k + "(" + n2 + ")) + len(describe_" + k + "(Mode" + k + ".IDLE))");
}

std::string python_analyzable_program(int p_lines) {
	return generate_peer(p_lines, "from enum import IntEnum", "", add_python_analyzable_unit);
}

// The generated script with its first analysis error, or an empty text.
std::string analysis_error(const String &p_source, const String &p_path) {
	OVScriptParser parser;
	if (parser.parse(p_source, p_path) != OK) {
		return "the generated script does not parse";
	}
	OVScriptAnalyzer analyzer(&parser);
	if (analyzer.analyze() != OK) {
		const OVScriptParser::ParserError &error = parser.get_errors().front()->get();
		return "the generated script does not analyze: " + std::to_string(error.line) + ": " + std::string(error.message.utf8().get_data());
	}
	return std::string();
}

void BM_OVScriptAnalyze(benchmark::State &p_state) {
	const int lines = (int)p_state.range(0);
	const std::string text = ovscript_script_generator::generate_analyzable(lines);
	const String source = String::utf8(text.c_str());
	const String path = write_bench_script(lines, text);
	const std::string error = analysis_error(source, path);
	if (!error.empty()) {
		p_state.SkipWithError(error.c_str());
		return;
	}
	for (auto _ : p_state) {
		OVScriptParser parser;
		parser.parse(source, path);
		OVScriptAnalyzer analyzer(&parser);
		benchmark::DoNotOptimize(analyzer.analyze());
	}
	count_lines(p_state, lines, text.size());
}

void BM_OVScriptCompile(benchmark::State &p_state) {
	const int lines = (int)p_state.range(0);
	const std::string text = ovscript_script_generator::generate_analyzable(lines);
	const String source = String::utf8(text.c_str());
	const String path = write_bench_script(lines, text);
	const std::string error = analysis_error(source, path);
	if (!error.empty()) {
		p_state.SkipWithError(error.c_str());
		return;
	}
	for (auto _ : p_state) {
		OVScriptParser parser;
		parser.parse(source, path);
		OVScriptAnalyzer analyzer(&parser);
		analyzer.analyze();
		Ref<OVScript> script;
		script.instantiate();
		OVScriptCompiler compiler;
		if (compiler.compile(&parser, script.ptr()) != OK) {
			p_state.SkipWithError(("the generated script does not compile: " + std::string(compiler.get_error_message().utf8().get_data())).c_str());
			return;
		}
		script->clear();
	}
	count_lines(p_state, lines, text.size());
}

void BM_LuaLoadString(benchmark::State &p_state) {
	const int lines = (int)p_state.range(0);
	const std::string source = lua_program(lines);
	lua_State *state = luaL_newstate();
	if (luaL_loadstring(state, source.c_str()) != LUA_OK) {
		const std::string message = lua_tostring(state, -1);
		lua_close(state);
		p_state.SkipWithError(("the Lua program does not load: " + message).c_str());
		return;
	}
	lua_pop(state, 1);
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(luaL_loadstring(state, source.c_str()));
		lua_pop(state, 1);
	}
	lua_close(state);
	count_lines(p_state, lines, source.size());
}

// CPython compiling a program of the given shape.
void python_compile(benchmark::State &p_state, int p_lines, const std::string &source) {
	PyObject *check = Py_CompileString(source.c_str(), "bench.py", Py_file_input);
	if (!check) {
		PyErr_Print();
		p_state.SkipWithError("the Python program does not compile");
		return;
	}
	Py_DECREF(check);
	for (auto _ : p_state) {
		PyObject *code = Py_CompileString(source.c_str(), "bench.py", Py_file_input);
		benchmark::DoNotOptimize(code);
		Py_XDECREF(code);
	}
	count_lines(p_state, p_lines, source.size());
}

void BM_PythonCompile(benchmark::State &p_state) {
	const int lines = (int)p_state.range(0);
	python_compile(p_state, lines, python_program(lines));
}

// The twin of the analyzable OVScript program, beside the whole OVScript pipeline.
void BM_PythonCompileAnalyzableTwin(benchmark::State &p_state) {
	const int lines = (int)p_state.range(0);
	python_compile(p_state, lines, python_analyzable_program(lines));
}

// ratio: BM_OVScriptParse BM_LuaLoadString
// ratio: BM_OVScriptParse BM_PythonCompile
// ratio: BM_OVScriptTokenize BM_LuaLoadString
// ratio: BM_OVScriptTokenize BM_PythonCompile
BENCHMARK(BM_OVScriptTokenize)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OVScriptParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OVScriptAnalyze)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OVScriptCompile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaLoadString)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonCompile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonCompileAnalyzableTwin)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core;
	UnixFileAccessScope file_access;
	bench_ovscript::LanguageScope language("/tmp/orvex-ovscript-bench-XXXXXX");
	bench_project_dir = language.get_project_dir();
	Py_InitializeEx(0);
	const int result = bench_main::run_benchmarks(argc, argv);
	Py_FinalizeEx();
	for (const char *name : { "bench_10000.ov", "bench_100000.ov" }) {
		unlink((bench_project_dir + "/" + name).c_str());
	}
	return result;
}
