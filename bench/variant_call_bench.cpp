// Built-in method calls on values: the dynamic call by name (Variant::callp,
// what untyped script code and the expression evaluator use), the validated
// form (what compiled script code binds once per call site), the direct C++
// call, and a Lua 5.4 method call through its C API (a method looked up by
// name on the value and called: Lua's string library, and a userdata vector
// whose methods are C functions).

#include "bench/bench_main.h"
#include "core/math/vector3.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cmath>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

// ratio: BM_Callp_StringLength BM_Lua_StringLength
// ratio: BM_Validated_StringLength BM_Lua_StringLength
// ratio: BM_Validated_StringLength BM_Direct_StringLength
// ratio: BM_Callp_StringFind BM_Lua_StringFind
// ratio: BM_Validated_StringFind BM_Lua_StringFind
// ratio: BM_Validated_StringFind BM_Direct_StringFind
// ratio: BM_Callp_StringSubstr BM_Lua_StringSubstr
// ratio: BM_Validated_StringSubstr BM_Lua_StringSubstr
// ratio: BM_Validated_StringSubstr BM_Direct_StringSubstr
// ratio: BM_Callp_Vector3Length BM_Lua_Vector3Length
// ratio: BM_Validated_Vector3Length BM_Lua_Vector3Length
// ratio: BM_Validated_Vector3Length BM_Direct_Vector3Length
// ratio: BM_Callp_Vector3Dot BM_Lua_Vector3Dot
// ratio: BM_Validated_Vector3Dot BM_Lua_Vector3Dot
// ratio: BM_Validated_Vector3Dot BM_Direct_Vector3Dot
// ratio: BM_Callp_Vector3Lerp BM_Lua_Vector3Lerp
// ratio: BM_Validated_Vector3Lerp BM_Lua_Vector3Lerp
// ratio: BM_Validated_Vector3Lerp BM_Direct_Vector3Lerp

