// OVScript's virtual machine running small programs beside the same programs
// in Lua 5.4 and CPython (both embedded, in this process) and in LuaJIT with
// its compiler off (`luajit -joff`, a child process: LuaJIT and Lua 5.4 export
// the same C symbols, so they cannot share a process).
//
// Each program is one source per language, written line for line alike as far
// as the languages allow, with an entry function `run(n)` that returns a
// number: recursive fib, loops with arithmetic, method calls on an object,
// string building, array and dictionary work, and n-body. Every source is
// compiled once outside the timed loop; each iteration times one call of
// `run(n)` on a monotonic clock (LuaJIT's driver times its own calls the same
// way and prints the times, which are reported as they are). Before timing,
// each language's result is checked against the expected one; a wrong result
// skips the benchmark with an error.

#include "bench/bench_main.h"
#include "bench/bench_ovscript.h"
#include "core/config/project_settings.h"
#include "core/io/resource.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_utility_functions.h"
#include "scene/2d/node_2d.h"
#include "scene/gui/control.h"
#include "scene/main/canvas_item.h"
#include "scene/main/node.h"
#include "tests/unix_file_access_scope.h"

#include <benchmark/benchmark.h>

#include <Python.h>
#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct VMProgram {
	const char *name;
	int64_t n; // The argument of run(n).
	double expected; // What run(n) returns in every language.
	const char *ovscript;
	const char *lua; // Lua 5.4 and LuaJIT: a chunk that returns `run`.
	const char *python; // A module that defines `run`.
};

// Recursive calls of a function with one argument.
const char *const FIB_OVSCRIPT = R"ov(
static func fib(n: int) -> int:
	if n < 2:
		return n
	return fib(n - 1) + fib(n - 2)

static func run(n: int) -> int:
	return fib(n)
)ov";

const char *const FIB_LUA = R"lua(
local function fib(n)
  if n < 2 then
    return n
  end
  return fib(n - 1) + fib(n - 2)
end

local function run(n)
  return fib(n)
end
return run
)lua";

const char *const FIB_PYTHON = R"py(
def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)

def run(n):
    return fib(n)
)py";

// A counted loop around a conditional loop, integer and float arithmetic.
const char *const LOOPS_OVSCRIPT = R"ov(
static func run(n: int) -> int:
	var total := 0
	var x := 0.0
	for i in range(n):
		var j := 0
		while j < 8:
			total = (total + i * j + 3) % 1000003
			x = x * 0.75 + j * 0.5
			j += 1
	return total + int(x)
)ov";

const char *const LOOPS_LUA = R"lua(
local function run(n)
  local total = 0
  local x = 0.0
  for i = 0, n - 1 do
    local j = 0
    while j < 8 do
      total = (total + i * j + 3) % 1000003
      x = x * 0.75 + j * 0.5
      j = j + 1
    end
  end
  return total + math.floor(x)
end
return run
)lua";

const char *const LOOPS_PYTHON = R"py(
def run(n):
    total = 0
    x = 0.0
    for i in range(n):
        j = 0
        while j < 8:
            total = (total + i * j + 3) % 1000003
            x = x * 0.75 + j * 0.5
            j += 1
    return total + int(x)
)py";

// A class with fields and two methods; one method is called n times.
const char *const METHODS_OVSCRIPT = R"ov(
class Counter:
	var count: int = 0
	var step: int = 1

	func add(amount: int) -> void:
		count += amount * step

	func get_count() -> int:
		return count

static func run(n: int) -> int:
	var counter := Counter.new()
	for i in range(n):
		counter.add(i % 3)
	return counter.get_count()
)ov";

const char *const METHODS_LUA = R"lua(
local Counter = {}
Counter.__index = Counter
function Counter.new()
  return setmetatable({ count = 0, step = 1 }, Counter)
end

function Counter:add(amount)
  self.count = self.count + amount * self.step
end

function Counter:get_count()
  return self.count
end

local function run(n)
  local counter = Counter.new()
  for i = 0, n - 1 do
    counter:add(i % 3)
  end
  return counter:get_count()
end
return run
)lua";

