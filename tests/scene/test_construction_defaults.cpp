// What a scene class holds right after it is created by name: each listed
// property (and, for members without a property, the bound getter that shows
// them) against the table of construction values, and the class database's
// default for each listed property. Classes join the table as they arrive.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "scene/main/node.h"
#include "scene/main/viewport.h"
#include "scene/register_scene_types.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/image_texture.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace construction_defaults_test {

enum class Read {
	// Only creatable by name; the class shows no value of its own.
	NONE,
	// Object::get of a property, also checked against the class default.
	PROPERTY,
	// A bound getter called without arguments.
	GETTER,
	// Only the class database's default: the class answers the property
	// through overridable methods, so an instance has no value of its own.
	CLASS_DEFAULT,
	// The class's native getter, for a class whose bindings are not built yet.
	NATIVE,
};

struct DefaultRow {
	const char *class_name;
	Read read;
	const char *name;
	Variant expected;
	Variant (*native)(Object *) = nullptr;
};

template <typename T>
T *as(Object *p_object) {
	return Object::cast_to<T>(p_object);
}

const uint32_t ALL_32_BITS = 4294967295u;

// Floats compare as the 32-bit values the classes store, an empty object
// reference as nil; every other value exactly, type included.
bool same_value(const Variant &p_actual, const Variant &p_expected) {
	if (p_actual.get_type() == Variant::FLOAT && p_expected.get_type() == Variant::FLOAT) {
		return float(p_actual) == float(p_expected);
	}
	if (p_actual.get_type() == Variant::OBJECT && p_expected.get_type() == Variant::NIL) {
		return p_actual.get_validated_object() == nullptr;
	}
	return p_actual.get_type() == p_expected.get_type() && p_actual == p_expected;
}

// The usage of a property as the class lists it; 0 when it lists none.
uint32_t listed_usage(const Object *p_object, const char *p_name) {
	List<PropertyInfo> list;
	p_object->get_property_list(&list);
	for (const PropertyInfo &info : list) {
		if (info.name == p_name) {
			return info.usage;
		}
	}
	return 0;
}

std::vector<DefaultRow> default_rows() {
	return {
		// Core, viewport and GUI classes.
		{ "Texture", Read::NONE, nullptr, Variant() },
		{ "SubViewport", Read::PROPERTY, "render_target_update_mode", 2 },
		{ "SubViewport", Read::PROPERTY, "render_target_clear_mode", 0 },
		{ "SubViewport", Read::PROPERTY, "size_2d_override_stretch", false },
		{ "SubViewport", Read::PROPERTY, "size", Vector2i(512, 512) },
		{ "SubViewport", Read::PROPERTY, "size_2d_override", Vector2i(0, 0) },
		{ "MultiplayerPeerExtension", Read::PROPERTY, "encode_buffer_max_size", 8388608 },
		{ "MultiplayerPeerExtension", Read::CLASS_DEFAULT, "transfer_channel", 0 },
		{ "MultiplayerPeerExtension", Read::CLASS_DEFAULT, "transfer_mode", 2 },
		{ "MultiplayerAPIExtension", Read::NONE, nullptr, Variant() },
		{ "Timer", Read::PROPERTY, "wait_time", 1.0 },
		{ "Timer", Read::PROPERTY, "one_shot", false },
		{ "Timer", Read::PROPERTY, "autostart", false },
		{ "Timer", Read::PROPERTY, "paused", false },
		{ "Timer", Read::PROPERTY, "ignore_time_scale", false },
		// Stored as -1.0 (stopped) and read clamped at 0.
		{ "Timer", Read::PROPERTY, "time_left", 0.0 },
		{ "Timer", Read::PROPERTY, "process_callback", 1 },
		{ "StatusIndicator", Read::PROPERTY, "icon", Variant() },
		{ "StatusIndicator", Read::PROPERTY, "tooltip", String() },
		{ "StatusIndicator", Read::PROPERTY, "visible", true },
		{ "StatusIndicator", Read::PROPERTY, "menu", NodePath() },
		// Animation classes and 3D nodes.
		{ "ShaderGlobalsOverride", Read::NONE, nullptr, Variant() },
		// Textures. Their properties and bound getters are not built yet; the
		// native getters show the construction values.
		{ "ImageTexture", Read::NATIVE, "width", 0, [](Object *p) { return Variant(as<ImageTexture>(p)->get_width()); } },
		{ "ImageTexture", Read::NATIVE, "height", 0, [](Object *p) { return Variant(as<ImageTexture>(p)->get_height()); } },
		{ "ImageTexture", Read::NATIVE, "image", Variant(), [](Object *p) { return Variant(as<ImageTexture>(p)->get_image().ptr()); } },
		{ "AtlasTexture", Read::NATIVE, "atlas", Variant(), [](Object *p) { return Variant(as<AtlasTexture>(p)->get_atlas().ptr()); } },
		{ "AtlasTexture", Read::NATIVE, "region", Rect2(), [](Object *p) { return Variant(as<AtlasTexture>(p)->get_region()); } },
		{ "AtlasTexture", Read::NATIVE, "margin", Rect2(), [](Object *p) { return Variant(as<AtlasTexture>(p)->get_margin()); } },
		{ "AtlasTexture", Read::NATIVE, "filter_clip", false, [](Object *p) { return Variant(as<AtlasTexture>(p)->has_filter_clip()); } },
		{ "AtlasTexture", Read::NATIVE, "rid", RID(), [](Object *p) { return Variant(as<AtlasTexture>(p)->get_rid()); } },
		// Navigation resources: only their types exist so far.
		{ "NavigationMeshSourceGeometryData3D", Read::NONE, nullptr, Variant() },
		{ "NavigationMesh", Read::NONE, nullptr, Variant() },
		{ "NavigationMeshSourceGeometryData2D", Read::NONE, nullptr, Variant() },
		{ "NavigationPolygon", Read::NONE, nullptr, Variant() },
	};
}

