// The settings store as scripts see it: its bound methods, settings as
// properties of the object, and descriptions added from dictionaries.

#include "project_settings_fixture.h"

#include "core/object/class_db.h"
#include "core/variant/dictionary.h"

namespace {

Variant call(ProjectSettings *p_settings, const char *p_method, std::initializer_list<Variant> p_args = {}) {
	return call_bound("ProjectSettings", p_settings, p_method, p_args);
}

Dictionary info(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
	Dictionary d;
	for (const auto &e : p_entries) {
		d[e.first] = e.second;
	}
	return d;
}

// The description that the property list gives for a setting.
PropertyInfo described(ProjectSettings *p_settings, const char *p_name) {
	List<PropertyInfo> list;
	p_settings->get_property_list(&list);
	for (const PropertyInfo &pi : list) {
		if (pi.name == p_name) {
			return pi;
		}
	}
	ADD_FAILURE() << p_name;
	return PropertyInfo();
}

} // namespace

TEST_F(SettingsTest, SettingsAreProperties) {
	// Any name written through the object's properties becomes a setting.
	bool valid = false;
	ps->set("any/name", 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(ps->get("any/name")), 3);
	EXPECT_EQ(int(call(ps, "get_setting", { "any/name" })), 3);
	EXPECT_EQ(int(call(ps, "get_setting", { "missing", 5 })), 5);
	EXPECT_TRUE(bool(call(ps, "has_setting", { "any/name" })));

	call(ps, "set_setting", { "any/name", Variant() });
	EXPECT_FALSE(ps->has_setting("any/name"));

	call(ps, "set_setting", { "b/x", 1 });
	call(ps, "set_order", { "b/x", 12 });
	EXPECT_EQ(int(call(ps, "get_order", { "b/x" })), 12);
	EXPECT_TRUE(errors->errors.empty());
	EXPECT_EQ(int(call(ps, "get_order", { "nothing" })), -1);
	EXPECT_EQ(errors->errors.size(), 1u);
}

TEST_F(SettingsTest, AddPropertyInfo) {
	ps->set_setting("application/config/name", "x");
	errors->clear();

	call(ps, "add_property_info", { info({ { "name", "application/config/name" }, { "type", 4 }, { "hint", PROPERTY_HINT_MULTILINE_TEXT }, { "hint_string", "h" }, { "usage", 6 } }) });
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(errors->errors[0].error, "\"usage\" is not supported in add_property_info().");
	PropertyInfo pi = described(ps, "application/config/name");
	EXPECT_EQ(pi.type, Variant::STRING);
	EXPECT_EQ(pi.hint, PROPERTY_HINT_MULTILINE_TEXT);
	EXPECT_EQ(to_std(pi.hint_string), "h");
	EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	// Each refusal leaves the description as it was.
	struct Case {
		Dictionary info;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ info({ { "type", 2 } }), "Condition \"!p_info.has(\"name\")\" is true.", "Property info is missing \"name\" field." },
		{ info({ { "name", "application/config/name" } }), "Condition \"!p_info.has(\"type\")\" is true.", "Property info is missing \"type\" field." },
		{ info({ { "name", "not/a/setting" }, { "type", 2 } }), "Condition \"!props.has(pinfo.name)\" is true.", "" },
		{ info({ { "name", "application/config/name" }, { "type", 39 } }), "Index pinfo.type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "" },
		{ info({ { "name", "application/config/name" }, { "type", -1 } }), "Index pinfo.type = -1 is out of bounds (Variant::VARIANT_MAX = 39).", "" },
	};
	for (const Case &c : cases) {
		errors->clear();
		call(ps, "add_property_info", { c.info });
		ASSERT_EQ(errors->errors.size(), 1u) << c.error;
		EXPECT_EQ(errors->errors[0].error, c.error);
		EXPECT_EQ(errors->errors[0].message, c.message);
		EXPECT_EQ(errors->errors[0].function, "add_property_info");
		pi = described(ps, "application/config/name");
		EXPECT_EQ(pi.hint, PROPERTY_HINT_MULTILINE_TEXT);
	}
}

TEST_F(SettingsTest, BoundMethodsAndSignal) {
	const char *methods[] = { "has_setting", "set_setting", "get_setting", "get_setting_with_override",
		"get_setting_with_override_and_custom_features", "set_order", "get_order", "set_initial_value", "set_as_basic",
		"set_as_internal", "add_property_info", "set_restart_if_changed", "clear", "localize_path", "globalize_path",
		"save", "save_custom", "get_changed_settings", "check_changed_settings_in_group" };
	for (const char *method : methods) {
		EXPECT_TRUE(ClassDB::has_method("ProjectSettings", method)) << method;
	}
	EXPECT_TRUE(ClassDB::has_signal("ProjectSettings", "settings_changed"));
}