const char *const METHODS_PYTHON = R"py(
class Counter:
    def __init__(self):
        self.count = 0
        self.step = 1

    def add(self, amount):
        self.count += amount * self.step

    def get_count(self):
        return self.count

def run(n):
    counter = Counter()
    for i in range(n):
        counter.add(i % 3)
    return counter.get_count()
)py";

// Concatenation and number formatting; the text starts over past 1000
// characters, so its copies stay short.
const char *const STRINGS_OVSCRIPT = R"ov(
static func run(n: int) -> int:
	var total := 0
	var text := ""
	for i in range(n):
		text += "item " + str(i) + ";"
		if text.length() > 1000:
			total += text.length()
			text = ""
	return total + text.length()
)ov";

const char *const STRINGS_LUA = R"lua(
local function run(n)
  local total = 0
  local text = ""
  for i = 0, n - 1 do
    text = text .. "item " .. tostring(i) .. ";"
    if #text > 1000 then
      total = total + #text
      text = ""
    end
  end
  return total + #text
end
return run
)lua";

const char *const STRINGS_PYTHON = R"py(
def run(n):
    total = 0
    text = ""
    for i in range(n):
        text += "item " + str(i) + ";"
        if len(text) > 1000:
            total += len(text)
            text = ""
    return total + len(text)
)py";

// An array filled by appending, read by index and by iteration; a dictionary
// of counts with integer keys, tested for keys, updated and iterated.
const char *const CONTAINERS_OVSCRIPT = R"ov(
static func run(n: int) -> int:
	var items := []
	var counts := {}
	var distinct := 0
	for i in range(n):
		items.append(i * 7 % 1000)
	for i in range(n):
		var key: int = items[i]
		if key in counts:
			counts[key] += 1
		else:
			counts[key] = 1
			distinct += 1
	var total := 0
	for value in items:
		total += value * counts[value]
	for key in counts:
		total += key * counts[key]
	return total + distinct
)ov";

const char *const CONTAINERS_LUA = R"lua(
local function run(n)
  local items = {}
  local counts = {}
  local distinct = 0
  for i = 0, n - 1 do
    items[#items + 1] = i * 7 % 1000
  end
  for i = 0, n - 1 do
    local key = items[i + 1]
    if counts[key] ~= nil then
      counts[key] = counts[key] + 1
    else
      counts[key] = 1
      distinct = distinct + 1
    end
  end
  local total = 0
  for _, value in ipairs(items) do
    total = total + value * counts[value]
  end
  for key, count in pairs(counts) do
    total = total + key * count
  end
  return total + distinct
end
return run
)lua";

const char *const CONTAINERS_PYTHON = R"py(
def run(n):
    items = []
    counts = {}
    distinct = 0
    for i in range(n):
        items.append(i * 7 % 1000)
    for i in range(n):
        key = items[i]
        if key in counts:
            counts[key] += 1
        else:
            counts[key] = 1
            distinct += 1
    total = 0
    for value in items:
        total += value * counts[value]
    for key, count in counts.items():
        total += key * count
    return total + distinct
)py";

// The classic n-body simulation of the sun and the four giant planets: n
// steps, then the system's energy.
const char *const NBODY_OVSCRIPT = R"ov(
const PI := 3.141592653589793
const SOLAR_MASS := 4.0 * PI * PI
const DAYS_PER_YEAR := 365.24

class Body:
	var x: float
	var y: float
	var z: float
	var vx: float
	var vy: float
	var vz: float
	var mass: float

	func _init(px: float, py: float, pz: float, pvx: float, pvy: float, pvz: float, pmass: float) -> void:
		x = px
		y = py
		z = pz
		vx = pvx * DAYS_PER_YEAR
		vy = pvy * DAYS_PER_YEAR
		vz = pvz * DAYS_PER_YEAR
		mass = pmass * SOLAR_MASS

