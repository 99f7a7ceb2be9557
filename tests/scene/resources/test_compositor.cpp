// Compositor effects and compositors: what construction and each setter send,
// the flags hidden from storage by the callback type, the render callback's
// path to the script, the compositor's effect list, the release of server
// objects, missing servers and the registered interface.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/resources/compositor.h"
#include "servers/rendering/storage/render_data.h"
#include "support/bind_table.h"
#include "support/ov_override_doubles.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace compositor_test {

class ListChangeCounter : public Object {
	OVCLASS(ListChangeCounter, Object);

public:
	int count = 0;
	void on_list_changed() { count++; }
};

class CompositorTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;
	uint64_t next_rid = 900;

	void SetUp() override {
		rs = memnew(RecordingRenderingServer);
		const auto fresh = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		rs->replies["compositor_effect_create"] = fresh;
		rs->replies["compositor_create"] = fresh;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<CompositorEffect>();
		ClassDB::register_class<Compositor>();
	}
	void TearDown() override {
		if (rs) {
			memdelete(rs);
		}
	}
	std::vector<std::string> op_names() const { return rs->op_names(); }
	// The names of the properties stored with a resource.
	static std::vector<std::string> stored(Object *p_object) {
		List<PropertyInfo> list;
		p_object->get_property_list(&list);
		std::vector<std::string> out;
		for (const PropertyInfo &info : list) {
			if ((info.usage & PROPERTY_USAGE_STORAGE) && String(info.name) != "resource_local_to_scene" && String(info.name) != "resource_name" && String(info.name) != "script") {
				out.push_back(to_std(info.name));
			}
		}
		return out;
	}
};

TEST_F(CompositorTest, ANewEffectRegistersItsCallbackAndNothingElse) {
	Ref<CompositorEffect> effect;
	effect.instantiate();
	EXPECT_EQ(effect->get_rid(), RID::from_uint64(900));
	EXPECT_TRUE(effect->get_enabled());
	EXPECT_EQ(effect->get_effect_callback_type(), CompositorEffect::EFFECT_CALLBACK_TYPE_POST_TRANSPARENT);
	for (const char *flag : { "access_resolved_color", "access_resolved_depth", "needs_motion_vectors", "needs_normal_roughness", "needs_separate_specular" }) {
		EXPECT_FALSE(bool(effect->get(flag))) << flag;
	}
	EXPECT_EQ(op_names(), (std::vector<std::string>{ "compositor_effect_create", "compositor_effect_set_callback" }));
	const Array callback = rs->calls_of("compositor_effect_set_callback")[0];
	EXPECT_EQ(RID(callback[0]), effect->get_rid());
	EXPECT_EQ(int(callback[1]), 4);
	EXPECT_EQ(Callable(callback[2]).get_object(), effect.ptr());

	effect.unref();
	const std::vector<Array> freed = rs->calls_of("free_rid");
	ASSERT_EQ(freed.size(), 1u);
	EXPECT_EQ(RID(freed[0][0]), RID::from_uint64(900));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CompositorTest, EachEffectSetterStoresAndSendsItsValueEveryTime) {
	Ref<CompositorEffect> effect;
	effect.instantiate();
	const struct {
		const char *property;
		Variant value;
		const char *op;
		// The server call's arguments after the RID.
		std::vector<Variant> sent;
	} rows[] = {
		{ "enabled", false, "compositor_effect_set_enabled", { false } },
		{ "access_resolved_color", true, "compositor_effect_set_flag", { 1, true } },
		{ "access_resolved_depth", true, "compositor_effect_set_flag", { 2, true } },
		{ "needs_motion_vectors", true, "compositor_effect_set_flag", { 4, true } },
		{ "needs_normal_roughness", true, "compositor_effect_set_flag", { 8, true } },
		{ "needs_separate_specular", true, "compositor_effect_set_flag", { 16, true } },
		{ "needs_separate_specular", false, "compositor_effect_set_flag", { 16, false } },
		{ "effect_callback_type", 0, "compositor_effect_set_callback", { 0 } },
		// Values outside the enumeration are stored and sent as they are.
		{ "effect_callback_type", 5, "compositor_effect_set_callback", { 5 } },
		{ "effect_callback_type", -1, "compositor_effect_set_callback", { -1 } },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::string(row.property) + " = " + to_std(row.value.stringify()));
		for (int pass = 0; pass < 2; pass++) {
			rs->op_calls.clear();
			effect->set(row.property, row.value);
			EXPECT_EQ(int64_t(effect->get(row.property)), int64_t(row.value));
			ASSERT_EQ(op_names(), std::vector<std::string>{ row.op });
			const Array args = rs->op_calls[0].args;
			EXPECT_EQ(RID(args[0]), effect->get_rid());
			for (size_t i = 0; i < row.sent.size(); i++) {
				EXPECT_EQ(int64_t(args[int(i) + 1]), int64_t(row.sent[i]));
			}
		}
	}

	// Only the callback type notifies a change of the property list.
	ListChangeCounter counter;
	effect->connect("property_list_changed", callable_mp(&counter, &ListChangeCounter::on_list_changed));
	effect->set_enabled(true);
	effect->set_needs_motion_vectors(false);
	EXPECT_EQ(counter.count, 0);
	effect->set_effect_callback_type(CompositorEffect::EFFECT_CALLBACK_TYPE_POST_SKY);
	EXPECT_EQ(counter.count, 1);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CompositorTest, TheCallbackTypeDecidesWhichFlagsAreStored) {
	Ref<CompositorEffect> effect;
	effect.instantiate();
	// A flag hidden by the type stays set in memory.
	effect->set_access_resolved_color(true);
	effect->set_needs_separate_specular(true);
	const std::vector<std::string> all = { "enabled", "effect_callback_type", "access_resolved_color", "access_resolved_depth", "needs_motion_vectors", "needs_normal_roughness", "needs_separate_specular" };
	const struct {
		int type;
		std::vector<std::string> stored;
	} rows[] = {
		{ 0, { "enabled", "effect_callback_type", "access_resolved_color", "access_resolved_depth", "needs_motion_vectors", "needs_normal_roughness" } },
		{ 1, { "enabled", "effect_callback_type", "access_resolved_color", "access_resolved_depth", "needs_motion_vectors", "needs_normal_roughness" } },
		{ 2, all },
		{ 3, { "enabled", "effect_callback_type", "access_resolved_color", "access_resolved_depth", "needs_motion_vectors", "needs_normal_roughness" } },
		{ 4, { "enabled", "effect_callback_type", "needs_motion_vectors", "needs_normal_roughness" } },
	};
	for (const auto &row : rows) {
		effect->set_effect_callback_type(CompositorEffect::EffectCallbackType(row.type));
		EXPECT_EQ(stored(effect.ptr()), row.stored) << row.type;
		EXPECT_TRUE(effect->get_access_resolved_color());
		EXPECT_TRUE(effect->get_needs_separate_specular());
	}
}

