// The soft-body rendering handler: native overrides receive the updates, so
// do a script's and a native extension's methods; a handler without any
// override reports each missing method once per process.

#include "physics_3d_test_fixture.h"

#include "support/ov_override_doubles.h"

namespace {

class LoggingRenderingHandler : public PhysicsServer3DRenderingServerHandler {
public:
	std::vector<std::string> log;
	void set_vertex(int p_vertex_id, const Vector3 &p_vertex) override { log.push_back("vertex " + std::to_string(p_vertex_id)); }
	void set_normal(int p_vertex_id, const Vector3 &p_normal) override { log.push_back("normal " + std::to_string(p_vertex_id)); }
	void set_aabb(const AABB &p_aabb) override { log.push_back("aabb"); }
};

class RenderingHandler3DTest : public Physics3DTest {};

} // namespace

TEST_F(RenderingHandler3DTest, BindingsReachTheOverrides) {
	LoggingRenderingHandler handler;
	const char *cls = "PhysicsServer3DRenderingServerHandler";
	call_bound(cls, &handler, "set_vertex", { 0, Vector3(1, 2, 3) });
	call_bound(cls, &handler, "set_normal", { 0, Vector3(0, 1, 0) });
	call_bound(cls, &handler, "set_aabb", { AABB() });
	EXPECT_EQ(handler.log, (std::vector<std::string>{ "vertex 0", "normal 0", "aabb" }));
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(RenderingHandler3DTest, MissingOverridesAreReportedOncePerProcess) {
	PhysicsServer3DRenderingServerHandler *first = memnew(PhysicsServer3DRenderingServerHandler);
	PhysicsServer3DRenderingServerHandler *second = memnew(PhysicsServer3DRenderingServerHandler);
	for (PhysicsServer3DRenderingServerHandler *h : { first, second }) {
		h->set_vertex(0, Vector3());
		h->set_vertex(1, Vector3());
		h->set_normal(0, Vector3());
		h->set_aabb(AABB());
	}
	struct Case {
		const char *text;
		const char *function;
	};
	const Case cases[] = {
		{ "Required virtual method PhysicsServer3DRenderingServerHandler::_set_vertex must be overridden before calling.", "_ovvirtual__set_vertex_call" },
		{ "Required virtual method PhysicsServer3DRenderingServerHandler::_set_normal must be overridden before calling.", "_ovvirtual__set_normal_call" },
		{ "Required virtual method PhysicsServer3DRenderingServerHandler::_set_aabb must be overridden before calling.", "_ovvirtual__set_aabb_call" },
	};
	ASSERT_EQ(errors->errors.size(), 3u);
	for (size_t i = 0; i < 3; i++) {
		EXPECT_EQ(reports(cases[i].text), 1) << cases[i].text;
		EXPECT_EQ(errors->errors[i].function, cases[i].function);
		EXPECT_EQ(errors->errors[i].file, "servers/physics_3d/physics_server_3d.h");
	}
	memdelete(first);
	memdelete(second);
}

namespace {

std::vector<std::string> handler_native_log;

void native_set_vertex(void *p_instance, const void **p_args, void *r_ret) {
	handler_native_log.push_back("vertex " + std::to_string(native_arg<int64_t>(p_args, 0)) + " " + to_std(String(native_arg<Vector3>(p_args, 1))));
}

void native_set_aabb(void *p_instance, const void **p_args, void *r_ret) {
	handler_native_log.push_back("aabb " + to_std(String(native_arg<AABB>(p_args, 0))));
}

} // namespace

TEST_F(RenderingHandler3DTest, ScriptFirstThenTheNativeExtension) {
	FakeNativeClass native("NativeRenderingHandler3D", "PhysicsServer3DRenderingServerHandler");
	native.functions["_set_vertex"] = &native_set_vertex;
	native.functions["_set_aabb"] = &native_set_aabb;
	handler_native_log.clear();
	PhysicsServer3DRenderingServerHandler *handler = native.instantiate<PhysicsServer3DRenderingServerHandler>();
	ASSERT_NE(handler, nullptr);

	// The native road gets the index widened to 64 bits and the values by pointer.
	handler->set_vertex(3, Vector3(1, 2, 3));
	handler->set_aabb(AABB(Vector3(), Vector3(1, 1, 1)));
	handler->set_vertex(4, Vector3());
	EXPECT_EQ(handler_native_log, (std::vector<std::string>{ "vertex 3 (1.0, 2.0, 3.0)", "aabb [P: (0.0, 0.0, 0.0), S: (1.0, 1.0, 1.0)]", "vertex 4 (0.0, 0.0, 0.0)" }));
	// Resolved once per object, by the hash of the description: a required
	// virtual without result taking an int and a Vector3.
	MethodInfo description;
	description.name = "_set_vertex";
	description.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED;
	description.arguments.push_back(PropertyInfo(Variant::INT, "p_vertex_id"));
	description.arguments.push_back(PropertyInfo(Variant::VECTOR3, "p_vertex"));
	int vertex_lookups = 0;
	for (const auto &lookup : native.hashed_lookups) {
		if (lookup.first == "_set_vertex") {
			vertex_lookups++;
			EXPECT_EQ(lookup.second, description.get_compatibility_hash());
		}
	}
	EXPECT_EQ(vertex_lookups, 1);

	// A script that answers comes first; one whose call fails counts as absent.
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(handler);
	std::vector<std::string> script_log;
	script->add("_set_vertex", 2, [&](const Variant **p_args) {
		script_log.push_back(to_std(Variant(*p_args[0]).stringify()) + " " + to_std(Variant(*p_args[1]).stringify()));
		return Variant(17); // ignored
	});
	script->add("_set_aabb", 0, [&](const Variant **) { return Variant(); }); // wrong arity: the call fails
	handler_native_log.clear();
	handler->set_vertex(5, Vector3(0, 1, 0));
	handler->set_aabb(AABB());
	EXPECT_EQ(script_log, std::vector<std::string>{ "5 (0.0, 1.0, 0.0)" });
	EXPECT_EQ(handler_native_log, std::vector<std::string>{ "aabb [P: (0.0, 0.0, 0.0), S: (0.0, 0.0, 0.0)]" });
	EXPECT_TRUE(errors->errors.empty());
	memdelete(handler);
}