static func make_bodies() -> Array:
	return [
		Body.new(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0),
		Body.new(4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01, 1.66007664274403694e-03, 7.69901118419740425e-03, -6.90460016972063023e-05, 9.54791938424326609e-04),
		Body.new(8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01, -2.76742510726862411e-03, 4.99852801234917238e-03, 2.30417297573763929e-05, 2.85885980666130812e-04),
		Body.new(1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01, 2.96460137564761618e-03, 2.37847173959480950e-03, -2.96589568540237556e-05, 4.36624404335156298e-05),
		Body.new(1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01, 2.68067772490389322e-03, 1.62824170038242295e-03, -9.51592254519715870e-05, 5.15138902046611451e-05),
	]

static func offset_momentum(bodies: Array) -> void:
	var px := 0.0
	var py := 0.0
	var pz := 0.0
	for b in bodies:
		px += b.vx * b.mass
		py += b.vy * b.mass
		pz += b.vz * b.mass
	var sun: Body = bodies[0]
	sun.vx = -px / SOLAR_MASS
	sun.vy = -py / SOLAR_MASS
	sun.vz = -pz / SOLAR_MASS

static func advance(bodies: Array, dt: float) -> void:
	var count := bodies.size()
	for i in range(count):
		var bi: Body = bodies[i]
		for j in range(i + 1, count):
			var bj: Body = bodies[j]
			var dx := bi.x - bj.x
			var dy := bi.y - bj.y
			var dz := bi.z - bj.z
			var dist2 := dx * dx + dy * dy + dz * dz
			var mag := dt / (dist2 * sqrt(dist2))
			var bm := bj.mass * mag
			bi.vx -= dx * bm
			bi.vy -= dy * bm
			bi.vz -= dz * bm
			bm = bi.mass * mag
			bj.vx += dx * bm
			bj.vy += dy * bm
			bj.vz += dz * bm
	for b in bodies:
		b.x += dt * b.vx
		b.y += dt * b.vy
		b.z += dt * b.vz

static func energy(bodies: Array) -> float:
	var e := 0.0
	var count := bodies.size()
	for i in range(count):
		var bi: Body = bodies[i]
		e += 0.5 * bi.mass * (bi.vx * bi.vx + bi.vy * bi.vy + bi.vz * bi.vz)
		for j in range(i + 1, count):
			var bj: Body = bodies[j]
			var dx := bi.x - bj.x
			var dy := bi.y - bj.y
			var dz := bi.z - bj.z
			e -= bi.mass * bj.mass / sqrt(dx * dx + dy * dy + dz * dz)
	return e

static func run(n: int) -> float:
	var bodies := make_bodies()
	offset_momentum(bodies)
	for step in range(n):
		advance(bodies, 0.01)
	return energy(bodies)
)ov";

const char *const NBODY_LUA = R"lua(
local sqrt = math.sqrt
local PI = 3.141592653589793
local SOLAR_MASS = 4.0 * PI * PI
local DAYS_PER_YEAR = 365.24

local function Body(px, py, pz, pvx, pvy, pvz, pmass)
  return {
    x = px,
    y = py,
    z = pz,
    vx = pvx * DAYS_PER_YEAR,
    vy = pvy * DAYS_PER_YEAR,
    vz = pvz * DAYS_PER_YEAR,
    mass = pmass * SOLAR_MASS,
  }
end

local function make_bodies()
  return {
    Body(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0),
    Body(4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01, 1.66007664274403694e-03, 7.69901118419740425e-03, -6.90460016972063023e-05, 9.54791938424326609e-04),
    Body(8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01, -2.76742510726862411e-03, 4.99852801234917238e-03, 2.30417297573763929e-05, 2.85885980666130812e-04),
    Body(1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01, 2.96460137564761618e-03, 2.37847173959480950e-03, -2.96589568540237556e-05, 4.36624404335156298e-05),
    Body(1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01, 2.68067772490389322e-03, 1.62824170038242295e-03, -9.51592254519715870e-05, 5.15138902046611451e-05),
  }
end

local function offset_momentum(bodies)
  local px = 0.0
  local py = 0.0
  local pz = 0.0
  for _, b in ipairs(bodies) do
    px = px + b.vx * b.mass
    py = py + b.vy * b.mass
    pz = pz + b.vz * b.mass
  end
  local sun = bodies[1]
  sun.vx = -px / SOLAR_MASS
  sun.vy = -py / SOLAR_MASS
  sun.vz = -pz / SOLAR_MASS
end

