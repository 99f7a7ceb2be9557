// The built-in settings that a new store holds: values, descriptions, flags
// and built-in orders, the descriptions of settings defined elsewhere, input
// action settings and the refusal of a second store.

#include "project_settings_fixture.h"

#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/io/compression.h"
#include "core/math/vector2i.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/property_info.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_files.h"
#include "unix_file_access_scope.h"

namespace {

class DefaultSettingsTest : public SettingsTest {
protected:
	void SetUp() override {
		keep_defaults = true;
		SettingsTest::SetUp();
	}

	// The listed usage of a setting, or 0 when it is not listed.
	uint32_t usage_of(const char *p_name) const {
		List<PropertyInfo> list;
		ps->get_property_list(&list);
		for (const PropertyInfo &pi : list) {
			if (pi.name == p_name) {
				return pi.usage;
			}
		}
		return 0;
	}
};

} // namespace

TEST_F(DefaultSettingsTest, ValuesDescriptionsAndFlags) {
	struct Case {
		const char *name;
		Variant value;
		int order; // -1: not checked.
		PropertyHint hint;
		const char *hint_string;
		bool basic;
		bool restart;
		bool internal;
	};
	const Case cases[] = {
		{ "application/config/name", "", 0, PROPERTY_HINT_NONE, "", true, false, false },
		{ "application/config/name_localized", Dictionary(), 1, PROPERTY_HINT_LOCALIZABLE_STRING, "", false, false, false },
		{ "application/config/description", "", 2, PROPERTY_HINT_MULTILINE_TEXT, "", true, false, false },
		{ "application/config/tags", PackedStringArray(), 4, PROPERTY_HINT_NONE, "", false, false, true },
		{ "application/run/main_scene", "", 5, PROPERTY_HINT_FILE, "*.ovscn,*.scn,*.res", true, false, false },
		{ "application/config/use_hidden_project_data_directory", true, 10, PROPERTY_HINT_NONE, "", false, true, false },
		{ "application/run/main_loop_type", "SceneTree", 15, PROPERTY_HINT_NONE, "", false, false, false },
		{ "display/window/size/viewport_width", 1152, 20, PROPERTY_HINT_RANGE, "1,7680,1,or_greater", true, false, false },
		{ "display/window/size/initial_position", Vector2i(), 24, PROPERTY_HINT_NONE, "", true, false, false },
		{ "audio/general/2d_panning_strength", 0.5, 45, PROPERTY_HINT_RANGE, "0,2,0.01", false, true, false },
		{ "audio/general/ios/mix_with_others", false, 48, PROPERTY_HINT_NONE, "", false, false, false },
		// Without an input map, the next definition follows directly.
		{ "display/window/subwindows/embed_subwindows", true, 49, PROPERTY_HINT_NONE, "", false, false, false },
		{ "display/window/stretch/scale_mode", "fractional", 57, PROPERTY_HINT_ENUM, "fractional,integer", true, false, false },
		{ "compression/formats/zlib/compression_level", -1, 63, PROPERTY_HINT_RANGE, "-1,9,1", false, false, false },
		{ "debug/settings/crash_handler/message", "Please include this when reporting the bug to the project developer.", 65, PROPERTY_HINT_NONE, "", false, false, false },
		{ "rendering/rendering_device/d3d12/max_resource_descriptors", 65536, 87, PROPERTY_HINT_RANGE, "512,1000000", false, true, false },
		{ "rendering/rendering_device/d3d12/agility_sdk_version", 618, 89, PROPERTY_HINT_RANGE, "0,10000,1,or_greater,hide_control", false, true, false },
		{ "internationalization/locale/translation_add_builtin_strings_to_pot", false, 102, PROPERTY_HINT_NONE, "", false, false, true },
		{ "navigation/pathfinding/max_threads", 4, 107, PROPERTY_HINT_NONE, "", false, false, false },
		{ "navigation/3d/warnings/navmesh_cell_size_mismatch", true, 114, PROPERTY_HINT_NONE, "", false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(ps->has_setting(c.name));
		const Variant value = ps->get_setting(c.name);
		EXPECT_EQ(value.get_type(), c.value.get_type());
		EXPECT_TRUE(value.hash_compare(c.value));
		EXPECT_EQ(ps->get_order(c.name), c.order);
		EXPECT_TRUE(ps->property_get_revert(c.name).hash_compare(c.value));

		PropertyInfo info;
		EXPECT_EQ(ProjectSettingsTestAccess::description(ps, c.name, &info), c.hint != PROPERTY_HINT_NONE);
		if (c.hint != PROPERTY_HINT_NONE) {
			EXPECT_EQ(info.hint, c.hint);
			EXPECT_EQ(to_std(info.hint_string), c.hint_string);
		}
		const uint32_t usage = usage_of(c.name);
		EXPECT_EQ(bool(usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING), c.basic);
		EXPECT_EQ(bool(usage & PROPERTY_USAGE_RESTART_IF_CHANGED), c.restart);
		EXPECT_EQ(bool(usage & PROPERTY_USAGE_INTERNAL), c.internal);
	}

	// 115 definitions, orders 0 to 114, all at their default.
	List<PropertyInfo> list;
	ps->get_property_list(&list);
	int settings = 0;
	for (const PropertyInfo &pi : list) {
		if (!(pi.usage & PROPERTY_USAGE_CATEGORY) && pi.name != "script") {
			settings++;
			EXPECT_TRUE(ps->has_setting(pi.name)) << to_std(pi.name);
			EXPECT_LT(ps->get_order(pi.name), 115) << to_std(pi.name);
		}
	}
	EXPECT_EQ(settings, 115);
	for (const CapturedError &e : errors->errors) {
		ADD_FAILURE() << e.error << " " << e.message;
	}
}

TEST_F(DefaultSettingsTest, DescriptionsOfSettingsDefinedElsewhere) {
	const char *names[] = {
		"display/window/handheld/orientation",
		"display/window/vsync/vsync_mode",
		"rendering/driver/threads/thread_model",
	};
	for (const char *name : names) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(ps->has_setting(name));
		PropertyInfo info;
		ASSERT_TRUE(ProjectSettingsTestAccess::description(ps, name, &info));
		EXPECT_EQ(info.type, Variant::INT);
		EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);
	}
	PropertyInfo vsync;
	ProjectSettingsTestAccess::description(ps, "display/window/vsync/vsync_mode", &vsync);
	EXPECT_EQ(to_std(vsync.hint_string), "Disabled,Enabled,Adaptive,Mailbox");

	// Defined later, the setting is listed with that description.
	_GLOBAL_DEF("display/window/vsync/vsync_mode", 1);
	List<PropertyInfo> list;
	ps->get_property_list(&list);
	bool found = false;
	for (const PropertyInfo &pi : list) {
		if (pi.name == "display/window/vsync/vsync_mode") {
			found = true;
			EXPECT_EQ(pi.hint, PROPERTY_HINT_ENUM);
			EXPECT_EQ(to_std(pi.hint_string), "Disabled,Enabled,Adaptive,Mailbox");
		}
	}
	EXPECT_TRUE(found);
}

