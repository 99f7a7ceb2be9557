// The settings files: the text and binary layouts byte for byte, round
// trips, override files, the conversions of older files, damaged files, the
// choice of form when saving, and saving through a temporary file.

#include "project_settings_fixture.h"

#include "core/io/marshalls.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_files.h"
#include "unix_file_access_scope.h"

#include <cstring>

namespace {

class SettingsFileTest : public SettingsTest {
protected:
	UnixFileAccessScope unix_files;
	TempDir tmp{ "orvex-settings-files" };

	String path(const char *p_name) const { return String::utf8(tmp.file(p_name).c_str()); }

	// A second store to read files into (the first stays the singleton).
	struct Reader {
		TestSettings *settings = ProjectSettingsTestAccess::make_extra<TestSettings>();
		~Reader() { memdelete(settings); }
		TestSettings *operator->() { return settings; }
	};
};

std::vector<uint8_t> u32(uint32_t p_value) {
	return { uint8_t(p_value), uint8_t(p_value >> 8), uint8_t(p_value >> 16), uint8_t(p_value >> 24) };
}

std::vector<uint8_t> encoded(const Variant &p_value, bool p_full_objects) {
	int len = 0;
	EXPECT_EQ(encode_variant(p_value, nullptr, len, p_full_objects), OK);
	std::vector<uint8_t> out(len);
	EXPECT_EQ(encode_variant(p_value, out.data(), len, len, p_full_objects), OK);
	return out;
}

// One binary entry: key and value, each with its length in front.
void entry(std::vector<uint8_t> &r_data, const std::string &p_key, const std::vector<uint8_t> &p_value) {
	const std::vector<uint8_t> klen = u32(p_key.size());
	r_data.insert(r_data.end(), klen.begin(), klen.end());
	r_data.insert(r_data.end(), p_key.begin(), p_key.end());
	const std::vector<uint8_t> vlen = u32(p_value.size());
	r_data.insert(r_data.end(), vlen.begin(), vlen.end());
	r_data.insert(r_data.end(), p_value.begin(), p_value.end());
}

std::vector<uint8_t> binary_header(uint32_t p_count) {
	std::vector<uint8_t> data = { 'E', 'C', 'F', 'G' };
	const std::vector<uint8_t> count = u32(p_count);
	data.insert(data.end(), count.begin(), count.end());
	return data;
}

Array nested(int p_depth) {
	Array inner;
	for (int i = 0; i < p_depth; i++) {
		Array outer;
		outer.push_back(inner);
		inner = outer;
	}
	return inner;
}

const char *const HEADER =
		"; Engine configuration file.\n"
		"; It's best edited using the editor UI and not directly,\n"
		"; since the parameters that go here are not all obvious.\n"
		";\n"
		"; Format:\n"
		";   [section] ; section goes between []\n"
		";   param=value ; assign values to parameters\n"
		"\n";

} // namespace

// The settings of the layout tests: one at its default (not written), one in
// the unnamed section, keys and a section name that need quotes.
static void fill_sample(ProjectSettings *p_settings) {
	GLOBAL_DEF("application/config/name", "");
	GLOBAL_DEF("display/window/width", 1152);
	p_settings->set_setting("application/config/name", "Game");
	p_settings->set_setting("zeta", 1);
	p_settings->set_setting("application/run/main scene", "res://m.ovscn");
	p_settings->set_setting("a]b/key", true);
}