local function advance(bodies, dt)
  local count = #bodies
  for i = 1, count do
    local bi = bodies[i]
    for j = i + 1, count do
      local bj = bodies[j]
      local dx = bi.x - bj.x
      local dy = bi.y - bj.y
      local dz = bi.z - bj.z
      local dist2 = dx * dx + dy * dy + dz * dz
      local mag = dt / (dist2 * sqrt(dist2))
      local bm = bj.mass * mag
      bi.vx = bi.vx - dx * bm
      bi.vy = bi.vy - dy * bm
      bi.vz = bi.vz - dz * bm
      bm = bi.mass * mag
      bj.vx = bj.vx + dx * bm
      bj.vy = bj.vy + dy * bm
      bj.vz = bj.vz + dz * bm
    end
  end
  for _, b in ipairs(bodies) do
    b.x = b.x + dt * b.vx
    b.y = b.y + dt * b.vy
    b.z = b.z + dt * b.vz
  end
end

local function energy(bodies)
  local e = 0.0
  local count = #bodies
  for i = 1, count do
    local bi = bodies[i]
    e = e + 0.5 * bi.mass * (bi.vx * bi.vx + bi.vy * bi.vy + bi.vz * bi.vz)
    for j = i + 1, count do
      local bj = bodies[j]
      local dx = bi.x - bj.x
      local dy = bi.y - bj.y
      local dz = bi.z - bj.z
      e = e - bi.mass * bj.mass / sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end

local function run(n)
  local bodies = make_bodies()
  offset_momentum(bodies)
  for step = 1, n do
    advance(bodies, 0.01)
  end
  return energy(bodies)
end
return run
)lua";

const char *const NBODY_PYTHON = R"py(
from math import sqrt
PI = 3.141592653589793
SOLAR_MASS = 4.0 * PI * PI
DAYS_PER_YEAR = 365.24

class Body:
    def __init__(self, px, py, pz, pvx, pvy, pvz, pmass):
        self.x = px
        self.y = py
        self.z = pz
        self.vx = pvx * DAYS_PER_YEAR
        self.vy = pvy * DAYS_PER_YEAR
        self.vz = pvz * DAYS_PER_YEAR
        self.mass = pmass * SOLAR_MASS

def make_bodies():
    return [
        Body(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0),
        Body(4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01, 1.66007664274403694e-03, 7.69901118419740425e-03, -6.90460016972063023e-05, 9.54791938424326609e-04),
        Body(8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01, -2.76742510726862411e-03, 4.99852801234917238e-03, 2.30417297573763929e-05, 2.85885980666130812e-04),
        Body(1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01, 2.96460137564761618e-03, 2.37847173959480950e-03, -2.96589568540237556e-05, 4.36624404335156298e-05),
        Body(1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01, 2.68067772490389322e-03, 1.62824170038242295e-03, -9.51592254519715870e-05, 5.15138902046611451e-05),
    ]

def offset_momentum(bodies):
    px = 0.0
    py = 0.0
    pz = 0.0
    for b in bodies:
        px += b.vx * b.mass
        py += b.vy * b.mass
        pz += b.vz * b.mass
    sun = bodies[0]
    sun.vx = -px / SOLAR_MASS
    sun.vy = -py / SOLAR_MASS
    sun.vz = -pz / SOLAR_MASS

def advance(bodies, dt):
    count = len(bodies)
    for i in range(count):
        bi = bodies[i]
        for j in range(i + 1, count):
            bj = bodies[j]
            dx = bi.x - bj.x
            dy = bi.y - bj.y
            dz = bi.z - bj.z
            dist2 = dx * dx + dy * dy + dz * dz
            mag = dt / (dist2 * sqrt(dist2))
            bm = bj.mass * mag
            bi.vx -= dx * bm
            bi.vy -= dy * bm
            bi.vz -= dz * bm
            bm = bi.mass * mag
            bj.vx += dx * bm
            bj.vy += dy * bm
            bj.vz += dz * bm
    for b in bodies:
        b.x += dt * b.vx
        b.y += dt * b.vy
        b.z += dt * b.vz