namespace {

// 43 characters: past Lua's 40-character limit for interned strings, so both
// sides build a fresh substring.
const char *const SAMPLE_TEXT = "The quick brown fox jumps over the lazy dog";

/* Engine: callp and the validated form. */

void run_callp(benchmark::State &p_state, Variant p_base, const char *p_method, std::initializer_list<Variant> p_args) {
	const StringName method = p_method; // Interned once, as a compiled call site holds it.
	const Variant *ptrs[4];
	int count = 0;
	for (const Variant &v : p_args) {
		ptrs[count++] = &v;
	}
	Variant ret;
	Callable::CallError ce;
	for (auto _ : p_state) {
		p_base.callp(method, ptrs, count, ret, ce);
		benchmark::DoNotOptimize(ret);
	}
	if (ce.error != Callable::CallError::CALL_OK) {
		p_state.SkipWithError("the call failed");
	}
}

void run_validated(benchmark::State &p_state, Variant p_base, const char *p_method, std::initializer_list<Variant> p_args) {
	const Variant::ValidatedBuiltInMethod call = Variant::get_validated_builtin_method(p_base.get_type(), p_method);
	if (call == nullptr) {
		p_state.SkipWithError("no such method");
		return;
	}
	const Variant *ptrs[4];
	int count = 0;
	for (const Variant &v : p_args) {
		ptrs[count++] = &v;
	}
	// A result of the return type, as the compiler prepares it.
	Variant ret;
	Callable::CallError ce;
	p_base.callp(p_method, ptrs, count, ret, ce);
	for (auto _ : p_state) {
		call(&p_base, ptrs, count, &ret);
		benchmark::DoNotOptimize(ret);
	}
}

void BM_Callp_StringLength(benchmark::State &state) {
	run_callp(state, String(SAMPLE_TEXT), "length", {});
}
void BM_Validated_StringLength(benchmark::State &state) {
	run_validated(state, String(SAMPLE_TEXT), "length", {});
}
void BM_Callp_StringFind(benchmark::State &state) {
	run_callp(state, String(SAMPLE_TEXT), "find", { "lazy" });
}
void BM_Validated_StringFind(benchmark::State &state) {
	run_validated(state, String(SAMPLE_TEXT), "find", { "lazy", 0 });
}
void BM_Callp_StringSubstr(benchmark::State &state) {
	run_callp(state, String(SAMPLE_TEXT), "substr", { 1 });
}
void BM_Validated_StringSubstr(benchmark::State &state) {
	run_validated(state, String(SAMPLE_TEXT), "substr", { 1, -1 });
}

void BM_Callp_Vector3Length(benchmark::State &state) {
	run_callp(state, Vector3(1.5f, -2.0f, 3.25f), "length", {});
}
void BM_Validated_Vector3Length(benchmark::State &state) {
	run_validated(state, Vector3(1.5f, -2.0f, 3.25f), "length", {});
}
void BM_Callp_Vector3Dot(benchmark::State &state) {
	run_callp(state, Vector3(1.5f, -2.0f, 3.25f), "dot", { Vector3(0.5f, 4.0f, -1.0f) });
}
void BM_Validated_Vector3Dot(benchmark::State &state) {
	run_validated(state, Vector3(1.5f, -2.0f, 3.25f), "dot", { Vector3(0.5f, 4.0f, -1.0f) });
}
void BM_Callp_Vector3Lerp(benchmark::State &state) {
	run_callp(state, Vector3(1.5f, -2.0f, 3.25f), "lerp", { Vector3(0.5f, 4.0f, -1.0f), 0.25 });
}
void BM_Validated_Vector3Lerp(benchmark::State &state) {
	run_validated(state, Vector3(1.5f, -2.0f, 3.25f), "lerp", { Vector3(0.5f, 4.0f, -1.0f), 0.25 });
}

/* Direct C++ calls. */

void BM_Direct_StringLength(benchmark::State &state) {
	String s = SAMPLE_TEXT;
	for (auto _ : state) {
		benchmark::DoNotOptimize(s);
		int64_t r = s.length();
		benchmark::DoNotOptimize(r);
	}
}
void BM_Direct_StringFind(benchmark::State &state) {
	String s = SAMPLE_TEXT;
	String what = "lazy";
	for (auto _ : state) {
		benchmark::DoNotOptimize(s);
		int64_t r = s.find(what, 0);
		benchmark::DoNotOptimize(r);
	}
}
void BM_Direct_StringSubstr(benchmark::State &state) {
	String s = SAMPLE_TEXT;
	for (auto _ : state) {
		benchmark::DoNotOptimize(s);
		String r = s.substr(1, -1);
		benchmark::DoNotOptimize(r);
	}
}
void BM_Direct_Vector3Length(benchmark::State &state) {
	Vector3 a(1.5f, -2.0f, 3.25f);
	for (auto _ : state) {
		benchmark::DoNotOptimize(a);
		real_t r = a.length();
		benchmark::DoNotOptimize(r);
	}
}
void BM_Direct_Vector3Dot(benchmark::State &state) {
	Vector3 a(1.5f, -2.0f, 3.25f), b(0.5f, 4.0f, -1.0f);
	for (auto _ : state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		real_t r = a.dot(b);
		benchmark::DoNotOptimize(r);
	}
}
void BM_Direct_Vector3Lerp(benchmark::State &state) {
	Vector3 a(1.5f, -2.0f, 3.25f), b(0.5f, 4.0f, -1.0f);
	for (auto _ : state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		Vector3 r = a.lerp(b, 0.25f);
		benchmark::DoNotOptimize(r);
	}
}

/* Lua: the receiver sits in stack slot 1, the arguments after it; each
   iteration looks the method up by name on the receiver, calls it with the
   receiver and copies of the arguments, reads the result and drops it. */

struct LuaState {
	lua_State *L = luaL_newstate();
	LuaState() { luaL_openlibs(L); }
	~LuaState() { lua_close(L); }
};

void run_lua(benchmark::State &p_state, lua_State *L, const char *p_method, int p_argcount) {
	for (auto _ : p_state) {
		lua_getfield(L, 1, p_method);
		lua_pushvalue(L, 1);
		for (int i = 0; i < p_argcount; i++) {
			lua_pushvalue(L, 2 + i);
		}
		lua_call(L, 1 + p_argcount, 1);
		benchmark::DoNotOptimize(lua_topointer(L, -1));
		benchmark::DoNotOptimize(lua_tonumberx(L, -1, nullptr));
		lua_settop(L, 1 + p_argcount);
	}
}

void BM_Lua_StringLength(benchmark::State &state) {
	LuaState lua;
	lua_pushstring(lua.L, SAMPLE_TEXT);
	run_lua(state, lua.L, "len", 0);
}
void BM_Lua_StringFind(benchmark::State &state) {
	LuaState lua;
	lua_pushstring(lua.L, SAMPLE_TEXT);
	lua_pushstring(lua.L, "lazy");
	lua_pushinteger(lua.L, 1);
	lua_pushboolean(lua.L, 1); // A plain search, as String::find.
	run_lua(state, lua.L, "find", 3);
}
void BM_Lua_StringSubstr(benchmark::State &state) {
	LuaState lua;
	lua_pushstring(lua.L, SAMPLE_TEXT);
	lua_pushinteger(lua.L, 2); // Lua counts from 1.
	run_lua(state, lua.L, "sub", 1);
}

// A three-float vector as a full userdata whose methods are C functions.
struct LuaVec3 {
	float x, y, z;
};
const char *const LUA_VEC3 = "Vec3";

LuaVec3 *lua_vec3_new(lua_State *L, float p_x, float p_y, float p_z) {
	LuaVec3 *v = static_cast<LuaVec3 *>(lua_newuserdatauv(L, sizeof(LuaVec3), 0));
	v->x = p_x;
	v->y = p_y;
	v->z = p_z;
	luaL_setmetatable(L, LUA_VEC3);
	return v;
}
int lua_vec3_length(lua_State *L) {
	const LuaVec3 *a = static_cast<const LuaVec3 *>(luaL_checkudata(L, 1, LUA_VEC3));
	lua_pushnumber(L, std::sqrt(a->x * a->x + a->y * a->y + a->z * a->z));
	return 1;
}
int lua_vec3_dot(lua_State *L) {
	const LuaVec3 *a = static_cast<const LuaVec3 *>(luaL_checkudata(L, 1, LUA_VEC3));
	const LuaVec3 *b = static_cast<const LuaVec3 *>(luaL_checkudata(L, 2, LUA_VEC3));
	lua_pushnumber(L, a->x * b->x + a->y * b->y + a->z * b->z);
	return 1;
}
int lua_vec3_lerp(lua_State *L) {
	const LuaVec3 *a = static_cast<const LuaVec3 *>(luaL_checkudata(L, 1, LUA_VEC3));
	const LuaVec3 *b = static_cast<const LuaVec3 *>(luaL_checkudata(L, 2, LUA_VEC3));
	const float t = (float)luaL_checknumber(L, 3);
	lua_vec3_new(L, a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t);
	return 1;
}

void lua_vec3_setup(lua_State *L) {
	static const luaL_Reg methods[] = {
		{ "length", lua_vec3_length },
		{ "dot", lua_vec3_dot },
		{ "lerp", lua_vec3_lerp },
		{ nullptr, nullptr },
	};
	luaL_newmetatable(L, LUA_VEC3);
	luaL_newlib(L, methods);
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
}

void BM_Lua_Vector3Length(benchmark::State &state) {
	LuaState lua;
	lua_vec3_setup(lua.L);
	lua_vec3_new(lua.L, 1.5f, -2.0f, 3.25f);
	run_lua(state, lua.L, "length", 0);
}
void BM_Lua_Vector3Dot(benchmark::State &state) {
	LuaState lua;
	lua_vec3_setup(lua.L);
	lua_vec3_new(lua.L, 1.5f, -2.0f, 3.25f);
	lua_vec3_new(lua.L, 0.5f, 4.0f, -1.0f);
	run_lua(state, lua.L, "dot", 1);
}
void BM_Lua_Vector3Lerp(benchmark::State &state) {
	LuaState lua;
	lua_vec3_setup(lua.L);
	lua_vec3_new(lua.L, 1.5f, -2.0f, 3.25f);
	lua_vec3_new(lua.L, 0.5f, 4.0f, -1.0f);
	lua_pushnumber(lua.L, 0.25);
	run_lua(state, lua.L, "lerp", 2);
}

} // namespace