TEST_F(DefaultSettingsTest, WebPlaybackTypeIsAnOverride) {
	EXPECT_EQ(int(ps->get_setting_with_override("audio/general/default_playback_type")), 0);
	os->features.insert("web");
	EXPECT_EQ(int(ps->get_setting_with_override("audio/general/default_playback_type")), 1);
	EXPECT_EQ(int(ps->get_setting("audio/general/default_playback_type")), 0);
	// Listed right after its base.
	List<PropertyInfo> list;
	ps->get_property_list(&list);
	String previous;
	for (const PropertyInfo &pi : list) {
		if (pi.name == "audio/general/default_playback_type.web") {
			EXPECT_EQ(to_std(previous), "audio/general/default_playback_type");
		}
		previous = pi.name;
	}
}

TEST_F(DefaultSettingsTest, FreshStoreSavesNoSettings) {
	UnixFileAccessScope unix_files;
	TempDir tmp{ "orvex-settings-defaults" };
	const String file = String::utf8(tmp.file("project.orvex").c_str());
	ASSERT_EQ(ps->save_custom(file), OK);
	const std::string text = read_file(tmp.file("project.orvex"));
	EXPECT_EQ(text.find("\n["), std::string::npos) << text;
	EXPECT_NE(text.find("config_version=5"), std::string::npos);
}

TEST_F(DefaultSettingsTest, InputActionSettings) {
	Array events;
	events.push_back(13);
	ps->_define_input_action("ui_accept", events);

	const Dictionary value = ps->get_setting("input/ui_accept");
	EXPECT_DOUBLE_EQ(double(value["deadzone"]), 0.5);
	EXPECT_EQ(value["deadzone"].get_type(), Variant::FLOAT);
	EXPECT_TRUE(value["events"].hash_compare(events));
	EXPECT_TRUE(ps->property_get_revert("input/ui_accept").hash_compare(value));
	EXPECT_EQ(ps->get_order("input/ui_accept"), 115);
	// Stored, but not offered to an editor.
	EXPECT_EQ(usage_of("input/ui_accept"), uint32_t(PROPERTY_USAGE_STORAGE));
}