def energy(bodies):
    e = 0.0
    count = len(bodies)
    for i in range(count):
        bi = bodies[i]
        e += 0.5 * bi.mass * (bi.vx * bi.vx + bi.vy * bi.vy + bi.vz * bi.vz)
        for j in range(i + 1, count):
            bj = bodies[j]
            dx = bi.x - bj.x
            dy = bi.y - bj.y
            dz = bi.z - bj.z
            e -= bi.mass * bj.mass / sqrt(dx * dx + dy * dy + dz * dz)
    return e

def run(n):
    bodies = make_bodies()
    offset_momentum(bodies)
    for step in range(n):
        advance(bodies, 0.01)
    return energy(bodies)
)py";

const VMProgram VM_PROGRAMS[] = {
	{ "fib", 30, 832040.0, FIB_OVSCRIPT, FIB_LUA, FIB_PYTHON },
	{ "loops", 1000000, 105.0, LOOPS_OVSCRIPT, LOOPS_LUA, LOOPS_PYTHON },
	{ "methods", 1000000, 999999.0, METHODS_OVSCRIPT, METHODS_LUA, METHODS_PYTHON },
	{ "strings", 200000, 2288890.0, STRINGS_OVSCRIPT, STRINGS_LUA, STRINGS_PYTHON },
	{ "containers", 200000, 20079901000.0, CONTAINERS_OVSCRIPT, CONTAINERS_LUA, CONTAINERS_PYTHON },
	{ "nbody", 5000, -0.16902000037197648, NBODY_OVSCRIPT, NBODY_LUA, NBODY_PYTHON },
};

// LuaJIT's side: the program file is loaded by this driver, which checks
// nothing itself. It prints the result of one untimed call, then, for each of
// `count` calls, the seconds that call took on the monotonic clock (read
// through the FFI, which works with the compiler off).
const char *const LUAJIT_DRIVER = R"lua(
local ffi = require("ffi")
ffi.cdef[[
typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
int clock_gettime(int clock_id, bench_timespec *tp);
]]
local CLOCK_MONOTONIC = 1
local now_buffer = ffi.new("bench_timespec")
local function now()
  ffi.C.clock_gettime(CLOCK_MONOTONIC, now_buffer)
  return tonumber(now_buffer.tv_sec) + tonumber(now_buffer.tv_nsec) * 1e-9
end

local run = dofile(arg[1])
local n = tonumber(arg[2])
local count = tonumber(arg[3])
io.write(string.format("%.17g\n", run(n)))
io.flush()
for _ = 1, count do
  local start = now()
  run(n)
  io.write(string.format("%.9f\n", now() - start))
  io.flush()
end
)lua";

// A project folder of the benchmark's own: the OVScript programs are read
// through the script cache from "res://", the LuaJIT files from the same folder.
std::string vm_project_dir;
std::vector<std::string> vm_written_files;

std::string vm_write_file(const std::string &p_name, const std::string &p_text) {
	const std::string path = vm_project_dir + "/" + p_name;
	std::ofstream(path, std::ios::binary) << p_text;
	vm_written_files.push_back(path);
	return path;
}

bool vm_same_result(double p_got, double p_expected) {
	return p_got == p_expected || std::fabs(p_got - p_expected) <= 1e-12 * std::fabs(p_expected);
}

std::string vm_wrong_result(const char *p_language, double p_got, double p_expected) {
	char text[160];
	snprintf(text, sizeof(text), "%s returns %.17g, expected %.17g", p_language, p_got, p_expected);
	return text;
}

double vm_seconds_since(std::chrono::steady_clock::time_point p_start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
}