BENCHMARK(BM_Callp_StringLength);
BENCHMARK(BM_Validated_StringLength);
BENCHMARK(BM_Direct_StringLength);
BENCHMARK(BM_Lua_StringLength);
BENCHMARK(BM_Callp_StringFind);
BENCHMARK(BM_Validated_StringFind);
BENCHMARK(BM_Direct_StringFind);
BENCHMARK(BM_Lua_StringFind);
BENCHMARK(BM_Callp_StringSubstr);
BENCHMARK(BM_Validated_StringSubstr);
BENCHMARK(BM_Direct_StringSubstr);
BENCHMARK(BM_Lua_StringSubstr);
BENCHMARK(BM_Callp_Vector3Length);
BENCHMARK(BM_Validated_Vector3Length);
BENCHMARK(BM_Direct_Vector3Length);
BENCHMARK(BM_Lua_Vector3Length);
BENCHMARK(BM_Callp_Vector3Dot);
BENCHMARK(BM_Validated_Vector3Dot);
BENCHMARK(BM_Direct_Vector3Dot);
BENCHMARK(BM_Lua_Vector3Dot);
BENCHMARK(BM_Callp_Vector3Lerp);
BENCHMARK(BM_Validated_Vector3Lerp);
BENCHMARK(BM_Direct_Vector3Lerp);
BENCHMARK(BM_Lua_Vector3Lerp);

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	return bench_main::run_benchmarks(argc, argv);
}