TEST_F(SettingsFileTest, TextLayoutAndRoundTrip) {
	fill_sample(ps);
	Vector<String> features;
	features.push_back("  pc ");
	features.push_back("mo\"bile");
	ASSERT_EQ(ps->save_custom(path("project.orvex"), HashMap<String, Variant>(), features, true), OK);

	EXPECT_EQ(read_file(tmp.file("project.orvex")), std::string(HEADER) +
															"config_version=5\n"
															"custom_features=\"pc,mobile\"\n"
															"\n"
															"zeta=1\n"
															"\n"
															"[\"a\\]b\"]\n"
															"\n"
															"key=true\n"
															"\n"
															"[application]\n"
															"\n"
															"config/name=\"Game\"\n"
															"\"run/main scene\"=\"res://m.ovscn\"\n");

	// Every name, value and feature tag reads back.
	Reader reader;
	ASSERT_EQ(reader->_load_settings_text(path("project.orvex")), OK);
	for (const char *name : { "application/config/name", "zeta", "application/run/main scene", "a]b/key" }) {
		EXPECT_TRUE(reader->has_setting(name)) << name;
		EXPECT_EQ(reader->get_setting(name), ps->get_setting(name)) << name;
	}
	EXPECT_FALSE(reader->has_setting("display/window/width"));
	EXPECT_FALSE(reader->has_setting("custom_features"));
	EXPECT_TRUE(reader->has_custom_feature("pc"));
	EXPECT_TRUE(reader->has_custom_feature("mobile"));
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsFileTest, SectionNamesThatNeedQuotesReadBack) {
	const char *sections[] = { "a]b", "back\\", "\\]x", " padded ", "\"q\"", "line\nbreak", "caf\xC3\xA9", "semi;colon=eq" };
	for (const char *section : sections) {
		ps->set_setting(String::utf8(section) + "/k", String::utf8(section));
	}
	ASSERT_EQ(ps->save_custom(path("project.orvex")), OK);
	const std::string text = read_file(tmp.file("project.orvex"));
	// Names the reader takes as they are stay unquoted.
	EXPECT_NE(text.find("[caf\xC3\xA9]\n"), std::string::npos);
	EXPECT_NE(text.find("[semi;colon=eq]\n"), std::string::npos);

	Reader reader;
	ASSERT_EQ(reader->_load_settings_text(path("project.orvex")), OK);
	for (const char *section : sections) {
		EXPECT_EQ(to_std(reader->get_setting(String::utf8(section) + "/k", "missing")), section) << text;
	}
}

TEST_F(SettingsFileTest, OverrideFilesReplaceKeyByKey) {
	write_file(tmp.file("project.orvex"), "config_version=5\n[app]\na=1\nb=2\nc=3\n");
	write_file(tmp.file("override.cfg"), "[app]\nb=20\nc.pc=30\n");
	ASSERT_EQ(ps->_load_settings_text(path("project.orvex")), OK);
	ASSERT_EQ(ps->_load_settings_text(path("override.cfg")), OK);
	os->features = { "pc" };
	EXPECT_EQ(int(ps->get_setting_with_override("app/a")), 1);
	EXPECT_EQ(int(ps->get_setting_with_override("app/b")), 20);
	EXPECT_EQ(int(ps->get_setting_with_override("app/c")), 30);
	EXPECT_EQ(int(ps->get_setting("app/c")), 3);
}