void BM_OVScript(benchmark::State &p_state, const VMProgram *p_program) {
	Error err = OK;
	const std::string file = std::string("vm_") + p_program->name + ".ov";
	if (access((vm_project_dir + "/" + file).c_str(), F_OK) != 0) {
		vm_write_file(file, p_program->ovscript);
	}
	Ref<OVScript> script = OVScriptCache::get_compiled_script(String::utf8(("res://" + file).c_str()), err);
	if (script.is_null() || !script->valid) {
		p_state.SkipWithError("the OVScript program does not compile (the error is printed above)");
		return;
	}
	const StringName run_name("run");
	const Variant n = p_program->n;
	const Variant *args[1] = { &n };
	Callable::CallError call_error;
	const Variant result = script->callp(run_name, args, 1, call_error);
	if (call_error.error != Callable::CallError::CALL_OK || (result.get_type() != Variant::INT && result.get_type() != Variant::FLOAT)) {
		p_state.SkipWithError(("OVScript's run() fails or returns " + std::string(result.stringify().utf8().get_data())).c_str());
		return;
	}
	if (!vm_same_result(double(result), p_program->expected)) {
		p_state.SkipWithError(vm_wrong_result("OVScript", double(result), p_program->expected).c_str());
		return;
	}
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		Variant value = script->callp(run_name, args, 1, call_error);
		p_state.SetIterationTime(vm_seconds_since(start));
		benchmark::DoNotOptimize(value);
	}
}

// Calls the function at the top of the stack with n; the result, or NaN with
// the error message in r_error.
double vm_lua_call(lua_State *p_lua, int p_function, int64_t p_n, std::string &r_error) {
	lua_rawgeti(p_lua, LUA_REGISTRYINDEX, p_function);
	lua_pushinteger(p_lua, p_n);
	if (lua_pcall(p_lua, 1, 1, 0) != LUA_OK) {
		r_error = lua_tostring(p_lua, -1);
		lua_pop(p_lua, 1);
		return NAN;
	}
	const double value = lua_tonumber(p_lua, -1);
	lua_pop(p_lua, 1);
	return value;
}

void BM_Lua54(benchmark::State &p_state, const VMProgram *p_program) {
	lua_State *lua = luaL_newstate();
	luaL_openlibs(lua);
	if (luaL_loadstring(lua, p_program->lua) != LUA_OK || lua_pcall(lua, 0, 1, 0) != LUA_OK) {
		p_state.SkipWithError(("the Lua program does not load: " + std::string(lua_tostring(lua, -1))).c_str());
		lua_close(lua);
		return;
	}
	const int function = luaL_ref(lua, LUA_REGISTRYINDEX);
	std::string error;
	const double result = vm_lua_call(lua, function, p_program->n, error);
	if (!error.empty() || !vm_same_result(result, p_program->expected)) {
		p_state.SkipWithError((error.empty() ? vm_wrong_result("Lua 5.4", result, p_program->expected) : "Lua's run() fails: " + error).c_str());
		lua_close(lua);
		return;
	}
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
		lua_pushinteger(lua, p_program->n);
		lua_call(lua, 1, 1);
		p_state.SetIterationTime(vm_seconds_since(start));
		lua_pop(lua, 1);
	}
	lua_close(lua);
}

// Runs the LuaJIT driver with `p_count` timed calls; null when it cannot start.
FILE *vm_luajit_open(const VMProgram *p_program, int64_t p_count) {
	const std::string program = vm_project_dir + "/vm_" + p_program->name + ".lua";
	const std::string driver = vm_project_dir + "/vm_luajit_driver.lua";
	if (access(program.c_str(), F_OK) != 0) {
		vm_write_file("vm_" + std::string(p_program->name) + ".lua", p_program->lua);
	}
	if (access(driver.c_str(), F_OK) != 0) {
		vm_write_file("vm_luajit_driver.lua", LUAJIT_DRIVER);
	}
	const std::string command = "luajit -joff '" + driver + "' '" + program + "' " + std::to_string(p_program->n) + " " + std::to_string(p_count);
	return popen(command.c_str(), "r");
}

// Reads one number line from the driver; false at the end of its output.
bool vm_read_number(FILE *p_pipe, double &r_value) {
	char line[128];
	if (!fgets(line, sizeof(line), p_pipe)) {
		return false;
	}
	char *end = nullptr;
	r_value = strtod(line, &end);
	return end != line;
}

