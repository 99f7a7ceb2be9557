// The scene string-name record: every member against its text, the record's
// lifecycle, and the header-defined values that sit beside scene registration.

#include "core/config/project_settings.h"
#include "core/templates/rid_owner.h"
#include "scene/register_scene_types.h"
#include "scene/scene_string_names.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace scene_string_names_test {

struct NameRow {
	const char *member;
	const char *text;
	// The member as a value, and the value expected from its text.
	Variant (*read)(const SceneStringNames *);
	Variant (*expected)(const char *);
};

#define SCENE_STRING_NAME_ROW(m_type, m_name, m_text) \
	{ #m_name, m_text, [](const SceneStringNames *p_names) { return Variant(p_names->m_name); }, [](const char *p_text) { return Variant(m_type(p_text)); } },
const NameRow name_rows[] = { SCENE_STRING_NAME_LIST(SCENE_STRING_NAME_ROW) };
#undef SCENE_STRING_NAME_ROW

class SceneStringNamesTest : public ::testing::Test {
protected:
	void SetUp() override { SceneStringNames::create(); }
	void TearDown() override { SceneStringNames::free(); }
};

TEST_F(SceneStringNamesTest, EveryMemberHoldsItsText) {
	// The record's size shows that it holds the listed members and nothing else.
	ASSERT_EQ(std::size(name_rows), 88u);
	static_assert(sizeof(SceneStringNames) == 88 * sizeof(void *));
	const SceneStringNames *names = SceneStringNames::get_singleton();
	ASSERT_NE(names, nullptr);
	for (const NameRow &row : name_rows) {
		SCOPED_TRACE(row.member);
		const Variant value = row.read(names);
		EXPECT_EQ(value, row.expected(row.text));
		EXPECT_EQ(value.get_type(), std::string(row.member) == "parent_path" ? Variant::NODE_PATH : Variant::STRING_NAME);
	}
	EXPECT_FALSE(names->parent_path.is_absolute());
	EXPECT_EQ(names->parent_path, NodePath(".."));
	// Spot checks through the member names themselves.
	EXPECT_EQ(names->Master, StringName("Master"));
	EXPECT_EQ(names->default_, StringName("default"));
	EXPECT_EQ(names->_custom_type_script, StringName("_custom_type_script"));
	EXPECT_EQ(names->FlatButton, StringName("FlatButton"));
	EXPECT_EQ(std::string(name_rows[64].member), "parent_path");
	EXPECT_EQ(std::string(name_rows[65].text), "default");
}

TEST_F(SceneStringNamesTest, RecordExistsOnlyBetweenCreateAndFree) {
	SceneStringNames *first = SceneStringNames::get_singleton();
	ASSERT_NE(first, nullptr);
	{
		// A second creation is refused and keeps the published record.
		ErrorCapture capture;
		SceneStringNames::create();
		EXPECT_EQ(count_text(capture, "The scene string names already exist."), 1);
	}
	EXPECT_EQ(SceneStringNames::get_singleton(), first);
	SceneStringNames::free();
	EXPECT_EQ(SceneStringNames::get_singleton(), nullptr);
	SceneStringNames::free();
	SceneStringNames::create();
	EXPECT_NE(SceneStringNames::get_singleton(), nullptr);
	EXPECT_EQ(SceneStringNames::get_singleton()->resized, StringName("resized"));
}

TEST(SceneStringNamesLifecycle, SceneRegistrationMakesAndShutdownFreesTheRecord) {
	ErrorCapture capture;
	ProjectSettings *settings = memnew(ProjectSettings);
	ASSERT_EQ(SceneStringNames::get_singleton(), nullptr);
	register_scene_classes();
	ASSERT_NE(SceneStringNames::get_singleton(), nullptr);
	EXPECT_EQ(SceneStringNames::get_singleton()->Master, StringName("Master"));
	shutdown_scene_types();
	EXPECT_EQ(SceneStringNames::get_singleton(), nullptr);
	memdelete(settings);
}

TEST(SceneHeaderStatics, ValuesAtLoad) {
	EXPECT_EQ(to_std(ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX), "editor_overrides/");
	EXPECT_EQ(ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX.length(), 17);
	EXPECT_EQ(to_std(ProjectSettings::PROJECT_DATA_DIR_NAME_SUFFIX), "orvex");
	// The shared counter starts at 1 and only ever grows.
	EXPECT_GE(RID_AllocBase::base_id.load(), 1u);
}

} // namespace scene_string_names_test
