// ShaderGlobalsOverride: the "params/" properties, what reaches the rendering
// server, and the rule that one node of the class is in force at a time.

#include "core/object/message_queue.h"
#include "scene/main/scene_tree.h"
#include "scene/main/shader_globals_override.h"
#include "scene/main/window.h"
#include "scene/resources/texture.h"
#include "support/recording_rendering_server.h"
#include "support/scene_tree_fixture.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace shader_globals_override_test {

// Answers the global parameter list and types from a table.
class GlobalsServer : public RecordingRenderingServer {
public:
	Vector<StringName> names;
	HashMap<StringName, GlobalShaderParameterType> types;

	Vector<StringName> global_shader_parameter_get_list() const override {
		_record<void>("global_shader_parameter_get_list", {});
		return names;
	}
	GlobalShaderParameterType global_shader_parameter_get_type(const StringName &p_name) const override {
		_record<void>("global_shader_parameter_get_type", { p_name });
		const GlobalShaderParameterType *type = types.getptr(p_name);
		return type ? *type : GLOBAL_VAR_TYPE_MAX;
	}
	void add(const char *p_name, GlobalShaderParameterType p_type) {
		names.push_back(StringName(p_name));
		types[StringName(p_name)] = p_type;
	}
	// The (name, value) pairs of the overrides sent, in order.
	std::vector<std::pair<std::string, Variant>> overrides() const {
		std::vector<std::pair<std::string, Variant>> out;
		for (const Array &call : calls_of("global_shader_parameter_set_override")) {
			out.emplace_back(to_std(String(call[0])), call[1]);
		}
		return out;
	}
	void forget() {
		std::lock_guard<std::recursive_mutex> guard(op_lock);
		op_calls.clear();
	}
};

// A texture with a fixed server texture.
class FixedRidTexture : public Texture2D {
	OVCLASS(FixedRidTexture, Texture2D);

public:
	RID get_rid() const override { return RID::from_uint64(77); }
};

class ShaderGlobalsOverrideTest : public SceneTreeFixture<GlobalsServer> {
protected:
	void SetUp() override {
		if (!ClassDB::class_exists("ShaderGlobalsOverride")) {
			ClassDB::register_class<ShaderGlobalsOverride>();
		}
		SceneTreeFixture::SetUp();
		rs->forget();
	}
};

using Overrides = std::vector<std::pair<std::string, Variant>>;