TEST_F(SettingsFileTest, BinaryLayoutAndRoundTrip) {
	fill_sample(ps);
	Vector<String> features;
	features.push_back("pc");
	ASSERT_EQ(ps->save_custom(path("project.binary"), HashMap<String, Variant>(), features, true), OK);

	std::vector<uint8_t> expected = binary_header(5);
	entry(expected, "_custom_features", encoded(String("pc"), false));
	entry(expected, "zeta", encoded(1, true));
	entry(expected, "a]b/key", encoded(true, true));
	entry(expected, "application/config/name", encoded(String("Game"), true));
	entry(expected, "application/run/main scene", encoded(String("res://m.ovscn"), true));
	EXPECT_EQ(read_file_bytes(tmp.file("project.binary")), expected);

	Reader reader;
	ASSERT_EQ(reader->_load_settings_binary(path("project.binary")), OK);
	for (const char *name : { "application/config/name", "zeta", "application/run/main scene", "a]b/key" }) {
		EXPECT_EQ(reader->get_setting(name), ps->get_setting(name)) << name;
	}
	EXPECT_TRUE(reader->has_custom_feature("pc"));
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsFileTest, DamagedBinaryFiles) {
	const std::vector<uint8_t> good = encoded(7, false);
	const auto load = [&](const std::vector<uint8_t> &p_bytes, Reader &r_reader) {
		write_file(tmp.file("project.binary"), p_bytes);
		errors->clear();
		return r_reader->_load_settings_binary(path("project.binary"));
	};

	{
		Reader reader;
		std::vector<uint8_t> data = binary_header(0);
		data[0] = 'X';
		EXPECT_EQ(load(data, reader), ERR_FILE_CORRUPT);
		ASSERT_EQ(errors->errors.size(), 1u);
		EXPECT_EQ(errors->errors[0].message, "Corrupted header in binary project.binary (not ECFG).");
		EXPECT_EQ(errors->errors[0].error, "Condition \"(hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G')\" is true. Returning: ERR_FILE_CORRUPT");
		EXPECT_EQ(load({ 'E', 'C' }, reader), ERR_FILE_CORRUPT);
	}

	// Counts and lengths beyond the data: what was read before stays.
	struct Case {
		const char *what;
		std::vector<uint8_t> bytes;
	};
	std::vector<Case> cases;
	{
		std::vector<uint8_t> data = binary_header(3);
		entry(data, "a", good);
		cases.push_back({ "count beyond the entries", data });
	}
	{
		std::vector<uint8_t> data = binary_header(2);
		entry(data, "a", good);
		const std::vector<uint8_t> huge = u32(0xFFFFFFFF);
		data.insert(data.end(), huge.begin(), huge.end());
		data.push_back('b');
		cases.push_back({ "key length beyond the file", data });
	}
	{
		std::vector<uint8_t> data = binary_header(2);
		entry(data, "a", good);
		entry(data, "b", good);
		data.resize(data.size() - 1);
		cases.push_back({ "value cut short", data });
	}
	{
		std::vector<uint8_t> data = binary_header(2);
		entry(data, "a", good);
		entry(data, "b", {});
		data.resize(data.size() - 2);
		cases.push_back({ "value length cut short", data });
	}
	for (const Case &c : cases) {
		Reader reader;
		EXPECT_EQ(load(c.bytes, reader), ERR_FILE_CORRUPT) << c.what;
		EXPECT_EQ(int(reader->get_setting("a")), 7) << c.what;
		EXPECT_FALSE(reader->has_setting("b")) << c.what;
		ASSERT_EQ(errors->errors.size(), 1u) << c.what;
		EXPECT_EQ(errors->errors[0].message, "Truncated binary project file '" + tmp.file("project.binary") + "'.") << c.what;
	}

	// An undecodable value is skipped with one report; the others load.
	std::vector<uint8_t> data = binary_header(6);
	for (const char *key : { "k1", "k2", "k3", "k4" }) {
		entry(data, key, good);
	}
	entry(data, "k5", { 0xFF, 0x00, 0x00, 0x00 });
	entry(data, "k6", good);
	Reader reader;
	EXPECT_EQ(load(data, reader), OK);
	for (const char *key : { "k1", "k2", "k3", "k4", "k6" }) {
		EXPECT_EQ(int(reader->get_setting(key)), 7) << key;
	}
	EXPECT_FALSE(reader->has_setting("k5"));
	// The decoder's own report, then the loader's.
	ASSERT_EQ(errors->errors.size(), 2u);
	EXPECT_EQ(errors->errors[1].message, "Error decoding property: 'k5'.");
	EXPECT_EQ(errors->errors[1].error, "Condition \"err != OK\" is true. Continuing.");
}

TEST_F(SettingsFileTest, ValuesHoldingObjectsReadBackInBothForms) {
	// The input map keeps its actions' events as objects in the settings, so
	// both files read such values back with their objects.
	for (const char *file : { "project.orvex", "project.binary" }) {
		SCOPED_TRACE(file);
		Ref<RefCounted> object;
		object.instantiate();
		Dictionary action;
		Array events;
		events.push_back(Variant(object.ptr()));
		action["events"] = events;
		ps->set_setting("input/jump", action);
		ps->set_setting("plain/value", 3);
		ASSERT_EQ(ps->save_custom(path(file)), OK);

		Reader reader;
		const Error err = String(file).ends_with(".binary") ? reader->_load_settings_binary(path(file)) : reader->_load_settings_text(path(file));
		ASSERT_EQ(err, OK) << read_file(tmp.file(file));
		const Array read_events = Dictionary(reader->get_setting("input/jump"))["events"];
		ASSERT_EQ(read_events.size(), 1);
		const RefCounted *read = Object::cast_to<RefCounted>(read_events[0].get_validated_object());
		ASSERT_NE(read, nullptr);
		EXPECT_NE(read, object.ptr());
		EXPECT_EQ(int(reader->get_setting("plain/value")), 3);
		EXPECT_TRUE(errors->errors.empty());
	}
}

