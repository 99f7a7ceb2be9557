// Operators on Variant values through the validated form (what a script
// virtual machine calls), beside the checked form, and the same operations on
// Lua values through Lua's C API (lua_arith, lua_concat, string.format).

#include "core/math/basis.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/variant_op.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

struct Setup {
	Setup() {
		StringName::setup();
		register_variant_operators();
	}
};

void ensure_setup() {
	static Setup setup;
}

void run_validated(benchmark::State &p_state, Variant::Operator p_op, const Variant &p_left, const Variant &p_right) {
	ensure_setup();
	const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(p_op, p_left.get_type(), p_right.get_type());
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_left, p_right, result, valid); // A result of the row's type.
	for (auto _ : p_state) {
		evaluator(&p_left, &p_right, &result);
		benchmark::DoNotOptimize(result);
	}
}

void run_checked(benchmark::State &p_state, Variant::Operator p_op, const Variant &p_left, const Variant &p_right) {
	ensure_setup();
	Variant result;
	bool valid = false;
	for (auto _ : p_state) {
		Variant::evaluate(p_op, p_left, p_right, result, valid);
		benchmark::DoNotOptimize(result);
		benchmark::DoNotOptimize(valid);
	}
}

const Transform3D &sample_transform() {
	static const Transform3D t(Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), Vector3(1, 2, 3));
	return t;
}

void BM_Validated_IntAdd(benchmark::State &state) {
	run_validated(state, Variant::OP_ADD, 3, 4);
}
void BM_Validated_FloatMul(benchmark::State &state) {
	run_validated(state, Variant::OP_MULTIPLY, 1.5, 2.25);
}
void BM_Validated_IntTimesFloat(benchmark::State &state) {
	run_validated(state, Variant::OP_MULTIPLY, 3, 2.25);
}
void BM_Validated_IntDiv(benchmark::State &state) {
	run_validated(state, Variant::OP_DIVIDE, 1000, 7);
}
void BM_Validated_IntLess(benchmark::State &state) {
	run_validated(state, Variant::OP_LESS, 3, 4);
}
void BM_Validated_Vector3Add(benchmark::State &state) {
	run_validated(state, Variant::OP_ADD, Vector3(1, 2, 3), Vector3(4, 5, 6));
}
void BM_Validated_FloatTimesVector3(benchmark::State &state) {
	run_validated(state, Variant::OP_MULTIPLY, 2.5, Vector3(4, 5, 6));
}
void BM_Validated_Transform3DTimesVector3(benchmark::State &state) {
	run_validated(state, Variant::OP_MULTIPLY, sample_transform(), Vector3(4, 5, 6));
}
void BM_Validated_StringConcat(benchmark::State &state) {
	run_validated(state, Variant::OP_ADD, "health: ", "full");
}
void BM_Validated_StringFormat(benchmark::State &state) {
	run_validated(state, Variant::OP_MODULE, "%d %s", Array{ 5, "abc" });
}
void BM_Checked_IntAdd(benchmark::State &state) {
	run_checked(state, Variant::OP_ADD, 3, 4);
}
void BM_Checked_Transform3DTimesVector3(benchmark::State &state) {
	run_checked(state, Variant::OP_MULTIPLY, sample_transform(), Vector3(4, 5, 6));
}