TEST_F(ShaderGlobalsOverrideTest, OneNodeIsInForceAndAWaitingOneTakesOverByADeferredCall) {
	ShaderGlobalsOverride *first = memnew(ShaderGlobalsOverride);
	ShaderGlobalsOverride *second = memnew(ShaderGlobalsOverride);
	// Set before entering: nothing is sent until the node is active, then in
	// the order the parameters were first seen.
	first->set("params/tint", Color(1, 0, 0));
	first->set("params/speed", 2.5);
	second->set("params/speed", 7.0);
	EXPECT_TRUE(rs->overrides().empty());

	root()->add_child(first);
	EXPECT_TRUE(first->is_active());
	EXPECT_EQ(rs->overrides(), Overrides({ { "tint", Variant(Color(1, 0, 0)) }, { "speed", Variant(2.5) } }));
	EXPECT_TRUE(first->get_configuration_warnings().is_empty());

	rs->forget();
	root()->add_child(second);
	EXPECT_FALSE(second->is_active());
	EXPECT_TRUE(rs->overrides().empty());
	ASSERT_EQ(second->get_configuration_warnings().size(), 1);
	EXPECT_EQ(second->get_configuration_warnings()[0], "ShaderGlobalsOverride is not active because another node of the same type is in the scene.");
	// Set while waiting: stored, not sent.
	second->set("params/speed", 8.0);
	EXPECT_TRUE(rs->overrides().empty());

	// The active node leaves: its overrides are removed; nobody is in force
	// until the deferred call runs.
	root()->remove_child(first);
	EXPECT_FALSE(first->is_active());
	EXPECT_EQ(rs->overrides(), Overrides({ { "tint", Variant() }, { "speed", Variant() } }));
	EXPECT_FALSE(second->is_active());
	rs->forget();
	flush();
	EXPECT_TRUE(second->is_active());
	EXPECT_EQ(rs->overrides(), Overrides({ { "speed", Variant(8.0) } }));

	// A waiting node that leaves sends nothing.
	rs->forget();
	root()->add_child(first);
	EXPECT_FALSE(first->is_active());
	root()->remove_child(first);
	flush();
	EXPECT_TRUE(rs->overrides().empty());
	EXPECT_TRUE(second->is_active());
	memdelete(first);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ShaderGlobalsOverrideTest, PropertyNamesMapToParametersByTheirFirstPrefix) {
	struct Case {
		const char *property;
		bool handled;
		const char *parameter; // The parameter the override is sent for.
	};
	const Case cases[] = {
		{ "params/x", true, "x" },
		{ "params/params/x", true, "params/x" },
		{ "params/", true, "" },
		{ "a/params/x", false, nullptr },
		{ "x", false, nullptr },
	};
	ShaderGlobalsOverride *o = memnew(ShaderGlobalsOverride);
	root()->add_child(o);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.property);
		rs->forget();
		bool valid = false;
		o->set(StringName(c.property), 5, &valid);
		EXPECT_EQ(valid, c.handled);
		if (c.handled) {
			EXPECT_EQ(rs->overrides(), Overrides({ { c.parameter, Variant(5) } }));
			bool got = false;
			EXPECT_EQ(o->get(StringName(c.property), &got), Variant(5));
			EXPECT_TRUE(got);
		} else {
			EXPECT_TRUE(rs->overrides().empty());
			bool got = true;
			o->get(StringName(c.property), &got);
			EXPECT_FALSE(got);
		}
	}
	// A parameter never seen is not answered.
	bool got = true;
	o->get("params/unknown", &got);
	EXPECT_FALSE(got);
	capture.clear(); // Unhandled sets report through the property machinery.
	root()->remove_child(o);
	memdelete(o);
}