TEST_F(SettingsFileTest, TextLoadErrors) {
	// A missing file is not reported.
	EXPECT_EQ(ps->_load_settings_text(path("none.orvex")), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(errors->errors.empty());

	write_file(tmp.file("new.orvex"), "a=1\nconfig_version=6\nb=2\n");
	EXPECT_EQ(ps->_load_settings_text(path("new.orvex")), ERR_FILE_CANT_OPEN);
	EXPECT_TRUE(ps->has_setting("a"));
	EXPECT_FALSE(ps->has_setting("b"));
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "Condition \"config_version > CONFIG_VERSION\" is true. Returning: ERR_FILE_CANT_OPEN");
	EXPECT_EQ(errors->errors[0].message, "Can't open project at '" + tmp.file("new.orvex") + "', its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5.");

	errors->clear();
	write_file(tmp.file("bad.orvex"), "c=1\nd=Vector2(1,\n");
	EXPECT_NE(ps->_load_settings_text(path("bad.orvex")), OK);
	EXPECT_TRUE(ps->has_setting("c"));
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error.rfind("Condition \"err != OK\" is true.", 0), 0u);
	EXPECT_EQ(errors->errors[0].message.rfind("Error parsing '" + tmp.file("bad.orvex") + "' at line ", 0), 0u) << errors->errors[0].message;
	EXPECT_NE(errors->errors[0].message.find("File might be corrupted."), std::string::npos);
}