void BM_LuaJITOff(benchmark::State &p_state, const VMProgram *p_program) {
	// The result is checked by a run of its own, once per program, so that a
	// wrong result never waits for a whole timed run.
	static std::map<std::string, std::string> checked;
	auto found = checked.find(p_program->name);
	if (found == checked.end()) {
		std::string error;
		FILE *pipe = vm_luajit_open(p_program, 0);
		double result = NAN;
		if (!pipe || !vm_read_number(pipe, result)) {
			error = "luajit does not run the program (is the luajit package installed?)";
		} else if (!vm_same_result(result, p_program->expected)) {
			error = vm_wrong_result("LuaJIT", result, p_program->expected);
		}
		if (pipe && pclose(pipe) != 0 && error.empty()) {
			error = "luajit fails";
		}
		found = checked.emplace(p_program->name, error).first;
	}
	if (!found->second.empty()) {
		p_state.SkipWithError(found->second.c_str());
		return;
	}
	FILE *pipe = vm_luajit_open(p_program, p_state.max_iterations);
	double value = 0.0;
	if (!pipe || !vm_read_number(pipe, value)) {
		if (pipe) {
			pclose(pipe);
		}
		p_state.SkipWithError("luajit does not run the program");
		return;
	}
	for (auto _ : p_state) {
		if (!vm_read_number(pipe, value)) {
			p_state.SkipWithError("luajit stopped before the end of the run");
			break;
		}
		p_state.SetIterationTime(value);
	}
	pclose(pipe);
}

void BM_Python(benchmark::State &p_state, const VMProgram *p_program) {
	PyObject *globals = PyDict_New();
	PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
	PyObject *module_name = PyUnicode_FromString("bench");
	PyDict_SetItemString(globals, "__name__", module_name);
	Py_DECREF(module_name);
	PyObject *code = Py_CompileString(p_program->python, p_program->name, Py_file_input);
	PyObject *module_result = code ? PyEval_EvalCode(code, globals, globals) : nullptr;
	Py_XDECREF(code);
	PyObject *run = module_result ? PyDict_GetItemString(globals, "run") : nullptr;
	Py_XDECREF(module_result);
	if (!run) {
		PyErr_Print();
		Py_DECREF(globals);
		p_state.SkipWithError("the Python program does not load (the error is printed above)");
		return;
	}
	PyObject *n = PyLong_FromLongLong(p_program->n);
	PyObject *result = PyObject_CallOneArg(run, n);
	const double value = result ? PyFloat_AsDouble(result) : NAN;
	Py_XDECREF(result);
	if (!result || PyErr_Occurred() || !vm_same_result(value, p_program->expected)) {
		if (PyErr_Occurred()) {
			PyErr_Print();
		}
		p_state.SkipWithError(result ? vm_wrong_result("Python", value, p_program->expected).c_str() : "Python's run() fails (the error is printed above)");
		Py_DECREF(n);
		Py_DECREF(globals);
		return;
	}
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		PyObject *call_result = PyObject_CallOneArg(run, n);
		p_state.SetIterationTime(vm_seconds_since(start));
		Py_XDECREF(call_result);
	}
	Py_DECREF(n);
	Py_DECREF(globals);
}

// ratio: BM_OVScript BM_Lua54
// ratio: BM_OVScript BM_LuaJITOff
// ratio: BM_OVScript BM_Python
void vm_register_benchmarks() {
	for (const VMProgram &program : VM_PROGRAMS) {
		const std::string suffix = std::string("/") + program.name;
		benchmark::RegisterBenchmark(("BM_OVScript" + suffix).c_str(), BM_OVScript, &program)->UseManualTime()->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("BM_Lua54" + suffix).c_str(), BM_Lua54, &program)->UseManualTime()->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("BM_LuaJITOff" + suffix).c_str(), BM_LuaJITOff, &program)->UseManualTime()->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(("BM_Python" + suffix).c_str(), BM_Python, &program)->UseManualTime()->Unit(benchmark::kMillisecond);
	}
}

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core;
	UnixFileAccessScope file_access;
	bench_ovscript::LanguageScope language("/tmp/orvex-ovscript-vm-bench-XXXXXX");
	vm_project_dir = language.get_project_dir();
	Py_InitializeEx(0);
	vm_register_benchmarks();
	const int result = bench_main::run_benchmarks(argc, argv);
	Py_FinalizeEx();
	for (const std::string &path : vm_written_files) {
		unlink(path.c_str());
	}
	return result;
}