// Packed array mapped by a transform: state.range(0) elements per evaluation.
void BM_Validated_PackedVector3TimesTransform(benchmark::State &state) {
	ensure_setup();
	PackedVector3Array points;
	points.resize(state.range(0));
	for (int64_t i = 0; i < state.range(0); i++) {
		points.set(i, Vector3(i, i * 0.5f, -i));
	}
	const Variant left = points;
	const Variant right = sample_transform();
	const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(Variant::OP_MULTIPLY, Variant::PACKED_VECTOR3_ARRAY, Variant::TRANSFORM3D);
	Variant result = PackedVector3Array();
	for (auto _ : state) {
		evaluator(&left, &right, &result);
		benchmark::DoNotOptimize(result);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

/* Lua peers: the operands sit in stack slots 1 and 2; each iteration copies
   them to the top, applies the operation and drops the result. */

struct LuaState {
	lua_State *L = luaL_newstate();
	LuaState() { luaL_openlibs(L); }
	~LuaState() { lua_close(L); }
};

void run_lua_arith(benchmark::State &p_state, int p_op, bool p_floats) {
	LuaState lua;
	lua_State *L = lua.L;
	if (p_floats) {
		lua_pushnumber(L, 1.5);
		lua_pushnumber(L, 2.25);
	} else {
		lua_pushinteger(L, 3);
		lua_pushinteger(L, p_op == LUA_OPIDIV ? 7 : 4);
	}
	for (auto _ : p_state) {
		lua_pushvalue(L, 1);
		lua_pushvalue(L, 2);
		lua_arith(L, p_op);
		benchmark::DoNotOptimize(lua_tonumber(L, -1));
		lua_settop(L, 2);
	}
}

void BM_Lua_IntAdd(benchmark::State &state) {
	run_lua_arith(state, LUA_OPADD, false);
}
void BM_Lua_FloatMul(benchmark::State &state) {
	run_lua_arith(state, LUA_OPMUL, true);
}
void BM_Lua_IntTimesFloat(benchmark::State &state) {
	LuaState lua;
	lua_State *L = lua.L;
	lua_pushinteger(L, 3);
	lua_pushnumber(L, 2.25);
	for (auto _ : state) {
		lua_pushvalue(L, 1);
		lua_pushvalue(L, 2);
		lua_arith(L, LUA_OPMUL);
		benchmark::DoNotOptimize(lua_tonumber(L, -1));
		lua_settop(L, 2);
	}
}
void BM_Lua_IntDiv(benchmark::State &state) {
	LuaState lua;
	lua_State *L = lua.L;
	lua_pushinteger(L, 1000);
	lua_pushinteger(L, 7);
	for (auto _ : state) {
		lua_pushvalue(L, 1);
		lua_pushvalue(L, 2);
		lua_arith(L, LUA_OPIDIV);
		benchmark::DoNotOptimize(lua_tointeger(L, -1));
		lua_settop(L, 2);
	}
}
void BM_Lua_IntLess(benchmark::State &state) {
	LuaState lua;
	lua_State *L = lua.L;
	lua_pushinteger(L, 3);
	lua_pushinteger(L, 4);
	for (auto _ : state) {
		benchmark::DoNotOptimize(lua_compare(L, 1, 2, LUA_OPLT));
	}
}
void BM_Lua_StringConcat(benchmark::State &state) {
	LuaState lua;
	lua_State *L = lua.L;
	lua_pushliteral(L, "health: ");
	lua_pushliteral(L, "full");
	for (auto _ : state) {
		lua_pushvalue(L, 1);
		lua_pushvalue(L, 2);
		lua_concat(L, 2);
		benchmark::DoNotOptimize(lua_tostring(L, -1));
		lua_settop(L, 2);
	}
}
void BM_Lua_StringFormat(benchmark::State &state) {
	LuaState lua;
	lua_State *L = lua.L;
	lua_getglobal(L, "string");
	lua_getfield(L, -1, "format");
	lua_remove(L, -2); // Slot 1: string.format.
	for (auto _ : state) {
		lua_pushvalue(L, 1);
		lua_pushliteral(L, "%d %s");
		lua_pushinteger(L, 5);
		lua_pushliteral(L, "abc");
		lua_call(L, 3, 1);
		benchmark::DoNotOptimize(lua_tostring(L, -1));
		lua_settop(L, 1);
	}
}

} // namespace

BENCHMARK(BM_Validated_IntAdd);
BENCHMARK(BM_Lua_IntAdd);
BENCHMARK(BM_Checked_IntAdd);
BENCHMARK(BM_Validated_FloatMul);
BENCHMARK(BM_Lua_FloatMul);
BENCHMARK(BM_Validated_IntTimesFloat);
BENCHMARK(BM_Lua_IntTimesFloat);
BENCHMARK(BM_Validated_IntDiv);
BENCHMARK(BM_Lua_IntDiv);
BENCHMARK(BM_Validated_IntLess);
BENCHMARK(BM_Lua_IntLess);
BENCHMARK(BM_Validated_Vector3Add);
BENCHMARK(BM_Validated_FloatTimesVector3);
BENCHMARK(BM_Validated_Transform3DTimesVector3);
BENCHMARK(BM_Checked_Transform3DTimesVector3);
BENCHMARK(BM_Validated_PackedVector3TimesTransform)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Validated_StringConcat);
BENCHMARK(BM_Lua_StringConcat);
BENCHMARK(BM_Validated_StringFormat);
BENCHMARK(BM_Lua_StringFormat);

BENCHMARK_MAIN();
