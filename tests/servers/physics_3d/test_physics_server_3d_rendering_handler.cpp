// The soft-body rendering handler: native overrides receive the updates; a
// handler without any override reports each missing method once per process.

#include "physics_3d_test_fixture.h"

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