TEST_F(DefaultSettingsTest, SecondStoreIsRefused) {
	const uint32_t version = ps->get_version();
	ps->set_setting("application/config/name", "First");
	errors->errors.clear();

	ProjectSettings *second = memnew(ProjectSettings);
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_NE(errors->errors[0].message.find("Instantiating a new ProjectSettings singleton is not supported."), std::string::npos);
	EXPECT_EQ(errors->errors[0].function, "ProjectSettings");
	EXPECT_EQ(ProjectSettings::get_singleton(), ps);
	EXPECT_FALSE(second->has_setting("application/config/name"));
	memdelete(second);

	EXPECT_EQ(ProjectSettings::get_singleton(), ps);
	EXPECT_EQ(to_std(ps->get_setting("application/config/name")), "First");
	EXPECT_EQ(ps->get_version(), version + 1);
}

TEST(DefaultSettings, CompressionDefaultsFollowTheCompressionLayer) {
	ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
	const int saved = Compression::zstd_level;
	Compression::zstd_level = 9;
	ProjectSettings *settings = memnew(ProjectSettings);
	EXPECT_EQ(int(settings->get_setting("compression/formats/zstd/compression_level")), 9);
	memdelete(settings);
	Compression::zstd_level = saved;
}

namespace {

// Resolves user folders under a fixed root.
class UserDirOS : public OS {
public:
	String get_user_data_dir(const String &p_user_dir) const override { return "/data/" + p_user_dir; }
	using OS::get_user_data_dir;
};

} // namespace

TEST(DefaultSettings, UserDataDirFollowsTheApplicationSettings) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	UserDirOS *os = memnew(UserDirOS);
	ProjectSettings *settings = memnew(ProjectSettings);
	struct Case {
		const char *name;
		bool custom;
		const char *custom_name;
		const char *expected;
	};
	const Case cases[] = {
		{ "", false, "", "/data/orvex/app_userdata/[unnamed project]" },
		{ "My Game", false, "Studio/Game", "/data/orvex/app_userdata/My Game" },
		{ "My Game", true, "Studio/Game", "/data/Studio/Game" },
		{ "My Game", true, "", "/data/My Game" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expected);
		settings->set_setting("application/config/name", c.name);
		settings->set_setting("application/config/use_custom_user_dir", c.custom);
		settings->set_setting("application/config/custom_user_dir_name", c.custom_name);
		EXPECT_EQ(to_std(os->get_user_data_dir()), c.expected);
	}
	memdelete(settings);
	memdelete(os);
}

TEST_F(DefaultSettingsTest, MessageQueueSizeComesFromTheSettings) {
	// How many calls a new main queue takes before it is out of memory.
	const auto capacity = [&](int p_mb) {
		ps->set_setting("memory/limits/message_queue/max_size_mb", p_mb);
		MessageQueue queue;
		Object target;
		int pushed = 0;
		while (queue.push_callable(callable_mp(&target, &Object::notify_property_list_changed)) == OK && pushed < 10000000) {
			pushed++;
		}
		queue.clear();
		return pushed;
	};
	const int one = capacity(1);
	const int two = capacity(2);
	EXPECT_GT(one, 1000);
	EXPECT_NEAR(double(two) / one, 2.0, 0.05);
	EXPECT_EQ(ps->get_order("memory/limits/message_queue/max_size_mb"), 115);
	EXPECT_TRUE(usage_of("memory/limits/message_queue/max_size_mb") & PROPERTY_USAGE_RESTART_IF_CHANGED);
}

TEST(DefaultSettings, BuiltinInputActionsFollowTheInputMap) {
	ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
	ErrorCapture errors;
	InputMap *input_map = memnew(InputMap);
	const HashMap<String, List<Ref<InputEvent>>> &builtins = input_map->get_builtin_actions();
	ASSERT_FALSE(builtins.is_empty());
	ProjectSettings *settings = memnew(ProjectSettings);

	// One setting per action, in the input map's order, right after the
	// audio settings; the rest of the defaults follow them.
	int order = settings->get_order("audio/general/ios/mix_with_others") + 1;
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		const String name = "input/" + E.key;
		SCOPED_TRACE(to_std(name));
		EXPECT_EQ(settings->get_order(name), order++);
		const Dictionary action = settings->get_setting(name);
		EXPECT_EQ(action["deadzone"], Variant(0.5));
		const Array events = action["events"];
		ASSERT_EQ(events.size(), E.value.size());
		int i = 0;
		for (const Ref<InputEvent> &event : E.value) {
			EXPECT_EQ(Object::cast_to<InputEvent>(events[i++].get_validated_object()), event.ptr());
		}
	}
	EXPECT_EQ(settings->get_order("display/window/subwindows/embed_subwindows"), order);
	EXPECT_TRUE(settings->has_setting("input/ui_accept"));
	EXPECT_TRUE(errors.errors.empty());

	memdelete(settings);
	memdelete(input_map);
}