TEST_F(ShaderGlobalsOverrideTest, ObjectsAreSentAsTheirRidAndNullClearsTheOverride) {
	ShaderGlobalsOverride *o = memnew(ShaderGlobalsOverride);
	root()->add_child(o);
	Ref<FixedRidTexture> texture;
	texture.instantiate();
	const Variant texture_value(static_cast<Object *>(texture.ptr()));
	o->set("params/noise", texture_value);
	Overrides sent = rs->overrides();
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].second.get_type(), Variant::RID);
	EXPECT_EQ(RID(sent[0].second), RID::from_uint64(77));
	// The node keeps the texture itself.
	EXPECT_EQ(o->get("params/noise"), texture_value);

	rs->add("noise", RenderingServer::GLOBAL_VAR_TYPE_SAMPLER2D);
	auto usage_of = [&](const char *p_name) {
		List<PropertyInfo> props;
		o->get_property_list(&props);
		for (const PropertyInfo &pi : props) {
			if (pi.name == StringName(p_name)) {
				return int(pi.usage);
			}
		}
		return -1;
	};
	EXPECT_EQ(usage_of("params/noise"), 54);

	rs->forget();
	o->set("params/noise", Variant());
	EXPECT_EQ(rs->overrides(), Overrides({ { "noise", Variant() } }));
	EXPECT_EQ(usage_of("params/noise"), 20);

	// Leaving the tree clears only the overrides that are set.
	rs->forget();
	root()->remove_child(o);
	EXPECT_TRUE(rs->overrides().empty());
	memdelete(o);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ShaderGlobalsOverrideTest, PropertyListFollowsTheServersParametersAndTypes) {
	struct Case {
		const char *name;
		RenderingServer::GlobalShaderParameterType type;
		Variant::Type property_type;
		PropertyHint hint;
		const char *hint_string;
	};
	const Case cases[] = {
		{ "b", RenderingServer::GLOBAL_VAR_TYPE_BOOL, Variant::BOOL, PROPERTY_HINT_NONE, "" },
		{ "bv3", RenderingServer::GLOBAL_VAR_TYPE_BVEC3, Variant::INT, PROPERTY_HINT_FLAGS, "x,y,z" },
		{ "u", RenderingServer::GLOBAL_VAR_TYPE_UINT, Variant::INT, PROPERTY_HINT_NONE, "" },
		{ "uv4", RenderingServer::GLOBAL_VAR_TYPE_UVEC4, Variant::VECTOR4I, PROPERTY_HINT_NONE, "" },
		{ "m2", RenderingServer::GLOBAL_VAR_TYPE_MAT2, Variant::PACKED_FLOAT32_ARRAY, PROPERTY_HINT_NONE, "" },
		{ "m4", RenderingServer::GLOBAL_VAR_TYPE_MAT4, Variant::PROJECTION, PROPERTY_HINT_NONE, "" },
		{ "xf", RenderingServer::GLOBAL_VAR_TYPE_TRANSFORM, Variant::TRANSFORM3D, PROPERTY_HINT_NONE, "" },
		{ "cube", RenderingServer::GLOBAL_VAR_TYPE_SAMPLERCUBE, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Cubemap" },
		{ "ext", RenderingServer::GLOBAL_VAR_TYPE_SAMPLEREXT, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "ExternalTexture" },
		{ "bad", RenderingServer::GLOBAL_VAR_TYPE_MAX, Variant::NIL, PROPERTY_HINT_NONE, "" },
	};
	for (const Case &c : cases) {
		rs->add(c.name, c.type);
	}
	ShaderGlobalsOverride *o = memnew(ShaderGlobalsOverride);
	List<PropertyInfo> props;
	o->get_property_list(&props);
	std::vector<PropertyInfo> params;
	bool after_category = false;
	for (const PropertyInfo &pi : props) {
		if (pi.usage & PROPERTY_USAGE_CATEGORY) {
			after_category = pi.name == "ShaderGlobalsOverride";
			continue;
		}
		if (String(pi.name).begins_with("params/")) {
			EXPECT_TRUE(after_category) << to_std(String(pi.name));
			params.push_back(pi);
		}
	}
	ASSERT_EQ(params.size(), std::size(cases));
	for (size_t i = 0; i < params.size(); i++) {
		SCOPED_TRACE(cases[i].name);
		EXPECT_EQ(params[i].name, StringName(String("params/") + cases[i].name));
		EXPECT_EQ(params[i].type, cases[i].property_type);
		EXPECT_EQ(params[i].hint, cases[i].hint);
		EXPECT_EQ(params[i].hint_string, String(cases[i].hint_string));
		EXPECT_EQ(params[i].usage, 20u);
		// A parameter the list introduced answers its type's default value.
		bool got = false;
		const Variant value = o->get(params[i].name, &got);
		EXPECT_TRUE(got);
		EXPECT_EQ(value.get_type(), cases[i].property_type);
	}
	// Defaults introduced by the list are not sent when the node activates.
	root()->add_child(o);
	EXPECT_TRUE(rs->overrides().empty());
	root()->remove_child(o);
	memdelete(o);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ShaderGlobalsOverrideTest, ActivatingOutsideTheTreeIsReported) {
	ShaderGlobalsOverride *o = memnew(ShaderGlobalsOverride);
	o->set("params/x", 1);
	o->_activate();
	EXPECT_EQ(capture.texts(), std::vector<std::string>({ "Parameter \"data.tree\" is null.", "Parameter \"get_tree()\" is null." }));
	EXPECT_FALSE(o->is_active());
	EXPECT_TRUE(rs->overrides().empty());
	memdelete(o);
}

} // namespace shader_globals_override_test