TEST_F(SettingsFileTest, OlderTextFilesAreConverted) {
	struct Case {
		const char *version_line;
		bool events_become_dictionary;
		bool fullsize_replaced;
	};
	const Case cases[] = {
		{ "", true, false },
		{ "config_version=3\n", true, false },
		{ "config_version=4\n", false, true },
		{ "config_version=5\n", false, true },
	};
	for (const Case &c : cases) {
		Reader reader;
		write_file(tmp.file("old.orvex"), std::string(c.version_line) + "[input]\nui_accept=[1, 2]\n[application]\nboot_splash/fullsize=true\n");
		ASSERT_EQ(reader->_load_settings_text(path("old.orvex")), OK);
		const Variant action = reader->get_setting("input/ui_accept");
		if (c.events_become_dictionary) {
			ASSERT_EQ(action.get_type(), Variant::DICTIONARY) << c.version_line;
			const Dictionary d = action;
			EXPECT_EQ(d["deadzone"].get_type(), Variant::FLOAT);
			EXPECT_EQ(double(d["deadzone"]), 0.5);
			EXPECT_EQ(Array(d["events"]).size(), 2);
		} else {
			EXPECT_EQ(action.get_type(), Variant::ARRAY) << c.version_line;
		}
		EXPECT_EQ(reader->has_setting("application/boot_splash/fullsize"), !c.fullsize_replaced) << c.version_line;
		if (c.fullsize_replaced) {
			EXPECT_EQ(int(reader->get_setting("application/boot_splash/stretch_mode")), 1);
		}
	}
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsFileTest, BinaryFormWinsOverText) {
	const char *skeleton = "animation/compatibility/default_parent_skeleton_in_mesh_instance_3d";
	struct Case {
		const char *features;
		bool skeleton_set;
	};
	const Case cases[] = {
		{ "PackedStringArray(\"Forward Plus\", \"4.5\", \"4.2\")", true },
		{ "PackedStringArray(\"4.6\", \"4.5\")", false },
		{ "PackedStringArray(\"4.5.1\", \"4.6\")", false },
	};
	for (const Case &c : cases) {
		Reader reader;
		write_file(tmp.file("project.orvex"), std::string("config_version=5\n[application]\nconfig/features=") + c.features + "\n");
		EXPECT_EQ(reader->_load_settings_text_or_binary(path("project.orvex"), path("project.binary")), OK);
		EXPECT_EQ(reader->has_setting(skeleton), c.skeleton_set) << c.features;
	}

	// With both forms side by side, only the binary one is read.
	Reader writer;
	writer->set_setting("application/config/features", PackedStringArray({ "4.5" }));
	writer->set_setting("from/binary", true);
	ASSERT_EQ(writer->save_custom(path("project.binary")), OK);
	Reader reader;
	EXPECT_EQ(reader->_load_settings_text_or_binary(path("project.orvex"), path("project.binary")), OK);
	EXPECT_TRUE(reader->has_setting("from/binary"));
	EXPECT_FALSE(reader->has_setting(skeleton));

	// Neither form present: not found, silently; a damaged one is reported.
	Reader none;
	EXPECT_EQ(none->_load_settings_text_or_binary(path("none.orvex"), path("none.binary")), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(errors->errors.empty());
	write_file(tmp.file("bad.binary"), std::vector<uint8_t>{ 'B', 'A', 'D', '!' });
	EXPECT_EQ(none->_load_settings_text_or_binary(path("none.orvex"), path("bad.binary")), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(errors->errors.size(), 2u);
	EXPECT_EQ(errors->errors[1].error, "Couldn't load file '" + tmp.file("bad.binary") + "', error code 16.");
	EXPECT_EQ(errors->errors[1].function, "_load_settings_text_or_binary");
}

TEST_F(SettingsFileTest, SaveCustomChoosesFormAndMerges) {
	EXPECT_EQ(ps->save_custom(""), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ps->save_custom(path("settings.cfg")), ERR_FILE_UNRECOGNIZED);
	ASSERT_EQ(errors->errors.size(), 2u);
	EXPECT_EQ(errors->errors[0].message, "Project settings save path cannot be empty.");
	EXPECT_EQ(errors->errors[1].error, "Method/function failed. Returning: ERR_FILE_UNRECOGNIZED");
	EXPECT_EQ(errors->errors[1].message, "Unknown config file format: '" + tmp.file("settings.cfg") + "'.");

	ps->set_setting("app/a", 1);
	ps->set_setting("app/b", 2);
	ps->set_setting("top", 3);
	HashMap<String, Variant> custom;
	custom["app/a"] = 10; // Replaces the store's value, written once.
	custom["app/new"] = 4; // Not in the store: after the other keys of its section.
	ASSERT_EQ(ps->save_custom(path("my_override.cfg"), custom, Vector<String>(), true), OK);
	EXPECT_EQ(read_file(tmp.file("my_override.cfg")), std::string(HEADER) + "config_version=5\n\ntop=3\n\n[app]\n\na=10\nb=2\nnew=4\n");

	// Without merging only the custom map is written.
	ASSERT_EQ(ps->save_custom(path("project.orvex"), custom, Vector<String>(), false), OK);
	EXPECT_EQ(read_file(tmp.file("project.orvex")), std::string(HEADER) + "config_version=5\n\n[app]\n\na=10\nnew=4\n");
	EXPECT_EQ(errors->errors.size(), 2u);
}

TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFile) {
	for (const char *name : { "project.orvex", "project.binary" }) {
		Reader store;
		store->set_setting("good", 1);
		ASSERT_EQ(store->save_custom(path(name)), OK);
		const std::vector<uint8_t> before = read_file_bytes(tmp.file(name));

		errors->clear();
		store->set_setting("deep", nested(1100)); // Deeper than either writer goes.
		EXPECT_EQ(store->save_custom(path(name)), ERR_INVALID_DATA) << name;
		EXPECT_EQ(read_file_bytes(tmp.file(name)), before) << name;
		ASSERT_FALSE(errors->errors.empty());
		EXPECT_EQ(errors->errors.back().message, "Error when trying to encode Variant.");
	}
	EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{ "project.binary", "project.orvex" }));
}

TEST_F(SettingsFileTest, SaveWritesTheProjectFile) {
	ps->set_resource_path(String::utf8(tmp.path().c_str()));
	ps->set_setting("app/a", 1);
	ASSERT_EQ(ps->save(), OK);
	EXPECT_EQ(read_file(tmp.file("project.orvex")), std::string(HEADER) + "config_version=5\n\n[app]\n\na=1\n");
	EXPECT_EQ(ps->get_last_saved_time(), FileAccess::get_modified_time(path("project.orvex")));
	EXPECT_NE(ps->get_last_saved_time(), 0u);
}