TEST_F(CompositorTest, TheRendererReachesTheScriptThroughTheRegisteredCallable) {
	Ref<CompositorEffect> effect;
	effect.instantiate();
	effect->set_effect_callback_type(CompositorEffect::EFFECT_CALLBACK_TYPE_PRE_OPAQUE);
	const Callable callable = rs->calls_of("compositor_effect_set_callback").back()[2];

	// Without a script and outside an extension, a call does nothing.
	RenderDataExtension *data = memnew(RenderDataExtension);
	callable.call(0, data);
	EXPECT_TRUE(capture.errors.empty());

	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(effect.ptr());
	std::vector<std::pair<int64_t, Object *>> seen;
	script->add("_render_callback", 2, [&](const Variant **p_args) {
		seen.push_back({ int64_t(*p_args[0]), p_args[1]->operator Object *() });
		return Variant();
	});
	callable.call(0, data);
	// Anything that is not render data reaches the script as null.
	Ref<Resource> other;
	other.instantiate();
	callable.call(3, Variant(other.ptr()));
	ASSERT_EQ(seen.size(), 2u);
	EXPECT_EQ(seen[0].first, 0);
	EXPECT_EQ(seen[0].second, data);
	EXPECT_EQ(seen[1].first, 3);
	EXPECT_EQ(seen[1].second, nullptr);
	EXPECT_TRUE(capture.errors.empty());

	// The last reference dropped during a call frees the effect only once
	// the call is over.
	const ObjectID id = effect->get_instance_id();
	bool alive_after_drop = false;
	script->add("_render_callback", 2, [&](const Variant **) {
		effect.unref();
		alive_after_drop = ObjectDB::get_instance(id) != nullptr;
		return Variant();
	});
	callable.call(1, data);
	EXPECT_TRUE(alive_after_drop);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	ASSERT_EQ(rs->calls_of("free_rid").size(), 1u);
	EXPECT_TRUE(capture.errors.empty());

	// A call that arrives after the effect is gone stops at the callable.
	const Variant stage = 0;
	const Variant data_arg = data;
	const Variant *argv[2] = { &stage, &data_arg };
	Variant ret;
	Callable::CallError error;
	callable.callp(argv, 2, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(seen.size(), 2u);
	memdelete(data);
}

TEST_F(CompositorTest, TheCompositorSendsTheRidsOfItsEffectsInOrder) {
	Ref<Compositor> compositor;
	compositor.instantiate();
	const RID compositor_rid = compositor->get_rid();
	EXPECT_TRUE(compositor_rid.is_valid());
	EXPECT_EQ(compositor->get_compositor_effects().size(), 0);

	Ref<CompositorEffect> a;
	a.instantiate();
	Ref<CompositorEffect> b;
	b.instantiate();
	{
		TypedArray<CompositorEffect> list;
		list.push_back(Variant(a.ptr()));
		list.push_back(Variant(static_cast<Object *>(nullptr)));
		list.push_back(Variant(b.ptr()));
		rs->op_calls.clear();
		compositor->set("compositor_effects", list);
	}
	// Null entries stay in the list but send no RID; no "changed".
	{
		const TypedArray<CompositorEffect> held = compositor->get_compositor_effects();
		ASSERT_EQ(held.size(), 3);
		EXPECT_EQ(held[0].operator Object *(), a.ptr());
		EXPECT_EQ(held[1].operator Object *(), nullptr);
		EXPECT_EQ(held[2].operator Object *(), b.ptr());
		EXPECT_EQ(held.get_typed_class_name(), StringName("CompositorEffect"));
	}
	ASSERT_EQ(op_names(), std::vector<std::string>{ "compositor_set_compositor_effects" });
	const Array sent = rs->op_calls[0].args;
	EXPECT_EQ(RID(sent[0]), compositor_rid);
	const Array rids = sent[1];
	ASSERT_EQ(rids.size(), 2);
	EXPECT_EQ(RID(rids[0]), a->get_rid());
	EXPECT_EQ(RID(rids[1]), b->get_rid());

	// A new list drops the old references first: an effect held only by the
	// compositor is destroyed then and frees its server object.
	const RID a_rid = a->get_rid();
	a.unref();
	EXPECT_TRUE(rs->calls_of("free_rid").empty());
	{
		TypedArray<CompositorEffect> list;
		list.push_back(Variant(b.ptr()));
		compositor->set_compositor_effects(list);
	}
	ASSERT_EQ(rs->calls_of("free_rid").size(), 1u);
	EXPECT_EQ(RID(rs->calls_of("free_rid")[0][0]), a_rid);

	// Destruction frees the compositor, then releases its effects.
	rs->op_calls.clear();
	const RID b_rid = b->get_rid();
	b.unref();
	compositor.unref();
	const std::vector<Array> freed = rs->calls_of("free_rid");
	ASSERT_EQ(freed.size(), 2u);
	EXPECT_EQ(RID(freed[0][0]), compositor_rid);
	EXPECT_EQ(RID(freed[1][0]), b_rid);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CompositorTest, WithoutARenderingServerValuesAreOnlyStored) {
	// An effect made while a server exists reports each setter once the
	// server is gone, under the setter's name, and keeps the value.
	Ref<CompositorEffect> orphan;
	orphan.instantiate();
	Ref<Compositor> orphan_compositor;
	orphan_compositor.instantiate();
	memdelete(rs);
	rs = nullptr;

	const struct {
		const char *property;
		Variant value;
		const char *function;
	} rows[] = {
		{ "enabled", false, "set_enabled" },
		{ "effect_callback_type", 2, "set_effect_callback_type" },
		{ "access_resolved_color", true, "set_access_resolved_color" },
		{ "access_resolved_depth", true, "set_access_resolved_depth" },
		{ "needs_motion_vectors", true, "set_needs_motion_vectors" },
		{ "needs_normal_roughness", true, "set_needs_normal_roughness" },
		{ "needs_separate_specular", true, "set_needs_separate_specular" },
	};
	for (const auto &row : rows) {
		capture.clear();
		orphan->set(row.property, row.value);
		EXPECT_EQ(int64_t(orphan->get(row.property)), int64_t(row.value)) << row.property;
		ASSERT_EQ(capture.errors.size(), 1u) << row.property;
		EXPECT_EQ(capture.errors[0].error, "Parameter \"rs\" is null.");
		EXPECT_EQ(capture.errors[0].function, row.function);
		EXPECT_EQ(capture.errors[0].file.rfind("scene/resources/compositor", 0), 0u) << capture.errors[0].file;
	}

	// The compositor keeps the list and reports that it cannot send it.
	capture.clear();
	{
		TypedArray<CompositorEffect> list;
		list.push_back(Variant(orphan.ptr()));
		orphan_compositor->set_compositor_effects(list);
	}
	EXPECT_EQ(orphan_compositor->get_compositor_effects().size(), 1);
	EXPECT_EQ(capture.errors.size(), 1u);

	// Destroying either without a server frees nothing and stays silent.
	capture.clear();
	orphan_compositor.unref();
	orphan.unref();
	EXPECT_TRUE(capture.errors.empty());

	// Made without a server: no server object, setters store silently.
	Ref<CompositorEffect> offline;
	offline.instantiate();
	EXPECT_FALSE(offline->get_rid().is_valid());
	for (const auto &row : rows) {
		offline->set(row.property, row.value);
		EXPECT_EQ(int64_t(offline->get(row.property)), int64_t(row.value)) << row.property;
	}
	Ref<Compositor> offline_compositor;
	offline_compositor.instantiate();
	TypedArray<CompositorEffect> list;
	list.push_back(Variant(offline.ptr()));
	offline_compositor->set_compositor_effects(list);
	EXPECT_EQ(offline_compositor->get_compositor_effects().size(), 1);
	offline_compositor.unref();
	offline.unref();
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CompositorTest, RegistrationMatchesThePublishedInterface) {
	using namespace bind_table;
	const Variant::Type B = Variant::BOOL;
	const Variant::Type I = Variant::INT;
	expect_methods("CompositorEffect", {
											   { "set_enabled", { B }, NONE, false, {} },
											   { "get_enabled", {}, B, true, {} },
											   { "set_effect_callback_type", { Arg(I, "CompositorEffect.EffectCallbackType") }, NONE, false, {} },
											   { "get_effect_callback_type", {}, I, true, {} },
											   { "set_access_resolved_color", { B }, NONE, false, {} },
											   { "get_access_resolved_color", {}, B, true, {} },
											   { "set_access_resolved_depth", { B }, NONE, false, {} },
											   { "get_access_resolved_depth", {}, B, true, {} },
											   { "set_needs_motion_vectors", { B }, NONE, false, {} },
											   { "get_needs_motion_vectors", {}, B, true, {} },
											   { "set_needs_normal_roughness", { B }, NONE, false, {} },
											   { "get_needs_normal_roughness", {}, B, true, {} },
											   { "set_needs_separate_specular", { B }, NONE, false, {} },
											   { "get_needs_separate_specular", {}, B, true, {} },
									   });
	const PropertyRow effect_properties[] = {
		{ "enabled", B, PROPERTY_HINT_NONE, "", "set_enabled", "get_enabled" },
		{ "effect_callback_type", I, PROPERTY_HINT_ENUM, "Pre Opaque,Post Opaque,Post Sky,Pre Transparent,Post Transparent", "set_effect_callback_type", "get_effect_callback_type" },
		{ "access_resolved_color", B, PROPERTY_HINT_NONE, "", "set_access_resolved_color", "get_access_resolved_color" },
		{ "access_resolved_depth", B, PROPERTY_HINT_NONE, "", "set_access_resolved_depth", "get_access_resolved_depth" },
		{ "needs_motion_vectors", B, PROPERTY_HINT_NONE, "", "set_needs_motion_vectors", "get_needs_motion_vectors" },
		{ "needs_normal_roughness", B, PROPERTY_HINT_NONE, "", "set_needs_normal_roughness", "get_needs_normal_roughness" },
		{ "needs_separate_specular", B, PROPERTY_HINT_NONE, "", "set_needs_separate_specular", "get_needs_separate_specular" },
	};
	expect_properties("CompositorEffect", effect_properties);
	// The render callback is found by name, not through the class database.
	EXPECT_FALSE(ClassDB::has_method("CompositorEffect", "_render_callback"));

	const struct {
		const char *name;
		int64_t value;
	} constants[] = {
		{ "EFFECT_CALLBACK_TYPE_PRE_OPAQUE", 0 },
		{ "EFFECT_CALLBACK_TYPE_POST_OPAQUE", 1 },
		{ "EFFECT_CALLBACK_TYPE_POST_SKY", 2 },
		{ "EFFECT_CALLBACK_TYPE_PRE_TRANSPARENT", 3 },
		{ "EFFECT_CALLBACK_TYPE_POST_TRANSPARENT", 4 },
		{ "EFFECT_CALLBACK_TYPE_MAX", 5 },
	};
	for (const auto &c : constants) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("CompositorEffect", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum("CompositorEffect", c.name), StringName("EffectCallbackType")) << c.name;
	}

	EXPECT_EQ(own_method_names("Compositor"), (std::vector<std::string>{ "set_compositor_effects", "get_compositor_effects" }));
	const PropertyRow compositor_properties[] = {
		{ "compositor_effects", Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "24/17:CompositorEffect", "set_compositor_effects", "get_compositor_effects" },
	};
	expect_properties("Compositor", compositor_properties);
	EXPECT_TRUE(ClassDB::can_instantiate("CompositorEffect"));
	EXPECT_TRUE(ClassDB::can_instantiate("Compositor"));
}

} // namespace compositor_test