class ConstructionDefaultsTest : public ::testing::Test {
protected:
	static inline ProjectSettings *settings = nullptr;
	static inline RecordingRenderingServer *rs = nullptr;
	static inline MessageQueue *owned_queue = nullptr;

	static void SetUpTestSuite() {
		ErrorCapture capture;
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		settings = memnew(ProjectSettings);
		rs = memnew(RecordingRenderingServer);
		uint64_t next_rid = 100;
		rs->replies["viewport_create"] = [next_rid](const Array &) mutable { return Variant(RID::from_uint64(next_rid++)); };
		register_scene_classes();
	}

	static void TearDownTestSuite() {
		ErrorCapture capture;
		shutdown_scene_types();
		memdelete(rs);
		memdelete(settings);
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}
};

TEST_F(ConstructionDefaultsTest, NewObjectsHoldTheirConstructionValues) {
	for (const DefaultRow &row : default_rows()) {
		SCOPED_TRACE(std::string(row.class_name) + "." + (row.name ? row.name : "-"));
		ASSERT_TRUE(ClassDB::class_exists(row.class_name));
		ASSERT_TRUE(ClassDB::can_instantiate(row.class_name));
		Object *object = ClassDB::instantiate(row.class_name);
		ASSERT_NE(object, nullptr);
		EXPECT_EQ(to_std(object->get_class()), row.class_name);
		// Reference-counted objects are held so that they are freed with the handle.
		Ref<RefCounted> held = Ref<RefCounted>(Object::cast_to<RefCounted>(object));

		Variant value;
		if (row.read == Read::PROPERTY) {
			ErrorCapture capture;
			bool valid = false;
			value = object->get(row.name, &valid);
			EXPECT_TRUE(valid);
			EXPECT_TRUE(capture.errors.empty());
		} else if (row.read == Read::GETTER) {
			Callable::CallError ce;
			value = object->callp(row.name, nullptr, 0, ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		} else if (row.read == Read::NATIVE) {
			value = row.native(object);
		}
		if (row.read == Read::PROPERTY || row.read == Read::GETTER || row.read == Read::NATIVE) {
			EXPECT_TRUE(same_value(value, row.expected)) << "got " << to_std(value.stringify()) << ", expected " << to_std(row.expected.stringify());
		}

		// The class database reads its defaults from a new instance: stored and
		// edited properties have one, and it is the construction value.
		if (row.read == Read::CLASS_DEFAULT || (row.read == Read::PROPERTY && (listed_usage(object, row.name) & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR)))) {
			ErrorCapture capture;
			bool default_valid = false;
			const Variant class_default = ClassDB::get_property_default_value(row.class_name, row.name, &default_valid);
			EXPECT_TRUE(default_valid);
			EXPECT_TRUE(same_value(class_default, row.expected)) << "class default " << to_std(class_default.stringify());
		}

		if (held.is_null()) {
			memdelete(object);
		}
	}
}

TEST_F(ConstructionDefaultsTest, SubViewportSendsItsSizeToTheServerWhenMade) {
	rs->op_calls.clear();
	Object *object = ClassDB::instantiate("SubViewport");
	Viewport *viewport = Object::cast_to<Viewport>(object);
	ASSERT_NE(viewport, nullptr);
	const std::vector<Array> sizes = rs->calls_of("viewport_set_size");
	ASSERT_FALSE(sizes.empty());
	EXPECT_EQ(RID(sizes[0][0]), viewport->get_viewport_rid());
	EXPECT_EQ(int(sizes[0][1]), 512);
	EXPECT_EQ(int(sizes[0][2]), 512);
	memdelete(object);
}

} // namespace construction_defaults_test
